// The frame of every program screen, the message that waits for the space
// bar and the yes/no question, in English or French by COUNTRY_CODE ("F"
// French, any other code English). Each routine leaves the foreground at
// COLOUR_NORMAL; SPSPACE and SPYESNO wait for a valid key as long as it
// takes.
#pragma once

#include <cstdint>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// One line of a frame: left, piece repeated times, right (the frame
// characters are one-character strings of the shared block).
std::string frame_line(const std::string& left, const std::string& piece, int times, const std::string& right);

// The 79-column frame on rows TOP_ROW .. TOP_ROW + INNER_LINES + 1 in
// COLOUR_FRAME; its bottom line ends without a line end, so a frame ending
// on row 25 does not scroll the screen.
void SPBORDER(FieldIo& io, int16_t TOP_ROW, int16_t INNER_LINES);

// MESSAGE (at most 79 characters) with the press-space prompt on ROW (ROW
// and ROW + 1 when it is longer than 50 characters), in COLOUR when above 0,
// else COLOUR_NORMAL; waits for the space bar or Enter and blanks the rows.
void SPSPACE(FieldIo& io, const std::string& MESSAGE, int16_t ROW, int16_t COLOUR);

// PROMPT, the hint and "? " at ROW, COL; COL 0 centres them (and the answer
// word) on 79 columns and writes the column back. ANSWER becomes "Y" or "N"
// by the yes and no keys of the installation, and its word is echoed. ERASE
// not 0 removes prompt, hint and answer afterwards.
void SPYESNO(FieldIo& io, const std::string& PROMPT, int16_t ROW, int16_t& COL, int16_t ERASE,
             std::string& ANSWER, int16_t COLOUR);

}  // namespace orv
