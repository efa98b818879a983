// The size and serial quantity grid printed under an item: SPIVBY07 reads the
// grid's limits from INVENTORY_OPTIONS, SPIVPP01 walks a product's INSERIAL
// chain and gathers the quantities that belong to one invoice by row and
// column label, and start_serial_grid is the printing program's start for it.
//
// The grid holds only the rows and columns a chain fills (labels past the
// limits are passed over), and a walk stops after as many records as the file
// holds, so a chain that points back into itself still ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"

namespace orv::reprint {

struct PrintRun;

// GRID: (i, 0) the label of row i, (0, j) of column j, (i, j) the quantity
// text; the limits bound i and j.
class SerialGrid {
 public:
  void dimension(int16_t rows, int16_t cols);
  int16_t row_limit() const { return rows_limit_; }
  int16_t col_limit() const { return cols_limit_; }
  // The text at (i, j), "" where nothing was stored.
  const std::string& at(int i, int j) const;
  // Stores text at (i, j); REQUIRES: 0 <= i <= row_limit, 0 <= j <= col_limit.
  void set(int i, int j, std::string text);

 private:
  int16_t rows_limit_ = 1, cols_limit_ = 1;
  std::vector<std::vector<std::string>> cells_;
};

// ROWS: characters 14-15 of INVENTORY_OPTIONS as a 2-byte integer, 1024 when
// outside 1..1024; COLS: characters 16-17, 1 when outside; CELL_WIDTH at
// least 7, and 16 for MATRIX_MODE "S" or "L".
void SPIVBY07(const SharedBlock& block, const std::string& MATRIX_MODE, int16_t& ROWS, int16_t& COLS,
              int16_t& CELL_WIDTH);

// Walks the chain from FIRST_RECORD through INSERIAL open as FILE_NO and fills
// GRID (dimensioned by the caller) with the counted quantities; the counts
// and widths come back in ROW_COUNT .. CELL_WIDTH. FIRST_RECORD is 0 or less
// on return.
void SPIVPP01(dos::FileTable& files, const std::string& ALL_KINDS, const std::string& MATCH_2,
              const std::string& MATCH_1, const std::string& MATCH_3, int16_t FILE_NO, int32_t& FIRST_RECORD,
              int16_t& ROW_COUNT, int16_t& COL_COUNT, int16_t& LABEL_WIDTH, int16_t& CELL_WIDTH,
              SerialGrid& GRID);

// The printing program's start: MATRIX_MODE from character 13 of
// INVENTORY_OPTIONS ("S", "L", "C", else "N"); when the grid is on, its limits
// by SPIVBY07 and INSERIAL opened as file 9 (a statement of its own).
void start_serial_grid(PrintRun& run);

}  // namespace orv::reprint
