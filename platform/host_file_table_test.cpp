// The file table under hostile names and a failing disk: links planted in a
// drive folder, DOS device names, FIFOs, a file-size limit.
#include "platform/host_file_table.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/temp_folder.h"

extern char** environ;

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

class HostFileTableTest : public ::testing::Test {
 protected:
  HostFileTableTest() { folder.write("DATA/PSBDY.RND", ""); }
  TempFolder folder, outside;
  FakeDevices devices;
  HostFileTable files{Drives({{'C', folder.path()}}), devices};

  // Runs body on a file table of its own in a child process whose files may
  // not grow past 1,000 bytes; true when it ended normally with body's
  // answer true (a signal, such as the one the limit would send, fails).
  void expect_under_size_limit(const std::function<bool(HostFileTable&)>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit limit{1000, 1000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      HostFileTable child(Drives({{'C', folder.path()}}), devices);
      ::_exit(body(child) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
};

TEST_F(HostFileTableTest, LinksThatLeadOutOfTheDriveAreMissingPaths) {
  outside.write("SECRET", "secret");
  outside.write("TARGET", "keep");
  std::filesystem::create_directory_symlink(outside.path(), folder / "LINK");
  std::filesystem::create_symlink(outside / "TARGET", folder / "DATA/PS.BAT");
  std::filesystem::create_symlink("PSBDY.RND", folder / "DATA/SAME.RND");
  const struct {
    const char* name;
    FileMode mode;
    int error;
  } cases[] = {
      {"LINK\\SECRET", FileMode::kInput, kPathNotFound},  {"LINK\\SECRET", FileMode::kOutput, kPathNotFound},
      {"LINK\\NEW.TXT", FileMode::kRandom, kPathNotFound}, {"DATA\\PS.BAT", FileMode::kOutput, kFileNotFound},
      {"DATA\\PS.BAT", FileMode::kInput, kFileNotFound},   {"DATA\\PS.BAT", FileMode::kAppend, kFileNotFound},
  };
  for (const auto& k : cases) EXPECT_EQ(error_of([&] { files.open(1, k.name, k.mode); }), k.error) << k.name;
  EXPECT_EQ(error_of([&] { files.kill("LINK\\SECRET"); }), kFileNotFound);
  EXPECT_EQ(error_of([&] { files.rename("LINK\\SECRET", "GOT.TXT"); }), kPathNotFound);
  EXPECT_EQ(error_of([&] { files.rename("DATA\\PSBDY.RND", "LINK\\PSBDY.RND"); }), kPathNotFound);
  EXPECT_EQ(error_of([&] { files.drives().change_directory("LINK"); }), kPathNotFound);
  EXPECT_EQ(files.find("LINK\\*.*"), "");
  EXPECT_EQ(files.find("DATA\\PS.*"), "");
  EXPECT_EQ(outside.read("SECRET"), "secret");
  EXPECT_EQ(outside.read("TARGET"), "keep");
  EXPECT_FALSE(outside.exists("NEW.TXT"));
  // A link that stays inside the drive is followed.
  files.open(2, "DATA\\SAME.RND", FileMode::kOutput);
  files.print(2, "same");
  files.close(2);
  EXPECT_EQ(folder.read("DATA/PSBDY.RND"), "same");
}

TEST_F(HostFileTableTest, DosDeviceNamesAreDevicesInAnyDirectoryAndWithAnyExtension) {
  files.open(1, "NUL", FileMode::kOutput);
  files.print_line(1, "gone");
  files.open(2, "C:\\DATA\\NUL.RND", FileMode::kAppend);
  files.open(3, "LPT1.TXT", FileMode::kOutput);
  files.print(3, "printed");
  files.open(4, "data\\com2", FileMode::kOutput);
  files.print(4, "serial");
  files.close_all();
  EXPECT_EQ(devices.bytes("LPT1"), "printed");
  EXPECT_EQ(devices.bytes("COM2"), "serial");
  for (const char* refused : {"AUX", "CLOCK$", "DATA\\AUX.DAT"})
    EXPECT_EQ(error_of([&] { files.open(5, refused, FileMode::kOutput); }), kBadFileName) << refused;
  EXPECT_EQ(error_of([&] { files.open(5, "NUL.RND", FileMode::kRandom); }), kBadFileMode);
  EXPECT_EQ(error_of([&] { files.open(5, "CON", FileMode::kOutput); }), kDeviceUnavailable);
  std::string screen;
  files.set_console([&](std::string_view text) { screen += text; });
  files.open(5, "CON", FileMode::kOutput);
  files.print(5, "on the screen");
  files.close(5);
  EXPECT_EQ(screen, "on the screen");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
    EXPECT_TRUE(entry.path().filename() == "DATA" || entry.path().filename() == "PSBDY.RND") << entry.path();
}

TEST_F(HostFileTableTest, AFifoUnderADataFileNameIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((folder / "DATA/PIPE.RND").c_str(), 0600), 0);
  for (FileMode mode : {FileMode::kRandom, FileMode::kInput, FileMode::kOutput, FileMode::kBinary})
    EXPECT_EQ(error_of([&] { files.open(1, "DATA\\PIPE.RND", mode); }), kPathFileAccessError);
  EXPECT_EQ(error_of([&] { files.kill("DATA\\PIPE.RND"); }), kPathFileAccessError);
}

// Past the host's file-size limit a write fails like a full disk (61), with
// no signal, and a PUT that cannot extend the file leaves no part of its
// record behind.
TEST_F(HostFileTableTest, AFileSizeLimitIsAFullDiskAndLeavesNoPartialRecord) {
  expect_under_size_limit([](HostFileTable& child) {
    child.open(1, "DATA\\PSBDY.RND", FileMode::kRandom, 128);
    Record record(128);
    int64_t n = 1;
    int put_error = 0;
    for (; n < 20 && put_error == 0; ++n) put_error = error_of([&] { child.put(1, n, record); });
    child.open(2, "OUT.TXT", FileMode::kOutput);
    const int print_error = error_of([&] { child.print(2, std::string(2000, 'x')); });
    return put_error == kDiskFull && n == 9 && print_error == kDiskFull;
  });
  EXPECT_EQ(folder.read("DATA/PSBDY.RND").size(), 7u * 128);
  EXPECT_EQ(folder.read("OUT.TXT").size(), 0u);
}

// A file opened to be read that is not there reads as an empty one and is
// not made: no record, a length of 0, a lock that stops no one, and a PUT
// refused as on a read-only file. One that is there reads as it stands.
TEST_F(HostFileTableTest, AFileOpenedToReadThatIsNotThereIsEmptyAndNotMade) {
  files.open_to_read(1, "DATA\\PSHDR.RND", 128);
  EXPECT_EQ(files.lof(1), 0);
  Record r;
  EXPECT_FALSE(files.get_held(1, 1, r));
  files.lock(1);
  files.unlock(1);
  EXPECT_EQ(error_of([&] { files.put(1, 1, Record(128)); }), kPathFileAccessError);
  files.close(1);
  EXPECT_FALSE(folder.exists("DATA/PSHDR.RND"));
  EXPECT_EQ(files.find("DATA\\PSHDR.RND"), "");

  folder.write("DATA/PSHDR.RND", std::string(128, 'h'));
  files.open_to_read(1, "DATA\\PSHDR.RND", 128);
  ASSERT_TRUE(files.get_held(1, 1, r));
  EXPECT_EQ(r.bytes(), std::string(128, 'h'));
  files.close(1);
}

// Records put together go to the file all or none: past the size limit not
// one of them stays, and bytes that end inside a record are refused.
TEST_F(HostFileTableTest, RecordsPutTogetherAreWrittenAllOrNone) {
  expect_under_size_limit([](HostFileTable& child) {
    child.open(1, "DATA\\PSBDY.RND", FileMode::kRandom, 128);
    const int full = error_of([&] { child.put_records(1, 1, std::string(9 * 128, 'r')); });
    const int part = error_of([&] { child.put_records(1, 1, std::string(200, 'r')); });
    child.put_records(1, 2, std::string(2 * 128, 'w'));
    return full == kDiskFull && part == kBadRecordNumber && child.position(1) == 4;
  });
  EXPECT_EQ(folder.read("DATA/PSBDY.RND"), std::string(128, '\0') + std::string(2 * 128, 'w'));
}

// The layout of printed text byte by byte, as a channel of the given width
// makes it: the bytes sent and the column they leave.
std::pair<std::string, int> laid_out(std::string_view text, int column, int width) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      column = 1;
    } else if (ch == '\b') {
      column = std::max(column - 1, 1);
    } else {
      if (width < 255 && column > width) {
        out += "\r\n";
        column = 1;
      }
      ++column;
    }
    out += ch;
  }
  return {out, column};
}

// PRINT and PRINT with its line end, with and without a width: the bytes
// and the column come out as the byte-by-byte layout has them.
// A program's file open here, however it was opened (a program's own
// resources, a look at whether another program is installed), is read and
// never held for writing: the host still starts that program, here and at
// every other station.
TEST_F(HostFileTableTest, AProgramFileOpenHereCanStillBeStarted) {
  std::filesystem::copy_file("/bin/true", folder / "TRUE.EXE");
  std::filesystem::permissions(folder / "TRUE.EXE", std::filesystem::perms::owner_all);
  const std::string program = folder / "TRUE.EXE";
  for (const FileMode mode : {FileMode::kBinary, FileMode::kRandom, FileMode::kInput}) {
    files.open(1, "TRUE.EXE", mode, 2);
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("TRUE.EXE"), nullptr};
    const int started = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    EXPECT_EQ(started, 0) << static_cast<int>(mode) << ": " << std::strerror(started);
    int status = -1;
    if (started == 0) waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    files.close(1);
  }
  Record head(2);
  files.open(1, "TRUE.EXE", FileMode::kRandom, 2);
  files.get(1, 1, head);
  EXPECT_EQ(head.text(1, 2), "\x7f" "E");
  files.close(1);
}

TEST_F(HostFileTableTest, PrintedTextIsLaidOutByteByByte) {
  const struct {
    int width;
    std::vector<std::string> prints;  // the odd ones with a line end
  } cases[] = {
      {255, {"ABC", "\b\bX", "\r\nnext", "\n", ""}},
      {255, {std::string(300, 'y'), "\b", "tail\rA\b", "\x1b\x45"}},
      {255, {"\b\b\b", "AB\b\b\b\bC", "\n\b", "x\r\n\r"}},
      {5, {"ABCDEFGHIJK", "\b\b\bXYZ", "\r\n12345", "6", "", "\b"}},
      {1, {"AB\r\nC\bD", "E"}},
  };
  // Held output is laid out the same, and goes out only at its release.
  int number = 1;
  for (const bool held : {false, true}) {
    for (const auto& k : cases) {
      files.open(number, "LPT2", FileMode::kOutput);
      files.set_width(number, k.width);
      const std::string before = devices.bytes("LPT2");
      if (held) files.hold_output(number);
      std::string expected = before;
      int column = 1;
      for (size_t i = 0; i < k.prints.size(); ++i) {
        const bool line = i % 2 == 1;
        if (line) files.print_line(number, k.prints[i]);
        else files.print(number, k.prints[i]);
        const auto [bytes, after] = laid_out(k.prints[i] + (line ? "\r\n" : ""), column, k.width);
        expected += bytes;
        column = after;
        EXPECT_EQ(files.column(number), column) << "width " << k.width << ", print " << i;
      }
      // A width set while the output is held lays out what follows.
      for (const int width : {3, 255}) {
        files.set_width(number, width);
        files.print_line(number, "wrapped");
        const auto [bytes, after] = laid_out("wrapped\r\n", column, width);
        expected += bytes;
        column = after;
        EXPECT_EQ(files.column(number), column) << "width " << k.width << " then " << width;
      }
      if (held) {
        EXPECT_EQ(devices.bytes("LPT2"), before) << "width " << k.width;
        files.release_output(number);
      }
      EXPECT_EQ(devices.bytes("LPT2"), expected) << "width " << k.width << (held ? ", held" : "");
      files.close(number++);
    }
  }
}

// The column after a PRINT without a line end, on a channel without a
// width: each byte that moves it otherwise (CR, LF, backspace) alone, among
// bytes next to them, in a text as short as a field and in a longer one;
// held output gets the same bytes.
TEST_F(HostFileTableTest, TheColumnFollowsEveryByteOfAPrint) {
  for (const bool held : {false, true}) {
    files.open(1, "LPT2", FileMode::kOutput);
    files.set_width(1, 255);
    if (held) files.hold_output(1);
    const std::string before = devices.bytes("LPT2");
    int column = 1;
    std::string expected;
    for (const std::string_view moving : {"\r", "\n", "\b", "\t", "\x0c", "\x0e", "\x07", "\xff"}) {
      for (const size_t length : {1, 3, 4, 5, 7, 8, 9, 16, 17, 32, 33, 200}) {
        for (const size_t at : {size_t{0}, length / 2, length - 1}) {
          std::string text(length, 'x');
          text.replace(at, 1, moving);
          files.print(1, text);
          const auto [bytes, after] = laid_out(text, column, 255);
          expected += bytes;
          column = after;
          ASSERT_EQ(files.column(1), column) << static_cast<int>(moving[0]) << " at " << at << " of " << length;
        }
      }
    }
    if (held) files.release_output(1);
    files.close(1);
    EXPECT_EQ(devices.bytes("LPT2"), before + expected) << (held ? "held" : "");
  }
}

// A report that must go out whole holds its lines: a drop leaves nothing
// out and the column where the hold began; a release that fails keeps all
// of it, and the retry sends every byte once; a close sends what is held;
// a file channel holds as a device does.
TEST_F(HostFileTableTest, HeldOutputGoesOutWholeOrNotAtAll) {
  files.open(1, "LPT1", FileMode::kOutput);
  files.print(1, "AB");
  files.hold_output(1);
  files.print_line(1, "dropped");
  files.tab(1, 20);
  files.drop_held_output(1);
  EXPECT_EQ(files.column(1), 3);
  EXPECT_EQ(devices.bytes("LPT1"), "AB");
  files.release_output(1);  // nothing held: nothing sent
  files.hold_output(1);
  files.print_line(1, "kept");
  files.hold_output(1);  // goes on with the first hold
  files.print(1, "more");
  devices.fail_writes("LPT1", kDeviceFault);
  EXPECT_EQ(error_of([&] { files.release_output(1); }), kDeviceFault);
  EXPECT_EQ(devices.bytes("LPT1"), "AB");
  files.release_output(1);
  EXPECT_EQ(devices.bytes("LPT1"), "ABkept\r\nmore");
  files.print(1, "!");
  EXPECT_EQ(devices.bytes("LPT1"), "ABkept\r\nmore!") << "the hold ended with the release";
  files.hold_output(1);
  files.print(1, " at close");
  devices.fail_writes("LPT1", kDeviceFault);
  EXPECT_EQ(error_of([&] { files.close(1); }), kDeviceFault);
  EXPECT_TRUE(files.is_open(1)) << "a close that could not send stays open";
  files.close(1);
  EXPECT_EQ(devices.bytes("LPT1"), "ABkept\r\nmore! at close");

  // A long report fails part of the way out: the retry goes on from there.
  files.open(4, "LPT3", FileMode::kOutput);
  files.hold_output(4);
  std::string report;
  for (int n = 0; n < 3000; ++n) {
    const std::string line = "line " + std::to_string(n) + std::string(40, '.');
    files.print_line(4, line);
    report += line + "\r\n";
  }
  devices.fail_writes("LPT3", kDeviceFault, 1, 1);
  EXPECT_EQ(error_of([&] { files.release_output(4); }), kDeviceFault);
  EXPECT_LT(devices.bytes("LPT3").size(), report.size());
  files.release_output(4);
  files.close(4);
  EXPECT_EQ(devices.bytes("LPT3"), report);

  // Lines longer than the blocks the table holds output in, on a channel
  // without a width, fail part of the way out too.
  files.open(5, "LPT2", FileMode::kOutput);
  files.set_width(5, 255);
  files.hold_output(5);
  std::string wide;
  for (int n = 0; n < 5; ++n) {
    const std::string line(n == 2 ? 150000 : 70000 + n, static_cast<char>('a' + n));
    files.print_line(5, line);
    files.print(5, "|");
    wide += line + "\r\n|";
  }
  devices.fail_writes("LPT2", kDeviceFault, 1, 2);
  EXPECT_EQ(error_of([&] { files.release_output(5); }), kDeviceFault);
  EXPECT_LT(devices.bytes("LPT2").size(), wide.size());
  files.release_output(5);
  files.close(5);
  EXPECT_EQ(devices.bytes("LPT2"), wide);

  files.open(2, "DATA\\REPORT.TXT", FileMode::kOutput);
  files.print_line(2, "one");
  files.hold_output(2);
  files.print_line(2, "two");
  EXPECT_EQ(folder.read("DATA/REPORT.TXT"), "one\r\n");
  files.release_output(2);
  files.print_line(2, "three");
  files.close(2);
  EXPECT_EQ(folder.read("DATA/REPORT.TXT"), "one\r\ntwo\r\nthree\r\n");

  files.open(3, "DATA\\PSBDY.RND", FileMode::kRandom, 16);
  for (const auto& call : {&FileTable::hold_output, &FileTable::release_output, &FileTable::drop_held_output})
    EXPECT_EQ(error_of([&] { (files.*call)(3); }), kBadFileMode);
}

// What the program before hands on is checked against the files themselves:
// the descriptor must be the file its name names, the position inside it,
// and a lock mark is taken again, so a forged hand-over adopts nothing.
TEST_F(HostFileTableTest, AHandedOnFileIsCheckedBeforeItIsAdopted) {
  folder.write("DATA/SYSPASWD.RND", std::string(64, 'p'));
  folder.write("DATA/OTHER.RND", std::string(64, 'o'));
  HostFileTable before(Drives({{'C', folder.path()}}), devices);
  before.open(50, "DATA\\SYSPASWD.RND", FileMode::kRandom, 64);
  before.open(51, "DATA\\OTHER.RND", FileMode::kRandom, 64);
  const std::vector<KeptFile> kept = before.keep_across_exec(50, 51);
  ASSERT_EQ(kept.size(), 2u);
  HostFileTable station(Drives({{'C', folder.path()}}), devices);
  station.open(1, "DATA\\OTHER.RND", FileMode::kRandom, 64);
  station.lock(1);
  const auto forged = [&](const std::function<void(KeptFile&)>& change) {
    KeptFile k = kept[0];
    change(k);
    k.descriptor = ::dup(k.descriptor);
    HostFileTable next(Drives({{'C', folder.path()}}), devices);
    return error_of([&] { next.adopt({k}); });
  };
  EXPECT_EQ(forged([&](KeptFile& k) { k.descriptor = kept[1].descriptor; }), kInternalError);
  EXPECT_EQ(forged([&](KeptFile& k) { k.dos_name = "C:\\DATA\\NONE.RND"; }), kInternalError);
  EXPECT_EQ(forged([&](KeptFile& k) { k.position = 65; }), kInternalError);
  EXPECT_EQ(forged([&](KeptFile& k) { k.position = INT64_MAX; }), kInternalError);
  EXPECT_EQ(forged([&](KeptFile& k) {
              k.descriptor = kept[1].descriptor;
              k.dos_name = "C:\\DATA\\OTHER.RND";
              k.locked = true;  // while the other station holds the lock
            }),
            kInternalError);
  EXPECT_EQ(forged([&](KeptFile& k) { k.position = 64; }), 0);
  Record past_end;
  before.get(50, 9, past_end);  // a read past the end is handed on as the end
  EXPECT_EQ(before.keep_across_exec(50, 50)[0].position, 64);
  // A lock mark that can be taken is taken: the other station is kept out.
  HostFileTable next(Drives({{'C', folder.path()}}), devices);
  KeptFile k = kept[0];
  k.descriptor = ::dup(k.descriptor);
  k.locked = true;
  next.adopt({k});
  station.open(2, "DATA\\SYSPASWD.RND", FileMode::kRandom, 64);
  EXPECT_EQ(error_of([&] { station.lock(2); }), kPermissionDenied);
}

// get_held answers as LOF would, also for records another station added
// since this station last read the file.
TEST_F(HostFileTableTest, AHeldRecordReadFollowsTheFileLengthOtherStationsChange) {
  HostFileTable other{Drives({{'C', folder.path()}}), devices};
  files.open(1, "DATA\\PSBDY.RND", FileMode::kRandom, 4);
  other.open(1, "DATA\\PSBDY.RND", FileMode::kRandom, 4);
  Record r(4);
  r.set_text(1, 4, "AAAA");
  files.put(1, 1, r);
  files.put(1, 2, r);
  Record got(4);
  got.set_text(1, 4, "KEEP");
  for (int64_t record : {int64_t{0}, int64_t{-1}, int64_t{3}}) {
    EXPECT_FALSE(files.get_held(1, record, got)) << record;
    EXPECT_EQ(got.text(1, 4), "KEEP") << record;
  }
  ASSERT_TRUE(files.get_held(1, 2, got));
  EXPECT_EQ(got.text(1, 4), "AAAA");
  r.set_text(1, 4, "BBBB");
  other.put(1, 3, r);  // another station adds a record
  ASSERT_TRUE(files.get_held(1, 3, got));
  EXPECT_EQ(got.text(1, 4), "BBBB");
  EXPECT_FALSE(files.get_held(1, 4, got));
  EXPECT_EQ(error_of([&] { files.get_held(2, 1, got); }), kBadFileNumber);
}

}  // namespace
}  // namespace dos
