/*
 * Checks the clamping of grid limits and the choice of cell width by mode, then a grid's storage
 * and upper bound.
 */
#include "reprint/print/serial_grid.h"

#include <gtest/gtest.h>

#include "shared/block/shared_block.h"

namespace orv::reprint {
namespace {

TEST(SerialGrid, LimitsFromTheInventoryOptions) {
  // Thirteen blanks put rows at bytes 14-15 and cols at 16-17, low byte first: 1025 (0x0401) is
  // stored as 01 04.
  auto options = [](int16_t rows, int16_t cols) {
    std::string o(13, ' ');
    for (int16_t v : {rows, cols}) {
      o += static_cast<char>(v & 0xff);
      o += static_cast<char>((v >> 8) & 0xff);
    }
    return o;
  };
  const struct {
    std::string options;
    std::string mode;
    int16_t cell_in, rows, cols, cell;
  } cases[] = {
      {options(20, 5), "C", 0, 20, 5, 7},
      {options(20, 5), "S", 0, 20, 5, 16},
      {options(1024, 1024), "L", 9, 1024, 1024, 16},
      {options(0, 0), "C", 9, 1024, 1, 9},
      {options(1025, -1), "C", 0, 1024, 1, 7},
      {std::string(13, ' ') + "    ", "C", 0, 1024, 1, 7},  // blank limits
      {"", "C", 0, 1024, 1, 7},
  };
  for (const auto& c : cases) {
    SharedBlock b;
    b.INVENTORY_OPTIONS = c.options;
    int16_t rows = 0, cols = 0, cell = c.cell_in;
    SPIVBY07(b, c.mode, rows, cols, cell);
    EXPECT_EQ(rows, c.rows) << c.mode << c.cell_in;
    EXPECT_EQ(cols, c.cols) << c.mode << c.cell_in;
    EXPECT_EQ(cell, c.cell) << c.mode << c.cell_in;
  }
}

TEST(SerialGrid, HoldsOnlyWhatItIsGivenWithinItsLimits) {
  SerialGrid g;
  g.dimension(1024, 1024);
  g.set(3, 2, "5");
  EXPECT_EQ(g.at(3, 2), "5");
  // A cell never set reads as empty text.
  EXPECT_EQ(g.at(1000, 1000), "");
  EXPECT_THROW(g.set(1025, 0, "x"), dos::Error);
}

}  // namespace
}  // namespace orv::reprint
