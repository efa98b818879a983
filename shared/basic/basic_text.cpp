#include "shared/basic/basic_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/dos_error.h"
#include "shared/basic/basic_number.h"

namespace orv {

namespace {

// VAL by the general rule: the number's characters gathered (blanks left
// out, exponent letters as "E"), then read as strtod reads them.
double val_of_gathered(std::string_view text) {
  std::string number;
  bool digits = false, point = false, exponent = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    char last = number.empty() ? '\0' : number.back();
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if ((c == '+' || c == '-') && (number.empty() || last == 'E')) {
      number += c;
    } else if (c == '.' && !point && !exponent) {
      number += c;
      point = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits && !exponent) {
      number += 'E';
      exponent = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  while (!number.empty() && (number.back() == 'E' || number.back() == '+' || number.back() == '-')) number.pop_back();
  // from_chars reads these numbers as strtod does, both rounding correctly,
  // and without strtod's scan of the locale; it takes no leading "+", and
  // leaves a number beyond a double's range (either way) to strtod.
  const char* const end = number.data() + number.size();
  double value = 0;
  const auto read = std::from_chars(number.data() + (number.front() == '+'), end, value);
  if (read.ec == std::errc() && read.ptr == end) return value;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace

// The texts VAL meets in the stores' records are short plain decimals (an
// hour, an amount typed into a payment): a sign, at most 15 significant
// digits and a decimal point, no exponent. Those are read in one pass over
// the text, with nothing copied: their digits are a whole number below 2^53
// and their scale a power of ten below 10^23, both held exactly in a double,
// so the one division rounds correctly and gives the very double strtod
// reads. Any other text goes by the general rule.
double basic_val_of_text(std::string_view text) {
  constexpr int kMostDigits = 15;
  uint64_t whole = 0;  // the digits as one whole number
  int significant = 0, decimals = 0;
  bool digits = false, point = false, taken = false, negative = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    if (c >= '0' && c <= '9') {
      digits = taken = true;
      if (point) ++decimals;
      if (whole == 0 && c == '0') continue;
      if (++significant > kMostDigits) return val_of_gathered(text);
      whole = whole * 10 + static_cast<uint64_t>(c - '0');
    } else if ((c == '+' || c == '-') && !taken) {
      negative = c == '-';
      taken = true;
    } else if (c == '.' && !point) {
      point = taken = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits) {
      return val_of_gathered(text);
    } else {
      break;
    }
  }
  if (!digits) return 0;
  if (decimals > kMostExactPowerOfTen) return val_of_gathered(text);
  // A whole number is its digits (a division by 1 would change nothing).
  const double value =
      decimals == 0 ? static_cast<double>(whole) : static_cast<double>(whole) / kExactPowersOfTen[decimals];
  return negative ? -value : value;
}

int round_half_even_quotient(int numerator, int denominator) {
  return static_cast<int>(std::nearbyint(static_cast<double>(numerator) / denominator));
}

int16_t basic_cint(double value) {
  const double whole = std::nearbyint(value);
  if (!(whole >= -32768.0 && whole <= 32767.0)) throw dos::Error(dos::kOverflow, "CINT out of range");
  return static_cast<int16_t>(whole);
}

std::string trim_text(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string rtrim_text(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(text.substr(0, last + 1));
}

std::string ucase_text(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace orv
