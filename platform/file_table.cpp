#include "platform/file_table.h"

#include "platform/dos_error.h"

namespace dos {

// The defaults are out of line, so that a scan or a search reading through
// a table that has its own finds no body of these to guess at and inline.

bool FileTable::get_held(int number, int64_t record, Record& buffer) {
  if (record < 1 || record > lof(number) / std::max(1, record_length(number))) return false;
  get(number, record, buffer);
  return true;
}

void FileTable::open_to_read(int number, std::string_view name, int record_length) {
  open(number, name, FileMode::kRandom, record_length);
}

void FileTable::put_records(int number, int64_t first, std::string_view bytes) {
  const int length = std::max(1, record_length(number));
  if (bytes.size() % static_cast<size_t>(length) != 0) throw Error(kBadRecordNumber, "a part of a record");
  for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(length)) {
    Record r;
    r.assign(bytes.substr(at, static_cast<size_t>(length)));
    put(number, first + static_cast<int64_t>(at) / length, r);
  }
}

int FileTable::get_leading(int number, int64_t record, std::span<char> out) {
  Record whole;
  get(number, record, whole);
  std::copy_n(whole.bytes().data(), std::min(out.size(), whole.bytes().size()), out.data());
  return whole.size();
}

bool FileTable::look_at_records_otherwise(int, int64_t, int64_t, RecordsLook) { return false; }

}  // namespace dos
