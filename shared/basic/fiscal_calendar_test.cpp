#include "shared/basic/fiscal_calendar.h"

#include <gtest/gtest.h>

#include "shared/block/shared_block.h"

namespace orv {
namespace {

class FiscalCalendar : public ::testing::Test {
 protected:
  // The default block's years: periods ending on each month end of 1993, 1994 and 1995.
  SharedBlock block = default_short_block();
  std::string last = block.FISCAL_LAST_YEAR, this_year = block.FISCAL_THIS_YEAR, next = block.FISCAL_NEXT_YEAR;
  FiscalYears years() const { return {last, this_year, next}; }
};

TEST_F(FiscalCalendar, PeriodOfADate) {
  struct Case {
    const char* date;
    int period;
  };
  const Case cases[] = {{"940215", 14}, {"931231", 12}, {"930115", 1}, {"930131", 1}, {"930201", 2},
                        {"921231", 0},  {"951231", 36}, {"960101", 0}, {"940101", 13}, {"950101", 25},
                        // No date: each would fall between two period ends as a text.
                        {"940931", 0},  {"940230", 0},  {"941399", 0}, {"940900", 0},  {"94-12-", 0},
                        {"9409  ", 0},  {"94093", 0}};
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
