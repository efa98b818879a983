/*
 * Hides that a budget record keeps its periods in two arrays of different cell shape. Reading and
 * writing split at the same period, so what set_period_cell stores, period_cell finds again.
 */
#include "store/posting_layouts.h"

#include "platform/dos_error.h"

namespace orv::glbudget {

PeriodCell period_cell(const dos::Record& budget, int p) {
  if (p < 1 || p > kPeriodCount) throw dos::Error(dos::kSubscriptOutOfRange, "GLBUDGET period " + std::to_string(p));
  if (p <= 12)
    return {LAST_YEAR_BALANCE.get(budget, p), LAST_YEAR_FIRST_ENTRY.get(budget, p), LAST_YEAR_LAST_ENTRY.get(budget, p)};
  // The second array counts from 1 again: period 13 is element 1 and period 36 is element 24.
  const int i = p - 12;
  return {CURRENT_YEARS_BALANCE.get(budget, i), CURRENT_YEARS_FIRST_ENTRY.get(budget, i),
          CURRENT_YEARS_LAST_ENTRY.get(budget, i)};
}

void set_period_cell(dos::Record& budget, int p, const PeriodCell& cell) {
  // Checked before the first write, so a refused period leaves the record untouched.
  if (p < 1 || p > kPeriodCount) throw dos::Error(dos::kSubscriptOutOfRange, "GLBUDGET period " + std::to_string(p));
  if (p <= 12) {
    LAST_YEAR_BALANCE.set(budget, p, cell.balance);
    LAST_YEAR_FIRST_ENTRY.set(budget, p, cell.first_entry);
    LAST_YEAR_LAST_ENTRY.set(budget, p, cell.last_entry);
    return;
  }
  const int i = p - 12;
  CURRENT_YEARS_BALANCE.set(budget, i, cell.balance);
  CURRENT_YEARS_FIRST_ENTRY.set(budget, i, cell.first_entry);
  CURRENT_YEARS_LAST_ENTRY.set(budget, i, cell.last_entry);
}

}  // namespace orv::glbudget
