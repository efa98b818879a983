#include "platform/beneath.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/temp_folder.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Both ways of opening beneath a folder, the kernel's and the walk of older
// kernels, on one planted folder: what each opens, and what it refuses as
// missing (ENOENT, or ENOTDIR where a link stands for a folder on the way).
TEST(Beneath, LinksLeadingOutAreMissingEitherWay) {
  TempFolder drive, outside;
  drive.write("DATA/PSBDY.RND", "bdy");
  outside.write("SECRET", "secret");
  fs::create_directory_symlink(outside.path(), drive / "LINK");
  fs::create_symlink("PSBDY.RND", drive / "DATA/SAME.RND");
  fs::create_symlink("../../SECRET", drive / "DATA/UP.RND");
  const struct {
    const char* relative;
    bool by_kernel, by_walk;  // opens
  } cases[] = {
      {"DATA/PSBDY.RND", true, true},
      {"DATA/SAME.RND", true, false},  // a link that stays inside: the walk follows none
      {"LINK/SECRET", false, false},
      {"DATA/UP.RND", false, false},
      {"DATA/../../SECRET", false, false},
  };
  for (const auto& k : cases) {
    for (const bool walk : {false, true}) {
      const int fd = walk ? open_beneath_by_walk(drive.path(), k.relative, O_RDONLY)
                          : open_beneath(drive.path(), k.relative, O_RDONLY);
      const int failure = errno;
      EXPECT_EQ(fd >= 0, walk ? k.by_walk : k.by_kernel) << k.relative << (walk ? " by walk" : "");
      if (fd >= 0) ::close(fd);
      else EXPECT_TRUE(failure == ENOENT || failure == ENOTDIR) << k.relative << ": " << failure;
    }
  }
  const int created = open_beneath_by_walk(drive.path(), "DATA/NEW.RND", O_WRONLY | O_CREAT, 0644);
  EXPECT_GE(created, 0);
  ::close(created);
  EXPECT_TRUE(drive.exists("DATA/NEW.RND"));
}

TEST(Beneath, ReadsOnlyRegularFiles) {
  TempFolder drive;
  drive.write("A.TXT", "text");
  ASSERT_EQ(::mkfifo((drive / "PIPE").c_str(), 0600), 0);
  std::string bytes;
  EXPECT_TRUE(read_beneath(drive.path(), "A.TXT", bytes));
  EXPECT_EQ(bytes, "text");
  EXPECT_FALSE(read_beneath(drive.path(), "PIPE", bytes));
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace dos
