/*
 * Shows a pop-up list of index entries with a code prompt beneath it, and hands the chosen entry
 * back to the caller. SPWINDOW settles rows and column widths, then builds a MergedWalk over the
 * index and a LookUpWindow on top of it. count_rows must run first, as it finds both ends of the
 * filtered list and the row count; open then places and draws the frame, and position_at fills the
 * first page. After that each key either moves the highlight, refills the page or ends the loop.
 * The page is a vector of ready-made rows, so drawing reads no files. Screen colours and key codes
 * come from the block shared through FieldIo.
 */
#include "shared/lookup/look_up_window.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"
#include "shared/entry/screen_save.h"
#include "shared/entry/window_text.h"
#include "shared/index/data_files.h"
#include "shared/index/index_walk.h"
#include "shared/lookup/text_search.h"

namespace orv {

namespace {

constexpr int kWindowBackground = 8;
// With 16 rows the height in open is 22, so a window that does not fit where asked goes to row 23
// - 22 = 1, still on the screen.
constexpr int kMostRows = 16;
// At the full 74 columns open falls back to column 76 - 74 = 2, which leaves column 1 for the
// strip it saves left of the frame.
constexpr int kMostWidth = 74;
constexpr char kShade = static_cast<char>(176);
constexpr char kMarker = static_cast<char>(16);

// link and skip are offsets counted from 0, so 1 is added where the bytes are taken. link finds a
// 2-byte record number in the master, skip and len cut the value out of the record it leads to,
// and show_len is the width on screen.
struct ExtraColumn {
  int16_t link = 0, file_no = 0, skip = 0, len = 0;
  std::string type;
  int show_len = 0;
  std::string mask;
};

// Widths here must be final before the window is built: count_rows already makes a row with them
// and open derives the frame from them. A name_len or show_len of 0 goes with a file that is not
// used.
struct Columns {
  int16_t master = 0, name_skip = 0, link_offset = 0;
  int name_len = 0;
  ExtraColumn extra[2];
};

// One row of the page: the entry and what the row shows.
struct Row {
  WalkEntry entry;
  // Padded to their column widths by make_row. The searches compare code as plain strings, so a
  // typed code must be padded to key_len_ before it is compared.
  std::string code, name, extra[2];
};

class LookUpWindow {
 public:
  LookUpWindow(FieldIo& io, dos::FileTable& files, MergedWalk& walk, const Columns& columns, int key_len,
               const std::string& mask)
      : io_(io), b_(io.block), files_(files), walk_(walk), columns_(columns), key_len_(key_len), mask_(mask) {}

  int count_rows(int rows);
  void open(int16_t& top, int16_t& left, int rows, std::string headings[4], std::string& title);
  void close();
  void position_at(const std::string& code);
  void place_highlight_at_or_below(const std::string& code);
  void page_search(const std::string& code);
  void home();
  void end();
  void up();
  void down();
  void page_up();
  void page_down();
  // Points into page_, so the pointer is good only until the next fill replaces the page. Null
  // when the page is empty, as happens when no entry passes the filter.
  const Row* lit_row() const { return lit_ >= 1 && lit_ <= filled() ? &page_[static_cast<size_t>(lit_ - 1)] : nullptr; }
  int prompt_row() const { return top_ + 4 + rows_; }
  // The title starts at left_ + 4 and is followed by a question mark and one space; that makes the
  // 6.
  int prompt_col() const { return left_ + 6 + title_len_; }
  void show_prompt_code(const std::string& code);

 private:
  int filled() const { return static_cast<int>(page_.size()); }
  int row_of(const WalkEntry& e) const;
  bool passes(const WalkEntry& e, dos::Record& master);
  dos::Record master_of(const WalkEntry& e);
  Row make_row(const WalkEntry& e, const dos::Record& master);
  std::string extra_value(const ExtraColumn& x, const dos::Record& master);
  std::optional<WalkEntry> next_passing(std::optional<WalkEntry> e, bool up, Row* row);
  void forward_fill(std::optional<WalkEntry> start, bool may_turn);
  void backward_fill(std::optional<WalkEntry> start, bool may_turn);
  void draw_frame(std::string headings[4], const std::string& title);
  void draw_rows();
  void draw_row(int i);
  void light(int i);
  bool is_top(const Row& r) const { return top_entry_ && r.entry.same_entry(*top_entry_); }
  bool is_bottom(const Row& r) const { return bottom_entry_ && r.entry.same_entry(*bottom_entry_); }
  void frame_colours() { io_.screen.color(frame_colour_, kWindowBackground); }

  FieldIo& io_;
  SharedBlock& b_;
  dos::FileTable& files_;
  MergedWalk& walk_;
  // Held by reference like the walk, so the caller's Columns must outlive the window.
  const Columns& columns_;
  int key_len_;
  std::string mask_;
  int frame_colour_ = 7;
  int top_ = 1, left_ = 2, rows_ = 4, width_ = 0, title_len_ = 0;
  // The first and last entries that pass the filter, set once by count_rows. page_up and page_down
  // stop on them.
  std::optional<WalkEntry> top_entry_, bottom_entry_;
  // At most rows_ rows in list order. Screen rows count from 1, so row i is page_[i - 1].
  std::vector<Row> page_;
  // Counts from 1 and stays 1 on an empty page, so it must be checked against filled() before it
  // is used as an index, as lit_row does.
  int lit_ = 1;
  std::string saved_;
};

// With no master file, or a record that cannot be read, the result is an empty record and not an
// error: the entry stays in the walk and its row is still made.
dos::Record LookUpWindow::master_of(const WalkEntry& e) {
  dos::Record master;
  if (columns_.master <= 0 || !read_held_record(files_, columns_.master, e.pointer, master)) master = dos::Record(0);
  return master;
}

// The division filter: with a link offset, the mask ("><" standing for
// "??", each "?" taking the record's character) must equal the master's 2
// bytes there; an empty mask passes nothing.
bool LookUpWindow::passes(const WalkEntry& e, dos::Record& master) {
  // Read before the test for a filter, because next_passing makes the row from this same record
  // even when nothing is filtered.
  master = master_of(e);
  if (columns_.link_offset <= 0 || columns_.master <= 0) return true;
  // Padded to 2 so that stored[i] exists even when the record is too short to hold the division.
  const std::string stored = FNPAD(std::string(mid_text(master.bytes(), columns_.link_offset + 1, 2)), 2);
  std::string mask = mask_ == "><" ? "??" : mask_;
  // Mask "?2" against "02" becomes "02" and passes; against "15" it becomes "12" and fails.
  for (size_t i = 0; i < mask.size() && i < 2; ++i)
    if (mask[i] == '?') mask[i] = stored[i];
  return mask == stored;
}

// Gives the text of one extra column, or nothing when the column is not in use. The record is the
// master itself when the file numbers agree, and otherwise the one whose number the master holds
// at the link. Unless the column is unused, the result is show_len wide, so the columns after it
// stay in line.
std::string LookUpWindow::extra_value(const ExtraColumn& x, const dos::Record& master) {
  if (x.file_no <= 0) return "";
  dos::Record record;
  bool held = false;
  if (x.file_no == columns_.master) {
    record = master;
    held = true;
  } else if (x.link > 0) {
    const std::string link_bytes(mid_text(master.bytes(), x.link + 1, 2));
    if (link_bytes.size() == 2) {
      dos::Record link(2);
      link.assign(link_bytes);
      const int16_t number = link.i16(1);
      // A link of 0 or below means no record, so it is not read and the column stays blank.
      held = number > 0 && read_held_record(files_, x.file_no, number, record);
    }
  }
  // A column without a record behind it shows blanks.
  if (!held) return std::string(static_cast<size_t>(x.show_len), ' ');
  const std::string bytes(mid_text(record.bytes(), x.skip + 1, x.len));
  dos::Record value(static_cast<int>(std::max<size_t>(bytes.size(), 8)));
  value.bytes().assign(bytes);
  // Filled up with zero bytes so the numeric reads below have 8 bytes to work on. Each type still
  // asks for its own length, so a 3-byte "S" value shows blank and not a number made from the
  // filling.
  value.bytes().resize(8, '\0');
  std::string shown;
  if (x.type.empty()) {
    shown = bytes;
  } else if (x.type == "V") {
    shown = print_using(x.mask, {basic_val(bytes)});
  } else if (x.type == "I" && bytes.size() >= 2) {
    shown = print_using(x.mask, {static_cast<int32_t>(value.i16(1))});
  } else if (x.type == "S" && bytes.size() >= 4) {
    shown = print_using(x.mask, {value.f32(1)});
  } else if (x.type == "D" && bytes.size() >= 8) {
    shown = print_using(x.mask, {value.f64(1)});
  }
  return FNPAD(shown, x.show_len);
}

Row LookUpWindow::make_row(const WalkEntry& e, const dos::Record& master) {
  // The step key may carry the data part behind the code; only the code is shown and compared.
  Row r{e, FNPAD(e.step_key.substr(0, static_cast<size_t>(key_len_)), key_len_), "", {"", ""}};
  if (columns_.master > 0)
    r.name = FNPAD(std::string(mid_text(master.bytes(), columns_.name_skip + 1, columns_.name_len)), columns_.name_len);
  for (int k = 0; k < 2; ++k) r.extra[k] = extra_value(columns_.extra[k], master);
  return r;
}

// From e (itself included), the first entry in the direction that passes
// the filter, with its row.
std::optional<WalkEntry> LookUpWindow::next_passing(std::optional<WalkEntry> e, bool up, Row* row) {
  // passes fills this record and make_row uses it, so the master is read once for an entry. When
  // nothing passes, row is left untouched.
  dos::Record master;
  while (e && !passes(*e, master)) e = up ? walk_.next(*e) : walk_.previous(*e);
  if (e && row != nullptr) *row = make_row(*e, master);
  return e;
}

// The counting walk and the end walk: the top and the bottom of the list,
// and how many rows the window gets.
int LookUpWindow::count_rows(int rows) {
  // The count stops just past 2 * rows - 10, so a long list is not read to its end. With 14 rows
  // asked the limit is 18: 3 passing entries give 3 rows, while 19 or more keep the 14. With 5
  // rows or fewer the limit is 0 or below and rows stays as asked. A list with nothing in it still
  // gets 1 row.
  Row row;
  top_entry_ = next_passing(walk_.first(), true, &row);
  int passed = top_entry_ ? 1 : 0;
  for (auto e = top_entry_; e && passed <= 2 * rows - 10;) {
    e = next_passing(walk_.next(*e), true, nullptr);
    if (e) ++passed;
  }
  if (passed < 2 * rows - 10) rows = passed;
  bottom_entry_ = next_passing(walk_.last(), false, nullptr);
  return std::clamp(rows, 1, kMostRows);
}

// Builds a page from start downwards. When the list ends before the page is full, the page is
// rebuilt backwards from the last entry, so the last page is full too. That second fill may not
// turn again; otherwise a list shorter than the window would send the two fills round for ever.
void LookUpWindow::forward_fill(std::optional<WalkEntry> start, bool may_turn) {
  std::vector<Row> rows;
  Row row;
  for (auto e = next_passing(start, true, &row); e && static_cast<int>(rows.size()) < rows_; e = next_passing(walk_.next(*e), true, &row))
    rows.push_back(row);
  if (static_cast<int>(rows.size()) < rows_ && may_turn) {
    backward_fill(walk_.last(), false);
    return;
  }
  page_ = std::move(rows);
}

// The mirror of forward_fill: rows go in at the front to keep list order, and a short page is
// rebuilt from the first entry.
void LookUpWindow::backward_fill(std::optional<WalkEntry> start, bool may_turn) {
  std::vector<Row> rows;
  Row row;
  for (auto e = next_passing(start, false, &row); e && static_cast<int>(rows.size()) < rows_;
       e = next_passing(walk_.previous(*e), false, &row))
    rows.insert(rows.begin(), row);
  if (static_cast<int>(rows.size()) < rows_ && may_turn) {
    forward_fill(walk_.first(), false);
    return;
  }
  page_ = std::move(rows);
}

void LookUpWindow::open(int16_t& top, int16_t& left, int rows, std::string headings[4], std::string& title) {
  frame_colour_ = b_.COLOUR_SCREEN > 0 ? 4 : 7;
  rows_ = rows;
  const int files_present = (columns_.master > 0) + (columns_.extra[0].file_no > 0) + (columns_.extra[1].file_no > 0);
  // One space before each column after the code, plus 6 for frame and margins: code 6 and name 30
  // with a master give 6 + 30 + 1 + 6 = 43. SPWINDOW uses the same sum to narrow the columns, so
  // the two must change together.
  width_ = key_len_ + columns_.name_len + columns_.extra[0].show_len + columns_.extra[1].show_len + files_present + 6;
  const int height = rows_ + 6;
  // top and left are the caller's variables and take the place really used. With 4 rows the height
  // is 10, so a window that does not fit starts at row 13 and its shadow lies on row 23.
  if (top < 1 || top + height > 24) top = static_cast<int16_t>(23 - height);
  if (left == 1) left = 2;
  if (left < 1 || width_ + left > 79) left = static_cast<int16_t>(76 - width_);
  top_ = top;
  left_ = left;
  // Saved before anything is drawn, and wide enough for the shadow at column left_ + width_ and
  // row top_ + rows_ + 6. close must put it back at the same corner.
  SPGETBKG(io_.screen, static_cast<int16_t>(top_), static_cast<int16_t>(left_ - 1),
           static_cast<int16_t>(std::min(top_ + rows_ + 7, dos::kScreenRows)),
           static_cast<int16_t>(std::min(left_ + width_, dos::kScreenColumns)), saved_);
  io_.screen.show_cursor(false);
  const int widths[4] = {key_len_, columns_.name_len, columns_.extra[0].show_len, columns_.extra[1].show_len};
  for (int k = 0; k < 4; ++k) {
    std::string h = headings[k].substr(0, static_cast<size_t>(std::max(widths[k], 0)));
    // A heading that fills less than half its column is spaced out: 4 letters in a column of 30
    // are, 4 in a column of 8 are not.
    if (2 * static_cast<int>(h.size()) < widths[k]) h = letter_spaced(h);
    headings[k] = h.empty() ? "" : centred_in(h, widths[k]);
  }
  // The room left on the prompt line once the code field is taken off: width 43 and code 6 leave
  // 30. The field then runs from left_ + 36 to left_ + 41, just inside the right border at left_ +
  // 42. Trailing blanks go, so that the field follows the title closely.
  std::string cut = FNPAD(title.substr(0, static_cast<size_t>(std::max(width_ - key_len_ - 7, 0))),
                           std::max(width_ - key_len_ - 7, 0));
  cut.erase(cut.find_last_not_of(' ') + 1);
  title = cut;
  title_len_ = static_cast<int>(title.size());
  draw_frame(headings, title);
}

void LookUpWindow::draw_frame(std::string headings[4], const std::string& title) {
  const int inner = width_ - 4;
  const int t = top_, l = left_;
  auto line = [&](int row, const std::string& a, const std::string& b, const std::string& c, const std::string& fill,
                  int times, const std::string& d) {
    // Set for each line, because the headings and the prompt change the colours in between.
    frame_colours();
    std::string text = a + b + c;
    for (int i = 0; i < times; ++i) text += fill;
    print_within_row(io_.screen, row, l, text + d);
  };
  line(t, b_.FRAME_CHAR_12, b_.FRAME_CHAR_21, b_.FRAME_CHAR_16, b_.FRAME_CHAR_21, inner, b_.FRAME_CHAR_13);
  line(t + 1, b_.FRAME_CHAR_20, " ", b_.FRAME_CHAR_20, " ", inner, b_.FRAME_CHAR_20);
  int column = l + 4;
  for (int k = 0; k < 4; ++k) {
    if (k > 0 && headings[k].empty()) continue;
    io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
    print_within_row(io_.screen, t + 1, column, headings[k]);
    column += static_cast<int>(headings[k].size()) + 1;
  }
  line(t + 2, b_.FRAME_CHAR_19, b_.FRAME_CHAR_21, b_.FRAME_CHAR_22, b_.FRAME_CHAR_21, inner, b_.FRAME_CHAR_17);
  for (int i = 1; i <= rows_; ++i)
    line(t + 2 + i, b_.FRAME_CHAR_20, " ", b_.FRAME_CHAR_20, " ", inner, b_.FRAME_CHAR_20);
  line(t + 3 + rows_, b_.FRAME_CHAR_19, b_.FRAME_CHAR_21, b_.FRAME_CHAR_18, b_.FRAME_CHAR_21, inner, b_.FRAME_CHAR_17);
  line(t + 4 + rows_, b_.FRAME_CHAR_20, "", "", " ", width_ - 2, b_.FRAME_CHAR_20);
  io_.screen.color(b_.COLOUR_NORMAL, kWindowBackground);
  print_within_row(io_.screen, t + 4 + rows_, l + 4, title + "?");
  line(t + 5 + rows_, b_.FRAME_CHAR_14, "", "", b_.FRAME_CHAR_21, width_ - 2, b_.FRAME_CHAR_15);
  io_.screen.color(b_.COLOUR_MESSAGE, 0);
  for (int row = t + 1; row <= t + 5 + rows_; ++row) print_within_row(io_.screen, row, l + width_, std::string(1, kShade));
  print_within_row(io_.screen, t + 6 + rows_, l + 1, std::string(static_cast<size_t>(width_), kShade));
}

void LookUpWindow::draw_row(int i) {
  const int row = top_ + 2 + i;
  const bool lit = i == lit_ && i <= filled();
  if (lit) {
    io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
  } else {
    io_.screen.color(b_.COLOUR_NORMAL, kWindowBackground);
  }
  // Only the marker cell takes the highlight colours; the text of a lit row is printed like any
  // other.
  print_within_row(io_.screen, row, left_ + 1, std::string(1, lit ? kMarker : ' '));
  io_.screen.color(b_.COLOUR_NORMAL, kWindowBackground);
  // Rows past the end of a short page are blanked, or text from the page before would stay on the
  // screen.
  if (i > filled()) {
    print_within_row(io_.screen, row, left_ + 4, std::string(static_cast<size_t>(std::max(width_ - 5, 0)), ' '));
    return;
  }
  const Row& r = page_[static_cast<size_t>(i - 1)];
  std::string text = r.code;
  if (columns_.master > 0) text += " " + r.name;
  for (int k = 0; k < 2; ++k)
    if (columns_.extra[k].file_no > 0) text += " " + r.extra[k];
  print_within_row(io_.screen, row, left_ + 4, FNPAD(text, width_ - 5));
}

void LookUpWindow::draw_rows() {
  for (int i = 1; i <= rows_; ++i) draw_row(i);
}

// Redraws just the two rows concerned. lit_ must change before the old row is drawn, since
// draw_row looks at it to decide on the marker.
void LookUpWindow::light(int i) {
  const int old = lit_;
  lit_ = std::clamp(i, 1, std::max(filled(), 1));
  if (old != lit_) draw_row(old);
  draw_row(lit_);
}

void LookUpWindow::show_prompt_code(const std::string& code) {
  io_.screen.color(b_.COLOUR_NORMAL, kWindowBackground);
  print_within_row(io_.screen, prompt_row(), prompt_col(), FNPAD(code, key_len_));
}

// Takes the last row whose code is not above the given one: with A10000, A20000 and A30000 on the
// page, A25000 lights row 2. If every row is above it, the old highlight is kept within the page.
void LookUpWindow::place_highlight_at_or_below(const std::string& code) {
  int at = 0;
  for (int i = 1; i <= filled(); ++i)
    if (page_[static_cast<size_t>(i - 1)].code <= code) at = i;
  lit_ = at > 0 ? at : std::clamp(lit_, 1, std::max(filled(), 1));
}

void LookUpWindow::position_at(const std::string& code) {
  forward_fill(walk_.at_code(code), true);
  place_highlight_at_or_below(FNPAD(code, key_len_));
  draw_rows();
}

// A typed code: on the page it lights the row of the code or the row after
// the gap where it would stand; elsewhere the list is paged round it.
void LookUpWindow::page_search(const std::string& typed) {
  const std::string code = FNPAD(typed, key_len_);
  // With A10000, A20000 and A30000 on the page, A25000 stops at row 3, the row after its gap. A
  // code below the first row or above the last is not settled here and goes on to the refill.
  for (int i = 1; i <= filled(); ++i) {
    const std::string& here = page_[static_cast<size_t>(i - 1)].code;
    if (here == code || (i > 1 && page_[static_cast<size_t>(i - 2)].code < code && code < here)) {
      light(i);
      return;
    }
  }
  forward_fill(walk_.at_code(code), true);
  int at = 0;
  for (int i = 1; i <= filled(); ++i)
    if (page_[static_cast<size_t>(i - 1)].code <= code) at = i;
  if (at == 0) at = 1;
  // at is the last row not above the code. If that row is below the code, the highlight moves on
  // one, the same choice as for a gap on the page.
  if (at < filled() && page_[static_cast<size_t>(at - 1)].code < code) ++at;
  lit_ = at;
  draw_rows();
}

void LookUpWindow::home() {
  forward_fill(walk_.first(), true);
  lit_ = 1;
  draw_rows();
}

void LookUpWindow::end() {
  backward_fill(walk_.last(), true);
  lit_ = std::max(filled(), 1);
  draw_rows();
}

int LookUpWindow::row_of(const WalkEntry& e) const {
  for (int i = 1; i <= filled(); ++i)
    if (page_[static_cast<size_t>(i - 1)].entry.same_entry(e)) return i;
  return 0;
}

// The page before: the highlight goes to the bottom row, or, when the first
// page came back full, to the entry just before the old first row, so that
// no entry is passed twice.
void LookUpWindow::page_up() {
  // Without this stop, moving up from the top entry would rebuild the same first page and throw
  // the highlight to its bottom row.
  if (filled() == 0 || is_top(page_.front())) return;
  // A copy, as the fill replaces the page that holds the entry.
  const WalkEntry old_first = page_.front().entry;
  backward_fill(walk_.previous(old_first), true);
  // In a list of 10 with 4 rows showing 3 to 6, only 2 and 1 come before, so the page turns into 1
  // to 4. Entry 3 is then on row 3, and row 2 is lit.
  const int at = row_of(old_first);
  lit_ = at > 1 ? at - 1 : std::max(filled(), 1);
  draw_rows();
}

// The page after: the highlight goes to row 1, or, when the last page came
// back full, to the entry just after the old last row.
void LookUpWindow::page_down() {
  if (filled() == 0 || is_bottom(page_.back())) return;
  const WalkEntry old_last = page_.back().entry;
  forward_fill(walk_.next(old_last), true);
  // In a list of 10 with 4 rows showing 5 to 8, the page becomes 7 to 10. Entry 8 is on row 2, so
  // row 3 with entry 9 is lit.
  const int at = row_of(old_last);
  lit_ = at > 0 && at < filled() ? at + 1 : 1;
  draw_rows();
}

void LookUpWindow::up() {
  if (lit_ > 1) {
    light(lit_ - 1);
  } else {
    page_up();
  }
}

void LookUpWindow::down() {
  if (lit_ < filled()) {
    light(lit_ + 1);
  } else {
    page_down();
  }
}

void LookUpWindow::close() {
  SPPUTBKG(io_.screen, static_cast<int16_t>(top_), static_cast<int16_t>(left_ - 1), saved_);
}

}  // namespace

void SPWINDOW(FieldIo& io, dos::FileTable& files, int16_t& WIN_TOP, int16_t& WIN_LEFT, int16_t& WIN_ROWS,
              const std::string& KIND, const std::string& DIVISION_MASK, const std::string& SPARE_TEXT,
              int16_t LIST_COUNT_A, int16_t& INDEX_FILE_NO, int16_t KEY_LEN, int16_t DATA_LEN, int16_t LIST_COUNT_B,
              std::span<const int16_t>, int16_t, int16_t LOW_A, int16_t LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t MASTER_FILE_NO, int16_t NAME_SKIP, int16_t NAME_LEN, int16_t LINK_OFFSET,
              int16_t EXTRA1_LINK, int16_t EXTRA2_LINK, int16_t EXTRA1_FILE_NO, int16_t EXTRA1_SKIP,
              int16_t EXTRA1_LEN, const std::string& EXTRA1_TYPE, int16_t EXTRA1_SHOW_LEN,
              const std::string& EXTRA1_MASK, int16_t EXTRA2_FILE_NO, int16_t EXTRA2_SKIP, int16_t EXTRA2_LEN,
              const std::string& EXTRA2_TYPE, int16_t EXTRA2_SHOW_LEN, const std::string& EXTRA2_MASK,
              const std::string& HEADING_1, const std::string& HEADING_2, const std::string& HEADING_3,
              const std::string& HEADING_4, std::string& LIST_TITLE, int16_t UPPER, int16_t NUMERIC,
              int16_t BLANK_OK, int16_t& FOUND_A, int16_t& FOUND_B, float& POS_A, float& POS_B, int16_t& POINTER,
              std::string& KEY, std::string& CODE) {
  SharedBlock& b = io.block;
  const int16_t caller_file_no = INDEX_FILE_NO;
  const int16_t old_background = b.COLOUR_BACKGROUND;
  // Leaves before the background colour, the cursor or any of the caller's results are touched, so
  // there is nothing to put back here.
  if (LIST_COUNT_A + LIST_COUNT_B < 8) {
    io.screen.beep();
    SPSPACE(io, kNotEnoughData, dos::kScreenRows, b.COLOUR_MESSAGE);
    io.screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
    return;
  }
  b.COLOUR_BACKGROUND = kWindowBackground;
  if (WIN_ROWS < 1) {
    // Takes the largest row count from 4 to 14 that is below half the entries: 21 entries give
    // half 10 and so 9 rows, while 8 entries keep the 4. count_rows may still change it for a
    // filtered list.
    const int half = (LIST_COUNT_A + LIST_COUNT_B) / 2;
    WIN_ROWS = 4;
    for (int i = 4; i <= 14; ++i)
      if (i < half) WIN_ROWS = static_cast<int16_t>(i);
  }
  // Noted before open hides the cursor, so that the caller's own state can be restored at the end.
  const int cursor_row = io.screen.row(), cursor_col = io.screen.column();
  const bool cursor_shown = io.screen.cursor_visible();
  CODE = FNPAD(CODE, KEY_LEN);
  auto in_range = [](int16_t v) { return v < 0 ? int16_t{0} : v; };
  LOW_A = in_range(LOW_A);
  LOW_B = in_range(LOW_B);
  // A count outside the list means the whole run, and the corrected value goes back to the caller.
  if (COUNT_A < 1 || COUNT_A > LIST_COUNT_A) COUNT_A = LIST_COUNT_A;
  if (COUNT_B < 1 || COUNT_B > LIST_COUNT_B) COUNT_B = LIST_COUNT_B;

  // The column widths: the window keeps to 74 columns, narrowing the extra
  // columns, then the name.
  Columns columns;
  columns.master = MASTER_FILE_NO;
  columns.name_skip = NAME_SKIP;
  columns.link_offset = LINK_OFFSET;
  // Negative widths become 0, which the clamp in the narrowing loop needs: its upper limit may not
  // lie below 0.
  columns.name_len = MASTER_FILE_NO > 0 ? std::max<int>(NAME_LEN, 0) : 0;
  columns.extra[0] = {EXTRA1_LINK, EXTRA1_FILE_NO, EXTRA1_SKIP, EXTRA1_LEN, EXTRA1_TYPE,
                      EXTRA1_FILE_NO > 0 ? std::max<int>(EXTRA1_SHOW_LEN, 0) : 0, EXTRA1_MASK};
  columns.extra[1] = {EXTRA2_LINK, EXTRA2_FILE_NO, EXTRA2_SKIP, EXTRA2_LEN, EXTRA2_TYPE,
                      EXTRA2_FILE_NO > 0 ? std::max<int>(EXTRA2_SHOW_LEN, 0) : 0, EXTRA2_MASK};
  const int files_present = (columns.master > 0) + (columns.extra[0].file_no > 0) + (columns.extra[1].file_no > 0);
  int over = KEY_LEN + columns.name_len + columns.extra[0].show_len + columns.extra[1].show_len + files_present + 6 -
             kMostWidth;
  // The last extra column gives way first and the code never does. Code 12, name 35 and extras of
  // 10 and 15 with three files come to 81, 7 over, so the second extra shrinks to 8 and the rest
  // keep their widths.
  for (int* w : {&columns.extra[1].show_len, &columns.extra[0].show_len, &columns.name_len}) {
    const int cut = std::clamp(over, 0, *w);
    *w -= cut;
    over -= cut;
  }

  // For these kinds the walk steps by code and data part together, 12 + 2 = 14 for example, and by
  // the code alone for the others.
  const bool combined = KIND.substr(0, 2) == "IN";
  const int16_t step_len = static_cast<int16_t>(combined ? KEY_LEN + DATA_LEN : KEY_LEN);
  MergedWalk walk(files, INDEX_FILE_NO, step_len, static_cast<int16_t>(combined ? 0 : DATA_LEN), KEY_LEN, DATA_LEN,
                  std::max<int16_t>(LOW_A, 1), std::max<int16_t>(LOW_B, 1), COUNT_A, COUNT_B);
  LookUpWindow window(io, files, walk, columns, KEY_LEN, DIVISION_MASK);
  WIN_ROWS = static_cast<int16_t>(window.count_rows(std::min<int>(WIN_ROWS, kMostRows)));
  std::string headings[4] = {HEADING_1, HEADING_2, HEADING_3, HEADING_4};
  window.open(WIN_TOP, WIN_LEFT, WIN_ROWS, headings, LIST_TITLE);
  window.position_at(CODE);

  // Copies a row into the caller's results. Just one of FOUND_A and FOUND_B becomes -1, naming the
  // run the entry came from.
  const auto choose = [&](const Row& r) {
    CODE = r.code;
    POS_A = r.entry.pos_a;
    POS_B = r.entry.pos_b;
    POINTER = r.entry.pointer;
    FOUND_A = r.entry.from_a ? -1 : 0;
    FOUND_B = r.entry.from_a ? 0 : -1;
  };
  for (;;) {
    const Row* lit = window.lit_row();
    // The prompt starts out with the lit code, so that an unchanged answer can be told from a
    // typed one further down.
    std::string typed = lit ? lit->code : CODE;
    std::string key;
    int16_t exit_keys = 1;
    window.show_prompt_code(typed);
    SPINPUT(io, static_cast<int16_t>(window.prompt_row()), static_cast<int16_t>(window.prompt_col()), KEY_LEN, UPPER,
            NUMERIC, 0, 0, exit_keys, KEY_LEN, key, typed);
    typed = FNPAD(typed, KEY_LEN);
    const bool blank = typed.find_first_not_of(' ') == std::string::npos;
    if (key == b.KEY_UP) {
      window.up();
    } else if (key == b.KEY_DOWN) {
      window.down();
    } else if (key == b.KEY_PGUP) {
      window.page_up();
    } else if (key == b.KEY_PGDN) {
      window.page_down();
    } else if (key == b.KEY_HOME) {
      window.home();
    } else if (key == b.KEY_END) {
      window.end();
    } else if (key == b.KEY_F7) {
      std::string result;
      // SPTEXT works on a copy of the file number, so INDEX_FILE_NO keeps its value through the
      // text search.
      int16_t file_no = INDEX_FILE_NO;
      SPTEXT(io, files, KIND, DIVISION_MASK, SPARE_TEXT, LIST_COUNT_A, file_no, KEY_LEN, DATA_LEN, LIST_COUNT_B,
             MASTER_FILE_NO, result);
      if (result.find_first_not_of(' ') != std::string::npos) window.page_search(result);
    } else if (key == b.KEY_F10 || key == b.KEY_F5) {
      KEY = key;
      // These keys end the window even with no row lit; both found flags at 0 then say that no
      // entry goes with the key.
      if (lit) {
        choose(*lit);
      } else {
        FOUND_A = FOUND_B = 0;
      }
      break;
    } else if (key.empty()) {
      // A blank answer leaves with no entry where the caller allows it. Otherwise it starts no
      // search, and the prompt comes up again with the lit code.
      if (blank && BLANK_OK != 0) {
        KEY = "";
        FOUND_A = FOUND_B = 0;
        POS_A = POS_B = 0;
        CODE = std::string(static_cast<size_t>(KEY_LEN), ' ');
        break;
      }
      // An unchanged code takes the lit row. A changed one only searches; the row it lights then
      // fills the prompt, so a second empty key takes that row.
      if (lit && typed == lit->code) {
        KEY = "";
        choose(*lit);
        break;
      }
      if (!blank) window.page_search(typed);
    }
    // Asked for again because lit may point into a page that has since been replaced. The results
    // follow the highlight on each round; the ways out above break before this, so a blank answer
    // stays blank.
    if (const Row* now = window.lit_row()) choose(*now);
  }
  // Put back before the colour call below, which reads it from the block.
  b.COLOUR_BACKGROUND = old_background;
  window.close();
  io.screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  io.screen.locate(cursor_row, cursor_col);
  io.screen.show_cursor(cursor_shown);
  INDEX_FILE_NO = caller_file_no;
}

}  // namespace orv
