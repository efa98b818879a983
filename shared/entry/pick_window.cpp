/*
 * Shows a titled list in a shadowed window and returns the item picked and the key that ended it.
 * The style text is read first, because it sets the labels, the separator line and the size on
 * which placing, saving and drawing depend. Opening changes the background colour in the shared
 * block and saves the cells underneath; closing undoes both, so each open needs its close. In
 * between, a key loop moves the highlight, flips toggle items in the caller's own list, or ends
 * the window.
 */
#include "shared/entry/pick_window.h"

#include <algorithm>
#include <cctype>

#include "shared/basic/basic_text.h"
#include "shared/entry/messages.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

constexpr int kWindowBackground = 8;
constexpr char kShade = static_cast<char>(176);
constexpr std::string_view kToggleHint = "Press <space> to toggle 'on' and 'off'.";

enum class Labels { kNumbers, kLetters, kNone };

// A toggle item ends in brackets around one character, such as "Tax [*]". The length test keeps
// the index n - 3 from going below zero.
bool is_toggle_item(const std::string& item) {
  const size_t n = item.size();
  return n > 2 && item[n - 3] == '[' && item[n - 1] == ']';
}

std::string upper(std::string key) {
  // The cast matters: toupper is undefined for negative values, which a character above 127 has
  // where char is signed.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// One open window: its form, geometry and highlight.
class PickWindow {
 public:
  PickWindow(FieldIo& io, int16_t& row, int16_t& col, const std::string& title, int16_t& count,
             std::vector<std::string>& options, const std::string& style)
      : io_(io), b_(io.block), row_(row), col_(col), title_(title), count_(count), options_(options) {
    read_style(style);
  }

  void open(int first_choice);
  // Runs the key loop; returns the key that ended the window ("" for Enter or
  // a hot key) and sets chosen().
  std::string run();
  void close();
  int chosen() const { return chosen_; }

 private:
  void read_style(const std::string& style);
  void place();
  void draw();
  void draw_line(int row, const std::string& left, const std::string& fill, const std::string& right);
  void draw_item(int item, bool lit);
  void draw_shadow();
  // An item at or below the separator moves down one row. With ROW 5 and the separator above item
  // 3, item 2 is on row 9, the line on row 10 and item 3 on row 11.
  int item_row(int item) const { return row_ + 2 + item + (separator_ > 0 && item >= separator_ ? 1 : 0); }
  std::string label(int item) const;
  int hot_item(const std::string& key) const;
  void light(int item);
  bool is_any(const std::string& key, std::initializer_list<const std::string*> keys) const;
  std::string end(int choice, const std::string& key) {
    chosen_ = choice;
    return key;
  }
  void show_hint();

  FieldIo& io_;
  SharedBlock& b_;
  // Position and count are references to the caller's variables, so the corrections made in
  // place() and read_style() are seen by the caller afterwards.
  int16_t& row_;
  int16_t& col_;
  const std::string& title_;
  int16_t& count_;
  std::vector<std::string>& options_;

  Labels labels_ = Labels::kNumbers;
  bool plus_minus_ = false;
  bool toggle_ = false;
  bool hint_ = false;
  int separator_ = 0;  // item with a separator line above it, 0 for none
  int width_ = 0;      // WW, the window's columns without its shadow
  int height_ = 0;     // H, the rows saved below ROW
  int lit_ = 0;
  int chosen_ = 0;
  int highlight_fg_ = 0, highlight_bg_ = 0;
  int16_t old_background_ = 0;
  unsigned char corner_attribute_ = 0;  // row 25, column 80 when the window opened
  std::string saved_;
  std::string under_hint_;  // the cells of row 25 that the toggle hint covers
};

void PickWindow::read_style(const std::string& style) {
  // Options start at index 1, so a list of size n has at most n - 1 items, and a negative or too
  // large count is brought into that range.
  const int count = std::clamp<int>(count_, 0, static_cast<int>(options_.empty() ? 0 : options_.size() - 1));
  count_ = static_cast<int16_t>(count);
  const double value = basic_val(style);
  if (style.empty() || value > 0) {
    labels_ = Labels::kNumbers;
    // Number labels have a single digit, with 0 for the tenth item, so an eleventh would have no
    // key.
    if (count_ > 10) count_ = 10;
    // In a numbered list the style is the number of the item that gets the line above it: "3" puts
    // it between items 2 and 3. An empty style gives 0, no line.
    separator_ = value <= 10 ? static_cast<int>(value) : 0;  // above item 10 there is no item
  } else {
    // A closing bracket as the fourth character takes the labels away, so "+/-)" means a list
    // without labels that also moves with Left and Right.
    labels_ = style.size() >= 4 && style[3] == ')' ? Labels::kNone : Labels::kLetters;
    plus_minus_ = style.starts_with("+/-");
  }
  for (int i = 1; i <= count_; ++i) toggle_ = toggle_ || is_toggle_item(options_[static_cast<size_t>(i)]);
  const bool blank_style = style.find_first_not_of(' ') == std::string::npos;
  if (labels_ != Labels::kNumbers && toggle_ && !blank_style) {
    hint_ = true;
    // Here the first letter of the style names the separated item, C being the third. A style
    // beginning with "+" comes out negative, and the range check below turns it into no separator.
    separator_ = std::toupper(static_cast<unsigned char>(style[0])) - 'A' + 1;
  }
  if (separator_ < 1 || separator_ > count_) separator_ = 0;

  size_t widest = title_.size();
  for (int i = 1; i <= count_; ++i) widest = std::max(widest, options_[static_cast<size_t>(i)].size());
  // Besides the text a row needs two frame sides, two blanks before and one after, which makes 5,
  // and three more columns for a label such as "1. ".
  width_ = static_cast<int>(widest) + (labels_ == Labels::kNone ? 5 : 8);
  // ROW + height_ has to reach the shadow under the bottom line: top, title, rule, items and
  // bottom end at ROW + count + 3. The extra row is the separator's and is reserved even if there
  // is none, so the saved area may be one row larger than the window.
  height_ = count_ + 4 + (labels_ == Labels::kNumbers || hint_ ? 1 : 0);
}

void PickWindow::place() {
  // A ROW out of range is replaced, not refused. With height 9, rows 1 to 15 are accepted and
  // others become 14, so the shadow ends on row 24 at the latest and row 25 stays free for the
  // hint.
  if (row_ < 1 || row_ > 24 - height_) row_ = static_cast<int16_t>(23 - height_);
  if (col_ == 1) col_ = 2;
  // The same for the column: with width 30, a COL of 0 or beyond 49 becomes 46.
  if (col_ < 1 || col_ > 79 - width_) col_ = static_cast<int16_t>(76 - width_);
}

void PickWindow::open(int first_choice) {
  old_background_ = b_.COLOUR_BACKGROUND;
  // Code that takes its background from the shared block sees the window's colour while the window
  // is open. The old value is needed for the hint and for close().
  b_.COLOUR_BACKGROUND = kWindowBackground;
  if (b_.COLOUR_SCREEN != 0) {
    highlight_fg_ = b_.COLOUR_INPUT;
    highlight_bg_ = kWindowBackground;
  } else {
    highlight_fg_ = b_.COLOUR_HIGHLIGHT_FG;
    highlight_bg_ = b_.COLOUR_HIGHLIGHT_BG;
  }
  place();
  // Place, then save, then draw: the area saved depends on the final position, and both the corner
  // colour and the saved cells must be those from before the window.
  corner_attribute_ = io_.screen.attribute_at(dos::kScreenRows, dos::kScreenColumns);
  SPGETBKG(io_.screen, row_, col_, static_cast<int16_t>(row_ + height_), static_cast<int16_t>(col_ + width_), saved_);
  // An empty list has no lit item, and 0 stands for that in the key loop.
  lit_ = count_ > 0 ? std::clamp(first_choice, 1, static_cast<int>(count_)) : 0;
  draw();
  if (hint_) show_hint();
  io_.screen.show_cursor(false);
}

// The hint stands on row 25 from column COL + 6, cut at column 80 so that
// the screen never scrolls; what it covers is kept to be put back.
void PickWindow::show_hint() {
  const int column = col_ + 6;
  if (column > dos::kScreenColumns) return;
  // For a window at column 50 the hint starts at column 56 and is cut to the 25 characters that
  // fit up to column 80.
  const int last = std::min<int>(column + 39, dos::kScreenColumns);
  SPGETBKG(io_.screen, dos::kScreenRows, static_cast<int16_t>(column), dos::kScreenRows, static_cast<int16_t>(last),
           under_hint_);
  io_.screen.color(b_.COLOUR_HINT, old_background_);
  io_.screen.locate(dos::kScreenRows, column);
  io_.screen.print(kToggleHint.substr(0, static_cast<size_t>(last - column + 1)));
}

void PickWindow::draw_line(int row, const std::string& left, const std::string& fill, const std::string& right) {
  io_.screen.color(b_.COLOUR_MESSAGE, kWindowBackground);
  io_.screen.locate(row, col_);
  io_.screen.print(frame_line(left, fill, width_ - 2, right));
}

void PickWindow::draw() {
  draw_line(row_, b_.FRAME_CHAR_01, b_.FRAME_CHAR_10, b_.FRAME_CHAR_02);
  draw_line(row_ + 1, b_.FRAME_CHAR_09, " ", b_.FRAME_CHAR_09);
  const int before = round_half_even_quotient(width_ - static_cast<int>(title_.size()) - 1, 2);
  std::string title = std::string(static_cast<size_t>(before), ' ') + title_;
  // Padding to the inner width makes the highlight a full bar and not just a patch behind the
  // title.
  title.resize(static_cast<size_t>(width_ - 2), ' ');
  io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
  io_.screen.locate(row_ + 1, col_ + 1);
  io_.screen.print(title);
  draw_line(row_ + 2, b_.FRAME_CHAR_26, b_.FRAME_CHAR_21, b_.FRAME_CHAR_24);
  if (separator_ > 0) draw_line(row_ + 2 + separator_, b_.FRAME_CHAR_09, b_.FRAME_CHAR_21, b_.FRAME_CHAR_09);
  for (int i = 1; i <= count_; ++i) {
    draw_line(item_row(i), b_.FRAME_CHAR_09, " ", b_.FRAME_CHAR_09);
    draw_item(i, i == lit_);
  }
  draw_line(item_row(count_) + 1, b_.FRAME_CHAR_03, b_.FRAME_CHAR_10, b_.FRAME_CHAR_04);
  draw_shadow();
}

void PickWindow::draw_shadow() {
  const int bottom = item_row(count_) + 1;  // ROW + COUNT + S + 3
  io_.screen.color(b_.COLOUR_MESSAGE, 0);
  for (int row = row_ + 1; row <= bottom; ++row) {
    io_.screen.locate(row, col_ + width_);
    io_.screen.print(std::string(1, kShade));
  }
  io_.screen.locate(bottom + 1, col_ + 1);
  // The bottom shadow starts one column in and ends under the side shadow, at COL + width.
  io_.screen.print(std::string(static_cast<size_t>(width_), kShade));
}

std::string PickWindow::label(int item) const {
  switch (labels_) {
    case Labels::kNumbers: return std::to_string(item % 10) + ". ";
    case Labels::kLetters: return std::string(1, static_cast<char>('A' + item - 1)) + ". ";
    case Labels::kNone: break;
  }
  return "";
}

void PickWindow::draw_item(int item, bool lit) {
  std::string text = "  " + label(item) + options_[static_cast<size_t>(item)];
  text.resize(static_cast<size_t>(width_ - 2), ' ');
  if (lit) {
    io_.screen.color(highlight_fg_, highlight_bg_);
  } else {
    io_.screen.color(b_.COLOUR_NORMAL, kWindowBackground);
  }
  io_.screen.locate(item_row(item), col_ + 1);
  io_.screen.print(text);
}

void PickWindow::light(int item) {
  // Redraws the two items concerned and leaves the rest of the window as it is. Callers pass a
  // number from 1 to the count.
  if (lit_ > 0) draw_item(lit_, false);
  lit_ = item;
  draw_item(lit_, true);
}

// The item a hot key picks, 0 for none. Keys are compared in upper case; in
// the list without labels the first item beginning with the key wins.
int PickWindow::hot_item(const std::string& key) const {
  // Longer key strings and the empty one cannot be a hot key; without this test an empty key would
  // be compared with the labels.
  if (key.size() != 1) return 0;
  const std::string wanted = upper(key);
  for (int i = 1; i <= count_; ++i) {
    const std::string& item = options_[static_cast<size_t>(i)];
    const std::string hot = labels_ == Labels::kNone ? item.substr(0, 1) : label(i).substr(0, 1);
    if (!hot.empty() && hot == wanted) return i;
  }
  return 0;
}

bool PickWindow::is_any(const std::string& key, std::initializer_list<const std::string*> keys) const {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string* k) { return key == *k; });
}

std::string PickWindow::run() {
  // In the "+/-" style Left and Right move the highlight, which leaves Up and Down free to end the
  // window and be returned to the caller.
  const std::string& back = plus_minus_ ? b_.KEY_LEFT : b_.KEY_UP;
  const std::string& forward = plus_minus_ ? b_.KEY_RIGHT : b_.KEY_DOWN;
  auto memory = io_.screen.memory();
  // Screen memory holds two bytes a cell, character then attribute, so the last cell of 25 rows by
  // 80 columns begins at 2 * 1999 = 3998.
  const size_t corner = 2 * (dos::kScreenRows * dos::kScreenColumns - 1);
  for (;;) {
    // While no key comes, the bottom right cell shows a blank in the colour
    // it had when the window opened.
    memory[corner] = ' ';
    memory[corner + 1] = corner_attribute_;
    const std::string key = wait_key(io_);
    if (key == b_.KEY_F10) {
      // A plain list is left with choice 0. In a toggle list F10 ends the window when the last
      // item is lit; on other items the key has no effect, not even a beep.
      if (!toggle_) return end(0, key);
      if (lit_ == count_) return end(lit_, key);
    } else if (toggle_ && (key == "\r" || key == " ")) {
      chosen_ = lit_;
      // The last item of a toggle list closes it: Enter or space there returns F10 with that
      // item's number, while on the items before it they flip the mark and move on.
      if (lit_ == count_ || lit_ == 0) return end(lit_, b_.KEY_F10);
      std::string& item = options_[static_cast<size_t>(lit_)];
      if (is_toggle_item(item)) item[item.size() - 2] = item[item.size() - 2] == '*' ? ' ' : '*';
      // This also shows the new mark, because light() redraws the item it leaves with its changed
      // text.
      light(lit_ + 1);
    } else if (key == "\r") {
      // For an empty list this returns choice 0, since nothing is lit.
      return end(lit_, "");
    } else if (key == back && count_ > 0) {
      light(lit_ > 1 ? lit_ - 1 : count_);
    } else if (key == forward && count_ > 0) {
      light(lit_ < count_ ? lit_ + 1 : 1);
    } else if (plus_minus_ && is_any(key, {&b_.KEY_UP, &b_.KEY_DOWN, &b_.KEY_HOME, &b_.KEY_END, &b_.KEY_F1,
                                           &b_.KEY_F2, &b_.KEY_F7, &b_.KEY_F8, &b_.KEY_PGUP, &b_.KEY_PGDN,
                                           &b_.KEY_F11, &b_.KEY_F12})) {
      // These keys go back to the caller together with the lit item, unlike the paging keys of the
      // other styles below, which return choice 0.
      return end(lit_, key);
    } else if (!plus_minus_ && is_any(key, {&b_.KEY_F1, &b_.KEY_F7, &b_.KEY_PGUP, &b_.KEY_PGDN, &b_.KEY_HOME})) {
      return end(0, key);
    } else if (take_pop_up_key(io_, key)) {
    } else if (const int item = hot_item(key); item > 0) {
      // A hot key ends the window at once, without moving the highlight to its item first.
      return end(item, "");
    } else {
      io_.screen.beep();
    }
  }
}

void PickWindow::close() {
  // Has to come before the colour call below, which would otherwise leave the window's background
  // switched on.
  b_.COLOUR_BACKGROUND = old_background_;
  SPPUTBKG(io_.screen, row_, col_, saved_);
  io_.screen.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
  // The toggle hint is taken off row 25 whichever way the list ended, and
  // what it covered comes back.
  if (!under_hint_.empty()) SPPUTBKG(io_.screen, dos::kScreenRows, static_cast<int16_t>(col_ + 6), under_hint_);
}

}  // namespace

void SPOPTWIN(FieldIo& io, int16_t& ROW, int16_t& COL, const std::string& TITLE, int16_t& COUNT,
              std::vector<std::string>& OPTIONS, std::string& STYLE, int16_t& CHOICE) {
  PickWindow window(io, ROW, COL, TITLE, COUNT, OPTIONS, STYLE);
  window.open(CHOICE);
  // STYLE serves both ways. The constructor has already read it, so it can be emptied here and
  // then take the key that ended the window, "" for Enter or a hot key.
  STYLE = "";
  STYLE = window.run();
  window.close();
  // CHOICE also goes both ways: it was the item lit at the start and is now the item picked, 0 for
  // none.
  CHOICE = static_cast<int16_t>(window.chosen());
}

}  // namespace orv
