#include "shared/basic/basic_number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/dos_error.h"

namespace orv {

namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

// Splits to_chars' scientific text "d.ddde+XX" into digits and exponent.
DecimalDigits split_scientific(std::string_view text) {
  DecimalDigits out;
  const size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') out.digits += c;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), out.exponent);
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

// Rounds the digits to precision digits, a half upwards as the run time's
// conversion adds one half before it cuts.
void round_half_up(DecimalDigits& d, int precision) {
  const bool up = d.digits[precision] >= '5';
  d.digits.resize(precision);
  for (int i = precision - 1; up && i >= 0; --i) {
    if (d.digits[i] != '9') {
      ++d.digits[i];
      break;
    }
    d.digits[i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// The digits of a whole number below 10^15 (10^7 for a single), which
// every double (single) holds exactly and whose shortest form is the
// number's own digits: the common case of counts and record numbers,
// without the general conversion.
template <class Real>
bool whole_digits(Real magnitude, DecimalDigits& out) {
  constexpr Real kLimit = sizeof(Real) == sizeof(float) ? Real(1e7) : Real(1e15);
  if (!(magnitude < kLimit) || magnitude != std::floor(magnitude)) return false;
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(magnitude)).ptr;
  out.exponent = static_cast<int>(end - buf) - 1;
  const char* last = end;
  while (last - buf > 1 && last[-1] == '0') --last;
  out.digits.assign(buf, static_cast<size_t>(last - buf));
  return true;
}

template <class Real>
DecimalDigits digits_of(Real magnitude, int precision) {
  if (DecimalDigits whole; whole_digits(magnitude, whole)) return whole;
  // The exact expansion of a double needs at most 767 significant digits.
  char buf[800];
  auto shortest = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  DecimalDigits out = split_scientific(std::string_view(buf, shortest.ptr - buf));
  if (static_cast<int>(out.digits.size()) <= precision) return out;
  auto exact = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 780);
  out = split_scientific(std::string_view(buf, exact.ptr - buf));
  round_half_up(out, precision);
  return out;
}

std::string exponent_form(const DecimalDigits& d, char letter) {
  std::string out = d.digits.substr(0, 1);
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  out += letter;
  out += d.exponent < 0 ? '-' : '+';
  const std::string power = std::to_string(std::abs(d.exponent));
  return out + (power.size() < 2 ? "0" : "") + power;
}

std::string fixed_form(const DecimalDigits& d) {
  const int before = d.exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(d.digits.size());
  if (before >= count) return d.digits + std::string(before - count, '0');
  if (before > 0) return d.digits.substr(0, before) + "." + d.digits.substr(before);
  return "." + std::string(-before, '0') + d.digits;
}

// STR$ of a whole number the type holds exactly, below 10^7 for a single
// and 10^15 for a double (a count, a quantity): its sign position and its
// own digits, made in one piece. It is the text the general conversion
// gives it: whole_digits() and the fixed form, which needs no exponent
// below those bounds. False for any other value.
bool str_whole(double value, bool single, std::string& out) {
  const double magnitude = single ? std::fabs(static_cast<float>(value)) : std::fabs(value);
  if (!(magnitude < (single ? 1e7 : 1e15)) || magnitude != std::floor(magnitude)) return false;
  char text[24];
  text[0] = value < 0 ? '-' : ' ';
  const char* const end = std::to_chars(text + 1, text + sizeof text, static_cast<uint64_t>(magnitude)).ptr;
  out.assign(text, static_cast<size_t>(end - text));
  return true;
}

std::string str_real(double value, bool single) {
  if (value == 0) return " 0";
  if (std::string whole; str_whole(value, single, whole)) return whole;
  return str_general(value, single);
}

}  // namespace

std::string str_general(double value, bool single) {
  if (value == 0) return " 0";
  const int precision = single ? kSingleDigits : kDoubleDigits;
  const DecimalDigits d = decimal_digits(value, single);
  const bool exponent = d.exponent > precision - 1 ||
                        static_cast<int>(d.digits.size()) - d.exponent > precision + 1;
  return (value < 0 ? "-" : " ") + (exponent ? exponent_form(d, single ? 'E' : 'D') : fixed_form(d));
}

DecimalDigits decimal_digits(double value, bool single) {
  if (value == 0) return {"0", 0};
  if (!std::isfinite(value) || (single && !std::isfinite(static_cast<float>(value))))
    throw dos::Error(dos::kOverflow, "number too large to print");
  if (single) return digits_of(std::fabs(static_cast<float>(value)), kSingleDigits);
  return digits_of(std::fabs(value), kDoubleDigits);
}

std::string str_single(float value) { return str_real(value, true); }
std::string str_double(double value) { return str_real(value, false); }
std::string str_integer(int32_t value) { return (value < 0 ? "" : " ") + std::to_string(value); }

std::string print_form_single(float value) { return str_single(value) + " "; }
std::string print_form_double(double value) { return str_double(value) + " "; }
std::string print_form_integer(int32_t value) { return str_integer(value) + " "; }

}  // namespace orv
