/*
 * Computes a line's city tax and the base for its state tax; state_tax turns such bases into the
 * tax.
 */
#include "shared/line_taxes.h"

#include "shared/formula.h"

namespace orv {

LineTaxes line_taxes(const LineTaxInput& in) {
  LineTaxes out;
  double c = 0;
  if (in.city_taxable) {
    if (in.city == CityTaxStatus::kExtra) {
      c = FNROUND(in.city_rate * in.amount / 100, 4);
      out.city_tax = c;
    } else if (in.city == CityTaxStatus::kIncluded) {
      // Takes the tax out of a gross amount: rate 5 in 105 gives 5.
      c = FNROUND(in.city_rate / (in.city_rate + 100) * in.amount, 2);
      out.included_tax = c;
    }
  }
  if (in.state_taxable) {
    double b = in.amount;
    // An included tax is already in the amount; adding c would count it twice.
    if (in.tax_on_tax && in.city != CityTaxStatus::kIncluded) b += c;
    if (!in.tax_on_tax && in.city == CityTaxStatus::kIncluded) b -= c;
    out.state_base = b;
    if (in.r_line) out.r_base = b;
  }
  return out;
}

double state_tax(double state_rate, double state_base, double r_base) {
  // Below 4.00 r_base leaves the taxed base; exactly 4.00 stays in.
  if (r_base < 4.00) state_base -= r_base;
  return FNROUND(state_rate * state_base / 100, 2);
}

}  // namespace orv
