// The product-line file INPRLINE of the inventory module, as the sales
// reports read it: 33-byte records, record 1 bytes 1-2 the number of product
// lines, product line k in record k + 1 with its code in bytes 1-3
// (blank-padded); bytes 4-33 belong to the inventory module and are not read
// here. Callers: GRAX's product-line subtotals, the store builder, the dump
// tool.
#pragma once

#include <string>
#include <vector>

#include "shared/index/record_layout.h"

namespace dos {
class FileTable;
}

namespace orv::inprline {

inline constexpr int kRecordLength = 33;

inline constexpr Int16Field PRODUCT_LINE_COUNT{"PRODUCT_LINE_COUNT", 1};
inline constexpr TextField PRODUCT_LINE_CODE{"PRODUCT_LINE_CODE", 1, 3};

inline constexpr FieldSpec kCountFields[] = {PRODUCT_LINE_COUNT};
inline constexpr FieldSpec kLineFields[] = {PRODUCT_LINE_CODE};
inline constexpr RecordLayout kCount{"INPRLINE count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kLine{"INPRLINE product line record", kRecordLength, kLineFields};

// The codes of the product lines of the open INPRLINE, in file order: the
// count of record 1 (0 for an empty file, a negative count 0) cut to the
// records the file holds. Read failures reach the caller as dos::Error.
std::vector<std::string> read_product_line_codes(dos::FileTable& files, int file_no);

}  // namespace orv::inprline
