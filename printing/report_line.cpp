/*
 * Keeps a count of the columns control strings take on the channel's current line; a line end
 * clears it, and tab_to adds it to the column asked for.
 */
#include "printing/report_line.h"

#include "printing/print_output.h"
#include "shared/basic/basic_text.h"

namespace orv {

std::string masked(const std::string& reference) {
  std::string t = trim_text(reference);
  // Written as i + 4 because size() - 4 would wrap for shorter references.
  for (size_t i = 0; i + 4 < t.size(); ++i) t[i] = '*';
  return t;
}

void ReportLine::print_text(const std::string& text) {
  statements_.stmt(statement_, [&] { files_.print(kPrintChannel, text); });
}

void ReportLine::print_line(const std::string& text) {
  statements_.stmt(statement_, [&] { files_.print_line(kPrintChannel, text); });
  control_bytes_ = 0;
}

void ReportLine::send_control(const std::string& control) {
  const int before = files_.column(kPrintChannel);
  print_text(control);
  // The change can be negative: from column 3, a control string ending in a line feed leaves
  // column 1, taking the count from 2 to 0.
  control_bytes_ += files_.column(kPrintChannel) - before;
}

void ReportLine::job_opened() { control_bytes_ = files_.column(kPrintChannel) - 1; }

void ReportLine::hold() {
  files_.hold_output(kPrintChannel);
  held_control_bytes_ = control_bytes_;
}

void ReportLine::send_held() {
  statements_.stmt(statement_, [&] { files_.release_output(kPrintChannel); });
}

void ReportLine::drop_held() {
  files_.drop_held_output(kPrintChannel);
  control_bytes_ = held_control_bytes_;
}

void ReportLine::tab_to(int column) {
  // At column 9 with 2 control bytes, tab_to(6) wraps, so it must ask for 6, not 8.
  if (files_.column(kPrintChannel) > column + control_bytes_) control_bytes_ = 0;
  statements_.stmt(statement_, [&] { files_.tab(kPrintChannel, column + control_bytes_); });
}

}  // namespace orv
