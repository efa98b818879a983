// FARN's largest form layout grid, 250 columns by 150 lines at 17
// characters per inch: a whole run of the program in process from its menu
// through the questions and the "Ready" prompt to the end of the print, on
// the host file table with LPT1 going to a file. Each of the 37,500
// characters is its own statement after a poll of the keyboard, so the
// figure shows what that costs beside the floor measured in the same run:
// cat of the printed file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_store.h"
#include "forms/farn.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "printing/printer.h"
#include "tests/support/host_file.h"

namespace {

using namespace orv;
using bench::BenchMachine;

// The program directory of the runs: FARN's executable (its resource read
// as file 98) beside the stand-ins it may hand over to.
struct GridFolder {
  GridFolder() {
    folder.link("FARN0702.EXE", std::string(ORV_PROGRAM_DIR) + "/FARN0702.EXE");
    for (const char* name : {"MENU0702.EXE", "MOTZ0702.EXE", "ORVANTIS.EXE"}) folder.write(name, "stand-in");
  }
  std::string printed_file() const { return folder.path() + "/output/LPT1.OUT"; }
  dos::TempFolder folder;
};

GridFolder& grid_folder() {
  static GridFolder folder;
  return folder;
}

// One grid from the menu's first item; the run ends when the menu is back
// and waits for a key that the script does not hold.
void print_grid() {
  GridFolder& g = grid_folder();
  std::filesystem::remove(g.printed_file());  // LPT1 appends to its file
  BenchMachine m(g.folder.path(), dos::Date{1996, 12, 6}, 10 * 3600.0);
  SharedBlock block = default_short_block();
  block.CALLER_NAME = "MENU0702";
  block.USER_LEVEL = "9";
  set_form_printer(block, FORM_REPORTS, {PRN_EPSON, 1});
  m.keys.type("1Y{TAB}250{ENTER}{TAB}150{ENTER}{TAB}17{ENTER}YY{SPACE}");
  Farn farn(m.machine, block);
  try {
    dos::run_in_process([&] { farn.run(); });
  } catch (const dos::ScriptExhausted&) {
    // back at the menu
  }
}

void BM_GridPrint(benchmark::State& state) {
  for (auto _ : state) print_grid();
  const std::string printed = test::read_host_file(grid_folder().printed_file());
  if (printed.size() < 250 * 150) state.SkipWithError("the grid was not printed whole");
  state.counters["bytes"] = static_cast<double>(printed.size());
}

// The floor: cat of the printed grid, timed in the same run.
void BM_CatFloor(benchmark::State& state) {
  print_grid();
  for (auto _ : state) state.SetIterationTime(orv::bench::cat_seconds({grid_folder().printed_file()}, 1));
}

// The console report, then the grid beside the floor of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto floor = times_.find("BM_CatFloor");
    const auto grid = times_.find("BM_GridPrint");
    if (floor == times_.end() || grid == times_.end() || floor->second <= 0) return;
    GetOutputStream() << "floor: cat of the printed grid: " << floor->second << " ms\n"
                      << "BM_GridPrint: " << grid->second << " ms, " << grid->second / floor->second
                      << " x the floor\n";
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_CatFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPrint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
