// WINQ over a large store, the program run in process from its start to its
// hand-over to the sales program (every check passed, the sale settings
// read, the sale screen drawn, the profit centre taken with Enter), beside
// its floor, cat of the files it reads, measured in the same run (the counter
// "x_floor", the mean run over the best cat; "floor_s" the cat in seconds):
//   Start/ToTheSalesProgram  100 representatives (sorted by code, given in
//                            reverse), 33 terms, 100 types, five cards and
//                            20,000 customers, the cash customer among the
//                            last ones added (run B of the customer index).
#include <benchmark/benchmark.h>

#include <array>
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
#include "salesfront/winq.h"
#include "shared/block/shared_block.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "tests/support/store_builder.h"

namespace {

using orv::test::IndexRun;

constexpr int kCustomers = 20000;
constexpr int kReps = 100;

std::string numbered(const std::string& prefix, int n, size_t digits) {
  std::string text = std::to_string(n);
  return prefix + std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
}

std::array<dos::Record, 9> form_records(int16_t cpi) {
  std::array<dos::Record, 9> records;
  for (dos::Record& r : records) r = orv::blank_record(orv::sysparam::kRecordLength);
  orv::sysparam::FORM_CPI.set(records[2], cpi);
  orv::sysparam::AUTO_PRINT_AMOUNT.set(records[8], 0);
  return records;
}

// The store: its set-up complete, its lists long.
struct WinqStore {
  dos::TempFolder folder;
  std::vector<std::string> files_read;
  WinqStore() {
    orv::test::StoreBuilder store;
    for (int row = 1; row <= 5; ++row) store.tender(row, "Card " + std::to_string(row), "45000" + std::to_string(row), "110100");
    store.cash_bank("101000");
    store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
    store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk");
    store.form_layout(orv::sysparam::kReceiptLayoutBase, form_records(10));
    store.form_layout(orv::sysparam::kInvoiceLayoutBase, form_records(12));
    for (int k : {1, 6, 7, 8, 9, 12, 13, 14}) store.special_account(k, "1" + std::to_string(k) + "0000");
    store.distribution_rule("???", "400000", "500000");
    for (int n = kReps; n >= 1; --n) store.rep(numbered("", n, 3), "Representative " + std::to_string(n));
    for (int n = 1; n <= 33; ++n) store.term("Term " + std::to_string(n), static_cast<int16_t>(n), 0);
    for (int n = 1; n <= 100; ++n) store.customer_type("Type " + std::to_string(n));
    for (int n = 1; n < kCustomers; ++n)
      store.customer(numbered("C", n, 5), "Customer " + std::to_string(n), n > kCustomers - 150 ? IndexRun::kB : IndexRun::kA);
    store.customer("CASH  ", "Cash customer", IndexRun::kB);
    store.product("NON", "Non-stock item", "NON");
    store.write(folder.path());
    folder.link("WINQ0702.EXE", std::string(ORV_PROGRAM_DIR) + "/WINQ0702.EXE");
    folder.write("LURF0702.EXE", "the sales program");
    for (const char* name : {"PSCC", "GLSPACCT", "SYSPARAM", "ARSALREP", "ARTERM", "ARTYPE", "ARINDEX", "ARCUSTS", "INDEX01"})
      files_read.push_back(folder.path() + "/" + name + ".RND");
  }
};

const WinqStore& winq_store() {
  static const WinqStore store;
  return store;
}

// One run of WINQ as the menu starts it; true when it handed over to the
// sales program.
bool run_winq(const WinqStore& store, orv::SharedBlock block) {
  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', store.folder.path()}}), devices);
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  screen.attach(&presenter);
  dos::ScriptedKeyboard keyboard("{ENTER}");
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control(files);
  dos::Machine machine{files, screen, keyboard, clock, devices, shell, control};
  orv::Winq winq(machine, block);
  const dos::Ending ending = dos::run_in_process([&] { winq.run(); });
  return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == "LURF0702";
}

void BM_StartToTheSalesProgram(benchmark::State& state) {
  const WinqStore& store = winq_store();
  orv::SharedBlock block =
      orv::from_bytes(orv::to_bytes(orv::default_short_block(), orv::BlockForm::kShort), orv::BlockForm::kLong);
  block.CALLER_NAME = "MENU0702";
  block.AR_INTERFACE_FLAG = "Y";
  block.PROFIT_CENTER_CODE = "AA";
  block.DIVISION_COUNT = 2;
  block.DIVISION_TABLE[1] = orv::division_entry("01", "Main Street Store", 7.0f, 8.0f, "AA");
  block.DIVISION_TABLE[2] = orv::division_entry("01", "Main Street Store", 7.0f, 0.0f, "BB");
  const double floor_seconds = orv::bench::cat_seconds(store.files_read);
  for (auto _ : state) {
    if (!run_winq(store, block)) state.SkipWithError("WINQ did not hand over to LURF0702");
  }
  state.counters["floor_s"] = floor_seconds;
  state.counters["x_floor"] =
      benchmark::Counter(floor_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_StartToTheSalesProgram)->Name("Start/ToTheSalesProgram")->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
