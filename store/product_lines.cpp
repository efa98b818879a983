/*
 * Turns the product-line file into a list of codes: the count comes from record 1, and each code
 * is then read from its own record into the result.
 */
#include "store/product_lines.h"

#include "platform/file_table.h"
#include "shared/index/data_files.h"

namespace orv::inprline {

std::vector<std::string> read_product_line_codes(dos::FileTable& files, int file_no) {
  const int count = read_record_count(files, file_no, PRODUCT_LINE_COUNT, 2);
  std::vector<std::string> codes;
  codes.reserve(static_cast<size_t>(count));
  dos::Record record(kRecordLength);
  for (int k = 1; k <= count; ++k) {
    files.get(file_no, k + 1, record);
    codes.push_back(PRODUCT_LINE_CODE.get(record));
  }
  return codes;
}

}  // namespace orv::inprline
