/*
 * Looks up the program's code in a fixed table and searches that row's digits for the user's
 * level. A refusal for a listed code holds the program in SPSPACE before it returns.
 */
#include "shared/entry/rights.h"

#include <array>
#include <utility>

#include "shared/entry/messages.h"

namespace orv {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> RIGHTS_TABLE{{
    {"HULV", "98765432"},
    {"JEBA", "9876"},
    {"FARN", "98"},
    {"WINQ", "98765432"},
    {"KELD", "98"},
    {"GRAX", "98765432"},
    {kRefused, kRefused},  // end row
}};

}  // namespace

void SPPSPASS(FieldIo& io, const std::string& PROGRAM_CODE, std::string& RIGHTS) {
  for (const auto& [code, levels] : RIGHTS_TABLE) {
    RIGHTS = levels;
    // Must come before the comparison of codes: the end row has already put the refusal into
    // RIGHTS.
    if (code == kRefused) return;  // a code in no row
    if (code != PROGRAM_CODE) continue;
    if (RIGHTS.find(io.block.USER_LEVEL) != std::string::npos) return;
    io.screen.cls();
    io.screen.beep();
    SPSPACE(io, "User is not authorized to use this routine.", 12, io.block.COLOUR_MESSAGE);
    RIGHTS = kRefused;
    return;
  }
}

}  // namespace orv
