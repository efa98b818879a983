/*
 * Reads SCREEN.REP whole into memory, splits it into lines and moves a window over them by pages
 * and columns as keys come in. job() draws the frame and calls read_report(), which closes the
 * file before the first page is shown; from then on show_page() draws from lines_ alone. The
 * paging needs at least one line, which a true answer from read_report() promises. With or without
 * a report, job() ends in orderly_exit().
 */
#include "suite/report_viewer.h"

#include <algorithm>

#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "shared/entry/file_closing.h"

namespace orv {

namespace {

constexpr int kReportFile = 1;
constexpr int kOpenReportStatement = 100;
constexpr int kReadReportStatement = 110;

}  // namespace

FrameTable motz_frame() { return {"MOTZ", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS"}}; }

std::vector<std::string> report_lines(const std::string& text) {
  // One line is open from the start, so back() is valid; a last line still empty at the end is
  // dropped, so "A\r\n" gives one line and empty text none.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || c == '\f') {
      lines.emplace_back();
    } else if (c == '\r') {
      // The LF of a CR LF makes the break, so the pair counts once; a CR before any other byte
      // breaks by itself.
      if (i + 1 < text.size() && text[i + 1] != '\n') lines.emplace_back();
    } else {
      lines.back() += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

bool ReportViewer::read_report() {
  dos::FileTable& files = machine().files;
  if (files.find("SCREEN.REP").empty()) return false;
  if (!stmt(kOpenReportStatement, [&] { files.open(kReportFile, "SCREEN.REP", dos::FileMode::kBinary); }))
    return false;
  std::string text;
  stmt(kReadReportStatement, [&] {
    const int64_t length = files.lof(kReportFile);
    text = files.get_bytes(kReportFile, 1, static_cast<int>(length));
  });
  files.close(kReportFile);
  lines_ = report_lines(text);
  return !lines_.empty();
}

void ReportViewer::show_page(size_t first_line, size_t first_column) {
  for (int row = 0; row < kPageRows; ++row) {
    const size_t k = first_line + static_cast<size_t>(row);
    // Rows past the end of the report or of their line come out as blanks at full width, wiping
    // the page before.
    std::string text = k < lines_.size() && lines_[k].size() > first_column ? lines_[k].substr(first_column) : "";
    text.resize(kShownColumns, ' ');
    show(kFirstBodyRow + row, 3, text);
  }
  const size_t pages = (lines_.size() + kPageRows - 1) / kPageRows;
  const std::string page = message(6) + std::to_string(first_line / kPageRows + 1) + message(7) + std::to_string(pages);
  show(23, 78 - static_cast<int>(page.size()), page);
}

void ReportViewer::job() {
  draw_screen(message(1), message(2));
  if (!read_report()) {
    tell(message(3));
  } else {
    const SharedBlock& b = block();
    size_t first = 0, column = 0;
    // 30 lines at 18 a page give 29 / 18 * 18 = 18; 36 lines give 18 too, not an empty third page.
    const size_t last_page = (lines_.size() - 1) / kPageRows * kPageRows;
    // Right goes no further than shows the end of the widest line.
    size_t widest = 0;
    for (const std::string& line : lines_) widest = std::max(widest, line.size());
    const size_t last_column = widest > kShownColumns ? widest - kShownColumns : 0;
    for (;;) {
      show_page(first, column);
      const std::string key = machine().keys.read_key();
      if (key == dos::keys::kEsc || key == b.KEY_F10) break;
      if (key == b.KEY_PGDN || key == b.KEY_DOWN) first = std::min(first + kPageRows, last_page);
      // Compared before subtracting, as size_t would wrap below 0.
      if (key == b.KEY_PGUP || key == b.KEY_UP) first = first >= kPageRows ? first - kPageRows : 0;
      if (key == b.KEY_HOME) first = 0;
      if (key == b.KEY_END) first = last_page;
      if (key == b.KEY_RIGHT) column = std::min(column + 20, last_column);
      if (key == b.KEY_LEFT) column = column >= 20 ? column - 20 : 0;
    }
  }
  orderly_exit({message(4) + message(5), caller_or_menu(), true});
}

}  // namespace orv
