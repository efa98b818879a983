#include "platform/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos_error.h"

namespace dos {
namespace {

// A program placed in a test folder is the host file's bytes, and writing the
// name afterwards (a test damaging its copy, a stand-in put over it) never
// reaches the host file.
TEST(TempFolder, APlacedProgramIsNeverWrittenThrough) {
  TempFolder build, test;
  build.write("KELD0702.EXE", "the built program");
  test.link("C/KELD0702.EXE", build / "KELD0702.EXE");
  EXPECT_EQ(test.read("C/KELD0702.EXE"), "the built program");
  test.write("C/KELD0702.EXE", "a damaged copy");
  EXPECT_EQ(test.read("C/KELD0702.EXE"), "a damaged copy");
  EXPECT_EQ(build.read("KELD0702.EXE"), "the built program");
  test.link("C/KELD0702.EXE", build / "KELD0702.EXE");
  EXPECT_EQ(test.read("C/KELD0702.EXE"), "the built program");
  EXPECT_THROW(test.link("C/MENU0702.EXE", build / "MISSING.EXE"), Error);
}

// A write the disk does not take (here a file size limit) is an error, not a
// short file a test would go on with.
TEST(TempFolder, AWriteTheDiskRefusesThrows) {
  TempFolder folder;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      folder.write("BIG.RND", std::string(100000, 'x'));
    } catch (const Error& e) {
      ::_exit(e.number() == kDiskFull ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace dos
