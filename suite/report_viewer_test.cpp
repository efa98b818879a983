/*
 * Checks the line splitting directly, and the viewer by running it on typed keys, with and without
 * a SCREEN.REP. Each run queues its keys first, and a hook on key reading looks at the screen just
 * before each key acts, so snapshot k, counted from 0, is the screen after k keys. The ending then
 * tells which program gets control and with what block.
 */
#include "suite/report_viewer.h"

#include "suite/suite_test_support.h"

namespace orv {
namespace {

TEST(ReportLines, ControlBytesAreBlanksAndAFormFeedStartsALine) {
  // The literal is split after \x1b because E is a hex digit and would join the escape. The LF and
  // the form feed each start a line, hence the empty one.
  EXPECT_EQ(report_lines("TITLE\r\n\x1b" "Eline 2\r\n\fPage 2\r\n"),
            (std::vector<std::string>{"TITLE", " Eline 2", "", "Page 2"}));
  EXPECT_TRUE(report_lines("").empty());
}

class ReportViewerTest : public test::StandInTest {
 protected:
  ReportViewerTest() {
    install("MOTZ0702.EXE");
    present("MENU0702");
    present("GRAX0702");
  }
  dos::Ending run(const std::string& keys_typed) {
    keys.type(keys_typed);
    ReportViewer viewer(tm.machine, block);
    return dos::run_in_process([&] { viewer.run(); });
  }
};

TEST_F(ReportViewerTest, PagesThroughTheReportAndReturnsToTheCaller) {
  std::string report;
  for (int k = 1; k <= 30; ++k) report += "Report line " + std::to_string(k) + "\r\n";
  folder.write("SCREEN.REP", report);
  block.CALLER_NAME = "GRAX0702";
  std::vector<std::string> pages;
  keys.on_read([&] { pages.push_back(tm.row_text(kFirstBodyRow) + "|" + tm.row_text(23)); });
  const dos::Ending ending = run("{PGDN}{PGDN}{PGUP}{ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "GRAX0702");
  EXPECT_EQ(handed_block(ending, BlockForm::kLong).CALLER_NAME, "GRAX0702");
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_NE(pages[0].find("Report line 1 "), std::string::npos);
  EXPECT_NE(pages[0].find("Page 1 of 2"), std::string::npos);
  EXPECT_NE(pages[1].find("Report line 19 "), std::string::npos);
  EXPECT_EQ(pages[2], pages[1]);  // the last page stays
  EXPECT_EQ(pages[3], pages[0]);
}

// Right moves across a wide report no further than shows the end of its
// widest line, so the screen never goes blank; Left then comes back.
TEST_F(ReportViewerTest, RightStopsAtTheEndOfTheWidestLine) {
  folder.write("SCREEN.REP", "Heading\r\n" + std::string(100, '-') + "END\r\n");
  std::vector<std::string> rows;
  keys.on_read([&] { rows.push_back(tm.row_text(kFirstBodyRow + 1)); });
  // The line is 103 wide and 76 show, so the start column runs 0, 20, 27, 27, 27, 7; END, at
  // offsets 100 to 102, is in view only from 27.
  run("{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}{ESC}");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[1].find("END"), std::string::npos);  // 20 columns across
  for (size_t k = 2; k <= 4; ++k) EXPECT_NE(rows[k].find("END"), std::string::npos) << k;
  EXPECT_EQ(rows[4], rows[2]);
  EXPECT_EQ(rows[5].find("END"), std::string::npos);  // 20 columns back
}

TEST_F(ReportViewerTest, NoReportIsSaidAndAnEntryCodeReturnsToTheMenu) {
  block.CALLER_NAME = "PIXO0702";
  bool told = false;
  keys.on_read([&] { told = told || screen_text().find("There is no screen report to show.") != std::string::npos; });
  // The one key answers the message, which is on the screen while the key is read.
  const dos::Ending ending = run(" ");
  EXPECT_TRUE(told);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed_block(ending, BlockForm::kLong).CALLER_NAME, "PIXO0702");
}

}  // namespace
}  // namespace orv
