// The commission of one transaction being posted: per item line of a sale,
// return or pick-up whose product is known, the representative's rule of
// ARSALREP that fits the line's product line gives a rate by the line's
// discount and adds into POST_COMMISSION; once per such transaction one
// record of its total, taxes, cost and commission is appended to the
// period's ARPROF. ARPROF goes through the transaction's write set under its
// lock; ARSALREP is only read, under its lock.
#pragma once

#include <optional>
#include <vector>

#include "platform/record.h"
#include "posting/ledger_run.h"

namespace orv {

// FIND_COMMISSION_RULE: among the representative's records whose pattern
// fits the product line, the one with the fewest "?" (the later one on a
// tie; one without "?" ends the search), with its "?" replaced.
std::optional<dos::Record> FIND_COMMISSION_RULE(const std::vector<dos::Record>& reps, std::string_view rep_code,
                                                std::string_view product_line);

// The commission a rule gives a line, as added to (or, for the fixed
// methods, replacing) the commission so far: discount_pct is the line's
// discount in percent, sales and cost its own amounts.
double apply_commission(const dos::Record& rule, double discount_pct, double sales, double cost, double so_far);

// The representatives' records, read under the ARSALREP lock, which the
// transaction holds from then on.
std::vector<dos::Record> read_commission_rules(PostingContext& context);

// APPLY_COMMISSION_RULE for item line `line` (0-based) of t, with the
// representatives' records.
void APPLY_COMMISSION_RULE(PostingTransaction& t, int line, const std::vector<dos::Record>& reps);

// ADD_COMMISSION_RECORD: the transaction's ARPROF record.
void ADD_COMMISSION_RECORD(PostingContext& context, PostingTransaction& t);

}  // namespace orv
