// The stores of the reports' outside models (GRAX's and HULV's report model
// tests): a seeded store of random transactions written through the store
// builder, the store's files read back whole as the models read them (bytes
// at offsets), a product's tax code and unit factor found in them, the keys
// that type a date in the installation's order, and a printed difference
// shown by its first lines that differ. Header-only, for the tests.
#pragma once

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "printing/printer.h"
#include "tests/support/golden.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/report_model.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv::test::model {

// The files a report reads, whole, as the data folder holds them.
struct Files {
  std::string pscc, sysparam, syspaswd, inprline, index, invent, psbdy, pshdr;
};

// A product's tax code and unit factor by the location's index (run A from
// record 202, run B from record 2) and INVENT: "E" and 1 when it is in
// neither run; a factor of 1 or less counts as 1.
inline std::pair<char, double> product_of(const Files& f, const std::string& code) {
  const std::string one = record(f.index, 16, 1);
  const int run_b = i16(one, 1), run_a = i16(one, 3);
  int pointer = 0;
  for (int k = 0; k < run_a && pointer == 0; ++k) {
    const std::string e = record(f.index, 16, 202 + k);
    if (text(e, 1, 12) == code) pointer = i16(e, 15);
  }
  for (int k = 0; k < run_b && pointer == 0; ++k) {
    const std::string e = record(f.index, 16, 2 + k);
    if (text(e, 1, 12) == code) pointer = i16(e, 15);
  }
  if (pointer < 1) return {'E', 1};
  const std::string p = record(f.invent, 256, pointer);
  const double factor = f64(p, 216);
  return {byte(p, 173), factor > 1 ? factor : 1};
}

// The labels of the tenders set up in PSCC: Cash, Check, every record from
// 2 on whose merchant number (bytes 1-30) is not blank by its card name
// (bytes 57-63) and a blank, Gift, Cr.Note, Coupon, Charge; entry 0 empty.
inline std::vector<std::string> tender_labels(const std::string& pscc) {
  std::vector<std::string> labels{"", "Cash    ", "Check   "};
  const int count = static_cast<int>(std::lround(static_cast<double>(pscc.size()) / 80.0));
  for (int r = 2; r <= count; ++r) {
    const std::string rec = record(pscc, 80, r);
    if (!blank(text(rec, 1, 30))) labels.push_back(text(rec, 57, 7) + " ");
  }
  for (const char* l : {"Gift    ", "Cr.Note ", "Coupon  ", "Charge  "}) labels.emplace_back(l);
  return labels;
}

// The control strings a job prints with: the table's for a printer type,
// those the block holds for User Defined (stored as 99) and any other.
inline Controls controls_for(int stored_type, const SharedBlock& b) {
  if (stored_type >= 1 && stored_type <= 15) return controls_of(stored_type);
  return Controls{{b.CONDENSED_ON, b.CONDENSED_OFF, b.EXPANDED_ON, b.EXPANDED_OFF, b.CONDEXP_ON, b.CONDEXP_OFF,
                   b.DOUBLE_ON, b.DOUBLE_OFF, b.PITCH12_ON, b.PITCH12_OFF}};
}

// A generated store: its distinct division codes, clerks and reps.
struct Generated {
  StoreBuilder store;
  std::vector<std::string> divisions;
  std::vector<std::string> clerks{"SMITH", "JONES", "LEE"};
  std::vector<std::string> reps{"R01", "R02"};
  int cards = 0;
};

inline const char* const kModelProducts[] = {"WIDGET", "GADGET", "NON", "RENT-TUX", "BOLTS", "CANDY", "SOAP", "HAMMER"};
inline const char* const kModelLines[] = {"HW1", "HW2", "R01", "FD1", "NON", "ZZZ", "AB ", "R99"};

// A seeded store of `transactions` transactions over 13-16 February 1994:
// 0-5 cards, Canadian cash set up or not, one to three divisions with
// profit centres taxing tax or not, three clerks, two reps, the products of
// each division's location (one not always in the index) with tax codes E,
// I and N and unit factors 0, 1 and 12, some product lines; transactions of
// every type with alternates, links, voids, customers, taxes extra, included
// and exempt, discounts and restocking charges as percentages or amounts,
// clock times, 0-27 lines (text-only, unknown products, quantities in
// wholes, quarters, thirds, negative and 0, prices with three decimals,
// line discounts up to 100 %, multipliers), unit costs and units, up to
// `most_payments` payments of every tender code with second-currency cash,
// outstanding layaways and cash-customer details, and a few headers that
// count an item more than they have.
inline void generate(std::mt19937& rng, Generated& g, int transactions, int most_payments = 3) {
  using namespace psbdy;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto chance = [&](int percent) { return pick(100) < percent; };
  StoreBuilder& s = g.store;
  g.cards = pick(6);
  static const char* const kCards[] = {"VISA", "MasterCard", "AMEX Card", "Discover", "Diners"};
  for (int k = 0; k < g.cards; ++k)
    s.tender(k + 1, kCards[k], "45000000" + std::to_string(k), "1101" + std::to_string(k));
  s.cash_bank("101000");
  if (chance(60)) pscc::CDN_BANK_ACCOUNT.set(s.settings(), chance(80) ? "101500" : "101000");
  g.divisions = {"01"};
  if (chance(50)) g.divisions.push_back("02");
  if (chance(20)) g.divisions.push_back("A ");
  for (const std::string& d : g.divisions) {
    s.division(d, "Store " + d, 7.0f, 8.0f, "AA", "Front counter");
    if (chance(60))
      sysparam::PROFIT_CENTER_FLAG.set(s.division(d, "Store " + d + " rentals", 7, 0, "BB", "Rentals"),
                                       chance(60) ? "Y" : "N");
  }
  for (size_t k = 0; k < g.clerks.size(); ++k) s.clerk(g.clerks[k], "Clerk number " + std::to_string(k + 1));
  for (const std::string& r : g.reps) s.rep(r, "Rep " + r);
  for (const std::string& d : g.divisions) {
    s.location(d);
    for (const char* p : kModelProducts) {
      if (std::string_view(p) == "HAMMER" && chance(50)) continue;  // not in the index
      dos::Record& r = s.product(p, p, kModelLines[pick(4)], chance(50) ? IndexRun::kA : IndexRun::kB);
      invent::PRODUCT_TAX_CODE.set(r, std::string(1, "EEINE"[pick(5)]));
      invent::UNIT_FACTOR.set(r, chance(15) ? 12.0 : chance(10) ? 0.0 : 1.0);
    }
  }
  for (const char* l : kModelLines)
    if (chance(50)) s.product_line(l);

  static const char kTypes[] = "SSSSRRLLLPPCCGXD";
  for (int i = 0; i < transactions; ++i) {
    const char type = kTypes[pick(16)];
    const std::string date = "94021" + std::to_string(3 + pick(4));
    Transaction& t = s.transaction(type, chance(4) ? "*VOID*" : std::to_string(1000 + i), date);
    HDR_DIVISION.set(t.header, chance(80) ? g.divisions[0]
                                          : g.divisions[static_cast<size_t>(pick(static_cast<int>(g.divisions.size())))]);
    HDR_CLERK_PASSWORD.set(t.header, scramble_password(g.clerks[static_cast<size_t>(pick(3))], kDefaultPasswordKey));
    HDR_SALESREP.set(t.header, g.reps[static_cast<size_t>(pick(2))]);
    if (chance(30)) HDR_ALTERNATE.set(t.header, "Y");
    if (type == 'L' && chance(40)) HDR_LINK.set(t.header, chance(20) ? 131072 : 2 + pick(100));
    if (type == 'L' && chance(60)) HDR_OUTSTANDING.set(t.header, "Y");
    if (chance(50)) HDR_CUSTOMER.set(t.header, "C0000" + std::to_string(1 + pick(3)));
    if (chance(40)) HDR_PROFIT_CENTER.set(t.header, "BB");
    if (chance(60)) {
      HDR_CITY_TAX_RATE.set(t.header, chance(10) ? 8.125f : static_cast<float>(pick(3) * 2.5));
      HDR_CITY_TAX_STATUS.set(t.header, chance(60) ? "E" : chance(40) ? "I" : chance(50) ? "Incl" : "N");
    }
    if (chance(60)) {
      HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(5 + pick(4)));
      HDR_STATE_TAX_STATUS.set(t.header, chance(80) ? "E" : "Exempt");
    }
    if (chance(20)) {
      HDR_DISCOUNT.set(t.header, static_cast<float>(chance(50) ? 5 + pick(20) : pick(2000) / 100.0));
      HDR_DISCOUNT_IS_PCT.set(t.header, chance(50) ? "Y" : "N");
    }
    if (chance(15)) {
      HDR_RESTOCK.set(t.header, static_cast<float>(chance(50) ? 10 : chance(50) ? 12.5 : pick(1000) / 100.0));
      HDR_RESTOCK_IS_PCT.set(t.header, chance(50) ? "Y" : "N");
    }
    if (chance(80)) {
      char time[9];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", pick(24), pick(60), pick(60));
      HDR_TIME.set(t.header, time);
    }
    if (chance(25)) {
      dos::Record& d = t.details(chance(20) ? "A Customer With A Long N" : "Walk-in Buyer");
      pshdr::PSHDR_ADDRESS1.set(d, "12 Harbour Road");
      pshdr::PSHDR_ADDRESS2.set(d, chance(50) ? "Port Town" : "");
      pshdr::PSHDR_PHONE.set(d, "555-0100");
    }
    const int items = chance(5) ? 0 : chance(10) ? 8 + pick(20) : 1 + pick(4);
    for (int k = 0; k < items; ++k) {
      const bool comment = chance(5);
      const char* p = comment ? "            " : chance(10) ? "NOTLISTED" : kModelProducts[pick(8)];
      static const float kQty[] = {1, 2, 3, 0.25f, 1.5f, 12, 1.0f / 3, -1, 0, 123456};
      dos::Record& item = t.item(p, chance(20) ? "A description of thirty-five chars" : "Item",
                                 comment ? 0 : kQty[pick(chance(2) ? 10 : 9)],
                                 pick(20000) / 100.0 + (chance(5) ? 0.005 : 0));
      ITEM_PRODUCT_LINE.set(item, kModelLines[pick(8)]);
      if (chance(60)) ITEM_STATE_TAX_FLAG.set(item, "E");
      if (chance(15)) ITEM_DISC_PCT.set(item, static_cast<float>(chance(20) ? 100 : chance(20) ? 99.95 : pick(50)));
      if (chance(10)) ITEM_MULTIPLIER.set(item, chance(50) ? 2.0f : 0.3333333f);
      if (chance(70)) ITEM_UNIT_COST.set(item, pick(10000) / 100.0);
      if (chance(50)) ITEM_UOM.set(item, chance(50) ? "EA" : "DZ");
    }
    // Now and then a header that counts one item more than it has and no
    // payments: the record after its items is the next header, or none.
    if (chance(2)) {
      t.keep_header_counts = true;
      HDR_ITEM_COUNT.set(t.header, static_cast<int16_t>(items + 1));
      HDR_PAYMENT_COUNT.set(t.header, 0);
      HDR_PSHDR_REC.set(t.header, 0);
      continue;
    }
    const int pays = pick(most_payments + 1);
    for (int p = 0; p < pays; ++p) {
      const int code = pick(100) < 10 ? 0 : std::min(1 + pick(5 + g.cards), 9);
      dos::Record& pay = t.payment(code, pick(30000) / 100.0);
      if (code >= 2) PAY_REFERENCE.set(pay, "4111222233334444");
      if (code == 1 && chance(30)) {
        PAY_REFERENCE.set(pay, std::to_string(pick(100)) + ".00");
        PAY_EXPIRY.set(pay, std::to_string(pick(80)) + ".50");
        PAY_AUTH_NO.set(pay, chance(50) ? "0" : "2.25");
        PAY_CHANGE.set(pay, pick(500) / 100.0);
      }
    }
  }
}

// What both report programs are asked for: the printer and port of the
// form, the installation's date order, the page and condensed settings,
// the company, the selection of the form, and the poll that finds Esc.
struct Choices {
  int printer = 5, port = 1;
  std::string division = "01", cashier, rep, start = "940214", end = "940215";
  std::string date_format = "2", company = "HARBOUR HARDWARE";
  int page_length = 66;
  int16_t wide = 0;
  int cancel_at = 0;  // 0 for none
  // The job before was a screen report: the block comes with SCREEN_REPORT
  // set and a page length of 32000, and the printer's default length holds.
  bool after_screen_report = false;
  int page_length_printed() const {
    if (printer == 15) return 32000;
    if (!after_screen_report) return page_length;
    return printer == 2 || printer == 7 || printer == 8 ? 60 : 66;
  }
  std::string describe() const {
    std::ostringstream o;
    o << "printer " << printer << " port " << port << ", division '" << division << "', cashier '" << cashier
      << "', rep '" << rep << "', " << start << "-" << end << ", date format " << date_format << ", page length "
      << page_length << (after_screen_report ? " after a screen report" : "") << ", wide " << wide << ", Esc at poll " << cancel_at << ", company '" << company << "'";
    return o.str();
  }
};

// The printer side drawn at random: every printer type (User Defined
// stored as 99, and 0, a form no printer was chosen for), every port, date order, page length, condensed or not,
// one of the companies.
template <size_t N>
void draw_printer(std::mt19937& rng, Choices& c, const char* const (&companies)[N]) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const int kPrinters[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 99};
  c.printer = kPrinters[pick(17)];
  c.port = 1 + pick(12);
  c.date_format = std::string(1, "123"[pick(3)]);
  c.company = companies[pick(static_cast<int>(N))];
  c.page_length = 3 + pick(97);
  c.wide = pick(2) == 0 ? 0 : -1;
  c.after_screen_report = pick(10) == 0;
}

// The selection drawn at random from a generated store: a division, one
// cashier or all, one rep or all, a period of one day or more, and now and
// then Esc at a poll up to `polls`.
inline void draw_selection(std::mt19937& rng, const Generated& g, Choices& c, int polls) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<std::string> divisions = g.divisions;
  std::sort(divisions.begin(), divisions.end());
  c.division = divisions[static_cast<size_t>(pick(static_cast<int>(divisions.size())))];
  if (pick(3) == 0) c.cashier = g.clerks[static_cast<size_t>(pick(3))];
  if (pick(3) == 0) c.rep = g.reps[static_cast<size_t>(pick(2))];
  c.start = "94021" + std::to_string(3 + pick(3));
  c.end = pick(3) == 0 ? c.start : "94021" + std::to_string(std::max(c.start.back() - '0', 4 + pick(3)));
  if (pick(6) == 0) c.cancel_at = 1 + pick(std::max(1, polls));
}

// One report program's run on a machine of its own over a store: the
// stand-ins it hands over to, the block it starts with, the keys that fill
// its form, and what it printed.
struct ReportRun {
  ReportRun(const std::string& program_file, const std::string& built_program) {
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link(program_file, built_program);
  }
  // The block of the start: the choices, the form's printer, for User
  // Defined control strings of its own (an empty expanded string now and
  // then, which letter-spaces the titles).
  SharedBlock block(std::mt19937& rng, const Choices& c, const std::string& caller, int form) const {
    SharedBlock b = default_short_block();
    b.ACCOUNTING_DATE = "940215";
    b.COMPANY_NAME = c.company;
    b.DATE_FORMAT = c.date_format;
    b.CALLER_NAME = caller;
    b.PAGE_LENGTH = static_cast<int16_t>(c.page_length);
    b.WIDE_CONDENSED = c.wide;
    if (c.after_screen_report) {
      b.SCREEN_REPORT = -1;
      b.PAGE_LENGTH = 32000;
    }
    if (c.printer == 99 || c.printer == 0) {
      b.CONDENSED_ON = "<c>";
      b.CONDENSED_OFF = "</c>";
      b.EXPANDED_ON = rng() % 2 == 0 ? "" : "<e>";
      b.EXPANDED_OFF = "</e>";
      b.CONDEXP_ON = rng() % 2 == 0 ? "" : "<ce>";
      b.CONDEXP_OFF = "</ce>";
    }
    set_form_printer(b, form, {static_cast<int16_t>(c.printer), static_cast<int16_t>(c.port)});
    return b;
  }
  // The keys of the division (asked when the list holds more than one),
  // cashier and rep fields.
  static std::string selection_keys(const Generated& g, const Choices& c) {
    return (g.divisions.size() > 1 ? c.division + "{ENTER}" : "") + c.cashier + "{ENTER}" + c.rep + "{ENTER}";
  }
  // Space at the "Ready" prompt (Print to Screen has none), and Esc at its
  // poll of the scan.
  static std::string ready_keys(const Choices& c) {
    std::string keys = c.printer != 15 ? "{SPACE}" : "";
    for (int k = 1; k < c.cancel_at; ++k) keys += "{NONE}";
    return c.cancel_at > 0 ? keys + "{ESC}" : keys;
  }
  Files files(const std::string& location) const {
    const auto read = [&](const std::string& name) { return tm.folder.exists(name) ? tm.folder.read(name) : ""; };
    return {read("PSCC.RND"), read("SYSPARAM.RND"), read("SYSPASWD.RND"),        read("INPRLINE.RND"),
            read("INDEX" + location + ".RND"), read("INVENT" + location + ".RND"), read("PSBDY.RND"),
            read("PSHDR.RND")};
  }
  std::string printed(const Choices& c) const {
    return c.printer == 15 ? tm.folder.read("SCREEN.REP") : tm.devices.bytes(port_device(c.port));
  }

  TestMachine tm;
  ReleasingClock clock{dos::Date{1994, 2, 15}, 17 * 3600 + 5 * 60 + 9};
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
};

inline std::string typed_date(const std::string& format, const std::string& d) {
  const std::string y = d.substr(0, 2), m = d.substr(2, 2), dd = d.substr(4, 2);
  return format == "2" ? m + dd + y : format == "3" ? dd + m + y : y + m + dd;
}

// The first lines that differ, with a few before them.
inline std::string difference(const std::string& expected, const std::string& printed) {
  const auto split = [](const std::string& t) {
    std::vector<std::string> lines;
    std::istringstream in(printed_text(t));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> e = split(expected), p = split(printed);
  size_t k = 0;
  while (k < e.size() && k < p.size() && e[k] == p[k]) ++k;
  std::ostringstream o;
  o << "first difference at line " << k + 1 << " (model " << e.size() << " lines, printed " << p.size() << ")\n";
  for (size_t i = k >= 3 ? k - 3 : 0; i < k + 4; ++i) {
    if (i < e.size()) o << "  model  : " << e[i] << "\n";
    if (i < p.size()) o << "  printed: " << p[i] << "\n";
  }
  return o.str();
}

}  // namespace orv::test::model
