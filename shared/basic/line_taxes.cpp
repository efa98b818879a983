/*
 * Works out state tax as a percentage of a base, rounded to 2 decimals.
 */
#include "shared/basic/line_taxes.h"

#include "shared/basic/formula.h"

namespace orv {

double state_tax(double state_rate, double state_base, double r_base) {
  if (r_base < 4.00) state_base -= r_base;
  return FNROUND(state_rate * state_base / 100, 2);
}

}  // namespace orv
