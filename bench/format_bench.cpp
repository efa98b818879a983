// The formatting that runs once per record or invoice in the scans and
// reports: print templates of record numbers and amounts, the progress
// line's LOCATE and PRINT, FNROUND and VAL. Each figure is printed beside a
// floor doing the nearest plain C++ work on the same values in the same run
// (snprintf of the number, a copy of the same bytes, the rounding formula
// written inline, strtod of the same text) and as the ratio to it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"

namespace {

using orv::print_using;

constexpr int kValues = 1024;

// Record numbers as a scan counts them, and amounts in cents of every size
// up to the fields' width, a quarter of them negative.
const std::vector<int32_t>& record_numbers() {
  static const std::vector<int32_t> v = [] {
    std::vector<int32_t> out;
    for (int i = 0; i < kValues; ++i) out.push_back(1 + i * 97);
    return out;
  }();
  return v;
}

const std::vector<double>& amounts() {
  static const std::vector<double> v = [] {
    std::vector<double> out;
    uint32_t x = 12345;
    for (int i = 0; i < kValues; ++i) {
      x = x * 1103515245u + 12345u;
      const double cents = static_cast<double>((x >> 8) % 9999999);
      out.push_back((i % 4 == 3 ? -cents : cents) / 100.0);
    }
    return out;
  }();
  return v;
}

const std::vector<std::string>& amount_texts() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    char buf[32];
    for (double a : amounts()) {
      std::snprintf(buf, sizeof buf, "%9.2f", a);
      out.emplace_back(buf);
    }
    return out;
  }();
  return v;
}

template <typename Each>
void per_value(benchmark::State& state, size_t count, Each each) {
  for (auto _ : state)
    for (size_t i = 0; i < count; ++i) each(i);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_SnprintfWholeFloor(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6d", record_numbers()[i]);
    std::string s(buf);
    benchmark::DoNotOptimize(s);
  });
}

void BM_RecordNumber(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    std::string s = print_using("######", {record_numbers()[i]});
    benchmark::DoNotOptimize(s);
  });
}

void BM_SnprintfAmountFloor(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.2f ", amounts()[i]);
    std::string s(buf);
    benchmark::DoNotOptimize(s);
  });
}

void BM_Amount(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    std::string s = print_using("#####.## ", {amounts()[i]});
    benchmark::DoNotOptimize(s);
  });
}

void BM_GroupedAmount(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    std::string s = print_using("###,###.## ", {amounts()[i]});
    benchmark::DoNotOptimize(s);
  });
}

// The progress line: a copy of the six characters and their attributes.
void BM_CopyProgressFloor(benchmark::State& state) {
  unsigned char cells[12];
  per_value(state, kValues, [&](size_t i) {
    const char* text = i % 2 ? "  1234" : "  5678";
    for (int k = 0; k < 6; ++k) {
      cells[2 * k] = static_cast<unsigned char>(text[k]);
      cells[2 * k + 1] = 0x07;
    }
    benchmark::DoNotOptimize(cells);
  });
}

void BM_ScreenProgress(benchmark::State& state) {
  dos::Screen screen;
  per_value(state, kValues, [&](size_t i) {
    screen.locate(23, 39);
    screen.print(i % 2 ? "  1234" : "  5678");
    benchmark::ClobberMemory();
  });
}

// The whole progress line as a scan writes it for every record: LOCATE, then
// PRINT of the record number in its template.
[[gnu::noinline]] void show_progress(dos::Screen& screen, int32_t record) {
  screen.locate(23, 39);
  screen.print(print_using("######", {record}));
}

void BM_ProgressLine(benchmark::State& state) {
  dos::Screen screen;
  per_value(state, kValues, [&](size_t i) {
    show_progress(screen, record_numbers()[i]);
    benchmark::ClobberMemory();
  });
}

// A receipts detail line's date: FNDATFMT of the stored date, padded to 8.
void BM_DetailDate(benchmark::State& state) {
  orv::SharedBlock block = orv::default_short_block();
  const char* dates[] = {"940201", "941231", "950615", "991128"};
  per_value(state, kValues, [&](size_t i) {
    std::string s = orv::FNPAD(orv::FNDATFMT(block, dates[i % 4]), 8);
    benchmark::DoNotOptimize(s);
  });
}

void BM_RoundFloor(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    const double v = amounts()[i] * 1.07;
    double r = std::copysign(std::trunc(std::fabs(v) * 100 + 0.5) / 100, v);
    benchmark::DoNotOptimize(r);
  });
}

void BM_FNROUND(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    double r = orv::FNROUND(amounts()[i] * 1.07, 2);
    benchmark::DoNotOptimize(r);
  });
}

void BM_StrtodFloor(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    double r = std::strtod(amount_texts()[i].c_str(), nullptr);
    benchmark::DoNotOptimize(r);
  });
}

void BM_BasicVal(benchmark::State& state) {
  per_value(state, kValues, [](size_t i) {
    double r = orv::basic_val(amount_texts()[i]);
    benchmark::DoNotOptimize(r);
  });
}

// Each figure (time per value) beside its floor and as the ratio to it.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        per_value_[run.run_name.function_name] = run.GetAdjustedRealTime() / kValues;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::map<std::string, std::string> floors = {
        {"BM_RecordNumber", "BM_SnprintfWholeFloor"}, {"BM_Amount", "BM_SnprintfAmountFloor"},
        {"BM_GroupedAmount", "BM_SnprintfAmountFloor"}, {"BM_ScreenProgress", "BM_CopyProgressFloor"},
        {"BM_ProgressLine", "BM_CopyProgressFloor"},
        {"BM_FNROUND", "BM_RoundFloor"}, {"BM_BasicVal", "BM_StrtodFloor"}};
    for (const auto& [name, floor] : floors) {
      const auto t = per_value_.find(name), f = per_value_.find(floor);
      if (t == per_value_.end() || f == per_value_.end() || f->second <= 0) continue;
      GetOutputStream() << name << ": " << t->second << " ns per value, floor " << floor << " " << f->second
                        << " ns, " << t->second / f->second << " x the floor\n";
    }
  }

 private:
  std::map<std::string, double> per_value_;
};

}  // namespace

BENCHMARK(BM_SnprintfWholeFloor);
BENCHMARK(BM_RecordNumber);
BENCHMARK(BM_SnprintfAmountFloor);
BENCHMARK(BM_Amount);
BENCHMARK(BM_GroupedAmount);
BENCHMARK(BM_CopyProgressFloor);
BENCHMARK(BM_ScreenProgress);
BENCHMARK(BM_ProgressLine);
BENCHMARK(BM_DetailDate);
BENCHMARK(BM_RoundFloor);
BENCHMARK(BM_FNROUND);
BENCHMARK(BM_StrtodFloor);
BENCHMARK(BM_BasicVal);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
