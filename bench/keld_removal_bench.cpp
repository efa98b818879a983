// KELD's removal of posted invoices over a store of 200,000 PSBDY records
// with posted and open transactions and cash-customer details in PSHDR, the
// program run in process from its start with the entry code SALK to its
// hand-over to MENU (the cut-off typed in advance), beside its floor: cat of
// PSBDY and PSHDR, measured in the same run (the counter "x_floor"; "floor_s"
// the cat in seconds). The files are put back as they were before each run,
// untimed.
#include <benchmark/benchmark.h>

#include <string>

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
#include "shared/block/shared_block.h"
#include "tests/support/posted_store.h"
#include "utilities/keld/keld.h"

namespace {

constexpr int kBodyRecords = 200000;

// The store: transactions generated until PSBDY holds 200,000 records, with
// KELD's program file and the menu's beside them.
struct RemovalStore {
  dos::TempFolder folder;
  orv::test::PostedStore files;
  RemovalStore() {
    // About four and a half records a transaction.
    int transactions = kBodyRecords * 2 / 9;
    for (;;) {
      files = orv::test::posted_store(transactions, 2027);
      const int64_t records = static_cast<int64_t>(files.body.size() / 128);
      if (records >= kBodyRecords) break;
      transactions += static_cast<int>((kBodyRecords - records) / 4) + 1;
    }
    folder.link("KELD0702.EXE", std::string(ORV_PROGRAM_DIR) + "/KELD0702.EXE");
    folder.write("MENU0702.EXE", "the menu");
    put_back();
  }
  void put_back() const { orv::test::write_posted_store(folder.path(), files); }
};

const RemovalStore& removal_store() {
  static const RemovalStore store;
  return store;
}

bool run_removal(const RemovalStore& store) {
  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', store.folder.path()}}), devices);
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  screen.attach(&presenter);
  dos::ScriptedKeyboard keyboard("{ENTER}Y");
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control(files);
  dos::Machine machine{files, screen, keyboard, clock, devices, shell, control};
  orv::SharedBlock block = orv::default_short_block();
  block.CALLER_NAME = "SALK0702";
  block.ACCOUNTING_DATE = "961120";
  orv::Keld keld(machine, block);
  const dos::Ending ending = dos::run_in_process([&] { keld.run(); });
  return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == "MENU0702";
}

void BM_Removal(benchmark::State& state) {
  const RemovalStore& store = removal_store();
  const double floor_seconds =
      orv::bench::cat_seconds({store.folder / "PSBDY.RND", store.folder / "PSHDR.RND"});
  for (auto _ : state) {
    state.PauseTiming();
    store.put_back();
    state.ResumeTiming();
    if (!run_removal(store)) state.SkipWithError("the removal did not hand over to MENU0702");
  }
  state.counters["records"] = static_cast<double>(store.files.body.size() / 128 - 1);
  state.counters["floor_s"] = floor_seconds;
  state.counters["x_floor"] =
      benchmark::Counter(floor_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Removal)->Name("Removal/200000Records")->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
