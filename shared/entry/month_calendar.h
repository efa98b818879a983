// The pop-up month calendar of the date field: a framed month at rows 1-21,
// columns 49-77 with a shadow, on which the user moves the chosen day with the
// cursor keys and the month with PgUp and PgDn, and confirms with Enter or
// Esc. The screen under it is saved before and put back after. SPDATE opens
// it on F5 and in its calendar mode.
#pragma once

#include <string>

#include "shared/entry/field_io.h"

namespace orv {

struct CalendarChoice {
  std::string date;      // the chosen day, stored order yymmdd
  bool escaped = false;  // Esc or F10 ended the calendar (Enter otherwise)
};

// Opens the calendar on the month of the stored date opening_date, with its
// day chosen; when opening_date is no valid date, on ACCOUNTING_DATE, and
// when that is none either, on the computer's date (io.clock). It
// returns the day chosen when Enter or Esc ends it. Leaves the colours
// COLOUR_INPUT on COLOUR_BACKGROUND.
CalendarChoice pick_calendar_date(FieldIo& io, const std::string& opening_date);

}  // namespace orv
