// The compiled BASIC's small text and number rules that the screen and list
// routines lean on: MID$ counted from 1 and never reading past the text, VAL,
// and CINT's rounding to the nearest whole number with an exact half to the even
// neighbour.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orv {

// MID$(text, start, len): len characters from character start (1-based),
// fewer when the text ends earlier, empty when start lies past its end.
// Inline: the scans take fields of stored records and tables with it at
// every record.
inline std::string_view mid_text(std::string_view text, int start, int len) {
  if (start < 1 || len <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len));
}

// a == b, byte by byte: for the codes of a few bytes that the scans compare
// at every record, where the library's comparison costs a call and the
// choice of its method, and the bytes themselves a few instructions.
// Texts of 2 to 8 bytes are compared as two loads each, of their first and
// last 2 or 4 bytes, which overlap and together cover every byte.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* const x = a.data();
  const char* const y = b.data();
  const auto same = [](const char* p, const char* q, auto word) {
    decltype(word) u, v;
    std::memcpy(&u, p, sizeof u);
    std::memcpy(&v, q, sizeof v);
    return u == v;
  };
  if (n >= 4 && n <= 8) return same(x, y, uint32_t{}) && same(x + n - 4, y + n - 4, uint32_t{});
  if (n >= 2 && n < 4) return same(x, y, uint16_t{}) && same(x + n - 2, y + n - 2, uint16_t{});
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

// a < b as texts compare, by unsigned byte and then by length, byte by byte
// for the same reason.
inline bool text_before(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

// a < b for the yymmdd dates a report compares at every transaction (its
// period's first and last day with a header's date): two texts of 6
// bytes as two numbers of their bytes, the first byte highest, which order
// as the texts do; any other texts as text_before().
namespace basic_text_detail {
// The 6 bytes of a date text as one number, the first byte highest.
inline uint64_t date_number(std::string_view d) {
  uint32_t high;
  uint16_t low;
  std::memcpy(&high, d.data(), 4);
  std::memcpy(&low, d.data() + 4, 2);
  if constexpr (std::endian::native == std::endian::little) {
    high = __builtin_bswap32(high);
    low = __builtin_bswap16(low);
  }
  return uint64_t{high} << 16 | low;
}
}  // namespace basic_text_detail

inline bool date_text_before(std::string_view a, std::string_view b) {
  if (a.size() != 6 || b.size() != 6) return text_before(a, b);
  return basic_text_detail::date_number(a) < basic_text_detail::date_number(b);
}

// A report's period of yymmdd dates, its first and last day, with a
// header's date at every transaction: first <= date <= last as the texts
// compare (date_text_before), the period's days made into their numbers
// once.
class DatePeriod {
 public:
  DatePeriod(std::string_view first, std::string_view last)
      : first_(first), last_(last), numbers_(first.size() == 6 && last.size() == 6),
        first_number_(numbers_ ? date_number(first) : 0), last_number_(numbers_ ? date_number(last) : 0) {}
  bool holds(std::string_view date) const {
    if (numbers_ && date.size() == 6) {
      const uint64_t n = date_number(date);
      return first_number_ <= n && n <= last_number_;
    }
    return !date_text_before(date, first_) && !date_text_before(last_, date);
  }

 private:
  static uint64_t date_number(std::string_view d) { return basic_text_detail::date_number(d); }
  std::string first_, last_;
  bool numbers_;
  uint64_t first_number_, last_number_;
};

// VAL(text): blanks skipped, the longest leading number taken (sign, digits,
// a decimal point, an exponent with E or D), 0 when there is none.
// A text of two digits, such as the hour of a stored clock time that a
// report reads at every transaction, is its number where it stands: the
// digits' whole number, as the general reading gives it.
double basic_val_of_text(std::string_view text);
inline double basic_val(std::string_view text) {
  if (text.size() == 2) {
    const unsigned tens = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    const unsigned units = static_cast<unsigned char>(text[1]) - unsigned{'0'};
    if (tens <= 9 && units <= 9) return static_cast<double>(tens * 10 + units);
  }
  return basic_val_of_text(text);
}

// LTRIM$(RTRIM$(text)) and RTRIM$(text): blanks removed at both ends, or at
// the end only; UCASE$(text): the letters a-z in upper case.
std::string trim_text(std::string_view text);
std::string rtrim_text(std::string_view text);
std::string ucase_text(std::string_view text);

// CINT(numerator / denominator): the quotient rounded to the nearest whole
// number, an exact half to the even one (3/2 gives 2, 5/2 gives 2, 7/2 gives 4).
// REQUIRES: denominator != 0.
int round_half_even_quotient(int numerator, int denominator);

// CINT(value), as BASIC assigns a number to a 2-byte integer: the nearest
// whole number, an exact half to the even one (2.5 gives 2, -3.5 gives -4);
// a value that rounds outside -32768..32767 (or is no number) is an
// overflow, dos::Error(kOverflow).
int16_t basic_cint(double value);

// TEXT into a string kept from record to record (a search key, a date of a
// printed line). A string's assign is written for any length and overlap
// and costs several times a copy of a few bytes, so a kept string of the
// text's length already (as after the first record) is overwritten in place.
inline void copy_into(std::string& kept, std::string_view text) {
  if (kept.size() == text.size()) text.copy(kept.data(), text.size());
  else kept.assign(text);
}

}  // namespace orv
