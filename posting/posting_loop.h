// POST_TRANSACTIONS, the posting loop: the walk over the transaction file
// PSBDY, the choice of the transactions to post, the fiscal period and file
// suffixes of each, the reading of its header, items and payments into the
// working values the ledger updates use, and the posting of each one whole
// or not at all: every record it changes is planned in a write set under
// the locks the loop takes (PSBDY for the whole run; per transaction the
// period's GLBKET, the location's INVENT, then GLINDEX, GLACCTS and
// GLBUDGET), checked (its ledger entries add up to nothing and every amount
// found its account), journaled and then written, and the header marked
// posted last. The ledger updates run inside that frame through
// LedgerPostings.
//
// Called by JEBA's driver once per run: a batch run over every unposted
// transaction, or a single run for the transaction TRANSACTION_RECORD names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/record.h"
#include "platform/statement.h"
#include "posting/posting_totals.h"
#include "posting/write_set.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"
#include "store/transaction_walk.h"

namespace orv {

// The files of the posting Parts, by number.
inline constexpr int kArIndexFile = 2;
inline constexpr int kArCustsFile = 4;
inline constexpr int kArBketFile = 5;
inline constexpr int kPsbdyFile = 6;
inline constexpr int kArSalRepFile = 7;
inline constexpr int kArSaleFile = 8;
inline constexpr int kArProfFile = 9;
inline constexpr int kGlIndexFile = 10;
inline constexpr int kGlAcctsFile = 12;
inline constexpr int kGlBudgetFile = 13;
inline constexpr int kGlBketFile = 14;
inline constexpr int kProductIndexFile = 15;
inline constexpr int kInventFile = 16;
inline constexpr int kInsaFile = 17;
inline constexpr int kPshdrFile = 19;
// PSHDR.NEW of a removal stopped between its replacements, opened and closed
// again at each look-up of a cash customer's details.
inline constexpr int kStoppedRemovalDetailsFile = 20;

// The most item lines one transaction is posted with.
inline constexpr int kMaxPostedItems = 200;

// The settings of the run that the driver loads at its start.
struct PostingSettings {
  std::vector<dos::Record> cards;  // the set-up cards; TENDER_CODE k is cards[k - 3]
  std::string cash_bank_account;   // 6 characters
  std::string cdn_bank_account;    // 6 characters
  bool SPLIT_CURRENCY = false;
  std::array<std::string, 16> special_accounts;  // 1-15
  std::vector<dos::Record> distribution_rules;
  int card_count() const { return static_cast<int>(cards.size()); }
};

// One entry of LINE_TABLE.
struct LineEntry {
  std::string product_line;
  double sales = 0;  // TYPE_SIGN x the line's sales amount
  double cost = 0;   // TYPE_SIGN x its cost amount; 0 for a non-stock line
};

// An amount planned for the general ledger: the account it goes to ("" when
// none was found) and the signed amount (debit positive).
struct PlannedEntry {
  std::string account;
  double amount = 0;
};

// The working values of the transaction being posted.
struct PostingTransaction {
  TransactionExtent extent;
  dos::Record header;  // the kept copy, marked at the end
  char HDR_TRANS_TYPE = ' ';
  std::string HDR_DIVISION, HDR_PROFIT_CENTER, HDR_SALESREP, HDR_INVOICE_NO, HDR_DATE;
  TotalsHeader taxes;
  int16_t HDR_PSHDR_REC = 0;
  std::string customer, expense_account, currency;
  std::string type_text, customer_name, telephone;
  std::vector<std::string> chained_invoices;
  std::vector<dos::Record> items;  // copies with COPY_UNIT_FACTOR and COPY_TAX_CODE
  int TYPE_SIGN = 1;
  PostingTotals totals;
  double POST_STOCK_COST = 0, POST_NONSTOCK_COST = 0, POST_POSITIVE_COST = 0, POST_COMMISSION = 0;
  bool PACKAGE_SALE = false;
  std::vector<LineEntry> LINE_TABLE;
  std::array<double, 10> TENDER_TOTAL{}, CARD_DISCOUNT{};
  double POST_RECEIVED = 0, POST_OTHER_TENDERS = 0, POST_COUPONS = 0, POST_CHEQUES = 0, POST_DEPOSITS = 0,
         POST_KEPT_DEPOSIT = 0, POST_SPLIT_AMOUNT = 0, POST_SPLIT_FOREIGN = 0;
  std::string reference_text = std::string(6, ' '), gift_reference = std::string(6, ' ');
  // The period and the names of its files.
  int period = 0;
  std::string PERIOD_SUFFIX, YEAR_SUFFIX, NEXT_YEAR_SUFFIX, INVENTORY_LOCATION;
  int PERIOD_IN_YEAR = 0, HISTORY_SLOT = 0;
  // What the ledger updates planned for the general ledger.
  std::vector<PlannedEntry> planned_entries;
  // Why the ledger updates cannot post the transaction (a link or pointer
  // outside its file, a receivable with no customer); "" when they can.
  std::string fault;
  // The first payment record whose amount is no number, named; "" when none.
  std::string damaged_payment;
};

// The run's side of the loop that the ledger updates use: the write set of
// the transaction, the numbered statements and the progress lines.
struct PostingContext {
  dos::Machine& machine;
  SharedBlock& block;
  const PostingSettings& settings;
  WriteSet& writes;
  std::function<bool(int, dos::StatementBody)> stmt;
  // A progress line (row of the batch screen, text); the single run's row 24.
  std::function<void(int, const std::string&)> progress;
  // After the step: the batch line again with blanks in its field (given),
  // the single run's row cleared.
  std::function<void(int, const std::string&)> after_step;
  // Message k of the program's MESS section.
  std::function<const std::string&(int)> message;
};

// The ledger updates of one transaction, run inside the loop's frame.
// Every record they change is read and written through context.writes, in
// files the loop has locked or that they lock through it themselves.
class LedgerPostings {
 public:
  virtual ~LedgerPostings() = default;
  // Per item line with a known product of a sale, return or pick-up, under
  // the INVENT lock: the product's history and the commission rule.
  virtual void post_line(PostingContext& /*context*/, PostingTransaction& /*t*/, int /*line*/,
                         const dos::Record& /*product*/) {}
  // Under the GLINDEX, GLACCTS and GLBUDGET locks: the type postings and
  // the tender postings, each amount also entered in t.planned_entries.
  virtual void post_ledgers(PostingContext& /*context*/, PostingTransaction& /*t*/) {}
};

// The check before anything is written: "" when the planned entries add up
// to 0.00 to the cent and every amount found its account, else the reason.
std::string ledger_check(const std::vector<PlannedEntry>& entries);

// Why a transaction was left unposted, or the run stopped.
struct NotPosted {
  std::string invoice_no;
  std::string reason;
};

struct PostingOutcome {
  int posted = 0;
  bool nothing_to_post = false;  // a batch run on an empty transaction file
  bool cancelled = false;        // Esc answered Y
  std::vector<NotPosted> not_posted;
  // Posting stopped (a journal that cannot be finished): the reason.
  std::string stopped;
};

class PostingLoop {
 public:
  // message(k): message k of the program's MESS section.
  PostingLoop(dos::Machine& machine, SharedBlock& block, dos::Statements& statements, FieldIo& io,
              std::function<const std::string&(int)> message, const PostingSettings& settings,
              LedgerPostings& ledgers);

  // Batch run (period 0): every unposted transaction, each in the period of
  // its own date. Single run: the transaction of TRANSACTION_RECORD, in
  // period.
  PostingOutcome POST_TRANSACTIONS(int period, bool single);

  // The cut points of the commits, for tests.
  CommitWatch commit_watch;

 private:
  bool stmt(int number, dos::StatementBody op) { return statements_.stmt(number, op); }
  void open_transaction_files();
  bool finish_journal_left();
  bool read_header(PostingTransaction& t);
  void follow_chain(PostingTransaction& t);
  void read_customer(PostingTransaction& t);
  void post_one(PostingTransaction& t);
  void set_period_names(PostingTransaction& t);
  void open_period_files(PostingTransaction& t, WriteSet& writes);
  void item_pass_1(PostingTransaction& t, WriteSet& writes);
  void item_pass_2(PostingTransaction& t, PostingContext& context);
  void payment_pass(PostingTransaction& t);
  void reopen(int file_no, std::string_view name, int record_length);
  void keep_open(int file_no, std::string_view name, int record_length);
  void close_period_files();
  void mark_only(PostingTransaction& t);
  void not_posted(PostingTransaction& t, const std::string& reason);
  void log_line(const std::string& text);
  bool esc_stops();
  void progress(int row, const std::string& text);
  void after_step(int row, const std::string& blank_line);
  void clear_progress(int row, int width);

  dos::Machine& machine_;
  SharedBlock& block_;
  dos::Statements& statements_;
  FieldIo& io_;
  std::function<const std::string&(int)> message_;
  const PostingSettings& settings_;
  LedgerPostings& ledgers_;
  bool single_ = false;
  PostingOutcome outcome_;
  int32_t last_record_ = 0;
  int16_t pshdr_count_ = 0;
  StoppedRemoval stopped_removal_;
  int16_t ar_run_a_ = 0, ar_run_b_ = 0;
  int16_t index_run_a_ = 0, index_run_b_ = 0;
  std::map<int, std::string> kept_open_;  // file number -> the name it is open under
};

// The type text of a transaction (the description word of its entries).
std::string type_text(char type, bool alternate, const std::function<const std::string&(int)>& message);

}  // namespace orv
