// The sales history of the products of one transaction being posted: per
// item line of a sale, return or pick-up whose product is known, the line's
// quantity, sales amount and cost are added into the product's INSA record
// of the fiscal year, in the period's cells. A product's first line of a
// year makes its record and stores the pointer in INVENT. The records go
// through the transaction's write set, under the locks of INVENT (the
// loop's) and INSA.
#pragma once

#include "platform/record.h"
#include "posting/ledger_run.h"

namespace orv {

// The line's cost amount as the posting loop computes it: qty3 x multiplier
// x unit cost to 5 decimals, rounded to 2.
double line_cost_amount(const dos::Record& item);

// UPDATE_PRODUCT_HISTORY for item line `line` (0-based) of t, whose INVENT
// record is product (as the transaction sees it).
void UPDATE_PRODUCT_HISTORY(PostingContext& context, PostingTransaction& t, int line, const dos::Record& product);

}  // namespace orv
