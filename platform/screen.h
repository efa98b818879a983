// The 80 x 25 text screen of the DOS machine. Screen holds the cells (one
// CP437 character byte and one colour attribute byte each, laid out as the
// display adapter's memory lays them out), the cursor, the current colours,
// the video mode and the function-key label line, and applies the output
// rules of the compiled BASIC: LOCATE, COLOR, PRINT with and without a line
// end, CLS, SCREEN() read-back. It never touches the host: a presenter
// (the terminal, or the headless one of the tests) is attached and draws the
// cells when present() is called, which the keyboard does before every read,
// so what a program drew is seen before it waits.
//
// A number that a program rewrites in place far more often than the screen
// is looked at (the record count of a scan, written for every record while
// the terminal is drawn at most every 50 ms) is held by print_number as the
// value alone and turned into its text only when its cells are next looked
// at (present(), SCREEN(), the screen memory, a row's text) or written over:
// whoever looks sees the number last written, and no text is made for the
// values nobody saw.
//
// Rows and columns are counted from 1. A call outside the screen or with a
// colour outside its range throws dos::Error(kIllegalFunctionCall) and
// changes nothing, as the BASIC run time did.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dos {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// Bytes of the screen memory: 2 per cell, row by row from the top; the cell
// at row r, column c (from 0) starts 160*r + 2*c bytes in, character first.
inline constexpr int kScreenMemorySize = 2 * kScreenRows * kScreenColumns;

class Screen;

// Draws the screen on a real or pretended display. present() may be called
// often: a presenter draws only what changed since its last call.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  virtual void present(const Screen& screen) = 0;
  virtual void beep() = 0;
  // Gives the display to another program (the DOS prompt, an outside
  // program) and takes it back; the next present() then draws everything.
  virtual void suspend() {}
  virtual void resume() {}
};

class Screen {
 public:
  // video_mode is 3 (colour text) or 7 (monochrome text).
  explicit Screen(int video_mode = 3);

  // The presenter that present() and beep() go to; nullptr for none. The
  // screen does not own it.
  void attach(ScreenPresenter* presenter) { presenter_ = presenter; }
  // Hands the cells to the presenter (no-op without one).
  void present();
  // Hands the display to another program and takes it back (the presenter's
  // suspend() and resume()); the cells are kept and drawn again afterwards.
  void suspend_display();
  void resume_display();
  // Sounds the bell; counted, so tests can see it.
  void beep();
  int beeps() const { return beeps_; }

  // LOCATE row, column. Cancels a pending wrap.
  void locate(int row, int column);
  // LOCATE , , 1 / 0.
  void show_cursor(bool visible) { cursor_visible_ = visible; }
  bool cursor_visible() const { return cursor_visible_; }
  int row() const { return row_; }        // CSRLIN
  int column() const { return column_; }  // POS(0)

  // COLOR foreground, background, border. foreground 0-31 (16-31 blink),
  // background 0-15, border 0-15.
  void color(int foreground, int background, int border);
  void color(int foreground, int background);
  void color(int foreground);  // COLOR f: background kept
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  // The attribute byte written by PRINT and CLS: background in bits 4-7,
  // foreground in bits 0-3, bit 7 also set for a blinking foreground.
  unsigned char attribute() const { return attribute_; }

  // PRINT text; : one PRINT item, its bytes at the cursor in the current
  // colours. An item that does not fit in the rest of the row (and does not
  // start in column 1) starts on the next row. Writing column 80 moves the
  // cursor to the next row at once, except on the last row of the scrolling
  // area, where the wrap waits for more output, so writing the last cell of
  // the screen does not scroll. CHR$(13) and CHR$(10) end the line, CHR$(7)
  // beeps, CHR$(9) moves to the next tab stop (every 8 columns); every other
  // byte is drawn as its glyph.
  void print(std::string_view text);
  // PRINT text : as print(), then a line end (so an item that ends in column
  // 80 is followed by an empty row, as in BASIC). A line end on the last row
  // of the scrolling area (row 25, or row 24 while the label line is shown)
  // scrolls that area up by one row.
  void print_line(std::string_view text = {});
  // The text of a number in a field of fixed width: exactly the field's
  // glyphs (no control characters), for every value the field is given.
  using NumberText = void (*)(int64_t value, std::string& text);
  // PRINT of text(value), a field of width glyphs at the cursor in the
  // current colours, the cursor moved past it: as print() of that text, the
  // text made only when the cells are looked at. A field that would reach
  // column 80, or start at a pending wrap, is printed at once.
  void print_number(int64_t value, int width, NumberText text);
  // LOCATE row, column, then print_number. The number rewritten where it
  // is pending, in the same width, text and colours (a scan's progress, at
  // every record) only takes its new value and the cursor after it, which
  // is all that the whole way would change.
  void print_number_at(int row, int column, int64_t value, int width, NumberText text) {
    const PendingNumber& p = pending_;
    const bool on_screen =
        static_cast<unsigned>(row - 1) < kScreenRows && static_cast<unsigned>(column - 1) < kScreenColumns;
    if (on_screen && p.text == text && static_cast<unsigned>(width - 1) < kScreenColumns - 1 &&
        p.place == (place_of(offset(row, column), width, 0) | attribute_place_)) [[likely]] {
      pending_.value = value;
      row_ = row;
      column_ = column + width;
      wrap_pending_ = false;
      return;
    }
    locate(row, column);
    print_number(value, width, text);
  }
  // CLS: every cell of the scrolling area a blank in the current colours,
  // cursor to row 1, column 1.
  void cls();

  // SCREEN(row, column) and SCREEN(row, column, 1).
  unsigned char character_at(int row, int column) const;
  unsigned char attribute_at(int row, int column) const;
  // The 80 character bytes of a row, as stored (for tests and dumps).
  std::string row_text(int row) const;

  // The video mode the display interface reports: 3 or 7.
  int video_mode() const { return video_mode_; }
  void set_video_mode(int mode);
  // The segment at which the screen memory starts for the video mode: B000h
  // in mode 7, B800h otherwise. Both name this screen's memory.
  unsigned segment() const { return video_mode_ == 7 ? 0xB000u : 0xB800u; }
  // The screen memory that VIDSAVE and VIDREST copy, kScreenMemorySize bytes.
  std::span<unsigned char, kScreenMemorySize> memory() {
    settle();
    return memory_;
  }
  std::span<const unsigned char, kScreenMemorySize> memory() const {
    settle();
    return memory_;
  }

  // KEY ON / KEY OFF: the function-key label line on row 25. While shown the
  // row holds the labels and is left out of scrolling and CLS.
  void show_key_line(bool shown);
  bool key_line_shown() const { return key_line_shown_; }
  // KEY n, text: the label of function key n (1-10), 6 characters shown.
  void set_key_label(int n, std::string_view text);

 private:
  static unsigned char attribute_of(int foreground, int background);
  void print_item(std::string_view text);
  int offset(int row, int column) const { return 2 * ((row - 1) * kScreenColumns + (column - 1)); }
  int bottom_row() const { return key_line_shown_ ? kScreenRows - 1 : kScreenRows; }
  void put_glyphs(std::string_view glyphs, unsigned char attr);
  void line_end();
  void advance_line();
  void scroll_up();
  void blank_row(int row, unsigned char attr);
  void draw_key_line();
  // The pending number's text written into its cells (nothing when none is
  // pending): before any look at the cells and any other write to them.
  void settle() const {
    if (pending_.text != nullptr) settle_number();
  }
  void settle_number() const;

  // The cells; a pending number's cells are filled on the first look, which
  // may be a const one.
  mutable std::array<unsigned char, kScreenMemorySize> memory_{};
  // Where a pending number stands and in what colours, in one word, so
  // that a number rewritten in place is told by two compares: the offset
  // of its first cell (bits 0-31), its width (32-47) and its attribute
  // (48-55). A pending number is 1 to 79 cells wide (print_number).
  // REQUIRES: 0 <= at, 0 <= width < 65536.
  static constexpr uint64_t place_of(int at, int width, unsigned char attr) {
    return static_cast<uint64_t>(static_cast<uint32_t>(at)) | static_cast<uint64_t>(width) << 32 |
           static_cast<uint64_t>(attr) << 48;
  }
  struct PendingNumber {
    NumberText text = nullptr;  // nullptr: none pending
    uint64_t place = 0;         // place_of its first cell, width and attribute
    int64_t value = 0;
    int at() const { return static_cast<int>(place & 0xFFFFFFFFu); }
    int width() const { return static_cast<int>(place >> 32 & 0xFFFFu); }
    unsigned char attr() const { return static_cast<unsigned char>(place >> 48); }
  };
  mutable PendingNumber pending_;
  mutable std::string pending_text_;
  ScreenPresenter* presenter_ = nullptr;
  int video_mode_;
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  bool cursor_visible_ = false;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  unsigned char attribute_ = attribute_of(foreground_, background_);  // of foreground_ and background_, kept with them
  uint64_t attribute_place_ = place_of(0, 0, attribute_);  // attribute_'s part of a place, kept with it
  int beeps_ = 0;
  bool key_line_shown_ = false;
  std::array<std::string, 10> key_labels_{};
};

}  // namespace dos
