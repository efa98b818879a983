/*
 * Pins the date rules on fixed examples: which texts count as dates, month lengths, weekdays, the
 * typing orders and the date in words. The tests call the functions directly and share no fixture
 * or state.
 */
#include "shared/basic/dates.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Dates, Validity) {
  struct Case {
    const char* date;
    bool valid;
  };
  // 110101 is the earliest date accepted, 100101 falls just below it, and 000229 fails on its year
  // before its day is looked at.
  const Case cases[] = {
      {"960229", true},  {"950229", false}, {"000229", false}, {"100101", false}, {"110101", true},
      {"990101", true},  {"941231", true},  {"941232", false}, {"940431", false}, {"940430", true},
      {"941301", false}, {"940001", false}, {"940100", false}, {"9401 5", false}, {"94015", false},
      {"yymmdd", false}, {"000000", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(date_is_valid(c.date), c.valid) << '"' << c.date << '"';
}

TEST(Dates, MonthLengthsAndLeapYears) {
  EXPECT_EQ(month_length(96, 2), 29);
  EXPECT_EQ(month_length(95, 2), 28);
  EXPECT_EQ(month_length(0, 2), 28);  // 1900 is not a leap year
  EXPECT_EQ(month_length(95, 12), 31);
  EXPECT_EQ(month_length(95, 11), 30);
  EXPECT_EQ(month_length(95, 13), 0);
}

TEST(Dates, WeekdayForEveryYearOfTheCentury) {
  struct Case {
    int yy, mm, dd, weekday;
  };
  // Dates before 1980 make the day count negative and so test the modulo; 1 March 1950 lies just
  // after the end of a February.
  const Case cases[] = {
      {80, 1, 1, 2},  // Tuesday, the count's origin
      {96, 2, 1, 4},  // Thursday
      {79, 12, 31, 1}, {79, 12, 30, 0}, {0, 1, 1, 1},  // 1 January 1900 was a Monday
      {11, 1, 1, 0},  {99, 12, 31, 5}, {94, 12, 31, 6}, {50, 3, 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekday(c.yy, c.mm, c.dd), c.weekday) << c.yy << "-" << c.mm << "-" << c.dd;
  }
}

TEST(Dates, TypingOrderByDateFormat) {
  EXPECT_EQ(to_typing_order("941231", "2"), "123194");
  EXPECT_EQ(to_typing_order("941231", "3"), "311294");
  EXPECT_EQ(to_typing_order("941231", ""), "941231");
  EXPECT_EQ(to_stored_order("010595", "2"), "950105");
  EXPECT_EQ(to_stored_order("050195", "3"), "950105");
  // Format 1 has no order of its own and leaves the text as stored.
  EXPECT_EQ(to_stored_order("950105", "1"), "950105");
  EXPECT_EQ(date_template("2"), "mmddyy");
  EXPECT_EQ(date_template("3"), "ddmmyy");
  EXPECT_EQ(date_template("X"), "yymmdd");
}

TEST(Dates, SpRepDat) {
  std::string text;
  SPREPDAT("941231", text);
  EXPECT_EQ(text, "December 31, 1994");
  SPREPDAT("950105", text);
  EXPECT_EQ(text, "January 5, 1995");
  // Month 13 has no name, yet the blank after it stays.
  SPREPDAT("951305", text);
  EXPECT_EQ(text, " 5, 1995");
}

}  // namespace
}  // namespace orv
