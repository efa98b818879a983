#include "printing/print_job.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "printing/printing_test_support.h"
#include "printing/statement_numbers.h"

namespace orv {
namespace {

class PrintJobTest : public test::PrintingTest {
 protected:
  // Channel 99 on LPT1, as SPREADY leaves it for a printer of type.
  void open_printer(int16_t type) {
    block.PRINTER_TYPE = type;
    ControlStrings strings;
    if (table_control_strings(type, strings)) set_block_control_strings(block, strings);
    m.files.open(kPrintChannel, "LPT1:", dos::FileMode::kOutput);
    m.files.set_width(kPrintChannel, 255);
  }
};

TEST_F(PrintJobTest, SptofFillsThePageWithEmptyLines) {
  struct Case {
    int16_t line, page_length, screen_report;
    int16_t line_after;
    int lines_sent;
  };
  const Case cases[] = {
      {0, 66, 0, 0, 0},     // nothing printed on the page yet
      {10, 66, 0, 0, 56},   // lines 11-66
      {65, 66, 0, 0, 1},
      {66, 66, 0, 0, 0},    // already at the end
      {70, 66, 0, 0, 0},    // past it
      {10, 32000, -1, 10, 0},  // the screen-report file runs as one page
  };
  open_printer(PRN_EPSON);
  for (const Case& c : cases) {
    const size_t before = sent().size();
    block.PAGE_LENGTH = c.page_length;
    block.SCREEN_REPORT = c.screen_report;
    int16_t page = 4, line = c.line;
    SPTOF(out, page, line);
    EXPECT_EQ(page, 5) << "line " << c.line;
    EXPECT_EQ(line, c.line_after) << "line " << c.line;
    std::string expected;
    for (int i = 0; i < c.lines_sent; ++i) expected += "\r\n";
    EXPECT_EQ(sent().substr(before), expected) << "line " << c.line;
  }
}

TEST_F(PrintJobTest, SptitleCentresOnTheReportWidth) {
  struct Case {
    int16_t type;
    const char* title;
    int16_t width, condensed;
    std::string line;
  };
  const Case cases[] = {
      {PRN_EPSON, "ABCD", 80, 0, std::string(38, ' ') + "ABCD\r\n"},
      // (80 - 3) / 2 + 1 = 39.5: the half goes to the even column 40
      {PRN_EPSON, "ABC", 80, 0, std::string(39, ' ') + "ABC\r\n"},
      // (80 - 5) / 2 + 1 = 38.5 -> 38
      {PRN_EPSON, "ABCDE", 80, -1, std::string(37, ' ') + "ABCDE\r\n"},
      // wider than 80: expanded, twice as wide, the blanks before the control string
      {PRN_EPSON, "ABCD", 81, 0, std::string(37, ' ') + "\x0e" "ABCD\x14\r\n"},
      {PRN_HP_LASERJET4, "ABCD", 132, -1, std::string(62, ' ') + "\x1b(s8H" "ABCD\x1b&k2S\r\n"},
      // no expanded string: letter-spaced, the last blank dropped
      {PRN_SANYO_LX, "ABC", 132, 0, std::string(63, ' ') + "A B C\r\n"},
      {PRN_WORD_PROCESSING, "ABC", 132, -1, std::string(63, ' ') + "A B C\r\n"},
      // too wide for the report: column 1
      {PRN_EPSON, "A TITLE LONGER THAN TEN", 10, 0, "A TITLE LONGER THAN TEN\r\n"},
  };
  for (const Case& c : cases) {
    m.files.close(kPrintChannel);
    open_printer(c.type);
    const size_t before = sent().size();
    SPTITLE(out, c.title, c.width, c.condensed);
    EXPECT_EQ(sent().substr(before), c.line) << c.title << " on " << c.width << " columns, type " << c.type;
  }
}

TEST_F(PrintJobTest, SpspoolResetsOnlyALaserJet4AtTheEndOfAPrinterJob) {
  struct Case {
    int16_t type, screen_report, job_start;
    const char* bytes;
  };
  const Case cases[] = {
      {PRN_HP_LASERJET4, 0, 0, "\x1b\x45"},
      {PRN_HP_LASERJET4, 0, 1, "\x1b\x45"},
      {PRN_HP_LASERJET4, 0, -1, ""},
      {PRN_HP_LASERJET4, -1, 0, ""},
      {PRN_HP_LASERJET2, 0, 0, ""},
      {PRN_EPSON, 0, 0, ""},
  };
  for (const Case& c : cases) {
    m.files.close(kPrintChannel);
    open_printer(PRN_EPSON);
    block.PRINTER_TYPE = c.type;
    block.SCREEN_REPORT = c.screen_report;
    const size_t before = sent().size();
    SPSPOOL(out, 1, 0, c.job_start);
    EXPECT_EQ(sent().substr(before), c.bytes) << "type " << c.type << ", job start " << c.job_start;
    // The end of a job hands it to the printer: channel 99 is closed.
    EXPECT_EQ(m.files.is_open(kPrintChannel), c.job_start == -1) << "type " << c.type << ", job start " << c.job_start;
  }
}

// A printer that refuses the job when it is handed over (a print program
// ending in failure) is the caller's statement error, answered by its
// handler, not a failure of the files' closing that ends the program.
// The job's end is where the printer takes it or refuses it, answered by
// the handler. A print program that failed with the job has lost it: every
// retry fails again (waiting never reports it printed), until the user
// gives up. Bytes held back that the printer did not take are still there:
// a retry sends them, once.
TEST_F(PrintJobTest, APrinterRefusingTheJobAtItsEndIsAnsweredByTheHandler) {
  class RetryTwice : public dos::ErrorHandler {
   public:
    dos::Resume on_error(const dos::Error& error, int statement) override {
      failures.emplace_back(error.number(), statement);
      return failures.size() <= 2 ? dos::Resume::kRetry : dos::Resume::kNext;
    }
    std::vector<std::pair<int, int>> failures;
  };
  const std::pair<int, int> refused{dos::kDeviceFault, print_statements::kJobEndClose};
  {
    SCOPED_TRACE("the job lost with the print program");
    RetryTwice handler;
    statements.arm(&handler);
    open_printer(PRN_EPSON);
    m.devices.fail_closes("LPT1", dos::kDeviceFault);
    SPSPOOL(out, 1, 0, 0);
    EXPECT_EQ(handler.failures, (std::vector<std::pair<int, int>>{refused, refused, refused}));
    EXPECT_FALSE(m.files.is_open(kPrintChannel));
  }
  {
    SCOPED_TRACE("held bytes the printer did not take");
    RetryTwice handler;
    statements.arm(&handler);
    open_printer(PRN_EPSON);
    m.files.hold_output(kPrintChannel);
    m.files.print_line(kPrintChannel, "Receipts Reconciliation");
    const size_t before = sent().size();
    m.devices.fail_writes("LPT1", dos::kDeviceFault);
    SPSPOOL(out, 1, 0, 0);
    EXPECT_EQ(handler.failures, (std::vector<std::pair<int, int>>{refused}));
    EXPECT_EQ(sent().substr(before), "Receipts Reconciliation\r\n");
    EXPECT_FALSE(m.files.is_open(kPrintChannel));
  }
}

TEST_F(PrintJobTest, AFailedPageFillGoesOnWhereThePrinterStopped) {
  open_printer(PRN_EPSON);
  block.PAGE_LENGTH = 5;
  caller.answer = dos::Resume::kRetry;
  m.devices.fail_writes("LPT1", dos::kOutOfPaper);
  int16_t page = 0, line = 2;
  SPTOF(out, page, line);
  EXPECT_EQ(sent(), "\r\n\r\n\r\n");
  ASSERT_EQ(caller.failures.size(), 1u);
  EXPECT_EQ(caller.failures[0], std::make_pair(int{dos::kOutOfPaper}, print_statements::kSptofLine));
}

TEST_F(PrintJobTest, AWideReportIsFramedCondensed) {
  struct Case {
    int16_t type;
    std::string start, end;
  };
  const Case cases[] = {
      {PRN_EPSON, "\x0f", "\x12"},
      {PRN_HP_LASERJET4, "\x1b\x45\x1b&k2S", "\x1b(s10H\x1b\x45"},
  };
  for (const Case& c : cases) {
    m.files.close(kPrintChannel);
    const size_t before = sent().size();
    set_form_printer(block, FORM_REPORTS, {c.type, 1});
    block.WIDE_CONDENSED = -1;
    block.PAGE_LENGTH = 6;
    m.keys.type(" ");
    const dos::Ending ending = dos::run_in_process([&] {
      ReportJob job(out, FORM_REPORTS, 132);
      job.new_page();
      job.title("SALES");
      job.line(4000, "BODY");
      EXPECT_TRUE(job.fits(4));
      EXPECT_FALSE(job.fits(5));
      job.finish();
      EXPECT_FALSE(job.to_screen());
      EXPECT_EQ(job.page(), 2);
    });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
    const std::string printed = sent().substr(before);
    const std::string title_line = std::string(61, ' ') + block.CONDEXP_ON + "SALES" + block.CONDEXP_OFF + "\r\n";
    EXPECT_EQ(printed, c.start + title_line + "BODY\r\n" + "\r\n\r\n\r\n\r\n" + c.end) << "type " << c.type;
  }
}

TEST_F(PrintJobTest, AReportToTheScreenRunsAsOnePageWithoutControlStrings) {
  set_form_printer(block, FORM_REPORTS, {PRN_SCREEN, 1});
  block.WIDE_CONDENSED = -1;
  const dos::Ending ending = dos::run_in_process([&] {
    ReportJob job(out, FORM_REPORTS, 132);
    job.new_page();
    job.title("SALES");
    job.line(4000, "BODY");
    job.finish();
    EXPECT_TRUE(job.to_screen());
  });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
  m.files.close(kPrintChannel);
  EXPECT_EQ(m.folder.read("SCREEN.REP"), std::string(61, ' ') + "S A L E S\r\nBODY\r\n");
  EXPECT_EQ(sent(), "");
}

}  // namespace
}  // namespace orv
