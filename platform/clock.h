// The clock of the DOS machine: time of day, the seconds timer counting from
// midnight (the wait window of the error handlers) and today's date (the
// error log and report headings; the working date of the programs is the
// accounting date of the shared block, not this one).
//
// HostClock reads the host's local time. FakeClock is the clock of tests: it
// stands still unless advanced, except that every read of the seconds timer
// moves it on by a small step, so a wait loop polling the timer runs through
// a 20-second window in a few hundred reads and no real time; pause()
// advances it by the whole pause at once.
#pragma once

#include <string>

namespace dos {

struct Date {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
};

struct TimeOfDay {
  int hour = 0;     // 0-23
  int minute = 0;   // 0-59
  int second = 0;   // 0-59
};

class Clock {
 public:
  virtual ~Clock() = default;
  // BASIC's TIMER: seconds since midnight, with fractions; it goes back to 0
  // at midnight.
  virtual double seconds_since_midnight() = 0;
  virtual TimeOfDay time_of_day() = 0;
  virtual Date today() = 0;
  // Lets time pass (a polling loop's breath); the host sleeps.
  virtual void pause(double seconds) = 0;

  // TIME$: "HH:MM:SS".
  std::string time_text();
  // DATE$: "MM-DD-YYYY".
  std::string date_text();
};

class HostClock : public Clock {
 public:
  double seconds_since_midnight() override;
  TimeOfDay time_of_day() override;
  Date today() override;
  void pause(double seconds) override;
};

class FakeClock : public Clock {
 public:
  // Starts at the given date and time of day (seconds since midnight).
  explicit FakeClock(Date date = Date{2026, 1, 15}, double seconds = 9 * 3600.0);

  double seconds_since_midnight() override;  // then advances by step()
  TimeOfDay time_of_day() override;
  Date today() override { return date_; }
  void pause(double seconds) override { advance(seconds); }

  // Moves the clock on; passing midnight moves the date to the next day.
  void advance(double seconds);
  void set(Date date, double seconds);
  void set_step(double seconds) { step_ = seconds; }
  double step() const { return step_; }

 private:
  Date date_;
  double seconds_;
  double step_ = 0.05;
};

}  // namespace dos
