// The general-ledger side of one transaction being posted: its posting
// groups (a batch number, and the journal and entry number within it) in the
// period's GLBKET header record, and POST_LEDGER_AMOUNT, which appends one
// entry to GLBKET, chains it behind the account's last entry of the period
// and carries the amount into the account's GLBUDGET balances of the period
// and the later ones. Every record goes through the transaction's write set;
// every amount is also entered in the transaction's planned entries, with
// no account when it found none, so that the loop's check can refuse a
// transaction that would post out of balance.
#pragma once

#include <string>
#include <string_view>

#include "platform/record.h"
#include "posting/ledger_run.h"

namespace orv {

class GeneralLedger {
 public:
  GeneralLedger(PostingContext& context, PostingTransaction& t) : context_(context), t_(t) {}

  // Reads the GLBKET header record and takes the next batch number.
  void OPEN_POSTING_GROUP();
  // Writes the header record: counts, batch number and journal numbers.
  void SAVE_POSTING_GROUP();
  // A new group in the journal "SJ" or "CJ": OPEN_POSTING_GROUP, the
  // journal's number raised by 1, SAVE_POSTING_GROUP.
  void new_group(std::string_view journal);

  // Posts the pending amount to the pending account. Amounts met before the
  // transaction opened a group get a new cash-journal group of their own.
  void POST_LEDGER_AMOUNT(const PendingPosting& p);

 private:
  void read_header();
  // An amount that finds no account: planned without one, and why (the
  // transaction's fault, kept short for the event log) when an account
  // was named.
  void no_account(double amount, const std::string& why);
  std::string description(const std::string& invoice) const;

  PostingContext& context_;
  PostingTransaction& t_;
  dos::Record header_;
  bool header_read_ = false;
  bool group_open_ = false;
  float batch_ = 0;
  std::string journal_;
  float journal_no_ = 0;
};

}  // namespace orv
