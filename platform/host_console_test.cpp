#include "platform/host_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/headless_screen.h"
#include "platform/screen.h"

namespace dos {
namespace {

// With no terminal, a scan's polls present the screen as a terminal's do:
// the first at once, then at most every kPresentEvery seconds however many
// polls come between; the screen presented is the one standing then, its
// progress number the last written; a wait presents and ends the program.
TEST(NoTerminalKeyboard, PollsPresentAtMostEveryPresentIntervalAndAWaitEnds) {
  Screen screen;
  HeadlessPresenter presenter;
  screen.attach(&presenter);
  double now = 100;
  const auto keys = no_terminal_keyboard(screen, [&] { return now; });
  const auto count_text = [](int64_t value, std::string& text) { text = std::to_string(value); };
  const auto poll_records = [&](int from, int to, double each) {
    for (int r = from; r <= to; ++r) {
      screen.print_number_at(23, 39, r, 6, count_text);
      EXPECT_EQ(keys->inkey(), "");
      now += each;
    }
  };
  poll_records(1, 1, 0);
  EXPECT_EQ(presenter.presents(), 1);  // the first poll at once
  // A thousand polls a microsecond apart: no more presents.
  poll_records(2, 1001, 1e-6);
  EXPECT_EQ(presenter.presents(), 1);
  // Polls ten milliseconds apart: one present in each 50 ms.
  poll_records(1002, 1021, 0.010);
  EXPECT_GE(presenter.presents(), 4);
  EXPECT_LE(presenter.presents(), 5);
  // Once the interval has passed, one of the next polls (the clock is read
  // every few) presents, with the number written just before it.
  now += kPresentEvery;
  const int before = presenter.presents();
  poll_records(1022, 1021 + kMostPollsPerClock, 0);
  EXPECT_EQ(presenter.presents(), before + 1);
  const std::string& text = presenter.last_text();
  size_t row = 0;
  for (int k = 1; k < 23; ++k) row = text.find('\n', row) + 1;
  const int shown = std::stoi(text.substr(row + 38, 6));
  EXPECT_GE(shown, 1022);
  EXPECT_LE(shown, 1021 + kMostPollsPerClock);
  const int before_wait = presenter.presents();
  EXPECT_THROW(keys->read_key(), NoTerminal);
  EXPECT_EQ(presenter.presents(), before_wait + 1);
}

// The screen a program hands on is the one the next program starts with,
// cells and cursor, and it is taken once; a variable that holds no whole
// screen leaves the next program's screen as it was.
TEST(HandedOnScreen, TheNextProgramStartsOnTheScreenLeftAndTakesItOnce) {
  Screen left;
  left.color(14, 1);
  left.locate(24, 21);
  left.print("Loading invoice look-up. Please wait ...");
  left.locate(3, 63);
  left.show_cursor(true);
  hand_on_screen(left);

  Screen next;
  take_handed_on_screen(&next);
  EXPECT_TRUE(std::equal(next.memory().begin(), next.memory().end(), left.memory().begin()));
  EXPECT_EQ(next.row(), 3);
  EXPECT_EQ(next.column(), 63);
  EXPECT_TRUE(next.cursor_visible());

  Screen later;
  const std::string blank = later.row_text(24);
  take_handed_on_screen(&later);
  EXPECT_EQ(later.row_text(24), blank);

  for (const char* bad : {"24 21 1 00", "0 1 0 ", "1 1 2 ", "x", ""}) {
    ::setenv("ORV_TERMINAL_SCREEN", bad, 1);
    Screen s;
    take_handed_on_screen(&s);
    EXPECT_EQ(s.row_text(24), blank) << bad;
    EXPECT_EQ(s.row(), 1) << bad;
  }
  hand_on_screen(left);
  take_handed_on_screen(nullptr);  // dropped, as after an exec that failed
  Screen after_failed_exec;
  take_handed_on_screen(&after_failed_exec);
  EXPECT_EQ(after_failed_exec.row_text(24), blank);
}

}  // namespace
}  // namespace dos
