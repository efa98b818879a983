/*
 * Posts small stores through the real batch or single run and checks the files it leaves, byte
 * positions and record numbers included. Each test adds transactions to the fixture's store, calls
 * post(), which writes the store to the test folder and runs Jeba over it, and then reads the
 * records back. Record numbers follow the order in which the store is filled, with record 1 of the
 * ledger, customer and open item files kept as a header, so an added or moved setup line shifts
 * the numbers expected further down. Amounts are chosen to be worked out by hand, and the entries
 * of a transaction are expected to add up to zero.
 */
#include "posting/ledger_distribution.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "posting/jeba.h"
#include "shared/basic/basic_text.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::StoreBuilder;
using test::Transaction;

// A store of one division whose accounts each keep a budget cell, posted by
// JEBA's batch run with the store's own ledgers; the files are read back
// record by record.
class LedgersTest : public ::testing::Test {
 protected:
  // Sets up what the tests have in common: the programs in the folder, a shared block for an
  // unattended batch run, the accounts with one budget cell each, and two customers and a product.
  LedgersTest() {
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("JEBA0702.EXE", ORV_JEBA_PROGRAM);
    block = default_short_block();
    block.CALLER_NAME = "MENU0702";
    block.RUN_MODE = "AUTO";
    store.cash_bank(kBank);
    // The budget record number of each account is kept in cells, since budget() needs it to find
    // the account's record after the run.
    for (const char* no : {kBank, kReceivable, kDiscounts, kStateTax, kCityTax, kInventory, kDeposits, kSales, kCost})
      cells[no] = store.budget_cell(store.account(no, no), "01  ");
    store.special_account(6, kReceivable);
    store.special_account(7, kDiscounts);
    store.special_account(8, kStateTax);
    store.special_account(9, kCityTax);
    store.special_account(12, kInventory);
    store.special_account(13, kDeposits);
    // A single rule means merge_line_table adds all lines into one entry, so a sale here has one
    // sales entry and one cost entry however many lines it holds.
    store.distribution_rule("???", kSales, kCost);
    // The order fixes the record numbers used below: behind the header record the cash customer is
    // record 2 and C00001 is record 3.
    cash_customer = &store.customer("CASH  ", "Cash customer");
    account_customer = &store.customer("C00001", "Northwind Traders");
    widget = &store.product("WIDGET", "Widget", "HW1");
  }

  // A line of the product WIDGET (INVENT record 1) at a unit cost.
  static dos::Record& line(Transaction& t, float qty, double price, double unit_cost) {
    // The cost entries follow from quantity times unit cost: 2 at 30.00 gives 60.00 to the cost
    // account and -60.00 to the inventory. Without a call of taxes() the expected entries hold no
    // tax.
    dos::Record& item = t.item("WIDGET", "Widget", qty, price);
    psbdy::ITEM_PRODUCT_LINE.set(item, "HW1");
    psbdy::ITEM_UNIT_COST.set(item, unit_cost);
    psbdy::ITEM_STATE_TAX_FLAG.set(item, "E");
    psbdy::ITEM_INVENT_REC.set(item, 1);
    return item;
  }
  // Rates are percentages on the line total: 7 and 6 on 100.00 make 7.00 of city tax and 6.00 of
  // state tax.
  static void taxes(Transaction& t, float city, float state) {
    psbdy::HDR_CITY_TAX_RATE.set(t.header, city);
    psbdy::HDR_CITY_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_STATE_TAX_RATE.set(t.header, state);
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, "E");
  }

  // An unattended run that leaves a transaction unposted ends as failed.
  PostingOutcome post(bool write_store = true) {
    // Passing false keeps the files of the run before, so a second run goes on from what the first
    // one posted instead of starting with a fresh store.
    if (write_store) store.write(tm.files);
    Jeba jeba(tm.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    // The normal ending is demanded only when nothing was left unposted; the tests of refused
    // transactions judge the outcome themselves.
    if (jeba.outcome().not_posted.empty()) {
      EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    }
    return jeba.outcome();
  }

  // Record numbers start at 1. A missing file or a number past the end gives a record of the right
  // length with nothing read into it, so a test fails on the values it compares and not on the
  // read.
  dos::Record record(const std::string& file, int length, int32_t n) const {
    dos::Record r(length);
    const std::string bytes = tm.folder.exists(file) ? tm.folder.read(file) : "";
    const auto at = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
    if (at < bytes.size()) r.assign(std::string_view(bytes).substr(at, static_cast<size_t>(length)));
    return r;
  }
  dos::Record entries_header() const { return record("GLBKET15.RND", glbket::kRecordLength, 1); }
  // Record 1 holds the counters, so a count of 7 means entries in records 2 to 8.
  std::vector<dos::Record> entries() const {
    std::vector<dos::Record> all;
    const int32_t count = glbket::ENTRY_COUNT.get(entries_header());
    for (int32_t n = 2; n <= count + 1; ++n) all.push_back(record("GLBKET15.RND", glbket::kRecordLength, n));
    return all;
  }
  // Works only for accounts put into cells by the constructor; at() throws for others, such as
  // those a test adds itself.
  dos::Record budget(const char* account) const {
    return record("GLBUDGET.RND", glbudget::kRecordLength, cells.at(account));
  }
  dos::Record customer(int32_t n) const { return record("ARCUSTS.RND", arcusts::kRecordLength, n); }
  dos::Record open_item(int32_t n) const { return record("ARBKET.RND", arbket::kRecordLength, n); }

  struct Entry {
    std::string account;
    double amount;
    int16_t kind;
    float batch;
    std::string journal;
    float journal_no;
  };
  // Compares in file order, so it also pins the order in which the distribution posts. The account
  // key is the six-character account followed by the four-character division. A wrong number of
  // entries stops the comparison before an index could run past the shorter list.
  static void expect_entries(const std::vector<dos::Record>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    double sum = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      using namespace glbket;
      SCOPED_TRACE("entry " + std::to_string(i + 2));
      EXPECT_EQ(GLE_ACCOUNT_KEY.get(got[i]), want[i].account + "01  ");
      EXPECT_NEAR(GLE_AMOUNT.get(got[i]), want[i].amount, 1e-9);
      EXPECT_NEAR(GLE_AMOUNT_2.get(got[i]), want[i].amount, 1e-9);
      EXPECT_EQ(GLE_KIND.get(got[i]), want[i].kind);
      EXPECT_EQ(GLE_BATCH_NO.get(got[i]), want[i].batch);
      EXPECT_EQ(GLE_JOURNAL.get(got[i]), want[i].journal);
      EXPECT_EQ(GLE_JOURNAL_NO.get(got[i]), want[i].journal_no);
      EXPECT_EQ(GLE_SOURCE.get(got[i]), "PS");
      sum += GLE_AMOUNT.get(got[i]);
    }
    EXPECT_NEAR(sum, 0, 0.005);
  }

  static constexpr const char* kBank = "100000";
  static constexpr const char* kReceivable = "120000";
  static constexpr const char* kDiscounts = "530000";
  static constexpr const char* kStateTax = "220000";
  static constexpr const char* kCityTax = "210000";
  static constexpr const char* kInventory = "130000";
  static constexpr const char* kDeposits = "230000";
  static constexpr const char* kSales = "400000";
  static constexpr const char* kCost = "500000";

  test::TestMachine tm;
  SharedBlock block;
  StoreBuilder store;
  std::map<std::string, int16_t> cells;
  // These point at records held by store. Changes through them reach the files only if made before
  // post() writes the store.
  dos::Record* widget = nullptr;
  dos::Record* cash_customer = nullptr;
  dos::Record* account_customer = nullptr;
};

// GLBKET15 holding one entry of the sales account (record 2) and the
// counters of earlier postings, its other header bytes the ledger module's.
void earlier_entries(test::TestMachine& tm) {
  // The whole record is filled with text first and the counters are set over it, so a run that
  // rebuilt the header instead of updating it would show up in the bytes between the counters.
  dos::Record first(glbket::kRecordLength);
  first.set_text(1, glbket::kRecordLength, "kept by the ledger module, every byte of it");
  glbket::ENTRY_COUNT.set(first, 1);
  glbket::LAST_BATCH_NO.set(first, 7);
  glbket::LAST_SALES_JOURNAL_NO.set(first, 9);
  glbket::LAST_CASH_JOURNAL_NO.set(first, 4);
  dos::Record entry(glbket::kRecordLength);
  entry.set_text(1, glbket::kRecordLength, "");
  // The key is account 400000 with division 01, the same as the sales entry of the test, so the
  // new entry has to be linked behind this one. A link of 0 marks the end.
  glbket::GLE_ACCOUNT_KEY.set(entry, "40000001  ");
  glbket::NEXT_ENTRY_LINK.set(entry, 0);
  tm.folder.write("GLBKET15.RND", first.bytes() + entry.bytes());
}

// Two at 50.00 with 13 percent tax come to 113.00, paid in cash. A cash customer's sale needs one
// cash journal group, and the six entries carry -100.00, 60.00, -60.00, -6.00, -7.00 and 113.00.
TEST_F(LedgersTest, CashSaleIsOneCashJournalBatchThatBalances) {
  Transaction& t = store.transaction('S', "1001", "940315");
  taxes(t, 7, 6);
  line(t, 2, 50.00, 30.00);
  t.payment(TENDER_CODE::CASH, 113.00);
  // The sales account starts at -20.00 from period 15 on, matching the earlier entry. Only period
  // 15 names entry 2 as its first and last, as the later periods hold a balance but no entries.
  for (int p = 15; p <= 36; ++p)
    glbudget::set_period_cell(store.budget(cells[kSales]), p, {-20.0, p == 15 ? 2 : 0, p == 15 ? 2 : 0});
  earlier_entries(tm);
  const dos::Record before = entries_header();
  EXPECT_EQ(post().posted, 1);

  const dos::Record header = entries_header();
  // One earlier entry and six new ones make 7. The batch goes from 7 to 8 and the cash journal
  // from 4 to 5, while the sales journal stays at 9 because no group of that journal was opened.
  EXPECT_EQ(glbket::ENTRY_COUNT.get(header), 7);
  EXPECT_EQ(glbket::LAST_BATCH_NO.get(header), 8);
  EXPECT_EQ(glbket::LAST_SALES_JOURNAL_NO.get(header), 9);
  EXPECT_EQ(glbket::LAST_CASH_JOURNAL_NO.get(header), 5);
  // These two ranges lie outside the counters the run updates and have to come through byte for
  // byte.
  EXPECT_EQ(header.view(9, 4), before.view(9, 4));
  EXPECT_EQ(header.view(21, 140), before.view(21, 140));
  std::vector<dos::Record> all = entries();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(glbket::NEXT_ENTRY_LINK.get(all[0]), 3);  // the earlier entry leads to the new one
  // The earlier entry has to go before the comparison, which expects the entries it is given to
  // add up to zero.
  all.erase(all.begin());
  expect_entries(all, {{kSales, -100.00, 1, 8, "CJ", 5},
                       {kCost, 60.00, 1, 8, "CJ", 5},
                       {kInventory, -60.00, 1, 8, "CJ", 5},
                       {kStateTax, -6.00, 1, 8, "CJ", 5},
                       {kCityTax, -7.00, 1, 8, "CJ", 5},
                       {kBank, 113.00, 2, 8, "CJ", 5}});
  using namespace glbket;
  const dos::Record& sale = all[0];
  EXPECT_EQ(GLE_CURRENCY.get(sale), std::string(1, block.COUNTRY_CODE[0]) + " ");
  EXPECT_EQ(GLE_DATE.get(sale), "940315");
  EXPECT_EQ(GLE_DATE_2.get(sale), "940315");
  EXPECT_EQ(GLE_DESCRIPTION.get(sale), FNPAD("POS Sale  1001", 30));
  EXPECT_EQ(GLE_CUSTOMER.get(sale), "CASH  CASH  ");
  EXPECT_EQ(GLE_INVOICE_NO.get(sale), "  1001");
  EXPECT_EQ(GLE_REFERENCE.get(sale), "Cash  ");
  EXPECT_EQ(GLE_ZERO_AMOUNT.get(sale), 0);
  EXPECT_EQ(GLE_FILLER.get(sale), std::string(7, ' '));
  // Links join entries of the same account, and these accounts differ from one another, so there
  // is nothing for them to lead to.
  for (size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(NEXT_ENTRY_LINK.get(all[i]), 0) << i;

  // The period's cell and every later one; the earlier ones untouched.
  const dos::Record sales = budget(kSales);
  // Balances are running ones: a posting in period 15 changes that cell and each later one up to
  // 36, but not period 14. The old -20.00 and the new -100.00 give -120.00.
  EXPECT_EQ(glbudget::period_cell(sales, 14).balance, 0);
  const glbudget::PeriodCell p15 = glbudget::period_cell(sales, 15);
  EXPECT_NEAR(p15.balance, -120.00, 1e-9);
  // First stays at the earlier entry in record 2 and last moves to the new one in record 3; an
  // account without earlier entries has both at its single entry, as the cost account below.
  EXPECT_EQ(p15.first_entry, 2);
  EXPECT_EQ(p15.last_entry, 3);
  for (int p = 16; p <= 36; ++p) EXPECT_NEAR(glbudget::period_cell(sales, p).balance, -120.00, 1e-9) << p;
  const glbudget::PeriodCell cost = glbudget::period_cell(budget(kCost), 15);
  EXPECT_NEAR(cost.balance, 60.00, 1e-9);
  EXPECT_EQ(cost.first_entry, 4);
  EXPECT_EQ(cost.last_entry, 4);
  EXPECT_NEAR(glbudget::period_cell(budget(kCost), 36).balance, 60.00, 1e-9);
}

// With no ledger file beforehand the batch and journal numbers start at 1. The goods entries have
// kind 4, that of a credit, while the bank entry remains kind 2 with a negative amount.
TEST_F(LedgersTest, ReturnPostsTheSaleAccountsWithOppositeSigns) {
  Transaction& t = store.transaction('R', "1002", "940315");
  taxes(t, 7, 6);
  line(t, 2, 50.00, 30.00);
  t.payment(TENDER_CODE::CASH, 113.00);
  EXPECT_EQ(post().posted, 1);
  expect_entries(entries(), {{kSales, 100.00, 4, 1, "CJ", 1},
                             {kCost, -60.00, 4, 1, "CJ", 1},
                             {kInventory, 60.00, 4, 1, "CJ", 1},
                             {kStateTax, 6.00, 4, 1, "CJ", 1},
                             {kCityTax, 7.00, 4, 1, "CJ", 1},
                             {kBank, -113.00, 2, 1, "CJ", 1}});
}

// Four at 50.00 make 200.00 and only 50.00 is received, so the sale is not paid. The invoice forms
// the first batch in the sales journal and the payment the second in the cash journal; each
// journal counts its own numbers, so both are 1.
TEST_F(LedgersTest, AccountSalePaidInPartIsASalesJournalBatchAndACashJournalBatch) {
  Transaction& t = store.transaction('S', "1003", "940315");
  psbdy::HDR_CUSTOMER.set(t.header, "C00001");
  line(t, 4, 50.00, 30.00);
  t.payment(TENDER_CODE::CASH, 50.00);
  EXPECT_EQ(post().posted, 1);
  expect_entries(entries(), {{kReceivable, 200.00, 1, 1, "SJ", 1},
                             {kSales, -200.00, 1, 1, "SJ", 1},
                             {kCost, 120.00, 1, 1, "SJ", 1},
                             {kInventory, -120.00, 1, 1, "SJ", 1},
                             {kReceivable, -50.00, 2, 2, "CJ", 1},
                             {kBank, 50.00, 2, 2, "CJ", 1}});
  EXPECT_EQ(glbket::GLE_DESCRIPTION.get(entries()[0]), FNPAD("C00001 POS inv#   1003", 30));

  // The invoice and its payment as open items, chained in that order.
  using namespace arbket;
  // The count covers the items and not the header: two items lie in records 2 and 3, which is why
  // the invoice links to 3 and the payment, the last, to 0.
  EXPECT_EQ(ARBKET_ITEM_COUNT.get(open_item(1)), 2);
  EXPECT_EQ(open_item(1).view(3, 4), "    ");
  const dos::Record invoice = open_item(2), payment = open_item(3);
  EXPECT_EQ(ARB_CUSTOMER.get(invoice), "C00001");
  EXPECT_EQ(ARB_DOCUMENT.get(invoice), "  1003");
  EXPECT_EQ(ARB_REFERENCE.get(invoice), "      ");
  EXPECT_EQ(ARB_KIND.get(invoice), 1);
  EXPECT_NEAR(ARB_AMOUNT.get(invoice), 200.00, 1e-9);
  EXPECT_EQ(ARB_RATE.get(invoice), 1);
  EXPECT_EQ(ARB_DATE.get(invoice), "940315");
  EXPECT_EQ(ARBKET_ITEM_LINK.get(invoice), 3);
  EXPECT_EQ(ARB_KIND.get(payment), 2);
  EXPECT_NEAR(ARB_AMOUNT.get(payment), -50.00, 1e-9);
  EXPECT_EQ(ARBKET_ITEM_LINK.get(payment), 0);
  const dos::Record c = customer(3);
  EXPECT_EQ(arcusts::ARBKET_HEAD.get(c), 2);
  // 200.00 invoiced less 50.00 paid.
  EXPECT_NEAR(arcusts::ACCOUNT_BALANCE.get(c), 150.00, 1e-9);

  // The customer's sales of this year (period 3) and of next year's
  // previous year.
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 1), 0);
  // The pointers are indexed by fiscal year, here 93, 94 and 95. A sale in 94 also needs a record
  // in the file of 95, because its previous-year figures are kept there, so two pointers are set
  // and the first stays 0.
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 2), 2);
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 3), 2);
  const dos::Record year = record("ARSALE94.RND", arsale::kRecordLength, 2);
  EXPECT_EQ(arsale::ARSALE_CUSTOMER_COUNT.get(record("ARSALE94.RND", arsale::kRecordLength, 1)), 1);
  EXPECT_EQ(arsale::CUSTOMER_CODE.get(year), "C00001");
  EXPECT_NEAR(arsale::ARS_PERIOD_SALES.get(year, 3), 200.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PERIOD_COST.get(year, 3), 120.00, 1e-9);
  // Only the period of the sale takes the amount; the next one must remain at zero.
  EXPECT_EQ(arsale::ARS_PERIOD_SALES.get(year, 4), 0);
  const dos::Record next = record("ARSALE95.RND", arsale::kRecordLength, 2);
  EXPECT_NEAR(arsale::ARS_PREVIOUS_YEAR_SALES.get(next), 200.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PREVIOUS_YEAR_COST.get(next), 120.00, 1e-9);
  EXPECT_EQ(arsale::ARS_PERIOD_SALES.get(next, 3), 0);
}

// The entries of one invoice, in file order.
std::vector<dos::Record> of_invoice(const std::vector<dos::Record>& all, const std::string& invoice) {
  // Either field may name the invoice. Both are trimmed because numbers are stored right-justified
  // in six characters, so that "  2001" is found as 2001.
  std::vector<dos::Record> out;
  for (const dos::Record& e : all)
    if (trim_text(glbket::GLE_INVOICE_NO.view(e)) == invoice || trim_text(glbket::GLE_REFERENCE.view(e)) == invoice)
      out.push_back(e);
  return out;
}

struct Posted {
  std::string account;
  double amount;
  int16_t kind;
  std::string journal;
};
// Like expect_entries, but leaves batch and journal numbers out, since with several transactions
// in one run they depend on what was posted before.
void expect_posted(const std::vector<dos::Record>& got, const std::vector<Posted>& want) {
  ASSERT_EQ(got.size(), want.size());
  double sum = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(glbket::GLE_ACCOUNT_KEY.get(got[i]).substr(0, 6), want[i].account);
    EXPECT_NEAR(glbket::GLE_AMOUNT.get(got[i]), want[i].amount, 1e-9);
    EXPECT_EQ(glbket::GLE_KIND.get(got[i]), want[i].kind);
    EXPECT_EQ(glbket::GLE_JOURNAL.get(got[i]), want[i].journal);
    sum += glbket::GLE_AMOUNT.get(got[i]);
  }
  EXPECT_NEAR(sum, 0, 0.005);
}

// Runs each remaining transaction type in one batch, so that the links between them are followed
// too: a layaway, a deposit on it and the pick-up, then a second layaway and its cancellation, two
// gift certificates and an expense.
TEST_F(LedgersTest, LayawayDepositPickUpCancellationGiftAndPaidOutEachBalance) {
  using namespace psbdy;
  store.budget_cell(store.account("510000", "Store expenses"), "01  ");
  auto on_account = [](Transaction& t) { HDR_CUSTOMER.set(t.header, "C00001"); };
  Transaction& layaway = store.transaction('L', "2001", "940315");
  on_account(layaway);
  line(layaway, 1, 100.00, 60.00);
  layaway.payment(TENDER_CODE::CASH, 30.00);
  Transaction& deposit = store.transaction('D', "2002", "940316");
  on_account(deposit);
  // The deposit links to the layaway and the pick-up to the deposit. This chain is how the pick-up
  // reaches both credits, 30.00 and 20.00, which make up its 50.00 of deposits.
  HDR_LINK.set(deposit.header, store.header_record_of(layaway));
  deposit.item("            ", "Deposit on layaway", 0, 0);
  // The reference is stored with blanks on both sides on purpose; the entry is expected to hold it
  // trimmed and right-justified.
  PAY_REFERENCE.set(deposit.payment(TENDER_CODE::CHEQUE, 20.00), "  517 ");
  Transaction& pick_up = store.transaction('P', "2003", "940317");
  on_account(pick_up);
  HDR_LINK.set(pick_up.header, store.header_record_of(deposit));
  line(pick_up, 1, 100.00, 60.00);
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 50.00);
  pick_up.payment(TENDER_CODE::CASH, 50.00);
  Transaction& second = store.transaction('L', "2004", "940317");
  on_account(second);
  line(second, 1, 80.00, 40.00);
  second.payment(TENDER_CODE::CASH, 40.00);
  Transaction& cancel = store.transaction('C', "2005", "940318");
  on_account(cancel);
  HDR_LINK.set(cancel.header, store.header_record_of(second));
  line(cancel, 1, 80.00, 40.00);
  cancel.payment(TENDER_CODE::DEPOSIT_APPLIED, 40.00);
  cancel.payment(TENDER_CODE::CASH, 10.00);  // paid back, 30.00 kept
  Transaction& gift = store.transaction('G', "2006", "940318");
  gift.item("NON", "Gift certificate", 1, 25.00);
  gift.payment(TENDER_CODE::CASH, 25.00);
  Transaction& by_credit_note = store.transaction('G', "2007", "940318");
  by_credit_note.item("NON", "Gift certificate", 1, 25.00);
  // The argument is the number of cards. This store has none, so the codes of the tenders after
  // the cards move down to follow the cheque directly.
  PAY_REFERENCE.set(by_credit_note.payment(TENDER_CODE::credit_note(0), 25.00), "CN77");
  Transaction& paid_out = store.transaction('X', "2008", "940318");
  HDR_EXPENSE_ACCOUNT.set(paid_out.header, "510000");
  paid_out.item("NON", "Window cleaning", 1, 15.00);
  paid_out.payment(TENDER_CODE::CASH, 15.00);
  const PostingOutcome outcome = post();
  EXPECT_EQ(outcome.posted, 8);
  // The text after << is evaluated only when the expectation fails, so element 0 is not read from
  // an empty list.
  EXPECT_TRUE(outcome.not_posted.empty()) << outcome.not_posted[0].reason;

  const std::vector<dos::Record> all = entries();
  expect_posted(of_invoice(all, "2001"), {{kDeposits, -30.00, 7, "CJ"}, {kBank, 30.00, 2, "CJ"}});
  // A deposit posts as a layaway payment.
  expect_posted(of_invoice(all, "2002"), {{kDeposits, -20.00, 7, "CJ"}, {kBank, 20.00, 2, "CJ"}});
  EXPECT_EQ(glbket::GLE_REFERENCE.get(of_invoice(all, "2002")[1]), "   517");
  // The pick-up: the deposits out of their account, the rest on account,
  // then the payment.
  expect_posted(of_invoice(all, "2003"), {{kDeposits, 50.00, 1, "SJ"},
                                          {kReceivable, 50.00, 1, "SJ"},
                                          {kSales, -100.00, 1, "SJ"},
                                          {kCost, 60.00, 1, "SJ"},
                                          {kInventory, -60.00, 1, "SJ"},
                                          {kReceivable, -50.00, 2, "CJ"},
                                          {kBank, 50.00, 2, "CJ"}});
  // The cancellation: the deposit out of its account, the part kept to the
  // discounts, the rest paid back.
  expect_posted(of_invoice(all, "2005"), {{kDeposits, 40.00, 3, "CJ"}, {kDiscounts, -30.00, 4, "CJ"}, {kBank, -10.00, 2, "CJ"}});
  expect_posted(of_invoice(all, "2006"), {{kDeposits, -25.00, 7, "CJ"}, {kBank, 25.00, 2, "CJ"}});
  // A certificate paid by credit note takes its credit too.
  expect_posted(of_invoice(all, "2007"), {{kDeposits, -25.00, 7, "CJ"}, {kReceivable, 25.00, 3, "CJ"}});
  // An expense runs the other way from a sale: the expense account takes 15.00 and the bank
  // -15.00.
  expect_posted(of_invoice(all, "2008"), {{"510000", 15.00, 3, "CJ"}, {kBank, -15.00, 2, "CJ"}});
  double sum = 0;
  for (const dos::Record& e : all) sum += glbket::GLE_AMOUNT.get(e);
  EXPECT_NEAR(sum, 0, 0.005);

  // The customer's open items: the pick-up's invoice with both deposits
  // moved behind it as part of it, then its payment; the cancelled
  // layaway's credit and the cancellation taking it back.
  using namespace arbket;
  // Follows the customer's items from the head by their links. The guard ends the walk after 19
  // items, so a chain that turned into a circle would fail the comparison instead of hanging the
  // test.
  const dos::Record c = customer(3);
  std::vector<std::string> chain;
  double owed = 0;
  int guard = 0;
  for (int16_t at = arcusts::ARBKET_HEAD.get(c); at != 0 && ++guard < 20; at = ARBKET_ITEM_LINK.get(open_item(at))) {
    const dos::Record item = open_item(at);
    chain.push_back(trim_text(ARB_DOCUMENT.view(item)) + "/" + trim_text(ARB_REFERENCE.view(item)) + "/" +
                    std::to_string(ARB_KIND.get(item)));
    // The six items are 100.00, -30.00, -20.00, -50.00, -40.00 and 40.00, which leaves nothing
    // owed.
    owed += ARB_AMOUNT.get(item);
  }
  EXPECT_EQ(chain, (std::vector<std::string>{"2003//1", "2003/2001/4", "2003/2002/4", "2003//2", "CREDIT/2004/7",
                                             "CREDIT/2004/3"}));
  EXPECT_NEAR(owed, 0, 1e-9);
  EXPECT_NEAR(arcusts::ACCOUNT_BALANCE.get(c), 0, 1e-9);
}

// Puts nine transactions that cannot be posted into one batch with a sound sale, each failing at a
// different point. It shows that a refusal part way through a transaction leaves no trace in the
// ledgers and does not keep the others from being posted.
TEST_F(LedgersTest, AnAmountWithNoPlaceLeavesItsTransactionUnpostedWritingNothing) {
  using namespace psbdy;
  // One card makes code 3 a card, so the three tenders after it are 4 to 6 and 7 is the first code
  // with no meaning, as case 3004 needs.
  store.tender(1, "VISA", "4500123", "");  // a card without its account: code 3
  store.budget_cell(store.account("510000", "Store expenses"), "01  ");
  store.account("590000", "Sundries");  // no budget cell in use
  dos::Record& repairs = store.account("580000", "Repairs");
  // The account does have a cell for the division, but its number points past the end of the
  // budget file; this is a different failure from having no cell.
  glaccts::DIVISION_KEY.set(repairs, 1, "01  ");
  glaccts::BUDGET_RECORD_NO.set(repairs, 1, 999);
  // A customer whose open items run in a circle, and a product whose
  // history pointer leads past its file's count.
  const auto circle = store.open_item("C00002");
  // The item links to itself, the shortest possible circle. A walk to find the place of a new item
  // would not come to an end unless it counted its steps.
  arbket::ARBKET_ITEM_LINK.set(circle.record, circle.number);
  arcusts::ARBKET_HEAD.set(store.customer("C00002", "Blue Lake Cafe"), circle.number);
  // Pointer 2 belongs to fiscal year 94, the year of the sale in case 3009.
  invent::SALES_HISTORY_POINTERS.set(store.product("BROKEN", "Broken", "HW1"), 2, 99);
  Transaction& good = store.transaction('S', "3000", "940315");
  line(good, 1, 10.00, 6.00);
  good.payment(TENDER_CODE::CASH, 10.00);
  struct Case {
    std::string invoice, why, reason;
    std::function<void(Transaction&)> make;
  };
  // The code is written over the payment after it is made, because payment() takes a number and a
  // code such as "A" is none.
  auto sale_paid = [](const std::string& code) {
    return [code](Transaction& t) {
      line(t, 1, 10.00, 6.00);
      PAY_TENDER.set(t.payment(TENDER_CODE::CASH, 10.00), code);
    };
  };
  auto paid_out = [](const char* account) {
    return [account](Transaction& t) {
      // Each case starts as a sale and is changed by its own function, here into an expense.
      HDR_TRANS_TYPE.set(t.header, "X");
      HDR_EXPENSE_ACCOUNT.set(t.header, account);
      t.item("NON", "Window cleaning", 1, 15.00);
      t.payment(TENDER_CODE::CASH, 15.00);
    };
  };
  const std::vector<Case> cases = {
      {"3001", "a card without its account", "has no account", sale_paid("3")},
      {"3002", "an account without a budget cell", "account 590000 has no budget cell", paid_out("590000")},
      {"3003", "an account not in GLINDEX", "account 999999 is not in GLINDEX", paid_out("999999")},
      {"3004", "a tender code above the coupons", "no account takes", sale_paid("7")},
      {"3005", "a tender code that is no digit", "no account takes", sale_paid("A")},
      {"3006", "a layaway of a customer not in ARINDEX", "not in ARINDEX",
       [](Transaction& t) {
         HDR_TRANS_TYPE.set(t.header, "L");
         HDR_CUSTOMER.set(t.header, "C00099");
         line(t, 1, 100.00, 60.00);
         t.payment(TENDER_CODE::CASH, 30.00);
       }},
      {"3007", "a budget record outside GLBUDGET", "GLBUDGET record 999", paid_out("580000")},
      {"3008", "open items that never end", "do not end inside ARBKET",
       [](Transaction& t) {
         // No payment is added, so the sale stays on the account and has to find a place among the
         // items that run in a circle.
         HDR_CUSTOMER.set(t.header, "C00002");
         line(t, 1, 10.00, 6.00);
       }},
      {"3009", "a history pointer past its count", "record 99 of INSA0194",
       [](Transaction& t) {
         dos::Record& item = line(t, 1, 10.00, 6.00);
         ITEM_PRODUCT.set(item, "BROKEN");
         // BROKEN is the second product of the store, so the line must name INVENT record 2 and
         // not the 1 that line() has set.
         ITEM_INVENT_REC.set(item, 2);
         t.payment(TENDER_CODE::CASH, 10.00);
       }},
  };
  std::vector<const Transaction*> made;
  for (const Case& c : cases) {
    Transaction& t = store.transaction('S', c.invoice, "940315");
    c.make(t);
    made.push_back(&t);
  }
  std::vector<int32_t> headers;
  for (const Transaction* t : made) headers.push_back(store.header_record_of(*t));
  const PostingOutcome outcome = post();
  EXPECT_EQ(outcome.posted, 1);
  // Later checks index not_posted by case, so the number has to match first. They also rely on
  // refusals being listed in the order in which the transactions were made.
  ASSERT_EQ(outcome.not_posted.size(), cases.size());
  const std::string body = tm.folder.read("PSBDY.RND");
  const std::string log = tm.folder.read("PSERRORS.RND");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].why);
    // Headers lie in records of 128 bytes counted from 1, with the posted mark at offset 65 of the
    // record. A refused transaction keeps its N.
    EXPECT_EQ(body[static_cast<size_t>(headers[i] - 1) * 128 + 65], 'N');
    EXPECT_EQ(outcome.not_posted[i].invoice_no, "  " + cases[i].invoice);
    EXPECT_NE(outcome.not_posted[i].reason.find(cases[i].reason), std::string::npos) << outcome.not_posted[i].reason;
    EXPECT_NE(log.find("Invoice   " + cases[i].invoice + " not posted"), std::string::npos);
    const std::string shown = "Invoice   " + cases[i].invoice + " not posted: " + outcome.not_posted[i].reason;
    EXPECT_LE(shown.size(), 79u) << "row 23 shows it whole: " << shown;
  }
  // Only the good sale wrote anything.
  std::vector<dos::Record> all = entries();
  // Sales, cost, inventory and bank of the sale of 10.00; it carries no tax.
  EXPECT_EQ(all.size(), 4u);
  for (const dos::Record& e : all) EXPECT_EQ(glbket::GLE_INVOICE_NO.get(e), "  3000");
  // The one item is the circular one put there by the setup. The cash sale adds none, and neither
  // may the refused layaway or the refused account sale.
  EXPECT_EQ(arbket::ARBKET_ITEM_COUNT.get(open_item(1)), 1);
  EXPECT_EQ(invent::SALES_HISTORY_POINTERS.get(record("INVENT01.RND", invent::kRecordLength, 2), 2), 99);
  // Budget cells are changed as well as entries, so a refused cash payment of 10.00, 15.00 or
  // 30.00 would show here as a larger balance.
  EXPECT_NEAR(glbudget::period_cell(budget(kBank), 15).balance, 10.00, 1e-9);
  EXPECT_FALSE(tm.folder.exists("POSTJRNL.RND"));
}

// A return in period 14 and a sale in period 26 fall into two fiscal years. The test follows both
// into the files that are split by year or by period, one with an existing record and one where
// the record must be made.
TEST_F(LedgersTest, ReturnAndSaleInTwoYearsReachHistoryCustomerSalesAndCommissions) {
  using namespace psbdy;
  // Ten percent on product lines that fit "HW?", which the widget's HW1 does. The later sale names
  // no representative and so earns no commission.
  arsalrep::COMMISSION_RATE_1.set(store.rep("R01", "Ann Rivers", "2", "HW?"), 10);
  // This year's history of the product exists; next year's does not yet.
  const auto history = store.product_history("94", "WIDGET");
  // A starting quantity of 5 shows that the return is added to what is there: 5 less 2 returned
  // leaves 3.
  insa::INSA_QUANTITY.set(history.record, 2, 5);
  invent::SALES_HISTORY_POINTERS.set(*widget, 2, history.number);
  Transaction& back = store.transaction('R', "4001", "940215");  // period 14
  HDR_CUSTOMER.set(back.header, "C00001");
  HDR_SALESREP.set(back.header, "R01");
  line(back, 2, 10.00, 6.00);
  back.payment(TENDER_CODE::CASH, 20.00);
  Transaction& later = store.transaction('S', "4002", "950215");  // period 26
  HDR_CUSTOMER.set(later.header, "C00001");
  line(later, 3, 10.00, 6.00);
  later.payment(TENDER_CODE::CASH, 30.00);
  EXPECT_EQ(post().posted, 2);

  // Product history: the return in this year's record, the sale in a new
  // record of next year's file.
  const dos::Record this_year = record("INSA0194.RND", insa::kRecordLength, history.number);
  EXPECT_NEAR(insa::INSA_QUANTITY.get(this_year, 2), 3, 1e-9);
  EXPECT_NEAR(insa::INSA_SALES.get(this_year, 2), -20.00, 1e-9);
  EXPECT_NEAR(insa::INSA_COST.get(this_year, 2), -12.00, 1e-9);
  const dos::Record product = record("INVENT01.RND", invent::kRecordLength, 1);
  EXPECT_EQ(invent::SALES_HISTORY_POINTERS.get(product, 2), history.number);
  // The file of 95 did not exist, so its first product record is number 2, behind the header.
  EXPECT_EQ(invent::SALES_HISTORY_POINTERS.get(product, 3), 2);
  const dos::Record first = record("INSA0195.RND", insa::kRecordLength, 1);
  EXPECT_EQ(insa::INSA_PRODUCT_COUNT.get(first), 1);
  // Apart from the count in its first two bytes, a newly made header is expected to be blank.
  EXPECT_EQ(first.view(3, 398), std::string(398, ' '));
  const dos::Record made = record("INSA0195.RND", insa::kRecordLength, 2);
  EXPECT_EQ(insa::PRODUCT_CODE.get(made), "WIDGET      ");
  // Checks the cells with no sale too: a new record has to start with zeros in each period, not
  // with leftover or blank bytes that read as numbers.
  for (int i = 1; i <= 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(insa::INSA_QUANTITY.get(made, i), i == 2 ? 3 : 0, 1e-9);
    EXPECT_NEAR(insa::INSA_SALES.get(made, i), i == 2 ? 30.00 : 0, 1e-9);
    EXPECT_NEAR(insa::INSA_COST.get(made, i), i == 2 ? 18.00 : 0, 1e-9);
    EXPECT_EQ(insa::INSA_BLOCK_4.get(made, i), 0);
  }

  // Customer sales: period 14 into this year's cell 2 and next year's
  // previous year; period 26 into next year's cell 2 only.
  const dos::Record c = customer(3);
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 2), 2);
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 3), 2);
  const dos::Record sales_94 = record("ARSALE94.RND", arsale::kRecordLength, 2);
  EXPECT_NEAR(arsale::ARS_PERIOD_SALES.get(sales_94, 2), -20.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PERIOD_COST.get(sales_94, 2), -12.00, 1e-9);
  const dos::Record sales_95 = record("ARSALE95.RND", arsale::kRecordLength, 2);
  // The previous-year figure comes from the return in 94, while cell 2 holds the later sale alone;
  // adding both into one field would give 10.00.
  EXPECT_NEAR(arsale::ARS_PREVIOUS_YEAR_SALES.get(sales_95), -20.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PERIOD_SALES.get(sales_95, 2), 30.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PERIOD_COST.get(sales_95, 2), 18.00, 1e-9);
  // The customer sales files carry the year in their names, and none without a year may appear.
  EXPECT_FALSE(tm.folder.exists("ARSALE.RND"));

  // The return's refund on account is a credit item of kind 3.
  const dos::Record refund = open_item(3);
  // The return leaves two items: -20.00 for the goods in record 2 and this one of 20.00 for the
  // money handed back, so together they leave the account as it was.
  EXPECT_EQ(arbket::ARB_DOCUMENT.get(refund), "CREDIT");
  EXPECT_EQ(arbket::ARB_KIND.get(refund), 3);
  EXPECT_NEAR(arbket::ARB_AMOUNT.get(refund), 20.00, 1e-9);
  // An account customer's items say what they are for in full: no
  // telephone in front (that is a cash customer's), the document kept.
  EXPECT_EQ(arbket::ARB_DESCRIPTION.get(refund), FNPAD("POS Return  CREDIT", 30));
  EXPECT_EQ(arbket::ARB_DESCRIPTION.get(open_item(4)), FNPAD("POS Sale    4002", 30));

  // The return's commission record: every amount negative.
  using namespace arprof;
  EXPECT_EQ(ARPROF_COUNT.get(record("ARPROF14.RND", kRecordLength, 1)), 1);
  const dos::Record profit = record("ARPROF14.RND", kRecordLength, 2);
  EXPECT_EQ(APR_CUSTOMER.get(profit), "C00001");
  EXPECT_EQ(APR_INVOICE_NO.get(profit), "  4001");
  EXPECT_EQ(APR_NAME.get(profit), FNPAD("Northwind Traders", 35));
  EXPECT_EQ(APR_REP.get(profit), "R01");
  EXPECT_NEAR(APR_TOTAL.get(profit), -20.00, 1e-9);
  EXPECT_NEAR(APR_COST.get(profit), -12.00, 1e-9);
  // Ten percent of -20.00.
  EXPECT_NEAR(APR_COMMISSION.get(profit), -2.00, 1e-9);
  const dos::Record sale_profit = record("ARPROF26.RND", kRecordLength, 2);
  EXPECT_EQ(APR_COMMISSION.get(sale_profit), 0);
  EXPECT_NEAR(APR_TOTAL.get(sale_profit), 30.00, 1e-9);
}

// Checks where new items go into chains that already hold some: one between two documents, and one
// in a chain whose head has to move. Only the links and the head change; the items keep their
// record numbers.
TEST_F(LedgersTest, OpenItemsAreKeptInDocumentOrderAndADepositAtTheHeadMovesIt) {
  using namespace arbket;
  // C00001 holds items of the documents 1000, 1200 and a credit; the cash
  // customer a layaway's deposit credit at the head of its chain.
  auto item = [&](const char* customer, const char* document, const char* reference, int16_t kind, int16_t link) {
    const auto added = store.open_item(customer);
    ARB_DOCUMENT.set(added.record, document);
    ARB_REFERENCE.set(added.record, reference);
    ARB_KIND.set(added.record, kind);
    ARBKET_ITEM_LINK.set(added.record, link);
    return added.number;
  };
  // The links are record numbers fixed in advance: these three items become records 2, 3 and 4,
  // and the deposit below becomes 5. An item added earlier would make the links wrong.
  const int16_t first = item("C00001", "  1000", "", 1, 3);
  item("C00001", "  1200", "", 1, 4);
  item("C00001", "CREDIT", "  0500", 7, 0);
  arcusts::ARBKET_HEAD.set(*account_customer, first);
  const int16_t deposit = item("CASH  ", "CREDIT", "  2001", 7, 0);
  arcusts::ARBKET_HEAD.set(*cash_customer, deposit);
  Transaction& layaway = store.transaction('L', "2001", "940301");
  // Already marked as posted, the layaway is there only to be found through the pick-up's link,
  // which is why two transactions are posted and not three.
  psbdy::HDR_POSTED.set(layaway.header, "Y");
  layaway.item("WIDGET", "Widget", 1, 100.00);
  Transaction& sale = store.transaction('S', "1100", "940315");
  psbdy::HDR_CUSTOMER.set(sale.header, "C00001");
  line(sale, 1, 10.00, 6.00);
  // A pick-up paid by gift certificate: its credit sorts after the deposit.
  Transaction& pick_up = store.transaction('P', "2003", "940315");
  psbdy::HDR_LINK.set(pick_up.header, store.header_record_of(layaway));
  line(pick_up, 1, 100.00, 60.00);
  psbdy::PAY_REFERENCE.set(pick_up.payment(TENDER_CODE::gift_certificate(0), 100.00), "9000");
  const PostingOutcome outcome = post();
  EXPECT_EQ(outcome.posted, 2);

  // Stops after ten items, so a broken chain gives a wrong list and not an endless loop.
  auto chain = [&](int32_t customer_no) {
    std::vector<int16_t> items;
    for (int16_t at = arcusts::ARBKET_HEAD.get(customer(customer_no)); at != 0 && items.size() < 10;
         at = ARBKET_ITEM_LINK.get(open_item(at)))
      items.push_back(at);
    return items;
  };
  // Four items from the setup and two new ones, in records 6 and 7.
  EXPECT_EQ(ARBKET_ITEM_COUNT.get(open_item(1)), 6);
  EXPECT_EQ(chain(3), (std::vector<int16_t>{2, 6, 3, 4}));  // 1100 between 1000 and 1200
  EXPECT_EQ(ARB_DOCUMENT.get(open_item(6)), "  1100");
  // The deposit that headed the chain is moved behind the pick-up's item,
  // which heads it now.
  EXPECT_EQ(chain(2), (std::vector<int16_t>{7, deposit}));
  EXPECT_EQ(ARB_REFERENCE.get(open_item(7)), "  9000");
  // The pick-up turns the deposit's kind from 7 into 4, and the item stays in its own record.
  EXPECT_EQ(ARB_KIND.get(open_item(deposit)), 4);
}

// One field serves two purposes: a port number, which posting must leave alone, and the switch -1,
// which applies to the first sale posted and is then set to 0. Three equal sales, one in a single
// run and two in a batch, show both uses.
TEST_F(LedgersTest, APolePortOfMinusOneSendsOneSalesTaxesAsideAndAPortNumberStays) {
  store.budget_cell(store.account("6010", "Sales while the pole is off"), "01  ");
  store.budget_cell(store.account("210500", "City tax, other"), "01  ");
  store.special_account(10, "210500");
  Transaction* sales[3];
  for (int i = 0; i < 3; ++i) {
    Transaction& t = store.transaction('S', std::to_string(5001 + i), "940315");
    taxes(t, 7, 0);
    line(t, 1, 100.00, 60.00);
    t.payment(TENDER_CODE::CASH, 107.00);
    sales[i] = &t;
  }
  // A single run with the pole display on port 3 keeps the port.
  block.POLE_PORT_NO = 3;
  // A record number and this caller pick one transaction for a single run; the other two stay
  // unposted for the batch that follows.
  block.TRANSACTION_RECORD = store.header_record_of(*sales[0]);
  block.CURRENT_PERIOD = 15;
  block.GL_POST = "Y";
  block.FORM_OFFSET = -1;
  block.CALLER_NAME = "LURF0702";
  EXPECT_EQ(post().posted, 1);
  EXPECT_EQ(block.POLE_PORT_NO, 3);
  // A batch run with -1: the first sale's sales and city tax aside, then cleared.
  block.POLE_PORT_NO = -1;
  block.TRANSACTION_RECORD = 0;
  block.CALLER_NAME = "MENU0702";
  // The files are not written again. A fresh store would lose the posted mark of the first sale,
  // and the batch would then post three.
  EXPECT_EQ(post(false).posted, 2);
  EXPECT_EQ(block.POLE_PORT_NO, 0);
  std::vector<std::string> sales_and_city;
  // Of the negative entries only the inventory's is left out, which leaves the sales and the city
  // tax of each invoice.
  for (const dos::Record& e : entries()) {
    const std::string account = glbket::GLE_ACCOUNT_KEY.get(e).substr(0, 6);
    if (glbket::GLE_AMOUNT.get(e) < 0 && account != kInventory)
      sales_and_city.push_back(trim_text(glbket::GLE_INVOICE_NO.view(e)) + " " + account);
  }
  // The account is not trimmed, so 6010 appears with the two blanks that fill its six characters.
  // Invoice 5003 is back on the usual accounts.
  EXPECT_EQ(sales_and_city, (std::vector<std::string>{"5001 400000", "5001 210000", "5002 6010  ", "5002 210500",
                                                      "5003 400000", "5003 210000"}));
}

}  // namespace
}  // namespace orv
