// A whole-file lock that no record read or write of another station slips
// past, raced by stations in processes of their own: a holder that locks,
// writes "LOCKED", reads it back, writes "FREE" and unlocks, over and over;
// readers (by GET and by a look at the record in place) that must never see
// "LOCKED"; writers without a lock whose PUT must never land inside the
// holder's lock; savers of a large record that readers must never see half
// written. Each case changes what the stations share:
// the lock presence map on or off, the file reached by a link, the map
// deleted, shortened or replaced from outside while they run.
//
// ORV_RACE_SECONDS, ORV_RACE_READERS and ORV_RACE_WRITERS make a run as long
// and as crowded as a by-hand check wants it; the counts are printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/host_file_table.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

int setting(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

// What the stations count, in memory shared by every process of a run.
struct Tally {
  std::atomic<bool> stop{false};
  std::atomic<long> holder_rounds{0};
  std::atomic<long> reads{0};
  std::atomic<long> reads_refused{0};
  std::atomic<long> reads_through_lock{0};
  std::atomic<long> writes{0};
  std::atomic<long> writes_refused{0};
  std::atomic<long> writes_inside_lock{0};
  std::atomic<long> other_failures{0};
  std::atomic<int> last_failure{0};
};

// The processes of one run, each a station with its own file table; all are
// stopped through the tally and, should one not stop, killed.
class Stations {
 public:
  Stations() {
    void* shared = mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    tally = new (shared) Tally;
  }
  ~Stations() {
    finish();
    munmap(tally, sizeof(Tally));
  }
  Stations(const Stations&) = delete;
  Stations& operator=(const Stations&) = delete;

  void start(const std::string& root, bool trust_map, const std::function<void(HostFileTable&, Tally&)>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      FakeDevices devices;
      HostFileTable station(Drives({{'C', root}}), devices);
      station.use_lock_presence_maps(trust_map);
      try {
        body(station, *tally);
      } catch (const Error& e) {
        tally->other_failures++;
        tally->last_failure = e.number();
      }
      _exit(0);
    }
    pids_.push_back(pid);
  }

  void finish() {
    tally->stop = true;
    for (const pid_t pid : pids_) {
      // Killed only while it is still this test's child: once reaped, its
      // number may already belong to another process.
      int status = 0;
      pid_t ended = 0;
      for (int wait = 0; wait < 500 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++wait) usleep(10'000);
      if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    pids_.clear();
  }

  Tally* tally;

 private:
  std::vector<pid_t> pids_;
};

int error_of(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

constexpr int kRecord = 16;
// The same file read as records of this length too, which go the fast way
// (out of the map, no call): its first record holds the first kRecord bytes.
constexpr int kWideRecord = 128;

Record text_record(const std::string& text) {
  Record r(kRecord);
  r.set_text(1, kRecord, text);
  return r;
}

// The holder: lock, "LOCKED", read back, "FREE", unlock.
void holder(HostFileTable& files, Tally& tally, const std::string& name) {
  files.open(1, name, FileMode::kRandom, kRecord);
  files.open(2, name, FileMode::kRandom, kWideRecord);
  const Record locked = text_record("LOCKED"), free = text_record("FREE");
  Record back, wide;
  while (!tally.stop) {
    if (error_of([&] { files.lock(1); }) != 0) continue;
    files.put(1, 1, locked);
    files.get(1, 1, back);
    files.get(2, 1, wide);
    if (back.bytes() != locked.bytes() || wide.bytes().substr(0, kRecord) != locked.bytes())
      tally.writes_inside_lock++;
    files.put(1, 1, free);
    files.unlock(1);
    tally.holder_rounds++;
  }
}

// Reads by turns as records of kRecord and of kWideRecord bytes, and by a
// look at the first record in place.
void reader(HostFileTable& files, Tally& tally, const std::string& name) {
  files.open(1, name, FileMode::kRandom, kRecord);
  files.open(2, name, FileMode::kRandom, kWideRecord);
  const Record locked = text_record("LOCKED");
  Record narrow, wide;  // each kept at its length, as a scan keeps its buffer
  for (int turn = 0; !tally.stop; turn = (turn + 1) % 3) {
    Record& r = turn == 1 ? wide : narrow;
    bool read = true;
    const int error = error_of([&] {
      if (turn < 2) return files.get(turn + 1, 1, r);
      read = files.look_at_records(1, 1, 2, [&](const char* records) -> int64_t {
        r.bytes().assign(records, kRecord);
        return 1;
      });
    });
    if (!read) continue;
    tally.reads++;
    if (error == kPermissionDenied) {
      tally.reads_refused++;
    } else if (error != 0) {
      tally.other_failures++;
      tally.last_failure = error;
    } else if (r.bytes().substr(0, kRecord) == locked.bytes()) {
      tally.reads_through_lock++;
    }
  }
}

// A writer without a lock puts "FREE" too, so that only a PUT inside the
// holder's lock shows (as the holder reading back something else).
void writer(HostFileTable& files, Tally& tally, const std::string& name) {
  files.open(1, name, FileMode::kRandom, kRecord);
  const Record mine = text_record("WRITER");
  while (!tally.stop) {
    const int error = error_of([&] { files.put(1, 1, mine); });
    tally.writes++;
    if (error == kPermissionDenied) tally.writes_refused++;
    else if (error != 0) {
      tally.other_failures++;
      tally.last_failure = error;
    }
  }
}

enum class Outside { kNothing, kDeleteMap, kShortenMap, kReplaceMap };

struct RaceCase {
  const char* name;
  bool holder_trusts_map = true;
  bool readers_trust_map = true;
  const char* holder_path = "A\\PSBDY.RND";
  const char* reader_path = "A\\PSBDY.RND";  // B\PSBDY.RND is a link to it where a case makes one
  enum class Link { kNone, kSymbolic, kHard } link = Link::kNone;
  Outside outside = Outside::kNothing;
};

void PrintTo(const RaceCase& race, std::ostream* out) { *out << race.name; }

class LockRace : public ::testing::TestWithParam<RaceCase> {};

TEST_P(LockRace, NoReadOrWriteSlipsPastAHeldLock) {
  const RaceCase& k = GetParam();
  const int milliseconds = setting("ORV_RACE_SECONDS", 0) * 1000 + (std::getenv("ORV_RACE_SECONDS") ? 0 : 1200);
  const int readers = setting("ORV_RACE_READERS", 4);
  const int writers = setting("ORV_RACE_WRITERS", 2);
  TempFolder folder;
  folder.write("A/PSBDY.RND", std::string(kWideRecord * 2, ' '));
  folder.write("B/README", "");
  if (k.link == RaceCase::Link::kSymbolic) std::filesystem::create_symlink("../A/PSBDY.RND", folder / "B/PSBDY.RND");
  if (k.link == RaceCase::Link::kHard) std::filesystem::create_hard_link(folder / "A/PSBDY.RND", folder / "B/PSBDY.RND");
  {
    // The map is made as the first station opens the file; a copy of it as
    // it is then stands ready for a restore over it.
    FakeDevices devices;
    HostFileTable first(Drives({{'C', folder.path()}}), devices);
    first.open(1, "A\\PSBDY.RND", FileMode::kRandom, kRecord);
    std::filesystem::copy_file(folder / "A/.ORVLOCKS", folder / "A/ORVLOCKS.BAK");
  }

  Stations run;
  const std::string root = folder.path();
  run.start(root, k.holder_trusts_map, [&](HostFileTable& f, Tally& t) { holder(f, t, k.holder_path); });
  const auto start_readers = [&](int count) {
    for (int i = 0; i < count; ++i)
      run.start(root, k.readers_trust_map, [&](HostFileTable& f, Tally& t) { reader(f, t, k.reader_path); });
  };
  start_readers(readers / 2);
  for (int i = 0; i < writers; ++i)
    run.start(root, k.readers_trust_map, [&](HostFileTable& f, Tally& t) { writer(f, t, k.reader_path); });
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 3));
  const std::string map = folder / "A/.ORVLOCKS";
  if (k.outside == Outside::kDeleteMap) std::filesystem::remove(map);
  if (k.outside == Outside::kShortenMap) std::filesystem::resize_file(map, 100);
  if (k.outside == Outside::kReplaceMap) std::filesystem::rename(folder / "A/ORVLOCKS.BAK", map);
  // Stations that open the file after what was done from outside.
  start_readers(readers - readers / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds - milliseconds / 3));
  // On a crowded machine the holder's short lock windows may all fall while
  // the others wait for a processor: the race goes on, up to ten seconds
  // more, until a read has met the lock and one has passed it.
  const Tally& t = *run.tally;
  for (int extra = 0; extra < 100 && (t.holder_rounds == 0 || t.reads_refused == 0 || t.reads == t.reads_refused);
       ++extra)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  run.finish();

  std::printf("%s: %ld holder rounds; %ld reads, %ld refused, %ld through the lock; %ld writes, %ld refused, %ld "
              "inside the lock; %ld other failures (last %d)\n",
              k.name, t.holder_rounds.load(), t.reads.load(), t.reads_refused.load(), t.reads_through_lock.load(),
              t.writes.load(), t.writes_refused.load(), t.writes_inside_lock.load(), t.other_failures.load(),
              t.last_failure.load());
  EXPECT_EQ(t.reads_through_lock, 0);
  EXPECT_EQ(t.writes_inside_lock, 0);
  EXPECT_EQ(t.other_failures, 0) << "last failure " << t.last_failure;
  // The race was run: the lock was taken, and reads met it and passed it.
  EXPECT_GT(t.holder_rounds, 0);
  EXPECT_GT(t.reads_refused, 0);
  EXPECT_GT(t.reads - t.reads_refused, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockRace,
    ::testing::Values(RaceCase{"MapOn"}, RaceCase{"MapOff", false, false}, RaceCase{"HolderMapOff", false, true},
                      RaceCase{"BySymbolicLink", true, true, "A\\PSBDY.RND", "B\\PSBDY.RND", RaceCase::Link::kSymbolic},
                      RaceCase{"ByHardLink", true, true, "A\\PSBDY.RND", "B\\PSBDY.RND", RaceCase::Link::kHard},
                      RaceCase{"HolderByHardLink", true, true, "B\\PSBDY.RND", "A\\PSBDY.RND", RaceCase::Link::kHard},
                      RaceCase{"MapDeleted", true, true, "A\\PSBDY.RND", "A\\PSBDY.RND", RaceCase::Link::kNone,
                               Outside::kDeleteMap},
                      RaceCase{"MapShortened", true, true, "A\\PSBDY.RND", "A\\PSBDY.RND", RaceCase::Link::kNone,
                               Outside::kShortenMap},
                      RaceCase{"MapReplaced", true, true, "A\\PSBDY.RND", "A\\PSBDY.RND", RaceCase::Link::kNone,
                               Outside::kReplaceMap}),
    [](const ::testing::TestParamInfo<RaceCase>& race) { return std::string(race.param.name); });

// Two savers rewrite one large record (a form layout) under the lock, each
// time every byte the same; readers without a lock must never see two
// savers' bytes in one record.
TEST(LayoutSave, NoReadSeesAHalfSavedRecord) {
  const int milliseconds = setting("ORV_RACE_SECONDS", 0) * 1000 + (std::getenv("ORV_RACE_SECONDS") ? 0 : 1200);
  constexpr int kLayout = 2048;
  TempFolder folder;
  folder.write("PSFORM.RND", std::string(kLayout, 'A'));
  Stations run;
  for (const char mark : {'B', 'C'}) {
    run.start(folder.path(), true, [&, mark](HostFileTable& files, Tally& t) {
      files.open(1, "PSFORM.RND", FileMode::kRandom, kLayout);
      Record layout(kLayout);
      for (long round = 0; !t.stop; ++round) {
        layout.set_text(1, kLayout, std::string(kLayout, round % 2 ? mark : 'A'));
        if (error_of([&] { files.lock(1); }) != 0) continue;
        files.put(1, 1, layout);
        files.unlock(1);
        t.holder_rounds++;
      }
    });
  }
  for (int i = 0; i < setting("ORV_RACE_READERS", 4); ++i) {
    run.start(folder.path(), true, [&](HostFileTable& files, Tally& t) {
      files.open(1, "PSFORM.RND", FileMode::kRandom, kLayout);
      Record r;
      while (!t.stop) {
        const int error = error_of([&] { files.get(1, 1, r); });
        t.reads++;
        if (error != 0) {
          t.reads_refused++;
        } else if (r.bytes().find_first_not_of(r.bytes()[0]) != std::string::npos) {
          t.reads_through_lock++;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  run.finish();
  const Tally& t = *run.tally;
  std::printf("layouts: %ld saves; %ld reads, %ld refused, %ld mixed\n", t.holder_rounds.load(), t.reads.load(),
              t.reads_refused.load(), t.reads_through_lock.load());
  EXPECT_EQ(t.reads_through_lock, 0);
  EXPECT_EQ(t.other_failures, 0);
  EXPECT_GT(t.holder_rounds, 0);
  EXPECT_GT(t.reads - t.reads_refused, 0);
}

// Runs body in a process of its own that has a small file system of its own
// at folder (a user and mount namespace); the exit status is body's, or 99
// where the host gives no such namespace.
int on_small_file_system(const std::string& folder, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(99);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(99);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return 200 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new data folder on a full disk: the map cannot be given its room, so
// there is none (never a signal); reads go the exact way and a lock, which
// other stations could not learn of, is refused with 75. Once there is room
// again, a station that makes the map and locks is met by the first one's
// reads, which take the exact way all along.
TEST(FullDisk, GivesNoMapAndNoSignal) {
  TempFolder folder;
  const int status = on_small_file_system(folder.path(), [&] {
    FakeDevices devices;
    {
      std::ofstream(folder / "PSBDY.RND") << std::string(kRecord * 4, ' ');
      std::ofstream filler(folder / "FILLER");
      const std::string block(4096, 'x');
      for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i) {
      }
    }
    HostFileTable first(Drives({{'C', folder.path()}}), devices);
    Record r;
    if (error_of([&] { first.open(1, "PSBDY.RND", FileMode::kRandom, kRecord); }) != 0) return 1;
    if (error_of([&] { first.get(1, 1, r); }) != 0) return 2;
    if (error_of([&] { first.put(1, 2, r); }) != 0) return 3;
    if (error_of([&] { first.lock(1); }) != kPathFileAccessError) return 4;
    if (std::filesystem::exists(folder / ".ORVLOCKS")) return 5;
    std::filesystem::remove(folder / "FILLER");
    HostFileTable second(Drives({{'C', folder.path()}}), devices);
    second.open(1, "PSBDY.RND", FileMode::kRandom, kRecord);
    if (error_of([&] { second.lock(1); }) != 0) return 6;
    if (error_of([&] { first.get(1, 1, r); }) != kPermissionDenied) return 7;
    second.unlock(1);
    if (error_of([&] { first.get(1, 1, r); }) != 0) return 8;
    return 0;
  });
  if (status == 99) GTEST_SKIP() << "no user and mount namespace here for a small file system";
  EXPECT_EQ(status, 0) << "(200 and up: ended by signal " << status - 200 << ")";
}

}  // namespace
}  // namespace dos
