#include "platform/screen.h"

#include <algorithm>

#include "platform/dos_error.h"

namespace dos {

namespace {

void require(bool ok, const char* what) {
  if (!ok) throw Error(kIllegalFunctionCall, what);
}

bool on_screen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

constexpr unsigned char kReverse = 0x70;  // black on light grey: the labels
constexpr unsigned char kLabelNumber = 0x07;

}  // namespace

Screen::Screen(int video_mode) : video_mode_(video_mode) {
  set_video_mode(video_mode);
  for (int r = 1; r <= kScreenRows; ++r) blank_row(r, attribute());
}

void Screen::present() {
  if (presenter_) presenter_->present(*this);
}

void Screen::suspend_display() {
  if (presenter_) presenter_->suspend();
}

void Screen::resume_display() {
  if (presenter_) presenter_->resume();
}

void Screen::beep() {
  ++beeps_;
  if (presenter_) presenter_->beep();
}

void Screen::locate(int row, int column) {
  require(on_screen(row, column), "LOCATE outside the screen");
  row_ = row;
  column_ = column;
  wrap_pending_ = false;
}

void Screen::color(int foreground, int background, int border) {
  require(border >= 0 && border <= 15, "COLOR border outside 0-15");
  color(foreground, background);
  border_ = border;
}

void Screen::color(int foreground, int background) {
  require(background >= 0 && background <= 15, "COLOR background outside 0-15");
  color(foreground);
  background_ = background;
  attribute_ = attribute_of(foreground_, background_);
  attribute_place_ = place_of(0, 0, attribute_);
}

void Screen::color(int foreground) {
  require(foreground >= 0 && foreground <= 31, "COLOR foreground outside 0-31");
  foreground_ = foreground;
  attribute_ = attribute_of(foreground_, background_);
  attribute_place_ = place_of(0, 0, attribute_);
}

unsigned char Screen::attribute_of(int foreground, int background) {
  const int blink = foreground >= 16 ? 0x80 : 0;
  return static_cast<unsigned char>(blink | (background << 4) | (foreground & 15));
}

namespace {

// The control characters all lie at or below CHR$(13), so a glyph is told
// from them by one comparison.
bool is_control(char c) {
  return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\a' || c == '\t');
}

// Where the run of glyphs starting at from ends: the next control
// character, or the end of the text.
size_t glyphs_end(std::string_view text, size_t from) {
  while (from < text.size() && !is_control(text[from])) ++from;
  return from;
}

}  // namespace

// The common item, such as a field or a count shown in place, is glyphs
// only and ends before column 80 of the row the cursor is on: nothing wraps,
// so its cells are written straight into the row and the cursor moves along
// it, as print_item() would leave them. A control character met on the way
// hands the rest of the item to print_item(): the glyphs before it already
// stand where print_item() would have put them, and the item's fit to the
// row, measured from the glyphs, is the same from there.
void Screen::print(std::string_view text) {
  settle();
  if (wrap_pending_ || column_ - 1 + text.size() >= static_cast<size_t>(kScreenColumns)) return print_item(text);
  const unsigned char attr = attribute_;
  unsigned char* const cells = &memory_[static_cast<size_t>(offset(row_, column_))];
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_control(text[i])) {
      column_ += static_cast<int>(i);
      return print_item(text.substr(i));
    }
    cells[2 * i] = static_cast<unsigned char>(text[i]);
    cells[2 * i + 1] = attr;
  }
  column_ += static_cast<int>(text.size());
}

void Screen::print_item(std::string_view text) {
  // An item that does not fit in the rest of the row starts on the next one.
  // Its length runs to its first line end, which is past its first glyphs.
  size_t glyphs = glyphs_end(text, 0), length = glyphs;
  while (length < text.size() && text[length] != '\r' && text[length] != '\n') ++length;
  if (!wrap_pending_ && column_ > 1 && column_ - 1 + static_cast<int>(length) > kScreenColumns) advance_line();
  // The colours cannot change while one item is printed.
  const unsigned char attr = attribute();
  for (size_t i = 0;;) {
    put_glyphs(text.substr(i, glyphs - i), attr);
    if (glyphs == text.size()) return;
    switch (text[glyphs]) {
      case '\r':
      case '\n':
        line_end();
        break;
      case '\a':
        beep();
        break;
      case '\t':
        do put_glyphs(" ", attr);
        while (!wrap_pending_ && (column_ - 1) % 8 != 0);
        break;
    }
    i = glyphs + 1;
    glyphs = glyphs_end(text, i);
  }
}

// Only the value is kept while the field stays where it is: a count
// rewritten in place costs a few stores until someone looks.
void Screen::print_number(int64_t value, int width, NumberText text) {
  if (wrap_pending_ || width < 1 || column_ - 1 + width >= kScreenColumns) {
    settle();
    text(value, pending_text_);
    return print(pending_text_);
  }
  const uint64_t place = place_of(offset(row_, column_), width, attribute_);
  const PendingNumber& p = pending_;
  if (p.text != nullptr && (p.place != place || p.text != text)) settle_number();
  pending_ = {text, place, value};
  column_ += width;
}

void Screen::settle_number() const {
  const PendingNumber p = pending_;
  pending_.text = nullptr;
  p.text(p.value, pending_text_);
  unsigned char* cell = &memory_[static_cast<size_t>(p.at())];
  for (size_t k = 0; k < static_cast<size_t>(p.width()); ++k) {
    cell[2 * k] = static_cast<unsigned char>(k < pending_text_.size() ? pending_text_[k] : ' ');
    cell[2 * k + 1] = p.attr();
  }
}

void Screen::print_line(std::string_view text) {
  print(text);
  line_end();
}

// Writes the glyphs row piece by row piece: the cells of one row at once,
// then the cursor as writing them one by one leaves it (column 80 moves on
// to the next row, or on the last row of the scrolling area waits for more
// output).
void Screen::put_glyphs(std::string_view glyphs, unsigned char attr) {
  while (!glyphs.empty()) {
    if (wrap_pending_) advance_line();
    const size_t room = static_cast<size_t>(kScreenColumns - column_ + 1);
    const size_t count = std::min(room, glyphs.size());
    unsigned char* cell = &memory_[static_cast<size_t>(offset(row_, column_))];
    for (size_t k = 0; k < count; ++k) {
      cell[2 * k] = static_cast<unsigned char>(glyphs[k]);
      cell[2 * k + 1] = attr;
    }
    glyphs.remove_prefix(count);
    if (count < room) {
      column_ += static_cast<int>(count);
    } else {
      column_ = kScreenColumns;
      if (row_ < bottom_row())
        advance_line();
      else
        wrap_pending_ = true;  // on the last row the wrap waits for more output
    }
  }
}

void Screen::line_end() {
  if (wrap_pending_) advance_line();  // the wrap it owed, then its own line end
  advance_line();
}

void Screen::advance_line() {
  wrap_pending_ = false;
  column_ = 1;
  if (row_ < bottom_row()) {
    ++row_;
  } else if (row_ == bottom_row()) {
    scroll_up();
  }
  // Below the scrolling area (row 25 under the label line) the row stays.
}

void Screen::scroll_up() {
  settle();
  const int bottom = bottom_row();
  const auto row_bytes = 2 * kScreenColumns;
  std::copy(memory_.begin() + row_bytes, memory_.begin() + bottom * row_bytes, memory_.begin());
  blank_row(bottom, attribute());
}

void Screen::blank_row(int row, unsigned char attr) {
  settle();
  for (int c = 1; c <= kScreenColumns; ++c) {
    memory_[offset(row, c)] = ' ';
    memory_[offset(row, c) + 1] = attr;
  }
}

void Screen::cls() {
  for (int r = 1; r <= bottom_row(); ++r) blank_row(r, attribute());
  row_ = 1;
  column_ = 1;
  wrap_pending_ = false;
}

unsigned char Screen::character_at(int row, int column) const {
  require(on_screen(row, column), "SCREEN outside the screen");
  settle();
  return memory_[offset(row, column)];
}

unsigned char Screen::attribute_at(int row, int column) const {
  require(on_screen(row, column), "SCREEN outside the screen");
  settle();
  return memory_[offset(row, column) + 1];
}

std::string Screen::row_text(int row) const {
  require(row >= 1 && row <= kScreenRows, "row outside the screen");
  settle();
  std::string out;
  for (int c = 1; c <= kScreenColumns; ++c) out += static_cast<char>(memory_[offset(row, c)]);
  return out;
}

void Screen::set_video_mode(int mode) {
  require(mode == 3 || mode == 7, "video mode other than 3 or 7");
  video_mode_ = mode;
}

void Screen::show_key_line(bool shown) {
  key_line_shown_ = shown;
  if (shown) {
    if (row_ > bottom_row()) locate(bottom_row(), 1);
    draw_key_line();
  } else {
    blank_row(kScreenRows, attribute());
  }
}

void Screen::set_key_label(int n, std::string_view text) {
  require(n >= 1 && n <= 10, "KEY number outside 1-10");
  key_labels_[n - 1] = std::string(text.substr(0, 6));
  if (key_line_shown_) draw_key_line();
}

// Ten labels of 8 columns: the key number, 6 label characters in reverse,
// a blank (the number 10 takes the blank's place).
void Screen::draw_key_line() {
  settle();
  int column = 1;
  auto cell = [&](char ch, unsigned char attr) {
    memory_[offset(kScreenRows, column)] = static_cast<unsigned char>(ch);
    memory_[offset(kScreenRows, column) + 1] = attr;
    ++column;
  };
  for (int n = 1; n <= 10; ++n) {
    for (const char d : std::to_string(n)) cell(d, kLabelNumber);
    std::string label = key_labels_[n - 1];
    label.resize(6, ' ');
    for (const char ch : label) cell(ch, kReverse);
    if (n < 10) cell(' ', kLabelNumber);
  }
}

}  // namespace dos
