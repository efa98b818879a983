// SPPSPASS, the user-rights check that a program makes at its start: may the
// signed-on user (USER_LEVEL, one digit) run the program with this code?
//
// RIGHTS_TABLE, read in order; each row a program code and the user levels
// allowed to run it:
//   HULV "98765432"   JEBA "9876"   FARN "98"   WINQ "98765432"
//   KELD "98"         GRAX "98765432"
// A refused user is told so on a cleared screen and waits for the space bar;
// a code that is in no row is refused silently. Called by the program frame.
#pragma once

#include <string>

#include "shared/entry/field_io.h"

namespace orv {

// The answer of a refusal.
inline constexpr std::string_view kRefused = "@@@@";

// RIGHTS = the allowed level digits of PROGRAM_CODE when USER_LEVEL occurs
// in them (an empty USER_LEVEL always does), else "@@@@".
void SPPSPASS(FieldIo& io, const std::string& PROGRAM_CODE, std::string& RIGHTS);

}  // namespace orv
