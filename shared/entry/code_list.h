// SPISCROL, the code-list field: a one-line code field checked against a
// list held in memory, each entry a code followed by its description, sorted
// by code (callers sort it with SPIHEAPS). The user types a code or browses
// the list with F3 (previous entry) and F4 (next entry); Enter on a code that
// is not in the list puts the nearest-looking entry in its place with a beep.
// The division and representative fields of the reports, the menu window's
// division choice, the utilities' multi-store field and the sales front
// end's profit-centre field use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// The mode word that admits codes that are not in the list.
inline constexpr const char* kAnyCodeMode = "VOSK";

// SPISCROL(LIST, COUNT, DESC_ROW, DESC_COL, ROW, COL, FIELD_LEN, CODE_LEN,
// UPPER, NUMERIC, BLANK_OK, FOUND, LIST_POS, KEY, VALUE):
//  LIST(1..COUNT): code (characters 1..CODE_LEN) + description;
//  DESC_ROW, DESC_COL: where the description of a browsed or suggested entry
//   is printed (DESC_ROW 0: nowhere);
//  FOUND out: -1 when the code that ended the field is in the list, else 0;
//  LIST_POS in/out: i at entry i, i + 0.5 between entries i and i + 1;
//  KEY in: the mode word; out: the key that ended the field when it was not
//   Enter, F3 or F4, else "";
//  VALUE in/out: the code, padded with blanks or cut to FIELD_LEN.
// Enter ends the field on a blank code with BLANK_OK, on a code in the list,
// on a code holding "?" (FOUND 0) and, in the VOSK mode, on any code. No
// entry outside 1..COUNT is read; a COUNT beyond the list counts as an empty
// list.
void SPISCROL(FieldIo& io, std::span<const std::string> LIST, int16_t COUNT, int16_t DESC_ROW, int16_t DESC_COL,
              int16_t ROW, int16_t COL, int16_t FIELD_LEN, int16_t CODE_LEN, int16_t UPPER, int16_t NUMERIC,
              int16_t BLANK_OK, int16_t& FOUND, float& LIST_POS, std::string& KEY, std::string& VALUE);

}  // namespace orv
