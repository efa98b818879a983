#include "printing/report_line.h"

#include <gtest/gtest.h>

#include "printing/print_output.h"
#include "printing/printing_test_support.h"

namespace orv {
namespace {

TEST(CardReference, OnlyTheLastFourCharactersShow) {
  EXPECT_EQ(masked("  4111111111111111 "), "************1111");
  EXPECT_EQ(masked("1234"), "1234");
  EXPECT_EQ(masked("12"), "12");
  EXPECT_EQ(masked(""), "");
}

class ReportLineTest : public test::PrintingTest {};

// A column of the printed line lies past the control bytes sent on it; a
// new line starts with none.
TEST_F(ReportLineTest, ColumnsArePastTheControlBytesOfTheLine) {
  m.files.open(kPrintChannel, "LPT1:", dos::FileMode::kOutput);
  m.files.set_width(kPrintChannel, 255);
  ReportLine line(m.files, statements, 3000);
  line.send_control("\x1B\x0F");
  line.print_text("AB");
  line.tab_to(6);
  line.print_line("C");
  line.print_text("D");
  line.tab_to(3);
  line.print_line("E");
  m.files.close(kPrintChannel);
  EXPECT_EQ(sent(), "\x1B\x0F" "AB   C\r\nD E\r\n");
}

// The printer's opening bytes (a LaserJet 4's reset) stand on the report's
// first line, and a control string may hold a line feed (a LaserJet II's
// condensed), which leaves the head in its column: neither takes a column
// of the printed line.
TEST_F(ReportLineTest, OpeningBytesAndALineFeedInAControlStringTakeNoColumn) {
  m.files.open(kPrintChannel, "LPT1:", dos::FileMode::kOutput);
  m.files.set_width(kPrintChannel, 255);
  ReportLine line(m.files, statements, 3000);
  m.files.print(kPrintChannel, "\x1B\x45");
  line.job_opened();
  line.send_control("\x1B&k2S\n");
  line.print_text("AB");
  line.tab_to(6);
  line.print_line("C");
  m.files.close(kPrintChannel);
  EXPECT_EQ(sent(), "\x1B\x45\x1B&k2S\nAB   C\r\n");
}

}  // namespace
}  // namespace orv
