// An outside recount of the printed invoice: edge transactions (unit
// factors 0, 0.5, -2, 1e-300, NaN and infinite, one-cent lines, discounts
// and restocking charges held as 4-byte reals, the firm's "R" lines adding
// up to 4.00, tax codes E, I and N, lines taken back, product and division
// codes with odd bytes) and random ones, each printed and its totals,
// payments and closing line worked out afresh from the bytes of PSBDY,
// INDEX01 and INVENT01: its own byte reader, index walk and rounding,
// nothing of the printing code or the shared tax rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "reprint/print/print_test_support.h"
#include "tools/demo/demo_store.h"
#include "tests/support/outside_recount.h"
#include "tests/support/raw_bytes.h"

namespace orv::reprint {
namespace {

using test::amount_after;

using namespace orv::test::raw;

using orv::test::outside::product_of;
using orv::test::outside::rnd;

// The figures one invoice should print. Gross, discount, net and total stay unrounded, because the
// check in print_and_recount rounds each to cents as it compares. The shown flags follow the
// stored discount and charge, so a percentage that comes to 0.00 still expects its line.
struct Expected {
  bool reduced_shown = false, discount_shown = false, restock_shown = false;
  double gross = 0, discount = 0, restock = 0, net = 0, city = 0, included = 0, state = 0, total = 0, paid = 0;
  std::vector<double> payments;  // as printed
  double last_change = 0;
  char type = 'S';
  bool on_charge = false;  // an account customer's, other than a layaway or deposit
};

// file(name): the bytes of a data file of the store ("" when it is not there).
Expected recount(const Raw& body, int r, const std::function<std::string(const std::string&)>& file,
                 bool restock_firm) {
  Expected e;
  // The header is record r, its items are the next records and its payments follow the items. The
  // at, i16, f32 and f64 readers count positions from 1, but brackets on the string count from 0:
  // the discount fills positions 36 to 39 and its percent flag, position 40, is h[39].
  const std::string h = body.rec(r);
  e.type = h[15];
  e.on_charge = at(h, 74, 6) != "CASH  " && e.type != 'X' && e.type != 'L' && e.type != 'D';
  const int items = i16(h, 62), pays = i16(h, 64);
  const bool tax_on_tax = orv::test::outside::tax_on_tax(file("SYSPARAM.RND"), at(h, 14, 2), at(h, 71, 2));
  const std::string division = at(h, 14, 2);
  // The transaction's own division is its inventory location; a code that
  // is not two letters, digits or blanks names none.
  const bool location = std::all_of(division.begin(), division.end(), [](char c) {
    return (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) || c == ' ';
  });
  // A code that names no file gives an empty index and inventory, the same bytes a missing file
  // gives, so product_of is called the same way in both cases.
  const std::string index = location ? file("INDEX" + division + ".RND") : "";
  const std::string invent = location ? file("INVENT" + division + ".RND") : "";
  const char city = h[57], state = h[45];
  const double city_rate = f32(h, 54);
  std::vector<std::pair<double, std::string>> lines;  // the rounded amount and the item record
  for (int k = 1; k <= items; ++k) {
    const std::string it = body.rec(r + k);
    const auto [code, factor] = product_of(index, invent, at(it, 2, 12));
    // Quantity, discount percent and multiplier are singles widened to double before the product
    // is formed. A 10.00 line with a factor of 12 comes to 0.8333 and is kept as 0.83.
    const double amount = f32(it, 49) * f64(it, 53) * (1 - f32(it, 61) / 100) * f32(it, 90) / factor;
    // The product's tax code goes in front of the item record, which shifts the record by one
    // byte. Further down, line[76] and line[65] are therefore positions 76 and 65 counted from 1,
    // and line[0] is the tax code.
    lines.push_back({rnd(amount, 2), std::string(1, code) + it});
    // The subtotal adds lines already rounded to cents; rounding only the sum could differ from
    // the printed lines by a cent.
    e.gross += rnd(amount, 2);
  }
  const double disc = f32(h, 36), restock = f32(h, 41);
  e.discount = h[39] == 'Y' ? rnd(disc * e.gross / 100, 2) : disc;
  e.restock = h[44] == 'Y' ? rnd((e.gross - rnd(e.discount, 2)) * restock / 100, 2) : restock;
  const double d = e.discount + e.restock;
  // Discount and charge both lower the net, and the ratio spreads them over the lines. On 100.00
  // with 10 % off and a 10 % charge, the charge is 9.00 on 90.00, d is 19.00 and each line keeps
  // 0.81 of its amount. A zero subtotal gets ratio 0, as there is nothing to divide by.
  const double ratio = e.gross != 0 ? d / e.gross : 0;
  // The single nearest to 0.01 is slightly below it, so without the rounding a one-cent discount
  // would fail this test and leave the lines unreduced.
  const bool again = rnd(std::fabs(d), 2) >= 0.01;  // a reduction of a cent or more, in cents
  double base = 0, r_base = 0;
  for (const auto& [amount, line] : lines) {
    const double a = again ? rnd((1 - ratio) * amount, 2) : amount;
    double c = 0;
    if (line[0] == 'E' || line[0] == 'I') {
      // City tax on top keeps four decimals per line and is rounded to cents only after the loop.
      // Four lines of 0.05 at 5 % give 0.0025 each and 0.01 together; rounded line by line they
      // would give nothing.
      if (city == 'E') e.city += c = rnd(city_rate * a / 100, 4);
      // Included tax is taken out of the price and rounded to cents on each line: 107.00 at 5 %
      // holds 5.10. It is reported but never added to the total, since the net already contains
      // it.
      if (city == 'I') e.included += c = rnd(city_rate / (city_rate + 100) * a, 2);
    }
    if (line[76] == 'E') {
      // With tax on tax, the state base includes the city tax: 100.00 plus 5.00 on top is taxed on
      // 105.00, and an included price is taxed whole. Without it, the included tax comes off
      // first, so 107.00 is taxed on 101.90.
      const double b = a + (tax_on_tax && city != 'I' ? c : 0) - (!tax_on_tax && city == 'I' ? c : 0);
      base += b;
      // The "R" amounts are in base as well, so r_base is the part that can be taken out again
      // below.
      if (restock_firm && line[65] == 'R') r_base += b;
    }
  }
  e.net = again ? e.gross - d : e.gross;
  e.reduced_shown = std::fabs(disc) > 0 || restock > 0;
  e.discount_shown = std::fabs(disc) > 0;
  e.restock_shown = restock > 0;
  if (state == 'E') {
    // "R" lines that add up to less than 4.00 bear no state tax. Comparing whole ten-thousandths
    // keeps a binary sum a hair under 4.00 from counting as less.
    if (std::llround(r_base * 10000) < 40000) base -= r_base;
    e.state = rnd(f32(h, 20) * base / 100, 2);
  }
  e.city = rnd(e.city, 2);
  e.total = e.net + e.state + e.city;
  for (int j = 1; j <= pays; ++j) {
    const std::string p = body.rec(r + items + j);
    double amount = rnd(f64(p, 19), 2);
    // The paid sum takes the amount before any change of sign, so a type C payment printed as
    // negative still counts here as stored.
    e.paid += amount;
    if (e.type == 'C' && p[1] != '0') amount = -amount;
    const double change = f64(p, 31);
    // The printed payment is what was handed over: 10.00 kept with 2.50 change prints as 12.50,
    // while paid grows by 10.00.
    e.payments.push_back(change > 0 ? rnd(amount + change, 2) : amount);
    // Each payment overwrites this, even with zero, so the closing line depends on the last
    // payment's change alone.
    e.last_change = change;
  }
  return e;
}

// GoogleTest builds a fresh fixture, and so a fresh store, for each test. The helper is static and
// takes its PrintFixture as an argument so that the demo test can pass its own instead of f.
class TovyOutsideRecount : public ::testing::Test {
 protected:
  TovyOutsideRecount() {
    const std::pair<const char*, double> factors[] = {
        {"F-ZERO", 0},   {"F-HALF", 0.5},  {"F-MINUS2", -2}, {"F-TINY", 1e-300},
        {"F-NAN", std::numeric_limits<double>::quiet_NaN()}, {"F-TWELVE", 12}, {"F-INF", HUGE_VAL}};
    for (const auto& [code, factor] : factors) invent::UNIT_FACTOR.set(f.store.product(code, code, "HW1"), factor);
    invent::PRODUCT_TAX_CODE.set(f.store.product("T-INCL", "Included", "HW1"), "I");
    invent::PRODUCT_TAX_CODE.set(f.store.product("T-NONE", "Not city-taxed", "HW1"), "N");
  }

  // Prints every invoice of the list (every one of the file when it is
  // empty) and holds its figures against the recount.
  static void print_and_recount(test::PrintFixture& f, std::vector<std::string> invoices) {
    f.invoice.DETAIL_SEPARATOR = 3;
    // Products, transactions and layout settings must be in place before this call, because the
    // recount reads the resulting files and not the objects in memory.
    f.write(&f.receipt, &f.invoice);
    const Raw body{f.m.folder.read("PSBDY.RND")};
    const auto file = [&](const std::string& name) { return f.m.folder.exists(name) ? f.m.folder.read(name) : ""; };
    // Record 1 is not a transaction, so the search starts at 2. Voided headers are left out.
    if (invoices.empty())
      for (int r = 2; r <= body.records(); ++r)
        if (body.rec(r)[0] == 'H' && at(body.rec(r), 24, 6) != "*VOID*") invoices.push_back(orv::test::outside::trim(at(body.rec(r), 24, 6)));
    // An empty or nearly empty list would let the loop below pass without testing anything.
    ASSERT_GE(invoices.size(), 10u);
    for (const std::string& no : invoices) {
      SCOPED_TRACE("invoice " + no);
      const int32_t record = f.record_of(no);
      const Expected e = recount(body, record, file, f.block.COMPANY_NAME.starts_with("QUILLMEREBAXTON"));
      const std::string out = f.print(no, 20);
      std::vector<std::string> lines;
      for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(out.substr(at, end - at));
      size_t from = 0;
      // All checks search from the shared position from, so they must be called in printed order;
      // the label Sub-Total stands for the gross first and the net later.
      const auto check = [&](const std::string& label, double expected) {
        EXPECT_EQ(amount_after(lines, label, from), rnd(expected, 2)) << label;
      };
      if (e.reduced_shown) check("Sub-Total", e.gross);
      if (e.discount_shown) check("Disc", e.discount);
      if (e.restock_shown) check("Rest", e.restock);
      // The net is expected as a second subtotal only when a tax line follows it.
      if (e.city > 0 || e.state > 0.009) check("Sub-Total", e.net);
      if (e.city > 0) check("City Sales Tax", e.city);
      if (e.state > 0.009) check("State Sales Tax", e.state);
      if (e.type != 'G' && e.type != 'X') {
        check("Total  ", e.total);
      } else {
        // No total: the payments follow the last line of an item (or of
        // its discount).
        for (size_t i = 0; i < lines.size(); ++i)
          if (lines[i].find("   Item ") != std::string::npos || lines[i].find(" discount ") != std::string::npos)
            from = std::max(from, i + 1);
      }
      for (const double p : e.payments) {
        while (from < lines.size() && lines[from].size() < 72) ++from;
        // The label is cut from the printed line itself, so this tests the payment's amount and
        // not its tender word.
        check(lines[from].substr(67, 4), p);
      }
      // Change takes precedence over the other closings. Otherwise paid and total are compared in
      // cents, and a type C transaction closes as paid whatever its sums.
      if (!e.payments.empty() && rnd(e.last_change, 2) > 0.009) {
        check("Change Due", e.last_change);
      } else if (rnd(e.paid, 2) >= rnd(e.total, 2) || e.type == 'C') {
        EXPECT_NE(out.find("Paid in full"), std::string::npos);
      } else {
        check(e.on_charge ? "On Charge" : "Balance Due", e.total - e.paid);
      }
      if (e.included != 0) check("Included GST #", e.included);
    }
  }

  test::PrintFixture f;
};

TEST_F(TovyOutsideRecount, EdgeTransactions) {
  using namespace psbdy;
  std::vector<std::string> invoices;
  // Registers the invoice number for the recount and starts the header with 5 % city and 7 % state
  // tax on top; a case that needs other settings overrides them. Each case finishes with the
  // returned reference before add is called again.
  const auto add = [&](char type, const std::string& no) -> orv::test::Transaction& {
    invoices.push_back(no);
    orv::test::Transaction& t = f.store.transaction(type, no, "961215");
    HDR_CITY_TAX_STATUS.set(t.header, "E");
    HDR_CITY_TAX_RATE.set(t.header, 5);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
    HDR_STATE_TAX_RATE.set(t.header, 7);
    return t;
  };
  int n = 700;
  for (const char* code : {"F-ZERO", "F-HALF", "F-MINUS2", "F-TINY", "F-NAN", "F-TWELVE", "F-INF", "T-INCL", "T-NONE"}) {
    orv::test::Transaction& t = add('S', std::to_string(n++));
    ITEM_STATE_TAX_FLAG.set(t.item(code, code, 1, 10.00), "E");
    t.payment(TENDER_CODE::CASH, 10.00);
  }
  // Two cents off 100.01 leave a net of 99.99, and the reduced lines round to 99.98 and 0.01,
  // which agree with it.
  for (const char type : {'S', 'R'}) {  // a cent off and a cent of restocking, held as singles
    orv::test::Transaction& t = add(type, std::to_string(n++));
    HDR_DISCOUNT.set(t.header, 0.01f);
    HDR_RESTOCK.set(t.header, 0.01f);
    ITEM_STATE_TAX_FLAG.set(t.item("WIDGET", "Widget", 1, 100.00), "E");
    t.item("WIDGET", "Widget", 1, 0.01);
    t.payment(TENDER_CODE::CASH, 104.99);
  }
  // A discount of 0.01 % on 100.00 rounds to exactly one cent, the smallest reduction that makes
  // the lines be worked out again.
  orv::test::Transaction& cent_pct = add('S', std::to_string(n++));
  HDR_DISCOUNT.set(cent_pct.header, 0.01f);
  HDR_DISCOUNT_IS_PCT.set(cent_pct.header, "Y");
  cent_pct.item("WIDGET", "Widget", 1, 100.00);
  // An amount discount of 15.01 before a 10 % restocking charge: the charge
  // on 85.05 is 8.51, as in the ledger; on the single 15.0100002 it would
  // be 8.50.
  orv::test::Transaction& amount_then_pct = add('S', std::to_string(n++));
  HDR_DISCOUNT.set(amount_then_pct.header, 15.01f);
  HDR_RESTOCK.set(amount_then_pct.header, 10);
  HDR_RESTOCK_IS_PCT.set(amount_then_pct.header, "Y");
  amount_then_pct.item("WIDGET", "Widget", 1, 100.06);
  orv::test::Transaction& included = add('S', std::to_string(n++));
  HDR_CITY_TAX_STATUS.set(included.header, "I");
  ITEM_STATE_TAX_FLAG.set(included.item("WIDGET", "Widget", 1, 107.00), "E");
  orv::test::Transaction& r_lines = add('S', std::to_string(n++));
  HDR_CITY_TAX_STATUS.set(r_lines.header, "N");
  // These add up to exactly 4.00, the least that is still taxed. With no city tax the base is the
  // prices alone, so the state tax at 7 % is 0.28.
  for (const double price : {0.01, 2.01, 1.98}) {
    dos::Record& item = r_lines.item("WIDGET", "Tuxedo", 1, price);
    ITEM_PRODUCT_LINE.set(item, "R01");
    ITEM_STATE_TAX_FLAG.set(item, "E");
  }
  // The negative total expects no tax lines, and with nothing paid it closes as paid in full,
  // because 0 is not less than the total.
  orv::test::Transaction& back = add('S', std::to_string(n++));
  ITEM_STATE_TAX_FLAG.set(back.item("WIDGET", "Widget back", -1, 20.00), "E");
  orv::test::Transaction& odd = add('S', std::to_string(n++));
  odd.item("\xff\x01WIDGET", "Odd code", 2, 3.50);
  orv::test::Transaction& no_division = add('S', std::to_string(n++));
  // F-HALF is in the store, but this division names no inventory file, so its factor must not
  // reach the line. The last check of the test makes sure that printing created no file under such
  // a name.
  HDR_DIVISION.set(no_division.header, "\x01\xfe");
  no_division.item("F-HALF", "Half", 1, 10.00);
  // Must be set before printing: the state tax exemption of the "R" lines depends on this name in
  // both the printing code and the recount.
  f.block.COMPANY_NAME = "QUILLMEREBAXTON SUPPLY";
  print_and_recount(f, invoices);
  EXPECT_FALSE(f.m.folder.exists("INDEX\x01\xfe.RND") || f.m.folder.exists("INVENT\x01\xfe.RND"));
}

TEST_F(TovyOutsideRecount, RandomTransactions) {
  using namespace psbdy;
  // The fixed seed lets a failure be repeated. Every draw comes from this one sequence, so an
  // added or moved pick changes all the transactions after it.
  std::mt19937 random(20270104);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const products[] = {"WIDGET", "GADGET", "F-HALF", "F-TWELVE", "T-INCL", "T-NONE", "NOTLISTED"};
  const char* const cities[] = {"E", "I", "N"};
  // Only the first letter of the state status is tested, so "Exempt" is taxed just like "E", in
  // the printing code and the recount alike.
  const char* const states[] = {"E", "Exempt", "N"};
  std::vector<std::string> invoices;
  for (int n = 0; n < 120; ++n) {
    invoices.push_back(std::to_string(800 + n));
    orv::test::Transaction& t = f.store.transaction("SSSSRLDPCG"[pick(10)], invoices.back(), "961215");
    HDR_CITY_TAX_STATUS.set(t.header, cities[pick(3)]);
    HDR_CITY_TAX_RATE.set(t.header, static_cast<float>(pick(1000)) / 100);
    HDR_STATE_TAX_STATUS.set(t.header, states[pick(3)]);
    HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(pick(900)) / 100);
    HDR_PROFIT_CENTER.set(t.header, pick(2) ? "AA" : "BB");
    if (pick(3) == 0) {
      HDR_DISCOUNT.set(t.header, static_cast<float>(pick(2000)) / 100);
      HDR_DISCOUNT_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    if (pick(4) == 0) {
      HDR_RESTOCK.set(t.header, static_cast<float>(pick(1500)) / 100);
      HDR_RESTOCK_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    // Between none and five items. With none the subtotal is zero, and a discount drawn above then
    // meets the guard on the ratio.
    for (int k = pick(6); k > 0; --k) {
      // One line in twelve is taken back; the others run from 0.25 to 10 in quarters, which a
      // single holds exactly.
      const float qty = pick(12) == 0 ? -1.0f : static_cast<float>(1 + pick(40)) / 4;
      dos::Record& it = t.item(products[pick(7)], "Item", qty, static_cast<double>(pick(100000)) / 100);
      ITEM_DISC_PCT.set(it, pick(4) == 0 ? static_cast<float>(pick(10001)) / 100 : 0.0f);
      ITEM_STATE_TAX_FLAG.set(it, pick(3) ? "E" : "N");
      if (pick(8) == 0) ITEM_MULTIPLIER.set(it, static_cast<float>(pick(400)) / 100);
      if (pick(5) == 0) ITEM_PRODUCT_LINE.set(it, "R01");
    }
    for (int j = pick(3); j > 0; --j) {
      const int tender = pick(8);
      dos::Record& p = t.payment(tender, static_cast<double>(pick(50000)) / 100);
      // Only cash payments are given change, up to 19.99, and it need not match what the invoice
      // comes to.
      if (tender == TENDER_CODE::CASH && pick(3) == 0) PAY_CHANGE.set(p, static_cast<double>(pick(2000)) / 100);
    }
  }
  f.block.COMPANY_NAME = "QUILLMEREBAXTON SUPPLY";
  print_and_recount(f, invoices);
}

// The demo store's day, every invoice of it.
TEST_F(TovyOutsideRecount, EveryInvoiceOfTheDemoStore) {
  test::PrintFixture demo_fixture(false);
  demo::build_demo_store(demo_fixture.store, 1996);
  // The empty list selects every invoice in the file that is not voided.
  print_and_recount(demo_fixture, {});
}

}  // namespace
}  // namespace orv::reprint
