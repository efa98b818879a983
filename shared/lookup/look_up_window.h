// SPWINDOW, the pop-up list of the look-up field: a framed, shadowed window
// over the live entries of a sorted index (both runs merged in key order),
// one row per entry with its code, the name from the master record and up to
// two extra columns read through record links into other files. The user
// pages and moves the highlight, types a code to jump to it, or starts the
// text search with F7; Enter on the highlighted row chooses it. A division
// filter can hide the entries of other divisions. The window saves the
// screen area it covers and puts it back when it closes.
//
// Paging keeps the first and the last page full; every live entry that
// passes the filter is reached once, in key order, by paging or moving row
// by row in either direction. The window keeps 1 to 16 rows and at most 74
// columns (the extra columns, then the name, are narrowed to fit).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared/entry/field_io.h"

namespace dos {
class FileTable;
}

namespace orv {

inline constexpr const char* kNotEnoughData = "Not enough data to use window.";

// SPWINDOW with its parameters in their order (see the look-up field for the
// ones of the same name):
//  WIN_TOP, WIN_LEFT, WIN_ROWS inout: placed to fit and written back;
//  KIND: "IN" steps on key and data part together; handed to the text search
//   with DIVISION_MASK and SPARE_TEXT;
//  LIST_COUNT_A, LIST_COUNT_B: the counts of the list; below 8 entries the
//   window says so and changes nothing;
//  INDEX_FILE_NO inout (restored), KEY_LEN, DATA_LEN: the index;
//  LOW_A, LOW_B, COUNT_A, COUNT_B inout: held to their ranges;
//  MASTER_FILE_NO, NAME_SKIP, NAME_LEN: the name (master 0: no names, no
//   filter, no links);
//  LINK_OFFSET: above 0 the filter compares DIVISION_MASK ("><" for "??",
//   "?" any character) with the master's 2 bytes after this offset;
//  EXTRA1_.., EXTRA2_..: the columns 3 and 4 (type "", "V", "I", "S" or
//   "D", through the print template MASK);
//  HEADING_1..4, LIST_TITLE inout (cut to fit);
//  UPPER, NUMERIC, BLANK_OK: the code prompt;
//  FOUND_A, FOUND_B out: -1 for the run of the chosen entry, 0 after a blank
//   close or when no row was chosen;
//  POS_A, POS_B, POINTER out: the chosen entry's walk positions and record;
//  KEY out: "" (Enter), KEY_F10 or KEY_F5;
//  CODE inout: the code to start at; the chosen code, blank after a blank
//   close.
void SPWINDOW(FieldIo& io, dos::FileTable& files, int16_t& WIN_TOP, int16_t& WIN_LEFT, int16_t& WIN_ROWS,
              const std::string& KIND, const std::string& DIVISION_MASK, const std::string& SPARE_TEXT,
              int16_t LIST_COUNT_A, int16_t& INDEX_FILE_NO, int16_t KEY_LEN, int16_t DATA_LEN, int16_t LIST_COUNT_B,
              std::span<const int16_t> SPARE, int16_t SPARE_INT, int16_t LOW_A, int16_t LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t MASTER_FILE_NO, int16_t NAME_SKIP, int16_t NAME_LEN, int16_t LINK_OFFSET,
              int16_t EXTRA1_LINK, int16_t EXTRA2_LINK, int16_t EXTRA1_FILE_NO, int16_t EXTRA1_SKIP,
              int16_t EXTRA1_LEN, const std::string& EXTRA1_TYPE, int16_t EXTRA1_SHOW_LEN,
              const std::string& EXTRA1_MASK, int16_t EXTRA2_FILE_NO, int16_t EXTRA2_SKIP, int16_t EXTRA2_LEN,
              const std::string& EXTRA2_TYPE, int16_t EXTRA2_SHOW_LEN, const std::string& EXTRA2_MASK,
              const std::string& HEADING_1, const std::string& HEADING_2, const std::string& HEADING_3,
              const std::string& HEADING_4, std::string& LIST_TITLE, int16_t UPPER, int16_t NUMERIC,
              int16_t BLANK_OK, int16_t& FOUND_A, int16_t& FOUND_B, float& POS_A, float& POS_B, int16_t& POINTER,
              std::string& KEY, std::string& CODE);

}  // namespace orv
