// The platform's costs over the benchmark store, each beside its floor
// measured in the same run and as the ratio to it (the counter "x_floor",
// the best pass over the best run of the floor; "best_s" and "floor_s" are
// the two in seconds):
//   Scan/*           PSBDY read record by record, unlocked and locked; floor:
//                    cat of PSBDY.
//   ScanLookUp       the scan with an SPEBINRY look-up in INDEX01 and an
//                    INVENT01 read per item; floor: cat of the three files.
//   Inkey            inkey() polls at a terminal with nothing typed; floor:
//                    one poll() of the terminal (counter "polls_per_s" too).
//   ScanWhileOtherLocked  the unlocked scan while another station holds
//                    the lock of another file (PSCC) of the folder; floor:
//                    cat of PSBDY.
//   LockPair         a whole-file LOCK and UNLOCK; floor: one lock and unlock
//                    of the host (fcntl) on the same file.
//   Put              PUT of a PSBDY record, under its momentary range lock;
//                    floor: the host's pwrite of the same bytes.
//   Flush            PUT and flush of one record; floor: pwrite and fsync.
//   Replace          a small file written, flushed and put in the place of
//                    another in one step; floor: the same write, fsync and
//                    the host's rename.
//   Chain            a CHAIN from one program to the next (exec, hand-over
//                    file, block read); floor: starting the same executable
//                    and exec-ing it once more, with no hand-over.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "bench/bench_store.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/temp_folder.h"
#include "platform/terminal_keys.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/station.h"

extern char** environ;

namespace {

using orv::bench::bench_store;
using orv::bench::cat_seconds;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs one timed pass per iteration and reports the best pass's ratio to
// the floor (itself the best of its runs), so that other work on a shared
// machine weighs on neither.
template <typename Pass>
void timed(benchmark::State& state, double floor_seconds, Pass pass) {
  double best = 1e300;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    pass();
    const double took = seconds_since(start);
    state.SetIterationTime(took);
    best = std::min(best, took);
  }
  state.counters["floor_s"] = floor_seconds;
  state.counters["best_s"] = best;
  state.counters["x_floor"] = best / floor_seconds;
}

// The best of runs timings of a floor.
template <typename Floor>
double best_of(int runs, Floor floor) {
  double best = 1e300;
  for (int r = 0; r < runs; ++r) {
    const Clock::time_point start = Clock::now();
    floor();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

enum { kPsbdy = 1, kIndex = 2, kInvent = 3 };

void open_store(dos::FileTable& files, bool with_look_up) {
  files.open(kPsbdy, "PSBDY.RND", dos::FileMode::kRandom, orv::kTransactionRecordLength);
  if (!with_look_up) return;
  files.open(kIndex, "INDEX01.RND", dos::FileMode::kRandom, orv::INDEX.record_length);
  files.open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, orv::invent::kRecordLength);
}

void BM_Scan(benchmark::State& state) {
  const bool locked = state.range(0) != 0;
  const auto& store = bench_store();
  const double floor = cat_seconds({store.path("PSBDY")});
  orv::test::Station station(store.folder);
  dos::FileTable& files = station.files();
  open_store(files, false);
  if (locked) files.lock(kPsbdy);
  dos::Record r;
  int64_t headers = 0;
  timed(state, floor, [&] {
    for (int64_t n = 1; n <= store.psbdy_records; ++n) {
      files.get(kPsbdy, n, r);
      headers += orv::psbdy::RECORD_KIND.get(r) == "H";
    }
  });
  benchmark::DoNotOptimize(headers);
  state.SetLabel(locked ? "locked" : "unlocked");
}
BENCHMARK(BM_Scan)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The product look-up of the report scans: the index counts read once, then
// for each item SPEBINRY in run A, in run B when not found there, and the
// INVENT record of the pointer found.
void BM_ScanLookUp(benchmark::State& state) {
  const auto& store = bench_store();
  const double floor = cat_seconds({store.path("PSBDY"), store.path("INDEX01"), store.path("INVENT01")});
  orv::test::Station station(store.folder);
  dos::FileTable& files = station.files();
  open_store(files, true);
  const orv::IndexCounts counts = orv::read_index_counts(files, kIndex, orv::INDEX);
  dos::Record r, product;
  int64_t found = 0;
  timed(state, floor, [&] {
    for (int64_t n = 1; n <= store.psbdy_records; ++n) {
      files.get(kPsbdy, n, r);
      if (orv::psbdy::RECORD_KIND.get(r) != "B") continue;
      std::string code = orv::psbdy::ITEM_PRODUCT.get(r);
      int16_t key_len = 12, data_len = 2, count = counts.run_a, file_no = -kIndex;
      int16_t hit = 0, position = 0, pointer = 0;
      orv::SPEBINRY(files, key_len, data_len, count, file_no, code, hit, position, pointer);
      if (hit == 0) {
        count = counts.run_b;
        file_no = kIndex;
        orv::SPEBINRY(files, key_len, data_len, count, file_no, code, hit, position, pointer);
      }
      if (hit == 0) continue;
      files.get(kInvent, pointer, product);
      ++found;
    }
  });
  if (found == 0) throw std::runtime_error("no product found");
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_ScanLookUp)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A pipe stands for the terminal: nothing is typed on it.
struct Pipe {
  int fd[2];
  Pipe() {
    if (pipe(fd) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    close(fd[0]);
    close(fd[1]);
  }
};

void BM_Inkey(benchmark::State& state) {
  Pipe terminal;
  constexpr int kPolls = 1000000;
  const double floor = 10 * best_of(5, [&] {
    for (int i = 0; i < kPolls / 10; ++i) {
      pollfd p{terminal.fd[0], POLLIN, 0};
      benchmark::DoNotOptimize(::poll(&p, 1, 0));
    }
  });
  dos::TerminalKeyboard keys(dos::terminal_byte_source(terminal.fd[0]), nullptr);
  timed(state, floor, [&] {
    for (int i = 0; i < kPolls; ++i) benchmark::DoNotOptimize(keys.inkey());
  });
  state.counters["polls_per_s"] = benchmark::Counter(kPolls, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Inkey)->UseManualTime()->Unit(benchmark::kMillisecond);

// Another station, here a second file table of this process, holds the
// lock of the tender file throughout.
void BM_ScanWhileOtherLocked(benchmark::State& state) {
  const auto& store = bench_store();
  const double floor = cat_seconds({store.path("PSBDY")});
  orv::test::Station station(store.folder), other(store.folder);
  dos::FileTable& files = station.files();
  open_store(files, false);
  other.files().open(1, "PSCC.RND", dos::FileMode::kRandom, 128);
  other.files().lock(1);
  dos::Record r;
  int64_t headers = 0;
  timed(state, floor, [&] {
    for (int64_t n = 1; n <= store.psbdy_records; ++n) {
      files.get(kPsbdy, n, r);
      headers += orv::psbdy::RECORD_KIND.get(r) == "H";
    }
  });
  benchmark::DoNotOptimize(headers);
}
BENCHMARK(BM_ScanWhileOtherLocked)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A scratch data folder with a host descriptor of its file for the floors.
struct Scratch {
  dos::TempFolder folder;
  orv::test::Station station{folder.path()};
  dos::FileTable& files = station.files();
};

void host_write(int fd, const std::string& bytes, off_t at) {
  if (pwrite(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("pwrite");
}

void BM_Put(benchmark::State& state) {
  constexpr int kPuts = 20000;
  Scratch scratch;
  const std::string bytes(orv::kTransactionRecordLength, 'x');
  scratch.folder.write("FLOOR.RND", "");
  const int fd = ::open((scratch.folder / "FLOOR.RND").c_str(), O_RDWR);
  const double floor = best_of(5, [&] {
    for (int n = 0; n < kPuts; ++n) host_write(fd, bytes, static_cast<off_t>(n % 1000) * orv::kTransactionRecordLength);
  });
  ::close(fd);
  scratch.files.open(1, "PSBDY.RND", dos::FileMode::kRandom, orv::kTransactionRecordLength);
  dos::Record r(orv::kTransactionRecordLength);
  r.assign(bytes);
  timed(state, floor, [&] {
    for (int n = 0; n < kPuts; ++n) scratch.files.put(1, n % 1000 + 1, r);
  });
}
BENCHMARK(BM_Put)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Flush(benchmark::State& state) {
  constexpr int kFlushes = 50;
  Scratch scratch;
  const std::string bytes(orv::kTransactionRecordLength, 'x');
  scratch.folder.write("FLOOR.RND", "");
  const int fd = ::open((scratch.folder / "FLOOR.RND").c_str(), O_RDWR);
  const double floor = best_of(3, [&] {
    for (int n = 0; n < kFlushes; ++n) {
      host_write(fd, bytes, static_cast<off_t>(n) * orv::kTransactionRecordLength);
      if (fsync(fd) != 0) throw std::runtime_error("fsync");
    }
  });
  ::close(fd);
  scratch.files.open(1, "PSJRNL.RND", dos::FileMode::kRandom, orv::kTransactionRecordLength);
  dos::Record r(orv::kTransactionRecordLength);
  r.assign(bytes);
  timed(state, floor, [&] {
    for (int n = 0; n < kFlushes; ++n) {
      scratch.files.put(1, n + 1, r);
      scratch.files.flush(1);
    }
  });
}
BENCHMARK(BM_Flush)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Replace(benchmark::State& state) {
  constexpr int kReplaces = 20;
  Scratch scratch;
  const std::string bytes(64 * 1024, 'x');
  const double floor = best_of(3, [&] {
    for (int n = 0; n < kReplaces; ++n) {
      const std::string from = scratch.folder / "FLOOR.NEW", to = scratch.folder / "FLOOR.RND";
      const int fd = ::open(from.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
      host_write(fd, bytes, 0);
      if (fsync(fd) != 0 || ::close(fd) != 0 || ::rename(from.c_str(), to.c_str()) != 0)
        throw std::runtime_error("fsync and rename");
    }
  });
  timed(state, floor, [&] {
    for (int n = 0; n < kReplaces; ++n) {
      scratch.files.open(1, "PSBDY.NEW", dos::FileMode::kBinary);
      scratch.files.put_bytes(1, 1, bytes);
      scratch.files.close(1);
      scratch.files.replace("PSBDY.NEW", "PSBDY.RND");
    }
  });
}
BENCHMARK(BM_Replace)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LockPair(benchmark::State& state) {
  const auto& store = bench_store();
  constexpr int kPairs = 10000;
  const int fd = ::open(store.path("PSCC").c_str(), O_RDWR);
  const double floor = best_of(5, [&] {
    for (int i = 0; i < kPairs; ++i) {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_len = 1 << 30;
      fcntl(fd, F_OFD_SETLK, &fl);
      fl.l_type = F_UNLCK;
      fcntl(fd, F_OFD_SETLK, &fl);
    }
  });
  ::close(fd);
  orv::test::Station station(store.folder);
  dos::FileTable& files = station.files();
  files.open(1, "PSCC.RND", dos::FileMode::kRandom, 128);
  timed(state, floor, [&] {
    for (int i = 0; i < kPairs; ++i) {
      files.lock(1);
      files.unlock(1);
    }
  });
}
BENCHMARK(BM_LockPair)->UseManualTime()->Unit(benchmark::kMillisecond);

// Starts the program file name of folder as a station starts a program, and
// waits for the whole chain to end.
void start_and_wait(const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name + ".EXE";
  std::string argv0 = name;
  char* argv[] = {argv0.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) throw std::runtime_error("spawn " + name);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(name + " failed");
}

void BM_Chain(benchmark::State& state) {
  dos::TempFolder folder;
  for (const char* name : {"CHNA0702", "CHNB0702", "EXEA0702", "EXEB0702"}) {
    std::filesystem::copy_file(ORV_CHAIN_PROBE, folder / (std::string(name) + ".EXE"));
  }
  folder.write("SYSPASWD.RND", std::string(80, ' '));
  const double floor = best_of(20, [&] { start_and_wait(folder.path(), "EXEA0702"); });
  timed(state, floor, [&] { start_and_wait(folder.path(), "CHNA0702"); });
}
BENCHMARK(BM_Chain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
