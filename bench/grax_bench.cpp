// GRAX over a store of 100,000 transactions with items and payments: the
// transaction scan alone, and whole runs of the grand Z and of the receipts
// detail report by scripted keys on the host file table with LPT1 going to
// a file. Each figure is printed beside the floor measured in the same run,
// cat of the files the scan reads (PSBDY, INDEX01, INVENT01), and as its
// ratio to that floor.
#include <benchmark/benchmark.h>

#include "bench/bench_machine.h"
#include "bench/bench_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/statement.h"
#include "platform/temp_folder.h"
#include "printing/printer.h"
#include "reports/grax/grax.h"
#include "reports/grax/totals_scan.h"
#include "shared/basic/formula.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

namespace {

using namespace orv;
using bench::BenchMachine;
using namespace orv::psbdy;

constexpr int kProducts = 150;

// The product of a transaction's item line k, scattered by a fixed hash of
// the line (a 64-bit mix, so the same store every run, every product about as
// often). A store's lines come in no order; products taken in a rotation
// would let the processor's branch predictor learn the index search's
// directions from one line to the next, and the look-up would be timed faster
// than it runs at a counter. A multiplicative hash alone is no better: its
// values step on by an almost constant amount, a rotation again.
int product_of_line(int transaction, int k) {
  uint64_t x = (static_cast<uint64_t>(transaction) * 2 + static_cast<uint64_t>(k)) * 0x9E3779B97F4A7C15u;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93u;
  x ^= x >> 32;
  return static_cast<int>(x % kProducts);
}

// 100,000 transactions, or ORV_GRAX_BENCH_TRANSACTIONS of them (a smaller
// store for runs under valgrind, whose store build is slow).
int transaction_count() {
  static const int count = [] {
    const char* text = std::getenv("ORV_GRAX_BENCH_TRANSACTIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 100000;
  }();
  return count;
}

// The file table the store is written through: StoreBuilder puts its
// records one at a time, and on the host table each put is its own write
// (400,000 of them for PSBDY, some 4 s). This one gathers each file's
// records in memory as they would lie in the file (a record not put reads as
// zero bytes, as on the host) and writes the file in one call as it is
// closed. It takes only what StoreBuilder uses: open of a random file, put,
// get and LOF of what was put, close.
class GatheringFiles final : public dos::FileTable {
 public:
  explicit GatheringFiles(dos::FileTable& host) : host_(host) {}
  void open(int number, std::string_view name, dos::FileMode mode, int record_length) override {
    if (mode != dos::FileMode::kRandom || record_length < 1) refuse();
    close(number);
    open_[number] = {std::string(name), record_length, {}};
  }
  void put(int number, int64_t record, const dos::Record& buffer) override {
    File& file = opened(number);
    if (record < 1) throw dos::Error(dos::kBadRecordNumber, "record " + std::to_string(record));
    const size_t length = static_cast<size_t>(file.record_length);
    const size_t at = static_cast<size_t>(record - 1) * length;
    if (file.image.size() < at + length) file.image.resize(at + length, '\0');
    const std::string& bytes = buffer.bytes();
    std::copy_n(bytes.begin(), std::min(bytes.size(), length), file.image.begin() + static_cast<std::ptrdiff_t>(at));
    std::fill(file.image.begin() + static_cast<std::ptrdiff_t>(at + std::min(bytes.size(), length)),
              file.image.begin() + static_cast<std::ptrdiff_t>(at + length), '\0');
  }
  void close(int number) override {
    const auto found = open_.find(number);
    if (found == open_.end()) return;
    const File file = std::move(found->second);
    open_.erase(found);
    host_.open(number, file.name, dos::FileMode::kBinary);
    if (!file.image.empty()) host_.put_bytes(number, 1, file.image);
    host_.close(number);
  }
  void close_all() override {
    while (!open_.empty()) close(open_.begin()->first);
  }
  bool is_open(int number) const override { return open_.count(number) != 0; }
  int record_length_otherwise(int number) const override { return open_.at(number).record_length; }

  // The index's addition rule reads back what was put.
  void get(int number, int64_t record, dos::Record& buffer) override {
    const File& file = opened(number);
    if (record < 1) throw dos::Error(dos::kBadRecordNumber, "record " + std::to_string(record));
    const size_t length = static_cast<size_t>(file.record_length);
    const size_t at = static_cast<size_t>(record - 1) * length;
    buffer = dos::Record(file.record_length);
    if (at < file.image.size())
      std::copy_n(file.image.begin() + static_cast<std::ptrdiff_t>(at), std::min(length, file.image.size() - at),
                  buffer.bytes().begin());
  }
  int64_t lof(int number) override { return static_cast<int64_t>(opened(number).image.size()); }
  bool eof(int) override { refuse(); }
  void lock(int) override { refuse(); }
  void unlock(int) override { refuse(); }
  std::string get_bytes(int, int64_t, int) override { refuse(); }
  std::string read_bytes(int, int) override { refuse(); }
  void put_bytes(int, int64_t, std::string_view) override { refuse(); }
  void seek(int, int64_t) override { refuse(); }
  int64_t position(int) const override { refuse(); }
  std::string line_input(int) override { refuse(); }
  std::string input_item(int) override { refuse(); }
  void print(int, std::string_view) override { refuse(); }
  int column(int) const override { refuse(); }
  void tab(int, int) override { refuse(); }
  void set_width(int, int) override { refuse(); }
  void hold_output(int) override { refuse(); }
  void release_output(int) override { refuse(); }
  void drop_held_output(int) override { refuse(); }
  void kill(std::string_view) override { refuse(); }
  void rename(std::string_view, std::string_view) override { refuse(); }
  void open_exclusive(int, std::string_view, dos::FileMode, int) override { refuse(); }
  void flush(int) override { refuse(); }
  void replace(std::string_view, std::string_view) override { refuse(); }
  std::string find(std::string_view) override { refuse(); }
  dos::Drives& drives() override { return host_.drives(); }

 private:
  struct File {
    std::string name;
    int record_length = 0;
    std::string image;
  };
  File& opened(int number) { return const_cast<File&>(std::as_const(*this).opened(number)); }
  const File& opened(int number) const {
    const auto found = open_.find(number);
    if (found == open_.end()) throw dos::Error(dos::kBadFileNumber, "file " + std::to_string(number) + " not open");
    return found->second;
  }
  [[noreturn]] static void refuse() {
    throw dos::Error(dos::kInternalError, "the store writer takes only random files put in whole records");
  }
  dos::FileTable& host_;
  std::map<int, File> open_;
};

// The store, written once per process.
class BenchStore {
 public:
  BenchStore() {
    test::StoreBuilder store;
    store.tender(1, "VISA", "4500000001", "110100");
    store.tender(2, "MasterCard", "5100000002", "110200");
    store.cash_bank("101000");
    store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
    store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");
    store.clerk("SMITH", "Jane Smith");
    store.rep("R01", "Ann Rivers");
    store.rep("R02", "Carl Stone");
    for (const char* line : {"HW1", "HW2", "R01"}) store.product_line(line);
    const char* lines[] = {"HW1", "HW2", "R01"};
    for (int p = 0; p < kProducts; ++p)
      store.product("P" + std::to_string(10000 + p), "Product", lines[p % 3],
                    p % 4 == 0 ? test::IndexRun::kB : test::IndexRun::kA);
    const char types[] = {'S', 'S', 'S', 'S', 'R', 'L', 'P', 'C', 'G', 'X'};
    for (int i = 0; i < transaction_count(); ++i) {
      const char type = types[i % 10];
      const int day = 1 + i % 28;
      test::Transaction& t =
          store.transaction(type, std::to_string(100000 + i).substr(1), "9402" + std::string(day < 10 ? "0" : "") + std::to_string(day));
      HDR_CITY_TAX_RATE.set(t.header, 5);
      HDR_CITY_TAX_STATUS.set(t.header, "E");
      HDR_STATE_TAX_RATE.set(t.header, 7);
      HDR_STATE_TAX_STATUS.set(t.header, "E");
      HDR_TIME.set(t.header, std::to_string(10 + i % 12) + ":15:00");
      if (i % 7 == 0) HDR_CUSTOMER.set(t.header, "C00001");
      for (int k = 0; k < 2; ++k) {
        dos::Record& item = t.item("P" + std::to_string(10000 + product_of_line(i, k)), "Product", 1 + k, 4.25);
        ITEM_PRODUCT_LINE.set(item, lines[(i + k) % 3]);
        ITEM_STATE_TAX_FLAG.set(item, "E");
      }
      t.payment(i % 3 == 0 ? TENDER_CODE::FIRST_CARD : TENDER_CODE::CASH, 13.00);
    }
    test::Station station(folder.path());
    GatheringFiles gathering(station.files());
    store.write(gathering);
    // The program's own executable (its text resource) and the programs it
    // hands over to, in the program directory of the runs.
    test::NoDevices none;
    dos::HostFileTable programs(dos::Drives({{'C', ORV_PROGRAM_DIR}}), none);
    programs.open(1, "GRAX0702.EXE", dos::FileMode::kBinary);
    folder.write("GRAX0702.EXE", programs.get_bytes(1, 1, static_cast<int>(programs.lof(1))));
    programs.close(1);
    for (const char* name : {"MENU0702.EXE", "MOTZ0702.EXE", "ORVANTIS.EXE"}) folder.write(name, "stand-in");
  }
  dos::TempFolder folder;
};

BenchStore& bench_store() {
  static BenchStore store;
  return store;
}

// The error handler of the scan alone: a failure ends the run.
class LeavingHandler final : public dos::ErrorHandler {
 public:
  dos::Resume on_error(const dos::Error&, int) override { return dos::Resume::kLeave; }
  void completed(int) override { ++completed_; }

 private:
  int64_t completed_ = 0;
};

// The floor: cat of the scanned files, timed in the same run.
void BM_CatFloor(benchmark::State& state) {
  const std::string folder = bench_store().folder.path();
  const std::vector<std::string> files = {folder + "/PSBDY.RND", folder + "/INDEX01.RND", folder + "/INVENT01.RND"};
  for (auto _ : state) state.SetIterationTime(orv::bench::cat_seconds(files, 1));
}

void BM_TotalsScan(benchmark::State& state) {
  BenchStore& store = bench_store();
  for (auto _ : state) {
    BenchMachine m(store.folder.path(), dos::Date{1994, 2, 28}, 17 * 3600.0);
    SharedBlock block = default_short_block();
    dos::FileTable& files = m.files;
    open_data_file(files, block, 2, "SYSPARAM", 73);
    sysparam::load_division_table(files, 2, block);
    files.close(2);
    open_data_file(files, block, 2, "PSBDY", 128);
    open_data_file(files, block, 3, "INDEX01", 16);
    open_data_file(files, block, 4, "INVENT01", 256);
    const IndexCounts counts = read_index_counts(files, 3, INDEX);
    ScanSelection selection;
    selection.REPORT_DIVISION = "01";
    selection.REPORT_START_DATE = "940201";
    selection.REPORT_END_DATE = "940228";
    selection.RUN_A_COUNT = counts.run_a;
    selection.RUN_B_COUNT = counts.run_b;
    selection.product_line_subtotals = true;
    selection.time_distribution = true;
    selection.password_key = std::string(kDefaultPasswordKey);
    TenderList tenders;
    tenders.TENDER_LABELS = {"", "Cash", "Check", "VISA ", "MasterC ", "Gift", "Cr.Note", "Coupon", "Charge"};
    tenders.CHARGE_TENDER = 8;
    ReportTotals totals;
    static const std::string kNoText;
    // The program's statements with a handler armed, as the program frame
    // arms its own: every completed statement tells it.
    dos::Statements statements;
    LeavingHandler handler;
    statements.arm(&handler);
    TotalsScan scan(m.machine, block, {statements, [](int) -> const std::string& { return kNoText; }}, selection,
                    tenders, totals);
    scan.run(read_body_control(files, 2).body_record_count);
    // The whole of the totals, kept in memory: DoNotOptimize of the one
    // double SUMMARY_TOTALS[1] took its register form under GCC 12 and left
    // another value in it (10,200.00 came back as 3.0E-323).
    benchmark::DoNotOptimize(totals);
  }
}

// A whole run of GRAX's program in process, from its start to its
// hand-over, with the keys of the report; the printout goes to LPT1.OUT.
void run_grax(benchmark::State& state, const std::string& caller, const std::string& keys) {
  BenchStore& store = bench_store();
  const std::string printed = store.folder.path() + "/output/LPT1.OUT";
  for (auto _ : state) {
    // LPT1 appends to its file: each run prints into an empty one, as the
    // first did, not onto the runs before it (12 MB a receipts detail).
    state.PauseTiming();
    std::filesystem::remove(printed);
    state.ResumeTiming();
    BenchMachine m(store.folder.path(), dos::Date{1994, 2, 28}, 17 * 3600.0);
    SharedBlock block = default_short_block();
    block.ACCOUNTING_DATE = "940228";
    block.CALLER_NAME = caller;
    set_form_printer(block, FORM_REPORTS, {5, 1});
    set_form_printer(block, FORM_POS_RECEIPTS, {6, 1});
    m.keys.type(keys);
    Grax grax(m.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { grax.run(); });
    if (ending.kind != dos::Ending::Kind::kHandOver || ending.hand_over.target != "MENU0702")
      state.SkipWithError("the run did not end with the hand-over to the menu");
  }
}

// Division 01, all cashiers and reps, the whole of February.
const std::string kSelection = "01{ENTER}{ENTER}{ENTER}{TAB}020194{TAB}022894";

void BM_GrandZ(benchmark::State& state) { run_grax(state, "MENU0702", kSelection + "{ENTER}{ENTER}100{ENTER}Y{SPACE}"); }
void BM_ReceiptsDetail(benchmark::State& state) { run_grax(state, "PIXO0702", kSelection + "Y{SPACE}"); }

// The console report, then each figure beside the floor of the same run.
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
    GetOutputStream() << "floor: cat of PSBDY, INDEX01 and INVENT01 (" << transaction_count()
                      << " transactions): " << floor->second << " ms\n";
    for (const auto& [name, time] : times_) {
      if (name == floor->first) continue;
      // The receipts detail prints a line per invoice: its goal is 5x.
      const int goal = name == "BM_ReceiptsDetail" ? 5 : 3;
      GetOutputStream() << name << ": " << time << " ms, " << time / floor->second << " x the floor (goal: within "
                        << goal << "x)\n";
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(BM_CatFloor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalsScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrandZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptsDetail)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
