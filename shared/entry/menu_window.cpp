/*
 * Runs a framed menu at the lower right of the screen and returns the user's pick. SPMENWIN copies
 * the items, builds a MenuWindow over the copy and calls open, run and close in that order: open
 * reads what the screen shows and draws, run loops on keys until one ends the menu, close echoes
 * the choice. D and P borrow row 24 for their questions, work on local copies, and write to the
 * shared block only once the answers are in. lit_, the highlighted item, is what the arrow keys
 * move and Enter takes.
 */
#include "shared/entry/menu_window.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/keys.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "shared/entry/code_list.h"
#include "shared/entry/date_field.h"
#include "shared/entry/messages.h"
#include "shared/entry/window_text.h"

namespace orv {

namespace {

// With 11 items the top edge, at row 12 - count, is row 1, so one more would not fit on the
// screen.
constexpr int kMostItems = 11;
constexpr int kHintRow = 24;
constexpr int kPromptRow = 19;
constexpr int kBottomRow = 21;
constexpr char kShade = static_cast<char>(176);
constexpr const char* kLabels = "1234567890ABC";

// The status messages a program leaves on rows 1, 23 and 24.
constexpr const char* kStatusWords[] = {"wait", "Printing", "Working", "Relinking"};

std::string upper(std::string key) {
  // Only one-character keys are folded; longer key strings must stay as they are to match those in
  // the block. toupper needs a value in the unsigned char range, hence the cast.
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return key;
}

std::string row_chars(const dos::Screen& screen, int row, int from, int to) {
  std::string out;
  for (int c = std::max(from, 1); c <= std::min(to, dos::kScreenColumns); ++c)
    out += static_cast<char>(screen.character_at(row, c));
  return out;
}

// The first entry of each distinct code among the division table's entries,
// codes read at characters start..start + 1, sorted; only entries whose
// division (characters 1-2) is `division` when it is given.
std::vector<std::string> distinct_codes(const SharedBlock& b, int start, const std::string* division) {
  std::vector<std::string> codes{""};
  const int count = std::clamp<int>(b.DIVISION_COUNT, 0, static_cast<int>(b.DIVISION_TABLE.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const std::string& entry = b.DIVISION_TABLE[static_cast<size_t>(i)];
    if (division != nullptr && FNPAD(mid_text(entry, 1, 2), 2) != *division) continue;
    const std::string code = FNPAD(mid_text(entry, start, 2), 2);
    if (std::find(codes.begin() + 1, codes.end(), code) == codes.end()) codes.push_back(code);
  }
  SPIHEAPS(1, 2, static_cast<int16_t>(codes.size() - 1), codes);
  return codes;
}

// title_ and items_ refer to data held elsewhere, which must outlive the window. Text columns are
// counted back from the right through width_, so a wider window grows to the left.
class MenuWindow {
 public:
  MenuWindow(FieldIo& io, int count, const std::string& title, std::span<const std::string> items)
      : io_(io), b_(io.block), count_(count), title_(title), items_(items) {
    size_t widest = title.size();
    for (int i = 1; i <= count_; ++i) widest = std::max(widest, item(i).size());
    // An item is painted from column 81 - width as a 5-character label, its text and "?". With a
    // 30-character item the width is 43 and the line runs from 38 to 73. The floor of 37 leaves
    // room for the 32-character prompt and the answer after it, at columns 41 to 73.
    width_ = std::max(static_cast<int>(widest) + 13, 37);
  }

  void open();
  // The key loop: returns KEY and sets choice_ when an action or M ends it.
  std::string run(std::string& choice);
  void close(const std::string& choice);

 private:
  const std::string& item(int i) const { return items_[static_cast<size_t>(i)]; }
  int item_row(int i) const { return 17 - count_ + i; }
  int echo_column() const { return 78 - width_ + static_cast<int>(std::string_view(kMenuPrompt).size()); }
  void normal() { io_.screen.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND); }
  void clear_status_rows();
  void draw();
  void draw_item(int i, bool lit);
  void light(int i);
  void blank_hint_row();
  void show_hint();
  int label_item(const std::string& key) const;
  void change_accounting_date();
  void change_division();
  bool ask_code(const char* question, int question_col, int field_col, std::span<const std::string> codes,
                float start, std::string& code);
  void rewrite_heading_date();
  void rewrite_division_name(const std::string& old_name);

  FieldIo& io_;
  SharedBlock& b_;
  int count_;
  const std::string& title_;
  std::span<const std::string> items_;
  int width_;
  int lit_ = 1;
  bool name_on_row_22_ = false;
};

void MenuWindow::clear_status_rows() {
  for (int row : {1, 23, 24}) {
    const std::string text = row_chars(io_.screen, row, 1, dos::kScreenColumns);
    if (std::none_of(std::begin(kStatusWords), std::end(kStatusWords),
                     [&](const char* w) { return text.find(w) != std::string::npos; }))
      continue;
    normal();
    print_within_row(io_.screen, row, 1, std::string(79, ' '));
  }
}

void MenuWindow::open() {
  clear_status_rows();
  const int name_length = static_cast<int>(b_.DIVISION_NAME.size());
  // This must be read before draw, whose shadow covers part of row 22. The test for an empty name
  // is needed because find succeeds for an empty string.
  name_on_row_22_ = !b_.DIVISION_NAME.empty() &&
                    row_chars(io_.screen, 22, 78 - name_length, 78).find(b_.DIVISION_NAME) != std::string::npos;
  draw();
  show_hint();
  io_.screen.locate(kPromptRow, echo_column());
  io_.screen.show_cursor(false);
}

void MenuWindow::draw() {
  const int left = 75 - width_;
  io_.screen.color(b_.COLOUR_FRAME, b_.COLOUR_BACKGROUND);
  print_within_row(io_.screen, 12 - count_, left, frame_line(b_.FRAME_CHAR_01, b_.FRAME_CHAR_10, width_, b_.FRAME_CHAR_02));
  for (int row = 13 - count_; row < kBottomRow; ++row)
    print_within_row(io_.screen, row, left, frame_line(b_.FRAME_CHAR_09, " ", width_, b_.FRAME_CHAR_09));
  print_within_row(io_.screen, kBottomRow, left, frame_line(b_.FRAME_CHAR_03, b_.FRAME_CHAR_10, width_, b_.FRAME_CHAR_04));
  io_.screen.color(b_.COLOUR_MESSAGE, 0);
  for (int row = 13 - count_; row <= kBottomRow; ++row) print_within_row(io_.screen, row, 77, std::string(1, kShade));
  print_within_row(io_.screen, 22, 77 - width_, std::string(static_cast<size_t>(width_ + 1), kShade));

  normal();
  // Doubling keeps the half column until the rounding. For width 37 and a title of 10 characters,
  // (2 * 39 + 37 - 10) / 2 = 52.5, which rounds to the even 52.
  const int title_col = round_half_even_quotient(2 * (76 - width_) + width_ - static_cast<int>(title_.size()), 2);
  print_within_row(io_.screen, 14 - count_, title_col, title_);
  print_within_row(io_.screen, 16 - count_, 78 - width_, kMenuQuestion);
  for (int i = 1; i <= count_; ++i) draw_item(i, i == lit_);
  normal();
  print_within_row(io_.screen, kPromptRow, 78 - width_, kMenuPrompt);
}

void MenuWindow::draw_item(int i, bool lit) {
  if (lit) {
    io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
  } else {
    normal();
  }
  print_within_row(io_.screen, item_row(i), 81 - width_, " " + std::string(1, kLabels[i - 1]) + ".  " + item(i) + "?");
}

void MenuWindow::light(int i) {
  // The old item is unlit first, so calling this with the item already lit still ends with it
  // highlighted.
  draw_item(lit_, false);
  lit_ = i;
  draw_item(lit_, true);
}

void MenuWindow::blank_hint_row() {
  normal();
  print_within_row(io_.screen, kHintRow, 1, std::string(79, ' '));
}

void MenuWindow::show_hint() {
  const std::string hint = menu_hint(b_);
  io_.screen.color(b_.COLOUR_HINT, b_.COLOUR_BACKGROUND);
  print_within_row(io_.screen, kHintRow, round_half_even_quotient(79 - static_cast<int>(hint.size()), 2) + 1, hint);
  normal();
}

int MenuWindow::label_item(const std::string& key) const {
  if (key.size() != 1) return 0;
  // Only labels of shown items match: with 3 items "4" gives 0, the answer for no match.
  for (int i = 1; i <= count_; ++i)
    if (key[0] == kLabels[i - 1]) return i;
  return 0;
}

// The heading date is rewritten only while row 2 still shows the program's
// heading: the company name from column 3, with no double-line frame
// character after it on the row.
void MenuWindow::rewrite_heading_date() {
  // An empty name would match any row 2, as no characters would be compared.
  if (b_.COMPANY_NAME.empty()) return;
  const int name_end = 3 + static_cast<int>(b_.COMPANY_NAME.size());
  if (row_chars(io_.screen, 2, 3, name_end - 1) != b_.COMPANY_NAME) return;
  const std::string rest = row_chars(io_.screen, 2, name_end, 78);
  if (rest.find_first_of("\xCD\xBA\xC9") != std::string::npos) return;
  std::string text;
  SPREPDAT(b_.ACCOUNTING_DATE, text);
  normal();
  // The date is right-justified in columns 58 to 77 and followed by a blank at 78, so a shorter
  // date wipes what a longer one left.
  print_within_row(io_.screen, 2, 58, FNRJUST(text, 20) + " ");
}

void MenuWindow::change_accounting_date() {
  blank_hint_row();
  normal();
  print_within_row(io_.screen, kHintRow, 23, kAccountingDateQuestion);
  std::string date = b_.ACCOUNTING_DATE;
  std::string key;
  // Asked for its ending key, the calendar tells Esc from Enter: Esc keeps
  // the date the user had.
  SPDATE(io_, kHintRow, 52, -1, kDateCalendarOnly, key, date);
  blank_hint_row();
  if (key != b_.KEY_F10) {
    b_.ACCOUNTING_DATE = date;
    // The period goes with the date: changing one alone would leave the two disagreeing.
    b_.CURRENT_PERIOD = b_.ENTERED_DATE_PERIOD;
    rewrite_heading_date();
  }
  show_hint();
}

// Asks for one code of the list on row 24 until the user gives one of the
// list's codes (true) or leaves with F10 (false).
bool MenuWindow::ask_code(const char* question, int question_col, int field_col, std::span<const std::string> codes,
                          float start, std::string& code) {
  blank_hint_row();
  normal();
  print_within_row(io_.screen, kHintRow, question_col, question);
  const int16_t count = static_cast<int16_t>(codes.size() - 1);
  float position = start;
  for (;;) {
    int16_t found = 0;
    std::string key;
    SPISCROL(io_, codes, count, 0, 0, kHintRow, static_cast<int16_t>(field_col), 2, 2, -1, 0, 0, found, position,
             key, code);
    if (key == b_.KEY_F10) return false;
    if (found != 0) return true;
  }
}

void MenuWindow::rewrite_division_name(const std::string& old_name) {
  if (!name_on_row_22_) return;
  normal();
  const int old_start = 78 - static_cast<int>(old_name.size());
  // The old name is wiped first because names end at column 77: after one of 10 characters from
  // 68, a name of 6 starts at 72 and would leave 4 old ones standing.
  print_within_row(io_.screen, 22, old_start, std::string(old_name.size(), ' '));
  print_within_row(io_.screen, 22, 78 - static_cast<int>(b_.DIVISION_NAME.size()), b_.DIVISION_NAME);
}

// Asks for the division, then for a profit centre belonging to it. Both answers stay in local
// variables, and each early return comes before the first write to the block.
void MenuWindow::change_division() {
  const std::vector<std::string> divisions = distinct_codes(b_, 1, nullptr);
  // Finds the last code not above the present one. With 01, 03 and 05 in the list and 03 as the
  // present code this is 2, and the start handed to ask_code is 2.5; a code below them all gives
  // 0.5.
  int last_not_above = 0;
  for (size_t i = 1; i < divisions.size(); ++i)
    if (divisions[i] <= b_.DIVISION_CODE) last_not_above = static_cast<int>(i);
  std::string division = b_.DIVISION_CODE;
  if (!ask_code(kDivisionQuestion, 20, 59, divisions, static_cast<float>(last_not_above) + 0.5f, division)) {
    blank_hint_row();
    show_hint();
    return;
  }
  const std::vector<std::string> centres = distinct_codes(b_, 40, &division);
  std::string centre = b_.PROFIT_CENTER_CODE;
  // Size 2 is one code after the filler element, so there is nothing to ask and it is taken at
  // once.
  if (centres.size() == 2) {
    centre = centres[1];
  } else if (centres.size() > 2 && !ask_code(kProfitCentreQuestion, 17, 61, centres, 0.5f, centre)) {
    blank_hint_row();
    show_hint();
    return;
  }
  // Division and centre are taken together, from the division's first entry.
  const int count = std::clamp<int>(b_.DIVISION_COUNT, 0, static_cast<int>(b_.DIVISION_TABLE.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const std::string& entry = b_.DIVISION_TABLE[static_cast<size_t>(i)];
    if (FNPAD(mid_text(entry, 1, 2), 2) != division) continue;
    // The entry is laid out by character: 1-2 division, 3-31 name, 32-35 and 36-39 the two tax
    // rates, 40-41 profit centre. Padding to 73 fills the record even from a short entry.
    dos::Record r(73);
    r.assign(FNPAD(entry, 73));
    const std::string old_name = b_.DIVISION_NAME;
    b_.DIVISION_CODE = division;
    std::string name(mid_text(entry, 3, 29));
    // A name of blanks only gives npos, and npos + 1 wraps to 0, so the whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    b_.DIVISION_NAME = name;
    b_.DIVISION_TAX_RATE_A = static_cast<float>(FNROUND(r.f32(32), 4));
    b_.DIVISION_TAX_RATE_B = static_cast<float>(FNROUND(r.f32(36), 4));
    b_.PROFIT_CENTER_CODE = centre;
    blank_hint_row();
    show_hint();
    rewrite_division_name(old_name);
    return;
  }
}

// choice is set only on the two paths that return an empty key; leaving returns KEY_F10 with it
// unchanged. The other keys act and go round again.
std::string MenuWindow::run(std::string& choice) {
  for (;;) {
    const std::string key = upper(io_.keys.read_key());
    if (key == b_.KEY_F10 || key == dos::keys::kEsc || key == b_.KEY_PGUP) return b_.KEY_F10;
    if (key == b_.KEY_F6) {
      if (io_.dos_shell) io_.dos_shell();
    } else if (key == b_.KEY_UP) {
      light(lit_ > 1 ? lit_ - 1 : count_);
    } else if (key == b_.KEY_DOWN) {
      light(lit_ < count_ ? lit_ + 1 : 1);
    } else if (key == b_.KEY_HOME) {
      light(1);
    } else if (key == b_.KEY_END) {
      light(count_);
    } else if (key == "M") {
      choice = "M";
      return "";
    } else if (key == "D") {
      change_accounting_date();
    } else if (key == "P" && b_.DIVISION_COUNT > 1) {
      // Reached only with more than one division; otherwise P, being no label, falls through to
      // the beep.
      change_division();
    } else if (const int i = label_item(key); i > 0 || key == dos::keys::kEnter || key == b_.KEY_PGDN) {
      if (i > 0) light(i);
      // A typed label has just moved the highlight, so this one line serves both it and Enter or
      // PgDn.
      choice = std::string(1, kLabels[lit_ - 1]);
      return "";
    } else {
      io_.screen.beep();
    }
    draw_item(lit_, true);
  }
}

void MenuWindow::close(const std::string& choice) {
  normal();
  print_within_row(io_.screen, kPromptRow, echo_column(), choice);
}

}  // namespace

std::string menu_hint(const SharedBlock& block) {
  std::string hint = "(M)aster menu.  (D)ate.  ";
  if (block.DIVISION_COUNT > 1)
    hint += std::string("(P)rofit ") + (block.COUNTRY_CODE == "C" ? "centre" : "center") + " and divsion.  ";
  return hint;
}

void SPMENWIN(FieldIo& io, int16_t ITEM_COUNT, const std::string& TITLE, std::span<const std::string> ITEMS,
              std::string& KEY, std::string& CHOICE) {
  const int held = ITEMS.empty() ? 0 : static_cast<int>(ITEMS.size()) - 1;
  // The count is held to at least 1 and to the items present: 15 asked for with 8 held gives 8,
  // and 0 gives 1.
  const int count = std::min({std::max<int>(ITEM_COUNT, 1), kMostItems, std::max(held, 1)});
  std::vector<std::string> items(ITEMS.begin(), ITEMS.end());
  // Makes sure item 1 exists, blank if the table is empty.
  items.resize(static_cast<size_t>(count) + 1);
  MenuWindow menu(io, count, TITLE, items);
  menu.open();
  KEY = menu.run(CHOICE);
  menu.close(CHOICE);
  // Done after close, so the tenth item is echoed as its one-character label 0 but handed back as
  // 10.
  static const char* const kLongLabels[][2] = {{"0", "10"}, {"A", "11"}, {"B", "12"}, {"C", "13"}};
  for (const auto& [label, number] : kLongLabels)
    if (CHOICE == label) CHOICE = number;
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
}

}  // namespace orv
