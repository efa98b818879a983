/*
 * Looks up budget cells and commission tiers by numbers that start at 1; the tier is range-checked
 * here, while the cell number goes to the fields as given.
 */
#include "store/ledger_layouts.h"

#include "platform/dos_error.h"
#include "shared/basic/formula.h"

namespace orv {

namespace glaccts {

bool budget_cell_in_use(const dos::Record& account, int cell) {
  return !is_blank(DIVISION_KEY.get(account, cell)) && BUDGET_RECORD_NO.get(account, cell) > 0;
}

}  // namespace glaccts

namespace arsalrep {

namespace {

const SingleField& tier_field(const SingleField (&fields)[kTierCount], int tier) {
  // Tier 4 reads fields[3]; 0 or 5 throws before the array is indexed.
  if (tier < 1 || tier > kTierCount)
    throw dos::Error(dos::kSubscriptOutOfRange, "commission tier " + std::to_string(tier));
  return fields[tier - 1];
}

}  // namespace

float commission_rate(const dos::Record& rep, int tier) { return tier_field(kCommissionRates, tier).get(rep); }
float commission_limit(const dos::Record& rep, int tier) { return tier_field(kCommissionLimits, tier).get(rep); }

}  // namespace arsalrep

}  // namespace orv
