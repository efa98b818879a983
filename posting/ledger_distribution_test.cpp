#include "posting/ledger_distribution.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "posting/jeba.h"
#include "shared/basic/basic_text.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/host_file.h"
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
  LedgersTest() {
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.write("JEBA0702.EXE", test::read_host_file(ORV_JEBA_PROGRAM));
    block = default_short_block();
    block.CALLER_NAME = "MENU0702";
    block.RUN_MODE = "AUTO";
    store.cash_bank(kBank);
    for (const char* no : {kBank, kReceivable, kDiscounts, kStateTax, kCityTax, kInventory, kDeposits, kSales, kCost})
      cells[no] = store.budget_cell(store.account(no, no), "01  ");
    store.special_account(6, kReceivable);
    store.special_account(7, kDiscounts);
    store.special_account(8, kStateTax);
    store.special_account(9, kCityTax);
    store.special_account(12, kInventory);
    store.special_account(13, kDeposits);
    store.distribution_rule("???", kSales, kCost);
    store.customer("CASH  ", "Cash customer");
    store.customer("C00001", "Northwind Traders");
    store.product("WIDGET", "Widget", "HW1");
  }

  // A line of the product WIDGET (INVENT record 1) at a unit cost.
  static dos::Record& line(Transaction& t, float qty, double price, double unit_cost) {
    dos::Record& item = t.item("WIDGET", "Widget", qty, price);
    psbdy::ITEM_PRODUCT_LINE.set(item, "HW1");
    psbdy::ITEM_UNIT_COST.set(item, unit_cost);
    psbdy::ITEM_STATE_TAX_FLAG.set(item, "E");
    psbdy::ITEM_INVENT_REC.set(item, 1);
    return item;
  }
  static void taxes(Transaction& t, float city, float state) {
    psbdy::HDR_CITY_TAX_RATE.set(t.header, city);
    psbdy::HDR_CITY_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_STATE_TAX_RATE.set(t.header, state);
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, "E");
  }

  PostingOutcome post() {
    store.write(tm.files);
    Jeba jeba(tm.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    return jeba.outcome();
  }

  dos::Record record(const std::string& file, int length, int32_t n) const {
    dos::Record r(length);
    const std::string bytes = tm.folder.exists(file) ? tm.folder.read(file) : "";
    const auto at = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
    if (at < bytes.size()) r.assign(std::string_view(bytes).substr(at, static_cast<size_t>(length)));
    return r;
  }
  dos::Record entries_header() const { return record("GLBKET15.RND", glbket::kRecordLength, 1); }
  std::vector<dos::Record> entries() const {
    std::vector<dos::Record> all;
    const int32_t count = glbket::ENTRY_COUNT.get(entries_header());
    for (int32_t n = 2; n <= count + 1; ++n) all.push_back(record("GLBKET15.RND", glbket::kRecordLength, n));
    return all;
  }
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
};

// GLBKET15 holding one entry of the sales account (record 2) and the
// counters of earlier postings, its other header bytes the ledger module's.
void earlier_entries(test::TestMachine& tm) {
  dos::Record first(glbket::kRecordLength);
  first.set_text(1, glbket::kRecordLength, "kept by the ledger module, every byte of it");
  glbket::ENTRY_COUNT.set(first, 1);
  glbket::LAST_BATCH_NO.set(first, 7);
  glbket::LAST_SALES_JOURNAL_NO.set(first, 9);
  glbket::LAST_CASH_JOURNAL_NO.set(first, 4);
  dos::Record entry(glbket::kRecordLength);
  entry.set_text(1, glbket::kRecordLength, "");
  glbket::GLE_ACCOUNT_KEY.set(entry, "40000001  ");
  glbket::NEXT_ENTRY_LINK.set(entry, 0);
  tm.folder.write("GLBKET15.RND", first.bytes() + entry.bytes());
}

TEST_F(LedgersTest, CashSaleIsOneCashJournalBatchThatBalances) {
  Transaction& t = store.transaction('S', "1001", "940315");
  taxes(t, 7, 6);
  line(t, 2, 50.00, 30.00);
  t.payment(TENDER_CODE::CASH, 113.00);
  for (int p = 15; p <= 36; ++p)
    glbudget::set_period_cell(store.budget(cells[kSales]), p, {-20.0, p == 15 ? 2 : 0, p == 15 ? 2 : 0});
  earlier_entries(tm);
  const dos::Record before = entries_header();
  EXPECT_EQ(post().posted, 1);

  const dos::Record header = entries_header();
  EXPECT_EQ(glbket::ENTRY_COUNT.get(header), 7);
  EXPECT_EQ(glbket::LAST_BATCH_NO.get(header), 8);
  EXPECT_EQ(glbket::LAST_SALES_JOURNAL_NO.get(header), 9);
  EXPECT_EQ(glbket::LAST_CASH_JOURNAL_NO.get(header), 5);
  EXPECT_EQ(header.view(9, 4), before.view(9, 4));
  EXPECT_EQ(header.view(21, 140), before.view(21, 140));
  std::vector<dos::Record> all = entries();
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(glbket::NEXT_ENTRY_LINK.get(all[0]), 3);  // the earlier entry leads to the new one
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
  for (size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(NEXT_ENTRY_LINK.get(all[i]), 0) << i;

  // The period's cell and every later one; the earlier ones untouched.
  const dos::Record sales = budget(kSales);
  EXPECT_EQ(glbudget::period_cell(sales, 14).balance, 0);
  const glbudget::PeriodCell p15 = glbudget::period_cell(sales, 15);
  EXPECT_NEAR(p15.balance, -120.00, 1e-9);
  EXPECT_EQ(p15.first_entry, 2);
  EXPECT_EQ(p15.last_entry, 3);
  for (int p = 16; p <= 36; ++p) EXPECT_NEAR(glbudget::period_cell(sales, p).balance, -120.00, 1e-9) << p;
  const glbudget::PeriodCell cost = glbudget::period_cell(budget(kCost), 15);
  EXPECT_NEAR(cost.balance, 60.00, 1e-9);
  EXPECT_EQ(cost.first_entry, 4);
  EXPECT_EQ(cost.last_entry, 4);
  EXPECT_NEAR(glbudget::period_cell(budget(kCost), 36).balance, 60.00, 1e-9);
}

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
  EXPECT_NEAR(arcusts::ACCOUNT_BALANCE.get(c), 150.00, 1e-9);

  // The customer's sales of this year (period 3) and of next year's
  // previous year.
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 1), 0);
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 2), 2);
  EXPECT_EQ(arcusts::SALES_HISTORY_POINTERS.get(c, 3), 2);
  const dos::Record year = record("ARSALE94.RND", arsale::kRecordLength, 2);
  EXPECT_EQ(arsale::ARSALE_CUSTOMER_COUNT.get(record("ARSALE94.RND", arsale::kRecordLength, 1)), 1);
  EXPECT_EQ(arsale::CUSTOMER_CODE.get(year), "C00001");
  EXPECT_NEAR(arsale::ARS_PERIOD_SALES.get(year, 3), 200.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PERIOD_COST.get(year, 3), 120.00, 1e-9);
  EXPECT_EQ(arsale::ARS_PERIOD_SALES.get(year, 4), 0);
  const dos::Record next = record("ARSALE95.RND", arsale::kRecordLength, 2);
  EXPECT_NEAR(arsale::ARS_PREVIOUS_YEAR_SALES.get(next), 200.00, 1e-9);
  EXPECT_NEAR(arsale::ARS_PREVIOUS_YEAR_COST.get(next), 120.00, 1e-9);
  EXPECT_EQ(arsale::ARS_PERIOD_SALES.get(next, 3), 0);
}

}  // namespace
}  // namespace orv
