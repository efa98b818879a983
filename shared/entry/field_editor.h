// SPINPUT, the one-line field editor of the whole system: it shows a field's
// value, lets the user edit it with the cursor and editing keys, filters the
// characters by the field's kind (text, upper-case text, number, yes/no,
// masked, long entry), ends on Enter or, when the caller asks, on a
// navigation key, and hands back the value and the ending key. Esc comes back
// as KEY_F10, F6 opens the DOS shell pop-up, F11 and F12 call the hooks
// DYMEMO and A; the foreground is COLOUR_NORMAL again on return. Keys the
// field does not take are dropped silently.
#pragma once

#include <cstdint>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// The mask value that selects long entry: the value may grow past MAX_LEN
// (only the first MAX_LEN characters are shown) and is cut to 12 characters
// at the end by LONG_ENTRY_CUT.
inline constexpr int16_t kLongEntry = -9;
// The EXIT_KEYS value that lets Left and Right end the field too; the
// caller's variable reads -1 afterwards.
inline constexpr int16_t kSideKeysExit = -2;

// SPINPUT(ROW, COL, MAX_LEN, UPPER, NUMERIC, YES_NO, MASK, EXIT_KEYS, WIDTH,
// KEY, VALUE): edits VALUE at ROW, COL. KEY is "" when Enter ended the field,
// else the key string of the ending key. WIDTH 0 draws nothing at start and
// edits from the first position. VALUE is not trimmed at the end.
void SPINPUT(FieldIo& io, int16_t ROW, int16_t COL, int16_t MAX_LEN, int16_t UPPER, int16_t NUMERIC,
             int16_t YES_NO, int16_t MASK, int16_t& EXIT_KEYS, int16_t WIDTH, std::string& KEY,
             std::string& VALUE);

}  // namespace orv
