/*
 * Finds or makes the INSA record of a line's product for the fiscal year and adds the line's
 * quantity, sales and cost to the period's cells. The way in is the pointer the product holds for
 * the year's slot; a 0 there makes a new record and stores its number in the product. INSA is
 * locked before its count is read, and each check that can end the work comes before the first
 * write, so a failed one leaves nothing of the line in the write set.
 */
#include "posting/product_history.h"

#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

constexpr int kHistoryStatement = 7700;

}  // namespace

double line_cost_amount(const dos::Record& item) {
  using namespace psbdy;
  // The quantity is rounded before it is multiplied, which can move the result: 0.3334 at a unit
  // cost of 30.00 gives 0.333 x 30 = 9.99, not 10.00.
  const double qty3 = FNROUND(ITEM_QTY.get(item), 3);
  return FNROUND(qty3 * static_cast<double>(ITEM_MULTIPLIER.get(item)) * FNROUND(ITEM_UNIT_COST.get(item), 5), 2);
}

void UPDATE_PRODUCT_HISTORY(PostingContext& context, PostingTransaction& t, int line, const dos::Record& product) {
  using namespace insa;
  const dos::Record& item = t.items[static_cast<size_t>(line)];
  const std::string name = "INSA" + t.INVENTORY_LOCATION + t.YEAR_SUFFIX;
  const int16_t product_no = psbdy::ITEM_INVENT_REC.get(item);
  context.stmt(kHistoryStatement, [&] { context.writes.lock(kInsaFile, name); });
  context.stmt(kHistoryStatement, [&] {
    WriteSet& writes = context.writes;
    dos::Record first, history;
    writes.read(kInsaFile, 1, first);
    int16_t count = INSA_PRODUCT_COUNT.get(first);
    if (!count_in_file(context, t, kInsaFile, name, count)) return;
    int16_t at = invent::SALES_HISTORY_POINTERS.get(product, t.HISTORY_SLOT);
    if (at == 0) {
      if (!raise_short_count(t, name, count)) return;
      first.set_text(1, kRecordLength, "");
      INSA_PRODUCT_COUNT.set(first, count);
      writes.write(kInsaFile, 1, first);
      at = static_cast<int16_t>(count + 1);
      // The caller's record is const and stays without the new pointer, so a later line of the
      // same product must come with the record as the write set holds it, or it would make a
      // second history record.
      dos::Record pointed = product;
      invent::SALES_HISTORY_POINTERS.set(pointed, t.HISTORY_SLOT, at);
      writes.write(kInventFile, product_no, pointed);
      // A new record: every amount 0, the last two bytes as the file holds them.
      writes.read(kInsaFile, at, history);
      history.bytes().replace(14, 384, std::string(384, '\0'));
    } else {
      if (!record_in_count(t, name, at, count)) return;
      writes.read(kInsaFile, at, history);
    }
    PRODUCT_CODE.set(history, invent::PRODUCT_CODE.view(product));
    INSA_DIVISION.set(history, invent::PRODUCT_DIVISION.view(product));
    const int i = t.PERIOD_IN_YEAR;
    const double qty3 = FNROUND(psbdy::ITEM_QTY.get(item), 3);
    // LINE_TABLE already holds the signed amount, and a second TYPE_SIGN undoes that: with -1, a
    // line of 20.00 stands there as -20.00, becomes 20.00 here and is added to the cell as -20.00.
    const double sales = t.TYPE_SIGN * t.LINE_TABLE[static_cast<size_t>(line)].sales;  // the line's own amount
    const double cost = line_cost_amount(item);
    INSA_QUANTITY.set(history, i, FNROUND(FNROUND(INSA_QUANTITY.get(history, i), 5) + t.TYPE_SIGN * qty3, 2));
    INSA_SALES.set(history, i, FNROUND(FNROUND(INSA_SALES.get(history, i), 5) + t.TYPE_SIGN * sales, 2));
    INSA_COST.set(history, i, INSA_COST.get(history, i) + t.TYPE_SIGN * cost);
    writes.write(kInsaFile, at, history);
  });
}

}  // namespace orv
