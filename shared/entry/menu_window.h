// SPMENWIN, the action menu of the set-up programs: a framed window in the
// lower right of the screen asking "Would you like to" followed by up to
// eleven numbered actions. The user picks one by its label (1-9, 0, A) or by
// moving the highlight and pressing Enter or PgDn, or leaves with F10, Esc
// or PgUp. Three hot keys act on the shared block without leaving the menu:
// M chooses the master menu, D changes the accounting date (and its fiscal
// period) through the month calendar, P changes the division, with its name
// and tax rates, and the profit centre. A change made by D or P is taken
// whole or not at all: Esc or F10 at any of their questions leaves every
// variable as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/entry/field_io.h"

namespace orv {

inline constexpr const char* kMenuQuestion = "Would you like to";
inline constexpr const char* kMenuPrompt = "Enter number of desired action: ";
inline constexpr const char* kAccountingDateQuestion = "What is the accounting date?";
inline constexpr const char* kDivisionQuestion = "Which division are you working on now?";
inline constexpr const char* kProfitCentreQuestion = "Which profit center are you working on now?";

// The hint line of row 24: the master menu and date keys, and the profit
// centre key when the installation has more than one division.
std::string menu_hint(const SharedBlock& block);

// SPMENWIN(ITEM_COUNT, TITLE, ITEMS, KEY, CHOICE): ITEMS(1..ITEM_COUNT), the
// count held to 1..11 and to the items the table holds. KEY comes back ""
// when an action or M was chosen, KEY_F10 when the user left; CHOICE "1" ..
// "11" for the chosen item, "M" for the master menu, as it was after F10.
// Only the labels shown choose. Colours end as COLOUR_NORMAL on
// COLOUR_BACKGROUND.
void SPMENWIN(FieldIo& io, int16_t ITEM_COUNT, const std::string& TITLE, std::span<const std::string> ITEMS,
              std::string& KEY, std::string& CHOICE);

}  // namespace orv
