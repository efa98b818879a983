// What the recounts of a day rung up at three tills share: the day made
// (the demo store, and sales of every kind that three stations append
// through the till: every tender, Canadian cash, the three counters, tax on
// tax, tax-exempt customers, included and no city tax, discounts and
// restocking charges, unit factors, voids), and a recount of the totals of
// the day from the raw bytes of PSBDY, PSCC, SYSPARAM, INDEX and INVENT,
// with a rounding of its own and nothing of the programs' code. Header-only,
// for the tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake_devices.h"
#include "platform/program_control.h"
#include "printing/printer.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/outside_recount.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "tools/demo/demo_store.h"
#include "tools/till/till.h"

namespace orv::day {

using namespace test::raw;
using test::outside::rnd;
using test::outside::trim;

constexpr const char* kDay = "961206";
constexpr const char* kCompany = "LAKESIDE HARDWARE & RENTAL";

// What a number text is worth: blanks passed over, a sign, digits and one
// point; 0 when it holds no number.
inline double value_of(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string kept;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) kept += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      kept += text[i];
    } else if (text[i] == '.' && !point) {
      point = true;
      kept += '.';
    } else {
      break;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(kept.c_str(), &end);
  return end == kept.c_str() ? 0 : v;
}

// ---- The recount ----

// The tender list a store's PSCC gives: Cash, Check, every card set up (in
// record order past record 1), Gift, Cr.Note, Coupon, Charge, and Cdn Cash
// when the Canadian bank is set and is not the cash bank.
struct Tenders {
  std::vector<std::string> labels{""};  // 1-based
  int charge = 0;
  bool canadian = false;
};
inline Tenders tenders_of(const std::string& pscc) {
  Tenders t;
  const int records = static_cast<int>((pscc.size() + 40) / 80);
  const auto rec = [&](int r) { return static_cast<size_t>(r) * 80 <= pscc.size() ? pscc.substr(static_cast<size_t>(r - 1) * 80, 80) : std::string(80, ' '); };
  t.labels.push_back("Cash    ");
  t.labels.push_back("Check   ");
  for (int r = 2; r <= records; ++r)
    if (rec(r).substr(0, 30) != std::string(30, ' ')) t.labels.push_back(rec(r).substr(56, 7) + " ");
  for (const char* l : {"Gift    ", "Cr.Note ", "Coupon  ", "Charge  "}) t.labels.push_back(l);
  t.charge = static_cast<int>(t.labels.size()) - 1;
  const std::string cdn = rec(1).substr(29, 6);
  t.canadian = cdn != "      " && cdn != rec(15).substr(49, 6);
  if (t.canadian) t.labels.push_back("Cdn Cash");
  return t;
}

inline int tender_count(const Tenders& t) { return static_cast<int>(t.labels.size()) - 1; }

// One invoice as the totals see it.
struct Invoice {
  int header = 0;
  std::string number, date, type_text;
  char type = ' ';
  bool alternate = false, is_void = false;
  int32_t link = 0;
  std::string time, clerk;  // clerk: the stored password bytes
  double subtotal = 0, city = 0, state = 0, total = 0, tendered = 0, deposit = 0, ratio = 0;
  bool outstanding = false;
  double gross = 0;  // the lines' amounts, before the reductions
  double paid_in = 0;  // every payment, applied deposits too (paid back on a cancellation)
  std::vector<double> tenders;  // 1-based
  std::vector<std::pair<std::string, double>> lines;  // product line, stored amount
};

struct Store {
  std::string body, pscc, sysparam, index, invent;
};

struct Selection {
  std::string clerk;  // stored password bytes; "" for all
  std::set<int> headers;  // the header records to count; empty for all
  std::string rep = "   ";  // the sales representative; blanks for all
};

struct Totals {
  std::vector<Invoice> invoices;  // every picked one, in file order
  std::map<int, std::pair<int, double>> rows;  // row -> count, total
  std::vector<double> tenders;
  std::map<std::string, std::pair<double, double>> lines;
  std::map<int, std::pair<int, double>> hours;  // slot -> count, total
  int voids = 0;
  double previous_layaway = 0, previous_rental = 0;
  double included_city = 0;  // city tax inside the prices of S, R and P, with the sign of the kind
  double cash_and_cheques = 0;  // what cash and cheque payments took in local money, with the sign of the kind
};

// The first pass's amount of a line: quantity x multiplier x price less
// its discount, over the unit factor, to cents.
inline double line_amount(const std::string& item, double factor) {
  return rnd(f32(item, 49) * f32(item, 90) * f64(item, 53) * (1 - f32(item, 61) / 100) / factor, 2);
}

// The totals of division's transactions of the day (of every date when
// date is empty; from date to last_date when that is given).
inline Totals recount(const Store& s, const Selection& sel, const std::string& division = "01",
                      const std::string& date = kDay, const std::string& last_date = "") {
  Totals out;
  const Tenders tl = tenders_of(s.pscc);
  const int nt = tender_count(tl);
  out.tenders.assign(static_cast<size_t>(nt) + 1, 0);
  const Raw raw{s.body};
  const int last = std::min(i32(raw.rec(1), 1) + 1, raw.records());
  const auto add_row = [&](int row, double v) {
    out.rows[row].first += 1;
    out.rows[row].second += v;
  };
  for (int r = 2; r <= last; ++r) {
    const std::string h = raw.rec(r);
    if (h[0] != 'H' || at(h, 14, 2) != division || (!date.empty() && (at(h, 30, 6) < date || at(h, 30, 6) > (last_date.empty() ? date : last_date)))) continue;
    if (!sel.clerk.empty() && at(h, 2, 12) != sel.clerk) continue;
    if (!sel.headers.empty() && !sel.headers.contains(r)) continue;
    if (sel.rep != "   " && at(h, 17, 3) != sel.rep) continue;
    Invoice inv;
    inv.header = r;
    inv.type = h[15];
    inv.alternate = h[81] == 'Y';
    inv.number = at(h, 24, 6);
    inv.is_void = inv.number == "*VOID*";
    inv.date = at(h, 30, 6);
    inv.link = i32(h, 86);
    inv.time = at(h, 90, 8);
    inv.outstanding = h[67] == 'Y';
    const std::string customer = inv.type == 'X' ? "CASH  " : at(h, 74, 6);
    const bool taxes_tax = test::outside::tax_on_tax(s.sysparam, at(h, 14, 2), at(h, 71, 2));
    const char city_status = h[57], state_status = h[45];
    const double city_rate = f32(h, 54), state_rate = f32(h, 20);
    const int items = i16(h, 62), payments = i16(h, 64);
    struct Line {
      std::string item;
      char tax;
      double amount;
    };
    std::vector<Line> lines;
    for (int k = 1; k <= items && r + k <= last; ++k) {
      const std::string item = raw.rec(r + k);
      const std::string code = at(item, 2, 12);
      std::pair<char, double> product{'E', 1};
      if (code != std::string(12, ' ')) product = test::outside::product_of(s.index, s.invent, code);
      lines.push_back({item, product.first, line_amount(item, product.second)});
    }
    double subtotal = 0, taxable = 0, city = 0, included = 0;
    const auto line_rule = [&](const Line& l, double a) {
      double c = 0;
      if (l.tax == 'E' || l.tax == 'I') {
        if (city_status == 'E') {
          c = rnd(city_rate * a / 100, 4);
          city += c;
        } else if (city_status == 'I') {
          c = rnd(city_rate / (city_rate + 100) * a, 2);
          included += c;
        }
      }
      if (l.item[75] == 'E') taxable += a + (taxes_tax && city_status != 'I' ? c : 0) - (!taxes_tax && city_status == 'I' ? c : 0);
    };
    for (const Line& l : lines) {
      line_rule(l, l.amount);
      subtotal += l.amount;
    }
    // The reductions are held as singles; a percentage restocking charge
    // is taken on the subtotal less the discount in cents.
    const double disc_cents = h[39] == 'Y' ? rnd(f32(h, 36) * subtotal / 100, 2) : rnd(f32(h, 36), 2);
    const float disc = h[39] == 'Y' ? static_cast<float>(disc_cents) : static_cast<float>(f32(h, 36));
    const float restock = h[44] == 'Y' ? static_cast<float>(rnd((subtotal - disc_cents) * f32(h, 41) / 100, 2)) : static_cast<float>(f32(h, 41));
    const float reduction = disc + restock;
    const double ratio = subtotal != 0 ? reduction / subtotal : 0;
    if (std::fabs(reduction) >= static_cast<double>(0.01f)) {
      taxable = city = included = 0;
      for (const Line& l : lines) line_rule(l, rnd((1 - ratio) * l.amount, 2));
      subtotal -= reduction;
    }
    double state = 0;
    if (state_status == 'E') state = rnd(state_rate * taxable / 100, 2);
    city = rnd(city, 2);
    const int sign = inv.type == 'R' || inv.type == 'C' || inv.type == 'X' ? -1 : 1;
    inv.tenders.assign(static_cast<size_t>(nt) + 1, 0);
    for (int p = 1; p <= payments && r + items + p <= last; ++p) {
      const std::string pay = raw.rec(r + items + p);
      const int code = pay[1] - '0';
      const double amount = rnd(f64(pay, 19), 2);
      if (p <= 5) inv.paid_in += code == 0 && inv.type == 'C' ? -amount : amount;
      if (code == 0) {
        inv.deposit = amount;
        continue;
      }
      double f = value_of(at(pay, 39, 16));
      if (code == 1 && tl.canadian && f != 0) {
        const double f2 = value_of(at(pay, 55, 14));
        if (f2 != 0) {
          inv.tenders[static_cast<size_t>(nt)] += sign * (f - f2);
        } else {
          inv.tenders[static_cast<size_t>(nt)] += sign * f;
          if (value_of(at(pay, 3, 16)) > f) inv.tenders[1] -= sign * rnd(f64(pay, 31), 2);
        }
      } else if (code >= 1 && code <= nt) {
        inv.tenders[static_cast<size_t>(code)] += sign * amount;
      }
      inv.tendered = rnd(inv.tendered + amount, 2);
      if ((code == 1 || code == 2) && !inv.is_void) out.cash_and_cheques += sign * amount;
    }
    inv.total = inv.type == 'C' ? inv.tendered - restock : subtotal + state + city;
    if (inv.tendered + inv.deposit < inv.total && inv.type != 'L' && inv.type != 'G' && customer != "CASH  " && !inv.is_void)
      inv.tenders[static_cast<size_t>(tl.charge)] = sign * (inv.total - (inv.tendered + inv.deposit));
    for (const Line& l : lines) inv.gross += l.amount;
    inv.subtotal = subtotal;
    inv.city = city;
    inv.state = state;
    inv.ratio = ratio;
    for (const Line& l : lines) inv.lines.push_back({at(l.item, 65, 3), l.amount});
    if (!inv.is_void)
      for (int t = 1; t <= nt; ++t) out.tenders[static_cast<size_t>(t)] += inv.tenders[static_cast<size_t>(t)];
    out.invoices.push_back(inv);
    if (inv.is_void) {
      ++out.voids;
      continue;
    }
    const char t = inv.type;
    const bool alt = inv.alternate;
    if (t == 'S' || t == 'R' || t == 'P') {
      const bool returned = t == 'R';
      add_row(t == 'S' ? 1 : t == 'R' ? (alt ? 37 : 2) : (alt ? 4 : 3), subtotal);
      add_row(7, returned ? -city : city);
      add_row(8, returned ? -state : state);
      out.included_city += returned ? -included : included;
      if (t == 'P') (alt ? out.previous_rental : out.previous_layaway) += inv.deposit;
      for (const Line& l : lines) {
        const double v = rnd(l.amount * (1 - ratio), 2);
        auto& entry = out.lines[at(l.item, 65, 3)];
        (returned ? entry.second : entry.first) += v;
      }
    } else if (t == 'L') {
      if (inv.link > 0) {
        add_row(alt ? 19 : 13, inv.tendered);
      } else {
        add_row(alt ? 29 : 24, subtotal);
        add_row(alt ? 18 : 12, inv.tendered);
      }
    } else if (t == 'C') {
      add_row(alt ? 30 : 25, -subtotal);
      add_row(alt ? 20 : 14, -inv.tendered);
    } else if (t == 'G') {
      add_row(33, inv.tendered);
    } else if (t == 'X') {
      add_row(35, inv.tendered);
    }
    if (trim(inv.time).empty()) continue;
    const int slot = static_cast<int>(value_of(inv.time.substr(0, 2))) + 1;
    out.hours[slot].first += 1;
    // What the hour took: the tendered money and what went on account,
    // each with the sign of the transaction's kind (the Charge carries its
    // own).
    out.hours[slot].second += sign * inv.tendered + inv.tenders[static_cast<size_t>(tl.charge)];
  }
  return out;
}

// ---- The day ----

// The products the tills sell beyond the demo's: a box of twelve, a tax-
// free one, a food one whose price includes the city tax, one kept in no
// index.
struct Extra {
  const char* code;
  const char* line;
  char tax;
  double factor;
};
constexpr Extra kExtras[] = {{"BOX-OF-12", "HW1", 'E', 12}, {"TAXFREE", "PL1", 'N', 1},
                             {"SNACKS", "FD1", 'I', 1},     {"HALF", "GD1", 'E', 0.5}};

// One sale as the till writes it, made of raw records.
struct Ring {
  std::string header;
  std::vector<std::string> items, payments;
};

inline std::string rec128() { return std::string(128, ' '); }

class Day {
 public:
  // exempt: the state status a tax-exempt customer's sale carries.
  explicit Day(uint64_t seed, std::string exempt = "Exempt  ") : random_(seed), exempt_(std::move(exempt)) {}

  // The demo store with the extra products and a Canadian bank, written
  // into files.
  // With five_cards, two more cards are set up, in rows 14 and 15 of the
  // list (records 16 and 17, past the Cash & Checks record).
  void lay_out(dos::FileTable& files, bool five_cards = false) {
    test::StoreBuilder store;
    demo::build_demo_store(store, 1996);
    pscc::CDN_BANK_ACCOUNT.set(store.settings(), "101500");
    if (five_cards) {
      store.tender(14, "Discover", "6011223344", "110100");
      store.tender(15, "Store Card", "9900112233", "110100");
    }
    for (const char* loc : {"01", "02"}) {
      store.location(loc);
      for (const Extra& e : kExtras) {
        dos::Record& p = store.product(e.code, e.code, e.line);
        invent::PRODUCT_TAX_CODE.set(p, std::string(1, e.tax));
        invent::UNIT_FACTOR.set(p, e.factor);
      }
    }
    store.location("01");
    store.write(files);
    files.close_all();
  }

  // Rings up count sales at three tills, one after another in turn, each
  // signed on by its own clerk of clerk_file (SYSPASWD's bytes), selling the
  // products of invent (INVENT01's bytes).
  void ring_up(dos::FileTable& files, const std::string& clerk_file, const std::string& invent, int count) {
    for (int n = 0; n < count; ++n) {
      const int station = n % 3;
      const std::string clerk = clerk_file.substr(static_cast<size_t>(station + 1) * 62, 12);
      Ring ring = make(invent, clerk);
      till::Sale sale;
      sale.body.push_back(ring.header);
      for (const std::string& i : ring.items) sale.body.push_back(i);
      for (const std::string& p : ring.payments) sale.body.push_back(p);
      const std::string number = std::to_string((station + 1) * 100000 + ++sold_[station]);
      sale = till::new_sale(sale, std::string(6 - number.size(), ' ') + number);
      if (random_() % 25 == 0) sale.body.front().replace(23, 6, "*VOID*");
      // A further deposit links to the layaway or rental it pays on.
      const char type = sale.body.front()[15];
      const bool further = type == 'L' && ring.items.size() == 1 && ring.items.front()[1] == ' ';
      if (further && !layaways_.empty()) sale.body.front().replace(85, 4, test::le32(layaways_[random_() % layaways_.size()]));
      const till::Appended appended = till::append_sale(files, "PSBDY.RND", "PSHDR.RND", sale, [] {}, 1);
      if (type == 'L' && !further) layaways_.push_back(appended.header_record);
    }
  }

 private:
  int pick(int low, int high) { return low + static_cast<int>(random_() % static_cast<uint64_t>(high - low + 1)); }

  std::string product_code(const std::string& invent) {
    if (pick(1, 4) == 1) return std::string(kExtras[pick(0, 3)].code);
    if (pick(1, 30) == 1) return "NOT-IN-STOCK";
    const int records = static_cast<int>(invent.size() / 256);
    return trim(invent.substr(static_cast<size_t>(pick(2, records) - 1) * 256, 12));
  }

  std::string item(const std::string& invent, bool text_only) {
    std::string i = rec128();
    i[0] = 'B';
    if (text_only) {
      i.replace(13, 35, "Deposit on account                 ");
      i.replace(48, 4, test::le_single(0));
      i.replace(52, 8, test::le_double(0));
      i.replace(60, 4, test::le_single(0));
      i.replace(89, 4, test::le_single(1));
      return i;
    }
    std::string code = product_code(invent);
    code.resize(12, ' ');
    i.replace(1, 12, code);
    i.replace(13, 35, std::string(35, ' ').replace(0, 10, "Day's item"));
    const int qty_pick = pick(1, 12);
    const float qty = qty_pick == 1 ? -1.0f : qty_pick == 2 ? 0.5f : static_cast<float>(pick(1, 4));
    i.replace(48, 4, test::le_single(qty));
    i.replace(52, 8, test::le_double(pick(1, 25000) / 100.0));
    const int d = pick(1, 10);
    i.replace(60, 4, test::le_single(d == 1 ? 10.0f : d == 2 ? 12.5f : 0.0f));
    static const char* const kLines[] = {"HW1", "HW2", "PL1", "GD1", "PT1", "R01", "ZZ9", "FD1"};
    i.replace(64, 3, kLines[pick(0, 7)]);
    i.replace(67, 8, test::le_double(1.0));
    i[75] = pick(1, 8) == 1 ? 'N' : 'E';
    const int m = pick(1, 10);
    i.replace(89, 4, test::le_single(m == 1 ? 2.0f : m == 2 ? 0.5f : 1.0f));
    return i;
  }

  std::string payment(int tender, double amount) {
    std::string p = rec128();
    p[1] = static_cast<char>('0' + tender);
    p.replace(18, 8, test::le_double(amount));
    p.replace(26, 4, test::le_single(0));
    p.replace(30, 8, test::le_double(0));
    return p;
  }

  Ring make(const std::string& invent, const std::string& clerk) {
    static const char kTypes[] = "SSSSSSSSSSRRLLPPCGXD";
    Ring ring;
    std::string& h = ring.header;
    h = rec128();
    h[0] = 'H';
    h.replace(1, 12, clerk);
    const char type = kTypes[pick(0, 19)];
    const int counter = pick(1, 6);
    h.replace(13, 2, counter == 6 ? "02" : "01");
    h.replace(70, 2, counter == 6 ? "  " : counter >= 4 ? "BB" : "AA");
    h[15] = type;
    static const char* const kReps[] = {"   ", "R01", "R03"};
    h.replace(16, 3, kReps[pick(0, 2)]);
    h.replace(19, 4, test::le_single(pick(0, 1) ? 7.0f : 8.0f));
    h.replace(29, 6, pick(1, 20) == 1 ? "961205" : kDay);
    const int dk = pick(1, 10);
    h.replace(35, 4, test::le_single(dk == 1 ? 15.0f : dk == 2 ? 5.0f : 0.0f));
    h[39] = dk == 1 ? 'Y' : 'N';
    const int rk = pick(1, 12);
    h.replace(40, 4, test::le_single(rk == 1 ? 10.0f : rk == 2 ? 3.5f : 0.0f));
    h[44] = rk == 1 ? 'Y' : 'N';
    // A tax-exempt customer's sale carries another state status.
    h.replace(45, 8, pick(1, 6) == 1 ? exempt_ : "E       ");
    h.replace(53, 4, test::le_single(pick(0, 1) ? 6.0f : 5.0f));
    const int ck = pick(1, 6);
    h.replace(57, 4, ck == 1 ? "I   " : ck == 2 ? "N   " : "E   ");
    h.replace(65, 3, "N  ");
    h.replace(68, 2, test::le16(0));
    const bool account = type != 'X' && pick(1, 3) == 1;
    if (type == 'X') h.replace(72, 6, "510000");
    else h.replace(73, 6, account ? "C000" + std::to_string(10 + pick(0, 80)) : "CASH  ");
    h[81] = (type == 'R' || type == 'L' || type == 'P' || type == 'C') && pick(1, 3) == 1 ? 'Y' : ' ';
    h.replace(85, 4, test::le32(0));
    const int hour = pick(8, 20);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", hour, pick(0, 59), pick(0, 59));
    h.replace(89, 8, pick(1, 15) == 1 ? "        " : time);

    const bool further = type == 'L' && pick(1, 3) == 1;
    // Half the new layaways and rentals are still out at the end of the
    // day, and a third of the further deposits (the chain's latest).
    if (type == 'L' && pick(1, further ? 3 : 2) == 1) h[67] = 'Y';
    const bool text_only = type == 'C' || type == 'D' || further;
    const int n = type == 'G' || type == 'X' || text_only ? 1 : pick(1, 5);
    double rough = 0;
    for (int k = 0; k < n; ++k) {
      ring.items.push_back(item(invent, text_only));
      if (type == 'G' || type == 'X') {
        ring.items.back().replace(1, 12, "NON         ");
        ring.items.back().replace(48, 4, test::le_single(1));
      }
      const std::string& i = ring.items.back();
      rough += f32(i, 49) * f32(i, 90) * f64(i, 53);
    }
    rough = rnd(rough * 1.12, 2);
    // Tenders: a part on deposit for a pick-up; cash with change; a
    // Canadian cash payment; a cheque; a card; a gift certificate, credit
    // note or coupon; or nothing (on account).
    if (type == 'P') ring.payments.push_back(payment(0, rnd(rough / 2, 2)));
    if (type == 'P' && pick(1, 4) == 1) ring.payments.push_back(payment(0, rnd(rough / 3, 2)));
    const int ways = account && pick(1, 2) == 1 ? 0 : pick(1, 2);
    double left = type == 'C' || type == 'D' || further ? pick(500, 5000) / 100.0 : type == 'L' ? rnd(rough / 4, 2) : rough;
    if (type == 'P') left = rnd(rough - rnd(rough / 2, 2), 2);
    for (int w = 0; w < ways; ++w) {
      const double part = w + 1 == ways ? left : rnd(left / 2, 2);
      left = rnd(left - part, 2);
      const int kind = pick(1, 10);
      if (kind <= 3) {
        std::string p = payment(1, part);
        p.replace(30, 8, test::le_double(pick(0, 1) ? 0.0 : pick(1, 2000) / 100.0));
        ring.payments.push_back(p);
      } else if (kind == 4) {
        // Canadian cash: the amount tendered in Canadian money, and the
        // change back in Canadian money or in local money.
        std::string p = payment(1, part);
        const double cdn = rnd(part * 1.35, 2) + pick(0, 20);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", cdn);
        p.replace(38, 16, std::string(text).append(16 - std::strlen(text), ' '));
        if (pick(0, 1)) {
          std::snprintf(text, sizeof text, "%.2f", rnd(cdn - part * 1.35, 2));
          p.replace(54, 14, std::string(text).append(14 - std::strlen(text), ' '));
        } else {
          std::snprintf(text, sizeof text, "%.2f", cdn + 1);
          p.replace(2, 16, std::string(text).append(16 - std::strlen(text), ' '));
          p.replace(30, 8, test::le_double(rnd((cdn - part * 1.35) / 1.35, 2)));
        }
        ring.payments.push_back(p);
      } else if (kind == 5) {
        ring.payments.push_back(payment(2, part));
      } else if (kind <= 8) {
        ring.payments.push_back(payment(3 + pick(0, 2), part));
      } else {
        ring.payments.push_back(payment(6 + pick(0, 2), part));
      }
    }
    h.replace(61, 2, test::le16(static_cast<int16_t>(ring.items.size())));
    h.replace(63, 2, test::le16(static_cast<int16_t>(ring.payments.size())));
    return ring;
  }

  std::mt19937_64 random_;
  std::string exempt_;
  int sold_[3] = {0, 0, 0};
  std::vector<int32_t> layaways_;
};

// ---- The printed report read back ----

inline std::vector<std::string> lines_of(const std::string& bytes) {
  const std::string text = test::printed_text(bytes);
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The amount printed in columns [from, from + width): "" when blank.
inline std::string field(const std::string& line, size_t from, size_t width) {
  if (line.size() <= from) return "";
  std::string kept;
  for (char c : line.substr(from, width))
    if (c != ',' && c != ' ') kept += c;
  return kept;
}
inline std::string cents(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rnd(v, 2));
  return std::string(text) == "-0.00" ? "0.00" : text;
}

// The labels of the hour slots 1-24.
// The machine of the tests, the store's folder its drive C, on the day.
class DayStore : public ::testing::Test {
 public:
  DayStore() {
    tm.keys.set_poll_limit(1000000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      tm.folder.write(name, "stand-in");
    block.ACCOUNTING_DATE = kDay;
    // Fiscal years of calendar months, 1995 to 1997.
    for (auto [year, text] : {std::pair{95, &block.FISCAL_LAST_YEAR}, {96, &block.FISCAL_THIS_YEAR}, {97, &block.FISCAL_NEXT_YEAR}}) {
      static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      *text = " ";
      for (int m = 1; m <= 12; ++m) {
        char date[8];
        std::snprintf(date, sizeof date, "%02d%02d%02d", year, m, kDays[m - 1] + (m == 2 && year % 4 == 0));
        *text += date;
      }
    }
    block.COMPANY_NAME = kCompany;
    block.PAGE_LENGTH = 66;
    set_form_printer(block, FORM_REPORTS, {5, 1});
    set_form_printer(block, FORM_POS_RECEIPTS, {6, 1});
  }

  Store store() const {
    return {tm.folder.read("PSBDY.RND"), tm.folder.read("PSCC.RND"), tm.folder.read("SYSPARAM.RND"),
            tm.folder.read("INDEX01.RND"), tm.folder.read("INVENT01.RND")};
  }
  std::string clerks() const { return tm.folder.read("SYSPASWD.RND"); }
  // The stored password bytes of clerk k (1-3) of SYSPASWD.
  std::string clerk(int k) const { return clerks().substr(static_cast<size_t>(k) * 62, 12); }

  test::TestMachine tm;
  test::ReleasingClock clock{dos::Date{1996, 12, 6}, 18 * 3600};
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  SharedBlock block = default_short_block();
};

// The grand Z and each clerk's X over the day: every row, tender, product
// line and hour as recounted; and the three X's add up to the Z.

// Posting run unattended on the store's folder: the transaction of header
// record (real-time posting of a sale just made, into the block's period),
// or with 0 every unposted one (the batch run). What it posted, and why it
// left others unposted.
struct Posted {
  int posted = 0;
  std::vector<std::string> refused;
};
Posted post_day(DayStore& store, int32_t record);

}  // namespace orv::day
