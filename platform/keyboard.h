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
  // Waits for one key and returns it, using no processor time meanwhile.
  virtual std::string read_key() = 0;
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
  void inkey_into(std::string& key) override { keys_.inkey_into(key); }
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
  std::string inkey() override;
  void inkey_into(std::string& key) override;
  // The next key ({NONE} entries are skipped). A wait on a dry script is the
  // end of the script: ScriptExhausted at once.
  std::string read_key() override;

  // Called before every read, e.g. to present the screen or record it.
  void on_read(std::function<void()> hook) { on_read_ = std::move(hook); }

  size_t keys_left() const { return keys_.size(); }
  int reads() const { return reads_; }
  // How many reads were polls (inkey) and how many waits (read_key).
  int polls() const { return polls_; }
  int waits() const { return reads_ - polls_; }
  void set_poll_limit(int64_t n) { poll_limit_ = n; }
  int64_t poll_limit() const { return poll_limit_; }

 private:
  void before_read();
  [[noreturn]] void run_dry(const char* how) const;

  std::deque<std::string> keys_;
  std::function<void()> on_read_;
  int reads_ = 0;
  int polls_ = 0;
  int64_t dry_polls_ = 0;
  int64_t poll_limit_ = 10'000'000;
};

}  // namespace dos
