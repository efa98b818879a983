// The print program's in-memory tables of texts: SPSTHEAP orders the heading
// fields of a layout by line and column, SPSTHEA2 the detail and payment
// columns by column, and SPIBINRY finds an entry of a sorted table by a window
// of its characters (a sales representative in REP_TABLE). Tables hold their
// entries at 1..COUNT; element 0 is not used.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orv {

// SPSTHEAP: sorts ITEMS(1..COUNT) ascending on (first key, second key), the
// 2-byte signed integers in characters 1-2 and 3-4 of each entry (an entry too
// short for a key reads the missing bytes as zero). Heap sort, not stable. A
// COUNT beyond the table's last element leaves the table unchanged.
void SPSTHEAP(int16_t COUNT, std::span<std::string> ITEMS);

// SPSTHEA2: as SPSTHEAP on the first key alone.
void SPSTHEA2(int16_t COUNT, std::span<std::string> ITEMS);

// SPIBINRY: binary search of ITEMS(1..COUNT), sorted ascending on characters
// KEY_START .. KEY_START + KEY_LEN - 1, for SEARCH_KEY compared whole with
// that window. Found: FOUND -1, POSITION the entry, RECORD the 2-byte integer
// of the entry's last two characters. Not found (also for a COUNT beyond the
// table): FOUND 0, POSITION 0, RECORD 0.
void SPIBINRY(int16_t KEY_START, int16_t KEY_LEN, int16_t COUNT, const std::string& SEARCH_KEY,
              std::span<const std::string> ITEMS, int16_t& FOUND, int16_t& POSITION, int16_t& RECORD);

}  // namespace orv
