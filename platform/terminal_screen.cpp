#include "platform/terminal_screen.h"

#include <langinfo.h>
#include <ncurses.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/dos_error.h"
#include "platform/terminal_keys.h"

namespace dos {

namespace {

// What the signal handlers need, prepared beforehand so that they only call
// async-signal-safe functions (write, tcsetattr, signal, raise).
struct TerminalState {
  termios found{};     // the terminal as the program found it
  termios program{};   // the terminal while the program has it
  char leave[256] = {};  // leave the alternate screen, cursor visible, plain colours
  char enter[256] = {};  // back to the alternate screen
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t redraw = 0;
  volatile sig_atomic_t lent = 0;  // the alternate screen lent to another program (suspend)
};

TerminalState g_terminal;

// The modes the terminal had before the first program of a chain took it
// over, handed on to each program it execs (an environment variable of the
// modes' bytes in hex), since the terminal itself keeps the modes of the
// program before across the exec.
constexpr const char* kFoundModesVariable = "ORV_TERMINAL_FOUND";

std::string modes_text(const termios& modes) {
  return hex_text(std::string_view(reinterpret_cast<const char*>(&modes), sizeof modes));
}

// The modes a program before handed on; false when there are none (the
// first program of a chain) or the text is not the modes of this build.
bool handed_on_modes(termios& modes) {
  const char* text = std::getenv(kFoundModesVariable);
  std::string bytes;
  if (text == nullptr || !from_hex_text(text, bytes) || bytes.size() != sizeof modes) return false;
  std::memcpy(&modes, bytes.data(), sizeof modes);
  return true;
}

void append_capability(char* out, const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  if (std::strlen(out) + std::strlen(s) + 1 < sizeof(g_terminal.leave)) std::strcat(out, s);
}

void write_all(const char* s) {
  size_t left = std::strlen(s);
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, s, left);
    if (n <= 0) return;
    s += n;
    left -= static_cast<size_t>(n);
  }
}

void give_terminal_back() {
  write_all(g_terminal.leave);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.found);
}

// The signal's own action, at once: a signal is blocked inside its handler,
// so it is unblocked before it is raised again.
void default_action(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
}

void on_fatal_signal(int sig) {
  if (g_terminal.active) give_terminal_back();
  else if (g_terminal.lent) write_all(g_terminal.leave);  // its modes are already the ones found
  default_action(sig);
}

void on_stop_signal(int sig) {
  if (g_terminal.active) give_terminal_back();
  default_action(sig);  // stopped here until SIGCONT
  std::signal(sig, on_stop_signal);
  if (g_terminal.active) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.program);
    write_all(g_terminal.enter);
    g_terminal.redraw = 1;
  }
}

void install_handlers() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, on_fatal_signal);
  std::signal(SIGTSTP, on_stop_signal);
}

void remove_handlers() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGTSTP}) std::signal(sig, SIG_DFL);
}

// ncursesw writes UTF-8 only under a UTF-8 character type.
void use_utf8_locale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// DOS colour numbers (blue 1, green 2, cyan 3, red 4, magenta 5, brown 6)
// against the terminal's (red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6).
short terminal_colour(int dos_colour) {
  static constexpr short kOrder[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  return static_cast<short>(kOrder[dos_colour & 7] + (dos_colour & 8));
}

// The colour pair of an attribute. With 16 colours and room for 256 pairs:
// 1 + background * 16 + foreground. With 8: background * 8 + foreground of
// the dark colours (pair 0, black on black, is the terminal's default pair;
// the bright foregrounds are drawn bold).
short pair_of(unsigned char attr, bool sixteen_colours) {
  const int fg = attr & 15, bg = attr >> 4;
  if (sixteen_colours) return static_cast<short>(1 + bg * 16 + fg);
  return static_cast<short>((bg & 7) * 8 + (fg & 7));
}

}  // namespace

TerminalScreen::TerminalScreen() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw Error(kDeviceUnavailable, "the screen needs a terminal");
  }
  if (!handed_on_modes(g_terminal.found)) ::tcgetattr(STDIN_FILENO, &g_terminal.found);
  use_utf8_locale();
  install_handlers();  // before ncurses, which then leaves them in place
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    remove_handlers();
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.found);
    throw Error(kDeviceUnavailable, "the terminal type is unknown");
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS > 256;
    const int colours = sixteen_colours_ ? 16 : 8;
    for (int bg = 0; bg < colours; ++bg) {
      for (int fg = 0; fg < colours; ++fg) {
        const short pair = pair_of(static_cast<unsigned char>(bg << 4 | fg), sixteen_colours_);
        if (pair > 0) init_pair(pair, terminal_colour(fg), terminal_colour(bg));
      }
    }
  }
  append_capability(g_terminal.leave, "sgr0");
  append_capability(g_terminal.leave, "cnorm");
  append_capability(g_terminal.leave, "rmcup");
  append_capability(g_terminal.enter, "smcup");
  ::tcgetattr(STDIN_FILENO, &g_terminal.program);
  g_terminal.active = 1;
}

TerminalScreen::~TerminalScreen() {
  g_terminal.active = 0;
  if (!suspended_) endwin();
  // The next program never came, or the screen is still lent.
  if (handed_over_ || g_terminal.lent) write_all(g_terminal.leave);
  g_terminal.lent = 0;
  delscreen(screen_);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.found);
  remove_handlers();
}

short TerminalScreen::colour_pair(unsigned char attr, bool& bold) const {
  bold = !sixteen_colours_ && (attr & 8);
  return has_colors() ? pair_of(attr, sixteen_colours_) : 0;
}

void TerminalScreen::draw_cell(int row, int column, unsigned char ch, unsigned char attr) {
  bool bold = false;
  const short pair = colour_pair(attr, bold);
  const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(ch)), L'\0'};
  cchar_t cell;
  setcchar(&cell, glyph, bold ? A_BOLD : A_NORMAL, pair, nullptr);
  mvadd_wch(row, column, &cell);  // the bottom-right cell reports ERR but is drawn
}

void TerminalScreen::present(const Screen& screen) {
  if (suspended_) return;
  if (g_terminal.redraw) {
    g_terminal.redraw = 0;
    all_stale_ = true;
  }
  if (all_stale_) clearok(curscr, TRUE);
  const bool cells_changed = draw_changed_cells(screen);
  const Cursor cursor{screen.row(), screen.column(), screen.cursor_visible()};
  if (!cells_changed && cursor == cursor_) return;  // nothing to send: waiting costs nothing
  cursor_ = cursor;
  curs_set(cursor.visible ? 1 : 0);
  move(std::min(cursor.row, std::min(LINES, kScreenRows)) - 1,
       std::min(cursor.column, std::min(COLS, kScreenColumns)) - 1);
  refresh();
}

bool TerminalScreen::draw_changed_cells(const Screen& screen) {
  const auto memory = screen.memory();
  const int rows = std::min(LINES, kScreenRows), columns = std::min(COLS, kScreenColumns);
  bool changed = all_stale_;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int at = 2 * (r * kScreenColumns + c);
      if (!all_stale_ && memory[at] == shown_[at] && memory[at + 1] == shown_[at + 1]) continue;
      draw_cell(r, c, memory[at], memory[at + 1]);
      shown_[at] = memory[at];
      shown_[at + 1] = memory[at + 1];
      changed = true;
    }
  }
  all_stale_ = false;
  return changed;
}

void TerminalScreen::beep() {
  if (!suspended_) ::beep();
}

// endwin() leaves the modes ncurses found, which after a hand-over are the
// program before's: the modes found before the chain are set after it.
// endwin() also leaves the alternate screen, which would show the program
// given the display (the DOS prompt, whose pop-up clears the screen first,
// or the card package's programs) what the terminal held before the suite
// started: it gets the alternate screen back, cleared, as the DOS display
// was, and the terminal's own screen is given back only when the suite ends.
void TerminalScreen::suspend() {
  if (suspended_) return;
  g_terminal.active = 0;
  def_prog_mode();
  endwin();
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_terminal.found);
  char cleared[sizeof(g_terminal.leave)] = {};
  std::strcat(cleared, g_terminal.enter);
  append_capability(cleared, "clear");
  write_all(cleared);
  g_terminal.lent = 1;
  suspended_ = true;
}

void TerminalScreen::hand_over_to_next_program() {
  if (suspended_) return;
  refresh();
  def_prog_mode();
  g_terminal.active = 0;
  char plain[sizeof(g_terminal.leave)] = {};
  append_capability(plain, "sgr0");
  append_capability(plain, "cnorm");
  write_all(plain);
  setenv(kFoundModesVariable, modes_text(g_terminal.found).c_str(), 1);
  suspended_ = true;
  handed_over_ = true;
}

void TerminalScreen::give_back_handed_on_terminal() {
  termios modes{};
  if (::isatty(STDIN_FILENO) && handed_on_modes(modes)) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
}

void TerminalScreen::resume() {
  if (!suspended_) return;
  g_terminal.lent = 0;
  reset_prog_mode();
  g_terminal.active = 1;
  suspended_ = false;
  handed_over_ = false;
  all_stale_ = true;
  refresh();
}

}  // namespace dos
