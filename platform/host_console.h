// The screen, keyboard and command interpreter of a program run by a person
// at a terminal, built from the configuration: the cell model drawn by the
// terminal presenter, the terminal's keys, and the host command interpreter
// over the program's file table. A program's main() makes one (after the
// file table) and hands its parts to the Machine.
//
//   video_mode = 3          the video mode the display reports: 3 colour, 7 monochrome
//
// Before the program execs the next one, hand_over_to_next_program() leaves
// the terminal to it (see TerminalScreen), and the screen with it: a program
// started at a terminal finds the cells and the cursor as the program before
// left them, as a DOS program found the display's memory, so a program
// that writes into the screen on display (the printing program into the
// sale screen) or waits before it draws (for a file another station holds)
// shows it over the last screen, not over a blank one.
//
// A program started with no terminal (standard input not a terminal, as
// from a scheduler) runs on the headless screen: each row that changed is
// written as a line of text to the standard error whenever the screen is
// presented (as on a terminal: at every wait of the keyboard, at most every
// kPresentEvery seconds while the program only polls, and at the end). Its
// keyboard has no keys: a poll finds none, and a wait for a key ends the
// program with a message (NoTerminal) instead of hanging.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/host_command_interpreter.h"
#include "platform/screen.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_screen.h"

namespace dos {

class Config;
class HostFileTable;

// The screen's cells and cursor handed on to the program started next (an
// environment variable, in hex), and taken by it: into screen, or dropped
// when screen is nullptr. The variable is cleared as it is taken, so no
// later program finds it again; a text that is not a whole screen leaves
// screen as it was.
void hand_on_screen(const Screen& screen);
void take_handed_on_screen(Screen* screen);

// The end of a program that waits for a key with no terminal to type on.
class NoTerminal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostConsole {
 public:
  // Takes over the terminal, or runs headless when standard input is not a
  // terminal; throws dos::Error(kDeviceUnavailable) when standard input is
  // a terminal that the screen cannot use.
  HostConsole(const Config& config, HostFileTable& files);
  // The screen as the program left it is presented before the terminal is
  // given back: polling presents only now and then.
  ~HostConsole();

  Screen& screen() { return screen_; }
  Keyboard& keyboard() { return *keys_; }
  CommandInterpreter& shell() { return shell_; }
  bool headless() const { return terminal_ == nullptr; }
  // The bytes the keyboard took and answered no key with yet go along.
  void hand_over_to_next_program() {
    screen_.present();
    if (terminal_) terminal_->hand_over_to_next_program();
    if (terminal_keys_) hand_on_unread_keys(terminal_keys_->unread());
    if (terminal_) hand_on_screen(screen_);
  }
  // Takes the terminal back after a failed exec.
  void take_terminal_back() {
    if (terminal_) terminal_->resume();
    if (terminal_keys_) hand_on_unread_keys({});
    take_handed_on_screen(nullptr);
  }

 private:
  Screen screen_;
  std::unique_ptr<TerminalScreen> terminal_;
  std::unique_ptr<ScreenPresenter> lines_;
  std::unique_ptr<Keyboard> keys_;
  TerminalKeyboard* terminal_keys_ = nullptr;  // keys_ at a terminal
  HostCommandInterpreter shell_;
};

// The keyboard of a program with no terminal: no key is ever typed. A poll
// answers "" and presents the screen as the terminal's keyboard does, at
// once the first time and then at most every kPresentEvery seconds (the
// clock read only every few polls while polls come fast), so that a scan
// that polls at every record writes its progress a few times a second, not
// once per record; a wait for a key presents the screen and throws
// NoTerminal. now is the host's monotonic clock unless a test gives its own.
std::unique_ptr<Keyboard> no_terminal_keyboard(Screen& screen, TerminalKeyboard::TimeSource now = {});

// The video mode setting (3 unless the configuration says 7).
int configured_video_mode(const Config& config);

}  // namespace dos
