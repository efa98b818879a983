#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/record.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

// Devices that keep what was sent to them.
class StubDevices : public Devices {
 public:
  struct Sink : DeviceSink {
    StubDevices* devices;
    explicit Sink(StubDevices* d) : devices(d) {}
    void write(std::string_view bytes) override {
      if (devices->failing_writes > 0 && devices->failing_writes--) throw Error(kOutOfPaper);
      devices->sent.append(bytes);
    }
    void close() override {}
  };
  bool is_device(std::string_view name) const override {
    return name == "LPT1" || name == "COM1" || name == "PRN" || name == "@UPC";
  }
  std::unique_ptr<DeviceSink> open(std::string_view name, std::string_view options) override {
    opened = std::string(name) + "|" + std::string(options);
    return std::make_unique<Sink>(this);
  }
  int failing_writes = 0;
  std::string sent;
  std::string opened;
};

// Runs a host program with an argument vector and returns what it printed.
std::string run_and_read(std::vector<std::string> argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  waitpid(pid, nullptr, 0);
  return out;
}

int error_of(const std::function<void()>& op) {
  try {
    op();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

class FileTableTest : public ::testing::Test {
 protected:
  Drives drives() { return Drives({{'C', folder.path()}}); }
  TempFolder folder;
  StubDevices devices;
  HostFileTable files{drives(), devices};

  // An index of 3000 entries of 16 bytes, INDEX01.RND, open as random file
  // 3 and binary file 4 here and on a table without lock presence maps, and
  // as random file 3 on another station; its bytes.
  std::string open_index(HostFileTable& other, HostFileTable& mapless) {
    folder.write("INDEX01.RND", "");
    mapless.use_lock_presence_maps(false);
    for (HostFileTable* t : {&files, &mapless}) {
      t->open(3, "INDEX01.RND", FileMode::kRandom, 16);
      t->open(4, "INDEX01.RND", FileMode::kBinary);
    }
    other.open(3, "INDEX01.RND", FileMode::kRandom, 16);
    std::string image;
    for (int k = 0; k < 3000; ++k) image += "KEY" + std::to_string(100000 + k) + "   \x80" + std::string(1, char(k)) + "xy";
    folder.write("INDEX01.RND", image);
    return image;
  }
};

TEST_F(FileTableTest, RandomOpenCreatesTheMissingFileInUpperCase) {
  files.open(2, "psbdy.rnd", FileMode::kRandom, 80);
  EXPECT_TRUE(folder.exists("PSBDY.RND"));
  EXPECT_EQ(files.lof(2), 0);
}

TEST_F(FileTableTest, RecordsRoundTripAndPastTheEndReadAsZeros) {
  files.open(2, "PSCC.RND", FileMode::kRandom, 8);
  Record r(8);
  r.set_text(1, 4, "AB");
  r.set_i32(5, 123456);
  files.put(2, 3, r);
  EXPECT_EQ(files.lof(2), 24);

  Record back;
  files.get(2, 3, back);
  EXPECT_EQ(back.bytes(), r.bytes());
  EXPECT_FALSE(files.eof(2));
  files.get(2, 1, back);  // the gap before record 3
  EXPECT_EQ(back.bytes(), std::string(8, '\0'));
  files.get(2, 9, back);
  EXPECT_EQ(back.bytes(), std::string(8, '\0'));
  EXPECT_TRUE(files.eof(2));
  EXPECT_EQ(error_of([&] { files.get(2, 0, back); }), kBadRecordNumber);
}

TEST_F(FileTableTest, ARecordOnDiskIsExactlyItsLayout) {
  files.open(2, "SYSPARAM.RND", FileMode::kRandom, 14);
  Record r(14);
  r.set_text(1, 4, "TX");
  r.set_i16(5, -2);
  r.set_f32(7, 0.5f);
  r.set_i32(11, 0x01020304);
  files.put(2, 2, r);
  files.close(2);
  const std::string dump = run_and_read({"od", "-An", "-tx1", "-v", "-j14", folder / "SYSPARAM.RND"});
  EXPECT_EQ(dump, " 54 58 20 20 fe ff 00 00 00 3f 04 03 02 01\n");
}

TEST_F(FileTableTest, AGrowingFileIsSeenByAnOpenReader) {
  files.open(2, "PSHDR.RND", FileMode::kRandom, 4);
  files.open(3, "PSHDR.RND", FileMode::kRandom, 4);  // the same file under two numbers
  Record r(4), back;
  for (int i = 1; i <= 1000; ++i) {
    r.set_i32(1, i);
    files.put(2, i, r);
    files.get(3, i, back);
    ASSERT_EQ(back.i32(1), i);
  }
}

TEST_F(FileTableTest, NumbersModesAndNamesAreChecked) {
  Record r(4);
  EXPECT_EQ(error_of([&] { files.open(0, "A", FileMode::kRandom); }), kBadFileNumber);
  EXPECT_EQ(error_of([&] { files.open(256, "A", FileMode::kRandom); }), kBadFileNumber);
  EXPECT_EQ(error_of([&] { files.get(7, 1, r); }), kBadFileNumber);
  EXPECT_EQ(error_of([&] { files.open(4, "MISSING.TXT", FileMode::kInput); }), kFileNotFound);
  EXPECT_EQ(error_of([&] { files.open(4, "BAD|NAME", FileMode::kRandom); }), kBadFileName);
  EXPECT_EQ(error_of([&] { files.open(4, "\\..\\OUT.RND", FileMode::kRandom); }), kPathNotFound);
  files.open(4, "A.RND", FileMode::kRandom, 4);
  EXPECT_EQ(error_of([&] { files.open(4, "B.RND", FileMode::kRandom); }), kFileAlreadyOpen);
  EXPECT_EQ(error_of([&] { files.line_input(4); }), kBadFileMode);
  EXPECT_EQ(error_of([&] { files.print_line(4, "x"); }), kBadFileMode);
  EXPECT_EQ(error_of([&] { files.tab(4, 3); }), kBadFileMode);
  EXPECT_EQ(error_of([&] { files.print(7, "x"); }), kBadFileNumber);
  files.close(4);
  files.close(4);  // closing a number that is not open is no error
  EXPECT_FALSE(files.is_open(4));

  // A record of the length read out of the map, through numbers not open:
  // outside 1-255, never opened, and one read and then closed while the
  // file stays open under another number.
  Record wide(128);
  files.open(5, "W.RND", FileMode::kRandom, 128);
  files.open(6, "W.RND", FileMode::kRandom, 128);
  files.put(5, 2, wide);
  files.get(5, 1, wide);
  files.get(5, 2, wide);
  files.close(5);
  for (const int number : {5, 0, -1, 256, 1 << 30, 7}) {
    EXPECT_EQ(error_of([&] { files.get(number, 1, wide); }), kBadFileNumber) << number;
  }
  files.get(6, 2, wide);
}

// Records of 128 and 256 bytes are read the fast way, out of the map, and
// the others the general way: both meet a lock alike.
TEST_F(FileTableTest, AnotherStationsLockBlocksLockReadAndWrite) {
  for (const int length : {4, 128, 256}) {
    SCOPED_TRACE(length);
    const std::string name = "PSCC" + std::to_string(length) + ".RND";
    HostFileTable other(drives(), devices);
    files.open(2, name, FileMode::kRandom, length);
    other.open(5, name, FileMode::kRandom, length);
    Record r(length);
    files.put(2, 2, r);  // two records, so that record 1 lies inside the file
    files.lock(2);
    files.put(2, 1, r);  // a station's own lock never blocks itself
    files.get(2, 1, r);
    EXPECT_EQ(error_of([&] { other.lock(5); }), kPermissionDenied);
    EXPECT_EQ(error_of([&] { other.get(5, 1, r); }), kPermissionDenied);
    EXPECT_EQ(error_of([&] { other.put(5, 1, r); }), kPermissionDenied);
    files.unlock(2);
    other.get(5, 1, r);
    other.lock(5);
    EXPECT_EQ(error_of([&] { files.get(2, 1, r); }), kPermissionDenied);
    other.unlock(5);
    files.lock(2);  // taken and given up again: the other station's lock is met after it
    files.get(2, 1, r);
    files.unlock(2);
    other.lock(5);
    EXPECT_EQ(error_of([&] { files.get(2, 1, r); }), kPermissionDenied);
    other.close(5);  // closing releases the lock
    files.get(2, 1, r);
    // So does the holder's own close, for its other numbers on the file.
    files.open(3, name, FileMode::kRandom, length);
    files.get(3, 1, r);
    files.lock(2);
    files.close(2);
    other.open(5, name, FileMode::kRandom, length);
    other.lock(5);
    EXPECT_EQ(error_of([&] { files.get(3, 1, r); }), kPermissionDenied);
    files.close(3);
  }
}

TEST_F(FileTableTest, DeletingOrRenamingAFileOpenElsewhereFails) {
  HostFileTable other(drives(), devices);
  other.open(2, "PSBDY.RND", FileMode::kRandom, 4);
  EXPECT_EQ(error_of([&] { files.kill("PSBDY.RND"); }), kPathFileAccessError);
  EXPECT_EQ(error_of([&] { files.rename("PSBDY.RND", "PSBDY.OLD"); }), kPathFileAccessError);
  other.close(2);
  files.rename("PSBDY.RND", "PSBDY.OLD");
  EXPECT_TRUE(folder.exists("PSBDY.OLD"));
  files.kill("psbdy.old");
  EXPECT_FALSE(folder.exists("PSBDY.OLD"));
  EXPECT_EQ(error_of([&] { files.kill("PSBDY.OLD"); }), kFileNotFound);
}

TEST_F(FileTableTest, OutputIsExclusive) {
  HostFileTable other(drives(), devices);
  files.open(99, "SCREEN.REP", FileMode::kOutput);
  EXPECT_EQ(error_of([&] { other.open(99, "SCREEN.REP", FileMode::kOutput); }), kPathFileAccessError);
  EXPECT_EQ(error_of([&] { other.open(3, "SCREEN.REP", FileMode::kInput); }), kPathFileAccessError);
  files.close(99);
  other.open(3, "SCREEN.REP", FileMode::kInput);
  EXPECT_EQ(error_of([&] { files.open(99, "SCREEN.REP", FileMode::kOutput); }), kPathFileAccessError);
}

// A second station in its own process, told what to do one byte at a time:
// 'L' lock, 'U' unlock; it answers each with a byte once done and holds the
// file open until it is killed.
class OtherProcess {
 public:
  explicit OtherProcess(Drives drives, Devices& devices) {
    if (pipe(orders_) != 0 || pipe(answers_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    HostFileTable station(std::move(drives), devices);
    station.open(7, "PSCC.RND", FileMode::kRandom, 4);
    char order;
    while (read(orders_[0], &order, 1) == 1) {
      if (order == 'L') station.lock(7);
      if (order == 'U') station.unlock(7);
      if (write(answers_[1], &order, 1) != 1) break;
    }
    for (;;) pause();
  }
  ~OtherProcess() {
    if (pid_ > 0) kill_it();
    for (int fd : {orders_[0], orders_[1], answers_[0], answers_[1]}) close(fd);
  }
  void tell(char order) {
    char answer;
    ASSERT_EQ(write(orders_[1], &order, 1), 1);
    ASSERT_EQ(read(answers_[0], &answer, 1), 1);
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

TEST_F(FileTableTest, AnotherProcesssLockBlocksUntilReleasedOrTheProcessDies) {
  files.open(2, "PSCC.RND", FileMode::kRandom, 4);
  OtherProcess other(drives(), devices);
  other.tell('-');  // it has the file open
  Record r(4);
  auto blocked = [&] {
    EXPECT_EQ(error_of([&] { files.lock(2); }), kPermissionDenied);
    EXPECT_EQ(error_of([&] { files.get(2, 1, r); }), kPermissionDenied);
    EXPECT_EQ(error_of([&] { files.put(2, 1, r); }), kPermissionDenied);
  };
  auto unblocked = [&] {
    files.get(2, 1, r);
    files.put(2, 1, r);
    files.lock(2);
    files.unlock(2);
  };
  other.tell('L');
  blocked();
  other.tell('U');
  unblocked();
  other.tell('L');
  blocked();
  files.close(2);
  EXPECT_EQ(error_of([&] { files.kill("PSCC.RND"); }), kPathFileAccessError);
  other.kill_it();
  files.open(2, "PSCC.RND", FileMode::kRandom, 4);
  unblocked();
  files.close(2);
  files.kill("PSCC.RND");
}

// A scan that has run without asking the host meets another station's lock
// at its very next record, in another process as in another table of this
// one, and goes on once the holder is gone, even killed with its
// announcement of the lock left behind.
TEST_F(FileTableTest, AScanMeetsALockAtOnceAndGoesOnWhenItsHolderIsKilled) {
  Record r(4);
  files.open(2, "PSCC.RND", FileMode::kRandom, 4);
  for (int n = 1; n <= 50; ++n) files.put(2, n, r);
  OtherProcess other(drives(), devices);
  other.tell('-');
  for (int n = 1; n <= 20; ++n) files.get(2, n, r);
  other.tell('L');
  EXPECT_EQ(error_of([&] { files.get(2, 21, r); }), kPermissionDenied);
  EXPECT_EQ(error_of([&] { files.read_bytes(2, 4); }), kPermissionDenied);
  other.kill_it();
  for (int n = 21; n <= 50; ++n) files.get(2, n, r);

  HostFileTable station_a(drives(), devices);
  station_a.open(9, "PSCC.RND", FileMode::kRandom, 4);
  files.get(2, 1, r);
  station_a.lock(9);
  EXPECT_EQ(error_of([&] { files.get(2, 2, r); }), kPermissionDenied);
  station_a.unlock(9);
  files.get(2, 2, r);
  station_a.lock(9);
  station_a.close(9);  // closing releases the lock and its announcement
  files.get(2, 3, r);
}

// The lock presence map lies in the data folder under a name no directory
// search shows. A station with maps off trusts none, but still announces its
// locks there, for the stations that do trust it.
TEST_F(FileTableTest, TheLockPresenceMapStaysOutOfSightAndOffStillAnnounces) {
  files.open(2, "PSCC.RND", FileMode::kRandom, 4);
  EXPECT_TRUE(folder.exists(".ORVLOCKS"));
  EXPECT_EQ(files.find("*.*"), "PSCC.RND");
  files.close(2);

  TempFolder plain;
  HostFileTable mapless(Drives({{'C', plain.path()}}), devices), other(Drives({{'C', plain.path()}}), devices);
  HostFileTable trusting(Drives({{'C', plain.path()}}), devices);
  mapless.use_lock_presence_maps(false);
  other.use_lock_presence_maps(false);
  Record r(4);
  mapless.open(1, "PSCC.RND", FileMode::kRandom, 4);
  other.open(1, "PSCC.RND", FileMode::kRandom, 4);
  trusting.open(1, "PSCC.RND", FileMode::kRandom, 4);
  trusting.get(1, 1, r);
  other.lock(1);
  EXPECT_EQ(error_of([&] { mapless.get(1, 1, r); }), kPermissionDenied);
  EXPECT_EQ(error_of([&] { trusting.get(1, 1, r); }), kPermissionDenied);
  other.unlock(1);
  trusting.get(1, 1, r);
  EXPECT_TRUE(plain.exists(".ORVLOCKS"));
}

// Another program shortens a file under an open reader: the records past the
// new end read as zeros and the text past it is the end of the file, never
// a signal.
TEST_F(FileTableTest, AFileShortenedFromOutsideReadsAsItsNewLength) {
  folder.write("DATA.RND", std::string(128000, 'x'));
  folder.write("LINES.TXT", std::string(20000, 'a') + "\r\nsecond line\r\n" + std::string(20000, 'b'));
  files.open(1, "DATA.RND", FileMode::kRandom, 128);
  files.open(2, "LINES.TXT", FileMode::kInput);
  Record r;
  files.get(1, 1000, r);
  EXPECT_EQ(r.text(1, 3), "xxx");
  EXPECT_EQ(files.line_input(2).size(), 20000u);
  for (const auto& [name, length] : {std::pair{"DATA.RND", 100 * 128}, {"LINES.TXT", 4096}})
    ASSERT_EQ(::truncate((folder / name).c_str(), length), 0);
  files.get(1, 800, r);
  EXPECT_EQ(r.bytes(), std::string(128, '\0'));
  EXPECT_TRUE(files.eof(1));
  files.get(1, 100, r);
  EXPECT_EQ(r.text(1, 3), "xxx");
  EXPECT_EQ(error_of([&] { files.line_input(2); }), kInputPastEnd);
  EXPECT_TRUE(files.eof(2));
  ASSERT_EQ(::truncate((folder / "DATA.RND").c_str(), 0), 0);
  EXPECT_EQ(files.get_bytes(1, 5000, 8), std::string(8, '\0'));
  EXPECT_EQ(files.get_bytes(1, 1, 0), "");  // nothing asked of an empty file
  EXPECT_EQ(files.lof(1), 0);
}

// A record's first bytes read into the caller's bytes answer as get answers
// for the same record: the same bytes, errors, zeros past the end, EOF and
// position, on a map-less table as on one with a map, while another station
// holds the lock and after another program shortened the file.
TEST_F(FileTableTest, LeadingBytesOfARecordReadAsTheWholeRecordDoes) {
  HostFileTable other(drives(), devices);
  HostFileTable mapless(drives(), devices);
  const std::string image = open_index(other, mapless);
  Record whole;
  // get_leading of record into n bytes: the error number (0 for none), the bytes and what get gave.
  auto both = [&](HostFileTable& t, int number, int64_t record, size_t n) {
    std::string leading(n, '?');
    int length = -1;
    const int error = error_of([&] { length = t.get_leading(number, record, std::span(leading.data(), n)); });
    const bool eof = error == 0 && t.eof(number);
    const int64_t position = error == 0 ? t.position(number) : -1;
    whole = Record(3);
    const int get_error = error_of([&] { t.get(number, record, whole); });
    EXPECT_EQ(error, get_error) << record;
    if (error != 0 || get_error != 0) return error;
    EXPECT_EQ(length, 16) << record;
    EXPECT_EQ(leading.substr(0, std::min<size_t>(n, 16)), whole.bytes().substr(0, std::min<size_t>(n, 16))) << record;
    if (n > 16) {
      EXPECT_EQ(leading.substr(16), std::string(n - 16, '?')) << record;
    }
    EXPECT_EQ(eof, t.eof(number)) << record;
    EXPECT_EQ(position, t.position(number)) << record;
    return 0;
  };
  const struct {
    int number;
    int64_t record;
    size_t n;
    int error;
  } cases[] = {
      {3, 1, 16, 0},   {3, 150, 12, 0},  {3, 3000, 16, 0}, {3, 3001, 16, 0},  // the last, and past the end
      {3, 5000, 4, 0}, {3, 7, 40, 0},    {3, 8, 0, 0},    {3, 0, 16, kBadRecordNumber},
      {3, -2, 16, kBadRecordNumber},    {9, 1, 16, kBadFileNumber},       {0, 1, 16, kBadFileNumber},
      {4, 1, 16, kBadFileMode},
  };
  for (HostFileTable* t : {&files, &mapless})
    for (const auto& c : cases) EXPECT_EQ(both(*t, c.number, c.record, c.n), c.error) << c.record << " #" << c.number;

  other.lock(3);
  for (HostFileTable* t : {&files, &mapless}) EXPECT_EQ(both(*t, 3, 2, 16), kPermissionDenied);
  other.unlock(3);
  files.lock(3);  // a station's own lock never blocks itself
  EXPECT_EQ(both(files, 3, 2, 16), 0);
  EXPECT_EQ(both(mapless, 3, 2, 16), kPermissionDenied);
  files.unlock(3);

  // Shortened from outside to 100 records (the pages of the later ones gone
  // from under the map) and then to a part of one.
  ASSERT_EQ(::truncate((folder / "INDEX01.RND").c_str(), 100 * 16), 0);
  for (HostFileTable* t : {&files, &mapless})
    for (const int64_t record : {2500, 250, 101, 100, 1}) EXPECT_EQ(both(*t, 3, record, 16), 0) << record;
  ASSERT_EQ(::truncate((folder / "INDEX01.RND").c_str(), 40), 0);
  for (HostFileTable* t : {&files, &mapless})
    for (const int64_t record : {3, 2, 1}) EXPECT_EQ(both(*t, 3, record, 16), 0) << record;
  std::string leading(16, '?');
  files.get_leading(3, 3, leading);
  EXPECT_EQ(leading, image.substr(32, 8) + std::string(8, '\0'));  // the part the file still holds
}

// A look at records where the file holds them sees the bytes get reads,
// leaves the position get of the last record looked at leaves, and answers
// false, for the caller to read record by record, where the file does not
// hold the range or was shortened while the look looked.
TEST_F(FileTableTest, ALookAtRecordsInPlaceSeesWhatGetReads) {
  HostFileTable other(drives(), devices);
  HostFileTable mapless(drives(), devices);
  const std::string image = open_index(other, mapless);
  const struct {
    int number;
    int64_t first, count;
    bool looked;
    int error;  // as get's of a record of the range
  } cases[] = {{3, 1, 3000, true, 0},  {3, 2990, 11, true, 0},          {3, 2990, 12, false, 0},
               {3, 5000, 1, false, 0}, {3, 0, 5, false, 0},             {3, 1, 0, false, 0},
               {4, 1, 10, false, kBadFileMode}, {9, 1, 10, false, kBadFileNumber}};
  Record r;
  for (HostFileTable* t : {&files, &mapless}) {
    for (const auto& c : cases) {
      std::string seen;
      bool looked = false;
      const int error = error_of([&] {
        looked = t->look_at_records(c.number, c.first, c.count, [&](const char* records) -> int64_t {
          seen.assign(records, static_cast<size_t>(c.count) * 16);
          return c.first + c.count / 2;
        });
      });
      EXPECT_EQ(error, c.error) << c.first << "+" << c.count << " #" << c.number;
      EXPECT_EQ(looked, c.looked) << c.first << "+" << c.count << " #" << c.number;
      if (!looked) continue;
      EXPECT_EQ(seen, image.substr(static_cast<size_t>(c.first - 1) * 16, static_cast<size_t>(c.count) * 16));
      const int64_t position = t->position(3);
      EXPECT_FALSE(t->eof(3));
      t->get(3, c.first + c.count / 2, r);
      EXPECT_EQ(position, t->position(3)) << "as get of the last record looked at leaves it";
    }
  }
  const auto look = [&](HostFileTable& t) {
    return t.look_at_records(3, 1, 3000, [](const char* records) -> int64_t { return records[0] == 'K' ? 1 : 0; });
  };
  other.lock(3);
  EXPECT_EQ(error_of([&] { look(files); }), kPermissionDenied);
  other.unlock(3);
  EXPECT_TRUE(look(files));

  // Shortened from outside while the look reads past the new end: the look
  // is not used, and the file reads on as its new length says.
  bool shortened = false;
  const bool looked = files.look_at_records(3, 1, 3000, [&](const char* records) -> int64_t {
    if (!shortened) {
      EXPECT_EQ(::truncate((folder / "INDEX01.RND").c_str(), 100 * 16), 0);
      shortened = true;
    }
    return records[2500 * 16] == 'K' ? 2501 : 0;
  });
  EXPECT_FALSE(looked);
  files.get(3, 2500, r);
  EXPECT_EQ(r.bytes(), std::string(16, '\0'));
  files.get(3, 100, r);
  EXPECT_EQ(r.bytes(), image.substr(99 * 16, 16));
  EXPECT_FALSE(files.look_at_records(3, 1, 101, [](const char*) -> int64_t { return 1; }));
  EXPECT_TRUE(files.look_at_records(3, 1, 100, [](const char*) -> int64_t { return 1; }));
}

// A look that met a page gone is not used even when a lock another station
// took and gave up meanwhile has the table look once more, the exact way:
// the map shows zeros where the page was, not the file.
TEST_F(FileTableTest, ALookThatMetAPageGoneIsNotUsedWhenALockCameAndWentMeanwhile) {
  HostFileTable other(drives(), devices);
  HostFileTable mapless(drives(), devices);
  open_index(other, mapless);
  bool shortened = false;
  const bool looked = files.look_at_records(3, 1, 3000, [&](const char* records) -> int64_t {
    if (!shortened) {
      EXPECT_EQ(::truncate((folder / "INDEX01.RND").c_str(), 100 * 16), 0);
      other.lock(3);
      other.unlock(3);
      shortened = true;
    }
    return records[2500 * 16] == 'K' ? 2501 : 1;
  });
  EXPECT_FALSE(looked);
  Record r;
  files.get(3, 2500, r);
  EXPECT_TRUE(files.eof(3));
}

TEST_F(FileTableTest, SequentialLinesAndItems) {
  folder.write("FAXOND.CFG", "C:\\FAXOND\\DATA, other\r\n  \"quoted, text\" ,x\r\nlast line");
  files.open(12, "FAXOND.CFG", FileMode::kInput);
  EXPECT_EQ(files.input_item(12), "C:\\FAXOND\\DATA");
  EXPECT_EQ(files.input_item(12), "other");
  EXPECT_EQ(files.input_item(12), "quoted, text");
  EXPECT_EQ(files.line_input(12), "x");
  EXPECT_FALSE(files.eof(12));
  EXPECT_EQ(files.line_input(12), "last line");
  EXPECT_TRUE(files.eof(12));
  EXPECT_EQ(error_of([&] { files.line_input(12); }), kInputPastEnd);
}

TEST_F(FileTableTest, OutputEmptiesAndAppendAdds) {
  folder.write("LOG.TXT", "old contents");
  files.open(3, "LOG.TXT", FileMode::kOutput);
  files.print_line(3, "one");
  files.close(3);
  files.open(3, "LOG.TXT", FileMode::kAppend);
  files.print_line(3, "two");
  files.close(3);
  EXPECT_EQ(folder.read("LOG.TXT"), "one\r\ntwo\r\n");
}

TEST_F(FileTableTest, ColumnsTabsAndLineWidth) {
  files.open(99, "LPT1:", FileMode::kOutput);
  EXPECT_EQ(devices.opened, "LPT1|");
  files.set_width(99, 5);
  files.print(99, "ABC");
  EXPECT_EQ(files.column(99), 4);
  files.tab(99, 5);
  files.print(99, "DE");  // D fills column 5, E wraps
  files.tab(99, 1);  // from past column 1: a line end first
  files.print_line(99, "X");
  files.set_width(99, 255);
  files.print(99, std::string(300, 'y'));
  EXPECT_EQ(files.column(99), 301);
  // Tabs of many blanks: a page heading's to column 125, and one of more
  // than a line holds.
  files.print_line(99, "");
  files.tab(99, 125);
  files.print(99, "P");
  files.tab(99, 420);
  files.print_line(99, "Q");
  EXPECT_EQ(devices.sent, "ABC D\r\nE\r\nX\r\n" + std::string(300, 'y') + "\r\n" + std::string(124, ' ') + "P" +
                              std::string(294, ' ') + "Q\r\n");
  EXPECT_EQ(files.lof(99), 0);
}

TEST_F(FileTableTest, BackspacesMoveTheColumnBackOneEach) {
  files.open(99, "LPT1:", FileMode::kOutput);
  files.print(99, "ABCDE\b\b");
  EXPECT_EQ(files.column(99), 4);
  files.print(99, std::string(9, '\b'));
  EXPECT_EQ(files.column(99), 1);  // never before the first column
}

TEST_F(FileTableTest, DevicesTakeOptionsAndOutputOnly) {
  files.open(19, "COM1:9600,N,8,1,BIN", FileMode::kOutput);
  EXPECT_EQ(devices.opened, "COM1|9600,N,8,1,BIN");
  EXPECT_EQ(error_of([&] { files.open(20, "LPT1:", FileMode::kRandom); }), kBadFileMode);
  files.open(20, "@UPC", FileMode::kOutput);
  files.print(20, "\x07");
  EXPECT_EQ(devices.sent, "\x07");
}

TEST_F(FileTableTest, AFailedPrintLeavesTheColumnForItsRetry) {
  files.open(99, "LPT1:", FileMode::kOutput);
  files.print(99, "AB");
  devices.failing_writes = 1;
  EXPECT_EQ(error_of([&] { files.print(99, "CD"); }), kOutOfPaper);
  EXPECT_EQ(files.column(99), 3);
  files.print(99, "CD");
  EXPECT_EQ(files.column(99), 5);
  EXPECT_EQ(devices.sent, "ABCD");
}

TEST_F(FileTableTest, BinaryBytesAtPositions) {
  folder.write("KELD0702.EXE", std::string("MZ\x10\x00\x02\x00", 6) + "rest");
  files.open(98, "KELD0702.EXE", FileMode::kBinary);
  EXPECT_EQ(files.get_bytes(98, 3, 4), std::string("\x10\x00\x02\x00", 4));
  EXPECT_EQ(files.position(98), 7);
  EXPECT_EQ(files.read_bytes(98, 6), std::string("rest\0\0", 6));
  EXPECT_TRUE(files.eof(98));
}

TEST_F(FileTableTest, AReadOnlyFileOpensForReadingOnly) {
  folder.write("KELD0702.EXE", "MZ");
  chmod((folder / "KELD0702.EXE").c_str(), 0444);
  files.open(98, "KELD0702.EXE", FileMode::kBinary);
  EXPECT_EQ(files.get_bytes(98, 1, 2), "MZ");
  if (geteuid() != 0) {  // root writes anyway
    EXPECT_EQ(error_of([&] { files.put_bytes(98, 1, "XX"); }), kPathFileAccessError);
    EXPECT_EQ(error_of([&] { files.lock(98); }), kPathFileAccessError);
  }
}

TEST_F(FileTableTest, TheExecutableOfARunningProgramOpensForReading) {
  // Every program opens its own executable as file 98 while it runs it.
  std::ifstream sleep_program("/bin/sleep", std::ios::binary);
  folder.write("TEST0702.EXE", std::string(std::istreambuf_iterator<char>(sleep_program), {}));
  chmod((folder / "TEST0702.EXE").c_str(), 0755);
  const pid_t child = fork();
  if (child == 0) {
    const std::string exe = folder / "TEST0702.EXE";
    execl(exe.c_str(), "TEST0702.EXE", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Wait until the child runs the file: writing it is refused then.
  for (int i = 0; i < 500 && access((folder / "TEST0702.EXE").c_str(), W_OK) == 0; ++i) {
    const int fd = ::open((folder / "TEST0702.EXE").c_str(), O_WRONLY);
    if (fd < 0) break;
    ::close(fd);
    usleep(2000);
  }
  files.open(98, "TEST0702.EXE", FileMode::kBinary);
  EXPECT_EQ(files.get_bytes(98, 1, 4), "\x7f" "ELF");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST_F(FileTableTest, FindsOneNameByWildCards) {
  folder.write("ORVSHEL2.BAT", "x");
  folder.write("data/ciwu0701.exe", "x");
  EXPECT_EQ(files.find("ORVSHEL?.BAT"), "ORVSHEL2.BAT");
  EXPECT_EQ(files.find("DATA\\CIWU0701.EXE"), "CIWU0701.EXE");
  EXPECT_EQ(files.find("NONE*.*"), "");
  EXPECT_EQ(files.find("NODIR\\X.BAT"), "");
}

}  // namespace
}  // namespace dos
