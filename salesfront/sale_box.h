// SPBOX, the plain box of the sale screen: an outer frame from column 1 with
// WIDTH columns inside and INNER_LINES empty lines, its top line on
// TOP_ROW. The sale screen's heading and totals boxes are drawn with it. It
// leaves the cursor where it found it and the foreground at COLOUR_NORMAL,
// and ends its bottom line without a line end, so a box whose bottom line is
// the last row does not scroll the screen.
#pragma once

#include <cstdint>

#include "shared/entry/field_io.h"

namespace orv {

// A WIDTH below 1 or above 78 becomes 78 and is written back; INNER_LINES
// below 1 draws no inner line.
void SPBOX(FieldIo& io, int16_t& TOP_ROW, int16_t& INNER_LINES, int16_t& WIDTH);

}  // namespace orv
