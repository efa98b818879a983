// The invoice look-up of TOVY over the benchmark store, the program run in
// process from its start to its hand-over with the keys typed in advance,
// each figure beside its floor, cat of PSBDY, measured in the same run (the
// counter "x_floor", the mean run over the best cat, which the benchmark
// library prints with an "s" as the quotient of two times; "floor_s" the cat
// in seconds):
//   LookUp/NotOnFile      a number no invoice has: the walk over every header
//                         of the file, "Invoice not found.", then F10;
//   LookUp/BeforeTheLast  the invoice before the last, found by the same walk
//                         from the first record; Enter answers.
// The print of the invoice found is left out (its own benchmark measures it):
// the look-up is what is timed here.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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
#include "reprint/tovy.h"
#include "shared/block/shared_block.h"
#include "store/transaction_layouts.h"
#include "tests/support/station.h"

namespace {

// TOVY's program file and the sales program's beside the store's data
// files, drive C being the store's folder.
const orv::bench::BenchStore& store_with_programs() {
  const orv::bench::BenchStore& store = orv::bench::bench_store();
  // Program files are only read through the file table; they are placed as
  // the host's files.
  static const bool placed = [&] {
    std::filesystem::copy_file(std::string(ORV_PROGRAM_DIR) + "/TOVY0702.EXE", store.folder + "/TOVY0702.EXE",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(store.folder + "/LURF0702.EXE", std::ios::binary) << "the sales program";
    return true;
  }();
  (void)placed;
  return store;
}

// The invoice number of the last header but one of PSBDY, read backwards.
std::string invoice_before_the_last(const orv::bench::BenchStore& store) {
  orv::test::Station station(store.folder);
  dos::FileTable& files = station.files();
  files.open(1, "PSBDY.RND", dos::FileMode::kRandom, orv::kTransactionRecordLength);
  dos::Record record(orv::kTransactionRecordLength);
  int headers = 0;
  for (int64_t r = store.psbdy_records; r >= 2; --r) {
    files.get(1, r, record);
    if (orv::psbdy::RECORD_KIND.get(record) == "H" && ++headers == 2) return orv::psbdy::HDR_INVOICE_NO.get(record);
  }
  return "";
}

// One run of TOVY from the menu with keys typed in advance; true when it
// ended by handing over to the sales program.
bool run_look_up(const orv::bench::BenchStore& store, const std::string& keys) {
  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', store.folder}}), devices);
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  screen.attach(&presenter);
  dos::ScriptedKeyboard keyboard(keys);
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control(files);
  dos::Machine machine{files, screen, keyboard, clock, devices, shell, control};
  orv::SharedBlock block = orv::default_short_block();
  block.CALLER_NAME = "MENU0702";
  orv::PrintRoutines routines;
  routines.prepare_and_print = [](orv::reprint::PrintRun&) {};
  orv::Tovy tovy(machine, block, routines);
  const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
  return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == "LURF0702";
}

void look_up(benchmark::State& state, const std::string& keys) {
  const orv::bench::BenchStore& store = store_with_programs();
  const double floor_seconds = orv::bench::cat_seconds({store.path("PSBDY")});
  for (auto _ : state) {
    if (!run_look_up(store, keys)) state.SkipWithError("the look-up did not hand over to LURF0702");
  }
  state.counters["floor_s"] = floor_seconds;
  // The time of one run over the floor: the counter's value times the
  // iterations, inverted over the elapsed time.
  state.counters["x_floor"] =
      benchmark::Counter(floor_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LookUpNotOnFile(benchmark::State& state) { look_up(state, "{TAB}ZZZZZZ{ENTER} {F10}"); }
void BM_LookUpBeforeTheLast(benchmark::State& state) {
  look_up(state, "{TAB}" + invoice_before_the_last(store_with_programs()) + "{ENTER}");
}

}  // namespace

BENCHMARK(BM_LookUpNotOnFile)->Name("LookUp/NotOnFile")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LookUpBeforeTheLast)->Name("LookUp/BeforeTheLast")->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
