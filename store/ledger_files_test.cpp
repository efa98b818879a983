/*
 * Builds small master files in a temporary folder and reads them back through the ledger readers
 * and find_master_record. Each test that needs data fills store_ first, then calls write_and_open,
 * which writes the store before opening one file under a number. The readers are then called with
 * that same number. The cases centre on the edges: unflagged accounts, repeated or deleted codes,
 * pointers outside the file, and empty files.
 */
#include "store/ledger_files.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "shared/index/sorted_index.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

class LedgerFilesTest : public ::testing::Test {
 protected:
  LedgerFilesTest() : station_(folder_.path()) {}
  dos::FileTable& files() { return station_.files(); }
  void write_and_open(int number, const char* name, int length) {
    store_.write(files());
    files().open(number, name, dos::FileMode::kRandom, length);
  }

  // Must stay declared before station_, whose constructor takes this folder's path; members are
  // built in declaration order and destroyed in reverse.
  dos::TempFolder folder_;
  test::Station station_;
  test::StoreBuilder store_;
};

TEST_F(LedgerFilesTest, RepPickEntriesKeepTheFirstOfEachCodeAndDropDeletedRecords) {
  store_.rep("R01", "Ann Rivers");
  store_.rep("*@*", "Gone Away");
  store_.rep("R02", "Carl Stone");
  // Repeats code R01 under another name, so the entry checked below shows that the first record
  // wins.
  store_.rep("R01", "Ann Rivers (margin)", "4");
  write_and_open(2, "ARSALREP.RND", 64);
  const auto reps = arsalrep::read_reps(files(), 2);
  EXPECT_EQ(reps.size(), 4u);
  const auto entries = arsalrep::rep_pick_entries(reps);
  ASSERT_EQ(entries.size(), 2u);
  // The full 28 characters: 3 of code, 10 of name and 15 blanks of padding.
  EXPECT_EQ(entries[0], "R01Ann Rivers" + std::string(15, ' '));
  EXPECT_EQ(entries[1].substr(0, 3), "R02");
}

TEST_F(LedgerFilesTest, SpecialAccountsCountOnlyWhenFlagged) {
  store_.special_account(1, "101000");
  // The account number stays in the record and only the flag is blanked, so the empty result for k
  // = 3 comes from the flag test.
  glspacct::SPECIAL_ACCOUNT_FLAG.set(store_.special_account(3, "102000"), " ");
  store_.distribution_rule("A??", "400100", "500100", "AA");
  write_and_open(2, "GLSPACCT.RND", 17);
  EXPECT_EQ(glspacct::special_account(files(), 2, 1), "101000");
  EXPECT_EQ(glspacct::special_account(files(), 2, 2), "");
  EXPECT_EQ(glspacct::special_account(files(), 2, 3), "");
  EXPECT_EQ(glspacct::special_account(files(), 2, 0), "");
  const auto rules = glspacct::read_distribution_rules(files(), 2);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(glspacct::DIST_PROFIT_CENTER.get(rules[0]), "AA");
}

TEST_F(LedgerFilesTest, AnEntryPointerBelowOneOrPastTheFileIsNeverFollowed) {
  store_.product("WIDGET", "Widget", "HW1");
  // One product is stored, so 0 and -3 lie below the first record and 99 lies past the last.
  store_.product_index_entry("GHOST", 0, test::IndexRun::kA);
  store_.product_index_entry("MINUS", -3, test::IndexRun::kB);
  store_.product_index_entry("STRAY", 99, test::IndexRun::kA);
  write_and_open(3, "INDEX01.RND", 16);
  files().open(4, "INVENT01.RND", dos::FileMode::kRandom, 256);
  dos::Record product = blank_record(invent::kProduct);
  for (const char* code : {"GHOST", "MINUS", "STRAY"})
    EXPECT_EQ(find_master_record(files(), 3, INDEX, 4, code, product), 0) << code;
  EXPECT_EQ(find_master_record(files(), 3, INDEX, 4, "WIDGET", product), 1);
}

// Nothing is written to the store here, so the readers meet files without even a count or header
// record.
TEST_F(LedgerFilesTest, EmptyFilesCountAsHoldingNothing) {
  files().open(2, "ARCUSTS.RND", dos::FileMode::kRandom, 350);
  files().open(3, "ARSALREP.RND", dos::FileMode::kRandom, 64);
  files().open(4, "GLSPACCT.RND", dos::FileMode::kRandom, 17);
  EXPECT_EQ(arcusts::customer_count(files(), 2), 0);
  EXPECT_EQ(arcusts::store_gst_number(files(), 2), std::string(10, ' '));
  EXPECT_TRUE(arsalrep::read_reps(files(), 3).empty());
  EXPECT_TRUE(glspacct::read_distribution_rules(files(), 4).empty());
  EXPECT_EQ(glspacct::special_account(files(), 4, 1), "");
}

}  // namespace
}  // namespace orv
