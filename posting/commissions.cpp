/*
 * Works out the commission on a transaction's lines and appends the total, with the transaction's
 * sales, tax and cost, to the period's ARPROF file. read_commission_rules gives the rep records;
 * for one line at a time, APPLY_COMMISSION_RULE picks a rule from them and has apply_commission
 * carry the running total in POST_COMMISSION forward. ADD_COMMISSION_RECORD stores that total, so
 * the lines must be applied before it runs.
 */
#include "posting/commissions.h"

#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "store/ledger_files.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/transaction_layouts.h"
#include "posting/product_history.h"

namespace orv {

namespace {

constexpr int kRepsStatement = 7800;
constexpr int kProfitStatement = 7810;

constexpr int kCommissionRow = 20;
constexpr int kCommissionMessage = 34;

}  // namespace

// Among the rep's matching records the one with the lowest wild count wins, and on a tie the later
// one: counts 2, 1, 1 give the third. A count of 0 ends the search, so the first such record is
// final. Empty when nothing matches.
std::optional<dos::Record> FIND_COMMISSION_RULE(const std::vector<dos::Record>& reps, std::string_view rep_code,
                                                std::string_view product_line) {
  std::optional<dos::Record> taken;
  int fewest = 0;
  for (const dos::Record& rep : reps) {
    if (arsalrep::REP_CODE.view(rep) != rep_code) continue;
    int wild = 0;
    if (!product_line_fits(arsalrep::PRODUCT_LINE_PATTERN.view(rep), product_line, wild)) continue;
    if (!taken || wild <= fewest) {
      taken = rep;
      fewest = wild;
      // Changes the returned copy only; the record in reps keeps its pattern.
      arsalrep::PRODUCT_LINE_PATTERN.set(*taken, product_line);
    }
    if (wild == 0) break;
  }
  return taken;
}

double apply_commission(const dos::Record& rule, double discount_pct, double sales, double cost, double so_far) {
  // Percents compared to the cent: as reals 7 % is above a limit of 7.
  const double d = FNROUND(discount_pct, 2);
  auto limit = [&](int tier) { return FNROUND(arsalrep::commission_limit(rule, tier), 2); };
  double rate = 0;
  // The first limit is inclusive, the others exclusive. With limits 5, 10, 15, 20 a discount of 5
  // takes rate 1, 10 takes rate 3, and 20 earns nothing more. If the fourth limit is 0, a discount
  // that fits no tier falls back to rate 1.
  if (d <= limit(1)) rate = arsalrep::commission_rate(rule, 1);
  else if (d < limit(2)) rate = arsalrep::commission_rate(rule, 2);
  else if (d < limit(3)) rate = arsalrep::commission_rate(rule, 3);
  else if (d < limit(4)) rate = arsalrep::commission_rate(rule, 4);
  else if (limit(4) != 0) return so_far;
  else rate = arsalrep::commission_rate(rule, 1);
  // With rate 5, sales 200, cost 120 and 10 so far, method 2 gives 20 and method 4 gives 14;
  // method 6 gives 5, replacing the running total instead of adding to it.
  switch (arsalrep::COMMISSION_METHOD.view(rule)[0]) {
    case '2':
    case '3': return so_far + rate * sales / 100;
    case '4':
    case '5': return so_far + rate * (sales - cost) / 100;
    case '6':
    case '7': return rate;
    default: return so_far;
  }
}

std::vector<dos::Record> read_commission_rules(PostingContext& context) {
  join_file(context, kRepsStatement, kArSalRepFile, "ARSALREP", arsalrep::kRecordLength);
  std::vector<dos::Record> reps;
  context.stmt(kRepsStatement, [&] { reps = arsalrep::read_reps(context.machine.files, kArSalRepFile); });
  return reps;
}

void APPLY_COMMISSION_RULE(PostingTransaction& t, int line, const std::vector<dos::Record>& reps) {
  const dos::Record& item = t.items[static_cast<size_t>(line)];
  const std::optional<dos::Record> rule =
      FIND_COMMISSION_RULE(reps, FNPAD(t.HDR_SALESREP, 3), psbdy::ITEM_PRODUCT_LINE.view(item));
  if (!rule) return;
  // Both discounts are added as fractions: 5 % on the line and a rate of 0.02 make 0.07, passed on
  // as 7 %.
  const double rate =
      FNROUND(static_cast<double>(psbdy::ITEM_DISC_PCT.get(item)) / 100 + t.totals.POST_DISCOUNT_RATE, 3);
  const double sales = t.TYPE_SIGN * t.LINE_TABLE[static_cast<size_t>(line)].sales;
  t.POST_COMMISSION = apply_commission(*rule, rate * 100, sales, line_cost_amount(item), t.POST_COMMISSION);
}

void ADD_COMMISSION_RECORD(PostingContext& context, PostingTransaction& t) {
  using namespace arprof;
  const std::string progress_text = context.message(kCommissionMessage);
  context.progress(kCommissionRow, progress_text + print_using("[\\ \\]", {t.HDR_SALESREP}));
  const std::string name = "ARPROF" + t.PERIOD_SUFFIX;
  join_file(context, kProfitStatement, kArProfFile, name, kRecordLength);
  context.stmt(kProfitStatement, [&] {
    WriteSet& writes = context.writes;
    dos::Record first;
    writes.read(kArProfFile, 1, first);
    int16_t count = ARPROF_COUNT.get(first);
    // This return leaves only the lambda: nothing is written, but after_step below still runs.
    if (!count_in_file(context, t, kArProfFile, name, count) || !raise_short_count(t, name, count)) return;
    const int s = t.TYPE_SIGN;
    dos::Record r(kRecordLength);
    APR_CUSTOMER.set(r, t.customer);
    APR_CUSTOMER_2.set(r, t.customer);
    APR_DIVISION.set(r, t.HDR_DIVISION);
    APR_PROFIT_CENTER.set(r, t.HDR_PROFIT_CENTER);
    APR_INVOICE_NO.set(r, FNRJUST(rtrim_text(t.HDR_INVOICE_NO), 6));
    APR_NAME.set(r, is_blank(t.customer_name) ? "POS cash sale" : t.customer_name);
    APR_DATE.set(r, t.HDR_DATE);
    APR_REP.set(r, t.HDR_SALESREP);
    APR_TOTAL.set(r, s * (t.totals.POST_LINE_TOTAL + t.totals.POST_TAX_TOTAL));
    APR_STATE_TAX.set(r, static_cast<float>(s * t.totals.POST_STATE_TAX));
    APR_CITY_TAX.set(r, static_cast<float>(s * t.totals.POST_CITY_TAX));
    APR_COST.set(r, s * (t.POST_STOCK_COST + t.POST_NONSTOCK_COST));
    APR_COMMISSION.set(r, s * t.POST_COMMISSION);
    APR_SPARE.set(r, 0);
    // Record 1 holds the count, so entries sit one further on: a count of 12 here puts the entry
    // in record 13 and stores 12 in record 1.
    writes.write(kArProfFile, count + 1, r);
    ARPROF_COUNT.set(first, count);
    writes.write(kArProfFile, 1, first);
  });
  context.after_step(kCommissionRow, progress_text + print_using("[\\ \\]", {""}));
}

}  // namespace orv
