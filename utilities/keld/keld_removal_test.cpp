// KELD started with the entry code SALK: the warning screen, the cut-off
// date and the question in front of the removal of posted invoices.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_table.h"
#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

class KeldRemovalTest : public test::KeldTest {
 protected:
  KeldRemovalTest() {
    block.CALLER_NAME = "SALK0702";
    test::standard_store(store);
    for (const char* invoice : {"901", "902"}) {
      test::Transaction& t = store.transaction('S', invoice, "961201");
      psbdy::HDR_POSTED.set(t.header, "Y");
      t.item("WIDGET", "Widget, blue", 1, 9.99);
      t.payment(TENDER_CODE::CASH, 9.99);
    }
    store.write(tm.files);
    body = tm.folder.read("PSBDY.RND");
    details = tm.folder.read("PSHDR.RND");
  }
  bool unchanged() const { return tm.folder.read("PSBDY.RND") == body && tm.folder.read("PSHDR.RND") == details; }

  std::string body, details;
};

TEST_F(KeldRemovalTest, WarnsAndLeavesEverythingOnF10) {
  std::string warning;
  tm.keys.on_read([&] {
    if (warning.empty()) warning = tm.screen_text();
  });
  const dos::Ending ending = run_on_written_store("{F10}");
  test::expect_golden("keld_removal_warning.txt", warning);
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_TRUE(unchanged());
}

// A cut-off after the accounting date is refused and the date asked again;
// N at the question removes nothing.
TEST_F(KeldRemovalTest, ACutOffAfterTheAccountingDateIsRefusedAndNRemovesNothing) {
  const int beeps = tm.screen.beeps();
  const dos::Ending ending = run_on_written_store("{TAB}120796{TAB}120596N");
  EXPECT_GT(tm.screen.beeps(), beeps);
  EXPECT_TRUE(showed("Are you sure you want to continue"));
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "SALK0702");
  EXPECT_TRUE(unchanged());
}

TEST_F(KeldRemovalTest, RemovesThePostedInvoicesAndReturnsToTheMenu) {
  const dos::Ending ending = run_on_written_store("{ENTER}Y");
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(trimmed(tm.row_text(24)), "Returning to point of sale menu. Please wait ...");
  const std::string now = tm.folder.read("PSBDY.RND");
  EXPECT_EQ(now.size(), body.size() - 6 * 128);
  EXPECT_EQ(now.find("   901"), std::string::npos);
}

// Another station holding PSBDY open: the silent wait, with the question
// answered and the body pass's line shown, then the wait's question; N
// starts ORVANTIS afresh and nothing is changed.
TEST_F(KeldRemovalTest, AFileOpenAtAnotherStationIsWaitedForAndNChangesNothing) {
  auto other = tm.second_station();
  other->files().open(1, "PSBDY.RND", dos::FileMode::kRandom, 128);
  std::string row_24_while_waiting;
  tm.keys.on_read([&] {
    note_bottom_rows();
    if (tm.row_text(25).find("Do you wish to wait?") != std::string::npos) row_24_while_waiting = trimmed(tm.row_text(24));
  });
  const dos::Ending ending = run_on_written_store("{ENTER}YN");
  EXPECT_EQ(row_24_while_waiting, "Removing posted invoices from body file. Please wait ...");
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_TRUE(showed("Are you sure you want to continue"));
  EXPECT_TRUE(showed("File is in use in line 36100. Do you wish to wait?"));
  EXPECT_TRUE(unchanged());
}

}  // namespace
}  // namespace orv
