// The framing of every print job on channel 99 around the destination that
// SPREADY opened: SPSPOOL marks the start and the end of a job and resets an
// HP LaserJet 4 at the end, SPTITLE prints a centred report title, SPTOF
// ends a page by filling it with empty lines (never a form feed). ReportJob
// is the calling sequence of a report around them.
//
// The routines read the shared block and write none of it. Each output is
// one numbered statement of the library (a page fill one statement per line,
// so a retry after a printer error goes on where the printer stopped) and is
// answered by the handler armed at the time: the caller's own, or SPREADY's
// while it prints the test page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_table.h"
#include "platform/statement.h"
#include "printing/print_output.h"

namespace orv {

// SPSPOOL(SPARE_1, SPARE_2, JOB_START): JOB_START -1 marks the start of a
// job (before SPREADY) and sends nothing; any other value marks its end, at
// which PRINTER_TYPE 8 with SCREEN_REPORT 0 gets 1B 45 with no line end, and
// channel 99 is closed (the printer's refusal is the caller's statement
// error, not SPCLOSE's). SPARE_1 and SPARE_2 are not read (callers pass 1
// and SPOOL_ARGUMENT).
void SPSPOOL(PrintOutput& out, int16_t SPARE_1, int16_t SPARE_2, int16_t JOB_START);

// Closes a print job's channel as the statement, which is where a printer
// takes or refuses the job. A refusal that leaves the channel open (bytes
// held back that the device did not take) sends them when the statement is
// tried again; one that leaves it closed (a print program that failed with
// the job) has lost the job, and every retry fails the same way, so that
// waiting never reports a job as printed that no printer has.
void close_print_job(dos::Statements& statements, dos::FileTable& files, int statement, int channel);

// SPTITLE(TITLE, WIDTH, CONDENSED): one title line centred on a report of
// WIDTH columns, at column (WIDTH - n) / 2 + 1 rounded half to even (column
// 1 when the title is too wide), n its printed width, reached with blanks
// before any control string. Up to 80 columns the title is plain; wider, it
// is printed condensed-expanded (CONDENSED not 0) or expanded (CONDENSED 0)
// at twice its width, or letter-spaced when that control string is empty.
void SPTITLE(PrintOutput& out, const std::string& TITLE, int16_t WIDTH, int16_t CONDENSED);

// SPTOF(PAGE, LINE): PAGE + 1; when LINE is above 0 and the output is not
// the screen-report file, empty lines for LINE + 1 .. PAGE_LENGTH and LINE
// = 0; otherwise nothing is sent and LINE stays.
void SPTOF(PrintOutput& out, int16_t& PAGE, int16_t& LINE);

// One report from its start to its end, in the order every report program
// follows:
//   ReportJob job(out, FORM_REPORTS, 132);  // SPSPOOL start, SPREADY(1, -1,
//                                           // form, 23), CONDENSED_ON when
//                                           // wider than 80 and WIDE_CONDENSED
//   job.new_page();                         // SPTOF: ends the page before
//   job.title("DAILY RECEIPTS");            // SPTITLE, one line counted
//   if (!job.fits(3)) { job.new_page(); ... }
//   job.line(4510, text);                   // the caller's numbered statement
//   job.finish();                           // SPTOF, CONDENSED_OFF, SPSPOOL end
// then the program closes its files (SPCLOSE) and hands over to MOTZ when
// to_screen(), else to its usual next program. SPREADY may leave the
// program from the constructor by a hand-over.
class ReportJob {
 public:
  ReportJob(PrintOutput& out, int16_t form_no, int16_t width, int16_t prompt_row = 23);

  // SPTOF(page, line): fills the page in progress (nothing before the first
  // line) and counts a new page.
  void new_page();
  // SPTITLE(text, width, WIDE_CONDENSED); counts one line.
  void title(const std::string& text);
  // Body output as the caller's statement number: line() ends the line and
  // counts it; print() sends text with no line end and counts nothing.
  void line(int statement, const std::string& text);
  void print(int statement, const std::string& text);
  // True when lines more lines still fit on the page (PAGE_LENGTH).
  bool fits(int lines) const;
  // The end of the job: the last page filled, CONDENSED_OFF when the start
  // sent CONDENSED_ON, SPSPOOL end (which closes channel 99).
  void finish();

  bool to_screen() const;  // SCREEN_REPORT set: hand over to MOTZ
  int16_t page() const { return page_; }
  int16_t line_count() const { return line_; }
  int16_t width() const { return width_; }

 private:
  PrintOutput& out_;
  int16_t width_;
  bool condensed_ = false;
  int16_t page_ = 0;
  int16_t line_ = 0;
};

}  // namespace orv
