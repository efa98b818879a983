// The compiled BASIC's number-to-text rules, written once for every program:
// STR$ and the PRINT form of a number printed without a template, and the
// decimal digits of a value as the run time sees them, which the print
// templates (shared/basic/print_template.h) build on.
//
// A single shows at most 7 significant digits, a double 16: the value's
// shortest text when it has no more digits than that, else the value rounded
// to that many digits, an exact half upwards. STR$ puts a blank before a
// value of 0 or more and a minus sign before a negative one, drops a leading
// zero before the decimal point (" .5") and trailing zeros after it, and
// switches to the exponent form (" 1.234568E+07", " 1D+20", "-2.5E-09") when
// the value is 10^7 (10^16 for a double) or more, or when the fixed form would
// need more digits than the precision plus one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace orv {

// The powers of ten a double holds exactly, 10^0 to 10^22: each is the
// product of that many tens, with no rounding on the way. The number
// conversions scale by them where a scale must be exact.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMostExactPowerOfTen = static_cast<int>(std::size(kExactPowersOfTen)) - 1;

std::string str_single(float value);
std::string str_double(double value);
std::string str_integer(int32_t value);  // integers and longs: every digit
// The STR$ text of the value (of its 4-byte value for a single) made by the
// general digit conversion for every value: str_single() and str_double()
// make the text of a whole number more directly, and the tests hold the
// two against each other.
std::string str_general(double value, bool single);

// PRINT of a number: its STR$ followed by one blank.
std::string print_form_single(float value);
std::string print_form_double(double value);
std::string print_form_integer(int32_t value);

// The significant decimal digits of |value| as the run time holds them:
// digits without leading or trailing zeros ("0" for zero), the first digit
// standing for 10^exponent. single selects 7 digits of the 4-byte value of
// value, else 16 digits of the 8-byte value.
// A value beyond the type's range (infinite) throws dos::Error(kOverflow).
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};
DecimalDigits decimal_digits(double value, bool single);

}  // namespace orv
