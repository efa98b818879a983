/*
 * Joins a program's screen and keyboard to what stands behind standard input: a terminal, or else
 * text lines on the standard error and a keyboard that yields no key. The constructor picks the
 * branch, and either one attaches a presenter to the single cell screen that the shell also uses.
 * Polls of the headless keyboard drive its presents. Between programs the screen travels as text
 * in an environment variable, checked whole before a cell changes.
 */
#include "platform/host_console.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/config.h"
#include "platform/headless_screen.h"

namespace dos {

namespace {

// The headless screen: the rows that changed since the last present, each
// as a line of UTF-8 text on the standard error.
class StandardErrorPresenter : public ScreenPresenter {
 public:
  void present(const Screen& screen) override {
    const auto memory = screen.memory();
    for (int row = 1; row <= kRows; ++row) {
      // Rows count from 1, bytes from 0: row 3 starts at byte 320.
      const size_t at = static_cast<size_t>(row - 1) * kRowBytes;
      if (std::memcmp(shown_.data() + at, memory.data() + at, kRowBytes) == 0) continue;
      std::memcpy(shown_.data() + at, memory.data() + at, kRowBytes);
      const std::string text = screen_row_text(screen, row);
      // A row gone blank prints nothing but is already recorded in shown_, so the same text coming
      // back later is printed again.
      if (text.find_first_not_of(' ') != std::string::npos) std::cerr << text << '\n';
    }
    std::cerr.flush();
  }
  void beep() override {}

 private:
  static constexpr int kRows = 25;
  static constexpr size_t kRowBytes = 160;
  std::array<unsigned char, kScreenMemorySize> shown_{};
};

// The keyboard of a program with no terminal: nothing is ever typed.
class NoTerminalKeyboard : public Keyboard {
 public:
  NoTerminalKeyboard(Screen& screen, TerminalKeyboard::TimeSource now)
      : screen_(screen), clock_(now ? std::move(now) : TerminalKeyboard::TimeSource(monotonic_seconds)) {}
  std::string inkey() override {
    std::string key;
    inkey_into(key);
    return key;
  }
  // The polls up to the next read of the clock are quiet.
  void inkey_into(std::string& key) override {
    key.clear();
    clock_.give_back_polls(take_back_quiet_polls());
    double now = 0;
    // now holds a time only when poll() returns true, so the interval is tested second.
    if (clock_.poll(false, now) && now - last_present_ >= kPresentEvery) {
      screen_.present();
      last_present_ = now;
    }
    grant_quiet_polls(clock_.take_polls_without_clock());
  }
  std::string read_key() override {
    screen_.present();
    throw NoTerminal("no terminal: the program waits for a key that no one can type");
  }

 private:
  Screen& screen_;
  PollClock clock_;
  // Far enough in the past that the first clock reading passes the interval test.
  double last_present_ = -1e9;
};

}  // namespace

namespace {
constexpr const char* kHandedScreenVariable = "ORV_TERMINAL_SCREEN";
}  // namespace

// The text: the cursor's row, column and visibility, then the cells.
void hand_on_screen(const Screen& screen) {
  const auto memory = screen.memory();
  // Row 3, column 63, cursor visible gives "3 63 1 " before the hex; the sscanf format in
  // take_handed_on_screen must match.
  const std::string text = std::to_string(screen.row()) + " " + std::to_string(screen.column()) + " " +
                           (screen.cursor_visible() ? "1" : "0") + " " +
                           hex_text({reinterpret_cast<const char*>(memory.data()), memory.size()});
  ::setenv(kHandedScreenVariable, text.c_str(), 1);
}

void take_handed_on_screen(Screen* screen) {
  const char* variable = std::getenv(kHandedScreenVariable);
  // Copied before unsetenv, which may invalidate the pointer getenv returned.
  const std::string text = variable == nullptr ? "" : variable;
  ::unsetenv(kHandedScreenVariable);
  if (screen == nullptr || text.empty()) return;
  int row = 0, column = 0, visible = 0, used = 0;
  // %n is not counted in the result, so 3 means all three numbers were read; used is then where
  // the hex begins.
  if (std::sscanf(text.c_str(), "%d %d %d %n", &row, &column, &visible, &used) != 3) return;
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns || (visible != 0 && visible != 1)) return;
  std::string cells;
  // "24 21 1 00" passes the number checks but decodes to one byte, so it is refused here; the
  // exact size also bounds the memcpy.
  if (!from_hex_text(std::string_view(text).substr(static_cast<size_t>(used)), cells) ||
      cells.size() != static_cast<size_t>(kScreenMemorySize))
    return;
  std::memcpy(screen->memory().data(), cells.data(), cells.size());
  screen->locate(row, column);
  screen->show_cursor(visible == 1);
}

// Any value but "7" gives 3, without an error.
int configured_video_mode(const Config& config) { return config.get("video_mode", "3") == "7" ? 7 : 3; }

HostConsole::HostConsole(const Config& config, HostFileTable& files)
    : screen_(configured_video_mode(config)), shell_(files, &screen_, config) {
  if (::isatty(STDIN_FILENO)) {
    terminal_ = std::make_unique<TerminalScreen>();
    // Filled before a presenter is attached, so the terminal's first view is already the handed-on
    // screen.
    take_handed_on_screen(&screen_);
    auto keys = std::make_unique<TerminalKeyboard>(terminal_byte_source(0), &screen_, TerminalKeyboard::TimeSource{},
                                                   take_handed_on_keys());
    // A non-owning pointer, taken before the move, because unread() is needed at hand-over and
    // keys_ is held as a plain Keyboard.
    terminal_keys_ = keys.get();
    keys_ = std::move(keys);
    screen_.attach(terminal_.get());
  } else {
    take_handed_on_screen(nullptr);
    lines_ = std::make_unique<StandardErrorPresenter>();
    keys_ = no_terminal_keyboard(screen_);
    screen_.attach(lines_.get());
  }
}

// The body runs before the members are destroyed, so the attached presenter still exists.
HostConsole::~HostConsole() { screen_.present(); }

std::unique_ptr<Keyboard> no_terminal_keyboard(Screen& screen, TerminalKeyboard::TimeSource now) {
  return std::make_unique<NoTerminalKeyboard>(screen, std::move(now));
}

}  // namespace dos
