// The terminal presenter: draws the 80 x 25 screen on the user's terminal
// through ncurses, each CP437 byte as its Unicode glyph and each attribute as
// one of the 16 x 16 text colour pairs (on a terminal of 8 colours the bright
// foregrounds are drawn bold and the bright backgrounds as their dark ones).
// Only cells that changed since the last present() are drawn again.
//
// It takes the terminal over when made (alternate screen, raw keys, no echo)
// and gives it back as it found it when destroyed, when the process is ended
// by SIGINT, SIGTERM or SIGHUP, and while it is stopped by SIGTSTP (it takes
// the terminal back and redraws everything on SIGCONT). suspend() and
// resume() do the same around an interactive program such as the DOS shell.
// The keys are read by TerminalKeyboard (platform/terminal_keys.h) from the
// same terminal. Only one TerminalScreen may exist at a time.
#pragma once

#include <array>

#include "platform/screen.h"

struct screen;  // ncurses' own

namespace dos {

class TerminalScreen : public ScreenPresenter {
 public:
  // Takes over the terminal on standard input and output. Throws
  // dos::Error(kDeviceUnavailable) when they are not a terminal.
  TerminalScreen();
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void present(const Screen& screen) override;
  void beep() override;

  // Gives the terminal back as it was found, and takes it over again with a
  // full redraw at the next present().
  void suspend() override;
  void resume() override;
  // Before the program replaces itself with the next one (exec): the
  // picture left in place for the next program to draw over, so nothing
  // flickers between programs, and the terminal left in this program's
  // modes, so that keys typed while the next one starts reach it as typed
  // (no echo, no line editing, Enter as Enter), as the keyboard buffer kept
  // them across a program's start. The modes found before the first program
  // go with the exec to the next one, which gives the terminal back in
  // them. When the exec fails, resume() takes the terminal back.
  void hand_over_to_next_program();
  // A program handed the terminal that ends before it takes it over (a
  // setting that cannot work) gives it back in the modes found before the
  // first program; nothing when no program handed it on.
  static void give_back_handed_on_terminal();

 private:
  struct Cursor {
    int row = 0, column = 0;
    bool visible = false;
    bool operator==(const Cursor&) const = default;
  };
  // Draws the cells that differ from what the terminal shows; true if any.
  bool draw_changed_cells(const Screen& screen);
  void draw_cell(int row, int column, unsigned char ch, unsigned char attr);
  short colour_pair(unsigned char attr, bool& bold) const;

  ::screen* screen_ = nullptr;
  std::array<unsigned char, kScreenMemorySize> shown_{};
  Cursor cursor_;
  bool all_stale_ = true;
  bool sixteen_colours_ = false;
  bool suspended_ = false;
  bool handed_over_ = false;
};

}  // namespace dos
