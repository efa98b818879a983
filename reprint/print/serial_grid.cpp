/*
 * Builds the table of serial quantities for one product at a time. The start routine settles the
 * mode and limits and opens INSERIAL; later a walk along the linked records fills a SerialGrid
 * that the caller has dimensioned. Cells are text throughout, so every addition reads the number
 * back from its cell, and padding waits until the walk has found the final widths. Results come
 * back through reference parameters, with both counts 0 when there is nothing to show.
 */
#include "reprint/print/serial_grid.h"

#include <algorithm>
#include <cmath>

#include "platform/dos_error.h"
#include "reprint/print/prepare_and_print.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"

namespace orv::reprint {

namespace {

constexpr int kOpenSerialStatement = 51510;


// Reads two bytes, low byte first, at the 1-based position at: 14 00 in hex gives 20. Options too
// short to hold them give 0, which SPIVBY07 then replaces with its default.
int16_t options_integer(const std::string& options, int at) {
  if (options.size() < static_cast<size_t>(at + 1)) return 0;
  return static_cast<int16_t>(static_cast<uint8_t>(options[static_cast<size_t>(at - 1)]) |
                              (static_cast<uint8_t>(options[static_cast<size_t>(at)]) << 8));
}

// FNROUND's rule to 4 decimals on a 4-byte real.
float round4_single(float v) { return static_cast<float>(FNROUND(static_cast<double>(v), 4)); }

// Drops the one blank that stands in the sign's place of a number not below zero; a minus sign
// stays.
std::string quantity_text(float v) {
  std::string t = str_single(v);
  return t.empty() || t[0] != ' ' ? t : t.substr(1);
}

}  // namespace

// Limits are inclusive and index 0 holds labels, so a limit of 6 allows six rows of quantities.
// Clearing the cells matters between products, because SPIVPP01 adds to whatever a cell holds.
void SerialGrid::dimension(int16_t rows, int16_t cols) {
  rows_limit_ = std::max<int16_t>(rows, 0);
  cols_limit_ = std::max<int16_t>(cols, 0);
  cells_.clear();
}

// The reference points into the grid or at a shared empty string. A later set may resize the
// vectors, so don't hold it across one.
const std::string& SerialGrid::at(int i, int j) const {
  static const std::string none;
  if (i < 0 || static_cast<size_t>(i) >= cells_.size()) return none;
  const auto& row = cells_[static_cast<size_t>(i)];
  return j >= 0 && static_cast<size_t>(j) < row.size() ? row[static_cast<size_t>(j)] : none;
}

void SerialGrid::set(int i, int j, std::string text) {
  if (i < 0 || j < 0 || i > rows_limit_ || j > cols_limit_)
    throw dos::Error(dos::kSubscriptOutOfRange, "grid cell");
  // Storage grows only as far as the cell written, so rows can differ in length; at() answers ""
  // for the gaps.
  if (cells_.size() <= static_cast<size_t>(i)) cells_.resize(static_cast<size_t>(i) + 1);
  auto& row = cells_[static_cast<size_t>(i)];
  if (row.size() <= static_cast<size_t>(j)) row.resize(static_cast<size_t>(j) + 1);
  row[static_cast<size_t>(j)] = std::move(text);
}

void SPIVBY07(const SharedBlock& block, const std::string& MATRIX_MODE, int16_t& ROWS, int16_t& COLS,
              int16_t& CELL_WIDTH) {
  ROWS = options_integer(block.INVENTORY_OPTIONS, 14);
  if (ROWS < 1 || ROWS > 1024) ROWS = 1024;
  COLS = options_integer(block.INVENTORY_OPTIONS, 16);
  if (COLS < 1 || COLS > 1024) COLS = 1;
  // CELL_WIDTH is read as well as written: a caller's larger value survives, except in modes "S"
  // and "L", which force 16.
  CELL_WIDTH = std::max<int16_t>(CELL_WIDTH, 7);
  if (MATRIX_MODE == "S" || MATRIX_MODE == "L") CELL_WIDTH = 16;
}

void SPIVPP01(dos::FileTable& files, const std::string& ALL_KINDS, const std::string& MATCH_2,
              const std::string& MATCH_1, const std::string& MATCH_3, int16_t FILE_NO, int32_t& FIRST_RECORD,
              int16_t& ROW_COUNT, int16_t& COL_COUNT, int16_t& LABEL_WIDTH, int16_t& CELL_WIDTH,
              SerialGrid& GRID) {
  using namespace inserial;
  // Only the counts and widths are reset here; GRID must arrive freshly dimensioned.
  ROW_COUNT = COL_COUNT = LABEL_WIDTH = CELL_WIDTH = 0;
  size_t widest_quantity = 0;
  bool any_quantity = false;
  // A chain never holds more records than the file: a longer walk is a loop.
  int64_t steps_left = records_held(files, FILE_NO);
  dos::Record r;
  while (FIRST_RECORD > 0) {
    if (steps_left-- <= 0) {
      // Zero keeps the promise about FIRST_RECORD on return when the walk is cut short.
      FIRST_RECORD = 0;
      break;
    }
    files.get(FILE_NO, FIRST_RECORD, r);
    // The group of the record's raw kind; kinds not listed never count.
    enum class Quantity { kNone, kLabelsOnly, kA, kB } quantity = Quantity::kNone;
    bool counted = false;
    const bool by_document = SERIAL_INVOICE_NO.get(r) == MATCH_2 || SERIAL_SECOND_DOCUMENT.get(r) == MATCH_3;
    switch (SERIAL_KIND.get(r)) {
      // Brings in labels and widths but no quantity, so a chain with nothing but this kind still
      // ends as an empty grid.
      case 1: quantity = Quantity::kLabelsOnly; counted = ALL_KINDS == "Y"; break;
      case 9: quantity = Quantity::kA; counted = by_document; break;
      case 14: quantity = Quantity::kB; counted = by_document; break;
      case 13: case 32: case 21:
        quantity = Quantity::kA;
        counted = SERIAL_CUSTOMER.get(r) == MATCH_1 && SERIAL_INVOICE_NO.get(r) == MATCH_2;
        break;
      case 11: case 22: case 12:
        quantity = Quantity::kB;
        counted = SERIAL_SECOND_DOCUMENT.get(r) == MATCH_3;
        break;
      default: break;
    }
    if (counted) {
      const std::string row_label = SERIAL_ROW_LABEL.get(r), col_label = SERIAL_COLUMN_LABEL.get(r);
      // A label not found leaves i at ROW_COUNT + 1, the next free row; j works the same way for
      // columns.
      int i = 1;
      while (i <= ROW_COUNT && GRID.at(i, 0) != row_label) ++i;
      int j = 1;
      while (j <= COL_COUNT && GRID.at(0, j) != col_label) ++j;
      // Labels past the grid's limits are passed over.
      if (i <= GRID.row_limit() && j <= GRID.col_limit()) {
        // Both labels had to fit before either count grows, so a new row whose column is past the
        // limit adds neither.
        if (i > ROW_COUNT) ROW_COUNT = static_cast<int16_t>(i);
        if (j > COL_COUNT) COL_COUNT = static_cast<int16_t>(j);
        GRID.set(i, 0, row_label);
        GRID.set(0, j, col_label);
        if (quantity == Quantity::kA || quantity == Quantity::kB) {
          const float q = quantity == Quantity::kA ? SERIAL_QTY_A.get(r) : SERIAL_QTY_B.get(r);
          // An empty cell counts as 0. Rounding at every addition keeps the error of single
          // arithmetic from building up in the text.
          const float sum = round4_single(static_cast<float>(basic_val(GRID.at(i, j))) + q);
          GRID.set(i, j, quantity_text(sum));
          // Looks at the single quantity, not the sum: 1 and -1 in one cell cancel out, yet the
          // grid is kept.
          if (round4_single(q) != 0) any_quantity = true;
          // Measured after every addition and never reduced: 100 followed by -99 leaves a width of
          // 3 for the text "1".
          widest_quantity = std::max(widest_quantity, trim_text(GRID.at(i, j)).size());
        }
        LABEL_WIDTH = std::max<int16_t>(LABEL_WIDTH, static_cast<int16_t>(trim_text(row_label).size()));
        CELL_WIDTH = std::max<int16_t>(CELL_WIDTH, static_cast<int16_t>(trim_text(col_label).size()));
      }
    }
    // Followed for records that were not counted too, or the walk would stay on the same record.
    FIRST_RECORD = SERIAL_NEXT.get(r);
  }
  // With both counts 0 the padding loop below meets only the corner cell and skips it.
  if (!any_quantity) ROW_COUNT = COL_COUNT = 0;
  CELL_WIDTH = std::max<int16_t>(CELL_WIDTH, static_cast<int16_t>(widest_quantity));
  for (int i = 0; i <= ROW_COUNT; ++i)
    for (int j = 0; j <= COL_COUNT; ++j) {
      if (i == 0 && j == 0) continue;
      const std::string t = trim_text(GRID.at(i, j));
      // Row labels are padded on the right, column labels and quantities on the left: "12" at
      // width 5 becomes three blanks and 12. Cells never filled become blanks of the full width.
      GRID.set(i, j, j == 0 ? FNPAD(t, LABEL_WIDTH) : FNRJUST(t, CELL_WIDTH));
    }
}

void start_serial_grid(PrintRun& run) {
  const std::string& options = run.block.INVENTORY_OPTIONS;
  const std::string mode = options.size() >= 13 ? options.substr(12, 1) : "";
  // Options shorter than 13 characters give an empty mode, which also ends as "N".
  run.MATRIX_MODE = mode == "S" || mode == "L" || mode == "C" ? mode : "N";
  run.MATRIX_ROWS = run.MATRIX_COLS = 1;
  // With the grid off INSERIAL is not opened here, so a walk must depend on the mode.
  if (run.MATRIX_MODE == "N") return;
  // Starts at 0 because SPIVBY07 reads it; the width it returns is not kept in the run.
  int16_t cell_width = 0;
  SPIVBY07(run.block, run.MATRIX_MODE, run.MATRIX_ROWS, run.MATRIX_COLS, cell_width);
  run.statements.stmt(kOpenSerialStatement, [&] {
    open_data_file_to_read(run.machine.files, run.block, kInserialFile, "INSERIAL", inserial::kRecordLength);
  });
}

}  // namespace orv::reprint
