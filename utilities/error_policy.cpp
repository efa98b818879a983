#include "utilities/error_policy.h"

#include "shared/basic/print_template.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

constexpr double kSecondsPerDay = 24 * 3600.0;

// The handler's text of a device error, "" for the others.
std::string_view device_text(int number) {
  switch (number) {
    case dos::kDeviceTimeout: return "Device timeout";
    case dos::kDeviceFault: return "Device fault";
    case dos::kOutOfPaper: return "Out of paper";
    case dos::kDeviceUnavailable: return "Device unavailable";
    case dos::kDiskNotReady: return "Disk not ready";
    default: return "";
  }
}

// What the screen looked like before the handler wrote on it.
struct ScreenState {
  explicit ScreenState(dos::Screen& s)
      : screen(s), row(s.row()), column(s.column()), visible(s.cursor_visible()),
        foreground(s.foreground()), background(s.background()) {
    SPGETBKG(screen, dos::kScreenRows, 1, dos::kScreenRows, dos::kScreenColumns, last_row);
  }
  void put_back() const {
    SPPUTBKG(screen, dos::kScreenRows, 1, last_row);
    screen.color(foreground, background);
    screen.locate(row, column);
    screen.show_cursor(visible);
  }
  dos::Screen& screen;
  int row, column;
  bool visible;
  int foreground, background;
  std::string last_row;
};

}  // namespace

std::string in_line_text(std::string_view text, int statement) {
  return std::string(text) + print_using(" in line #####. ", {int32_t{statement}});
}

dos::Resume ErrorPolicy::on_error(const dos::Error& error, int statement) {
  const int number = error.number();
  if (const std::string_view text = device_text(number); !text.empty()) {
    return ask_to_wait(in_line_text(text, statement));
  }
  if (dos::is_locked_file(error)) return locked_file(number, statement);
  return report_and_end(number, statement);
}

double ErrorPolicy::seconds_since_window_opened() {
  double passed = clock_.seconds_since_midnight() - window_opened_at_;
  if (passed < 0) passed += kSecondsPerDay;  // the window spans midnight
  return passed;
}

dos::Resume ErrorPolicy::locked_file(int number, int statement) {
  if (!window_open_) {
    window_open_ = true;
    window_opened_at_ = clock_.seconds_since_midnight();
  }
  if (block_.FILE_WAIT_SECONDS == 0) block_.FILE_WAIT_SECONDS = kDefaultWaitSeconds;
  if (seconds_since_window_opened() < block_.FILE_WAIT_SECONDS) {
    // The terminal shows the screen only when the keyboard is read; while
    // the station waits it shows what the program last wrote (an answered
    // question erased, a "Please wait" line), not the screen before.
    screen_.present();
    clock_.pause(kRetryTick);
    return dos::Resume::kRetry;
  }
  window_open_ = false;
  return ask_to_wait(in_line_text(number == dos::kPermissionDenied ? "Permission denied" : "File is in use", statement));
}

void ErrorPolicy::clear_row_25() {
  screen_.locate(dos::kScreenRows, 1);
  screen_.print(std::string(79, ' '));
}

dos::Resume ErrorPolicy::ask_to_wait(const std::string& text) {
  const ScreenState before(screen_);
  screen_.beep();
  clear_row_25();
  screen_.color(block_.COLOUR_HINT);
  screen_.locate(dos::kScreenRows, 6);
  screen_.show_cursor(true);
  screen_.print(text + "Do you wish to wait?");
  std::string key = keys_.read_key();
  while (key != "Y" && key != "y" && key != "N" && key != "n") key = keys_.read_key();
  screen_.show_cursor(false);
  clear_row_25();
  // N gives up: the top program starts with every file closed, though a
  // printer that fails keeps what it was to send (a report held to the end
  // of its scan), which is then not printed.
  if (key == "N" || key == "n") control_.run(dos::ProgramControl::kTopProgram);
  before.put_back();
  return dos::Resume::kRetry;
}

dos::Resume ErrorPolicy::report_and_end(int number, int statement) {
  screen_.beep();
  clear_row_25();
  screen_.color(block_.COLOUR_HINT);
  screen_.print_line();
  screen_.print_line(block_.COMPANY_NAME);
  screen_.print_line(print_using("Error code ##", {int32_t{number}}) + in_line_text("", statement));
  return dos::Resume::kLeave;
}

}  // namespace orv
