/*
 * Derives the text forms of time and date from the virtual reads, and implements one clock over
 * the host's local time and one that is simulated. The simulated clock keeps a date plus the
 * seconds within that day; once it is built, its time changes through advance(), which carries
 * whole days into the date. Reading its seconds timer is itself such a change, while reading the
 * time of day or the date leaves it as it is.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace dos {

namespace {

std::tm local_now(double* fraction) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  if (fraction != nullptr) {
    const auto since = now - std::chrono::system_clock::from_time_t(t);
    *fraction = std::chrono::duration<double>(since).count();
  }
  std::tm parts{};
  localtime_r(&t, &parts);
  return parts;
}

std::string two_digits(int value) {
  char out[8];
  std::snprintf(out, sizeof out, "%02d", value % 100);
  return out;
}

int days_in_month(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // month must be 1-12, as it indexes the table. February has 29 days in 2024 and 2000, but 28 in
  // 1900.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

Date next_day(Date d) {
  if (++d.day > days_in_month(d.year, d.month)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

constexpr double kDay = 86400.0;

}  // namespace

std::string Clock::time_text() {
  const TimeOfDay t = time_of_day();
  return two_digits(t.hour) + ":" + two_digits(t.minute) + ":" + two_digits(t.second);
}

std::string Clock::date_text() {
  const Date d = today();
  return two_digits(d.month) + "-" + two_digits(d.day) + "-" + std::to_string(d.year);
}

double HostClock::seconds_since_midnight() {
  double fraction = 0;
  const std::tm t = local_now(&fraction);
  return t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + fraction;
}

TimeOfDay HostClock::time_of_day() {
  const std::tm t = local_now(nullptr);
  return TimeOfDay{t.tm_hour, t.tm_min, t.tm_sec};
}

Date HostClock::today() {
  const std::tm t = local_now(nullptr);
  return Date{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

void HostClock::pause(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

FakeClock::FakeClock(Date date, double seconds) : date_(date), seconds_(seconds) {}

double FakeClock::seconds_since_midnight() {
  const double now = seconds_;
  // The value is taken before the step, so a read just before midnight returns the old day's
  // seconds although the date may already have moved on.
  advance(step_);
  return now;
}

TimeOfDay FakeClock::time_of_day() {
  // The fraction is cut off, not rounded: 37230.9 becomes 37230, which is 10:20:30.
  const int whole = static_cast<int>(seconds_);
  return TimeOfDay{whole / 3600, whole / 60 % 60, whole % 60};
}

void FakeClock::advance(double seconds) {
  seconds_ += seconds;
  // One call may cross several midnights: 86399 + 86402 = 172801 turns the date twice and leaves
  // 1.
  while (seconds_ >= kDay) {
    seconds_ -= kDay;
    date_ = next_day(date_);
  }
}

void FakeClock::set(Date date, double seconds) {
  date_ = date;
  // Going through advance() carries a day or more into the date: 90000 seconds become 01:00:00 of
  // the next day.
  seconds_ = 0;
  advance(seconds);
}

}  // namespace dos
