#include "platform/terminal_keys.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>

#include "platform/headless_screen.h"
#include "platform/keys.h"
#include "platform/screen.h"

namespace dos {
namespace {

std::string show(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) out += "\\x" + std::to_string(u) + " ";
    else out += c;
  }
  return out;
}

struct Case {
  std::string bytes;
  std::string key;
  size_t consumed;
};

TEST(DecodeTerminalKey, SequencesOfEveryDialectGiveTheDosKeys) {
  using namespace keys;
  const Case cases[] = {
      {"a", "a", 1},
      {"\r", kEnter, 1},
      {"\x7f", kBackspace, 1},
      {"\x08", kBackspace, 1},
      {"\t", kTab, 1},
      {"\x1b[A", kUp, 3},
      {"\x1bOB", kDown, 3},
      {"\x1b[C", kRight, 3},
      {"\x1b[D", kLeft, 3},
      {"\x1b[5~", kPgUp, 4},
      {"\x1b[6~", kPgDn, 4},
      {"\x1b[H", kHome, 3},
      {"\x1b[1~", kHome, 4},
      {"\x1b[F", kEnd, 3},
      {"\x1b[4~", kEnd, 4},
      {"\x1b[2~", kIns, 4},
      {"\x1b[3~", kDel, 4},
      {"\x1bOP", function_key(1), 3},
      {"\x1b[11~", function_key(1), 5},
      {"\x1b[[A", function_key(1), 4},
      {"\x1bOS", function_key(4), 3},
      {"\x1b[[E", function_key(5), 4},
      {"\x1b[15~", function_key(5), 5},
      {"\x1b[17~", function_key(6), 5},
      {"\x1b[21~", function_key(10), 5},
      {"\x1b[23~", function_key(11), 5},
      {"\x1b[24~", function_key(12), 5},
      {"\x1b[1;5A", kUp, 6},
      {"\x1b[3;2~", kDel, 6},
      {"\x1b[1;2P", function_key(1), 6},
      {"\x1b[Axyz", kUp, 3},
      {"\xc3\xa9", "\x82", 2},         // é
      {"\xe2\x95\x94", "\xc9", 3},     // ╔
      {"\xe2\x82\xac", "", 3},         // € has no CP437 code: dropped
      {"\x1b[200~", "", 6},            // a sequence of no key: dropped
      {"\x1bx", kEsc, 1},              // Alt-x: Esc, then x
  };
  for (const auto& c : cases) {
    const DecodedKey d = decode_terminal_key(c.bytes, true);
    EXPECT_EQ(d.key, c.key) << show(c.bytes);
    EXPECT_EQ(d.consumed, c.consumed) << show(c.bytes);
  }
}

TEST(DecodeTerminalKey, UnfinishedSequenceWaitsOrEndsAsFarAsItGoes) {
  for (const std::string bytes : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xc3"}) {
    EXPECT_EQ(decode_terminal_key(bytes, true).consumed, 0u) << show(bytes);
  }
  EXPECT_EQ(decode_terminal_key("\x1b", false).key, keys::kEsc);
  EXPECT_EQ(decode_terminal_key("\x1b[", false).consumed, 1u);
  EXPECT_EQ(decode_terminal_key("\xc3", false).key, "");
  EXPECT_EQ(decode_terminal_key("\xc3", false).consumed, 1u);
  // "ESC [ 1" could be Home ("ESC [ 1 ~") or F1 ("ESC [ 1 1 ~"): wait.
  EXPECT_EQ(decode_terminal_key("\x1b[1~", true).key, keys::kHome);
}

// Bytes arrive in the chunks given; an empty chunk is a read that timed out.
class ChunkSource : public ByteSource {
 public:
  explicit ChunkSource(std::deque<std::string> chunks) : chunks_(std::move(chunks)) {}
  std::string read(int timeout_ms) override {
    timeouts.push_back(timeout_ms);
    if (chunks_.empty()) return "";
    std::string c = chunks_.front();
    chunks_.pop_front();
    return c;
  }
  std::vector<int> timeouts;

 private:
  std::deque<std::string> chunks_;
};

// A clock of the test's own: seconds that pass only when told.
struct TestTime {
  double now = 0;
  TerminalKeyboard::TimeSource source() {
    return [this] { return now; };
  }
};

// Bytes typed at a moment of the test's clock: none before it.
class TypedAt : public ByteSource {
 public:
  TypedAt(const TestTime& time, double at, std::string bytes) : time_(time), at_(at), bytes_(std::move(bytes)) {}
  std::string read(int) override { return time_.now >= at_ ? std::exchange(bytes_, "") : ""; }

 private:
  const TestTime& time_;
  double at_;
  std::string bytes_;
};

// A scan polls once a record, a microsecond apart: only a few of its polls
// read the clock, and a key typed is still seen within a millisecond and a
// few polls. Polls that come slower read it every time again.
TEST(TerminalKeyboard, AScanAtFullSpeedReadsTheClockOnFewPollsAndSeesAKeyAtOnce) {
  TestTime time;
  int clock_reads = 0;
  TerminalKeyboard k(std::make_unique<TypedAt>(time, 0.1, "x"), nullptr, [&] {
    ++clock_reads;
    return time.now;
  });
  int polls = 0;
  double seen = -1;
  for (; time.now < 0.2 && seen < 0; time.now += 1e-6, ++polls)
    if (k.inkey() == "x") seen = time.now;
  EXPECT_GE(seen, 0.1);
  EXPECT_LE(seen, 0.1 + kLookEvery + (kMostPollsPerClock + 1) * 1e-6);
  EXPECT_LE(clock_reads, polls / 8);
  clock_reads = 0;
  for (int poll = 0; poll < 100; ++poll, time.now += 1e-3) EXPECT_EQ(k.inkey(), "");
  EXPECT_GE(clock_reads, 100 - kMostPollsPerClock);
}

// Bytes typed at moments of the test's clock, each read once it is due.
class TypedOnTime : public ByteSource {
 public:
  TypedOnTime(const TestTime& time, std::vector<std::pair<double, std::string>> typed)
      : time_(time), typed_(std::move(typed)) {}
  std::string read(int) override {
    std::string due;
    for (; next_ < typed_.size() && typed_[next_].first <= time_.now; ++next_) due += typed_[next_].second;
    return due;
  }

 private:
  const TestTime& time_;
  std::vector<std::pair<double, std::string>> typed_;
  size_t next_ = 0;
};

// A scan's poll (poll(), whose quiet polls answer without a call) sees
// every key at the same poll, and reads the clock and the terminal as often,
// as inkey() does: at full speed, slowly, and with a wait and an inkey() in
// the middle of its quiet polls.
TEST(TerminalKeyboard, AScansPollAnswersAndReadsTheClockAsInkeyDoes) {
  struct Run {
    TestTime time;
    int clock_reads = 0;
    TerminalKeyboard keys;
    explicit Run(const std::vector<std::pair<double, std::string>>& typed)
        : keys(std::make_unique<TypedOnTime>(time, typed), nullptr, [this] {
            ++clock_reads;
            return time.now;
          }) {}
  };
  for (const double step : {1e-6, 2e-5, 1e-3}) {
    SCOPED_TRACE(step);
    const std::vector<std::pair<double, std::string>> typed = {
        {90 * step, "x"}, {400 * step, "\x1b"}, {1000 * step, "yz"}, {1400 * step, "w"}, {1500 * step, "r"}, {2500 * step, "\x1b[A"}};
    Run by_inkey(typed), by_poll(typed);
    std::string kept = "held";
    for (int n = 0; n < 3000; ++n) {
      by_inkey.time.now = by_poll.time.now = n * step;
      std::string expected, got;
      if (n == 1500) {
        expected = by_inkey.keys.read_key();
        got = by_poll.keys.read_key();
      } else if (n % 700 == 350) {
        expected = by_inkey.keys.inkey();
        got = by_poll.keys.inkey();
      } else {
        expected = by_inkey.keys.inkey();
        by_poll.keys.poll(kept);
        got = kept;
      }
      ASSERT_EQ(got, expected) << "poll " << n;
      ASSERT_EQ(by_poll.clock_reads, by_inkey.clock_reads) << "poll " << n;
    }
  }
}

// Polled by inkey() and by inkey_into() a string that keeps each answer
// (a scan's poll), with the same answers.
TEST(TerminalKeyboard, ALoneEscIsToldFromASequenceSplitAcrossReads) {
  for (const bool into_kept_string : {false, true}) {
    SCOPED_TRACE(into_kept_string);
    auto source = std::make_unique<ChunkSource>(std::deque<std::string>{
        "\x1b", "", "\x1b[", "1", "5~", "ab\x1b[A", "", "\x1b"});
    ChunkSource* chunks = source.get();
    TestTime time;
    TerminalKeyboard k(std::move(source), nullptr, time.source());
    std::string kept = "held";
    auto poll = [&] {
      time.now += 0.01;
      if (!into_kept_string) return k.inkey();
      k.inkey_into(kept);
      return kept;
    };
    // An Esc with nothing after it yet: the poll answers nothing rather than
    // wait; the next bytes show it was a lone Esc.
    EXPECT_EQ(poll(), "");
    EXPECT_EQ(poll(), keys::kEsc);
    EXPECT_EQ(poll(), keys::function_key(5));
    EXPECT_EQ(poll(), "a");
    EXPECT_EQ(poll(), "b");
    EXPECT_EQ(poll(), keys::kUp);
    EXPECT_EQ(poll(), "");
    for (int timeout : chunks->timeouts) EXPECT_EQ(timeout, 0);  // a poll never waits for the terminal
    EXPECT_EQ(k.read_key(), keys::kEsc);
    EXPECT_EQ(chunks->timeouts.back(), kEscapeWaitMs);  // a wait does, for the rest of a sequence
  }
}

TEST(TerminalKeyboard, ALoneEscIsAnsweredToPollsOnceTheEscapeWaitHasPassed) {
  TestTime time;
  TerminalKeyboard k(std::make_unique<ChunkSource>(std::deque<std::string>{"\x1b"}), nullptr, time.source());
  for (int waited = 0; waited < kEscapeWaitMs; waited += 10, time.now += 0.010) EXPECT_EQ(k.inkey(), "") << waited;
  EXPECT_EQ(k.inkey(), keys::kEsc);
  EXPECT_EQ(k.inkey(), "");
}

TEST(TerminalKeyboard, PresentsTheScreenBeforeEveryWait) {
  Screen screen;
  HeadlessPresenter presenter;
  screen.attach(&presenter);
  TestTime time;
  TerminalKeyboard k(std::make_unique<ChunkSource>(std::deque<std::string>{"x", "y"}), &screen, time.source());
  screen.print("ready");
  EXPECT_EQ(k.read_key(), "x");
  EXPECT_EQ(presenter.presents(), 1);
  EXPECT_EQ(presenter.last_text().substr(0, 5), "ready");
  EXPECT_EQ(k.read_key(), "y");  // at once after the one before: presented all the same
  EXPECT_EQ(presenter.presents(), 2);
}

// A program polling for 10 seconds: no poll waits, the terminal is looked at
// at most once a millisecond, and the screen is presented at most 20 times
// a second, yet often enough that the user sees the scan go on.
TEST(TerminalKeyboard, PollingNeverWaitsAndPresentsAtMostEveryFiftyMilliseconds) {
  Screen screen;
  HeadlessPresenter presenter;
  screen.attach(&presenter);
  auto source = std::make_unique<ChunkSource>(std::deque<std::string>{});
  ChunkSource* chunks = source.get();
  TestTime time;
  TerminalKeyboard k(std::move(source), &screen, time.source());
  for (int poll = 0; poll < 200000; ++poll) {  // one every 50 microseconds
    ASSERT_EQ(k.inkey(), "");
    time.now += 50e-6;
  }
  EXPECT_LE(presenter.presents(), 10 * 20 + 1);
  EXPECT_GE(presenter.presents(), 10 * 20 - 1);
  EXPECT_LE(chunks->timeouts.size(), 10 * 1000u + 1);
  for (int timeout : chunks->timeouts) ASSERT_EQ(timeout, 0);
}

// The keys a keyboard's polls find over a second of the test's clock, up to
// the most asked for.
std::vector<std::string> polled_keys(TerminalKeyboard& k, TestTime& time, size_t most = 100) {
  std::vector<std::string> found;
  for (int poll = 0; poll < 100 && found.size() < most; ++poll, time.now += 0.01)
    if (std::string key = k.inkey(); !key.empty()) found.push_back(key);
  return found;
}

// Keys typed ahead of a program that then hands the terminal on by exec: the
// first program's keyboard takes the key it answers and no byte more, so the
// next program's keyboard on the same terminal finds the rest, whether the
// first one waited for its key or polled for it. The byte after an Esc,
// read to tell the Esc from a sequence, goes with the hand-over.
TEST(TerminalKeyboard, KeysTypedAheadStayWithTheTerminalForTheNextProgram) {
  using namespace keys;
  struct TypeAhead {
    std::string typed;
    std::string first_key;
    std::vector<std::string> rest;
  };
  const TypeAhead cases[] = {
      {"J2", "J", {"2"}},
      {"\x1b[21~Y", function_key(10), {"Y"}},
      {"\x1b[A\r\x1bOP", kUp, {kEnter, function_key(1)}},
      {"\xc3\xa9x\x1b[1;5B", "\x82", {"x", kDown}},
      {"\x1b" "E", kEsc, {"E"}},
      {"\x1b\x1b[B\r", kEsc, {kDown, kEnter}},
  };
  for (const bool polled : {false, true}) {
    for (const TypeAhead& c : cases) {
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      ASSERT_EQ(write(fds[1], c.typed.data(), c.typed.size()), static_cast<ssize_t>(c.typed.size()));
      TestTime time;
      {
        TerminalKeyboard first(terminal_byte_source(fds[0]), nullptr, time.source());
        const std::vector<std::string> key = polled ? polled_keys(first, time, 1) : std::vector{first.read_key()};
        EXPECT_EQ(key, std::vector{c.first_key}) << show(c.typed) << (polled ? " polled" : " waited");
        hand_on_unread_keys(first.unread());
      }
      TerminalKeyboard next(terminal_byte_source(fds[0]), nullptr, time.source(), take_handed_on_keys());
      EXPECT_EQ(take_handed_on_keys(), "");  // taken once: no later program finds them again
      EXPECT_EQ(polled_keys(next, time), c.rest) << show(c.typed) << (polled ? " polled" : " waited");
      close(fds[0]);
      close(fds[1]);
    }
  }
}

// A wait for a key sleeps in the host: the waiting thread uses no processor
// time to speak of (well under 0.1 % of a core) until the key comes.
TEST(TerminalKeyboard, AWaitForAKeyUsesNoProcessorTime) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalKeyboard k(terminal_byte_source(fds[0]), nullptr);
  std::atomic<clockid_t> waiter_clock{0};
  std::atomic<bool> started{false};
  std::string key;
  std::thread waiter([&] {
    clockid_t id;
    pthread_getcpuclockid(pthread_self(), &id);
    waiter_clock = id;
    started = true;
    key = k.read_key();
  });
  while (!started) std::this_thread::yield();
  auto cpu_seconds = [&] {
    timespec ts{};
    clock_gettime(waiter_clock.load(), &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  };
  const double before = cpu_seconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double used = cpu_seconds() - before;
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  waiter.join();
  EXPECT_EQ(key, "k");
  EXPECT_LT(used, 0.001);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace dos
