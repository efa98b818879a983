#include "printing/print_job.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "printing/printer.h"
#include "printing/statement_numbers.h"
#include "shared/basic/basic_text.h"

namespace orv {

namespace {

namespace st = print_statements;

void send(PrintOutput& out, int statement, const std::string& bytes) {
  out.statements.stmt(statement, [&] { out.machine.files.print(kPrintChannel, bytes); });
}

void send_line(PrintOutput& out, int statement, const std::string& text) {
  out.statements.stmt(statement, [&] { out.machine.files.print_line(kPrintChannel, text); });
}

// Each character followed by one blank, the last blank dropped, appended.
void append_letter_spaced(std::string& to, const std::string& title) {
  if (title.empty()) return;
  const size_t at = to.size();
  to.resize(at + 2 * title.size() - 1, ' ');
  for (size_t i = 0; i < title.size(); ++i) to[at + 2 * i] = title[i];
}

}  // namespace

void SPSPOOL(PrintOutput& out, int16_t, int16_t, int16_t JOB_START) {
  if (JOB_START == -1) return;
  if (out.block.PRINTER_TYPE == PRN_HP_LASERJET4 && out.block.SCREEN_REPORT == 0) send(out, st::kSpspool, "\x1b\x45");
  // The job's bytes go to the printer here, under a statement, so that a
  // printer that refuses them (a print program that fails, a full disk) is
  // answered by the handler; left to SPCLOSE, no statement could answer it
  // and the program would end.
  close_print_job(out.statements, out.machine.files, st::kJobEndClose, kPrintChannel);
}

void close_print_job(dos::Statements& statements, dos::FileTable& files, int statement, int channel) {
  int refused = 0;  // the error of a refusal that closed the channel
  statements.stmt(statement, [&] {
    if (refused != 0) throw dos::Error(refused, "the printer refused the job; it was not printed");
    try {
      files.close(channel);
    } catch (const dos::Error& e) {
      if (!files.is_open(channel)) refused = e.number();
      throw;
    }
  });
}

void SPTITLE(PrintOutput& out, const std::string& TITLE, int16_t WIDTH, int16_t CONDENSED) {
  const SharedBlock& b = out.block;
  const std::string& on = CONDENSED != 0 ? b.CONDEXP_ON : b.EXPANDED_ON;
  const std::string& off = CONDENSED != 0 ? b.CONDEXP_OFF : b.EXPANDED_OFF;
  const bool wide = WIDTH > 80;
  const bool spaced = wide && on.empty();
  // The width it prints: twice its characters expanded, each character and
  // a blank between two letter-spaced.
  const int n = static_cast<int>(TITLE.size());
  const int printed = !wide ? n : !spaced ? 2 * n : std::max(2 * n - 1, 0);
  // (WIDTH - n) / 2 + 1, a half to the even column; a title too wide for the
  // report starts in column 1. The line is built in one text: blanks, then
  // the title as it prints.
  const int column = std::max(round_half_even_quotient(WIDTH - printed + 2, 2), 1);
  std::string line(static_cast<size_t>(column - 1), ' ');
  if (spaced) {
    append_letter_spaced(line, TITLE);
  } else if (wide) {
    line.append(on).append(TITLE).append(off);
  } else {
    line += TITLE;
  }
  send_line(out, st::kSptitle, line);
}

void SPTOF(PrintOutput& out, int16_t& PAGE, int16_t& LINE) {
  ++PAGE;
  if (LINE <= 0 || out.block.SCREEN_REPORT != 0) return;
  for (int line = LINE + 1; line <= out.block.PAGE_LENGTH; ++line) send_line(out, st::kSptofLine, "");
  LINE = 0;
}

ReportJob::ReportJob(PrintOutput& out, int16_t form_no, int16_t width, int16_t prompt_row)
    : out_(out), width_(width) {
  SPSPOOL(out_, 1, out_.block.SPOOL_ARGUMENT, -1);
  SPREADY(out_, 1, -1, form_no, prompt_row);
  if (width_ > 80 && out_.block.WIDE_CONDENSED != 0) {
    send(out_, st::kReportCondensed, out_.block.CONDENSED_ON);
    condensed_ = true;
  }
}

void ReportJob::new_page() { SPTOF(out_, page_, line_); }

void ReportJob::title(const std::string& text) {
  SPTITLE(out_, text, width_, out_.block.WIDE_CONDENSED);
  ++line_;
}

void ReportJob::line(int statement, const std::string& text) {
  send_line(out_, statement, text);
  ++line_;
}

void ReportJob::print(int statement, const std::string& text) { send(out_, statement, text); }

bool ReportJob::fits(int lines) const { return line_ + lines <= out_.block.PAGE_LENGTH; }

void ReportJob::finish() {
  SPTOF(out_, page_, line_);
  if (condensed_) send(out_, st::kReportCondensed, out_.block.CONDENSED_OFF);
  SPSPOOL(out_, 1, out_.block.SPOOL_ARGUMENT, 0);
}

bool ReportJob::to_screen() const { return out_.block.SCREEN_REPORT != 0; }

}  // namespace orv
