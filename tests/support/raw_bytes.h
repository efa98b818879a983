// Records built by hand at explicit byte offsets, for tests that check a
// layout against the stored form without going through the layout code:
// little-endian images made by shifting, placed at 1-based positions. And
// the reverse, for the reports' independent recounts: a file's 128-byte
// records read back as raw bytes at 1-based positions.
#pragma once

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace orv::test {

inline std::string le_bytes(uint64_t bits, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
  return out;
}
inline std::string le16(int16_t v) { return le_bytes(static_cast<uint16_t>(v), 2); }
inline std::string le32(int32_t v) { return le_bytes(static_cast<uint32_t>(v), 4); }
inline std::string le_single(float v) { return le_bytes(std::bit_cast<uint32_t>(v), 4); }
inline std::string le_double(double v) { return le_bytes(std::bit_cast<uint64_t>(v), 8); }

// A record of length bytes, all fill, with pieces put at 1-based positions.
class RawRecord {
 public:
  explicit RawRecord(int length, char fill = ' ') : bytes_(static_cast<size_t>(length), fill) {}
  RawRecord& put(int pos, std::string_view piece) {
    if (pos < 1 || pos - 1 + piece.size() > bytes_.size()) throw std::out_of_range("RawRecord::put");
    bytes_.replace(static_cast<size_t>(pos - 1), piece.size(), piece);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  // The same bytes in a record buffer, to read through a layout.
  dos::Record record() const {
    dos::Record r(static_cast<int>(bytes_.size()));
    r.assign(bytes_);
    return r;
  }

 private:
  std::string bytes_;
};

// A transaction file's bytes read by record and field position, by
// shifting, with nothing of the layouts.
namespace raw {

struct Raw {
  std::string bytes;
  std::string rec(int r) const { return bytes.substr(static_cast<size_t>(r - 1) * 128, 128); }
  int records() const { return static_cast<int>(bytes.size() / 128); }
};
inline uint64_t le(const std::string& rec, int pos, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(rec[static_cast<size_t>(pos - 1 + i)]);
  return v;
}
inline int16_t i16(const std::string& rec, int pos) { return static_cast<int16_t>(le(rec, pos, 2)); }
inline int32_t i32(const std::string& rec, int pos) { return static_cast<int32_t>(le(rec, pos, 4)); }
inline double f32(const std::string& rec, int pos) { return std::bit_cast<float>(static_cast<uint32_t>(le(rec, pos, 4))); }
inline double f64(const std::string& rec, int pos) { return std::bit_cast<double>(le(rec, pos, 8)); }
inline std::string at(const std::string& rec, int pos, int len) {
  return rec.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
}

}  // namespace raw

}  // namespace orv::test
