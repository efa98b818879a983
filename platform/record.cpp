/*
 * Stores numbers and text into a record's bytes and builds the same number images as strings. The
 * setters call check first, which ends in outside() for a bad range, and then write in place
 * through put_le; the mk functions use it on a fresh string.
 */
#include "platform/record.h"

#include <cstring>

#include "platform/dos_error.h"

namespace dos {

namespace {

template <typename T>
void put_le(char* out, T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

template <typename T>
std::string image(T value) {
  std::string out(sizeof(T), '\0');
  put_le(out.data(), value);
  return out;
}

}  // namespace

// A negative size gives an empty record.
Record::Record(int size) : bytes_(size > 0 ? size : 0, '\0') {}

void Record::clear() { bytes_.assign(bytes_.size(), '\0'); }

void Record::outside(int pos, int width) const {
  throw Error(kInternalError, "record access at byte " + std::to_string(pos) + " width " +
                                  std::to_string(width) + " outside a record of " + std::to_string(size()));
}

void Record::set_text(int pos, int len, std::string_view value) {
  check(pos, len);
  // Writes exactly len bytes: "ABCDE" in 3 becomes "ABC", "AB" in 6 gains four blanks.
  for (int i = 0; i < len; ++i)
    bytes_[pos - 1 + i] = i < static_cast<int>(value.size()) ? value[i] : ' ';
}

void Record::set_i16(int pos, int16_t v) { check(pos, 2); put_le(&bytes_[pos - 1], v); }
void Record::set_i32(int pos, int32_t v) { check(pos, 4); put_le(&bytes_[pos - 1], v); }
void Record::set_f32(int pos, float v) { check(pos, 4); put_le(&bytes_[pos - 1], v); }
void Record::set_f64(int pos, double v) { check(pos, 8); put_le(&bytes_[pos - 1], v); }

void Record::assign(std::string_view raw) {
  const size_t n = bytes_.size();
  // Cutting and then resizing keeps the record's size fixed whatever raw's length.
  bytes_.assign(raw.substr(0, n));
  bytes_.resize(n, '\0');
}

std::string mki(int16_t v) { return image(v); }
std::string mkl(int32_t v) { return image(v); }
std::string mks(float v) { return image(v); }
std::string mkd(double v) { return image(v); }

}  // namespace dos
