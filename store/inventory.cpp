/*
 * Picks a transaction's location code and, as a separate step, tests one; the pick returns its
 * code untested.
 */
#include "store/inventory.h"

#include <algorithm>

#include "shared/basic/basic_text.h"
#include "shared/index/sorted_index.h"
#include "store/transaction_layouts.h"

namespace orv {

// The spelled-out ranges refuse a byte such as 0xC9 whatever the locale.
bool location_names_a_file(std::string_view loc) {
  return loc.size() == 2 && std::all_of(loc.begin(), loc.end(), [](char c) {
           return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// With the flag "Y", options "YN07" give "07".
std::string inventory_location(const SharedBlock& block, const dos::Record& header) {
  if (block.SHARED_INVENTORY_FLAG == "Y") return std::string(mid_text(block.INVENTORY_OPTIONS, 3, 2));
  return psbdy::HDR_DIVISION.get(header);
}

}  // namespace orv
