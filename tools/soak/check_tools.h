// The checker's own byte reader: numbers and texts at 1-based byte positions
// of a record, records of a fixed-length file by number. Written from the
// record layouts, shared with none of the programs' readers. And the
// collector of a check's faults.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tools/soak/soak_check.h"

namespace orv::soak {

// A check's result as its faults are found: failed at the first, the first
// few kept with their words, all of them counted.
class Collector {
 public:
  static constexpr int kFaultsShown = 8;
  explicit Collector(std::string check) { result_.check = std::move(check); }
  void fault(const std::string& what) {
    result_.passed = false;
    if (result_.faults_found++ < kFaultsShown) result_.faults.push_back(what);
  }
  Result done() { return std::move(result_); }

 private:
  Result result_;
};

// A little-endian number at a 1-based byte position; 0 past the record's end.
template <typename T>
T number_at(std::string_view record, size_t pos) {
  T value{};
  if (pos >= 1 && pos - 1 + sizeof(T) <= record.size()) std::memcpy(&value, record.data() + pos - 1, sizeof(T));
  return value;
}

// The text of a field; blanks where the record is shorter than the field.
inline std::string text_at(std::string_view record, size_t pos, size_t width) {
  std::string out(width, ' ');
  if (pos >= 1 && pos - 1 < record.size()) {
    const std::string_view part = record.substr(pos - 1, width);
    out.replace(0, part.size(), part);
  }
  return out;
}

// Record n (from 1) of a file of records of this length; empty when the file
// does not hold it whole.
inline std::string_view nth_record(const std::string& file, size_t length, int64_t n) {
  if (n < 1 || static_cast<size_t>(n) * length > file.size()) return {};
  return std::string_view(file).substr(static_cast<size_t>(n - 1) * length, length);
}

inline int64_t whole_records(const std::string& file, size_t length) {
  return static_cast<int64_t>(file.size() / length);
}

}  // namespace orv::soak
