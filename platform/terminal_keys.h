// The keyboard of a person at a terminal. Terminals send keys as bytes:
// characters in UTF-8, cursor and function keys as escape sequences in the
// dialects of xterm, tmux/screen and the Linux console. decode_terminal_key()
// turns the bytes into the DOS key strings of platform/keys.h by a table, as a
// pure function tested on its own; TerminalKeyboard runs it over a ByteSource
// (the terminal's file descriptor in the host).
//
// A lone Esc is told from the start of a sequence by time: when Esc is all
// that came, the keyboard waits kEscapeWaitMs for more before it answers Esc.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace dos {

class Screen;

struct DecodedKey {
  // The key string, or "" for bytes that make no key (an unknown sequence,
  // a character that CP437 lacks) and are dropped.
  std::string key;
  // Bytes used from the front; 0 when bytes is the start of a longer
  // sequence and more may still come.
  size_t consumed = 0;
};

// Decodes the first key of bytes (bytes not empty). more_may_follow tells
// whether the caller could still wait for more bytes; when it is false an
// unfinished sequence is taken as far as it goes (a lone Esc is Esc).
DecodedKey decode_terminal_key(std::string_view bytes, bool more_may_follow);

// Where the terminal's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The bytes available now, waiting up to timeout_ms (-1: without limit)
  // for the first one; "" when none came in time.
  virtual std::string read(int timeout_ms) = 0;
};

// The terminal's standard input (file descriptor fd), read with poll(), one
// byte a read: the bytes of keys not yet asked for stay in the terminal.
std::unique_ptr<ByteSource> terminal_byte_source(int fd = 0);

inline constexpr int kEscapeWaitMs = 50;       // after a lone Esc, for the rest of a sequence
inline constexpr double kPresentEvery = 0.050;  // seconds between presents while a program polls
inline constexpr double kLookEvery = 0.001;     // seconds between looks at the terminal while it polls
inline constexpr double kClockEvery = 50e-6;    // seconds between reads of the clock while it polls, at most
inline constexpr int kMostPollsPerClock = 16;   // polls between reads of the clock while it polls, at most

// The clock of a keyboard's polls. Reading the clock costs more than all
// the rest of a poll, and a scan polls once a record, less than a
// microsecond apart; so the clock is read only every few polls: as many as
// keep its reads at most kClockEvery apart (never more than
// kMostPollsPerClock), worked out from the time the last polls took. Polls
// that come slower read it every time.
class PollClock {
 public:
  explicit PollClock(std::function<double()> now) : now_(std::move(now)) {}
  // Counts a poll: true when it reads the clock (every one while always),
  // with the time in now.
  bool poll(bool always, double& now) {
    if (!always && ++polls_since_clock_ < clock_stride_) return false;
    polls_since_clock_ = 0;
    now = now_();
    // The stride doubles while its polls took less than half of
    // kClockEvery, and is 1 again as soon as they took more than kClockEvery.
    const double taken = now - last_clock_;
    last_clock_ = now;
    if (taken < kClockEvery / 2) clock_stride_ = std::min(clock_stride_ * 2, kMostPollsPerClock);
    else if (taken > kClockEvery) clock_stride_ = 1;
    return true;
  }
  // The polls from now on that will not read the clock while always stays
  // false, counted as made: a keyboard answers them as quiet polls
  // (Keyboard::poll). Those it did not make are given back.
  int take_polls_without_clock() {
    const int n = clock_stride_ - 1 - polls_since_clock_;
    polls_since_clock_ += n;
    return n;
  }
  void give_back_polls(int64_t n) { polls_since_clock_ -= static_cast<int>(n); }

 private:
  std::function<double()> now_;
  int clock_stride_ = 1;  // one poll in clock_stride_ reads the clock
  int polls_since_clock_ = 0;
  double last_clock_ = -1e9;
};

// The host's monotonic clock, in seconds of any origin.
double monotonic_seconds();

// The host keyboard. read_key() presents the screen (when one is given), so
// that the user sees what the program drew, and then sleeps in the host
// until a key comes. inkey() never waits: it looks at the terminal at most
// every kLookEvery seconds (a key typed is seen a millisecond late at most;
// a lone Esc, told from the start of a sequence by the time that follows
// it, once kEscapeWaitMs have passed) and presents the screen at most every
// kPresentEvery seconds, so that a
// scan checking for Esc after each record costs next to nothing and the user
// still sees its progress. The time source is the host's monotonic clock
// unless a test gives its own (seconds, any origin).
//
// While no key is pending the clock is read only every few polls (a
// PollClock), and a key is still seen a millisecond late at most.
class TerminalKeyboard : public Keyboard {
 public:
  using TimeSource = std::function<double()>;
  // read_before: bytes taken from the terminal by the program before, which
  // come first (see unread()).
  TerminalKeyboard(std::unique_ptr<ByteSource> source, Screen* screen, TimeSource now = {},
                   std::string read_before = {});
  std::string inkey() override;
  void inkey_into(std::string& key) override;
  std::string read_key() override;
  // The bytes taken from the terminal that no key has answered yet: the one
  // read after an Esc to tell it from a sequence is the next key's, and
  // goes with an exec to the next program (hand_on_unread_keys()).
  const std::string& unread() const { return pending_; }

 private:
  // One key from the pending bytes, reading more (waiting up to wait_ms for
  // the first) when they hold none; "" when no key came.
  std::string next_key(int wait_ms);
  // The poll once the clock was read (now).
  std::string poll_at(double now);
  void present();

  std::unique_ptr<ByteSource> source_;
  Screen* screen_;
  TimeSource now_;
  std::string pending_;
  double last_present_ = -1e9;
  double last_look_ = -1e9;
  double pending_since_ = 0;  // when the pending bytes began to wait
  PollClock clock_;
};

// The keyboard's unread bytes handed on to the program this one execs, and
// taken by that one as it starts (an environment variable of the bytes in
// hex, cleared as it is taken, so no later program finds them again).
void hand_on_unread_keys(std::string_view bytes);
std::string take_handed_on_keys();
// The text of bytes in hex, and back; false for a text that is not.
std::string hex_text(std::string_view bytes);
bool from_hex_text(std::string_view text, std::string& bytes);

}  // namespace dos
