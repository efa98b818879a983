/*
 * Turns a transaction's item copies and header terms into the net sales and taxes that posting
 * books. Discount and restocking are fixed first, on the gross the caller passes, and made into
 * one rate; each line is then reduced by that rate, rounded and taxed, and the sums are closed
 * after the last line. The copies must already carry their unit factor and tax code.
 */
#include "posting/posting_totals.h"

#include <cmath>

#include "shared/basic/formula.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// The factor of a copy: its stored factor rounded to 2 decimals, 1 when that
// is 0.
double copy_factor(const dos::Record& copy) {
  const double f = FNROUND(COPY_UNIT_FACTOR.get(copy), 2);
  return f == 0 ? 1 : f;
}

}  // namespace

CityTaxStatus posting_city_status(std::string_view status_text) {
  const std::string_view s = without_trailing_blanks(status_text);
  if (s == "E") return CityTaxStatus::kExtra;
  if (s == "I" || s == "Incl") return CityTaxStatus::kIncluded;
  return CityTaxStatus::kNone;
}

bool posting_state_extra(std::string_view status_text) { return without_trailing_blanks(status_text) == "E"; }

// factor divides, so it must not be 0; copy_factor gives 1 for a stored 0. 3 units at 10.00 less
// 10 % with multiplier 1 and factor 12 make 27.00 / 12 = 2.25.
double gross_line_amount(const dos::Record& item, double factor) {
  using namespace psbdy;
  return FNROUND(static_cast<double>(ITEM_QTY.get(item)) * ITEM_PRICE.get(item) *
                     (1 - static_cast<double>(ITEM_DISC_PCT.get(item)) / 100) *
                     static_cast<double>(ITEM_MULTIPLIER.get(item)) / factor,
                 2);
}

PostingTotals COMPUTE_TOTALS(std::span<const dos::Record> copies, const TotalsHeader& header,
                             double pass1_gross) {
  using namespace psbdy;
  PostingTotals t;
  t.discount = header.discount_is_pct ? FNROUND(header.discount * pass1_gross / 100, 2) : FNROUND(header.discount, 2);
  // A restocking percentage is taken on what the discount leaves: on a gross of 100.00, 10 %
  // discount is 10.00, 5 % restocking is 4.50, and the rate becomes 0.145.
  t.restocking = header.restock_is_pct ? FNROUND((pass1_gross - t.discount) * header.restock / 100, 2)
                                       : FNROUND(header.restock, 2);
  t.POST_DISCOUNT_RATE = pass1_gross == 0 ? 0 : (t.discount + t.restocking) / pass1_gross;

  double extra_city = 0, included_city = 0, state_base = 0, r_base = 0;
  for (const dos::Record& copy : copies) {
    const double gross = gross_line_amount(copy, copy_factor(copy));
    t.gross_line_total += gross;
    const double net = FNROUND((1 - t.POST_DISCOUNT_RATE) * gross, 2);
    const char code = COPY_TAX_CODE.view(copy)[0];
    LineTaxInput in;
    in.amount = net;
    in.city_taxable = code == 'E' || code == 'I';
    in.city = header.city;
    in.city_rate = header.city_rate;
    in.state_taxable = ITEM_STATE_TAX_FLAG.view(copy) == "E";
    in.tax_on_tax = header.tax_on_tax;
    in.r_line = header.restock_firm && ITEM_PRODUCT_LINE.view(copy)[0] == 'R';
    const LineTaxes taxes = line_taxes(in);
    extra_city += taxes.city_tax;
    included_city += taxes.included_tax;
    state_base += taxes.state_base;
    r_base += taxes.r_base;
    if (FNROUND(ITEM_QTY.get(copy), 4) > 0 && ITEM_PRODUCT.view(copy) != kNonStockProduct)
      t.POST_POSITIVE_NET += std::fabs(net);
  }
  // The R lines' base is summed apart because whether they are taxed hangs on the sum of them all,
  // known only here.
  if (header.state_extra) t.POST_STATE_TAX = state_tax(header.state_rate, state_base, r_base);
  extra_city = FNROUND(extra_city, 2);
  // Taken from the gross total and not from the line nets, so the cents of rounding each net stay
  // out of it.
  t.POST_LINE_TOTAL = t.gross_line_total - t.discount - t.restocking - included_city;
  t.POST_CITY_TAX = extra_city + included_city;
  t.POST_TAX_TOTAL = t.POST_STATE_TAX + t.POST_CITY_TAX;
  return t;
}

}  // namespace orv
