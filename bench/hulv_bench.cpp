// HULV over the benchmark store (bench/bench_store.h: 100,000 transactions
// with layaways and rentals, linked deposits, cash customers' details and
// unit costs): whole runs of the program in process, from its start to its
// hand-over, by scripted keys on the host file table with LPT1 going to a
// file. The selected transactions of one day, and all transactions with
// cost and margin. Each figure is printed beside the floor measured in the
// same run, cat of the files the report reads (PSBDY, PSHDR, INDEX01,
// INVENT01), as its ratio to that floor, and with the bytes it printed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_machine.h"
#include "bench/bench_store.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/headless_screen.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "printing/printer.h"
#include "reports/hulv/hulv.h"
#include "shared/basic/dates.h"
#include "tests/support/station.h"

namespace {

using namespace orv;
using bench::BenchMachine;

// The store of the run, with HULV's executable (its text resource) and the
// programs it hands over to beside it.
const bench::BenchStore& hulv_store() {
  static const bench::BenchStore& store = [] () -> const bench::BenchStore& {
    const bench::BenchStore& s = bench::bench_store();
    std::filesystem::copy_file(std::string(ORV_PROGRAM_DIR) + "/HULV0702.EXE", s.folder + "/HULV0702.EXE",
                               std::filesystem::copy_options::overwrite_existing);
    // Program files are only read through the file table; the stand-ins are
    // written as the host's files.
    for (const char* name : {"MENU0702.EXE", "MOTZ0702.EXE", "ORVANTIS.EXE"})
      std::ofstream(s.folder + "/" + name, std::ios::binary) << "stand-in";
    return s;
  }();
  return store;
}

// A fiscal year of calendar months as the shared block holds it: a blank,
// then the twelve period ends.
std::string calendar_year(int yy) {
  std::string text = " ";
  for (int month = 1; month <= 12; ++month) text += make_date6(yy, month, month_length(yy, month));
  return text;
}

std::map<std::string, double> printed_bytes;

// The bytes printed by the last run: whatever the output folder holds.
double output_bytes(const std::string& folder) {
  double bytes = 0;
  const std::filesystem::path output = folder + "/output";
  if (std::filesystem::exists(output))
    for (const auto& entry : std::filesystem::directory_iterator(output))
      if (entry.is_regular_file()) bytes += static_cast<double>(entry.file_size());
  return bytes;
}

void run_hulv(benchmark::State& state, const std::string& name, const std::string& keys) {
  const bench::BenchStore& store = hulv_store();
  for (auto _ : state) {
    std::filesystem::remove_all(store.folder + "/output");
    BenchMachine m(store.folder, dos::Date{1996, 2, 17}, 17 * 3600.0);
    SharedBlock block = default_short_block();
    block.ACCOUNTING_DATE = "960217";
    block.FISCAL_LAST_YEAR = calendar_year(95);
    block.FISCAL_THIS_YEAR = calendar_year(96);
    block.FISCAL_NEXT_YEAR = calendar_year(97);
    block.CALLER_NAME = "MENU0702";
    set_form_printer(block, FORM_REPORTS, {5, 1});
    m.keys.type(keys);
    Hulv hulv(m.machine, block);
    dos::Ending ending;
    try {
      ending = dos::run_in_process([&] { hulv.run(); });
    } catch (const dos::ScriptExhausted&) {
      state.SkipWithError(("the keys ran dry at:\n" + dos::screen_text(m.screen)).c_str());
      break;
    }
    if (ending.kind != dos::Ending::Kind::kHandOver || ending.hand_over.target != "MENU0702")
      state.SkipWithError("the run did not end with the hand-over to the menu");
  }
  printed_bytes[name] = output_bytes(store.folder);
}

void BM_CatFloor(benchmark::State& state) {
  const bench::BenchStore& store = hulv_store();
  const std::vector<std::string> files = {store.path("PSBDY"), store.path("PSHDR"), store.path("INDEX01"),
                                          store.path("INVENT01")};
  for (auto _ : state) state.SetIterationTime(bench::cat_seconds(files, 1));
}

// Division 01, all cashiers and reps; the selected transactions of the
// accounting date without cost and margin, or all transactions with them.
void BM_SelectedOneDay(benchmark::State& state) { run_hulv(state, "BM_SelectedOneDay", "01{ENTER}{ENTER}{ENTER}2{ENTER}{ENTER}NY{SPACE}"); }
void BM_AllWithCostAndMargin(benchmark::State& state) { run_hulv(state, "BM_AllWithCostAndMargin", "01{ENTER}{ENTER}{ENTER}1{ENTER}Y{SPACE}"); }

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
    if (floor == times_.end() || floor->second <= 0) return;
    GetOutputStream() << "floor: cat of PSBDY, PSHDR, INDEX01 and INVENT01: " << floor->second << " ms\n";
    for (const auto& [name, time] : times_) {
      if (name == floor->first) continue;
      GetOutputStream() << name << ": " << time << " ms, " << time / floor->second << " x the floor, "
                        << static_cast<long long>(printed_bytes[name]) << " bytes printed"
                        << (name == "BM_SelectedOneDay" ? " (goal: within 3x)" : "") << "\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_CatFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectedOneDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllWithCostAndMargin)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
