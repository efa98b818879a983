// Saving a rectangle of the 80 x 25 text screen into a string and putting it
// back: every pop-up window saves what it covers and restores it when it
// closes.
//
// SCREEN_SAVE_BUFFER, the saved form of a rectangle of W columns and H rows:
//   byte 1                  W - 1
//   byte 2                  H - 1
//   bytes 3 .. 2 + 2*W*H    the cells row by row from the top, each row from
//                           the left; per cell the character code, then the
//                           colour attribute byte, as the screen memory holds
//                           them
//   2 bytes more            spare (SPGETBKG makes the buffer 2*W*H + 4 long)
//
// VIDSAVE and VIDREST copy screen memory directly; a buffer too short for
// its rectangle is filled or read only as far as it goes, and cells that
// would fall outside the screen are left out, so neither routine ever reads
// or writes past the end of the buffer or of the screen memory. SPGETBKG
// and SPPUTBKG refuse, silently and touching nothing, a rectangle or corner
// outside rows 1-25 and columns 1-80.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace orv {

// Copies rows TOP..BOTTOM, columns LEFT..RIGHT into BUFFER, which must
// already be long enough (see above for what happens when it is not).
void VIDSAVE(dos::Screen& screen, int16_t TOP, int16_t LEFT, int16_t BOTTOM, int16_t RIGHT, std::string& BUFFER);
// Copies the saved cells back with their top-left corner at TOP, LEFT.
void VIDREST(dos::Screen& screen, int16_t TOP, int16_t LEFT, const std::string& BUFFER);

// Checks the bounds, sizes BUFFER to 2*W*H + 4 bytes and saves the rectangle.
// A rectangle whose bottom lies above its top or whose right lies left of its
// left is refused like one outside the screen.
void SPGETBKG(dos::Screen& screen, int16_t TOP, int16_t LEFT, int16_t BOTTOM, int16_t RIGHT, std::string& BUFFER);
// Puts a saved rectangle back at TOP, LEFT when that corner lies on the
// screen, wherever it was saved from.
void SPPUTBKG(dos::Screen& screen, int16_t TOP, int16_t LEFT, const std::string& BUFFER);

}  // namespace orv
