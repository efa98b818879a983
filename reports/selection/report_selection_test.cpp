/*
 * Exercises the selection form's drawing, the division and sales rep lists and the decoding of a
 * clerk's password. The fixture owns the machine, block, field I/O and store; each call of
 * selection() writes the store to the files and builds a new ReportSelection, so records must be
 * added before the call that is to see them.
 */
#include "reports/selection/report_selection.h"

#include <gtest/gtest.h>

#include "shared/basic/formula.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

class ReportSelectionTest : public ::testing::Test {
 protected:
  ReportSelectionTest() { tm.keys.set_poll_limit(50); }
  ReportSelection& selection() {
    store.write(tm.files);
    // The lambda returns a reference to no_message, which is declared before selection_ and so
    // outlives it.
    selection_ = std::make_unique<ReportSelection>(
        io, tm.files,
        SelectionHost{statements, [this](int) -> const std::string& { return no_message; }},
        SelectionMessages{}, std::string(kDefaultPasswordKey));
    return *selection_;
  }

  test::TestMachine tm;
  SharedBlock block = default_short_block();
  FieldIo io{tm.screen, tm.keys, block, {}};
  test::StoreBuilder store;
  std::string no_message;
  dos::Statements statements;
  std::unique_ptr<ReportSelection> selection_;
};

TEST_F(ReportSelectionTest, TheFormPutsEachInputOneBlankBehindItsQuestionMark) {
  std::vector<std::string> prompts = {"", "Please specify division", "Please specify sales rep", "",
                                      "Please specify report start date"};
  std::vector<int16_t> columns(5, -1);
  SPSPEC(io, "Receipts Detail Report", 4, prompts, columns);
  // The text starts in column 5: 23 letters reach column 27, the question mark is in 28, a blank
  // in 29 and the input in 30. An empty prompt leaves its -1.
  EXPECT_EQ(columns, (std::vector<int16_t>{-1, 30, 31, -1, 39}));
  EXPECT_EQ(tm.screen.row_text(3).substr(4, 25), "Please specify division? ");
  EXPECT_EQ(tm.screen.row_text(1).substr(53, 24), " Receipts Detail Report ") << "the title ends in column 76";
  for (int row = 2; row <= 21; ++row)
    EXPECT_EQ(tm.screen.character_at(row, 79), static_cast<unsigned char>(block.FRAME_CHAR_09[0])) << row;
  EXPECT_EQ(tm.screen.character_at(22, 79), static_cast<unsigned char>(block.FRAME_CHAR_04[0]));
}

TEST_F(ReportSelectionTest, ADivisionOfSeveralProfitCentresIsListedOnceWithItsFirstName) {
  store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");
  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  store.division("01", "Main Street (rentals)", 7.0f, 0.0f, "BB", "Rental desk");
  store.rep("R02", "Carl Stone");
  store.rep("R01", "Ann Rivers");
  ReportSelection& s = selection();
  ASSERT_TRUE(s.build_lists(50));
  // Entry 0 is empty, so the lists count from 1 and DIVISION_COUNT is 3 for two divisions.
  EXPECT_EQ(s.DIVISION_LIST, (std::vector<std::string>{"", "01[" + FNPAD("Main Street Store", 29) + "]",
                                                        "02[" + FNPAD("Harbour Store", 29) + "]"}));
  ASSERT_EQ(s.REP_LIST.size(), 3u);
  EXPECT_EQ(s.REP_LIST[1].substr(0, 3), "R01");
  EXPECT_EQ(block.DIVISION_COUNT, 3);
}

TEST_F(ReportSelectionTest, NoRepresentativesEndTheListsAndMoreThanTheLimitAreCut) {
  EXPECT_FALSE(selection().build_lists(50));
  // 100 + k without its first digit gives two digits: R01 to R52.
  for (int k = 1; k <= 52; ++k) store.rep("R" + std::to_string(100 + k).substr(1), "Rep");
  ReportSelection& s = selection();
  ASSERT_TRUE(s.build_lists(50));
  // The empty entry 0 plus the limit of 50.
  EXPECT_EQ(s.REP_LIST.size(), 51u);
}

TEST_F(ReportSelectionTest, AStoredPasswordThatDoesNotDecodeMatchesNothing) {
  EXPECT_EQ(clerk_key(scramble_password("SMITHSON", kDefaultPasswordKey), kDefaultPasswordKey), "SMITHS");
  EXPECT_EQ(clerk_key(std::string(12, '\0'), kDefaultPasswordKey), "");
  EXPECT_EQ(clerk_key("short", kDefaultPasswordKey), "");
}

}  // namespace
}  // namespace orv
