// JEBA over the benchmark store (100,000 transactions of 1996 and 1997):
// the unattended batch run in process from its start to its hand-over to
// the menu, every transaction read with its items (each product found in
// INVENT01) and payments, checked and marked posted. Before each run the
// transaction file is put back unposted (not timed). Beside its floor, cat
// of the files the run reads (PSBDY, INDEX01, INVENT01), measured in the
// same run (the counter "x_floor", the mean run over the best cat;
// "floor_s" the cat in seconds):
//   Batch/AllUnposted   the whole file posted
#include <benchmark/benchmark.h>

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
#include "posting/jeba.h"
#include "shared/block/shared_block.h"
#include "tests/support/host_file.h"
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

struct PostingStore {
  const orv::bench::BenchStore& store = orv::bench::bench_store();
  std::string unposted;  // PSBDY as written, every transaction unposted
  std::vector<std::string> files_read;
  PostingStore() {
    orv::test::Station station(store.folder);
    const std::string program = orv::test::read_host_file(ORV_JEBA_PROGRAM);
    dos::FileTable& files = station.files();
    files.open(1, "JEBA0702.EXE", dos::FileMode::kBinary);
    files.put_bytes(1, 1, program);
    files.close(1);
    files.open(1, "MENU0702.EXE", dos::FileMode::kBinary);
    files.put_bytes(1, 1, "the menu");
    files.close(1);
    unposted = orv::test::read_host_file(store.path("PSBDY"));
    for (const char* name : {"PSBDY", "INDEX01", "INVENT01"}) files_read.push_back(store.path(name));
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
         jeba.outcome().posted > 0;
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
    {
      orv::test::Station station(store.store.folder);
      station.files().open(1, "PSBDY.RND", dos::FileMode::kBinary);
      station.files().put_bytes(1, 1, store.unposted);
      station.files().close(1);
    }
    state.ResumeTiming();
    if (!run_jeba(store, block)) state.SkipWithError("JEBA did not post and hand over to MENU0702");
  }
  state.counters["floor_s"] = floor_seconds;
  state.counters["x_floor"] =
      benchmark::Counter(floor_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BatchPosting)->Name("Batch/AllUnposted")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
