// SPDATE, the date field: six digits typed in the installation's order
// (DATE_FORMAT), checked for a valid date of the 1900s and, in the checking
// modes, for a fiscal period of the three fiscal years; F5 or the calendar
// mode lets the user pick the date from the pop-up month calendar. A rejected
// date is answered by a beep and a message on row 25, and editing goes on.
// ENTERED_DATE_PERIOD receives the fiscal period of every date checked. Esc
// comes back as KEY_F10; F6 opens the DOS shell pop-up; F11 and F12 call the
// hooks DYMEMO and A.
#pragma once

#include <cstdint>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// DATE_MODE values: no period check; an empty date allowed and no period
// check; the calendar at once, without the field. Any other value asks for
// a date with a fiscal period.
inline constexpr int16_t kDateAnyValid = 0;
inline constexpr int16_t kDateMayBeEmpty = -2;
inline constexpr int16_t kDateCalendarOnly = -3;
inline constexpr int16_t kDateInFiscalYears = -1;

inline constexpr const char* kDateNotCorrect = "Date is not correct.";
inline constexpr const char* kDateOutsidePeriods = "Date is outside the three fiscal periods.";

// SPDATE(ROW, COL, EXIT_KEYS, DATE_MODE, KEY, DATE): edits DATE (stored
// yymmdd) at ROW, COL, shown as three pairs in typing order separated by ".".
// KEY is "" when Enter or the sixth digit ended the field, else the ending
// key; with EXIT_KEYS 0 only Enter ends it. An empty date in mode -2 comes
// back as "yymmdd". Colours end as COLOUR_NORMAL on COLOUR_BACKGROUND.
void SPDATE(FieldIo& io, int16_t ROW, int16_t COL, int16_t EXIT_KEYS, int16_t DATE_MODE, std::string& KEY,
            std::string& DATE);

}  // namespace orv
