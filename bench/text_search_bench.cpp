// The text search over 20,000 customers in both runs of ARINDEX: a scan of
// every entry with its ARCUSTS record, and the same search again, which uses
// the remembered matches. Each is printed beside the floor, cat of the two
// files measured in the same run, and as the ratio to it.
#include <benchmark/benchmark.h>

#include "bench/bench_store.h"

#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/headless_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"
#include "shared/index/sorted_index.h"
#include "shared/lookup/text_search.h"
#include "tests/support/generated_customers.h"
#include "tests/support/station.h"

namespace {

constexpr int kIndexFile = 3, kMasterFile = 4;

// A store of 20,000 customers and a station that searches it.
struct Store {
  Store() : station(folder.path()) {
    station.files().open(kIndexFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
    station.files().open(kMasterFile, "ARCUSTS.RND", dos::FileMode::kRandom, 350);
    orv::test::write_generated_customers(station.files(), kIndexFile, kMasterFile, 20000);
    counts = orv::read_index_counts(station.files(), kIndexFile, orv::ARINDEX);
    keys.set_poll_limit(100000000);
    block.USER_CODE = "CLERK001";
  }

  // The keys of one search from the form to the list, closed at once. The
  // scan polls for Esc once per entry and would take a key typed ahead, so
  // a scan's keys hold an empty poll for each entry and some to spare; a
  // wait for a key passes those left over.
  void type_search(bool scans) {
    orv::forget_search_values();
    keys.type("SM?TH{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}??1{DOWN}416{F10}Y");
    if (scans) {
      std::string polls;
      for (int i = 0; i < counts.run_a + counts.run_b + 100; ++i) polls += "{NONE}";
      keys.type(polls);
    }
    keys.type("{ENTER}");
  }

  void search() {
    std::string result;
    int16_t file_no = -kIndexFile;
    orv::SPTEXT(io, station.files(), "AR", "", "", counts.run_a, file_no, 6, 0, counts.run_b, kMasterFile, result);
    benchmark::DoNotOptimize(result);
  }

  std::vector<std::string> host_files() const {
    return {folder.path() + "/ARINDEX.RND", folder.path() + "/ARCUSTS.RND"};
  }

  void forget_matches() {
    if (!station.files().find("TEXTAR14.NEW").empty()) station.files().kill("TEXTAR14.NEW");
  }

  dos::TempFolder folder;
  orv::test::Station station;
  orv::IndexCounts counts;
  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  orv::SharedBlock block = orv::default_short_block();
  orv::FieldIo io{screen, keys, block, [] {}};
};

Store& store() {
  static Store s;
  return s;
}

// The floor: cat of ARINDEX and ARCUSTS, timed in the same run.
void BM_CatFloor(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(orv::bench::cat_seconds(store().host_files(), 1));
}
BENCHMARK(BM_CatFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    store().forget_matches();
    store().type_search(true);
    state.ResumeTiming();
    store().search();
  }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_Repeat(benchmark::State& state) {
  store().type_search(true);
  store().search();
  for (auto _ : state) {
    state.PauseTiming();
    store().type_search(false);
    state.ResumeTiming();
    store().search();
  }
}
BENCHMARK(BM_Repeat)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double floor = reporter.times["BM_CatFloor"];
  if (floor > 0) {
    for (const char* name : {"BM_Scan", "BM_Repeat"}) {
      if (reporter.times.count(name) == 0) continue;
      std::cout << name << ": " << reporter.times[name] << " ms, cat of ARINDEX and ARCUSTS " << floor
                << " ms, ratio " << reporter.times[name] / floor << "\n";
    }
  }
  benchmark::Shutdown();
  return 0;
}
