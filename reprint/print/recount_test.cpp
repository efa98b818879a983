// The printed totals and payments of a generated store recounted from the
// raw bytes of PSBDY at the transaction file's offsets, with FNROUND and
// nothing of the printing code or the shared tax rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <algorithm>

#include "reprint/print/print_test_support.h"
#include "shared/basic/formula.h"

namespace orv::reprint {
namespace {

using test::amount_after;

// Reads 4 bytes at the 1-based position pos, in the machine's own byte order. The copy through
// memcpy allows for positions that are not aligned for a float. REQUIRES: pos + 3 lies within rec.
float single_at(const std::string& rec, int pos) {
  float v;
  std::memcpy(&v, rec.data() + pos - 1, 4);
  return v;
}
double double_at(const std::string& rec, int pos) {
  double v;
  std::memcpy(&v, rec.data() + pos - 1, 8);
  return v;
}
// Low byte first. The bytes go through uint8_t so that a value above 127 is not sign-extended, and
// the outer cast brings the sign back: bytes FF FF give -1.
int int16_at(const std::string& rec, int pos) {
  return static_cast<int16_t>(static_cast<uint8_t>(rec[static_cast<size_t>(pos - 1)]) |
                              (static_cast<uint8_t>(rec[static_cast<size_t>(pos)]) << 8));
}

struct Expected {
  double gross = 0, discount = 0, restock = 0, net = 0, city = 0, included = 0, state = 0, total = 0, paid = 0;
  bool discounted = false, discount_shown = false, restock_shown = false;
  std::vector<double> payments;  // as printed: the amount tendered when change was given
  double last_change = 0;        // the change of the last payment
};

// Recounts one transaction from its header at byte offset `at` of PSBDY.
Expected recount(const std::string& psbdy, size_t header_record, bool tax_on_tax) {
  // Records are 128 bytes and counted from 1, as is header_record: record 3 starts at byte 256.
  auto record = [&](size_t n) { return psbdy.substr((n - 1) * 128, 128); };
  const std::string h = record(header_record);
  const int items = int16_at(h, 62), pays = int16_at(h, 64);
  // Plain indexes count from 0 while the readers count from 1, so h[57] is position 58 of the
  // record.
  const char city_status = h[57], state_status = h[45];
  const double city_rate = single_at(h, 54), state_rate = single_at(h, 20);
  std::vector<double> amounts;
  Expected e;
  for (int k = 1; k <= items; ++k) {
    const std::string it = record(header_record + static_cast<size_t>(k));
    // Each single is widened before multiplying, so the product is formed in double: 2.5 * 10.00
    // at 10 percent off and a last factor of 1 gives 22.50.
    const double a = static_cast<double>(single_at(it, 49)) * double_at(it, 53) *
                     (1 - static_cast<double>(single_at(it, 61)) / 100) * static_cast<double>(single_at(it, 90));
    amounts.push_back(FNROUND(a, 2));
    e.gross += FNROUND(a, 2);
  }
  const double disc = single_at(h, 36), restock = single_at(h, 41);
  // "Y" makes the field a percentage, anything else an amount. The restocking percentage is taken
  // after the discount: gross 200, discount 10% and restocking 5% give 20 and 180 * 5 / 100 = 9,
  // so d is 29 and the net 171.
  const double d_amt = h[39] == 'Y' ? FNROUND(disc * e.gross / 100, 2) : disc;
  const double r_amt = h[44] == 'Y' ? FNROUND((e.gross - FNROUND(d_amt, 2)) * restock / 100, 2) : restock;
  const double d = d_amt + r_amt;
  e.discount = d_amt;
  e.restock = r_amt;
  // A gross of zero would divide by zero; ratio 0 leaves the lines as they are.
  const double ratio = e.gross != 0 ? d / e.gross : 0;
  // A deduction under one cent changes neither the lines nor the net.
  const bool second_pass = std::abs(d) >= 0.01;
  double base = 0;
  for (size_t k = 0; k < amounts.size(); ++k) {
    const std::string it = record(header_record + k + 1);
    // Spreads the deduction over the lines, since tax is decided line by line. With d = 29 on a
    // gross of 200 the ratio is 0.145, and a line of 100.00 is taxed as 85.50.
    const double a = second_pass ? FNROUND((1 - ratio) * amounts[k], 2) : amounts[k];
    double c = 0, inc = 0;
    if (city_status == 'E') c = FNROUND(city_rate * a / 100, 4);
    // Takes the tax out of an amount that already holds it: at 7 percent, 107.00 contains 7.00.
    if (city_status == 'I') inc = FNROUND(city_rate / (city_rate + 100) * a, 2);
    e.city += c;
    e.included += inc;
    // State tax base of one line. With tax_on_tax the city tax is added and an included tax stays
    // in; without it the included tax is taken out. The 107.00 line above counts as 107.00 or as
    // 100.00.
    if (it[75] == 'E') base += a + (tax_on_tax ? c : 0) - (tax_on_tax ? 0 : inc);
  }
  // Taken from the gross and not from the reduced lines, so their rounding cannot shift the net.
  e.net = second_pass ? e.gross - d : e.gross;
  e.discounted = std::abs(disc) > 0 || restock > 0;
  e.discount_shown = std::abs(disc) > 0;
  e.restock_shown = restock > 0;
  if (state_status == 'E') e.state = FNROUND(state_rate * base / 100, 2);
  // Rounded to cents only after the sum: two lines of 0.0040 make 0.01, where rounding each line
  // would give 0.
  e.city = FNROUND(e.city, 2);
  // The included tax is left out because the line amounts already contain it.
  e.total = e.net + e.state + e.city;
  for (int j = 1; j <= pays; ++j) {
    // Payment records follow directly after the item records.
    const std::string p = record(header_record + static_cast<size_t>(items + j));
    const double amount = FNROUND(double_at(p, 19), 2), change = double_at(p, 31);
    // The stored amount is without the change. For 20.00 tendered with 3.50 back the record holds
    // 16.50: the printed payment is 20.00, but 16.50 counts as paid.
    e.payments.push_back(change > 0 ? FNROUND(amount + change, 2) : amount);
    e.paid += amount;
    e.last_change = change;
  }
  return e;
}

TEST(Recount, EveryPrintedTotalAndPaymentOfAGeneratedStore) {
  test::PrintFixture f;
  // The fixed seed repeats the same draws on every run. Adding or moving a pick changes all the
  // data drawn after it.
  std::mt19937 random(19961231);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* cities[] = {"E", "I", "N"};
  const char* states[] = {"E", "Exempt", "N"};
  std::vector<std::string> invoices;
  for (int t = 1; t <= 150; ++t) {
    invoices.push_back(std::to_string(500 + t));
    orv::test::Transaction& tr = f.store.transaction('S', invoices.back(), "961215");
    using namespace psbdy;
    HDR_CITY_TAX_STATUS.set(tr.header, cities[pick(3)]);
    HDR_CITY_TAX_RATE.set(tr.header, static_cast<float>(pick(120)) / 10);
    HDR_STATE_TAX_STATUS.set(tr.header, states[pick(3)]);
    HDR_STATE_TAX_RATE.set(tr.header, static_cast<float>(pick(90)) / 10);
    HDR_PROFIT_CENTER.set(tr.header, pick(2) ? "AA" : "BB");
    if (pick(3) == 0) {
      HDR_DISCOUNT.set(tr.header, static_cast<float>(pick(300)) / 10);
      HDR_DISCOUNT_IS_PCT.set(tr.header, pick(2) ? "Y" : "N");
    }
    if (pick(4) == 0) {
      HDR_RESTOCK.set(tr.header, static_cast<float>(pick(150)) / 10);
      HDR_RESTOCK_IS_PCT.set(tr.header, pick(2) ? "Y" : "N");
    }
    // One to six items, with quantities from 0.25 to 10 in quarters, which a single holds exactly,
    // and prices up to 999.99.
    for (int k = 1 + pick(6); k > 0; --k) {
      dos::Record& it = tr.item(pick(2) ? "WIDGET" : "GADGET", "Item", static_cast<float>(1 + pick(40)) / 4,
                                static_cast<double>(pick(100000)) / 100);
      ITEM_DISC_PCT.set(it, pick(3) == 0 ? static_cast<float>(pick(1000)) / 10 : 0.0f);
      ITEM_STATE_TAX_FLAG.set(it, pick(3) ? "E" : "N");
    }
    for (int j = 1 + pick(2); j > 0; --j) {
      const bool cash = pick(2) != 0;
      // Drawn without regard to the total, so invoices can end up underpaid or overpaid.
      dos::Record& p = tr.payment(cash ? TENDER_CODE::CASH : TENDER_CODE::CHEQUE, static_cast<double>(pick(50000)) / 100);
      if (cash && pick(3) == 0) PAY_CHANGE.set(p, static_cast<double>(pick(2000)) / 100);
    }
  }
  f.invoice.DETAIL_SEPARATOR = 3;
  f.write(&f.receipt, &f.invoice);
  const std::string psbdy = f.m.folder.read("PSBDY.RND");
  for (const std::string& no : invoices) {
    SCOPED_TRACE("invoice " + no);
    const int32_t record = f.record_of(no);
    const std::string h = psbdy.substr(static_cast<size_t>(record - 1) * 128, 128);
    // Division 01's profit centre BB taxes the city tax (SYSPARAM's flag).
    const Expected e = recount(psbdy, static_cast<size_t>(record), h.substr(70, 2) == "BB");
    std::vector<std::string> lines;
    const std::string out = f.print(no, 20);
    // Text after the last line end is not kept.
    for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(out.substr(at, end - at));
    // One cursor serves all the checks and the payment loop, so the checks below must stay in the
    // order of the printed page.
    size_t from = 0;
    auto check = [&](const std::string& label, double expected) {
      const double printed = amount_after(lines, label, from);
      // Half a cent absorbs binary residue in the recounted sums, while a difference of a whole
      // cent fails.
      EXPECT_LT(std::abs(printed - expected), 0.005) << label << " printed " << printed << ", recounted " << expected;
    };
    if (e.discounted) check("Sub-Total", e.gross);
    if (e.discount_shown) check("Disc", e.discount);  // "Disc @" or "Discount"
    if (e.restock_shown) check("Rest", e.restock);    // "Restk @" or "Restock"
    // The second Sub-Total is expected only when a tax line follows it.
    if (e.city > 0 || e.state > 0.009) check("Sub-Total", e.net);
    if (e.city > 0) check("City Sales Tax", e.city);
    if (e.state > 0.009) check("State Sales Tax", e.state);
    check("Total  ", e.total);
    // The payment lines: the tender at column 68, the amount paid at 83.
    for (double p : e.payments) {
      while (from < lines.size() && lines[from].size() < 72) ++from;
      // The label is the line's own tender text, so this checks the amount and not the tender's
      // name. The loop above passes over lines too short to hold it.
      check(lines[from].substr(67, 4), p);
    }
    // Change is tested first, and only that of the last payment. Otherwise paid and total are
    // compared in whole cents: 60.00 paid on 100.00 expects a balance of 40.00.
    if (!e.payments.empty() && FNROUND(e.last_change, 2) > 0.009) {
      check("Change Due", e.last_change);
    } else if (FNROUND(e.paid, 2) < FNROUND(e.total, 2)) {
      check("Balance Due", e.total - e.paid);
    } else {
      EXPECT_NE(out.find("Paid in full"), std::string::npos);
    }
    if (e.included != 0) check("Included GST #", e.included);
  }
}

}  // namespace
}  // namespace orv::reprint
