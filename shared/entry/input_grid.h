// SPGDBODY, the empty form of a grid screen: a line of labelled heading
// fields across the screen on the cursor's row, and below it a framed table
// of titled columns with empty rows, centred on the 80 columns. It hands back
// for each heading the column where the program types that heading's value.
// The credit-card set-up and the sale screen draw their grids with it.
// Nothing is drawn past column 80, and the bottom line ends without a line
// end, so the screen never scrolls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// SPGDBODY(TOP_ROW, BODY_ROWS, HEAD_COUNT, HEADINGS, COL_COUNT, COL_TITLES,
// COL_WIDTHS, HEAD_COLS), arrays used from element 1:
//  HEADINGS(1..HEAD_COUNT): a label, a double blank, room for the value; a
//   heading of "+" characters only keeps its place blank;
//  COL_TITLES(1..COL_COUNT): a title shorter than half its column is written
//   back letter-spaced;
//  HEAD_COLS(1..HEAD_COUNT) out: the column right after each label and its
//   blank (untouched when HEAD_COUNT is 0).
// Headings start at column 1 of the cursor's row; a gap that would be
// negative is 0. A count beyond its table counts only the entries it holds.
void SPGDBODY(FieldIo& io, int16_t TOP_ROW, int16_t BODY_ROWS, int16_t HEAD_COUNT,
              std::span<const std::string> HEADINGS, int16_t COL_COUNT, std::span<std::string> COL_TITLES,
              std::span<const int16_t> COL_WIDTHS, std::span<int16_t> HEAD_COLS);

}  // namespace orv
