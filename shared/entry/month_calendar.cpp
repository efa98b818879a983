/*
 * Shows a month in a framed window, lets keys move the chosen day, and returns that day together
 * with the way the user left. The starting date is settled and forced into range first; then the
 * screen under the window is saved, the frame, title and days are drawn, and keys are handled one
 * at a time until one ends the loop. Year, month and day are the state that both drawing and key
 * handling use, and the day is kept within the length of the month. Turning the month redraws the
 * title, and the day grid is redrawn after each key that was understood.
 */
#include "shared/entry/month_calendar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/keys.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

constexpr int kTop = 1, kLeft = 49;
// Seven cells of three columns and six joints between them: 21 + 6 = 27. With the two sides the
// frame is 29 columns wide.
constexpr int kInnerWidth = 27;
// Weeks stand on every second row, 6 to 16, with a dividing line between them.
constexpr int kFirstWeekRow = 6;
constexpr unsigned char kShade = 176;

// The month names as the calendar title holds them, nine characters each.
constexpr std::array<std::string_view, 12> kTitleMonths = {
    " January ", "February ", "  March  ", "  April  ", "   May   ", "  June   ",
    "  July   ", " August  ", "September", " October ", "November ", "December "};
constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

struct Colours {
  int frame_fg, frame_bg, chosen_fg, chosen_bg;
};

// Text centred in the window's inner width: (28 - length - 1) / 2 blanks
// before it, an exact half rounded to even, blanks after it to the frame.
std::string centred(std::string_view text) {
  // A title of 14 characters leaves 13 / 2 = 6.5, so 6 blanks; a text of 16 leaves 5.5, also 6.
  // Text wider than the window gets no blanks and is cut by the resize.
  int before = std::max(0, round_half_even_quotient(kInnerWidth - static_cast<int>(text.size()), 2));
  std::string line = std::string(static_cast<std::size_t>(before), ' ') + std::string(text);
  line.resize(kInnerWidth, ' ');
  return line;
}

// A frame line of seven three-column cells: left end, pieces, the joint
// between cells, right end.
std::string cell_line(const std::string& left, const std::string& piece, const std::string& joint,
                      const std::string& right) {
  std::string line = left;
  for (int cell = 0; cell < 7; ++cell) {
    if (cell > 0) line += joint;
    line += piece + piece + piece;
  }
  return line + right;
}

// The date the calendar opens on: the date given when it is a date; else
// the accounting date; else, when that is no date either, the computer's.
std::string date_to_open_on(FieldIo& io, const std::string& given) {
  if (date_is_valid(given)) return given;
  if (date_is_valid(io.block.ACCOUNTING_DATE)) return io.block.ACCOUNTING_DATE;
  // With no clock the invalid date is returned as it is, and the constructor's clamping has to
  // make a month and a day of it.
  if (io.clock == nullptr) return given;
  const dos::Date today = io.clock->today();
  return make_date6(today.year % 100, today.month, today.day);
}

class MonthCalendar {
 public:
  MonthCalendar(FieldIo& io, const std::string& opening_date) : io_(io), b_(io.block) {
    DateParts opening = date_parts(date_to_open_on(io, opening_date));
    yy_ = opening.yy;
    // The month has to be in range before the next line asks for its length, and the day is then
    // limited by that length.
    mm_ = std::clamp(opening.mm, 1, 12);
    day_ = std::clamp(opening.dd, 1, month_length(yy_, mm_));
    // The chosen day is the reverse of the others in the first set; in the second it differs by
    // its foreground alone.
    colours_ = b_.COLOUR_SCREEN == 0 ? Colours{7, 0, 0, 7} : Colours{4, 7, 9, 7};
  }

  CalendarChoice run();

 private:
  void draw_window();
  void draw_title();
  void draw_days();
  void put(int row, int col, std::string_view text, int fg, int bg);
  void frame_row(int row, const std::string& line) { put(row, kLeft, line, colours_.frame_fg, colours_.frame_bg); }
  void step_month(int delta);
  // Handles one key; true when it ends the calendar.
  bool take(const std::string& key);

  FieldIo& io_;
  const SharedBlock& b_;
  // yy_ is the year within the century, 0 to 99. mm_ is 1 to 12 and indexes the title table; day_
  // is never beyond the last day of that month.
  int yy_, mm_, day_;
  Colours colours_;
  bool escaped_ = false;
};

void MonthCalendar::put(int row, int col, std::string_view text, int fg, int bg) {
  io_.screen.color(fg, bg);
  io_.screen.locate(row, col);
  io_.screen.print(text);
}

void MonthCalendar::draw_window() {
  const std::string& side = b_.FRAME_CHAR_09;
  const std::string& bar = b_.FRAME_CHAR_20;
  auto across = [](const std::string& piece) {
    std::string line;
    for (int i = 0; i < kInnerWidth; ++i) line += piece;
    return line;
  };
  frame_row(1, b_.FRAME_CHAR_01 + across(b_.FRAME_CHAR_10) + b_.FRAME_CHAR_02);
  frame_row(2, side + std::string(kInnerWidth, ' ') + side);
  frame_row(3, cell_line(b_.FRAME_CHAR_08, b_.FRAME_CHAR_10, b_.FRAME_CHAR_23, b_.FRAME_CHAR_06));
  frame_row(4, cell_line(side, " ", bar, side));
  for (std::size_t d = 0; d < kDayNames.size(); ++d) {
    // Written over the row drawn just before, so it has to come second. A cell and its joint take
    // four columns: Sun starts at column 50, Sat at column 74.
    put(4, kLeft + 1 + 4 * static_cast<int>(d), kDayNames[d], b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
  }
  frame_row(5, cell_line(b_.FRAME_CHAR_08, b_.FRAME_CHAR_10, b_.FRAME_CHAR_27, b_.FRAME_CHAR_06));
  // Six weeks are needed when a long month starts late in the week: 31 days from a Saturday reach
  // cell 37, and five weeks have 35.
  for (int week = 0; week < 6; ++week) {
    frame_row(kFirstWeekRow + 2 * week, cell_line(side, " ", bar, side));
    if (week < 5) {
      frame_row(kFirstWeekRow + 2 * week + 1,
                cell_line(b_.FRAME_CHAR_26, b_.FRAME_CHAR_21, b_.FRAME_CHAR_22, b_.FRAME_CHAR_24));
    }
  }
  frame_row(17, cell_line(b_.FRAME_CHAR_08, b_.FRAME_CHAR_10, b_.FRAME_CHAR_25, b_.FRAME_CHAR_06));
  const std::string arrows = {static_cast<char>(24), static_cast<char>(25), static_cast<char>(26)};
  const std::array<std::string, 3> hints = {"Select date " + arrows + " ", " Different month <PgUp/Dn>",
                                            "  Press <Enter> to confirm"};
  for (std::size_t i = 0; i < hints.size(); ++i) {
    int row = 18 + static_cast<int>(i);
    frame_row(row, side + std::string(kInnerWidth, ' ') + side);
    put(row, kLeft + 1, centred(hints[i]), b_.COLOUR_HIGHLIGHT_FG, 7);
  }
  frame_row(21, b_.FRAME_CHAR_03 + across(b_.FRAME_CHAR_10) + b_.FRAME_CHAR_04);
  const std::string shade(1, static_cast<char>(kShade));
  // The shadow lies one row down and one column to the right of the frame: column 78 beside it,
  // and row 22 from column 50 to 78 below it.
  for (int row = 2; row <= 21; ++row) put(row, 78, shade, b_.COLOUR_MESSAGE, 0);
  put(22, 50, std::string(29, static_cast<char>(kShade)), b_.COLOUR_MESSAGE, 0);
}

// Every title is 14 characters (a nine-character month name, " 19" and the
// year), so the letter-spacing that shorter titles would get never applies.
void MonthCalendar::draw_title() {
  // The year is taken from a formatted date to get its two digits.
  std::string title = std::string(kTitleMonths[static_cast<std::size_t>(mm_ - 1)]) + " 19" + make_date6(yy_, 0, 0).substr(0, 2);
  put(2, kLeft + 1, centred(title), b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
}

void MonthCalendar::draw_days() {
  const int first = weekday(yy_, mm_, 1);
  const int last = month_length(yy_, mm_);
  for (int cell = 0; cell < 42; ++cell) {
    int row = kFirstWeekRow + 2 * (cell / 7);
    int col = kLeft + 1 + 4 * (cell % 7);
    // For February 1994 the first day is a Tuesday, so first is 2 and cell 2 holds day 1. The 15th
    // is in cell 16, which is row 6 + 2 * 2 = 10 and column 50 + 4 * 2 = 58. Cells before day 1 or
    // after the last day are written as blanks, which also wipes the numbers of the month shown
    // before.
    int day = cell - first + 1;
    bool shown = day >= 1 && day <= last;
    std::string text = shown ? (day < 10 ? "  " : " ") + std::to_string(day) : "   ";
    bool chosen = shown && day == day_;
    put(row, col, text, chosen ? colours_.chosen_fg : colours_.frame_fg, chosen ? colours_.chosen_bg : colours_.frame_bg);
  }
  io_.screen.locate(21, 76);
  io_.screen.show_cursor(false);
}

void MonthCalendar::step_month(int delta) {
  // Counting in months carries over the year end: December 94 is 94 * 12 + 11 = 1139, one more is
  // 1140, which gives year 95 and month 1. The sum must not fall below 0 or pass year 99; take()
  // checks that before calling.
  int months = yy_ * 12 + (mm_ - 1) + delta;
  yy_ = months / 12;
  mm_ = months % 12 + 1;
  // Going forward lands on the first day and going back on the last, so the chosen day continues
  // in the direction of travel.
  day_ = delta > 0 ? 1 : month_length(yy_, mm_);
  draw_title();
}

bool MonthCalendar::take(const std::string& key) {
  const int last = month_length(yy_, mm_);
  if (key == dos::keys::kEnter) return true;
  if (key == b_.KEY_F10) {
    escaped_ = true;
    return true;
  }
  if (key == b_.KEY_RIGHT) {
    // The day keys stop at the ends of the month and do not turn the page: Right on the last day,
    // or Up from the 7th, leaves the day where it is.
    if (day_ < last) ++day_;
  } else if (key == b_.KEY_LEFT) {
    if (day_ > 1) --day_;
  } else if (key == b_.KEY_UP) {
    if (day_ - 7 >= 1) day_ -= 7;
  } else if (key == b_.KEY_DOWN) {
    if (day_ + 7 <= last) day_ += 7;
  } else if (key == b_.KEY_PGDN) {
    // December 99 and January 00 are the ends of the range that a two-digit year can hold.
    if (!(yy_ == 99 && mm_ == 12)) step_month(1);
  } else if (key == b_.KEY_PGUP) {
    if (!(yy_ == 0 && mm_ == 1)) step_month(-1);
  } else if (take_pop_up_key(io_, key)) {
  } else {
    // A key that means nothing here is ignored without a beep or a redraw. A key used up by
    // take_pop_up_key does go on to the redraw below.
    return false;
  }
  draw_days();
  return false;
}

CalendarChoice MonthCalendar::run() {
  std::string saved;
  // The saved area goes to row 22 and column 78 to include the shadow, and it must be taken before
  // the first drawing.
  SPGETBKG(io_.screen, kTop, kLeft, 22, 78, saved);
  draw_window();
  draw_title();
  draw_days();
  bool ended = false;
  while (!ended) ended = take(wait_key(io_));
  SPPUTBKG(io_.screen, kTop, kLeft, saved);
  io_.screen.color(b_.COLOUR_INPUT, b_.COLOUR_BACKGROUND);
  // The date is the last one chosen even when the user escaped, so a caller has to look at the
  // escaped flag before using it.
  return {make_date6(yy_, mm_, day_), escaped_};
}

}  // namespace

CalendarChoice pick_calendar_date(FieldIo& io, const std::string& opening_date) {
  return MonthCalendar(io, opening_date).run();
}

}  // namespace orv
