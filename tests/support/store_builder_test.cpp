/*
 * Builds stores in memory with StoreBuilder, writes them to a temporary folder and checks what
 * lands on disk. The fixture tests read a shared standard store back through a Station's file
 * table and the store's own readers, so builder and readers are held to the same layouts. The last
 * two tests fill builders of their own, one reading records back by field and the other comparing
 * raw bytes. In each case the records must be complete before write(), since the checks look at
 * the files and not at the builder.
 */
#include "tests/support/store_builder.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "store/ledger_files.h"
#include "store/posting_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv::test {
namespace {


// GoogleTest constructs a new fixture for each TEST_F, so each test gets a freshly written store
// and can reuse file numbers such as 2 and 3 without clashing with another test.
class StandardStoreTest : public ::testing::Test {
 protected:
  StandardStoreTest() : station_(folder_.path()) {
    standard_store(store_);
    store_.write(files());
  }
  dos::FileTable& files() { return station_.files(); }
  void open(int number, const char* name, int length) {
    files().open(number, name, dos::FileMode::kRandom, length);
  }

  // Declaration order matters: members are constructed in this order, and station_ is built from
  // folder_.path(). Destruction runs in reverse, so the folder outlives the station that uses it.
  dos::TempFolder folder_;
  Station station_;
  StoreBuilder store_;
};

TEST_F(StandardStoreTest, FilesHaveTheirRecordLengthsAndCounts) {
  // Sizes are mostly spelled as records times record length, and header records count too:
  // SYSPASWD.RND has 3 records for two clerks, ARCUSTS.RND 4 for three customers. PSCC.RND's 1600
  // bytes are 20 records of the 80 bytes it is opened with below.
  const struct { const char* name; size_t bytes; } cases[] = {
      {"PSCC.RND", 1600},           {"SYSPARAM.RND", 9 * 73},   {"SYSPASWD.RND", 3 * 62},
      {"GLACCTS.RND", 10 * 253},    {"GLINDEX.RND", 11 * 8},    {"GLSPACCT.RND", 50 * 17},
      {"ARCUSTS.RND", 4 * 350},     {"ARINDEX.RND", 203 * 8},   {"INVENT01.RND", 4 * 256},
      {"INDEX01.RND", 204 * 16},    {"ARSALREP.RND", 3 * 64},   {"PSHDR.RND", 2 * 128}};
  for (auto c : cases) EXPECT_EQ(folder_.read(c.name).size(), c.bytes) << c.name;
}

TEST_F(StandardStoreTest, TransactionsOfEveryTypeWalkWithTheirItemsAndPayments) {
  open(2, "PSBDY.RND", 128);
  TransactionWalk walk(files(), 2);
  TransactionExtent t;
  dos::Record h;
  std::string types;
  int payments = 0;
  int32_t layaway = 0;
  while (walk.next(t, h)) {
    types += psbdy::HDR_TRANS_TYPE.get(h);
    // types grows by one letter per transaction, so it equals "SRL" only just after the third one.
    // That captures the first layaway's header record and leaves it alone when the second L
    // arrives.
    if (types == "SRL") layaway = t.header_record;
    if (types.back() == 'P') {
      EXPECT_EQ(psbdy::HDR_LINK.get(h), layaway);
    }
    // At least one item is required before first_item() is read below, as otherwise that record
    // need not be an item.
    EXPECT_GE(t.item_count, 1);
    payments += t.payment_count;
    dos::Record item;
    files().get(2, t.first_item(), item);
    EXPECT_EQ(psbdy::RECORD_KIND.get(item), "B");
  }
  EXPECT_EQ(types, "SRLDPLCGXSSS");
  EXPECT_EQ(payments, 12);
  // 12 headers, 12 items and 12 payments; the control record itself is not counted. With 12
  // payments and at least one item per transaction, this total also means exactly one item each.
  EXPECT_EQ(walk.control().body_record_count, 12 + 12 + 12);

  // The walk-in sale and its cash-customer details point to each other.
  open(4, "PSHDR.RND", 128);
  EXPECT_EQ(read_pshdr_count(files(), 4), 1);
  dos::Record details;
  // Record 1 of PSHDR.RND holds the count, so the only details record is number 2, the same number
  // the sale's header must hold below.
  files().get(4, 2, details);
  const int32_t owner = pshdr::PSHDR_BODY_REC.get(details);
  files().get(2, owner, h);
  EXPECT_EQ(psbdy::HDR_INVOICE_NO.get(h), "    11");
  EXPECT_EQ(psbdy::HDR_PSHDR_REC.get(h), 2);
  EXPECT_EQ(pshdr::PSHDR_NAME.get(details).substr(0, 13), "Walk-in Buyer");
}

TEST_F(StandardStoreTest, SystemFilesReadBack) {
  open(2, "PSCC.RND", 80);
  const auto tenders = pscc::list_tenders(files(), 2);
  ASSERT_EQ(tenders.size(), 2u);
  EXPECT_EQ(pscc::CARD_LABEL.get(tenders[1].card), "MasterC");
  EXPECT_EQ(pscc::cash_bank_account(files(), 2), "101000");
  open(3, "SYSPARAM.RND", 73);
  SharedBlock block;
  sysparam::load_division_table(files(), 3, block);
  EXPECT_EQ(block.DIVISION_COUNT, 3);
  // substr counts from 0, so this takes the 40th and 41st characters of the entry.
  EXPECT_EQ(block.DIVISION_TABLE[2].substr(39, 2), "BB");
  open(5, "SYSPASWD.RND", 62);
  const auto clerks = syspaswd::read_clerk_list(files(), 5);
  ASSERT_EQ(clerks.size(), 2u);
  // A clerk entry starts with the 12-byte scrambled password, followed by the name. Unscrambling
  // gives eight characters, so the five letters of JONES come back with three blanks.
  EXPECT_EQ(FNUNSCR(clerks[1].substr(0, 12), kDefaultPasswordKey), "JONES   ");
  EXPECT_EQ(clerks[1].substr(12, 9), "Bob Jones");
}

TEST_F(StandardStoreTest, MasterRecordsAreFoundThroughTheirIndexesInEitherRun) {
  open(3, "INDEX01.RND", 16);
  open(4, "INVENT01.RND", 256);
  dos::Record product;
  for (const char* code : {"WIDGET", "GADGET", "NON", "RENT-TUX"}) {
    // A result above 0 is the master record number and 0 means not found. ASSERT stops the test
    // here, because product would hold nothing worth comparing after a failed search.
    ASSERT_GT(find_master_record(files(), 3, INDEX, 4, code, product), 0) << code;
    EXPECT_EQ(invent::PRODUCT_CODE.get(product), FNPAD(code, 12));
  }
  EXPECT_EQ(find_master_record(files(), 3, INDEX, 4, "NOTHERE", product), 0);
  open(5, "ARINDEX.RND", 8);
  open(6, "ARCUSTS.RND", 350);
  dos::Record customer;
  // Record 1 of ARCUSTS.RND is the header, so the three customers occupy records 2 to 4 and this
  // one is the last.
  ASSERT_EQ(find_master_record(files(), 5, ARINDEX, 6, "C00002", customer), 4);
  EXPECT_EQ(arcusts::CUSTOMER_NAME.get(customer).substr(0, 14), "Blue Lake Cafe");
  EXPECT_EQ(arcusts::customer_count(files(), 6), 3);
  EXPECT_EQ(arcusts::store_gst_number(files(), 6), "R123456789");
  open(7, "GLINDEX.RND", 8);
  open(8, "GLACCTS.RND", 253);
  dos::Record account;
  ASSERT_GT(find_master_record(files(), 7, GLINDEX, 8, "510000", account), 0);
  EXPECT_EQ(glaccts::ACCOUNT_NAME.get(account).substr(0, 14), "Store expenses");
}

// Budget cells lead each account to its GLBUDGET record; the posting files
// are counted from record 1.
TEST(StoreBuilder, BudgetCellsAndThePostingFilesReadBack) {
  dos::TempFolder folder;
  Station station(folder.path());
  StoreBuilder store;
  dos::Record& sales = store.account("401000", "Sales");
  EXPECT_EQ(store.budget_cell(sales, "01AA"), 1);
  EXPECT_EQ(store.budget_cell(sales, "02  "), 2);
  // Only period 24 is filled, so the read-back can show both that the balance landed in the right
  // cell and that period 1 stayed zero.
  glbudget::set_period_cell(store.budget(2), 24, {150.25, 0, 0});
  store.customer("C00001", "Ann Rivers");
  const StoreBuilder::Added item = store.open_item("C00001");
  // The amount is set after the item was added, and is still expected in the file: item.record
  // leads to the builder's own record, which can be changed until write().
  arbket::ARB_AMOUNT.set(item.record, 12.5);
  // Numbers are file record numbers. Record 1 holds the file's count, so the first entry added is
  // number 2.
  EXPECT_EQ(item.number, 2);
  EXPECT_EQ(store.customer_sales("96", "C00001").number, 2);
  EXPECT_EQ(store.product_history("96", "WIDGET").number, 2);
  store.write(station.files());

  dos::FileTable& files = station.files();
  files.open(1, "GLACCTS.RND", dos::FileMode::kRandom, glaccts::kRecordLength);
  files.open(2, "GLBUDGET.RND", dos::FileMode::kRandom, glbudget::kRecordLength);
  dos::Record account, budget;
  files.get(1, 1, account);
  EXPECT_TRUE(glaccts::budget_cell_in_use(account, 1));
  EXPECT_TRUE(glaccts::budget_cell_in_use(account, 2));
  // No third key was asked for, so the next cell must still read as free.
  EXPECT_FALSE(glaccts::budget_cell_in_use(account, 3));
  EXPECT_EQ(glaccts::DIVISION_KEY.get(account, 2), "02  ");
  // The record number comes from the account's cell rather than being written as 2, so the link
  // itself is tested. The key found there is the account number followed by the four-character
  // division key, "401000" and "02  ".
  files.get(2, glaccts::BUDGET_RECORD_NO.get(account, 2), budget);
  EXPECT_EQ(glbudget::BUDGET_KEY.get(budget), "40100002  ");
  EXPECT_EQ(glbudget::period_cell(budget, 24).balance, 150.25);
  EXPECT_EQ(glbudget::period_cell(budget, 1).balance, 0.0);
  files.open(3, "ARBKET.RND", dos::FileMode::kRandom, arbket::kRecordLength);
  dos::Record r;
  files.get(3, 1, r);
  EXPECT_EQ(arbket::ARBKET_ITEM_COUNT.get(r), 1);
  files.get(3, 2, r);
  EXPECT_EQ(arbket::ARB_AMOUNT.get(r), 12.5);
  // The test never sets a rate, so 1.0 is what open_item() fills in by itself.
  EXPECT_EQ(arbket::ARB_RATE.get(r), 1.0);
  files.open(4, "ARSALE96.RND", dos::FileMode::kRandom, arsale::kRecordLength);
  files.get(4, 1, r);
  EXPECT_EQ(arsale::ARSALE_CUSTOMER_COUNT.get(r), 1);
  files.open(5, "INSA0196.RND", dos::FileMode::kRandom, insa::kRecordLength);
  files.get(5, 2, r);
  EXPECT_EQ(insa::PRODUCT_CODE.get(r), "WIDGET      ");
}

// The builder's PSBDY against one made by hand from the record tables, byte
// by byte: blanks wherever no field is set.
TEST(StoreBuilder, ASaleIsWrittenByteForByteAsTheRecordTablesLayItOut) {
  StoreBuilder store;
  store.clerk("SMITH", "Jane Smith");
  Transaction& sale = store.transaction('S', "1", "961201");
  sale.item("WIDGET", "Widget, blue", 2, 9.99);
  sale.payment(1, 19.98);
  dos::TempFolder folder;
  store.write(folder.path());

  // Eight password characters take 12 bytes: two 16-bit numbers, four single bytes, then two more
  // 16-bit numbers. In the header record it therefore fills positions 2 to 13, and "01S" follows
  // at 14.
  const std::string password = le16('S') + le16('M') + "\x98\xa6\x9e\x73" + le16(' ') + le16(' ');
  // Four records of 128 bytes: control, header, item and payment, with the control record counting
  // the three after it. Positions start at 1. Numeric fields that are zero appear as binary zeros,
  // not blanks, so they are listed even when nothing was entered. The invoice number is
  // right-aligned in six characters, which puts the date straight after it at position 30.
  const std::string expected =
      RawRecord(128).put(1, le32(3)).put(5, le16(0)).bytes() +
      RawRecord(128).put(1, "H").put(2, password).put(14, "01S").put(20, le_single(0))
          .put(24, "     1961201").put(36, le_single(0)).put(40, "N").put(41, le_single(0))
          .put(45, "N").put(54, le_single(0)).put(62, le16(1)).put(64, le16(1)).put(66, "N")
          .put(68, "N").put(69, le16(0)).put(73, "YCASH  ").put(82, "N").put(86, le32(0))
          .put(90, "12:00:00").bytes() +
      RawRecord(128).put(1, "BWIDGET      Widget, blue").put(49, le_single(2))
          .put(53, le_double(9.99)).put(61, le_single(0)).put(68, le_double(0)).put(77, "EA")
          .put(79, le16(0)).put(90, le_single(1)).put(94, "N").bytes() +
      RawRecord(128).put(2, "1").put(19, le_double(19.98)).put(27, le_single(0))
          .put(31, le_double(0)).bytes();
  EXPECT_EQ(folder.read("PSBDY.RND"), expected);
  // The sale has no customer details, yet the file must still exist with its count record, holding
  // 0.
  EXPECT_EQ(folder.read("PSHDR.RND"), RawRecord(128).put(1, le16(0)).bytes());
  EXPECT_EQ(folder.read("SYSPASWD.RND"),
            RawRecord(62).put(1, le16(1)).bytes() +
                RawRecord(62).put(1, password).put(13, "Jane Smith").bytes());
}

}  // namespace
}  // namespace orv::test
