// Printing receipts: every transaction of a store of 10,000 printed in turn
// on the standard receipt to the screen-report file, against the floor of one
// unlocked pass reading each of their PSBDY records. Figures: receipts per
// second, and the ratio of the print pass's time to the scan's, both
// measured in the same run.
#include <benchmark/benchmark.h>

#include "platform/clock.h"
#include "reprint/print/print_test_support.h"

namespace orv::reprint {
namespace {

constexpr int kTransactions = 10000;

struct Store {
  Store() {
    orv::test::standard_store(f.store);
    for (int t = 1; t <= kTransactions; ++t) {
      orv::test::Transaction& tr = f.store.transaction('S', std::to_string(1000 + t), "961230");
      tr.item("WIDGET", "Widget, blue", 2, 9.99);
      tr.item("GADGET", "Gadget, large", 1, 50.00);
      tr.payment(TENDER_CODE::CASH, 69.98);
      headers.push_back(f.store.header_record_of(tr));
    }
    f.printer_type(PRN_SCREEN);
    f.write(&f.receipt, &f.invoice);
  }
  test::PrintFixture f;
  std::vector<int32_t> headers;
};

void BM_ReceiptsToAFile(benchmark::State& state) {
  Store store;
  dos::HostClock clock;
  double scan = 0, print = 0;
  for (auto _ : state) {
    const double start = clock.seconds_since_midnight();
    dos::Record r(128);
    const int64_t records = store.f.m.files.lof(kPsbdyFile) / 128;
    for (int64_t n = 1; n <= records; ++n) store.f.m.files.get(kPsbdyFile, n, r);
    benchmark::DoNotOptimize(r);
    const double scanned = clock.seconds_since_midnight();
    for (int32_t h : store.headers) store.f.print_record(h, 0);
    const double printed = clock.seconds_since_midnight();
    scan += scanned - start;
    print += printed - scanned;
    state.SetIterationTime(printed - scanned);
  }
  state.counters["receipts_per_second"] = benchmark::Counter(static_cast<double>(kTransactions) * state.iterations() / print);
  state.counters["scan_seconds"] = scan / static_cast<double>(state.iterations());
  state.counters["print_to_scan_ratio"] = print / scan;
}
BENCHMARK(BM_ReceiptsToAFile)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv::reprint

BENCHMARK_MAIN();
