/*
 * Checks that a polling wait on the simulated clock ends after a bounded number of reads, that
 * midnight carries into the date, and that the host clock's readings stay in range.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(FakeClock, AWaitLoopOfTwentySecondsEndsWithoutRealTime) {
  FakeClock clock(Date{2026, 3, 4}, 10 * 3600.0);
  const double start = clock.seconds_since_midnight();
  int reads = 0;
  while (clock.seconds_since_midnight() - start < 20) ++reads;
  // At the default step of 0.05, 20 seconds take about 400 reads; the wide bounds leave room for
  // rounding in the repeated additions.
  EXPECT_GT(reads, 100);
  EXPECT_LT(reads, 1000);
}

TEST(FakeClock, MidnightTurnsTheTimerBackAndTheDateOn) {
  FakeClock clock(Date{2024, 2, 28}, 86399.0);
  // Without a step, the timer read below leaves the time at exactly 1.0.
  clock.set_step(0);
  // The two midnights lead through February 29, as 2024 is a leap year.
  clock.advance(86400.0 + 2);  // to 00:00:01 two days later
  EXPECT_EQ(clock.seconds_since_midnight(), 1.0);
  EXPECT_EQ(clock.date_text(), "03-01-2024");
  EXPECT_EQ(clock.time_text(), "00:00:01");
  clock.set(Date{2025, 12, 31}, 23 * 3600 + 59 * 60 + 59);
  clock.pause(1);
  EXPECT_EQ(clock.date_text(), "01-01-2026");
  EXPECT_EQ(clock.time_text(), "00:00:00");
}

TEST(HostClock, AgreesWithItself) {
  HostClock clock;
  const double seconds = clock.seconds_since_midnight();
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400.5);
  EXPECT_EQ(clock.time_text().size(), 8u);
  EXPECT_EQ(clock.date_text().size(), 10u);
}

}  // namespace
}  // namespace dos
