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

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

class Record {
 public:
  explicit Record(int size = 0);

  int size() const { return static_cast<int>(bytes_.size()); }
  void clear();  // every byte 0

  // Text of len bytes at pos, exactly as stored (no trimming).
  std::string text(int pos, int len) const;
  // Writes value at pos, cut to len bytes or padded with blanks.
  void set_text(int pos, int len, std::string_view value);

  int16_t i16(int pos) const {
    check(pos, 2);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes_.data()) + pos - 1;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | b[1] << 8));
  }
  void set_i16(int pos, int16_t value);
  int32_t i32(int pos) const;
  void set_i32(int pos, int32_t value);
  float f32(int pos) const;
  void set_f32(int pos, float value);
  double f64(int pos) const;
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
  std::string bytes_;
};

// The conversions of BASIC's MKI$/CVI, MKL$/CVL, MKS$/CVS and MKD$/CVD, for
// binary images held in strings (shared-block variables, resource fields).
std::string mki(int16_t value);
std::string mkl(int32_t value);
std::string mks(float value);
std::string mkd(double value);
// A short image reads as if padded with zero bytes.
int16_t cvi(std::string_view image);
int32_t cvl(std::string_view image);
float cvs(std::string_view image);
double cvd(std::string_view image);

}  // namespace dos
