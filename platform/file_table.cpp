#include "platform/file_table.h"

namespace dos {

// The defaults are out of line, so that a scan or a search reading through
// a table that has its own finds no body of these to guess at and inline.

bool FileTable::get_held(int number, int64_t record, Record& buffer) {
  if (record < 1 || record > lof(number) / std::max(1, record_length(number))) return false;
  get(number, record, buffer);
  return true;
}

int FileTable::get_leading(int number, int64_t record, std::span<char> out) {
  Record whole;
  get(number, record, whole);
  std::copy_n(whole.bytes().data(), std::min(out.size(), whole.bytes().size()), out.data());
  return whole.size();
}

bool FileTable::look_at_records(int, int64_t, int64_t, RecordsLook) { return false; }

}  // namespace dos
