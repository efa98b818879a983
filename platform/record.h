// A record buffer of a random-access file: a fixed number of bytes with typed
// accessors at 1-based byte positions, in the stored forms of the suite's data
// files. Numbers are little-endian (2-byte integer, 4-byte long, IEEE 4-byte
// and 8-byte reals); text is blank-padded. Reads and writes are byte-exact: a
// real4 field stays 4 bytes, and bytes that no accessor touches are kept.
//
// REQUIRES: every access lies inside the record (1 <= pos, pos + width - 1 <=
// size()); an access outside throws dos::Error(kInternalError) rather than
// touching memory past the buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dos {

namespace record_detail {
// A little-endian number of sizeof(T) bytes at in. On a little-endian host
// the bytes are the number as they lie, one load; elsewhere they are
// assembled byte by byte, so the files read the same on any host.
template <typename T>
T get_le(const char* in) {
  T value;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, in, sizeof(T));
  } else {
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t{static_cast<unsigned char>(in[i])} << (8 * i);
    std::memcpy(&value, &bits, sizeof(T));
  }
  return value;
}
}  // namespace record_detail

class Record {
 public:
  explicit Record(int size = 0);

  int size() const { return static_cast<int>(bytes_.size()); }
  void clear();  // every byte 0

  // Text of len bytes at pos, exactly as stored (no trimming).
  std::string text(int pos, int len) const { return std::string(view(pos, len)); }
  // The same bytes seen in place, for callers that only compare or test
  // them: no copy, no allocation. Good until the record is next written
  // (a read into it, an assignment, a resize).
  std::string_view view(int pos, int len) const {
    check(pos, len);
    return std::string_view(bytes_).substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
  }
  // Writes value at pos, cut to len bytes or padded with blanks.
  void set_text(int pos, int len, std::string_view value);

  // The numbers are read straight from the record's bytes, inline: a scan
  // reads several from every record.
  int16_t i16(int pos) const { return number<int16_t>(pos); }
  void set_i16(int pos, int16_t value);
  int32_t i32(int pos) const { return number<int32_t>(pos); }
  void set_i32(int pos, int32_t value);
  float f32(int pos) const { return number<float>(pos); }
  void set_f32(int pos, float value);
  double f64(int pos) const { return number<double>(pos); }
  void set_f64(int pos, double value);

  // The whole record as raw bytes, and its replacement (cut or zero-padded to size()).
  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }
  void assign(std::string_view raw);

 private:
  void check(int pos, int width) const {
    if (pos < 1 || width < 0 || pos - 1 + width > size()) outside(pos, width);
  }
  [[noreturn]] void outside(int pos, int width) const;
  template <typename T>
  T number(int pos) const {
    check(pos, static_cast<int>(sizeof(T)));
    return record_detail::get_le<T>(bytes_.data() + pos - 1);
  }
  std::string bytes_;
};

// The conversions of BASIC's MKI$/CVI, MKL$/CVL, MKS$/CVS and MKD$/CVD, for
// binary images held in strings (shared-block variables, resource fields).
std::string mki(int16_t value);
std::string mkl(int32_t value);
std::string mks(float value);
std::string mkd(double value);
// A short image reads as if padded with zero bytes. Inline: an index
// search reads an entry's pointer with cvi at every probe.
namespace record_detail {
template <typename T>
T from_image(std::string_view image) {
  if (image.size() >= sizeof(T)) return get_le<T>(image.data());
  char padded[sizeof(T)] = {};
  std::memcpy(padded, image.data(), image.size());
  return get_le<T>(padded);
}
}  // namespace record_detail
inline int16_t cvi(std::string_view image) { return record_detail::from_image<int16_t>(image); }
inline int32_t cvl(std::string_view image) { return record_detail::from_image<int32_t>(image); }
inline float cvs(std::string_view image) { return record_detail::from_image<float>(image); }
inline double cvd(std::string_view image) { return record_detail::from_image<double>(image); }

}  // namespace dos
