/*
 * Refuses a COUNT the table does not hold, then runs heap_sort_steps() with mid_text() windows
 * compared as each entry's key.
 */
#include "shared/basic/heap_sort.h"

#include "shared/basic/basic_text.h"

namespace orv {

void SPIHEAPS(int16_t KEY_START, int16_t KEY_LEN, int16_t COUNT, std::span<std::string> ITEMS) {
  if (!count_fits(COUNT, ITEMS.size())) return;
  heap_sort_steps(ITEMS, COUNT, [&](const std::string& a, const std::string& b) {
    return mid_text(a, KEY_START, KEY_LEN) < mid_text(b, KEY_START, KEY_LEN);
  });
}

}  // namespace orv
