// The keyboard of the DOS machine. A key is the string one keyboard read
// returns: one character (CP437), or for an extended key NUL followed by its
// scan code, exactly the strings of platform/keys.h. Programs poll with
// inkey() (INKEY$) or wait for one key with read_key().
//
// Host source: platform/terminal_keys.h. Test source: ScriptedKeyboard below,
// which throws ScriptExhausted rather than let a test hang on a dry script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dos {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // INKEY$: answers at once with "" (nothing typed) or one key, never
  // waiting, so that a scan may check for Esc after every record. Only scans
  // poll; a routine that waits for a key calls read_key().
  virtual std::string inkey() = 0;
  // The same poll, its answer assigned to key: a scan polls after every
  // record into one string it keeps, so that a poll that finds nothing
  // makes and frees no string of its own.
  virtual void inkey_into(std::string& key) { key = inkey(); }
  // The poll of a scan, after every record: inkey_into(key), except that a
  // poll the keyboard told beforehand would find nothing and do nothing
  // else (a quiet poll) answers "" where it stands, with no call.
  void poll(std::string& key) {
    if (quiet_polls_ > 0) [[likely]] {
      --quiet_polls_;
      key.clear();
      return;
    }
    inkey_into(key);
  }
  // Waits for one key and returns it, using no processor time meanwhile.
  virtual std::string read_key() = 0;

 protected:
  // The next n polls are quiet: each would find nothing, change nothing
  // and draw nothing but count as one poll more. Replaces a grant not yet
  // used up; the keyboard ends it (take_back_quiet_polls) before any other
  // read and whenever a key may be waiting sooner.
  void grant_quiet_polls(int64_t n) { quiet_polls_ = n; }
  // Ends the grant; returns how many of its polls were not made.
  int64_t take_back_quiet_polls() {
    const int64_t left = quiet_polls_;
    quiet_polls_ = 0;
    return left;
  }
  int64_t quiet_polls_left() const { return quiet_polls_; }

 private:
  int64_t quiet_polls_ = 0;
};

// A keyboard that does something first whenever the program waits for a
// key (read_key) and passes every key on as it comes. The host machine sends
// the printer output held back there, so that whenever the program waits
// for someone, the files hold what it has printed.
class BeforeWaitKeyboard : public Keyboard {
 public:
  BeforeWaitKeyboard(Keyboard& keys, std::function<void()> before_wait)
      : keys_(keys), before_wait_(std::move(before_wait)) {}
  std::string inkey() override { return keys_.inkey(); }
  // The wrapped keyboard's own quiet polls answer where they stand in it.
  void inkey_into(std::string& key) override { keys_.poll(key); }
  std::string read_key() override {
    before_wait_();
    return keys_.read_key();
  }

 private:
  Keyboard& keys_;
  std::function<void()> before_wait_;
};

// Thrown by ScriptedKeyboard when the program wants a key the script does not
// have. It is not a dos::Error, so no program's error handler catches it and
// the test fails at once.
class ScriptExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Key names in braces of a script, upper case: ENTER, ESC, TAB, BKSP, SPACE,
// UP, DOWN, LEFT, RIGHT, PGUP, PGDN, HOME, END, INS, DEL, F1..F12, and
// NONE (inkey() answers "" once: a poll that finds nothing). "{{" is a
// literal brace. Every other character is the key of itself.
// Throws std::invalid_argument on an unknown name or an unclosed brace.
std::deque<std::string> parse_key_script(std::string_view script);

// The keyboard of the tests: "1234{ENTER}{F10}" gives the keys 1, 2, 3, 4,
// Enter and F10 in turn.
class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  explicit ScriptedKeyboard(std::string_view script) { type(script); }

  // Adds keys at the end of the script.
  void type(std::string_view script);

  // The next key, or "" once the script is dry. A program that goes on
  // polling a dry script is ended with ScriptExhausted after poll_limit()
  // polls in a row that found nothing: a number no scan of a test reaches,
  // so that only a program polling for a key that never comes is stopped.
  // A poll of a dry script with no hook makes the polls up to that limit
  // (a few thousand at most) quiet, until keys are typed or a hook is set.
  std::string inkey() override;
  void inkey_into(std::string& key) override;
  // The next key ({NONE} entries are skipped). A wait on a dry script is the
  // end of the script: ScriptExhausted at once.
  std::string read_key() override;

  // Called before every read, e.g. to present the screen or record it.
  void on_read(std::function<void()> hook) {
    count_quiet_polls();
    on_read_ = std::move(hook);
  }

  size_t keys_left() const { return keys_.size(); }
  int reads() const { return reads_ + quiet_polls_made(); }
  // How many reads were polls (inkey) and how many waits (read_key).
  int polls() const { return polls_ + quiet_polls_made(); }
  int waits() const { return reads_ - polls_; }
  void set_poll_limit(int64_t n) {
    count_quiet_polls();
    poll_limit_ = n;
  }
  int64_t poll_limit() const { return poll_limit_; }

 private:
  void before_read();
  [[noreturn]] void run_dry(const char* how) const;
  // The quiet polls made since they were granted, each a dry poll.
  int quiet_polls_made() const { return static_cast<int>(quiet_granted_ - quiet_polls_left()); }
  // Ends the grant, its polls made counted as the polls they stand for.
  void count_quiet_polls();

  std::deque<std::string> keys_;
  std::function<void()> on_read_;
  int reads_ = 0;
  int polls_ = 0;
  int64_t dry_polls_ = 0;
  int64_t poll_limit_ = 10'000'000;
  int64_t quiet_granted_ = 0;  // the polls of the grant in force, made or not
};

}  // namespace dos
