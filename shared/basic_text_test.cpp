/*
 * Pins down how the BASIC-style text and number helpers treat odd input: broken numbers, starts
 * outside the text, exact halves and blank strings.
 */
#include "shared/basic_text.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(BasicText, Val) {
  struct Case {
    const char* text;
    double value;
  };
  // Blanks are skipped even between digits, so "1 2" gives 12, and reading stops where the number
  // can't continue, so "1.2.3" gives 1.2.
  const Case cases[] = {{"", 0},      {"abc", 0},     {"0.00", 0},  {"  12", 12}, {"1 2", 12},
                        {"-3.5x", -3.5}, {".5", 0.5}, {"1E2", 100}, {"2e", 2},    {"--1", 0},
                        {"1.2.3", 1.2}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(basic_val(c.text), c.value) << '"' << c.text << '"';
}

TEST(BasicText, MidAndRounding) {
  EXPECT_EQ(mid_text("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(mid_text("ABC", 3, 5), "C");
  EXPECT_EQ(mid_text("ABC", 4, 1), "");
  EXPECT_EQ(mid_text("ABC", 0, 1), "");
  EXPECT_EQ(round_half_even_quotient(3, 2), 2);
  // An exact half goes to the even neighbour: 2.5 gives 2, yet 3.5 gives 4.
  EXPECT_EQ(round_half_even_quotient(5, 2), 2);
  EXPECT_EQ(round_half_even_quotient(7, 2), 4);
  EXPECT_EQ(round_half_even_quotient(13, 2), 6);
}

TEST(BasicText, TrimAndUpperCase) {
  EXPECT_EQ(trim_text("  a b  "), "a b");
  EXPECT_EQ(trim_text("   "), "");
  EXPECT_EQ(rtrim_text("  a b  "), "  a b");
  EXPECT_EQ(rtrim_text(""), "");
  EXPECT_EQ(ucase_text("Extra 7%"), "EXTRA 7%");
}

}  // namespace
}  // namespace orv
