// Record layouts of the suite's data files, written down once as data: every
// field with its name, 1-based byte position, width and stored type. Readers
// and writers reach a field only through its constant, so a writer replaces
// exactly that field's bytes of a record it read whole and carries every other
// byte unchanged; the dump tool prints any record by walking its layout's
// table. Callers: the files/ folders of each subsystem, test fixtures, the
// dump tool.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"

namespace orv {

enum class FieldType {
  kText,    // blank-padded characters
  kBytes,   // raw bytes (binary images, stored passwords)
  kInt16,   // 2-byte signed integer, little-endian
  kLong,    // 4-byte signed integer, little-endian
  kSingle,  // 4-byte IEEE real
  kDouble,  // 8-byte IEEE real
};

// One entry of a layout table. count > 1 makes the field an array whose
// element i (1-based) lies at pos + (i - 1) * stride.
struct FieldSpec {
  std::string_view name;
  int pos;
  int width;
  FieldType type;
  int count = 1;
  int stride = 0;
};

// The typed field constants. Each converts to its FieldSpec for the table.
// A text field's view() is its get() seen in place in the record, for the
// readers that only compare or test it (a scan's filter): no allocation,
// good until the record is read into or written again.
struct TextField {
  std::string_view name;
  int pos;
  int width;
  std::string get(const dos::Record& r) const { return r.text(pos, width); }
  std::string_view view(const dos::Record& r) const { return r.view(pos, width); }
  void set(dos::Record& r, std::string_view value) const { r.set_text(pos, width, value); }
  constexpr operator FieldSpec() const { return {name, pos, width, FieldType::kText}; }
};

// Raw bytes: read and written exactly as they are (a short value is padded
// with zero bytes).
struct BytesField {
  std::string_view name;
  int pos;
  int width;
  std::string get(const dos::Record& r) const { return r.text(pos, width); }
  std::string_view view(const dos::Record& r) const { return r.view(pos, width); }
  void set(dos::Record& r, std::string_view value) const;
  constexpr operator FieldSpec() const { return {name, pos, width, FieldType::kBytes}; }
};

struct Int16Field {
  std::string_view name;
  int pos;
  int16_t get(const dos::Record& r) const { return r.i16(pos); }
  void set(dos::Record& r, int16_t value) const { r.set_i16(pos, value); }
  constexpr operator FieldSpec() const { return {name, pos, 2, FieldType::kInt16}; }
};

struct LongField {
  std::string_view name;
  int pos;
  int32_t get(const dos::Record& r) const { return r.i32(pos); }
  void set(dos::Record& r, int32_t value) const { r.set_i32(pos, value); }
  constexpr operator FieldSpec() const { return {name, pos, 4, FieldType::kLong}; }
};

struct SingleField {
  std::string_view name;
  int pos;
  float get(const dos::Record& r) const { return r.f32(pos); }
  void set(dos::Record& r, float value) const { r.set_f32(pos, value); }
  constexpr operator FieldSpec() const { return {name, pos, 4, FieldType::kSingle}; }
};

struct DoubleField {
  std::string_view name;
  int pos;
  double get(const dos::Record& r) const { return r.f64(pos); }
  void set(dos::Record& r, double value) const { r.set_f64(pos, value); }
  constexpr operator FieldSpec() const { return {name, pos, 8, FieldType::kDouble}; }
};

// count 2-byte integers, element i (1-based) at pos + (i - 1) * stride.
struct Int16ArrayField {
  std::string_view name;
  int pos;
  int count;
  int stride = 2;
  int16_t get(const dos::Record& r, int i) const { return r.i16(at(i)); }
  void set(dos::Record& r, int i, int16_t value) const { r.set_i16(at(i), value); }
  int at(int i) const;  // REQUIRES: 1 <= i <= count, else dos::Error(kSubscriptOutOfRange)
  constexpr operator FieldSpec() const { return {name, pos, 2, FieldType::kInt16, count, stride}; }
};

// count 4-byte integers, element i (1-based) at pos + (i - 1) * stride.
struct LongArrayField {
  std::string_view name;
  int pos;
  int count;
  int stride = 4;
  int32_t get(const dos::Record& r, int i) const { return r.i32(at(i)); }
  void set(dos::Record& r, int i, int32_t value) const { r.set_i32(at(i), value); }
  int at(int i) const;  // REQUIRES: 1 <= i <= count, else dos::Error(kSubscriptOutOfRange)
  constexpr operator FieldSpec() const { return {name, pos, 4, FieldType::kLong, count, stride}; }
};

// count 8-byte reals, element i (1-based) at pos + (i - 1) * stride.
struct DoubleArrayField {
  std::string_view name;
  int pos;
  int count;
  int stride = 8;
  double get(const dos::Record& r, int i) const { return r.f64(at(i)); }
  void set(dos::Record& r, int i, double value) const { r.set_f64(at(i), value); }
  int at(int i) const;  // REQUIRES: 1 <= i <= count, else dos::Error(kSubscriptOutOfRange)
  constexpr operator FieldSpec() const { return {name, pos, 8, FieldType::kDouble, count, stride}; }
};

// count texts of width characters, element i (1-based) at pos + (i - 1) * stride.
struct TextArrayField {
  std::string_view name;
  int pos;
  int width;
  int count;
  int stride;
  std::string get(const dos::Record& r, int i) const { return r.text(at(i), width); }
  std::string_view view(const dos::Record& r, int i) const { return r.view(at(i), width); }
  void set(dos::Record& r, int i, std::string_view v) const { r.set_text(at(i), width, v); }
  int at(int i) const;  // REQUIRES: 1 <= i <= count, else dos::Error(kSubscriptOutOfRange)
  constexpr operator FieldSpec() const { return {name, pos, width, FieldType::kText, count, stride}; }
};

// Several field tables joined in order into one, for record kinds that share
// most of their fields.
template <size_t... N>
constexpr std::array<FieldSpec, (N + ...)> join_fields(const std::array<FieldSpec, N>&... parts) {
  std::array<FieldSpec, (N + ...)> out{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(at)),
    at += N), ...);
  return out;
}

// One kind of record of one file: its name, record length and field table.
struct RecordLayout {
  std::string_view name;
  int length;
  std::span<const FieldSpec> fields;
};

// A record of the layout's length, every byte a blank: the start of every
// record this system writes new, so unnamed bytes hold blanks.
dos::Record blank_record(const RecordLayout& layout);
dos::Record blank_record(int length);

// The byte ranges [first, last] of a record that no field of the layout
// names, in ascending order.
struct ByteRange {
  int first;
  int last;
};
std::vector<ByteRange> unnamed_ranges(const RecordLayout& layout);

// True when every field (every element of an array) lies inside the record.
bool fields_fit(const RecordLayout& layout);

// A text is blank when it is empty or holds blanks only. Inline, byte by
// byte: the scans test a field of a few bytes at every transaction, where
// the library's search costs a call and more than the bytes.
inline bool is_blank(std::string_view text) {
  for (const char c : text)
    if (c != ' ') return false;
  return true;
}

}  // namespace orv
