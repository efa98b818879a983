#include "posting/posting_loop.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/fiscal_calendar.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/event_log.h"
#include "store/inventory.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

// The loop's statement numbers (7200-7499), by step.
constexpr int kOpenBodyStatement = 7200;
constexpr int kLockBodyStatement = 7210;
constexpr int kFinishJournalStatement = 7220;
constexpr int kReadRecordStatement = 7230;
constexpr int kReadChainStatement = 7240;
constexpr int kReadCustomerStatement = 7250;
constexpr int kOpenEntriesStatement = 7300;
constexpr int kOpenInventoryStatement = 7310;
constexpr int kReadItemStatement = 7320;
constexpr int kReadProductStatement = 7330;
constexpr int kReadPaymentStatement = 7340;
constexpr int kOpenLedgerStatement = 7350;
constexpr int kCommitStatement = 7360;
constexpr int kCloseFilesStatement = 7370;
constexpr int kMarkStatement = 7380;
constexpr int kLogStatement = 7390;
constexpr int kUnlockBodyStatement = 7400;
constexpr int kLockEntriesStatement = 7305;
constexpr int kLockInventoryStatement = 7312;
constexpr int kReadIndexCountsStatement = 7315;
constexpr int kLockLedgerStatement = 7355;

// The batch screen's progress rows.
constexpr int kTransactionRow = 10;
constexpr int kProductRow = 12;

enum Message {
  kEmptyMessage = 4,
  kPostingMessage = 10,
  kInvoiceMessage = 11,
  kDatedMessage = 12,
  kProductMessage = 13,
  kStopMessage = 14,
  kSaleText = 15,
  kReturnText = 16,
  kRentalText = 17,
  kLayawayText = 18,
  kDropOffText = 19,
  kPickUpText = 20,
  kCancelRentalText = 21,
  kCancelLayawayText = 22,
  kGiftText = 23,
  kExpensesText = 24,
  kOutsideCalendarMessage = 45,
  kTooManyLinesMessage = 46,
  kJournalChangedMessage = 47,
  kPeriodMessage = 48,
};

bool is_header(const dos::Record& r) { return r.size() > 0 && psbdy::RECORD_KIND.view(r)[0] == psbdy::kHeaderKind; }

double rounded(double v, int places) { return FNROUND(v, places); }

// An amount of a stored 8-byte real taken to 5 decimals, then to 2.
double to_cents(double stored) { return FNROUND(FNROUND(stored, 5), 2); }

double smaller_number(std::string_view a, std::string_view b) { return std::min(basic_val(a), basic_val(b)); }

// The largest figure a transaction may post. A ledger balance, an 8-byte
// real, stays exact to the cent only while what is added to it stays far
// below 2^53 cents: an amount of 100,000,000,000 or more (no till's) would
// wipe out the cents of every balance it moved, and its entries would
// leave the period's balances adding up to millions instead of 0.00.
constexpr double kLargestPostable = 1e11;

// Every figure a number the ledger can hold to the cent (NaN fails too).
bool all_numbers(std::initializer_list<double> figures) {
  for (const double v : figures)
    if (!(std::fabs(v) < kLargestPostable)) return false;
  return true;
}

// Short enough for the message row, after "Invoice nnnnnn not posted: item
// record nnnnn".
constexpr const char* kNoNumber = " has an amount out of range";

// Why a transaction's figures cannot be posted: "" when every one is a
// number, else the record that holds one whose bytes are no number (NaN,
// infinite) or one out of all measure, or whose working overflows. Asked
// before anything of the transaction is planned, so nothing of it is
// written.
std::string damaged_lines(const PostingTransaction& t) {
  using namespace psbdy;
  for (size_t i = 0; i < t.items.size(); ++i) {
    const dos::Record& c = t.items[i];
    if (!all_numbers({ITEM_QTY.get(c), ITEM_PRICE.get(c), ITEM_DISC_PCT.get(c), ITEM_MULTIPLIER.get(c),
                      ITEM_UNIT_COST.get(c), gross_line_amount(c, COPY_UNIT_FACTOR.get(c))}))
      return "item record " + std::to_string(t.extent.header_record + 1 + static_cast<int32_t>(i)) + kNoNumber;
  }
  const PostingTotals& x = t.totals;
  bool numbers = all_numbers({x.POST_LINE_TOTAL, x.POST_DISCOUNT_RATE, x.POST_CITY_TAX, x.POST_STATE_TAX,
                              x.POST_TAX_TOTAL, x.POST_POSITIVE_NET, x.discount, x.restocking, x.gross_line_total,
                              t.POST_STOCK_COST, t.POST_NONSTOCK_COST, t.POST_POSITIVE_COST});
  return numbers ? "" : "header record " + std::to_string(t.extent.header_record) + kNoNumber;
}

// The same of the payments, of the sales distribution worked from the
// lines and of the commission (whose rates come from ARSALREP).
std::string damaged_payments(const PostingTransaction& t) {
  bool numbers = all_numbers({t.POST_RECEIVED, t.POST_OTHER_TENDERS, t.POST_COUPONS, t.POST_CHEQUES, t.POST_DEPOSITS,
                              t.POST_KEPT_DEPOSIT, t.POST_SPLIT_AMOUNT, t.POST_SPLIT_FOREIGN});
  for (size_t k = 0; k < t.TENDER_TOTAL.size(); ++k) numbers = numbers && all_numbers({t.TENDER_TOTAL[k], t.CARD_DISCOUNT[k]});
  for (const LineEntry& e : t.LINE_TABLE) numbers = numbers && all_numbers({e.sales, e.cost});
  if (!t.damaged_payment.empty()) return t.damaged_payment;
  if (!all_numbers({t.POST_COMMISSION}))
    return "its commission is not a number or too large to post";
  return numbers ? "" : "header record " + std::to_string(t.extent.header_record) + kNoNumber;
}

}  // namespace

std::string type_text(char type, bool alternate, const std::function<const std::string&(int)>& message) {
  switch (type) {
    case 'S': return message(kSaleText);
    case 'R': return message(kReturnText);
    // A deposit is posted as a layaway payment, and described as one.
    case 'D':
    case 'L': return message(alternate ? kRentalText : kLayawayText);
    case 'P': return message(alternate ? kDropOffText : kPickUpText);
    case 'C': return message(alternate ? kCancelRentalText : kCancelLayawayText);
    case 'G': return message(kGiftText);
    case 'X': return message(kExpensesText);
    default: return "";
  }
}

std::string ledger_check(const std::vector<PlannedEntry>& entries) {
  double sum = 0;
  for (const PlannedEntry& e : entries) {
    if (trim_text(e.account).empty() && rounded(e.amount, 2) != 0)
      return "an amount of " + print_using("#######.##-", {e.amount}) + " has no account";
    sum += e.amount;
  }
  if (std::llround(sum * 100) != 0) return "debits and credits differ by " + print_using("#######.##-", {sum});
  return "";
}

PostingLoop::PostingLoop(dos::Machine& machine, SharedBlock& block, dos::Statements& statements, FieldIo& io,
                         std::function<const std::string&(int)> message, const PostingSettings& settings,
                         LedgerPostings& ledgers)
    : machine_(machine),
      block_(block),
      statements_(statements),
      io_(io),
      message_(std::move(message)),
      settings_(settings),
      ledgers_(ledgers) {}

PostingOutcome PostingLoop::POST_TRANSACTIONS(int period, bool single) {
  single_ = single;
  outcome_ = {};
  dos::Screen& screen = machine_.screen;
  dos::FileTable& files = machine_.files;
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  open_transaction_files();
  stmt(kLockBodyStatement, [&] { files.lock(kPsbdyFile); });
  if (finish_journal_left()) {
    BodyControl control;
    // The details' count under PSBDY's lock, which the sales program holds
    // while it writes a sale: a sale written while this run waited for the
    // lock is read with its details.
    stmt(kReadRecordStatement, [&] {
      control = read_body_control(files, kPsbdyFile);
      pshdr_count_ = read_pshdr_count(files, kPshdrFile);
      stopped_removal_ = find_stopped_removal(files, block_, kStoppedRemovalDetailsFile);
    });
    last_record_ = control.last_record();
    if (!single && control.body_record_count == 0) {
      outcome_.nothing_to_post = true;
      screen.locate(24, 27);
      screen.color(block_.COLOUR_MESSAGE);
      screen.print(message_(kEmptyMessage));
      screen.color(block_.COLOUR_NORMAL);
    } else if (!single) {
      screen.locate(24, 1);
      screen.print(FNCENTRE(block_, screen, message_(kPostingMessage)));
      screen.color(block_.COLOUR_NORMAL);
      // The walk starts at the first data record: the kept posted layaways
      // stand wherever the removal left them and pass by their posted mark.
      TransactionWalk walk(files, kPsbdyFile, 1);
      while (true) {
        PostingTransaction t;
        bool more = false;
        stmt(kReadRecordStatement, [&] { more = walk.next(t.extent, t.header); });
        if (!more) break;
        if (read_header(t)) {
          const int p = fiscal_period({block_.FISCAL_LAST_YEAR, block_.FISCAL_THIS_YEAR, block_.FISCAL_NEXT_YEAR},
                                      t.HDR_DATE);
          if (p == 0) {
            // Named before it is marked: a run stopped between the two
            // names it again and marks it, where one stopped after the
            // mark alone would leave it marked and named nowhere.
            log_line("Invoice " + t.HDR_INVOICE_NO + " dated " + FNDATFMT(block_, t.HDR_DATE) + message_(kOutsideCalendarMessage));
            mark_only(t);
          } else {
            t.period = p;
            post_one(t);
          }
        }
        if (!outcome_.stopped.empty() || esc_stops()) break;
      }
    } else {
      PostingTransaction t;
      const int32_t r = block_.TRANSACTION_RECORD;
      bool held = false;
      stmt(kReadRecordStatement, [&] { held = r > 1 && r <= last_record_ && files.get_held(kPsbdyFile, r, t.header); });
      if (held && is_header(t.header)) {
        t.extent = transaction_extent(t.header, r, last_record_);
        if (read_header(t)) {
          if (period < 1 || period > 36) {
            log_line("Invoice " + t.HDR_INVOICE_NO + message_(kPeriodMessage));
            outcome_.not_posted.push_back({t.HDR_INVOICE_NO, message_(kPeriodMessage)});
          } else {
            t.period = period;
            post_one(t);
          }
        }
      }
    }
  }
  close_period_files();
  stmt(kUnlockBodyStatement, [&] {
    files.unlock(kPsbdyFile);
    files.close(kPsbdyFile);
    files.close(kPshdrFile);
  });
  return outcome_;
}

void PostingLoop::open_transaction_files() {
  stmt(kOpenBodyStatement, [&] {
    reopen(kPsbdyFile, "PSBDY", kTransactionRecordLength);
    reopen(kPshdrFile, "PSHDR", kTransactionRecordLength);
  });
}

// A posting cut off by a stop is finished (or dropped) before anything else
// is posted; false when it cannot be, and posting stops.
bool PostingLoop::finish_journal_left() {
  JournalFinish finish;
  stmt(kFinishJournalStatement, [&] { finish = finish_journal(machine_.files, block_, kPsbdyFile); });
  if (finish.kind != JournalFinish::Kind::kConflict) return true;
  outcome_.stopped = "Invoice " + finish.invoice_no + message_(kJournalChangedMessage) + finish.file + " record " +
                     std::to_string(finish.record);
  log_line(outcome_.stopped);
  return false;
}

bool PostingLoop::read_header(PostingTransaction& t) {
  using namespace psbdy;
  const dos::Record& h = t.header;
  t.HDR_INVOICE_NO = FNRJUST(trim_text(HDR_INVOICE_NO.view(h)), 6);
  t.HDR_DATE = HDR_DATE.get(h);
  if (HDR_POSTED.view(h) != "N" || t.HDR_INVOICE_NO == kVoidInvoice) return false;
  t.HDR_TRANS_TYPE = HDR_TRANS_TYPE.view(h)[0];
  t.HDR_DIVISION = HDR_DIVISION.get(h);
  t.HDR_SALESREP = HDR_SALESREP.get(h);
  t.HDR_PROFIT_CENTER = HDR_PROFIT_CENTER.get(h);
  t.HDR_PSHDR_REC = HDR_PSHDR_REC.get(h);
  TotalsHeader& x = t.taxes;
  x.city_rate = HDR_CITY_TAX_RATE.get(h);
  x.city = posting_city_status(HDR_CITY_TAX_STATUS.view(h));
  x.state_rate = HDR_STATE_TAX_RATE.get(h);
  x.state_extra = posting_state_extra(HDR_STATE_TAX_STATUS.view(h));
  x.discount = HDR_DISCOUNT.get(h);
  x.discount_is_pct = HDR_DISCOUNT_IS_PCT.view(h) == "Y";
  x.restock = HDR_RESTOCK.get(h);
  x.restock_is_pct = HDR_RESTOCK_IS_PCT.view(h) == "Y";
  x.tax_on_tax = sysparam::tax_on_tax(block_, t.HDR_DIVISION, t.HDR_PROFIT_CENTER);
  x.restock_firm = block_.COMPANY_NAME.compare(0, 15, "QUILLMEREBAXTON") == 0;
  t.currency = std::string(mid_text(block_.COUNTRY_CODE, 1, 1));
  block_.ALTERNATE_FLAG = "";
  if (t.HDR_TRANS_TYPE == TRANSACTION_TYPE::EXPENSE) {
    t.expense_account = HDR_EXPENSE_ACCOUNT.get(h);
    t.customer = std::string(kCashCustomer);
  } else {
    block_.POST_LINKED = HDR_POST_LINKED_FLAG.get(h);
    t.customer = HDR_CUSTOMER.get(h);
    block_.ALTERNATE_FLAG = HDR_ALTERNATE.get(h);
    if (t.HDR_TRANS_TYPE == TRANSACTION_TYPE::PICK_UP || t.HDR_TRANS_TYPE == TRANSACTION_TYPE::CANCELLATION)
      follow_chain(t);
  }
  t.type_text = type_text(t.HDR_TRANS_TYPE, block_.ALTERNATE_FLAG == "Y", message_);
  read_customer(t);
  return true;
}

// The invoice numbers of the earlier headers of a pick-up or cancellation,
// as far back as nine; a link that is not to a header drops the chain.
void PostingLoop::follow_chain(PostingTransaction& t) {
  const int32_t r = t.extent.header_record;
  int32_t link = psbdy::HDR_LINK.get(t.header);
  dos::Record earlier;
  while (link > 1 && link < r && link <= last_record_ && t.chained_invoices.size() < 9) {
    stmt(kReadChainStatement, [&] { machine_.files.get(kPsbdyFile, link, earlier); });
    if (!is_header(earlier)) {
      t.chained_invoices.clear();
      return;
    }
    t.chained_invoices.push_back(psbdy::HDR_INVOICE_NO.get(earlier));
    const int32_t next = psbdy::HDR_LINK.get(earlier);
    if (next == link) break;
    link = next;
  }
}

void PostingLoop::read_customer(PostingTransaction& t) {
  dos::FileTable& files = machine_.files;
  t.customer_name = std::string(23, ' ');
  t.telephone = std::string(14, ' ');
  if (t.HDR_PSHDR_REC > 0) {
    stmt(kReadCustomerStatement, [&] {
      dos::Record details;
      if (read_cash_customer(files, kPshdrFile, pshdr_count_, stopped_removal_, t.header, t.extent.header_record, details)) {
        t.customer_name = pshdr::PSHDR_NAME.get(details);
        t.telephone = pshdr::PSHDR_PHONE.get(details);
      }
    });
    return;
  }
  if (t.customer == psbdy::kCashCustomer) return;
  stmt(kReadCustomerStatement, [&] {
    if (!files.is_open(kArIndexFile)) open_data_file(files, block_, kArIndexFile, ARINDEX.name, ARINDEX.record_length);
    if (!files.is_open(kArCustsFile)) open_data_file(files, block_, kArCustsFile, "ARCUSTS", arcusts::kRecordLength);
    dos::Record customer;
    // The name of the customer the entry leads to, when it is the one billed
    // under the code (an index left stale leads to another's).
    if (find_master_record(files, kArIndexFile, ARINDEX, kArCustsFile, t.customer, customer) > 0 &&
        arcusts::BILL_TO_CODE.view(customer) == FNPAD(t.customer, 6)) {
      t.customer_name = arcusts::CUSTOMER_NAME.get(customer);
      t.currency = arcusts::CURRENCY_CODE.get(customer);
      t.telephone.clear();
    }
  });
}

void PostingLoop::set_period_names(PostingTransaction& t) {
  const FiscalYears years{block_.FISCAL_LAST_YEAR, block_.FISCAL_THIS_YEAR, block_.FISCAL_NEXT_YEAR};
  t.PERIOD_SUFFIX = period_suffix(t.period);
  t.PERIOD_IN_YEAR = period_in_year(t.period);
  t.YEAR_SUFFIX = year_suffix(years, t.period);
  t.NEXT_YEAR_SUFFIX = t.period <= 24 ? year_suffix(years, t.period + 12) : "";
  t.HISTORY_SLOT = (t.period - 1) / 12 + 1;
  t.INVENTORY_LOCATION = inventory_location(block_, t.header);
}

void PostingLoop::post_one(PostingTransaction& t) {
  progress(kTransactionRow, message_(kInvoiceMessage) + print_using("[\\    \\]  ", {t.HDR_INVOICE_NO}) +
                                message_(kDatedMessage) + print_using("\\       \\", {FNDATFMT(block_, t.HDR_DATE)}));
  if (t.extent.item_count > kMaxPostedItems) {
    not_posted(t, message_(kTooManyLinesMessage));
    return;
  }
  // A transaction whose items and payments run past the last record the
  // file holds whole (a file cut short), or whose counts are outside their
  // ranges, is not there whole: posted, it would book what is there and
  // lose the rest (an account customer would be charged a payment the file
  // lost, or the sixth and seventh of seven).
  const int16_t items = psbdy::HDR_ITEM_COUNT.get(t.header), payments = psbdy::HDR_PAYMENT_COUNT.get(t.header);
  if (items < 0 || payments < 0 || payments > kMaxPaymentCount) {
    // Counts no sale is written with: which records are its payments, and
    // whether all of them are, cannot be told.
    not_posted(t, "item count " + std::to_string(items) + ", payment count " + std::to_string(payments) +
                      " out of range");
    return;
  }
  if (t.extent.item_count + t.extent.payment_count < std::min<int>(items, kMaxItemCount) + payments) {
    not_posted(t, "its items and payments run past the end of PSBDY");
    return;
  }
  set_period_names(t);
  // A fiscal calendar whose year is no two digits names no history or
  // sales file: the transaction stays unposted rather than its year's
  // updates going to a file of a name no other program finds.
  for (const std::string* year : {&t.YEAR_SUFFIX, &t.NEXT_YEAR_SUFFIX}) {
    if (year == &t.NEXT_YEAR_SUFFIX && is_blank(*year)) continue;
    if (!year_suffix_names_a_file(*year)) {
      not_posted(t, "fiscal year of period " + t.PERIOD_SUFFIX + " or the next is no 2 digits");
      return;
    }
  }
  WriteSet writes(machine_.files, block_);
  writes.join_locked(kPsbdyFile, "PSBDY");
  PostingContext context{machine_, block_, settings_, writes,
                         [this](int n, dos::StatementBody op) { return statements_.stmt(n, op); },
                         [this](int row, const std::string& text) { progress(row, text); },
                         [this](int row, const std::string& text) { after_step(row, text); }, message_};
  open_period_files(t, writes);
  item_pass_1(t, writes);
  t.PACKAGE_SALE = false;
  if (t.POST_STOCK_COST != 0 && t.items.size() > 1) {
    bool any_priced = false, any_component = false;
    for (size_t i = 1; i < t.items.size(); ++i) {
      const double g = gross_line_amount(t.items[i], std::max(COPY_UNIT_FACTOR.get(t.items[i]), 1.0));
      if (g != 0) any_priced = true;
      else if (!is_blank(psbdy::ITEM_PRODUCT.view(t.items[i]))) any_component = true;
    }
    t.PACKAGE_SALE = !any_priced && any_component;
  }
  t.TYPE_SIGN = TYPE_SIGN(t.HDR_TRANS_TYPE);
  t.totals = COMPUTE_TOTALS(t.items, t.taxes, t.totals.gross_line_total);
  // A figure that is no number would stop the run part way through its
  // postings: the transaction stays unposted, named in the log, and the run
  // goes on.
  if (const std::string damage = damaged_lines(t); !damage.empty()) {
    writes.drop();
    not_posted(t, damage);
    return;
  }
  item_pass_2(t, context);
  clear_progress(kProductRow, 60);
  payment_pass(t);
  // The deposits kept, in cents: payments back of 0.01 and 0.06 add up to a
  // hair under deposits of 0.07 in 8-byte reals, and kept none.
  if (const double kept = rounded(t.POST_DEPOSITS - (t.POST_RECEIVED + t.POST_OTHER_TENDERS), 2);
      t.HDR_TRANS_TYPE == TRANSACTION_TYPE::CANCELLATION && kept > 0) {
    t.POST_KEPT_DEPOSIT = kept;
    t.POST_RECEIVED = t.POST_DEPOSITS;
  }
  if (const std::string damage = damaged_payments(t); !damage.empty()) {
    writes.drop();
    not_posted(t, damage);
    return;
  }
  stmt(kOpenLedgerStatement, [&] {
    keep_open(kGlIndexFile, GLINDEX.name, GLINDEX.record_length);
    keep_open(kGlAcctsFile, "GLACCTS", glaccts::kRecordLength);
    keep_open(kGlBudgetFile, "GLBUDGET", glbudget::kRecordLength);
  });
  // Each lock is taken once: a retry after another station's lock goes on
  // with the files not yet locked.
  stmt(kLockLedgerStatement, [&] {
    writes.lock(kGlIndexFile, GLINDEX.name);
    writes.lock(kGlAcctsFile, "GLACCTS");
    writes.lock(kGlBudgetFile, "GLBUDGET");
  });
  ledgers_.post_ledgers(context, t);
  const std::string fault = t.fault.empty() ? ledger_check(t.planned_entries) : t.fault;
  if (!fault.empty()) {
    writes.drop();
    not_posted(t, fault);
    return;
  }
  stmt(kCommitStatement, [&] { writes.commit({kPsbdyFile, t.extent.header_record, t.header}, commit_watch); });
  ++outcome_.posted;
}

void PostingLoop::open_period_files(PostingTransaction& t, WriteSet& writes) {
  dos::FileTable& files = machine_.files;
  const std::string entries = "GLBKET" + t.PERIOD_SUFFIX;
  stmt(kOpenEntriesStatement, [&] { keep_open(kGlBketFile, entries, glbket::kRecordLength); });
  stmt(kLockEntriesStatement, [&] { writes.lock(kGlBketFile, entries); });
  index_run_a_ = index_run_b_ = 0;
  if (!location_names_a_file(t.INVENTORY_LOCATION)) {
    // No inventory: none of another transaction's location stays in use.
    stmt(kCloseFilesStatement, [&] {
      for (const int f : {kInsaFile, kInventFile, kProductIndexFile}) {
        files.close(f);
        kept_open_.erase(f);
      }
    });
    return;
  }
  const std::string invent = "INVENT" + t.INVENTORY_LOCATION;
  stmt(kOpenInventoryStatement, [&] {
    keep_open(kProductIndexFile, "INDEX" + t.INVENTORY_LOCATION, INDEX.record_length);
    keep_open(kInventFile, invent, invent::kRecordLength);
    keep_open(kInsaFile, "INSA" + t.INVENTORY_LOCATION + t.YEAR_SUFFIX, insa::kRecordLength);
  });
  stmt(kLockInventoryStatement, [&] { writes.lock(kInventFile, invent); });
  stmt(kReadIndexCountsStatement, [&] {
    const IndexCounts counts = read_index_counts(files, kProductIndexFile, INDEX);
    index_run_a_ = counts.run_a;
    index_run_b_ = counts.run_b;
  });
}

// A file opened afresh on its number: a statement tried again after a
// failure finds it open already.
void PostingLoop::reopen(int file_no, std::string_view name, int record_length) {
  machine_.files.close(file_no);
  open_data_file(machine_.files, block_, file_no, name, record_length);
}

// A file of a transaction's period, location or ledger on its number: one
// already open under the same name stays open from one transaction to the
// next (its lock is still taken and released per transaction); another is
// closed first.
void PostingLoop::keep_open(int file_no, std::string_view name, int record_length) {
  std::string& kept = kept_open_[file_no];
  if (kept == name && machine_.files.is_open(file_no)) return;
  kept.clear();
  reopen(file_no, name, record_length);
  kept = std::string(name);
}

void PostingLoop::close_period_files() {
  dos::FileTable& files = machine_.files;
  stmt(kCloseFilesStatement, [&] {
    for (const int f : {kInsaFile, kInventFile, kProductIndexFile, kGlBketFile, kGlBudgetFile, kGlAcctsFile, kGlIndexFile})
      files.close(f);
  });
  kept_open_.clear();
}

void PostingLoop::item_pass_1(PostingTransaction& t, WriteSet& writes) {
  using namespace psbdy;
  dos::FileTable& files = machine_.files;
  const bool inventory = files.is_open(kInventFile);
  ProductSearch search(files, kProductIndexFile, index_run_a_, index_run_b_);
  for (int i = 1; i <= t.extent.item_count; ++i) {
    dos::Record copy;
    stmt(kReadItemStatement, [&] { files.get(kPsbdyFile, t.extent.header_record + i, copy); });
    double factor = 1;
    char tax_code = 'E';
    const int16_t cached = ITEM_INVENT_REC.get(copy);
    if (cached > 0 && inventory) {
      stmt(kReadProductStatement, [&] {
        dos::Record product;
        int16_t at = cached;
        if (!files.get_held(kInventFile, at, product) || invent::PRODUCT_CODE.view(product) != ITEM_PRODUCT.view(copy)) {
          at = search.find(ITEM_PRODUCT.view(copy));
          if (at > 0 && !files.get_held(kInventFile, at, product)) at = 0;
          // An entry leading to another product's record (an index left
          // stale): that product's history would take the line.
          if (at > 0 && invent::PRODUCT_CODE.view(product) != ITEM_PRODUCT.view(copy)) {
            if (t.fault.empty())
              t.fault = "INDEX leads " + rtrim_text(ITEM_PRODUCT.get(copy)) + " to " +
                        rtrim_text(invent::PRODUCT_CODE.get(product)) + "'s record";
            at = 0;
          }
        }
        ITEM_INVENT_REC.set(copy, at);
        if (at > 0) {
          writes.read(kInventFile, at, product);
          factor = invent::unit_factor(product);
          tax_code = invent::PRODUCT_TAX_CODE.view(product)[0];
        }
      });
    } else if (cached > 0) {
      ITEM_INVENT_REC.set(copy, 0);
    }
    const double gross = gross_line_amount(copy, factor);
    t.totals.gross_line_total += gross;
    const double qty3 = rounded(ITEM_QTY.get(copy), 3);
    const double cost = rounded(qty3 * static_cast<double>(ITEM_MULTIPLIER.get(copy)) * rounded(ITEM_UNIT_COST.get(copy), 5), 2);
    if (ITEM_PRODUCT.view(copy) == kNonStockProduct) {
      t.POST_NONSTOCK_COST += cost;
    } else {
      t.POST_STOCK_COST += cost;
      if (qty3 > 0) t.POST_POSITIVE_COST = rounded(t.POST_POSITIVE_COST + std::fabs(cost), 2);
    }
    COPY_UNIT_FACTOR.set(copy, factor);
    COPY_TAX_CODE.set(copy, std::string(1, tax_code));
    t.items.push_back(std::move(copy));
  }
}

void PostingLoop::item_pass_2(PostingTransaction& t, PostingContext& context) {
  using namespace psbdy;
  const char type = t.HDR_TRANS_TYPE;
  double running = 0;
  const int n = static_cast<int>(t.items.size());
  for (int i = 0; i < n; ++i) {
    const dos::Record& copy = t.items[static_cast<size_t>(i)];
    const double qty3 = rounded(ITEM_QTY.get(copy), 3);
    const double price = ITEM_PRICE.get(copy);
    const double multiplier = ITEM_MULTIPLIER.get(copy);
    const bool stock = ITEM_PRODUCT.view(copy) != kNonStockProduct;
    const double cost = rounded(qty3 * multiplier * rounded(ITEM_UNIT_COST.get(copy), 5), 2);
    const double factor = std::max(rounded(COPY_UNIT_FACTOR.get(copy), 2), 1.0);
    double sales = 0;
    if (i == n - 1) {
      sales = t.totals.POST_LINE_TOTAL - running;
    } else if (t.PACKAGE_SALE && stock && qty3 > 0 && t.POST_POSITIVE_COST != 0) {
      sales = rounded(rounded(cost / t.POST_POSITIVE_COST, 4) * t.totals.POST_POSITIVE_NET, 2);
    } else {
      sales = rounded(qty3 * price * (1 - static_cast<double>(ITEM_DISC_PCT.get(copy)) / 100) * multiplier / factor, 2);
      sales = rounded(sales * (1 - t.totals.POST_DISCOUNT_RATE), 2);
      const char code = COPY_TAX_CODE.view(copy)[0];
      if (t.taxes.city == CityTaxStatus::kIncluded && (code == 'E' || code == 'I') && t.taxes.city_rate > 0)
        sales = rounded(sales / (1 + t.taxes.city_rate / 100), 2);
    }
    running += sales;
    t.LINE_TABLE.push_back({ITEM_PRODUCT_LINE.get(copy), t.TYPE_SIGN * sales, stock ? t.TYPE_SIGN * cost : 0.0});
    const int16_t at = ITEM_INVENT_REC.get(copy);
    if (at > 0 && machine_.files.is_open(kInventFile)) {
      progress(kProductRow, message_(kProductMessage) + print_using("[\\             \\]", {ITEM_PRODUCT.get(copy)}));
      dos::Record product;
      stmt(kReadProductStatement, [&] { context.writes.read(kInventFile, at, product); });
      if (type == TRANSACTION_TYPE::SALE || type == TRANSACTION_TYPE::RETURN || type == TRANSACTION_TYPE::PICK_UP)
        ledgers_.post_line(context, t, i, product);
      after_step(kProductRow, message_(kProductMessage) + print_using("[\\             \\]", {""}));
    }
  }
}

void PostingLoop::payment_pass(PostingTransaction& t) {
  using namespace psbdy;
  const int cards = settings_.card_count();
  for (int j = 1; j <= t.extent.payment_count; ++j) {
    dos::Record pay;
    stmt(kReadPaymentStatement, [&] { machine_.files.get(kPsbdyFile, t.extent.first_payment() + j - 1, pay); });
    const int k = pay_tender(pay);
    // A tender no account takes (a code byte that is no digit, which would
    // read as an applied deposit, or a code above the coupons) leaves the
    // transaction unposted rather than its money unbooked.
    const char code = PAY_TENDER.view(pay)[0];
    if ((code < '0' || code > '9' || k > TENDER_CODE::coupon(cards)) && t.fault.empty())
      t.fault = "payment " + std::to_string(j) + ": no account takes the tender code \"" + std::string(1, code) + "\"";
    const double stored = PAY_AMOUNT.get(pay);
    const double a = to_cents(stored);
    if (!all_numbers({stored, PAY_DISC_PCT.get(pay)}) && t.damaged_payment.empty())
      t.damaged_payment = "payment record " + std::to_string(t.extent.first_payment() + j - 1) + kNoNumber;
    if (k == TENDER_CODE::CHEQUE) {
      t.reference_text = FNRJUST(trim_text(PAY_REFERENCE.view(pay)), 6);
      t.POST_CHEQUES += rounded(stored, 2);
    } else if (k >= TENDER_CODE::FIRST_CARD && k <= cards + 2) {
      t.reference_text = std::string(mid_text(settings_.cards[static_cast<size_t>(k - 3)].bytes(), 57, 6));
    } else {
      t.reference_text = std::string(6, ' ');
    }
    if (k == TENDER_CODE::CASH && settings_.SPLIT_CURRENCY) {
      const double f = smaller_number(PAY_REFERENCE.view(pay), PAY_EXPIRY.view(pay));
      if (f != 0) {
        t.POST_SPLIT_AMOUNT += rounded(stored, 2);
        t.POST_SPLIT_FOREIGN += f;
      }
    }
    if (k != TENDER_CODE::DEPOSIT_APPLIED) {
      t.TENDER_TOTAL[static_cast<size_t>(k)] += rounded(stored, 2);
      t.CARD_DISCOUNT[static_cast<size_t>(k)] += rounded(PAY_DISC_PCT.get(pay) * FNROUND(stored, 5) / 100, 2);
      if (k <= cards + 2) {
        t.POST_RECEIVED += a;
      } else {
        t.POST_OTHER_TENDERS += a;
        if (k == TENDER_CODE::coupon(cards)) t.POST_COUPONS += a;
        else t.gift_reference = FNRJUST(trim_text(PAY_REFERENCE.view(pay)), 6);
      }
    } else {
      t.POST_DEPOSITS += a;
    }
  }
}

// A header that is not to be posted but marked: its mark alone is written.
void PostingLoop::mark_only(PostingTransaction& t) {
  dos::Record marked = t.header;
  psbdy::HDR_POSTED.set(marked, "Y");
  stmt(kMarkStatement, [&] { machine_.files.put(kPsbdyFile, t.extent.header_record, marked); });
}

void PostingLoop::not_posted(PostingTransaction& t, const std::string& reason) {
  outcome_.not_posted.push_back({t.HDR_INVOICE_NO, reason});
  log_line("Invoice " + t.HDR_INVOICE_NO + " not posted: " + reason);
}

// A line of the event log PSERRORS, shown on row 23 as well.
void PostingLoop::log_line(const std::string& text) {
  dos::FileTable& files = machine_.files;
  // The date and time take the start of the record: a longer text goes on
  // in the records after it, so the log keeps all of a reason.
  const std::vector<std::string> lines = event_log_lines(block_, machine_.clock.time_text(), text);
  stmt(kLogStatement, [&] {
    files.close(kEventLogFile);
    open_data_file(files, block_, kEventLogFile, "PSERRORS", kEventLogRecordLength);
    append_event_lines(files, kEventLogFile, lines);
    files.close(kEventLogFile);
  });
  dos::Screen& screen = machine_.screen;
  screen.locate(23, 1);
  screen.color(block_.COLOUR_MESSAGE);
  screen.print(FNPAD(text, 79));
  screen.color(block_.COLOUR_NORMAL);
}

bool PostingLoop::esc_stops() {
  if (block_.GL_POST != "N") return false;
  const std::string key = machine_.keys.inkey();
  if (key != "\x1b") return false;
  dos::Screen& screen = machine_.screen;
  screen.beep();
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  int16_t col = 0;
  std::string answer;
  SPYESNO(io_, message_(kStopMessage), 24, col, 1, answer, block_.COLOUR_NORMAL);
  if (answer == "Y") {
    outcome_.cancelled = true;
    return true;
  }
  // Posting goes on: row 24 says so again.
  screen.locate(24, 1);
  screen.print(FNCENTRE(block_, screen, message_(kPostingMessage)));
  screen.color(block_.COLOUR_NORMAL);
  return false;
}

void PostingLoop::progress(int row, const std::string& text) {
  dos::Screen& screen = machine_.screen;
  if (single_) {
    screen.locate(24, 1);
    screen.print(std::string(79, ' '));
    screen.locate(24, 5);
  } else {
    if (row == kTransactionRow) {
      screen.locate(row, 5);
      screen.print(std::string(73, ' '));
    }
    screen.locate(row, 5);
  }
  screen.print(text);
}

// After a step the batch line is written again with blanks in its field;
// the single run's row is cleared.
void PostingLoop::after_step(int row, const std::string& blank_line) {
  if (single_) clear_progress(row, 0);
  else progress(row, blank_line);
}

void PostingLoop::clear_progress(int row, int width) {
  dos::Screen& screen = machine_.screen;
  if (single_) {
    screen.locate(24, 1);
    screen.print(std::string(79, ' '));
  } else {
    screen.locate(row, 5);
    screen.print(std::string(static_cast<size_t>(width), ' '));
  }
}

}  // namespace orv
