/*
 * Books each pending amount by finding the account's master record through GLINDEX, choosing one
 * of its budget cells, and then writing entry, chain and balances in one statement. The GLBKET
 * header is read once and kept in header_, where the batch, journal and entry counts are raised
 * for the whole transaction, so a change to any of them must go through that copy. A group must be
 * open before an entry is built, since its batch and journal numbers come from there. An amount
 * without a usable account leaves through no_account.
 */
#include "posting/general_ledger.h"

#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

constexpr int kReadHeaderStatement = 7500;
constexpr int kFindAccountStatement = 7510;
constexpr int kPostAmountStatement = 7520;

constexpr int kAccountRow = 14;
constexpr int kAccountMessage = 33;

}  // namespace

// Later calls return at once: reading again would replace counts already raised in header_.
void GeneralLedger::read_header() {
  if (header_read_) return;
  context_.stmt(kReadHeaderStatement, [&] { context_.writes.read(kGlBketFile, 1, header_); });
  header_read_ = true;
  count_in_file(context_, t_, kGlBketFile, "GLBKET" + t_.PERIOD_SUFFIX, glbket::ENTRY_COUNT.get(header_));
}

void GeneralLedger::OPEN_POSTING_GROUP() {
  read_header();
  batch_ = glbket::LAST_BATCH_NO.get(header_) + 1;
  group_open_ = true;
}

// Writes the whole of header_, so entry counts raised since the last write go out with the batch
// number.
void GeneralLedger::SAVE_POSTING_GROUP() {
  glbket::LAST_BATCH_NO.set(header_, batch_);
  context_.stmt(kReadHeaderStatement, [&] { context_.writes.write(kGlBketFile, 1, header_); });
}

void GeneralLedger::new_group(std::string_view journal) {
  OPEN_POSTING_GROUP();
  // A journal other than the sales journal takes its number from the cash journal's counter.
  const SingleField& number =
      journal == glbket::SALES_JOURNAL ? glbket::LAST_SALES_JOURNAL_NO : glbket::LAST_CASH_JOURNAL_NO;
  journal_no_ = number.get(header_) + 1;
  number.set(header_, journal_no_);
  journal_ = std::string(journal);
  SAVE_POSTING_GROUP();
}

// An empty reason, as for a blank account, sets no fault here; the amount is still planned, so it
// counts in the balance.
void GeneralLedger::no_account(double amount, const std::string& why) {
  t_.planned_entries.push_back({"", amount});
  if (!why.empty()) set_fault(t_, why);
}

// For the cash customer the name stands in the text, for others the customer code, as in "C00012
// POS inv# 000101". The result is cut to 30 characters.
std::string GeneralLedger::description(const std::string& invoice) const {
  std::string text;
  if (t_.customer == psbdy::kCashCustomer) {
    const std::string name = rtrim_text(t_.customer_name);
    text = name.empty() ? "POS " + rtrim_text(t_.type_text) + invoice : name + " inv #" + invoice;
  } else {
    text = t_.customer + " POS inv# " + invoice;
  }
  return text.substr(0, 30);
}

void GeneralLedger::POST_LEDGER_AMOUNT(const PendingPosting& p) {
  // The group is opened before the account is looked up, so it is taken even when the amount then
  // finds no account.
  if (!group_open_) new_group(glbket::CASH_JOURNAL);
  const double amount = p.sign * p.amount;
  dos::FileTable& files = context_.machine.files;
  const std::string account = FNPAD(p.account, 6);
  if (is_blank(account)) return no_account(amount, "");
  dos::Record master;
  int16_t at = 0;
  context_.stmt(kFindAccountStatement,
                [&] { at = find_master_record(files, kGlIndexFile, GLINDEX, kGlAcctsFile, account, master); });
  if (at == 0) return no_account(amount, "account " + account + " is not in GLINDEX");
  // An entry leading to another account's record (an index left stale)
  // would book the amount into that account's balances.
  if (glaccts::ACCOUNT_NO.view(master) != account)
    return no_account(amount, "GLINDEX leads " + account + " to the record of " + glaccts::ACCOUNT_NO.get(master));
  const std::string progress_text = context_.message(kAccountMessage);
  context_.progress(kAccountRow, progress_text + print_using("[\\    \\]", {account}));

  // The budget cell: the first in use of the transaction's division key,
  // else the first in use, whose key the entry then carries.
  std::string key = FNPAD(t_.HDR_DIVISION, 2) + FNPAD(t_.HDR_PROFIT_CENTER, 2);
  int cell_no = 0;
  for (int c = 1; c <= glaccts::kBudgetCellCount && cell_no == 0; ++c)
    if (glaccts::budget_cell_in_use(master, c) && glaccts::DIVISION_KEY.view(master, c) == key) cell_no = c;
  // Runs only when the first loop left cell_no at 0; cells count from 1, so 0 can mean none.
  for (int c = 1; c <= glaccts::kBudgetCellCount && cell_no == 0; ++c)
    if (glaccts::budget_cell_in_use(master, c)) cell_no = c;
  if (cell_no == 0) return no_account(amount, "account " + account + " has no budget cell");
  key = glaccts::DIVISION_KEY.get(master, cell_no);
  const int16_t budget_no = glaccts::BUDGET_RECORD_NO.get(master, cell_no);

  context_.stmt(kPostAmountStatement, [&] {
    // Checked before anything is read or changed, so a record number past the end leaves header_
    // and the chain as they were.
    if (budget_no > records_held(context_, kGlBudgetFile)) {
      set_fault(t_, "GLBUDGET record " + std::to_string(budget_no) + " of " + account + " is past its end");
      return;
    }
    read_header();
    dos::Record budget;
    context_.writes.read(kGlBudgetFile, budget_no, budget);
    const int period = t_.period;
    glbudget::PeriodCell cell = glbudget::period_cell(budget, period);
    // Record 1 is the header, so entry n stands in record n + 1: with 5 entries held, count
    // becomes 6 and entry_no 7.
    const int32_t count = glbket::ENTRY_COUNT.get(header_) + 1;
    const int32_t entry_no = count + 1;
    // count - 1 is the number of entries before this one. The last entry must lie within it before
    // its link is changed; header_ takes the new count only further down, so this return leaves it
    // alone.
    if (cell.first_entry != 0 && !record_in_count(t_, "GLBKET" + t_.PERIOD_SUFFIX, cell.last_entry, count - 1)) return;
    cell.balance += amount;

    using namespace glbket;
    dos::Record entry;
    context_.writes.read(kGlBketFile, entry_no, entry);
    const std::string invoice = p.entry_invoice.empty() ? t_.HDR_INVOICE_NO : p.entry_invoice;
    GLE_ACCOUNT_KEY.set(entry, glaccts::ACCOUNT_NO.get(master) + key);
    GLE_CURRENCY.set(entry, FNPAD(t_.currency, 1) + " ");
    GLE_SOURCE.set(entry, "PS");
    GLE_DATE.set(entry, t_.HDR_DATE);
    GLE_BATCH_NO.set(entry, batch_);
    GLE_AMOUNT.set(entry, amount);
    GLE_DESCRIPTION.set(entry, description(invoice));
    GLE_CUSTOMER.set(entry, FNPAD(t_.customer, 6) + FNPAD(t_.customer, 6));
    GLE_JOURNAL.set(entry, journal_);
    GLE_JOURNAL_NO.set(entry, journal_no_);
    GLE_INVOICE_NO.set(entry, FNRJUST(invoice, 6));
    GLE_REFERENCE.set(entry, FNRJUST(p.reference_text, 6));
    GLE_KIND.set(entry, p.kind);
    GLE_SECOND_AMOUNT.set(entry, p.second_amount);
    GLE_DATE_2.set(entry, t_.HDR_DATE);
    GLE_AMOUNT_2.set(entry, amount);
    GLE_ZERO_AMOUNT.set(entry, 0);
    GLE_NONSTOCK_COST.set(entry, t_.POST_NONSTOCK_COST);
    GLE_COMMISSION.set(entry, t_.POST_COMMISSION);
    GLE_FILLER.set(entry, "");
    GLE_REP.set(entry, t_.HDR_SALESREP);
    NEXT_ENTRY_LINK.set(entry, 0);
    context_.writes.write(kGlBketFile, entry_no, entry);
    ENTRY_COUNT.set(header_, count);
    context_.writes.write(kGlBketFile, 1, header_);

    // The first entry of the period starts the chain; a later one is linked from the entry that
    // was last, which this same transaction may have written.
    if (cell.first_entry == 0) {
      cell.first_entry = entry_no;
    } else {
      dos::Record last;
      context_.writes.read(kGlBketFile, cell.last_entry, last);
      NEXT_ENTRY_LINK.set(last, entry_no);
      context_.writes.write(kGlBketFile, cell.last_entry, last);
    }
    cell.last_entry = entry_no;
    glbudget::set_period_cell(budget, period, cell);
    // The later periods' balances: to the end of the period's fiscal year
    // for an account whose balance restarts each year, else to period 36.
    const int last_period = glaccts::YEAR_END_CLASS.view(master) == "I" ? (period - 1) / 12 * 12 + 12 : 36;
    // In period 15 a class "I" account is carried through (15 - 1) / 12 * 12 + 12 = 24, that is
    // periods 16 to 24; in period 12 the limit is 12 and the loop does nothing.
    for (int q = period + 1; q <= last_period; ++q) {
      glbudget::PeriodCell later = glbudget::period_cell(budget, q);
      later.balance += amount;
      glbudget::set_period_cell(budget, q, later);
    }
    context_.writes.write(kGlBudgetFile, budget_no, budget);
    t_.planned_entries.push_back({account, amount});
  });
  context_.after_step(kAccountRow, progress_text + print_using("[\\    \\]", {""}));
}

}  // namespace orv
