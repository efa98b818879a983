// JEBA over a benchmark store of 10,000 transactions (1996): the unattended
// batch run in process from its start to its hand-over to the menu, every
// transaction read with its items (each product found in INVENT01) and
// payments, posted into the ledgers (entries and balances, open items and
// customer sales, product history and commissions) through the journal, and
// marked posted. Before each run the data folder is put back as it was
// written (not timed). Beside its floor, cat of the files the run reads,
// measured in the same run (the counter "x_floor", the mean run over the
// best cat; "floor_s" the cat in seconds; "tx_per_s" the transactions
// posted per second):
//   Batch/TenThousand   the whole file posted
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_store.h"
#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "posting/jeba.h"
#include "shared/block/shared_block.h"
#include "tests/support/station.h"

namespace {

// A fiscal year of calendar months of year yy: a leading blank, then the
// last day of each month as yymmdd.
std::string calendar_year(int yy) {
  static const char* const kMonthEnds[] = {"0131", "0228", "0331", "0430", "0531", "0630",
                                           "0731", "0831", "0930", "1031", "1130", "1231"};
  std::string text = " ";
  for (const char* end : kMonthEnds) text += std::to_string(yy) + end;
  if (yy % 4 == 0) text.replace(1 + 6 + 2, 4, "0229");
  return text;
}

// The transactions of the store the run posts.
constexpr int kTransactions = 10000;

struct PostingStore {
  dos::TempFolder folder;
  orv::bench::BenchStore store = orv::bench::write_bench_store(folder.path(), {kTransactions, 5000, 1996});
  std::map<std::string, std::string> written;  // every file of the folder as written
  std::vector<std::string> files_read;
  PostingStore() {
    folder.link("JEBA0702.EXE", ORV_JEBA_PROGRAM);
    folder.write("MENU0702.EXE", "the menu");
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      written[entry.path().filename().string()] = folder.read(entry.path().filename().string());
    for (const char* name : {"PSBDY", "PSHDR", "INDEX01", "INVENT01", "GLINDEX", "GLACCTS", "GLBUDGET", "GLSPACCT",
                             "ARINDEX", "ARCUSTS", "ARSALREP", "PSCC"})
      files_read.push_back(store.path(name));
  }
  // The folder as it was written: the files the last run made removed.
  void restore() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      if (!written.contains(entry.path().filename().string())) std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : written) folder.write(name, bytes);
  }
};

const PostingStore& posting_store() {
  static const PostingStore store;
  return store;
}

bool run_jeba(const PostingStore& store, orv::SharedBlock block) {
  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', store.store.folder}}), devices);
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  screen.attach(&presenter);
  dos::ScriptedKeyboard keyboard;
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control(files);
  dos::Machine machine{files, screen, keyboard, clock, devices, shell, control};
  orv::Jeba jeba(machine, block);
  const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
  return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == "MENU0702" &&
         jeba.outcome().posted == kTransactions;
}

void BM_BatchPosting(benchmark::State& state) {
  const PostingStore& store = posting_store();
  orv::SharedBlock block =
      orv::from_bytes(orv::to_bytes(orv::default_short_block(), orv::BlockForm::kShort), orv::BlockForm::kLong);
  block.CALLER_NAME = "ORVANTIS";
  block.RUN_MODE = "AUTO";
  block.FISCAL_LAST_YEAR = calendar_year(96);
  block.FISCAL_THIS_YEAR = calendar_year(97);
  block.FISCAL_NEXT_YEAR = calendar_year(98);
  const double floor_seconds = orv::bench::cat_seconds(store.files_read);
  for (auto _ : state) {
    state.PauseTiming();
    store.restore();
    state.ResumeTiming();
    if (!run_jeba(store, block)) state.SkipWithError("JEBA did not post every transaction and hand over to MENU0702");
  }
  state.counters["tx_per_s"] = benchmark::Counter(kTransactions, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["floor_s"] = floor_seconds;
  state.counters["x_floor"] =
      benchmark::Counter(floor_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BatchPosting)->Name("Batch/TenThousand")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
