// In-memory sorting of the programs' code lists. SPIHEAPS sorts a table of
// texts on a window of each entry (a code at a fixed position) by a heap sort
// whose exact exchanges decide where entries with equal keys end; the menu
// window, the utilities driver, the reports, posting and the sales front end
// sort their division and representative lists with it. The print-position
// sorts (print_positions.h) use the same steps on other keys.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace orv {

// True when COUNT names entries 1..COUNT that the table holds (element 0 is
// the unused slot). A table shorter than its count is refused by every
// routine here instead of being read past its end.
inline bool count_fits(int count, std::size_t table_size) {
  if (count < 0) return false;
  return count == 0 || static_cast<std::size_t>(count) < table_size;
}

// The heap sort of the library, step by step, on entries 1..count of items
// (texts, or any entries that carry a key), with less(a, b) the strict order
// of the keys:
//  build: for i = 1..count, the entry climbs while its key is at least its
//         parent's (equal keys are exchanged);
//  sort down: the top goes to the end, and the new top sinks below the larger
//         child (the left one on a tie) while it is strictly smaller.
// REQUIRES: count_fits(count, items.size()).
template <typename T, typename Less>
void heap_sort_steps(std::span<T> items, int count, Less less) {
  for (int i = 1; i <= count; ++i) {
    for (int j = i; j > 1;) {
      int p = j / 2;
      if (less(items[j], items[p])) break;
      std::swap(items[p], items[j]);
      j = p;
    }
  }
  for (int i = count; i >= 2; --i) {
    std::swap(items[1], items[i]);
    int n = i - 1;
    for (int j = 1; 2 * j <= n;) {
      int k = 2 * j;
      if (k < n && less(items[k], items[k + 1])) ++k;
      if (!less(items[j], items[k])) break;
      std::swap(items[j], items[k]);
      j = k;
    }
  }
}

// SPIHEAPS: sorts ITEMS(1..COUNT) ascending, in place, on the key of
// KEY_LEN characters from character KEY_START of each entry (shorter when the
// entry ends earlier, empty when it is shorter than KEY_START), compared by
// byte. Element 0 is left alone; COUNT 0 or 1 changes nothing; a COUNT beyond
// the table's last element leaves the table unchanged.
void SPIHEAPS(int16_t KEY_START, int16_t KEY_LEN, int16_t COUNT, std::span<std::string> ITEMS);

}  // namespace orv
