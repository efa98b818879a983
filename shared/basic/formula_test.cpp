/*
 * Checks the formula routines through small tables of inputs and expected results, and through
 * exact comparison with the same value worked out the long way inside the test. The rounding
 * shortcuts are held against the plain formula on fixed edge values and on seeded random ones, bit
 * by bit where a zero's sign matters. The header builders feed the executable-length tests, and
 * error_number turns a thrown dos::Error into a number that a test can compare. Each test builds
 * its own data, so they run in any order.
 */
#include "shared/basic/formula.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/record.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"

namespace orv {
namespace {

// Gives the number of the dos::Error that the statement throws, or 0 when it runs to its end, so a
// check against a non-zero number also fails if nothing was thrown. An exception of another type
// is not caught here and fails the test itself.
int error_number(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const dos::Error& e) {
    return e.number();
  }
  return 0;
}

// A float widens to double without change, so these equalities are exact: one wrong digit that
// alters the double in either header constant fails here.
TEST(Rounding, ConstantsAreTheSinglesNearestTheirValues) {
  EXPECT_EQ(ROUND_TINY, static_cast<double>(1e-6f));
  EXPECT_EQ(ROUND_HALF, static_cast<double>(0.500001f));
}

// The rows sit close to the half. 2.34499999 gives 234.499999 + 0.500001013 = 235.00000001, cut to
// 235, so it goes up to 2.35; 2.344999 gives 234.9999, cut to 234. The 1.005 row needs the excess
// over one half too, as its double lies slightly below 1.005.
TEST(Rounding, FnRoundGoesAwayFromZeroAtHalves) {
  const struct {
    double value;
    int places;
    double rounded;
  } cases[] = {
      {1.005, 2, 1.01},        {-0.125, 2, -0.13},     {0.0000009, 2, 0},   {-0.0000009, 0, 0},
      {7.5, 0, 8},             {-7.5, 0, -8},          {2.345, 2, 2.35},    {-2.345, 2, -2.35},
      {2.34499999, 2, 2.35},   {2.344999, 2, 2.34},    {0.12345, 4, 0.1235}, {1234567.891, 2, 1234567.89},
      {0.0, 2, 0},             {19.999999, 2, 20},
  };
  // Exact comparison works here: a whole number divided by an exact power of ten yields the double
  // nearest the decimal, which is also what the literal holds.
  for (const auto& c : cases)
    EXPECT_EQ(FNROUND(c.value, c.places), c.rounded) << "FNROUND(" << c.value << ", " << c.places << ")";
}

// The powers of ten come from a table for the usual places; the result must
// be the formula's with the power built as a product of tens, to the bit,
// for every places (negative ones and those past the table too).
TEST(Rounding, FnRoundIsTheFormulaToTheBit) {
  // The reference keeps the sign as a factor and builds the power by multiplication. For places
  // below 1 the loop does not run and p stays 1; for a NaN the sign is 0, and 0 times NaN remains
  // a NaN.
  const auto formula = [](double value, int places) {
    if (std::fabs(value) < ROUND_TINY) return 0.0;
    double p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    const double sign = value > 0 ? 1 : value < 0 ? -1 : 0;
    return sign * std::trunc(std::fabs(value) * p + ROUND_HALF) / p;
  };
  // The seed is fixed, so a failure can be repeated. The three bit patterns at the end of the list
  // are NaNs with different payloads and signs, which a plain == could not tell apart.
  std::mt19937_64 random(1996);
  std::vector<double> values = {0.0, -0.0, 1.005, -1.005, 0.5, -0.5, 2.675, 1e15 + 0.5, 1e-6, -1e-6, 123456.785,
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min(), std::bit_cast<double>(0x7ff8000000000123ull),
                                std::bit_cast<double>(0xfff0000000000456ull), std::bit_cast<double>(0x7ff4000000000789ull)};
  // Amounts whose scaled value lies about 2^52, where the whole part stops
  // being cut and every double is whole, at each number of places.
  for (int places = 0; places <= kMostExactPowerOfTen; ++places) {
    // 2^52 is where FNROUND stops converting to an integer, and 2^63 is the first value an int64_t
    // cannot hold. Dividing by the power of ten puts the scaled value back at the edge: for 2
    // places, 2^52 / 100 is about 45035996273704.96.
    for (const double edge : {0x1p52, 0x1p53, 0x1p63}) {
      const double at = edge / kExactPowersOfTen[places];
      for (const double v : {at, std::nextafter(at, 0.0), std::nextafter(at, 1e300), at - 1, at + 1, at - 0.5}) {
        values.push_back(v);
        values.push_back(-v);
      }
    }
  }
  // The shift leaves 53 bits, which a double holds exactly, and the exponent runs from -60 to 9,
  // so magnitudes stay below 2^62. Signs alternate.
  for (int i = 0; i < 3000; ++i)
    values.push_back((i % 2 ? -1 : 1) * std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 70) - 60));
  // The range takes in negative places, each entry of the power table and three places beyond it,
  // where rounding_scale multiplies instead.
  for (int places = -2; places <= kMostExactPowerOfTen + 3; ++places)
    for (double v : values)
      EXPECT_EQ(std::bit_cast<uint64_t>(FNROUND(v, places)), std::bit_cast<uint64_t>(formula(v, places)))
          << "FNROUND(" << v << ", " << places << ")";
}

// Places 0, -1 and 6 all act as 5: 123456.789 + 0.500001 is cut to 123457, giving 1.23457.
TEST(Rounding, FnRndMkdClampsItsPlacesToFive) {
  const std::string image = dos::mkd(1.23456789);
  EXPECT_EQ(FNRNDMKD(image, 0), 1.23457);
  EXPECT_EQ(FNRNDMKD(image, 6), 1.23457);
  EXPECT_EQ(FNRNDMKD(image, -1), 1.23457);
  EXPECT_EQ(FNRNDMKD(image, 2), 1.23);
  EXPECT_EQ(FNRNDMKD(image, 5), 1.23457);
}

// STR$ writes no zero before the point, hence ".001". That row is also a half: 0.0005 * 1000 +
// 0.500001 passes 1 and is cut to 1. The 0.0000005 row lies under ROUND_TINY and becomes a plain
// "0".
TEST(Rounding, FnUnstxtDropsTheSign) {
  EXPECT_EQ(FNUNSTXT(2.5f), "2.5");
  EXPECT_EQ(FNUNSTXT(-2.5f), "2.5");
  EXPECT_EQ(FNUNSTXT(1.23456f), "1.235");
  EXPECT_EQ(FNUNSTXT(-0.0005f), ".001");
  EXPECT_EQ(FNUNSTXT(0.0000005f), "0");
  EXPECT_EQ(FNUNSTXT(1234.5678f), "1234.568");
  EXPECT_EQ(FNMAX(1, 2), 2);
  EXPECT_EQ(FNMAX(-1, -2), -1);
}

// A cent held as a 4-byte real is a cent; less than that is not.
TEST(Rounding, OneCentInEitherPrecision) {
  // 0.01f widens to a value just under the double 0.01, so a limit written as the double would
  // refuse the first two rows. A NaN fails every >= comparison and so counts as no cent.
  const struct {
    double amount;
    bool cent;
  } cases[] = {{0.01f, true}, {-0.01f, true}, {0.01, true}, {0.02f, true},
               {0.0099f, false}, {0.004, false}, {0, false}, {std::nan(""), false}};
  for (const auto& c : cases) EXPECT_EQ(at_least_a_cent(c.amount), c.cent) << c.amount;
}

// An amount rounded to cents, rounded again, is itself: cents_again gives
// what FNROUND gives, to the bit, for amounts of every size and sign, at
// the edge where it starts to round again, and for zeros and non-numbers.
TEST(Rounding, CentsRoundedAgainAreThemselves) {
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  std::vector<double> amounts = {0.0, -0.0, 1e-7, 0.005, 0.01, -0.01, 0.015, 99.99, 1e13, -1e13, 1e15, 4.5e15,
                                 std::numeric_limits<double>::infinity(), std::nan("")};
  std::mt19937_64 random(26);
  for (int k = 0; k < 200000; ++k) {
    // Drawing the exponent rather than the amount spreads the values evenly over the decades from
    // 1E-8 to 1E17, so both sides of the 1E13 limit in cents_again are well filled.
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-8, 17)(random));
    amounts.push_back(random() % 2 ? magnitude : -magnitude);
  }
  // Steps down through the 100 doubles next below 1E13. They lie about 0.002 apart there, so
  // together they cover roughly 20 cents under the limit.
  double near = 1e13;
  for (int k = 0; k < 100; ++k) amounts.push_back(near = std::nextafter(near, 0));
  for (const double x : amounts) {
    // The amount is rounded first because cents_again is only valid for a value FNROUND has
    // already produced. NaNs are compared as NaNs, since their bits need not agree.
    const double cents = FNROUND(x, 2), again = FNROUND(cents, 2);
    if (std::isnan(again))
      EXPECT_TRUE(std::isnan(cents_again(cents))) << x;
    else
      EXPECT_EQ(bits(cents_again(cents)), bits(again)) << x;
  }
}

// Cents added to a total that is still a zero round as the sum does, to
// the bit: zeros of both signs, amounts of every size and sign, no numbers.
TEST(Rounding, CentsAddedToAZeroRoundAsTheSum) {
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  // -0.004 is here for its sign: 0.4 + 0.500001 is cut to 0 and then negated, so FNROUND gives
  // -0.0. Added to a total of -0.0 the sum is -0.0 too, which FNROUND turns into +0, and
  // cents_added has to return that same +0.
  std::vector<double> amounts = {0.0, -0.0, 1e-7, -1e-7, 0.004, -0.004, 0.005, 0.01, -0.01, 99.99, 1e13, -1e13,
                                 4.5e15, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), std::nan("")};
  std::mt19937_64 random(27);
  for (int k = 0; k < 100000; ++k) {
    const double magnitude = std::pow(10.0, std::uniform_real_distribution<double>(-8, 17)(random));
    amounts.push_back(random() % 2 ? magnitude : -magnitude);
  }
  // The two zero totals take the shortcut in cents_added; 0.01 and -12.5 go through the full sum.
  for (const double total : {0.0, -0.0, 0.01, -12.5})
    for (const double x : amounts) {
      const double cents = FNROUND(x, 2), sum = FNROUND(total + cents, 2), added = cents_added(total, cents);
      if (std::isnan(sum))
        EXPECT_TRUE(std::isnan(added)) << total << " " << x;
      else
        EXPECT_EQ(bits(added), bits(sum)) << total << " " << x;
    }
}

// The divisions a line's amount leaves out give the division's own value,
// to the bit, for every value the fields may hold.
TEST(Rounding, DivisionsLeftOutGiveTheDivisionsValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 12.34, -7.25, 1e-300, 4.9e-324, 1e300, inf, -inf,
                           std::nan(""), 100.0, 3.0};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const double x : values) {
    // Each value serves as dividend and as divisor, so 0 / 0 and infinity over infinity come up as
    // well as the divisor 1 that skips the division. In less_percent, -0.0 also takes the shortcut
    // and must still give exactly 1.
    for (const double d : values) {
      const double divided = x / d, kept = divided_by(x, d);
      if (std::isnan(divided))
        EXPECT_TRUE(std::isnan(kept)) << x << " / " << d;
      else
        EXPECT_EQ(bits(kept), bits(divided)) << x << " / " << d;
    }
    const double less = 1 - x / 100, kept = less_percent(x);
    if (std::isnan(less))
      EXPECT_TRUE(std::isnan(kept)) << x;
    else
      EXPECT_EQ(bits(kept), bits(less)) << x;
  }
}

// FNPAD keeps the left end of a text that is too long, FNRJUST the right end. A width of 0 or less
// leaves nothing.
TEST(Texts, PadAndRightJustify) {
  EXPECT_EQ(FNPAD("ABC", 5), "ABC  ");
  EXPECT_EQ(FNPAD("ABCDEF", 3), "ABC");
  EXPECT_EQ(FNPAD("ABC", 0), "");
  EXPECT_EQ(FNPAD("ABC", -2), "");
  EXPECT_EQ(FNPAD("ABC", 3), "ABC");
  EXPECT_EQ(FNPAD("", 20), std::string(20, ' '));
  EXPECT_EQ(FNRJUST("ABCDEF", 3), "DEF");
  EXPECT_EQ(FNRJUST("7", 3), "  7");
  EXPECT_EQ(FNRJUST("", 2), "  ");
}

TEST(Texts, CentreSetsTheHintColour) {
  SharedBlock block = default_short_block();
  dos::Screen screen;
  // 69 / 2 is 34.5 and goes to the even 34, while the 8-character text below has 71 / 2 = 35.5 and
  // goes to 36. With 80 characters, -0.5 goes to 0, so no blanks are added and nothing is cut.
  EXPECT_EQ(FNCENTRE(block, screen, "0123456789"), std::string(34, ' ') + "0123456789");
  EXPECT_EQ(screen.foreground(), block.COLOUR_HINT);
  EXPECT_EQ(FNCENTRE(block, screen, "01234567"), std::string(36, ' ') + "01234567");
  EXPECT_EQ(FNCENTRE(block, screen, std::string(80, 'X')), std::string(80, 'X'));
  EXPECT_EQ(FNCENTRE(block, screen, std::string(79, 'X')), std::string(79, 'X'));
  EXPECT_EQ(FNCENTRE(block, screen, ""), std::string(40, ' '));  // 39.5 to the even 40
}

TEST(DataPaths, DriveDirectoryNameAndEnding) {
  // A directory that already ends in a backslash gets no second one, and one without a leading
  // backslash is left relative to the drive, as in C:DATA\.
  const struct {
    const char* drive;
    const char* directory;
    const char* path;
  } cases[] = {
      {"C", "\\DATA", "C:\\DATA\\PSBDY.RND"}, {"C", "\\DATA\\", "C:\\DATA\\PSBDY.RND"},
      {"", "", "PSBDY.RND"},                  {"", "\\DATA", "\\DATA\\PSBDY.RND"},
      {"D", "", "D:PSBDY.RND"},               {"C", "   ", "C:PSBDY.RND"},
      {"", " ", "PSBDY.RND"},                 {"C", "DATA", "C:DATA\\PSBDY.RND"},
  };
  SharedBlock block;
  for (const auto& c : cases) {
    block.DATA_DRIVE = c.drive;
    block.DATA_DIRECTORY = c.directory;
    EXPECT_EQ(FNDATFIL(block, "PSBDY"), c.path) << '"' << c.drive << "\" \"" << c.directory << '"';
  }
  block.DATA_DRIVE = "C";
  block.DATA_DIRECTORY = "\\DATA";
  EXPECT_EQ(FNDATFIL(block, "GLBKET03"), "C:\\DATA\\GLBKET03.RND");
  EXPECT_EQ(FNNEWFIL(block, "PSHDR"), "C:\\DATA\\PSHDR.NEW");
  EXPECT_EQ(FNCMDARG(block, "*.RND"), "C:\\DATA\\*.RND ");
}

TEST(DatesAndTimes, DateFormats) {
  SharedBlock block;
  const std::pair<const char*, const char*> cases[] = {{"2", "12.31.94"}, {"3", "31.12.94"},
                                                       {"1", "94.12.31"}, {"", "94.12.31"}};
  for (const auto& [format, shown] : cases) {
    block.DATE_FORMAT = format;
    EXPECT_EQ(FNDATFMT(block, "941231"), shown) << "DATE_FORMAT \"" << format << '"';
  }
  block.DATE_FORMAT = "2";
  EXPECT_EQ(FNDATFMT(block, "94"), "..94");  // nothing is checked, nothing read past the text
}

// Every date text, cut short or too long, in every setting of the format,
// comes out as the three MID$ parts joined by points in the setting's order.
TEST(DatesAndTimes, DateFormatOfAnyTextIsItsMidPartsJoined) {
  // The setting "22" must fall to yy.mm.dd, which shows that the whole setting is compared and not
  // its first character. Short dates leave parts empty but keep both points: "941" in the default
  // order gives "94.1.".
  SharedBlock block;
  for (const char* format : {"1", "2", "3", "", "22", "x"}) {
    block.DATE_FORMAT = format;
    for (const char* date : {"", "9", "94", "941", "9412", "94123", "941231", "9412311", "94 2 1"}) {
      const std::string yy(mid_text(date, 1, 2)), mm(mid_text(date, 3, 2)), dd(mid_text(date, 5, 2));
      const std::string f = format;
      const std::string shown = f == "2" ? mm + "." + dd + "." + yy : f == "3" ? dd + "." + mm + "." + yy : yy + "." + mm + "." + dd;
      EXPECT_EQ(FNDATFMT(block, date), shown) << "DATE_FORMAT \"" << format << "\", date \"" << date << '"';
    }
  }
}

// Hour 0 becomes 12 AM and hour 12 stays 12 but is PM; the hour loses its leading zero and the
// seconds are dropped.
TEST(DatesAndTimes, TwelveHourClock) {
  const std::pair<const char*, const char*> cases[] = {
      {"13:05:22", "1:05 PM"}, {"00:15:00", "12:15 AM"}, {"12:30", "12:30 PM"},
      {"09:07", "9:07 AM"},    {"23:59:59", "11:59 PM"}, {"11:00", "11:00 AM"},
  };
  for (const auto& [time, shown] : cases) EXPECT_EQ(FNCLOCK(time), shown) << time;
}

// Blanks are trimmed before the quotes are dropped, so those inside the quotes survive in "  two
// ". Quotes do not protect a semicolon: "a;b" in quotes splits in two, and each half loses the
// single quote it has. An empty last field still counts as the last field.
TEST(ResourceFields, FieldsAreTrimmedAndUnquoted) {
  const struct {
    const char* line;
    int k;
    const char* field;
  } cases[] = {
      {"ONE; \"  two \" ;three", 1, "ONE"},
      {"ONE; \"  two \" ;three", 2, "  two "},
      {"ONE; \"  two \" ;three", 3, "three"},
      {"ONE; \"  two \" ;three", 9, "three"},
      {"  whole line  ", 1, "whole line"},
      {"  whole line  ", 5, "whole line"},
      {"a;;b", 2, ""},
      {"\"a;b\"", 1, "a"},
      {"\"a;b\"", 2, "b"},
      {"\"\"", 1, ""},
      {"\"", 1, ""},
      {"", 3, ""},
      {"x;   ", 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FNFIELD(c.line, c.k), c.field) << "FNFIELD(\"" << c.line << "\", " << c.k << ")";
}

// Builds only the six bytes FNEXELEN needs for a DOS header. Casting 0xFFFF to int16_t gives -1
// with the same two bytes, which FNEXELEN has to read back as 65535 pages.
std::string dos_header(int last_page, int pages) {
  return "MZ" + dos::mki(static_cast<int16_t>(last_page)) + dos::mki(static_cast<int16_t>(pages));
}

std::string elf_header(uint64_t table, int entry_size, int entries) {
  dos::Record r(64);
  // The literal is split because E is a hexadecimal digit: joined up, the \x escape would swallow
  // it.
  r.bytes().replace(0, 4, "\x7f" "ELF");
  r.bytes()[4] = 2;  // 64-bit
  r.bytes()[5] = 1;  // little-endian
  // The record's positions count from 1, unlike the indexes into bytes() above, so 0x29 is offset
  // 0x28 of the ELF64 header, the section table's offset. Its 64 bits go in as two halves, the low
  // one first; 0x3B and 0x3D hold the entry size and the entry count.
  r.set_i32(0x29, static_cast<int32_t>(table));
  r.set_i32(0x2D, static_cast<int32_t>(table >> 32));
  r.set_i16(0x3B, static_cast<int16_t>(entry_size));
  r.set_i16(0x3D, static_cast<int16_t>(entries));
  return r.bytes();
}

TEST(ExecutableLength, DosAndElfHeaders) {
  EXPECT_EQ(FNEXELEN(dos_header(16, 3)), 2 * 512 + 16);
  EXPECT_EQ(FNEXELEN(dos_header(0, 3)), 3 * 512);
  EXPECT_EQ(FNEXELEN(dos_header(511, 0xFFFF)), 65534LL * 512 + 511);
  EXPECT_EQ(FNEXELEN(elf_header(0x1000, 64, 30)), 0x1000 + 64 * 30);
  // This offset needs more than 32 bits, so the result is right only if both halves are read.
  EXPECT_EQ(FNEXELEN(elf_header(0x123456789, 64, 2)), 0x123456789LL + 128);
}

TEST(ExecutableLength, ShortOrForeignHeadersFail) {
  EXPECT_EQ(error_number([] { FNEXELEN("MZ\x01\x00\x02"); }), dos::kInputPastEnd);
  EXPECT_EQ(error_number([] { FNEXELEN(""); }), dos::kInputPastEnd);
  // Forty bytes keep the ELF identification whole but end just before the section table's offset,
  // so it is the length that fails.
  EXPECT_EQ(error_number([] { FNEXELEN(elf_header(0x1000, 64, 30).substr(0, 40)); }), dos::kInputPastEnd);
  std::string elf32 = elf_header(0x1000, 40, 30);
  // Marks the header as 32-bit while leaving it 64 bytes long, so the error comes from the class
  // and not from a short header.
  elf32[4] = 1;
  EXPECT_EQ(error_number([&] { FNEXELEN(elf32); }), dos::kBadFileMode);
}

TEST(StoredPasswords, EncodeAndDecode) {
  const std::string key(kDefaultPasswordKey);
  const std::string stored = scramble_password("SECRET12", key);
  ASSERT_EQ(stored.size(), 12u);
  EXPECT_EQ(dos::cvi(stored.substr(0, 2)), 'S');
  EXPECT_EQ(dos::cvi(stored.substr(2, 2)), 'E');
  // The sum is 67 + 79 = 146, which a signed char would show as negative, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(stored[4]), 'C' + key[0]);
  EXPECT_EQ(static_cast<unsigned char>(stored[7]), 'T' + key[3]);
  EXPECT_EQ(dos::cvi(stored.substr(8, 2)), '1');
  EXPECT_EQ(dos::cvi(stored.substr(10, 2)), '2');
  EXPECT_EQ(FNUNSCR(stored, key), "SECRET12");
  // Decoding gives back all 8 characters; the padding blanks are not trimmed.
  EXPECT_EQ(FNUNSCR(scramble_password("ABC", key), key), "ABC     ");
}

TEST(StoredPasswords, WhatDoesNotDecodeIsACleanError) {
  const std::string key(kDefaultPasswordKey);
  std::string below_key = scramble_password("SECRET12", key);
  // The second middle byte is now 1, less than the code of its key character R (82), so the
  // subtraction would fall below zero.
  below_key[5] = 1;
  std::string code_too_large = scramble_password("SECRET12", key);
  code_too_large.replace(0, 2, dos::mki(300));
  const std::string cases[] = {below_key, code_too_large, std::string(11, 'A'), ""};
  for (const std::string& stored : cases)
    EXPECT_EQ(error_number([&] { FNUNSCR(stored, key); }), dos::kIllegalFunctionCall);
  // The stored text has its full 12 bytes here, so the key of 3 characters is what raises the
  // error.
  EXPECT_EQ(error_number([&] { FNUNSCR(std::string(12, 'x'), "ABC"); }), dos::kIllegalFunctionCall);
  // The third character is the first one the key is added to: 250 + 79 = 329 does not fit in a
  // byte.
  EXPECT_EQ(error_number([&] { scramble_password("AB\xFA", key); }), dos::kIllegalFunctionCall);
}

TEST(StoredPasswords, KeyIsASetting) {
  EXPECT_EQ(password_key(dos::Config{}), kDefaultPasswordKey);
  EXPECT_EQ(password_key(dos::Config::parse("PASSWORD_KEY = ABCD\n")), "ABCD");
}

}  // namespace
}  // namespace orv
