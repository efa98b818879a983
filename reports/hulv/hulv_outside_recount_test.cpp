// An outside recount of the transactions detail report: random stores and
// edge stores (unit factors 0, 0.5, -2, 1e-300 and NaN, one-cent amounts,
// discounts and restocking charges held as 4-byte reals, the firm's "R"
// lines adding up to 4.00, codes with odd bytes, lines taken back on a
// sale) printed by HULV, and every block's sub-total, discount,
// restocking, taxes, total and balance and the report's totals worked out
// afresh from the bytes of PSBDY, INDEX01 and INVENT01: its own byte reader,
// its own index walk and its own rounding, nothing of the program's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "printing/printer.h"
#include "reports/hulv/hulv.h"
#include "reports/hulv/hulv_test_store.h"
#include "tests/support/outside_recount.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/test_machine.h"
#include "tools/demo/demo_store.h"

namespace orv {
namespace {

using namespace test::raw;

using test::outside::rnd;
using test::outside::rtrim;

struct Block {
  double subtotal = 0, discount = 0, restock = 0, city = 0, state = 0, total = 0;
  bool operator==(const Block&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Block& b) {
  return o << b.subtotal << " -" << b.discount << " -" << b.restock << " +" << b.city << " +" << b.state << " = "
           << b.total;
}
struct Report {
  std::vector<Block> blocks;  // types other than G and X, as printed (signed, in cents)
  std::vector<double> balances;
  std::vector<double> charges;  // "Charged to" an account customer
  std::vector<std::array<double, 3>> summary;  // the summary's lines: total, received, outstanding
  double invoiced = 0, received = 0;
};

// The transactions report of every type for division 01.
// summary: the summary of outstanding layaways (report type 2 of the
// layaway report), else the transactions report of every type.
Report recount(const Raw& body, const std::string& index, const std::string& invent, const std::string& sysparam,
               bool restock_firm, bool summary = false) {
  Report out;
  const int last = std::min(i32(body.rec(1), 1) + 1, body.records());
  for (int r = 2; r <= last;) {
    const std::string h = body.rec(r);
    if (h[0] != 'H') {
      ++r;
      continue;
    }
    // A count past the records the file holds whole reaches only to its
    // last whole record (the system's rule for a file cut short).
    const int items = std::clamp<int>(i16(h, 62), 0, last - r);
    const int pays = std::clamp<int>(i16(h, 64), 0, last - r - items);
    const int next = r + 1 + items + pays;
    const char t = h[15];
    if (at(h, 14, 2) != "01" || (summary && (t != 'L' || h[67] != 'Y' || h[81] == 'Y'))) {
      r = next;
      continue;
    }
    const int sign = t == 'R' || t == 'C' || t == 'X' ? -1 : 1;
    const bool tax_on_tax = test::outside::tax_on_tax(sysparam, at(h, 14, 2), at(h, 71, 2));
    std::string city = rtrim(at(h, 58, 4));
    if (city == "Incl") city = "I";
    const double city_rate = f32(h, 54);
    // Each line's amount, and how it is taxed.
    struct Line {
      double a;
      bool city_taxed, state_taxed, r_line;
    };
    std::vector<Line> lines;
    double sub = 0;
    for (int k = 1; k <= items; ++k) {
      const std::string it = body.rec(r + k);
      if (it[0] != 'B') break;
      const std::string code = at(it, 2, 12);
      const auto [tax_code, factor] =
          code == std::string(12, ' ') ? std::pair<char, double>{'E', 1} : test::outside::product_of(index, invent, code);
      const double a = rnd(f32(it, 49) * f32(it, 90) * (1 - f32(it, 61) / 100) * f64(it, 53) / factor, 2);
      lines.push_back({a, tax_code == 'E' || tax_code == 'I', it[75] == 'E', restock_firm && it[64] == 'R'});
      sub += a;
    }
    const bool state_taxed = rtrim(at(h, 46, 8)) == "E";
    // The taxes of the lines, each less the share ratio of the reductions:
    // city tax to 4 decimals a line, then to 2; the state tax on the lines'
    // base (the firm's "R" lines free while they add up to less than 4.00,
    // in cents and the tenths of a cent of a taxed tax, not by the 8-byte
    // sum) to 2.
    const auto taxes = [&](double ratio) {
      double city_tax = 0, taxable = 0, r_lines = 0;
      for (const Line& l : lines) {
        const double a = rnd((1 - ratio) * l.a, 2);
        double c = 0;
        if (l.city_taxed) {
          if (city == "E") city_tax += c = rnd(city_rate * a / 100, 4);
          if (city == "I") c = rnd(city_rate / (city_rate + 100) * a, 2);
        }
        if (l.state_taxed) {
          const double b = a + (tax_on_tax && city != "I" ? c : 0) - (!tax_on_tax && city == "I" ? c : 0);
          taxable += b;
          if (l.r_line) r_lines += b;
        }
      }
      if (std::llround(r_lines * 10000) < 40000) taxable -= r_lines;
      return std::pair{rnd(city_tax, 2), state_taxed ? rnd(f32(h, 20) * taxable / 100, 2) : 0.0};
    };
    // A gift certificate or a paid-out carries no tax.
    double city_tax = 0, state_tax = 0;
    double tendered = 0;
    for (int p = 1; p <= std::min(pays, 5); ++p) {
      const std::string pay = body.rec(r + items + p);
      const double amount = rnd(f64(pay, 19), 2);
      tendered += pay[1] == '0' && t == 'C' ? -amount : amount;
    }
    Block b;
    if (t != 'G' && t != 'X') {
      const double s = sub;
      // Percentages to the cent, then held as singles; a percentage
      // restocking charge on the subtotal less the discount in cents.
      const double disc_cents = h[39] == 'Y' ? rnd(f32(h, 36) * s / 100, 2) : rnd(f32(h, 36), 2);
      const float disc = h[39] == 'Y' ? static_cast<float>(disc_cents) : static_cast<float>(f32(h, 36));
      const float restock = static_cast<float>(h[44] == 'Y' ? rnd((s - disc_cents) * f32(h, 41) / 100, 2) : f32(h, 41));
      const double cut = rnd(disc, 2) + rnd(restock, 2);
      sub = s - cut;
      // The taxes of the lines less their share of the reductions, when
      // those come to a cent; a tax the reduction turns negative becomes 0,
      // one negative before it (lines taken back on a sale) stays, as the
      // receipt prints it and posting books it: the rule the system settled.
      const auto [city_before, state_before] = taxes(0);
      const auto [city_after, state_after] = std::fabs(cut) >= static_cast<double>(0.01f) ? taxes(s != 0 ? cut / s : 0)
                                                                                            : taxes(0);
      city_tax = city_before >= 0 && city_after < 0 ? 0.0 : city_after;
      state_tax = state_before >= 0 && state_after < 0 ? 0.0 : state_after;
      // What an account customer's invoice leaves on the account.
      const double charged = t == 'C' ? tendered - static_cast<double>(restock) : sub + city_tax + state_tax;
      if (rnd(charged - tendered, 2) > 0 && t != 'L' && at(h, 74, 6) != "CASH  ")
        out.charges.push_back(rnd(sign * (charged - tendered), 2));
      b = {rnd(sign * s, 2), rnd(sign * static_cast<double>(disc), 2), rnd(sign * static_cast<double>(restock), 2),
           rnd(sign * city_tax, 2), rnd(sign * state_tax, 2), rnd(sign * (sub + city_tax + state_tax), 2)};
      out.blocks.push_back(b);
    }
    if (t == 'L') {
      const double balance = sub + city_tax + (state_tax - tendered);
      out.balances.push_back(rnd(balance, 2));
      out.summary.push_back({rnd(sub + city_tax + state_tax, 2), rnd(tendered, 2), rnd(balance, 2)});
    }
    if (!(t == 'C' || (t == 'L' && h[67] != 'Y') || at(h, 24, 6) == "*VOID*")) {
      out.invoiced += sign * (sub + city_tax + state_tax);
      out.received += sign * tendered;
    }
    r = next;
  }
  return out;
}

// The figures read back from the printed lines.
double amount_in(const std::string& line, size_t from, size_t width) {
  std::string digits;
  for (const char c : line.substr(from, width))
    if (c != ',' && c != ' ' && c != '(' && c != ')') digits += c;
  try {
    return digits.empty() ? 0.0 : std::stod(digits);
  } catch (const std::exception&) {
    ADD_FAILURE() << "no amount in: " << line;
    return NAN;
  }
}
Report read_back(const std::string& printed) {
  Report out;
  Block b;
  for (size_t at = 0; at < printed.size();) {
    size_t end = printed.find("\r\n", at);
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(at, end - at);
    at = end + 2;
    if (line.size() >= 82 && line.substr(45, 11) == "Charged to ") out.charges.push_back(amount_in(line, 71, 11));
    // A summary line: the date at column 12, the three amounts at 87, 104, 121.
    if (line.size() >= 132 && line[13] == '.' && line[16] == '.' && line.substr(0, 6) != "Totals")
      out.summary.push_back({amount_in(line, 86, 12), amount_in(line, 103, 12), amount_in(line, 120, 12)});
    if (line.starts_with("Totals")) {
      out.invoiced = amount_in(line, 86, 12);
      out.received = amount_in(line, 103, 12);
    }
    if (line.size() < 117) {
      if (line.starts_with("Total Invoice  ")) out.invoiced = amount_in(line, 13, 14);
      if (line.starts_with("Total Received ")) out.received = amount_in(line, 14, 13);
      continue;
    }
    const std::string label = line.substr(86, 14);
    const auto is = [&](const char* text) { return label.starts_with(text); };
    if (!is(" Sub-Total") && !is("Discount") && !is("Restocking ") && !is("City Tax") && !is("StateTax") &&
        !is("Total Invoice") && !is("Balance Due"))
      continue;
    const double v = amount_in(line, 105, 12);
    if (label.starts_with(" Sub-Total")) b.subtotal = v;
    if (label.starts_with("Discount")) b.discount = v;
    if (label.starts_with("Restocking ")) b.restock = v;
    if (label.starts_with("City Tax")) b.city = v;
    if (label.starts_with("StateTax")) b.state = v;
    if (label.starts_with("Total Invoice")) {
      b.total = v;
      out.blocks.push_back(b);
      b = {};
    }
    if (label.starts_with("Balance Due")) out.balances.push_back(v);
  }
  return out;
}

class HulvOutsideRecount : public ::testing::Test {
 protected:
  HulvOutsideRecount() {
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("HULV0702.EXE", ORV_HULV_PROGRAM);
    block.ACCOUNTING_DATE = "940215";
    block.CALLER_NAME = "MENU0702";
    block.PAGE_LENGTH = 66;
    set_form_printer(block, FORM_REPORTS, {5, 1});
  }

  // Prints the report of every transaction of division 01 and holds it
  // against the recount.
  // cut: bytes taken off the end of PSBDY after it is written (a file cut
  // short, inside its last record).
  void print_and_recount(const test::StoreBuilder& store, const std::string& company, size_t cut = 0,
                         bool summary = false) {
    store.write(tm.files);
    tm.files.close_all();
    if (cut > 0) {
      const std::string body = tm.folder.read("PSBDY.RND");
      tm.folder.write("PSBDY.RND", body.substr(0, body.size() - cut));
    }
    tm.devices = dos::FakeDevices{};
    block.COMPANY_NAME = company;
    block.CALLER_NAME = summary ? "QUAM0702" : "MENU0702";
    tm.keys.type(summary ? "01{ENTER}{ENTER}{ENTER}2Y{SPACE}" : "01{ENTER}{ENTER}{ENTER}1NY{SPACE}");
    Hulv hulv(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { hulv.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    const Report want = recount(Raw{tm.folder.read("PSBDY.RND")}, tm.folder.read("INDEX01.RND"),
                                tm.folder.read("INVENT01.RND"), tm.folder.read("SYSPARAM.RND"),
                                company.starts_with("QUILLMEREBAXTON"), summary);
    const Report got = read_back(tm.devices.bytes("LPT1"));
    if (summary) {
      ASSERT_GE(want.summary.size(), 1u) << "outstanding layaways in the store";
      EXPECT_EQ(got.summary, want.summary);
      EXPECT_EQ(got.invoiced, rnd(want.invoiced, 2));
      EXPECT_EQ(got.received, rnd(want.received, 2));
      return;
    }
    ASSERT_GE(want.blocks.size(), 13u) << "the stores hold at least that";
    ASSERT_EQ(got.blocks.size(), want.blocks.size());
    for (size_t k = 0; k < want.blocks.size(); ++k) EXPECT_EQ(got.blocks[k], want.blocks[k]) << "block " << k + 1;
    EXPECT_EQ(got.balances, want.balances);
    EXPECT_EQ(got.charges, want.charges);
    EXPECT_EQ(got.invoiced, rnd(want.invoiced, 2));
    EXPECT_EQ(got.received, rnd(want.received, 2));
  }

  test::TestMachine tm;
  test::ReleasingClock clock{dos::Date{1994, 2, 15}, 17 * 3600};
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  SharedBlock block = default_short_block();
};

// Products of every unit factor the files may hold.
void factor_products(test::StoreBuilder& store) {
  const std::pair<const char*, double> factors[] = {
      {"F-ZERO", 0},    {"F-HALF", 0.5}, {"F-MINUS2", -2},   {"F-TINY", 1e-300},
      {"F-NAN", std::numeric_limits<double>::quiet_NaN()}, {"F-TWELVE", 12}, {"F-INF", HUGE_VAL}};
  for (const auto& [code, factor] : factors) {
    dos::Record& p = store.product(code, code, "HW1");
    invent::UNIT_FACTOR.set(p, factor);
  }
}

TEST_F(HulvOutsideRecount, EdgeStores) {
  using namespace psbdy;
  test::StoreBuilder store;
  test::hulv_store_setup(store);
  factor_products(store);
  // One line of each factor, 10.00 paid in full, city and state tax extra.
  for (const char* code : {"F-ZERO", "F-HALF", "F-MINUS2", "F-TINY", "F-NAN", "F-TWELVE", "F-INF"}) {
    test::Transaction& t = store.transaction('S', "5000", "940215");
    test::hulv_taxed(t, 5, "E", 7, "E");
    test::hulv_item(t, code, code, 1, 10.00, "HW1");
    t.payment(TENDER_CODE::CASH, 10.00);
  }
  // One cent: a line, a discount and a restocking charge held as singles,
  // on a sale and on a return, and a discount of a cent as a percent.
  for (const char type : {'S', 'R'}) {
    test::Transaction& t = store.transaction(type, "5100", "940215");
    test::hulv_taxed(t, 5, "E", 7, "E");
    HDR_DISCOUNT.set(t.header, 0.01f);
    HDR_RESTOCK.set(t.header, 0.01f);
    test::hulv_item(t, "WIDGET", "Widget", 1, 100.00, "HW1");
    test::hulv_item(t, "WIDGET", "Widget", 1, 0.01, "HW1");
    t.payment(TENDER_CODE::CASH, 104.99);
  }
  test::Transaction& cent_pct = store.transaction('S', "5102", "940215");
  HDR_DISCOUNT.set(cent_pct.header, 0.01f);
  HDR_DISCOUNT_IS_PCT.set(cent_pct.header, "Y");
  test::hulv_item(cent_pct, "WIDGET", "Widget", 1, 100.00, "HW1");
  // The firm's R lines of 0.01, 2.01 and 1.98: 4.00, state-taxed.
  test::Transaction& r_lines = store.transaction('S', "5200", "940215");
  test::hulv_taxed(r_lines, 0, "N", 7, "E");
  for (const double price : {0.01, 2.01, 1.98}) test::hulv_item(r_lines, "RENT-TUX", "Tuxedo", 1, price, "R01");
  // Taxes that come out negative: a sale of a line taken back only.
  test::Transaction& back = store.transaction('S', "5300", "940215");
  test::hulv_taxed(back, 5, "E", 7, "E");
  test::hulv_item(back, "WIDGET", "Widget back", -1, 20.00, "HW1");
  // The invoice's own figures, as its receipt has them: a state tax of
  // 10.0149 is 10.01 with no discount at all; 15 % off 432.90 is 64.94 (as
  // a single before it is rounded it would be 64.93), and the taxes of the
  // lines less their share of it are those of the receipt.
  test::Transaction& plain = store.transaction('S', "5310", "940215");
  test::hulv_taxed(plain, 6, "E", 7, "E");
  test::hulv_item(plain, "WIDGET", "Widget", 1, 143.07, "HW1");
  test::Transaction& off = store.transaction('S', "5311", "940215");
  test::hulv_taxed(off, 6, "E", 7, "E");
  HDR_DISCOUNT.set(off.header, 15.0f);
  HDR_DISCOUNT_IS_PCT.set(off.header, "Y");
  for (const double price : {348.56, 8.49, 75.85}) test::hulv_item(off, "WIDGET", "Widget", 1, price, "HW1");
  // A line whose product code holds bytes above 127 and control bytes;
  // a transaction of a division whose code is no code (not picked).
  test::hulv_item(store.transaction('S', "5400", "940215"), "\xff\x01WIDGET", "Odd code", 2, 3.50, "HW1");
  test::Transaction& no_division = store.transaction('S', "5401", "940215");
  test::hulv_item(no_division, "WIDGET", "W", 1, 1.00, "HW1");
  HDR_DIVISION.set(no_division.header, "\x01\xfe");
  print_and_recount(store, "QUILLMEREBAXTON SUPPLY");
}

// The demo store's day.
TEST_F(HulvOutsideRecount, TheDemoStore) {
  test::StoreBuilder store;
  demo::build_demo_store(store, 1996);
  print_and_recount(store, "LAKESIDE HARDWARE & RENTAL");
}

// The edge store's PSBDY cut short inside its last transaction's records:
// its count names records the file no longer holds.
TEST_F(HulvOutsideRecount, AFileCutShort) {
  test::StoreBuilder store;
  test::hulv_store_setup(store);
  for (int n = 0; n < 14; ++n) {
    test::Transaction& t = store.transaction('S', std::to_string(7000 + n), "940215");
    test::hulv_taxed(t, 5, "E", 7, "E");
    test::hulv_item(t, "WIDGET", "Widget", 1, 10.00 + n, "HW1");
    test::hulv_item(t, "GADGET", "Gadget", 2, 1.25, "HW2");
    t.payment(TENDER_CODE::CASH, 5.00);
  }
  for (const size_t cut : {size_t{60}, size_t{128 + 60}, size_t{3 * 128}}) {
    SCOPED_TRACE(cut);
    print_and_recount(store, "HARBOUR HARDWARE", cut);
  }
}

// Random stores of every type, tax status, reduction and tender.
TEST_F(HulvOutsideRecount, RandomStores) {
  using namespace psbdy;
  for (const uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto upto = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    test::StoreBuilder store;
    test::hulv_store_setup(store);
    factor_products(store);
    const char* const products[] = {"WIDGET", "GADGET", "BOLTS", "CANDY", "SOAP", "RENT-TUX", "NOTLISTED",
                                    "F-HALF", "F-TWELVE", "            "};
    const char* const cities[] = {"E", "I", "Incl", "N", ""};
    const char* const states[] = {"E", "Exempt", "N"};
    for (int n = 0; n < 120; ++n) {
      const char type = "SSSSSRRLLLDPCGX"[upto(15)];
      test::Transaction& t = store.transaction(type, std::to_string(6000 + n), "940215");
      test::hulv_taxed(t, static_cast<float>(upto(1000)) / 100, cities[upto(5)], static_cast<float>(upto(900)) / 100,
                       states[upto(3)]);
      if (upto(3) == 0) HDR_PROFIT_CENTER.set(t.header, "BB");
      if (upto(4) == 0) HDR_OUTSTANDING.set(t.header, "Y");
      if (upto(4) == 0) {
        HDR_DISCOUNT.set(t.header, static_cast<float>(upto(2000)) / 100);
        HDR_DISCOUNT_IS_PCT.set(t.header, upto(2) == 0 ? "Y" : "N");
      }
      if (upto(5) == 0) {
        HDR_RESTOCK.set(t.header, static_cast<float>(upto(1500)) / 100);
        HDR_RESTOCK_IS_PCT.set(t.header, upto(2) == 0 ? "Y" : "N");
      }
      if (upto(4) == 0) HDR_CUSTOMER.set(t.header, "C00001");
      for (int i = 0, lines = upto(5); i < lines; ++i) {
        const float qty = upto(10) == 0 ? -1.0f : static_cast<float>(1 + upto(4)) / (upto(6) == 0 ? 3.0f : 1.0f);
        dos::Record& item = test::hulv_item(t, products[upto(10)], "Line", qty, static_cast<double>(upto(20000)) / 100,
                                            upto(4) == 0 ? "R01" : "HW1", static_cast<double>(upto(5000)) / 100);
        if (upto(5) == 0) ITEM_DISC_PCT.set(item, static_cast<float>(upto(10001)) / 100);
        if (upto(8) == 0) ITEM_MULTIPLIER.set(item, static_cast<float>(upto(400)) / 100);
        if (upto(5) == 0) ITEM_STATE_TAX_FLAG.set(item, "N");
      }
      for (int p = 0, pays = upto(4); p < pays; ++p)
        t.payment(upto(7), static_cast<double>(upto(30000)) / 100 + (upto(9) == 0 ? 0.004 : 0));
    }
    print_and_recount(store, seed == 12 ? "QUILLMEREBAXTON SUPPLY" : "HARBOUR HARDWARE");
    print_and_recount(store, "HARBOUR HARDWARE", 0, true);  // the summary of outstanding layaways
  }
}

}  // namespace
}  // namespace orv
