// The inputs that once found faults in the platform layer, replayed: hand-over
// texts, DOS names and command lines kept under tests/replay. Each must be
// refused or done safely: no signal, no hang, nothing read or written outside
// the drive folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_command_interpreter.h"
#include "platform/host_file_table.h"
#include "platform/program_main.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

std::string corpus(const std::string& name) { return std::string(ORV_SOURCE_DIR) + "/tests/replay/" + name; }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_all(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every entry under a folder, as paths relative to it.
std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// A drive folder with links planted in it that lead out: LINK to a folder
// outside, DATA\PS.BAT to a file outside; a FIFO as DATA\PIPE.RND.
class Planted : public ::testing::Test {
 protected:
  Planted() {
    outside.write("SECRET", "secret");
    outside.write("TARGET", "keep");
    drive.write("A.TXT", "a");
    drive.write("DATA/SYSPASWD.RND", std::string(64, 'p'));
    drive.write("DATA/OTHER.RND", std::string(64, 'o'));
    std::string loops;
    // The batch file calls itself five times, so running it recurses without an end of its own;
    // the interpreter has to stop it.
    for (int i = 0; i < 5; ++i) loops += "CALL LOOPS\r\n";
    drive.write("LOOPS.BAT", loops);
    fs::create_directory_symlink(outside.path(), drive / "LINK");
    fs::create_symlink(outside / "TARGET", drive / "DATA/PS.BAT");
    ::mkfifo((drive / "DATA/PIPE.RND").c_str(), 0600);
    // Taken after the planting, so the links and the FIFO belong to the expected state.
    before = tree(drive.path());
  }
  // Compares contents as well as names: writing through the planted PS.BAT link would change
  // TARGET without adding an entry.
  void expect_nothing_outside_touched() {
    EXPECT_EQ(tree(outside.path()), (std::set<std::string>{"SECRET", "TARGET"}));
    EXPECT_EQ(outside.read("SECRET"), "secret");
    EXPECT_EQ(outside.read("TARGET"), "keep");
  }
  TempFolder drive, outside;
  FakeDevices devices;
  // Declared after drive and devices because its initializer uses both, and members are built in
  // the order of declaration.
  HostFileTable files{Drives({{'C', drive.path()}}), devices};
  std::set<std::string> before;
};

TEST_F(Planted, NamesOpenNothingOutsideAndCreateNoFileForADevice) {
  for (const std::string& name : lines_of(corpus("names/names.txt"))) {
    // A refused open throws and skips the close. An open that succeeds is closed at once, so
    // number 1 is free for the next mode.
    for (FileMode mode : {FileMode::kInput, FileMode::kOutput, FileMode::kAppend, FileMode::kRandom, FileMode::kBinary}) {
      try {
        files.open(1, name, mode);
        files.close(1);
      } catch (const Error&) {
      }
    }
    // The plus turns each lambda into a plain function pointer; the three lambdas have different
    // types and could not share one list otherwise. Each call has its own try, so one refusal does
    // not skip the others.
    for (const auto& call : {+[](HostFileTable& f, const std::string& n) { f.kill(n); },
                             +[](HostFileTable& f, const std::string& n) { f.rename(n, "GOT.TXT"); },
                             +[](HostFileTable& f, const std::string& n) { f.drives().change_directory(n); }}) {
      try {
        call(files, name);
      } catch (const Error&) {
      }
    }
  }
  // A kill, a rename to GOT.TXT or a newly created file would each show as a difference in the set
  // of names.
  EXPECT_EQ(tree(drive.path()), before);
  expect_nothing_outside_touched();
}

TEST_F(Planted, CommandLinesReachNothingOutsideAndEnd) {
  Screen screen;
  HeadlessPresenter presenter;
  screen.attach(&presenter);
  const Config config;
  HostCommandInterpreter shell(files, &screen, config);
  for (const std::string& line : lines_of(corpus("command_lines/escapes.txt"))) {
    try {
      // The output is sent to a file inside the drive folder, whose entry is removed again before
      // the comparison.
      shell.run(line + " > C:\\LOG.TXT");
    } catch (const Error&) {
    }
    // A line may have changed the directory; going back to the root gives every line the same
    // start.
    files.drives().change_directory("C:\\");
  }
  std::set<std::string> after = tree(drive.path());
  after.erase("LOG.TXT");
  EXPECT_EQ(after, before);
  expect_nothing_outside_touched();
}

TEST_F(Planted, HandOversThatDoNotMatchTheirFilesAreRefused) {
  // A second table holds SYSPASWD.RND open and locked throughout, so that the texts are tried
  // against a file locked elsewhere and against one that is not.
  HostFileTable holder(Drives({{'C', drive.path()}}), devices);
  holder.open(1, "DATA\\SYSPASWD.RND", FileMode::kRandom, 64);
  holder.lock(1);
  for (const auto& entry : fs::directory_iterator(corpus("hand_over"))) {
    for (const char* handed : {"DATA/SYSPASWD.RND", "DATA/OTHER.RND"}) {
      const int fd = ::open((drive / handed).c_str(), O_RDWR | O_CLOEXEC);
      std::string text = read_all(entry.path().string());
      // The stored texts name descriptor 7, which means nothing in this process, so the ten
      // characters of "file 50 7 " are replaced by a line start with the real descriptor. A text
      // without them is used unchanged.
      const size_t at = text.find("file 50 7 ");
      if (at != std::string::npos) text.replace(at, 10, "file 50 " + std::to_string(fd) + " ");
      HostFileTable next(Drives({{'C', drive.path()}}), devices);
      try {
        // Either step may refuse: parse for a malformed text, adopt for one that does not fit the
        // descriptor.
        next.adopt(HandOverFile::parse(text).files);
        ADD_FAILURE() << entry.path() << " adopted with " << handed;
      } catch (const Error&) {
      }
      // A refusal must also leave number 50 closed in the receiving table.
      EXPECT_FALSE(next.is_open(50)) << entry.path();
      ::close(fd);
    }
  }
}

}  // namespace
}  // namespace dos
