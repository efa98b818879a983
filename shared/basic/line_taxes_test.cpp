#include "shared/basic/line_taxes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(LineTaxes, CityAndStateOfOneLine) {
  using S = CityTaxStatus;
  const struct {
    const char* what;
    LineTaxInput in;
    LineTaxes out;
  } cases[] = {
      {"extra, net base", {54.00, true, S::kExtra, 7, true, false, false}, {3.78, 0, 54.00, 0}},
      {"extra, tax on tax", {54.00, true, S::kExtra, 7, true, true, false}, {3.78, 0, 57.78, 0}},
      {"extra to 4 decimals", {0.99, true, S::kExtra, 7, false, false, false}, {0.0693, 0, 0, 0}},
      {"included, base without it", {107.00, true, S::kIncluded, 7, true, false, false}, {0, 7.00, 100.00, 0}},
      {"included, sale centre: whole", {107.00, true, S::kIncluded, 7, true, true, false}, {0, 7.00, 107.00, 0}},
      {"product not city-taxable", {107.00, false, S::kIncluded, 7, true, false, false}, {0, 0, 107.00, 0}},
      {"no city status", {10.00, true, S::kNone, 7, true, true, false}, {0, 0, 10.00, 0}},
      {"not state-taxable", {10.00, true, S::kExtra, 7, false, true, true}, {0.70, 0, 0, 0}},
      {"the firm's R line", {3.99, false, S::kNone, 0, true, false, true}, {0, 0, 3.99, 3.99}},
      {"a return", {-107.00, true, S::kIncluded, 7, true, false, false}, {0, -7.00, -100.00, 0}},
  };
  for (const auto& c : cases) {
    const LineTaxes t = line_taxes(c.in);
    EXPECT_DOUBLE_EQ(t.city_tax, c.out.city_tax) << c.what;
    EXPECT_DOUBLE_EQ(t.included_tax, c.out.included_tax) << c.what;
    EXPECT_DOUBLE_EQ(t.state_base, c.out.state_base) << c.what;
    EXPECT_DOUBLE_EQ(t.r_base, c.out.r_base) << c.what;
  }
}

TEST(LineTaxes, StateTaxOfTheTransaction) {
  EXPECT_DOUBLE_EQ(state_tax(6, 90.00, 0), 5.40);
  EXPECT_DOUBLE_EQ(state_tax(6, 96.30, 0), 5.78);
  EXPECT_DOUBLE_EQ(state_tax(6, 100.00, 0), 6.00);   // 107.00 with 7 % included
  EXPECT_DOUBLE_EQ(state_tax(6, 13.99, 3.99), 0.60);  // R lines under 4.00 go free
  EXPECT_DOUBLE_EQ(state_tax(6, 14.00, 4.00), 0.84);  // at 4.00 they are taxed
  // R lines of 0.01, 2.01 and 1.98 add up to 4.00, though their sum in
  // 8-byte reals falls a hair short of it: taxed.
  const double r_lines = 0.01 + 2.01 + 1.98;
  ASSERT_LT(r_lines, 4.00);
  EXPECT_FALSE(r_lines_free(r_lines));
  EXPECT_DOUBLE_EQ(state_tax(6, 14.00, r_lines), 0.84);
  EXPECT_TRUE(r_lines_free(3.9999));  // a base to 4 decimals (tax on tax) under 4.00 still goes free
}

}  // namespace
}  // namespace orv
