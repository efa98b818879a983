// The recount of what posting writes besides the general ledger: the open
// items (ARBKET) with the customers' balances and chains (ARCUSTS), the
// customers' sales per period (ARSALE), the products' sales history (INSA)
// and the profit and commission records (ARPROF). Each is worked out afresh
// from the posted transactions and the store's master files, with the
// checker's own byte reader and its own working of the amounts, and held
// against what the files gained since the store was fresh.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/soak/soak_check.h"

namespace orv::soak {

// A transaction as posting read it: its records, the cash customer's
// details its header names (empty for none) and the invoice numbers of the
// earlier headers of its layaway or rental, newest first.
struct PostedTransaction {
  std::string header;
  std::vector<std::string> items, payments;
  std::string details;
  std::vector<std::string> chained;
  // Perhaps never in the file (a till killed after its count but before it
  // logged the sale done, and nothing since names it): the files may show
  // its posting, whole, or not at all.
  bool undecided = false;
};

// The four recounts, in the order above. files and files_at_start hold the
// data folder's files by name (PSCC.RND, ARCUSTS.RND, ARSALE96.RND, ...),
// now and as the store was generated. Transactions are taken in the order
// given, which is the order they were posted in where it matters (a pick-up
// after the layaway whose deposits it takes over).
std::vector<Result> recount_posting(const std::vector<PostedTransaction>& posted,
                                    const std::map<std::string, std::string>& files,
                                    const std::map<std::string, std::string>& files_at_start,
                                    const PostingSettings& settings);

}  // namespace orv::soak
