/*
 * Draws a form in two passes: a row of headings spread over columns 2 to 78, then a framed table
 * from TOP_ROW down. SPGDBODY trims the one-based arrays to the entries they hold, drops element
 * 0, and hands the rest to GridForm, which counts from 0. Colours and frame characters come from
 * the shared block. Two results go back through the caller's arrays: the value columns of the
 * headings and the spaced-out titles.
 */
#include "shared/entry/input_grid.h"

#include <algorithm>

#include "shared/basic/basic_text.h"
#include "shared/entry/window_text.h"

namespace orv {

namespace {

constexpr int kTableWidthMost = 78;

bool is_placeholder(const std::string& heading) {
  // The empty test is needed because find_first_not_of also returns npos for an empty string,
  // which would then pass for a placeholder.
  return !heading.empty() && heading.find_first_not_of('+') == std::string::npos;
}

// The characters of a heading before its first double blank (all of them
// when it has none): its label.
int label_length(const std::string& heading) {
  const size_t at = heading.find("  ");
  return static_cast<int>(at == std::string::npos ? heading.size() : at);
}

// How many entries 1..count two tables hold both (element 0 unused).
size_t entries(int count, size_t a, size_t b) {
  // Element 0 is not counted. The test for 0 comes first because the sizes are unsigned: 0 - 1
  // would wrap to a huge count.
  const size_t held = std::min(a, b) > 0 ? std::min(a, b) - 1 : 0;
  return std::min(static_cast<size_t>(std::max(count, 0)), held);
}

class GridForm {
 public:
  explicit GridForm(FieldIo& io) : io_(io), b_(io.block) {}

  void draw_headings(int row, std::span<const std::string> headings, std::span<int16_t> head_cols);
  void draw_table(int top_row, int body_rows, std::span<std::string> titles, std::span<const int16_t> widths);

 private:
  void draw_heading(int row, int column, const std::string& heading);
  void frame(int row, int column, const std::string& piece) {
    io_.screen.color(b_.COLOUR_FRAME, b_.COLOUR_BACKGROUND);
    print_within_row(io_.screen, row, column, piece);
  }
  // One line of the table: left piece, each column's fill followed by the
  // piece between columns (the right piece after the last).
  void rule(int row, int left, std::span<const int16_t> widths, const std::string& first, const std::string& fill,
            const std::string& between, const std::string& last);

  FieldIo& io_;
  const SharedBlock& b_;
};

void GridForm::draw_heading(int row, int column, const std::string& heading) {
  const std::string shown = " " + heading + " ";
  if (is_placeholder(heading)) {
    io_.screen.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
    // The blanks are as long as the heading plus its two margins, so a placeholder clears exactly
    // the cells a real heading would fill.
    print_within_row(io_.screen, row, column, std::string(shown.size(), ' '));
  } else {
    io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
    print_within_row(io_.screen, row, column, shown);
  }
}

void GridForm::draw_headings(int row, std::span<const std::string> headings, std::span<int16_t> head_cols) {
  const int count = static_cast<int>(headings.size());
  int total = 0;
  for (const std::string& h : headings) total += static_cast<int>(h.size()) + 2;
  // The 77 columns from 2 to 78 are shared out. Headings of 15, 4 and 15 characters take 17 + 6 +
  // 17 = 40, leaving 37 for two gaps of 18; the odd column falls before the last heading, which is
  // placed from the right.
  const int gap = count > 1 ? std::max(0, (77 - total) / (count - 1)) : 0;
  int column = 2;  // after the one blank in column 1
  if (count > 1) {
    io_.screen.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
    print_within_row(io_.screen, row, 1, " ");
  }
  for (int i = 0; i < count; ++i) {
    const std::string& heading = headings[static_cast<size_t>(i)];
    const int length = static_cast<int>(heading.size());
    if (i == count - 1) column = 77 - length;  // the last one ends at column 78
    head_cols[static_cast<size_t>(i)] = static_cast<int16_t>(column);
    draw_heading(row, column, heading);
    if (i < count - 1) {
      io_.screen.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
      print_within_row(io_.screen, row, column + length + 2, std::string(static_cast<size_t>(gap), ' '));
      column += length + 2 + gap;
    }
  }
  // Turns each start into its value column by passing over the leading blank, the label and one
  // blank. A heading at 2 with the 7-character label "Invoice" gives 11.
  for (int i = 0; i < count; ++i) {
    head_cols[static_cast<size_t>(i)] = static_cast<int16_t>(
        head_cols[static_cast<size_t>(i)] + label_length(headings[static_cast<size_t>(i)]) + 2);
  }
}

void GridForm::rule(int row, int left, std::span<const int16_t> widths, const std::string& first,
                    const std::string& fill, const std::string& between, const std::string& last) {
  std::string line = first;
  for (size_t i = 0; i < widths.size(); ++i) {
    for (int k = 0; k < widths[i]; ++k) line += fill;
    line += i + 1 < widths.size() ? between : last;
  }
  frame(row, left, line);
}

void GridForm::draw_table(int top_row, int body_rows, std::span<std::string> titles,
                          std::span<const int16_t> widths) {
  int table_width = 0;
  for (int16_t w : widths) table_width += std::max<int>(w, 0) + 1;
  // Widths 10, 20 and 9 give 11 + 21 + 10 = 42, so the table starts at (78 - 42) / 2 + 1 = 19. The
  // cap keeps left at 1 or more when the columns are wider than the screen.
  table_width = std::min(table_width, kTableWidthMost);
  const int left = round_half_even_quotient(kTableWidthMost - table_width, 2) + 1;

  rule(top_row, left, widths, b_.FRAME_CHAR_01, b_.FRAME_CHAR_10, b_.FRAME_CHAR_23, b_.FRAME_CHAR_02);
  frame(top_row + 1, left, b_.FRAME_CHAR_09);
  int column = left + 1;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int width = std::max<int>(widths[i], 0);
    std::string& title = titles[i];
    // title refers to the caller's element, so the spacing is kept there. "Code" in 10 columns is
    // spaced, as 8 < 10; "Description" in 20 is not, as 22 is not below 20.
    if (2 * static_cast<int>(title.size()) < width) title = letter_spaced(title);
    io_.screen.color(b_.COLOUR_HIGHLIGHT_FG, b_.COLOUR_HIGHLIGHT_BG);
    print_within_row(io_.screen, top_row + 1, column, centred_in(title, width));
    column += width;
    frame(top_row + 1, column, i + 1 < widths.size() ? b_.FRAME_CHAR_20 : b_.FRAME_CHAR_09);
    ++column;
  }
  rule(top_row + 2, left, widths, b_.FRAME_CHAR_08, b_.FRAME_CHAR_10, b_.FRAME_CHAR_27, b_.FRAME_CHAR_06);
  for (int r = 0; r < body_rows; ++r)
    rule(top_row + 3 + r, left, widths, b_.FRAME_CHAR_09, " ", b_.FRAME_CHAR_20, b_.FRAME_CHAR_09);
  // With TOP_ROW 4 and 3 body rows the frame runs from row 4 to row 10.
  rule(top_row + 3 + body_rows, left, widths, b_.FRAME_CHAR_03, b_.FRAME_CHAR_10, b_.FRAME_CHAR_25,
       b_.FRAME_CHAR_04);
}

}  // namespace

void SPGDBODY(FieldIo& io, int16_t TOP_ROW, int16_t BODY_ROWS, int16_t HEAD_COUNT,
              std::span<const std::string> HEADINGS, int16_t COL_COUNT, std::span<std::string> COL_TITLES,
              std::span<const int16_t> COL_WIDTHS, std::span<int16_t> HEAD_COLS) {
  GridForm form(io);
  const int row = io.screen.row();
  const size_t heads = entries(HEAD_COUNT, HEADINGS.size(), HEAD_COLS.size());
  if (heads > 0) form.draw_headings(row, HEADINGS.subspan(1, heads), HEAD_COLS.subspan(1, heads));
  const size_t columns = entries(COL_COUNT, COL_TITLES.size(), COL_WIDTHS.size());
  form.draw_table(TOP_ROW, std::max<int>(BODY_ROWS, 0), COL_TITLES.subspan(1, columns),
                  COL_WIDTHS.subspan(1, columns));
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
}

}  // namespace orv
