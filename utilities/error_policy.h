// The common part of every program's error handler: what a run-time failure
// of a numbered statement becomes when the program's own cases have not
// taken it.
//   24, 25, 27, 68, 71 (device errors): row 25 says what failed and in which
//       line, "Do you wish to wait?"; Y retries the statement, N starts
//       ORVANTIS afresh.
//   70, 75 (a file locked by another station): retried silently, without a
//       bell or any text, for FILE_WAIT_SECONDS seconds (20 written into the
//       shared block when it is 0), pausing a short tick on the clock between
//       tries; then the question as above. The wait window has its own flag,
//       so a window across midnight still lasts FILE_WAIT_SECONDS; it closes
//       when it runs out (Y then opens a fresh one) and when a statement
//       completes, so that every new lock gets its full silent wait.
//       A 75 that no wait mends (a folder in a data file's place, a file
//       open read-only) is reported as any other error.
//   any other error: the company name and "Error code ## in line #####. ",
//       and the program ends.
// Only Y, y, N and n answer the question; other keys are ignored. After a Y
// the screen's colours, cursor and row 25 are as they were.
#pragma once

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/keyboard.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"

namespace orv {

class ErrorPolicy {
 public:
  // The wait written into FILE_WAIT_SECONDS when it is 0.
  static constexpr int kDefaultWaitSeconds = 20;
  // The pause between two silent tries of a locked file.
  static constexpr double kRetryTick = 0.1;

  ErrorPolicy(dos::Screen& screen, dos::Keyboard& keys, dos::Clock& clock, dos::ProgramControl& control,
              SharedBlock& block)
      : screen_(screen), keys_(keys), clock_(clock), control_(control), block_(block) {}

  // Retry or leave; N at the question starts ORVANTIS (throws HandOver).
  dos::Resume on_error(const dos::Error& error, int statement);

  // A statement ran to its end: a lock it waited for is gone.
  void statement_completed() { window_open_ = false; }
  bool wait_window_open() const { return window_open_; }

 private:
  dos::Resume locked_file(int number, int statement);
  dos::Resume ask_to_wait(const std::string& text);
  dos::Resume report_and_end(int number, int statement);
  void clear_row_25();
  double seconds_since_window_opened();

  dos::Screen& screen_;
  dos::Keyboard& keys_;
  dos::Clock& clock_;
  dos::ProgramControl& control_;
  SharedBlock& block_;
  bool window_open_ = false;
  double window_opened_at_ = 0;  // seconds since midnight
};

// The text of a failure in line statement, as the handlers show it:
// text + " in line #####. " with the number right-aligned in five places.
std::string in_line_text(std::string_view text, int statement);

}  // namespace orv
