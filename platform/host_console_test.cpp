#include "platform/host_console.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dos
