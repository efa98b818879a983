/*
 * Draws the framed tables of field names and numbers, without reading input or changing a layout.
 * SPSTHEAD and SPSTDET turn their parallel arrays into rows of finished text through element() and
 * table_number(), then hand them with a fixed TableShape to draw_table. There table_line builds
 * each frame line, and the cell texts are printed over it. Rows are counted on from the title, so
 * an extra line above the fields would move them away from the rows given by kHeadingFirstRow and
 * kDetailFirstRow.
 */
#include "forms/layout_tables.h"

#include <vector>

#include "platform/screen.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"

namespace orv::forms {

namespace {

constexpr int kTitleColour = 15;

// A table's shape: the inner widths between its junctions, the columns of
// its headings and those of the values in its field rows.
struct TableShape {
  // The inner widths plus one junction more than there are widths make the whole line: 28 + 14 +
  // 14 + 18 and 5 junctions are 79 columns. The two column lists are screen columns and must be
  // adjusted by hand when a width changes.
  std::vector<int> widths;
  std::vector<int> heading_columns;
  std::vector<int> value_columns;
};

// One line of a table: left, then for each inner width that many of piece
// and the junction after it (right after the last).
std::string table_line(const std::string& left, const std::string& piece, const std::vector<int>& widths,
                       const std::string& junction, const std::string& right) {
  std::string line = left;
  for (size_t k = 0; k < widths.size(); ++k) {
    for (int i = 0; i < widths[k]; ++i) line += piece;
    line += k + 1 < widths.size() ? junction : right;
  }
  return line;
}

// The table from top_row: top line, heading row, separator line, a row per
// field, bottom line; the frame in COLOUR_FRAME, the texts in COLOUR_NORMAL.
void draw_table(FieldIo& io, int top_row, const TableShape& shape, const std::vector<std::string>& headings,
                const std::vector<std::vector<std::string>>& rows) {
  dos::Screen& screen = io.screen;
  const SharedBlock& b = io.block;
  auto frame = [&](int row, const std::string& left, const std::string& piece, const std::string& junction,
                   const std::string& right) {
    screen.color(b.COLOUR_FRAME);
    screen.locate(row, 1);
    screen.print(table_line(left, piece, shape.widths, junction, right));
  };
  auto texts = [&](int row, const std::vector<int>& columns, const std::vector<std::string>& cells) {
    screen.color(b.COLOUR_NORMAL);
    // Stops at the shorter list, so a cell without a column is not printed.
    for (size_t k = 0; k < cells.size() && k < columns.size(); ++k) {
      screen.locate(row, columns[k]);
      screen.print(cells[k]);
    }
  };
  int row = top_row;
  frame(row++, b.FRAME_CHAR_01, b.FRAME_CHAR_10, b.FRAME_CHAR_05, b.FRAME_CHAR_02);
  // row stays the same here, since the headings go on this line too. The frame has to come first:
  // its blanks would wipe out the texts.
  frame(row, b.FRAME_CHAR_09, " ", b.FRAME_CHAR_09, b.FRAME_CHAR_09);
  texts(row++, shape.heading_columns, headings);
  frame(row++, b.FRAME_CHAR_09, b.FRAME_CHAR_10, b.FRAME_CHAR_09, b.FRAME_CHAR_09);
  for (const auto& cells : rows) {
    frame(row, b.FRAME_CHAR_09, " ", b.FRAME_CHAR_09, b.FRAME_CHAR_09);
    texts(row++, shape.value_columns, cells);
  }
  frame(row, b.FRAME_CHAR_03, b.FRAME_CHAR_10, b.FRAME_CHAR_07, b.FRAME_CHAR_04);
  // Leaves the normal colours set for whatever is printed after the table.
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
}

// The title in colour 15 on row, centred on column 40.
void centred_title(FieldIo& io, int row, const std::string& title) {
  io.screen.color(kTitleColour);
  // A title of 20 characters starts at column 30.
  io.screen.locate(row, 40 - round_half_even_quotient(static_cast<int>(title.size()), 2));
  io.screen.print(title);
}

// An array shorter than COUNT gives an empty name or a 0 instead of a read past its end.
template <class T>
T element(std::span<const T> values, int k) {
  return k >= 0 && static_cast<size_t>(k) < values.size() ? values[static_cast<size_t>(k)] : T{};
}

}  // namespace

std::string form_type_name(int16_t FORM_TYPE, const std::string& COUNTRY_CODE) {
  switch (FORM_TYPE) {
    case 1: return "Invoice";
    case 2: return "Picking Slip";
    case 3: return "Packing Slip";
    case 4: return "Receipt";
    // "C" and "B" share the spelling Cheque, but only "B" turns Vendor into Supplier.
    case 5: return COUNTRY_CODE == "C" || COUNTRY_CODE == "B" ? "Employee Cheque" : "Employee Check";
    case 6: return COUNTRY_CODE == "B" ? "Supplier" : "Vendor";
    case 7: return "Purchase Order Form Setup";
    case 8: return "Employee Deposit Slip";
    default: return "Statement";
  }
}

// 7 becomes "7" and two blanks, so a shorter number printed over a longer one leaves no digits
// behind.
std::string table_number(int16_t value) { return FNPAD(trim_text(str_integer(value)), 3); }

void SPSTHEAD(FieldIo& io, const std::string& TITLE, int16_t COUNT, std::span<const std::string> NAMES,
              std::span<const int16_t> LINES, std::span<const int16_t> COLUMNS, std::span<const int16_t> WIDTHS,
              int16_t FORM_TYPE) {
  const SharedBlock& b = io.block;
  // Read before anything is drawn, because printing moves the cursor. From row 1 the title falls
  // on row 3, the table's top line on row 4 and the first field on row 7.
  const int top = io.screen.row();
  centred_title(io, top + 2, form_type_name(FORM_TYPE, b.COUNTRY_CODE) + " " + TITLE);
  const bool british = b.COUNTRY_CODE == "B";
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= COUNT; ++i)
    rows.push_back({element(NAMES, i), table_number(element(LINES, i)), table_number(element(COLUMNS, i)),
                    table_number(element(WIDTHS, i))});
  // The last heading has 17 characters and fills columns 62 to 78, right up to the frame at 79.
  // The "B" headings begin with a blank, which moves the shorter words one column to the right.
  draw_table(io, top + 3, {{28, 14, 14, 18}, {5, 35, 50, 62}, {5, 36, 52, 68}},
             {"Field Name", british ? " Line" : "Line #", british ? " Column" : "Column #", "Max. Print Length"}, rows);
}

void SPSTDET(FieldIo& io, const std::string& TITLE, int16_t COUNT, std::span<const std::string> NAMES,
             std::span<const int16_t> COLUMNS, std::span<const int16_t> WIDTHS, int16_t NO_FORM_TITLE) {
  dos::Screen& screen = io.screen;
  screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
  screen.cls();
  int row = 1;
  if (NO_FORM_TITLE == 0) {
    screen.color(kTitleColour);
    screen.locate(row++, 25);
    screen.print("Statement Form Initialization");
  }
  // With the form title the table title lands on row 3 and the first field on row 7; without it
  // they are on rows 2 and 6.
  ++row;  // one empty line
  centred_title(io, row, TITLE);
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= COUNT; ++i)
    rows.push_back({element(NAMES, i), table_number(element(COLUMNS, i)), table_number(element(WIDTHS, i))});
  draw_table(io, row + 1, {{33, 19, 23}, {5, 40, 60}, {5, 40, 60}}, {"Field Name", "Column", "Max. Print Length"}, rows);
}

}  // namespace orv::forms
