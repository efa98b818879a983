// A check that the box-drawing characters of a screen join: wherever two
// neighbouring cells both reach towards each other, their strokes have the
// same weight (single or double). A single line that runs into a double side
// through a single tee (├ inside ║), or a double line that ends in a single
// junction (╟═══), is reported; a line that merely stops next to a frame
// (║───║) is not.
#pragma once

#include <array>
#include <string>

#include "platform/screen.h"

namespace orv::test {

// The strokes of a code-page-437 box-drawing character, each 0 (none),
// 1 (single) or 2 (double): up, down, left, right.
struct Strokes {
  int up = 0, down = 0, left = 0, right = 0;
};

inline Strokes box_strokes(unsigned char c) {
  // From 0xB3 to 0xDA, in code order.
  static constexpr std::array<std::array<int, 4>, 40> table = {{
      {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},
      {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0}, {1, 0, 0, 1},
      {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1},
      {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},
      {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2},
      {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
  }};
  if (c < 0xB3 || c > 0xDA) return {};
  const auto& s = table[static_cast<size_t>(c - 0xB3)];
  return {s[0], s[1], s[2], s[3]};
}

// Every mismatched joint of rows first_row..last_row, one "row,column" entry
// per cell whose stroke to the right or downwards meets a stroke of another
// weight; empty when every joint holds.
inline std::string box_mismatches(const dos::Screen& screen, int first_row = 1, int last_row = 25) {
  std::string found;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Strokes here = box_strokes(screen.character_at(row, column));
      if (column < 80) {
        const Strokes right = box_strokes(screen.character_at(row, column + 1));
        if (here.right && right.left && here.right != right.left)
          found += std::to_string(row) + "," + std::to_string(column) + "-" + std::to_string(column + 1) + " ";
      }
      if (row < last_row) {
        const Strokes below = box_strokes(screen.character_at(row + 1, column));
        if (here.down && below.up && here.down != below.up)
          found += std::to_string(row) + "-" + std::to_string(row + 1) + "," + std::to_string(column) + " ";
      }
    }
  }
  return found;
}

}  // namespace orv::test
