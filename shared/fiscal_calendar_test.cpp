#include "shared/fiscal_calendar.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "shared/dates.h"

namespace orv {
namespace {

// A fiscal year whose periods end on the last day of each month of 19yy.
std::string calendar_year(int yy) {
  std::string text = "A";
  char buffer[8];
  for (int mm = 1; mm <= 12; ++mm) {
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", yy, mm, month_length(yy, mm));
    text += buffer;
  }
  return text;
}

class FiscalCalendar : public ::testing::Test {
 protected:
  std::string last = calendar_year(93), this_year = calendar_year(94), next = calendar_year(95);
  FiscalYears years() const { return {last, this_year, next}; }
};

TEST_F(FiscalCalendar, PeriodOfADate) {
  struct Case {
    const char* date;
    int period;
  };
  const Case cases[] = {{"940215", 14}, {"931231", 12}, {"930115", 1}, {"930131", 1}, {"930201", 2},
                        {"921231", 0},  {"951231", 36}, {"960101", 0}, {"940101", 13}, {"950101", 25}};
  for (const Case& c : cases) EXPECT_EQ(fiscal_period(years(), c.date), c.period) << c.date;
}

TEST_F(FiscalCalendar, AYearNotSetUpIsSkipped) {
  this_year.clear();
  EXPECT_EQ(fiscal_period(years(), "940215"), 25);  // falls to next year's first period end
  next.clear();
  EXPECT_EQ(fiscal_period(years(), "940215"), 0);
  EXPECT_EQ(fiscal_period(years(), "930615"), 6);
  last.clear();
  EXPECT_EQ(fiscal_period(years(), "930615"), 0);
}

TEST_F(FiscalCalendar, Suffixes) {
  EXPECT_EQ(period_suffix(7), "07");
  EXPECT_EQ(period_suffix(36), "36");
  EXPECT_EQ(year_suffix(years(), 14), "94");
  EXPECT_EQ(year_suffix(years(), 1), "93");
  EXPECT_EQ(year_suffix(years(), 36), "95");
  EXPECT_EQ(year_suffix(years(), 0), "");
  EXPECT_EQ(period_in_year(14), 2);
  EXPECT_EQ(period_in_year(36), 12);
  EXPECT_EQ(period_in_year(0), 0);
}

}  // namespace
}  // namespace orv
