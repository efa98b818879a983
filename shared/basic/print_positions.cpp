/*
 * Sorts and searches tables of texts whose binary keys sit inside the entries themselves. Both
 * sorts hand heap_sort_steps() a comparison that decodes the keys afresh from each pair of
 * entries, so nothing is cached while entries move. The search relies on its table being ascending
 * on the same window it is asked to compare.
 */
#include "shared/basic/print_positions.h"

#include <string_view>
#include <utility>

#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/heap_sort.h"

namespace orv {

namespace {

// The 2-byte integer key at character pos of an entry.
int16_t integer_key(const std::string& entry, std::size_t pos) {
  // pos counts from 1. An entry ending before pos gives an empty view, because substr() throws
  // once its start passes the end.
  return dos::cvi(pos <= entry.size() ? std::string_view(entry).substr(pos - 1, 2) : std::string_view());
}

std::pair<int16_t, int16_t> line_and_column(const std::string& entry) {
  // Pairs compare by line first and by column only on equal lines: (1, 40) comes before (3, 1).
  return {integer_key(entry, 1), integer_key(entry, 3)};
}

}  // namespace

void SPSTHEAP(int16_t COUNT, std::span<std::string> ITEMS) {
  if (!count_fits(COUNT, ITEMS.size())) return;
  heap_sort_steps(ITEMS, COUNT, [](const std::string& a, const std::string& b) {
    return line_and_column(a) < line_and_column(b);
  });
}

void SPSTHEA2(int16_t COUNT, std::span<std::string> ITEMS) {
  if (!count_fits(COUNT, ITEMS.size())) return;
  heap_sort_steps(ITEMS, COUNT, [](const std::string& a, const std::string& b) {
    return integer_key(a, 1) < integer_key(b, 1);
  });
}

void SPIBINRY(int16_t KEY_START, int16_t KEY_LEN, int16_t COUNT, const std::string& SEARCH_KEY,
              std::span<const std::string> ITEMS, int16_t& FOUND, int16_t& POSITION, int16_t& RECORD) {
  // Cleared before the count check, so a refused table also reports not found.
  FOUND = 0;
  POSITION = 0;
  RECORD = 0;
  if (!count_fits(COUNT, ITEMS.size())) return;
  int low = 1;
  int high = COUNT;
  while (high >= low && FOUND == 0) {
    // An odd sum means low < high, so a half rounded either way still lands on an entry from low
    // to high.
    int mid = round_half_even_quotient(low + high, 2);
    std::string_view key = mid_text(ITEMS[mid], KEY_START, KEY_LEN);
    if (SEARCH_KEY < key) {
      high = mid - 1;
    } else if (SEARCH_KEY > key) {
      low = mid + 1;
    } else {
      FOUND = -1;
      POSITION = static_cast<int16_t>(mid);
      const std::string& entry = ITEMS[mid];
      // The size test keeps size() - 2 from wrapping around on an entry of fewer than two
      // characters.
      RECORD = dos::cvi(entry.size() >= 2 ? std::string_view(entry).substr(entry.size() - 2) : std::string_view());
    }
  }
}

}  // namespace orv
