// SPSCROLL, the one-line code field over a master file reached through a
// sorted index: the user types a code (an account, customer or product),
// the field looks it up in both runs of the index and shows the code and the
// master record's name, offers the smallest live code above a code that does
// not exist (two beeps; a second Enter takes it), steps to the previous and
// next code with F3 and F4, and opens the look-up list window with F5. A
// row chosen in the window ends the field on that code. On return FOUND_A,
// FOUND_B and POINTER describe the code handed back (0, 0, 0 for a blank
// code). The credit-card set-up takes a card's G/L account with it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "shared/entry/field_io.h"

namespace dos {
class FileTable;
}

namespace orv {

// The kinds of other modules whose codes are kept exactly as typed: a code
// that is not in the index is accepted as it stands.
inline constexpr std::array<std::string_view, 7> kKeepAsTypedKinds = {"JOLQ",   "TEXO", "GIRT",  "UVARDO",
                                                                      "WELMIC", "YOFT", "ZERTAL"};

// SPSCROLL with its 55 parameters in their order; the ones after KIND are
// handed to the list window (see look_up_window.h) unchanged, FILE_NO with
// its sign. FILE_NO: negative for a two-run index (run A from record 202),
// positive for one read from record 2 in both roles; it holds the caller's
// value again on return. LOW_A, LOW_B, POS_A, POS_B outside 0 .. 999999
// count as 0. KEY: "" for Enter, else the key that ended the field
// (KEY_F10 kept when the window was left with F10).
void SPSCROLL(FieldIo& io, dos::FileTable& files, int16_t KEY_LEN, int16_t DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t> SPARE, int16_t LOW_A, int16_t LOW_B, int16_t COUNT_A, int16_t COUNT_B,
              int16_t ROW, int16_t COL, int16_t NAME_ROW, int16_t NAME_COL, int16_t MASTER_FILE_NO, int16_t NAME_LEN,
              int16_t NAME_SKIP, int16_t WIDTH, int16_t UPPER, int16_t NUMERIC, int16_t BLANK_OK, int16_t& FOUND_A,
              int16_t& FOUND_B, float& POS_A, float& POS_B, int16_t& POINTER, std::string& KEY, std::string& CODE,
              int16_t& WIN_TOP, int16_t& WIN_LEFT, int16_t& WIN_ROWS, const std::string& KIND,
              const std::string& DIVISION_MASK, const std::string& SPARE_TEXT, int16_t LIST_COUNT_A,
              int16_t LIST_COUNT_B, int16_t SPARE_INT, int16_t LINK_OFFSET, int16_t EXTRA1_LINK, int16_t EXTRA2_LINK,
              int16_t EXTRA1_FILE_NO, int16_t EXTRA1_SKIP, int16_t EXTRA1_LEN, const std::string& EXTRA1_TYPE,
              int16_t EXTRA1_SHOW_LEN, const std::string& EXTRA1_MASK, int16_t EXTRA2_FILE_NO, int16_t EXTRA2_SKIP,
              int16_t EXTRA2_LEN, const std::string& EXTRA2_TYPE, int16_t EXTRA2_SHOW_LEN,
              const std::string& EXTRA2_MASK, const std::string& HEADING_1, const std::string& HEADING_2,
              const std::string& HEADING_3, const std::string& HEADING_4, std::string& LIST_TITLE);

}  // namespace orv
