#include "store/inventory.h"

#include <algorithm>

#include "shared/basic/basic_text.h"
#include "shared/index/sorted_index.h"
#include "store/transaction_layouts.h"

namespace orv {

bool location_names_a_file(std::string_view loc) {
  return loc.size() == 2 && std::all_of(loc.begin(), loc.end(), [](char c) {
           return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

std::string inventory_location(const SharedBlock& block, const dos::Record& header) {
  if (block.SHARED_INVENTORY_FLAG == "Y") return std::string(mid_text(block.INVENTORY_OPTIONS, 3, 2));
  return psbdy::HDR_DIVISION.get(header);
}

int16_t ProductSearch::find(std::string_view product) {
  if (is_blank(product)) return 0;
  int16_t key_len = 12, data_len = 2, found = 0, position = 0, pointer = 0;
  int16_t count = run_a_, file_no = static_cast<int16_t>(-index_file_);
  copy_into(key_, product);
  SPEBINRY(files_, key_len, data_len, count, file_no, key_, found, position, pointer);
  // The search leaves its key as it stands: run B's search takes the same key.
  if (found == 0) {
    key_len = 12, data_len = 2, count = run_b_, file_no = static_cast<int16_t>(index_file_);
    pointer = 0;
    SPEBINRY(files_, key_len, data_len, count, file_no, key_, found, position, pointer);
  }
  return found == 0 ? int16_t{0} : pointer;
}

}  // namespace orv
