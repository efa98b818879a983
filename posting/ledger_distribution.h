// The ledger updates of JEBA: per item line of a sale, return or pick-up the
// product's history and the commission rule, and per transaction the type
// postings (the distribution of a sale over the product lines' accounts and
// the special accounts, with its open items, customer sales and commission
// record) and the tender postings. Each amount is planned in the write set
// and entered in the transaction's planned entries, so a transaction whose
// entries would not balance, or one of whose amounts has no account, is
// left unposted whole.
#pragma once

#include <vector>

#include "platform/record.h"
#include "posting/posting_loop.h"

namespace orv {

class StoreLedgers : public LedgerPostings {
 public:
  void post_line(PostingContext& context, PostingTransaction& t, int line, const dos::Record& product) override;
  void post_ledgers(PostingContext& context, PostingTransaction& t) override;

 private:
  std::vector<dos::Record> reps_;  // the transaction's representatives, read under their lock
};

// LINE_TABLE merged for the distribution: with more than one rule, sorted
// on the product line and one entry per product line; else one entry.
std::vector<LineEntry> merge_line_table(const std::vector<LineEntry>& table, size_t rule_count);

// The distribution rule of a product line and profit centre: the fitting
// rule with the fewest "?" (the later on a tie, an exact one at once), rule
// 1 when none fits; nullptr when there is no rule.
const dos::Record* distribution_rule(const std::vector<dos::Record>& rules, std::string_view product_line,
                                     std::string_view profit_center);

}  // namespace orv
