// Stations in processes of their own over one data folder: an exclusive
// open, the flush and the replace in one step, met from outside as another
// computer of the store would meet them, and killed where a crash would
// stop them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/host_file_table.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

int error_of(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// A station in a process of its own, told what to do one order (a byte) at
// a time; it answers each with the DOS error number the order met (0 when
// it went through) and lives until it is killed or told 'q'.
class StationProcess {
 public:
  using Orders = std::function<void(HostFileTable&, char)>;
  StationProcess(const std::string& folder, const Orders& orders) {
    if (pipe(orders_) != 0 || pipe(answers_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    FakeDevices devices;
    HostFileTable station(Drives({{'C', folder}}), devices);
    char order;
    while (read(orders_[0], &order, 1) == 1 && order != 'q') {
      const char answer = static_cast<char>(error_of([&] { orders(station, order); }));
      if (write(answers_[1], &answer, 1) != 1) break;
    }
    _exit(0);
  }
  ~StationProcess() {
    if (pid_ > 0) kill_it();
    for (int fd : {orders_[0], orders_[1], answers_[0], answers_[1]}) close(fd);
  }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  int tell(char order) {
    char answer = -1;
    if (write(orders_[1], &order, 1) != 1 || read(answers_[0], &answer, 1) != 1) return -1;
    return answer;
  }
  void kill_it() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  int orders_[2] = {-1, -1};
  int answers_[2] = {-1, -1};
  pid_t pid_ = 0;
};

class FileSharingTest : public ::testing::Test {
 protected:
  Drives drives() { return Drives({{'C', folder.path()}}); }
  TempFolder folder;
  FakeDevices devices;
  HostFileTable files{drives(), devices};
};

// The other station's orders: 'x' open PSBDY.RND exclusively as #1, 'b' the
// same in binary, 'o' open it shared as #1, 'c' close #1.
void sharing_orders(HostFileTable& station, char order) {
  if (order == 'x') station.open_exclusive(1, "PSBDY.RND", FileMode::kRandom, 8);
  if (order == 'b') station.open_exclusive(1, "PSBDY.RND", FileMode::kBinary);
  if (order == 'o') station.open(1, "PSBDY.RND", FileMode::kRandom, 8);
  if (order == 'c') station.close(1);
}

TEST_F(FileSharingTest, AnExclusiveOpenShutsOutEveryOtherStationBothWays) {
  folder.write("PSBDY.RND", "12345678");
  StationProcess other(folder.path(), sharing_orders);
  // Held by the other process: every open here fails with 75, until it
  // closes the file or is killed.
  const struct {
    const char* what;
    std::function<void()> open;
  } opens[] = {
      {"random", [&] { files.open(2, "PSBDY.RND", FileMode::kRandom, 8); }},
      {"binary", [&] { files.open(2, "PSBDY.RND", FileMode::kBinary); }},
      {"input", [&] { files.open(2, "PSBDY.RND", FileMode::kInput); }},
      {"append", [&] { files.open(2, "PSBDY.RND", FileMode::kAppend); }},
      {"exclusive", [&] { files.open_exclusive(2, "PSBDY.RND", FileMode::kRandom, 8); }},
  };
  for (const char held : {'x', 'b'}) {
    ASSERT_EQ(other.tell(held), 0);
    for (const auto& o : opens) EXPECT_EQ(error_of(o.open), kPathFileAccessError) << o.what;
    EXPECT_EQ(error_of([&] { files.replace("PSBDY.RND", "PSBDY.OLD"); }), kPathFileAccessError);
    ASSERT_EQ(other.tell('c'), 0);
    for (const auto& o : opens) {
      EXPECT_EQ(error_of(o.open), 0) << o.what;
      files.close(2);
    }
  }
  ASSERT_EQ(other.tell('x'), 0);
  other.kill_it();
  for (const auto& o : opens) {
    EXPECT_EQ(error_of(o.open), 0) << o.what << " after the holder was killed";
    files.close(2);
  }

  // Open here in any mode: the other process cannot hold it alone; held
  // alone here, it cannot open it at all.
  StationProcess again(folder.path(), sharing_orders);
  for (const auto& o : opens) {
    o.open();
    EXPECT_EQ(again.tell('x'), kPathFileAccessError) << o.what;
    EXPECT_EQ(again.tell('b'), kPathFileAccessError) << o.what;
    const int shared = again.tell('o');
    const bool alone = std::string(o.what) == "exclusive" || std::string(o.what) == "append";
    EXPECT_EQ(shared, alone ? kPathFileAccessError : 0) << o.what;
    if (shared == 0) again.tell('c');
    files.close(2);
  }
  EXPECT_EQ(again.tell('x'), 0);
}

TEST_F(FileSharingTest, AStationNeverShutsItselfOut) {
  files.open_exclusive(1, "PSBDY.RND", FileMode::kRandom, 8);
  files.open(2, "PSBDY.RND", FileMode::kRandom, 8);
  files.open_exclusive(3, "psbdy.rnd", FileMode::kBinary);
  files.lock(2);
  files.put_bytes(3, 1, "abcdefgh");
  Record r;
  files.get(1, 1, r);
  EXPECT_EQ(r.bytes(), "abcdefgh");
  HostFileTable other(drives(), devices);
  files.close(1);
  files.close(3);
  EXPECT_EQ(error_of([&] { other.open(1, "PSBDY.RND", FileMode::kRandom, 8); }), 0);  // only #2 is left, shared
  EXPECT_EQ(error_of([&] { files.open_exclusive(4, "SCREEN.REP", FileMode::kOutput); }), kBadFileMode);
  EXPECT_EQ(error_of([&] { files.open_exclusive(4, "SCREEN.REP", FileMode::kInput); }), kBadFileMode);
}

// An exclusive hold travels with its file across a hand-over, as a lock does.
TEST_F(FileSharingTest, AnExclusiveHoldIsHandedOnWithItsFile) {
  files.open_exclusive(50, "PSBDY.RND", FileMode::kRandom, 8);
  std::vector<KeptFile> kept = files.keep_across_exec(50, 98);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].alone);
  const int descriptor = dup(kept[0].descriptor);
  kept[0].descriptor = descriptor;
  HostFileTable next(drives(), devices);
  files.close_all();  // the program before is gone; its duplicate holds on
  next.adopt(kept);
  HostFileTable other(drives(), devices);
  EXPECT_EQ(error_of([&] { other.open(1, "PSBDY.RND", FileMode::kRandom, 8); }), kPathFileAccessError);
  next.close(50);
  EXPECT_EQ(error_of([&] { other.open(1, "PSBDY.RND", FileMode::kRandom, 8); }), 0);
}

// Every read of a file another station holds locked fails the same way,
// sequential input as random and binary reads.
TEST_F(FileSharingTest, EveryReadOfALockedFileFailsWith70) {
  folder.write("PS.TXT", "first line\r\n\"quoted, item\",plain\r\n");
  StationProcess other(folder.path(), [](HostFileTable& station, char order) {
    if (order == 'l') {
      station.open(1, "PS.TXT", FileMode::kBinary);
      station.lock(1);
    }
    if (order == 'u') station.close(1);
  });
  files.open(1, "PS.TXT", FileMode::kInput);
  files.open(2, "PS.TXT", FileMode::kBinary);
  files.open(3, "PS.TXT", FileMode::kRandom, 4);
  Record r;
  const struct {
    const char* what;
    std::function<void()> read;
  } reads[] = {
      {"LINE INPUT", [&] { files.line_input(1); }},
      {"INPUT", [&] { files.input_item(1); }},
      {"EOF", [&] { files.eof(1); }},
      {"binary", [&] { files.get_bytes(2, 1, 4); }},
      {"GET", [&] { files.get(3, 1, r); }},
  };
  ASSERT_EQ(other.tell('l'), 0);
  for (const auto& k : reads) EXPECT_EQ(error_of(k.read), kPermissionDenied) << k.what;
  ASSERT_EQ(other.tell('u'), 0);
  EXPECT_EQ(files.line_input(1), "first line");
  EXPECT_EQ(files.input_item(1), "quoted, item");
  EXPECT_FALSE(files.eof(1));
  EXPECT_EQ(files.input_item(1), "plain");
  EXPECT_TRUE(files.eof(1));
}

TEST_F(FileSharingTest, AFlushFailsAsAWriteDoesAndCanBeMadeToFail) {
  files.open(1, "PSJRNL.RND", FileMode::kRandom, 4);
  Record r(4);
  r.set_text(1, 4, "ABCD");
  files.put(1, 1, r);
  files.flush(1);
  EXPECT_EQ(folder.read("PSJRNL.RND"), "ABCD");
  for (const int failure : {kDiskFull, kDeviceIoError}) {
    files.fail_next(HostFileTable::Step::kFlush, failure);
    EXPECT_EQ(error_of([&] { files.flush(1); }), failure);
    EXPECT_EQ(error_of([&] { files.flush(1); }), 0);  // once
  }
  files.fail_next(HostFileTable::Step::kFlush, kDeviceIoError, 2);
  EXPECT_EQ(error_of([&] { files.flush(1); }), kDeviceIoError);
  EXPECT_EQ(error_of([&] { files.flush(1); }), kDeviceIoError);
  EXPECT_EQ(error_of([&] { files.flush(1); }), 0);
  EXPECT_EQ(error_of([&] { files.flush(9); }), kBadFileNumber);
  files.open(2, "LPT1", FileMode::kOutput);
  files.print(2, "held back");
  files.flush(2);
  EXPECT_EQ(error_of([&] { files.flush(2); }), 0);
}

TEST_F(FileSharingTest, AReplaceIsRefusedWhileAnotherStationHasEitherFileOpen) {
  folder.write("PSBDY.NEW", "new");
  folder.write("PSBDY.RND", "old");
  HostFileTable other(drives(), devices);
  for (const char* name : {"PSBDY.NEW", "PSBDY.RND"}) {
    other.open(1, name, FileMode::kBinary);
    EXPECT_EQ(error_of([&] { files.replace("PSBDY.NEW", "PSBDY.RND"); }), kPathFileAccessError) << name;
    other.close(1);
  }
  EXPECT_EQ(folder.read("PSBDY.RND"), "old");
  const struct {
    const char* from;
    const char* onto;
    int error;
  } refused[] = {
      {"PSBDY.NOT", "PSBDY.RND", kFileNotFound},
      {"PSBDY.NEW", "DATA\\PSBDY.RND", kRenameAcrossDisks},
      {"PSBDY.NEW", "psbdy.new", kPathFileAccessError},
  };
  folder.write("DATA/X", "");
  for (const auto& k : refused)
    EXPECT_EQ(error_of([&] { files.replace(k.from, k.onto); }), k.error) << k.from << " onto " << k.onto;
  for (const int failure : {kDiskFull, kDeviceIoError}) {
    files.fail_next(HostFileTable::Step::kReplace, failure);
    EXPECT_EQ(error_of([&] { files.replace("PSBDY.NEW", "PSBDY.RND"); }), failure);
    EXPECT_EQ(folder.read("PSBDY.RND"), "old");
    EXPECT_EQ(folder.read("PSBDY.NEW"), "new");
  }
  files.replace("PSBDY.NEW", "PSBDY.RND");
  EXPECT_EQ(folder.read("PSBDY.RND"), "new");
  EXPECT_FALSE(folder.exists("PSBDY.NEW"));
  // Onto a name that does not exist yet, the new file simply takes it.
  folder.write("PSCC.NEW", "cc");
  files.replace("PSCC.NEW", "PSCC.RND");
  EXPECT_EQ(folder.read("PSCC.RND"), "cc");
}

// The station that rewrites a file holds the old one alone while it writes
// the new one beside it, and puts the new one in its place while it still
// holds the old one; its number on the new file names the target from then.
TEST_F(FileSharingTest, TheReplacingStationMayHoldBothFiles) {
  folder.write("PSBDY.RND", "old.");
  files.open_exclusive(1, "PSBDY.RND", FileMode::kBinary);
  files.open(2, "PSBDY.NEW", FileMode::kBinary);
  files.put_bytes(2, 1, files.get_bytes(1, 1, 4) + "new.");
  files.replace("PSBDY.NEW", "PSBDY.RND");
  HostFileTable other(drives(), devices);
  other.open(1, "PSBDY.RND", FileMode::kBinary);  // the new file, open here shared
  EXPECT_EQ(other.get_bytes(1, 1, 8), "old.new.");
  other.close(1);
  files.put_bytes(2, 9, "more");
  files.close(1);
  std::vector<KeptFile> kept = files.keep_across_exec(2, 2);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].dos_name, "C:\\PSBDY.RND");
  files.close_all();
  other.open(1, "PSBDY.RND", FileMode::kBinary);
  EXPECT_EQ(other.get_bytes(1, 1, 12), "old.new.more");
}

// Replaces, over and over, of a file that holds one generation's byte from
// end to end (each generation a different length), killed at random moments:
// the name holds one whole generation every time, never older than the last
// one seen. ORV_REPLACE_KILLS and ORV_REPLACE_MEGABYTES make the run as long
// as a by-hand check wants it.
TEST_F(FileSharingTest, AReplaceKilledAtAnyMomentLeavesTheWholeOldOrTheWholeNewFile) {
  const char* kills_setting = std::getenv("ORV_REPLACE_KILLS");
  const char* size_setting = std::getenv("ORV_REPLACE_MEGABYTES");
  const int kills = kills_setting ? std::atoi(kills_setting) : 12;
  const int64_t base = (size_setting ? std::atoll(size_setting) : 1) << 20;
  const auto length_of = [&](int generation) { return base + (generation % 7) * 4096; };
  const auto whole = [&](int generation) { return std::string(static_cast<size_t>(length_of(generation)), static_cast<char>('A' + generation % 50)); };
  folder.write("PSBDY.RND", whole(0));
  std::mt19937 random(20270104);
  int seen = 0;
  int replaced_under_kill = 0;
  for (int round = 0; round < kills; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      FakeDevices none;
      HostFileTable station(Drives({{'C', folder.path()}}), none);
      for (int generation = seen + 1;; ++generation) {
        if (station.find("PSBDY.NEW") != "") station.kill("PSBDY.NEW");
        station.open(1, "PSBDY.NEW", FileMode::kBinary);
        const std::string bytes = whole(generation);
        for (size_t at = 0; at < bytes.size(); at += 1 << 18)
          station.put_bytes(1, static_cast<int64_t>(at) + 1, std::string_view(bytes).substr(at, 1 << 18));
        station.close(1);
        station.replace("PSBDY.NEW", "PSBDY.RND");
      }
    }
    // The moment of the kill is what is random; nothing waits on it.
    usleep(std::uniform_int_distribution<useconds_t>(0, static_cast<useconds_t>(40'000 * (base >> 20)))(random));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string now = folder.read("PSBDY.RND");
    int generation = -1;
    for (int g = seen; g < seen + 340 && generation < 0; ++g) {
      if (now.size() == static_cast<size_t>(length_of(g)) && now == whole(g)) generation = g;
    }
    ASSERT_GE(generation, seen) << "round " << round << ": the file is no whole generation (" << now.size() << " bytes)";
    replaced_under_kill += generation > seen;
    seen = generation;
  }
  std::printf("%d kills over %lld-byte files: %d found a newer whole file, the rest the one before; last generation %d\n",
              kills, static_cast<long long>(base), replaced_under_kill, seen);
  EXPECT_GT(replaced_under_kill, 0);
}

// The first station of a folder killed amid making its lock map (.ORVLOCKS),
// while a second station waits on it to open a data file: before the map
// had its room on the disk, or its mark. The waiting station makes the map
// itself and locks the file, and a third station sees that lock; it never
// goes without a map (which refuses its every whole-file lock with 75).
TEST_F(FileSharingTest, AStationKilledAmidMakingTheLockMapLeavesItToTheStationWaitingOnIt) {
  constexpr off_t kMapBytes = 64 + 4096 * 4;
  for (const off_t room : {off_t{0}, kMapBytes}) {
    SCOPED_TRACE(room == 0 ? "killed before the map's room" : "killed before the map's mark");
    TempFolder data;
    data.write("PSBDY.RND", std::string(16, 'H'));
    const std::string map = data.path() + "/.ORVLOCKS";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t maker = fork();
    if (maker == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      const int fd = ::open(map.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      struct flock alone {};
      alone.l_type = F_WRLCK;
      alone.l_len = 1;
      if (fd < 0 || fcntl(fd, F_OFD_SETLK, &alone) != 0 || (room > 0 && posix_fallocate(fd, 0, room) != 0)) _exit(1);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    close(ready[1]);
    struct stat made {};
    ASSERT_EQ(stat(map.c_str(), &made), 0);

    HostFileTable waiting(Drives({{'C', data.path()}}), devices);
    std::thread opening([&] { waiting.open(1, "PSBDY.RND", FileMode::kRandom, 8); });
    // The open waits on the maker's lock of the map (a blocked lock of its
    // inode in /proc/locks); then the maker is killed.
    const std::string inode = ":" + std::to_string(made.st_ino) + " ";
    bool waits = false;
    for (int look = 0; look < 10000 && !waits; ++look) {
      std::ifstream locks("/proc/locks");
      for (std::string line; std::getline(locks, line) && !waits;)
        waits = line.find("->") != std::string::npos && line.find(inode) != std::string::npos;
      if (!waits) usleep(1000);
    }
    EXPECT_TRUE(waits) << "the second station waits on the map's maker";
    kill(maker, SIGKILL);
    waitpid(maker, nullptr, 0);
    opening.join();

    EXPECT_EQ(error_of([&] { waiting.lock(1); }), 0) << "the waiting station's lock";
    StationProcess third(data.path(), [](HostFileTable& station, char order) {
      if (order == 'o') station.open(1, "PSBDY.RND", FileMode::kRandom, 8);
      if (order == 'l') station.lock(1);
    });
    ASSERT_EQ(third.tell('o'), 0);
    EXPECT_EQ(third.tell('l'), kPermissionDenied) << "the lock is seen by a third station";
    waiting.unlock(1);
    EXPECT_EQ(third.tell('l'), 0);
    const std::string bytes = data.read(".ORVLOCKS");
    EXPECT_EQ(bytes.size(), static_cast<size_t>(kMapBytes));
    EXPECT_EQ(bytes.substr(0, 8), "ORVLOCK2") << "the map made whole";
    waiting.close_all();
  }
}

}  // namespace
}  // namespace dos
