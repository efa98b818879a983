/*
 * Checks the number-to-text functions against fixed texts and against each other. The tables pin
 * the exact STR$ text on both sides of each switch between the fixed and the exponent form. The
 * whole-number test has no expected texts: it takes str_general() as the reference for
 * str_single() and str_double(), so an error common to both routes shows only in the tables.
 */
#include "shared/basic/basic_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/dos_error.h"

namespace orv {
namespace {

// The exponent form starts when digits minus exponent exceeds 8: 1e-7f gives 1 + 7 = 8 and stays
// fixed, while 1.5e-7f gives 2 + 7 = 9 and does not.
TEST(BasicNumber, StrOfSingles) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},           {1.0f, " 1"},
      {-1.0f, "-1"},          {0.5f, " .5"},
      {-0.5f, "-.5"},         {1.5f, " 1.5"},
      {123.456f, " 123.456"}, {0.1f, " .1"},
      {1.0f / 3, " .3333333"}, {2.0f / 3, " .6666667"},
      {0.01f, " .01"},        {1234567.0f, " 1234567"},
      {9999999.0f, " 9999999"}, {12345678.0f, " 1.234568E+07"},
      {10000000.0f, " 1E+07"}, {-25000000.0f, "-2.5E+07"},
      {1234567.5f, " 1234568"}, {123456.789f, " 123456.8"},
      {1e-7f, " .0000001"},   {1e-8f, " 1E-08"},
      {1.5e-7f, " 1.5E-07"},  {0.001234f, " .001234"},
      {0.0001234567f, " 1.234567E-04"}, {-2.5e-9f, "-2.5E-09"},
      {1e20f, " 1E+20"},      {3.0e38f, " 3E+38"},
      // An exact half at the eighth digit goes up, as the run time adds
      // one half before it cuts.
      {12345.125f, " 12345.13"}, {1234566.5f, " 1234567"},
      {-12345.625f, "-12345.63"}, {8388606.5f, " 8388607"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(str_single(value), text) << value;
}

// For doubles that bound is 17, so 1e-16 stays fixed and 1e-17 does not. 0.1 + 0.2 has the
// 17-digit shortest text 0.30000000000000004, which rounds to .3 at 16 digits. The literal
// 9999999999999999.0 is already 1e16 once stored, as doubles are 2 apart there.
TEST(BasicNumber, StrOfDoubles) {
  const std::pair<double, const char*> cases[] = {
      {0.0, " 0"},
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
      {12345.67, " 12345.67"},
      {-0.05, "-.05"},
      {1e15, " 1000000000000000"},
      {9999999999999999.0, " 1D+16"},
      {1e16, " 1D+16"},
      {1.5e20, " 1.5D+20"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1e100, " 1D+100"},
      {12345678.0, " 12345678"},
      {-1234.5, "-1234.5"},
      {1.005, " 1.005"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(str_double(value), text) << value;
}

TEST(BasicNumber, IntegersAndThePrintForm) {
  EXPECT_EQ(str_integer(0), " 0");
  EXPECT_EQ(str_integer(-32768), "-32768");
  EXPECT_EQ(str_integer(2147483647), " 2147483647");
  EXPECT_EQ(print_form_integer(7), " 7 ");
  EXPECT_EQ(print_form_double(-0.5), "-.5 ");
  EXPECT_EQ(print_form_single(2.5f), " 2.5 ");
}

// STR$ of whole numbers, made directly, against the general conversion:
// every size up to past the bounds of the direct form, each sign, the
// doubles about each power of ten, fractions and values too small for a
// single; an infinity or a NaN fails both ways alike.
TEST(BasicNumber, StrOfWholeNumbersMatchesTheGeneralConversion) {
  // The fixed seed lets a failure come back on the next run.
  std::mt19937_64 random(1987);
  std::vector<double> values = {-0.0, 1e-50, -1e-50, 0.5, -0.5, 1e7 - 1, 1e7, 1e7 + 1, 16777216, 16777217,
                                1e15 - 1, 1e15, 1e15 + 1, 9007199254740992.0, 1e16, 1e22};
  for (int k = 0; k <= 16; ++k) {
    const double power = std::pow(10.0, k);
    for (const double v : {power, power - 1, std::nextafter(power, 0.0), std::nextafter(power, 2 * power)})
      values.insert(values.end(), {v, -v});
  }
  for (int i = 0; i < 20000; ++i) {
    // The shift runs from 0 to 53, so the modulus is never zero and the number stays below 2^53,
    // held exactly. Drawing the shift too spreads the values over short and long numbers.
    const double whole = static_cast<double>(random() % (uint64_t{1} << (random() % 54)));
    // From 2^51 up the quarter rounds away and the value is whole again.
    const double v = i % 3 == 0 ? whole + 0.25 : whole;
    values.insert(values.end(), {v, -v});
  }
  for (const double v : values) {
    ASSERT_EQ(str_double(v), str_general(v, false)) << v;
    // Both sides get the value already cut to a single: 16777217 becomes 16777216 for each.
    ASSERT_EQ(str_single(static_cast<float>(v)), str_general(static_cast<float>(v), true)) << v;
  }
  for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(str_double(v), dos::Error);
    EXPECT_THROW(str_general(v, false), dos::Error);
    EXPECT_THROW(str_single(static_cast<float>(v)), dos::Error);
  }
}

TEST(BasicNumber, DecimalDigits) {
  // The sign is dropped, and 1.2345 times 10^3 gives the exponent 3.
  const DecimalDigits d = decimal_digits(-1234.5, false);
  EXPECT_EQ(d.digits, "12345");
  EXPECT_EQ(d.exponent, 3);
  EXPECT_EQ(decimal_digits(123456.789, true).digits, "1234568");
  EXPECT_EQ(decimal_digits(0, true).digits, "0");
  EXPECT_THROW(decimal_digits(std::numeric_limits<double>::infinity(), false), dos::Error);
  EXPECT_THROW(decimal_digits(1e300, true), dos::Error);  // beyond a single's range
}

}  // namespace
}  // namespace orv
