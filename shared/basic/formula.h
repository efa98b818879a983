// The formula routines that are part of every program: rounding of amounts,
// padding and centring of texts, the data-file path rule, the display forms of
// dates and clock times, the field parser of text resource lines, the length
// of the program's own executable image and the decoding of stored clerk
// passwords. Each is a function of its arguments and of the few shared-block
// variables it names; only FNCENTRE touches the screen (the hint colour).
//
// Arguments outside a routine's domain (negative PLACES or WIDTH) are not
// checked by the callers' contract; the routines still never read or write
// outside their texts.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/basic/basic_number.h"
#include "shared/block/shared_block.h"

namespace dos {
class Config;
class Screen;
}  // namespace dos

namespace orv {

// The tiny-value cut and the rounding addend of every rounding routine: the
// 4-byte reals nearest to 1E-6 and 0.500001, used at full precision.
inline constexpr double ROUND_TINY = 9.999999974752427E-07;
inline constexpr double ROUND_HALF = 0.5000010132789612;

// 10^PLACES as the product of PLACES tens (1 for PLACES below 1); the
// places whose power is exact from the table of those same values.
inline double rounding_scale(int places) {
  if (places >= 0 && places <= kMostExactPowerOfTen) return kExactPowersOfTen[places];
  double p = 1;
  for (int i = 0; i < places; ++i) p *= 10;
  return p;
}

// VALUE rounded to PLACES decimals, halves away from zero: 0 below
// ROUND_TINY, else SGN(x) * FIX(|x| * 10^PLACES + ROUND_HALF) / 10^PLACES.
// Defined here, as every amount of a scan passes through it: the usual
// FNROUND(x, 2) then costs a few instructions where it stands.
//
// Worked as the formula's value with fewer steps, each amount's rounding
// waiting on the one before in a scan: what FIX takes is at least
// ROUND_HALF, so FIX is the whole part the integer conversion cuts (below
// 2^52; from there on every double is whole, and a NaN stays itself); and
// SGN(x) * n / p is n / p, negated for a negative x (a quotient's sign
// comes apart from its magnitude exactly). A NaN has SGN 0, and 0 times the
// NaN is that NaN, which the quotient is too.
inline double FNROUND(double value, int places) {
  if (std::fabs(value) < ROUND_TINY) return 0;
  const double p = rounding_scale(places);
  const double scaled = std::fabs(value) * p + ROUND_HALF;
  const double whole = scaled < 0x1p52 ? static_cast<double>(static_cast<int64_t>(scaled)) : scaled;
  const double quotient = whole / p;
  return value < 0 ? -quotient : quotient;
}
// FNROUND(VALUE, 2) as the count of cents it is made of: the whole that
// FNROUND divides by 100, worked out as FNROUND does, with no division;
// FNROUND(VALUE, 2) is that count over 100, negated for a negative VALUE. 0
// for a VALUE below ROUND_TINY. False, with CENTS unset, for a count of
// 10^14 or more and for a VALUE that is no number.
inline bool rounded_cents(double value, uint64_t& cents) {
  if (std::fabs(value) < ROUND_TINY) {
    cents = 0;
    return true;
  }
  const double scaled = std::fabs(value) * rounding_scale(2) + ROUND_HALF;
  if (!(scaled < 1e14)) return false;
  cents = static_cast<uint64_t>(scaled);
  return true;
}
// FNROUND(AMOUNT, 2) of an AMOUNT that FNROUND(..., 2) gave, without its
// division where the answer is known: such an amount is m / 100 rounded
// once, for a whole m; below 10^13 (m below 2^50) AMOUNT x 100 comes within
// a quarter of m, ROUND_HALF takes it to m, and the rounding gives AMOUNT
// back to the bit. A zero (of either sign) gives 0, as FNROUND does; a
// larger amount, or one that is no number, is rounded again.
inline double cents_again(double amount) {
  if (amount == 0) return 0;
  if (std::fabs(amount) < 1e13) return amount;
  return FNROUND(amount, 2);
}
// FNROUND(TOTAL + CENTS, 2) of CENTS that FNROUND(..., 2) gave, without
// its division while the total is still a zero (of either sign): the sum is
// then CENTS itself, or a zero, and rounded again as cents_again rounds it.
// A scan adds each payment of a transaction so, its first one to nothing.
inline double cents_added(double total, double cents) {
  if (total == 0) return cents_again(cents);
  return FNROUND(total + cents, 2);
}
// X / DIVISOR and 1 - PERCENT / 100, the division left out where it cannot
// change the value (a divisor of 1, a percent of 0): a scan works them for
// every item line, whose unit factor is nearly always 1 and discount nearly
// always 0, and a division is the slowest step of a line's amount.
inline double divided_by(double x, double divisor) { return divisor == 1 ? x : x / divisor; }
inline double less_percent(double percent) { return percent == 0 ? 1.0 : 1 - percent / 100; }
// True when AMOUNT is at least one cent either way, the cent being the
// programs' constant 0.01 as they hold it, a 4-byte real: a reduction of one
// cent held as a 4-byte real (0.0099999998) counts as the cent it is.
inline bool at_least_a_cent(double amount) { return std::fabs(amount) >= static_cast<double>(0.01f); }
// The real8 held in an 8-byte binary IMAGE, rounded as FNROUND; PLACES below
// 1 or above 5 becomes 5.
double FNRNDMKD(std::string_view image, int places);
// Three-decimal text of a real4 without its sign: rounded to 3 places in
// 4-byte precision, its STR$ without the first character (2.5 and -2.5 both
// give "2.5").
std::string FNUNSTXT(float value);
// A when A is greater than B, else B.
inline double FNMAX(double a, double b) { return a > b ? a : b; }

// TEXT padded with blanks on the right or cut, to WIDTH characters.
std::string FNPAD(std::string_view text, int width);
// TEXT padded with blanks on the left, or its last WIDTH characters.
std::string FNRJUST(std::string_view text, int width);
// Sets the screen's foreground to COLOUR_HINT and returns TEXT behind
// (79 - length) / 2 blanks, an exact half rounded to the even neighbour.
std::string FNCENTRE(const SharedBlock& block, dos::Screen& screen, std::string_view text);

// The data-file path rule: DATA_DRIVE (with ":" when not "") + DATA_DIRECTORY
// (with a closing "\" added; a directory of blanks only counts as none) +
// NAME + ending: ".RND" for FNDATFIL, ".NEW" for FNNEWFIL, one blank for
// FNCMDARG.
std::string FNDATFIL(const SharedBlock& block, std::string_view name);
std::string FNNEWFIL(const SharedBlock& block, std::string_view name);
std::string FNCMDARG(const SharedBlock& block, std::string_view name);

// yymmdd shown as mm.dd.yy (DATE_FORMAT "2"), dd.mm.yy ("3") or yy.mm.dd.
std::string FNDATFMT(const SharedBlock& block, std::string_view date6);
// FNDATFMT's text (at most 8 characters) added to to: a printed line of
// many dates is built in one string without one made for each.
void append_date_shown(std::string& to, const SharedBlock& block, std::string_view date6);
// The same text written at TO, which has room for kMostDateShown
// characters; returns how many it wrote.
inline constexpr size_t kMostDateShown = 8;
size_t put_date_shown(char* to, const SharedBlock& block, std::string_view date6);
// A 24-hour hh:mm or hh:mm:ss as the 12-hour "h:mm AM" / "h:mm PM".
std::string FNCLOCK(std::string_view time);
// The K-th ";" field of a resource line, blanks trimmed and one enclosing
// double quote dropped at each end; past the last field, the last field.
std::string FNFIELD(std::string_view line, int k);

// Bytes of the executable header that FNEXELEN needs at most; the caller
// reads up to this many from the start of the program's own file.
inline constexpr size_t kExecutableHeaderBytes = 64;
// Length of the load image, where the appended text resource begins. For a
// DOS header: bytes 3-4 the count in the last 512-byte page, bytes 5-6 the
// pages; (pages - 1) * 512 + count, or pages * 512 when count is 0. For an
// ELF64 executable: the end of its section header table (offset + entries *
// entry size). A header shorter than the form needs throws
// dos::Error(kInputPastEnd); an ELF file that is not 64-bit little-endian
// throws dos::Error(kBadFileMode). A DOS header of 0 pages with a non-zero
// count gives a negative length, which the caller refuses.
int64_t FNEXELEN(std::string_view header);

// The stored clerk password form: 12 bytes for 8 plain characters. Bytes 1-2,
// 3-4, 9-10 and 11-12 hold the codes of characters 1, 2, 7 and 8 as 2-byte
// integers; bytes 5-8 the codes of characters 3-6 plus those of the 4
// characters of the key.
inline constexpr std::string_view kDefaultPasswordKey = "ORVS";
// The installation's PASSWORD_KEY setting, kDefaultPasswordKey when unset.
std::string password_key(const dos::Config& config);
// The plain text of a stored password. A stored form shorter than 12 bytes,
// a key of other than 4 characters, or a byte that does not decode to a
// character (a middle byte below its key character, a code above 255)
// throws dos::Error(kIllegalFunctionCall).
std::string FNUNSCR(std::string_view stored, std::string_view key);
// The stored form of a plain text (cut or padded with blanks to 8
// characters); the inverse of FNUNSCR, for the suite's sign-on program and
// test fixtures. Throws dos::Error(kIllegalFunctionCall) when a middle
// character and its key character add up to more than 255.
std::string scramble_password(std::string_view plain, std::string_view key);

}  // namespace orv
