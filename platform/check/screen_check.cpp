// Check program of the terminal screen and keyboard, driven by
// screen_check_tmux (or run by hand): draws every CP437 glyph and every
// foreground/background pair, writes the bottom-right cell, polls inkey()
// for a while as a scan does and counts how often the screen was presented
// meanwhile, then waits for keys and shows the name of each key typed until
// q; s opens the DOS prompt (the shell of the
// environment variable SHELL) with the terminal handed over, and the
// pattern comes back when it ends.
//
//   screen_check [--result FILE] [--pid-file FILE] [--idle-seconds S]
//                                                    the check on the terminal
//   screen_check --chain ...                         draws, then hands the terminal
//                                                    to a fresh screen_check by exec
//   screen_check --chain-when-typed N MARK ...       the same, once N bytes have been
//                                                    typed after the hand-over (MARK
//                                                    is written when it is made)
//   screen_check --expect                            the pattern as UTF-8 text
//   screen_check --check-colours FILE                checks a tmux capture
//                                                    (capture-pane -e -p) of it
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_command_interpreter.h"
#include "platform/host_file_table.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_screen.h"

namespace {

constexpr int kColourColumn = 21;  // the colour grid: row 1 + background, column 21 + foreground
const char kHex[] = "0123456789ABCDEF";

void draw_pattern(dos::Screen& s) {
  s.cls();
  for (int code = 0; code < 256; ++code) {
    s.memory()[160 * (code / 16) + 2 * (code % 16)] = static_cast<unsigned char>(code);
  }
  for (int bg = 0; bg < 16; ++bg) {
    s.locate(1 + bg, kColourColumn);
    for (int fg = 0; fg < 16; ++fg) {
      s.color(fg, bg);
      s.print(std::string(1, kHex[fg]));
    }
  }
  s.color(7, 0);
  s.locate(18, 1);
  s.print("CP437 glyphs in columns 1-16, colour pairs (row = background) in columns 21-36.");
  s.locate(25, 1);
  s.print(std::string(79, '\xCD') + "#");  // the last cell, no scroll
}

// Counts the presents on their way to the terminal.
class CountingPresenter : public dos::ScreenPresenter {
 public:
  explicit CountingPresenter(dos::ScreenPresenter& to) : to_(to) {}
  void present(const dos::Screen& screen) override {
    ++presents;
    to_.present(screen);
  }
  void beep() override { to_.beep(); }
  void suspend() override { to_.suspend(); }
  void resume() override { to_.resume(); }
  int presents = 0;

 private:
  dos::ScreenPresenter& to_;
};

// Polls inkey() for the given wall-clock time, the screen changing on every
// poll as a scan's progress line does; the presents a second.
double polling_presents(dos::Keyboard& keys, dos::Screen& screen, CountingPresenter& counter, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  const int before = counter.presents;
  long polls = 0;
  double wall = 0;
  while ((wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) < seconds) {
    keys.inkey();
    screen.locate(19, 1);
    screen.print("polls: " + std::to_string(++polls));
  }
  return wall > 0 ? (counter.presents - before) / wall : 0.0;
}

std::string key_name(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') return "NUL + scan code " + std::to_string(static_cast<unsigned char>(key[1]));
  return "character " + std::to_string(static_cast<unsigned char>(key[0]));
}

// Draws the pattern and replaces this process with the check proper, as a
// program hands over to the next one; with typed_bytes, only once that many
// bytes typed after the hand-over wait on the terminal (10 s at most), and
// mark written when the hand-over is made, so that they are typed while the
// next program starts.
int chain_on_terminal(char** argv, int typed_bytes, const std::string& mark) {
  dos::Screen screen;
  dos::TerminalScreen terminal;
  screen.attach(&terminal);
  draw_pattern(screen);
  screen.present();
  terminal.hand_over_to_next_program();
  if (typed_bytes > 0) {
    std::ofstream(mark) << "handed over\n";
    int waiting = 0;
    for (int tries = 0; tries < 1000 && (ioctl(0, FIONREAD, &waiting) != 0 || waiting < typed_bytes); ++tries) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  std::vector<char*> args;
  for (char** a = argv; *a; ++a) {
    const std::string arg = *a;
    if (arg == "--chain-when-typed" && a[1] && a[2]) a += 2;
    else if (arg != "--chain") args.push_back(*a);
  }
  args.push_back(nullptr);
  execv("/proc/self/exe", args.data());
  terminal.resume();
  return 1;
}

int run_on_terminal(const std::string& result_file, const std::string& pid_file, double idle_seconds) {
  if (!pid_file.empty()) std::ofstream(pid_file) << getpid() << "\n";
  dos::Screen screen;
  dos::TerminalScreen terminal;
  CountingPresenter counter(terminal);
  screen.attach(&counter);
  dos::TerminalKeyboard keys(dos::terminal_byte_source(0), &screen);
  draw_pattern(screen);
  screen.present();
  const double presents = polling_presents(keys, screen, counter, idle_seconds);
  char line[80];
  std::snprintf(line, sizeof line, "inkey() polling: %.1f presents a second. Type keys; q leaves.", presents);
  screen.locate(20, 1);
  screen.print(line);
  if (!result_file.empty()) std::ofstream(result_file) << "presents_per_second " << presents << "\n";
  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', std::filesystem::current_path().string()}}), devices);
  dos::HostCommandInterpreter shell(files, &screen, dos::Config{});
  std::string typed = "typed:";
  for (;;) {
    const std::string key = keys.read_key();
    if (key == "q") break;
    if (key == "s") shell.run_interactive();
    screen.locate(21, 1);
    screen.print(std::string(79, ' '));
    screen.locate(21, 1);
    screen.print("key: " + key_name(key));
    // Every key so far, by its code (an extended key as 0:scan code).
    typed += " " + (key.size() == 2 && key[0] == '\0' ? "0:" + std::to_string(static_cast<unsigned char>(key[1]))
                                                       : std::to_string(static_cast<unsigned char>(key[0])));
    screen.locate(22, 1);
    screen.print(typed.substr(typed.size() > 79 ? typed.size() - 79 : 0));
  }
  return 0;
}

// The terminal colour numbers of a DOS colour.
int terminal_colour(int dos_colour) {
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[dos_colour & 7] + (dos_colour & 8);
}

struct Pen {
  int fg = -1, bg = -1;
};

void apply_sgr(const std::string& params, Pen& pen) {
  std::vector<int> p;
  std::stringstream in(params);
  std::string part;
  while (std::getline(in, part, ';')) p.push_back(part.empty() ? 0 : std::stoi(part));
  if (p.empty()) p.push_back(0);
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) pen = Pen{};
    else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
    else if (v == 39) pen.fg = -1;
    else if (v == 49) pen.bg = -1;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      i += 2;
    }
  }
}

// Every cell of the colour grid in a capture with escapes carries its pair.
int check_colours(const std::string& capture_file) {
  std::ifstream in(capture_file, std::ios::binary);
  std::string line;
  int row = 0, bad = 0;
  Pen pen;
  while (std::getline(in, line) && row < 16) {
    ++row;
    int column = 0;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') apply_sgr(line.substr(i + 2, end - i - 2), pen);
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(line[i]);
      i += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      ++column;
      const int fg = column - kColourColumn, bg = row - 1;
      if (fg < 0 || fg > 15) continue;
      if (pen.fg != terminal_colour(fg) || pen.bg != terminal_colour(bg)) {
        std::cerr << "colour " << fg << " on " << bg << ": terminal shows " << pen.fg << " on " << pen.bg << "\n";
        ++bad;
      }
    }
  }
  if (row < 16) {
    std::cerr << "capture has only " << row << " rows\n";
    return 1;
  }
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string result_file, pid_file;
  double idle_seconds = 1.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--expect") {
      dos::Screen screen;
      draw_pattern(screen);
      std::cout << dos::screen_text(screen);
      return 0;
    }
    if (arg == "--check-colours" && i + 1 < argc) return check_colours(argv[i + 1]);
    if (arg == "--chain") return chain_on_terminal(argv, 0, "");
    if (arg == "--chain-when-typed" && i + 2 < argc) return chain_on_terminal(argv, std::atoi(argv[i + 1]), argv[i + 2]);
    if (arg == "--result" && i + 1 < argc) result_file = argv[++i];
    else if (arg == "--pid-file" && i + 1 < argc) pid_file = argv[++i];
    else if (arg == "--idle-seconds" && i + 1 < argc) idle_seconds = std::atof(argv[++i]);
    else {
      std::cerr << "usage: screen_check [--chain | --chain-when-typed N MARK] [--result FILE] [--pid-file FILE]"
                   " [--idle-seconds S]"
                   " | --expect | --check-colours FILE\n";
      return 2;
    }
  }
  try {
    return run_on_terminal(result_file, pid_file, idle_seconds);
  } catch (const std::exception& e) {
    std::cerr << "screen_check: " << e.what() << "\n";
    return 1;
  }
}
