// An outside model of the form layout grid as the printer receives it,
// written from the grid's printed layout alone (none of the grid's own code):
// the printer's opening bytes, the pitch string, the three heading lines of
// column numbers, the body with its line numbers, ":" and "." marks, Esc's
// cancel line, the end of the job. Generated grids of every size at every
// pitch, on every printer type and port, are held against it.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "forms/forms_test_support.h"
#include "forms/layout_grid.h"
#include "platform/program_control.h"
#include "printing/print_output.h"
#include "printing/printer.h"
#include "tests/support/golden.h"
#include "tests/support/report_model.h"

namespace orv {
namespace {

namespace model = test::model;

// One grid job: its size and pitch, the report printer's entry, and the
// body poll (from 1) at which Esc is pressed (0: never).
struct GridCase {
  int columns = 80, lines = 66, pitch = 10;
  int type = 5, port = 1;  // type 99: User Defined
  int esc_at = 0;
  int page_length = 66;
};

// The ten strings a User Defined printer is left with by the suite.
model::Controls user_defined_strings(std::mt19937& rng) {
  model::Controls c;
  for (int k = 0; k < 10; ++k) {
    const int n = static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) c.s[k] += static_cast<char>(0x1B + static_cast<int>(rng() % 60));
  }
  return c;
}

char nth_digit(int value, int place) { return std::to_string(value)[static_cast<size_t>(place - 1)]; }
int digits(int value) { return static_cast<int>(std::to_string(value).size()); }

// What the grid prints, byte for byte.
std::string grid_model(const GridCase& g, const model::Controls& ctl, bool screen) {
  model::Printout p;
  if (!screen) p.control(model::job_opening(g.type));
  const std::string on = g.pitch == 12 ? ctl.s[8] : g.pitch == 17 ? ctl.condensed_on() : "";
  const std::string off = g.pitch == 12 ? ctl.s[9] : g.pitch == 17 ? ctl.condensed_off() : "";
  p.control(on);
  int polls = 0;
  const int last_line = g.lines < 2 ? 1 : g.lines;
  for (int n = 1; n <= last_line; ++n) {
    for (int c = 1; c <= g.columns; ++c) {
      const bool fifth = c % 5 == 0;
      char ch = ' ';
      if (n == 1) {
        // each column's last digit; from 10 on, every fifth its first
        ch = fifth && c >= 10 ? nth_digit(c, 1) : static_cast<char>('0' + c % 10);
      } else if (n == 2) {
        if (c == 1) ch = '2';
        else if (fifth) ch = c >= 10 ? nth_digit(c, 2) : ':';
      } else if (n == 3) {
        if (c == 1) ch = '3';
        else if (fifth) ch = c >= 100 ? nth_digit(c, 3) : ':';
      } else {
        if (n % 5 == 0 || n == g.lines) ch = '.';
        if (fifth) ch = ':';
        if (c == 1) ch = static_cast<char>('0' + n % 10);
        if (n % 5 == 0 && c <= 3 && c <= digits(n)) ch = nth_digit(n, c);
        if (++polls == g.esc_at) {
          p.tab(29);
          p.text("- printing cancelled -");
          n = last_line + 1;
          break;
        }
      }
      p.text(std::string(1, ch));
    }
    if (n <= last_line) p.line();
  }
  p.line();
  p.control(off);
  if (!screen) p.control(model::job_end(g.type));
  return p.bytes;
}

std::string describe(const GridCase& g) {
  return std::to_string(g.columns) + " columns x " + std::to_string(g.lines) + " lines at " + std::to_string(g.pitch) +
         " cpi, printer " + std::to_string(g.type) + " on port " + std::to_string(g.port) + ", page length " +
         std::to_string(g.page_length) + ", Esc at poll " + std::to_string(g.esc_at);
}

// The first line where two printouts part, with both versions.
std::string first_difference(const std::string& want, const std::string& got) {
  const std::string a = test::printed_text(want), b = test::printed_text(got);
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return "model:\n" + a.substr(from, 300) + "\nprinted:\n" + b.substr(from, 300);
}

class GridModelTest : public ::testing::Test {
 protected:
  // Runs the grid's questions and print with the answers of g; what the
  // destination received, and whether the job went to the screen-report
  // file.
  std::string run(const GridCase& g, const model::Controls& user_strings, bool& screen) {
    forms::test::FarnMachine f;
    f.m.keys.set_poll_limit(1000000);
    f.block.PAGE_LENGTH = static_cast<int16_t>(g.page_length);
    set_form_printer(f.block, FORM_REPORTS, {static_cast<int16_t>(g.type), static_cast<int16_t>(g.port)});
    if (g.type == 99) set_block_control_strings(f.block, {user_strings.s[0], user_strings.s[1], user_strings.s[2],
                                                          user_strings.s[3], user_strings.s[4], user_strings.s[5],
                                                          user_strings.s[6], user_strings.s[7], user_strings.s[8],
                                                          user_strings.s[9]});
    screen = g.type == PRN_SCREEN;
    const bool unusual = g.lines > 68 || g.columns > 132;
    std::string keys = "Y{TAB}" + std::to_string(g.columns) + "{ENTER}{TAB}" + std::to_string(g.lines) + "{ENTER}{TAB}" +
                       std::to_string(g.pitch) + "{ENTER}" + (unusual ? "Y" : "") + "Y" + (screen ? "" : "{SPACE}");
    if (g.esc_at > 0) {
      for (int k = 1; k < g.esc_at; ++k) keys += "{NONE}";
      keys += "{ESC}";
    }
    f.m.keys.type(keys);
    PrintOutput out{f.m.machine, f.io, f.statements, BlockForm::kShort};
    const dos::Ending ending = dos::run_in_process([&] { forms::layout_grid_job(out, f.messages); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << describe(g) << ": " << ending.failure;
    EXPECT_TRUE(f.handler.seen.empty()) << describe(g) << ": a failure reached the handler";
    EXPECT_EQ(f.m.keys.keys_left(), 0u) << describe(g);
    std::vector<std::string> opens;
    for (const auto& o : f.m.devices.opens()) opens.push_back(o.name + ":" + o.options);
    if (screen) {
      EXPECT_TRUE(opens.empty()) << describe(g);
      return f.m.folder.read("SCREEN.REP");
    }
    const std::string device = model::port_device(g.port);
    // the job's port once, a serial one with the job's line options
    const std::string options = device.starts_with("COM") ? "9600,N,8,1,ASC,CS50000,DS50000,LF" : "";
    EXPECT_EQ(opens, std::vector<std::string>{device + ":" + options}) << describe(g);
    for (const char* other : {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"})
      if (device != other) {
        EXPECT_EQ(f.m.devices.bytes(other), "") << describe(g) << ": printed on " << other;
      }
    return f.m.devices.bytes(device);
  }

  void check(const GridCase& g, const model::Controls& user_strings) {
    bool screen = false;
    const std::string got = run(g, user_strings, screen);
    const int type = g.type == 99 ? PRN_USER_DEFINED : g.type;
    const std::string want = grid_model(g, type == PRN_USER_DEFINED ? user_strings : model::controls_of(type), screen);
    if (got != want) ADD_FAILURE() << describe(g) << "\n" << first_difference(want, got);
  }
};

// The grids the layout names as its own cases, at the edges of the sizes.
TEST_F(GridModelTest, TheEdgeSizesPrintWhatTheModelPrints) {
  const GridCase cases[] = {
      {1, 0, 10, 5, 1}, {1, 1, 12, 5, 1}, {12, 2, 17, 5, 1},    {12, 3, 10, 5, 1},       {20, 12, 12, 8, 2},
      {250, 150, 17, 7, 1}, {132, 68, 12, 2, 5}, {133, 69, 17, 13, 1}, {250, 4, 12, 2, 3}, {104, 105, 10, 6, 1},
  };
  for (const GridCase& g : cases) check(g, {});
}

// Seeded grids: sizes 1-250 x 0-150, the three pitches, every printer type
// (User Defined with strings of its own) on every port, and Esc at a poll
// of the body now and then.
TEST_F(GridModelTest, EveryPrinterPitchAndSizePrintsWhatTheModelPrints) {
  for (unsigned seed = 1; seed <= 240; ++seed) {
    std::mt19937 rng(seed);
    GridCase g;
    const int size = static_cast<int>(rng() % 4);
    g.columns = size == 0 ? 1 + static_cast<int>(rng() % 20) : 1 + static_cast<int>(rng() % 250);
    g.lines = size == 1 ? static_cast<int>(rng() % 6) : static_cast<int>(rng() % 151);
    g.pitch = std::array{10, 12, 17}[rng() % 3];
    g.type = 1 + static_cast<int>(rng() % 16);
    if (g.type == PRN_USER_DEFINED) g.type = 99;
    g.port = 1 + static_cast<int>(rng() % 12);
    g.page_length = 3 + static_cast<int>(rng() % 97);
    const int body = g.lines >= 4 ? (g.lines - 3) * g.columns : 0;
    if (body > 0 && rng() % 3 == 0) g.esc_at = 1 + static_cast<int>(rng() % static_cast<unsigned>(body));
    const model::Controls strings = user_defined_strings(rng);
    check(g, strings);
    if (HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

}  // namespace
}  // namespace orv
