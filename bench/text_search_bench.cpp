// The text search over 20,000 customers in both runs of ARINDEX: a scan of
// every entry with its ARCUSTS record, and the same search again, which uses
// the remembered matches. Each is printed beside the floor of reading the two
// files whole (as cat does), measured in the same run, and as the ratio to it.
#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>

#include "platform/file_table.h"
#include "platform/headless_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "shared/field_io.h"
#include "shared/shared_block.h"
#include "shared/sorted_index.h"
#include "shared/text_search.h"
#include "tests/support/generated_customers.h"
#include "tests/support/station.h"

namespace {

constexpr int kIndexFile = 3, kMasterFile = 4, kReadFile = 5;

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

  // One search from the form to the list, closed at once.
  void search() {
    orv::forget_search_values();
    keys.type("SM?TH{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}??1{DOWN}416{F10}Y");
    bool closed = false;
    keys.on_read([&] {
      if (!closed && screen.row_text(4).substr(7, 6) == " Code ") {
        closed = true;
        keys.type("{ENTER}");
      }
    });
    std::string result;
    int16_t file_no = -kIndexFile;
    orv::SPTEXT(io, station.files(), "AR", "", "", counts.run_a, file_no, 6, 0, counts.run_b, kMasterFile, result);
    benchmark::DoNotOptimize(result);
  }

  // Reads both files whole, as cat does.
  size_t cat() {
    size_t bytes = 0;
    for (const char* name : {"ARINDEX.RND", "ARCUSTS.RND"}) {
      station.files().open(kReadFile, name, dos::FileMode::kBinary);
      const int64_t size = station.files().lof(kReadFile);
      for (int64_t at = 1; at <= size; at += 65536)
        bytes += station.files().get_bytes(kReadFile, at, static_cast<int>(std::min<int64_t>(65536, size - at + 1))).size();
      station.files().close(kReadFile);
    }
    return bytes;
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

void BM_CatFloor(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(store().cat());
}
BENCHMARK(BM_CatFloor)->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    store().forget_matches();
    state.ResumeTiming();
    store().search();
  }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_Repeat(benchmark::State& state) {
  store().search();
  for (auto _ : state) store().search();
}
BENCHMARK(BM_Repeat)->Unit(benchmark::kMillisecond);

// Prints the usual table and keeps each benchmark's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times[run.benchmark_name()] = run.GetAdjustedRealTime();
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
