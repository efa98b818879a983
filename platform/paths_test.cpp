/*
 * Exercises Drives, the device names and the wild cards against real files in two temporary
 * folders that stand for drives C and D. The fixture fills those folders with names in mixed case;
 * tables of DOS paths are then resolved and compared with the host path, the DOS form or the error
 * number expected. Further tests carry the current directories over to a second Drives, read
 * drives from configuration text and report unusable drive folders.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

class DrivesTest : public ::testing::Test {
 protected:
  DrivesTest() {
    c.write("Data/PSBDY.RND", "");
    c.write("Data/sub/lower.txt", "");
    d.write("X.TXT", "");
  }
  // Declared before drives, because members are initialised in this order and drives takes the
  // paths of both.
  TempFolder c, d;
  Drives drives{{{'C', c.path()}, {'D', d.path()}}};
};

TEST_F(DrivesTest, ResolvesDosPathsWithoutRegardToCase) {
  struct Case {
    const char* dos;
    const char* host;  // relative to drive C's folder
    const char* full;
    bool exists;
  } cases[] = {
      {"C:\\DATA\\PSBDY.RND", "Data/PSBDY.RND", "C:\\DATA\\PSBDY.RND", true},
      {"data/psbdy.rnd", "Data/PSBDY.RND", "C:\\DATA\\PSBDY.RND", true},
      {"\\data\\sub\\LOWER.TXT", "Data/sub/lower.txt", "C:\\DATA\\SUB\\LOWER.TXT", true},
      {"data\\new.rnd  ", "Data/NEW.RND", "C:\\DATA\\NEW.RND", false},
      {"data\\sub\\..\\.\\psbdy.rnd", "Data/PSBDY.RND", "C:\\DATA\\PSBDY.RND", true},
      {"/etc/passwd", "ETC/PASSWD", "", false},
  };
  for (const Case& k : cases) {
    // An empty full form marks a path that must fail. The slash separates like a backslash, so
    // "/etc/passwd" is sought as \ETC\PASSWD on drive C and not in the host's root.
    if (*k.full == 0) {
      EXPECT_THROW(drives.resolve(k.dos), Error) << k.dos;  // \ETC is not there
      continue;
    }
    const HostName name = drives.resolve(k.dos);
    // Existing names keep their spelling on disk while the DOS form is upper case. A missing last
    // part is upper case in both and loses trailing blanks: "data\new.rnd  " gives Data/NEW.RND.
    EXPECT_EQ(name.host_path, c / k.host) << k.dos;
    EXPECT_EQ(name.dos_path, k.full) << k.dos;
    EXPECT_EQ(name.exists, k.exists) << k.dos;
  }
}

// The current directory is the root here, so "..\X" already climbs out, as does the second ".." of
// "C:\DATA\..\..\X".
TEST_F(DrivesTest, RefusesPathsThatLeaveTheirDriveOrBreakDosNames) {
  struct Case {
    const char* dos;
    int error;
  } cases[] = {
      {"..\\X", kPathNotFound},         {"C:\\DATA\\..\\..\\X", kPathNotFound},
      {"Q:\\X", kPathNotFound},         {"DATA\\*.RND", kBadFileName},
      {"A|B", kBadFileName},            {"NODIR\\X.RND", kPathNotFound},
      {"", kBadFileName},               {"C:DATA:X", kBadFileName},
      {"1:X.TXT", kBadFileName},        {"...", kBadFileName},
      {"DATA\\....\\X", kBadFileName}, {"A;B.RND", kBadFileName},
      {"A,B", kBadFileName},            {"A+B", kBadFileName},
      {"A=B", kBadFileName},            {"A[1]", kBadFileName},
      {"NUL", kBadFileName},            {"DATA\\nul.rnd", kBadFileName},
      {"LPT1.TXT", kBadFileName},       {"CLOCK$", kBadFileName},
      {"AUX.DAT", kBadFileName},        {"CON", kBadFileName},
      {".ORVLOCKS", kBadFileName},      {"DATA\\.X", kBadFileName},
  };
  for (const Case& k : cases) {
    try {
      drives.resolve(k.dos);
      // Reached only when resolve() returns; the loop goes on, so the remaining paths are still
      // tried.
      ADD_FAILURE() << k.dos << " was accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), k.error) << k.dos;
    }
  }
}

TEST_F(DrivesTest, CurrentDriveAndDirectories) {
  EXPECT_EQ(drives.current_directory(), "C:\\");
  drives.change_directory("data\\SUB");
  EXPECT_EQ(drives.current_directory(), "C:\\DATA\\SUB");
  EXPECT_EQ(drives.resolve("lower.txt").host_path, c / "Data/sub/lower.txt");
  drives.change_directory("..");
  drives.change_drive('d');
  EXPECT_EQ(drives.current_directory(), "D:\\");
  EXPECT_TRUE(drives.resolve("x.txt").exists);
  // Without a backslash after the colon the path starts at C:\DATA, where the CD above left drive
  // C, although D is now current.
  EXPECT_TRUE(drives.resolve("C:PSBDY.RND").exists);  // drive C's own current directory
  EXPECT_THROW(drives.change_directory("C:\\NONE"), Error);
  EXPECT_THROW(drives.change_drive('Q'), Error);

  // The state is taken after the two refused changes, so this also shows that they moved neither
  // the drive nor a directory.
  Drives next{{{'C', c.path()}, {'D', d.path()}}};
  next.restore_state(drives.state());
  EXPECT_EQ(next.current_directory(), "D:\\");
  EXPECT_EQ(next.current_directory('C'), "C:\\DATA");
}

TEST_F(DrivesTest, DriveCIsTheProgramDirectoryUnlessConfigured) {
  Config config = Config::parse("drive.D = " + d.path() + "\ndrive.e = store\n");
  Drives configured = Drives::from_config(config, c.path());
  EXPECT_EQ(configured.resolve("C:\\DATA").host_path, c / "Data");
  EXPECT_TRUE(configured.resolve("D:\\X.TXT").exists);
  // The relative folder "store" counts from the program directory, and the lower-case key
  // "drive.e" still maps drive E.
  EXPECT_EQ(configured.resolve("E:\\A.RND").host_path, c / "store/A.RND");
}

// Only the last part counts, so "C:\NUL\X.TXT" is a file, and the whole base name must match, so
// "NULL" is one too. A closing colon is ignored, but text after it ("COM1:9600,N,8,1") makes the
// name no device.
TEST(DosDevices, NamedInAnyDirectoryAndWithAnyExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"NUL", "NUL"},       {"C:\\DATA\\NUL.RND", "NUL"}, {"lpt1.txt", "LPT1"}, {"D:prn", "PRN"},
      {"CLOCK$", "CLOCK$"}, {"aux", "AUX"},                {"COM4.X", "COM4"},  {"con", "CON"},
      {"LPT5", ""},         {"NULL", ""},                  {"PRNX.TXT", ""},    {"C:\\NUL\\X.TXT", ""},
      {"COM1:9600,N,8,1", ""}, {"NUL:", "NUL"},             {"con:", "CON"},
  };
  for (const auto& [path, device] : cases) EXPECT_EQ(dos_device_of(path), device) << path;
}

TEST_F(DrivesTest, DriveFoldersThatAreMissingOrFilesAreProblems) {
  c.write("A.FILE", "");
  Drives odd{{{'C', c.path()}, {'D', d.path()}, {'E', c / "NONE"}, {'F', c / "A.FILE"}}};
  EXPECT_EQ(odd.problems(), "drive E: the folder " + (c / "NONE") + " does not exist\n" + "drive F: " +
                                (c / "A.FILE") + " is not a folder\n");
  EXPECT_EQ(drives.problems(), "");
}

// "*." asks for an empty extension and so takes README but not A.TXT. "ORVSHEL?" takes ORVSHEL
// because "?" may stand for nothing at the end, but not ORVSHEL12, which has one character too
// many.
TEST(WildCards, MatchAndRenameAsDosDoes) {
  struct Match {
    const char* pattern;
    const char* name;
    bool matches;
  } matches[] = {
      {"*.*", "PSBDY.RND", true},       {"PS*.RND", "PSBDY.RND", true},  {"PS*.RND", "psbdy.rnd", true},
      {"PS*.RND", "PSBDY.R92", false},  {"ORVSHEL?.BAT", "ORVSHEL2.BAT", true},
      {"ORVSHEL?.BAT", "ORVSHEL.BAT", true}, {"ORVSHEL?.BAT", "ORVSHEL12.BAT", false},
      {"*", "README", true},            {"*.", "README", true},          {"*.", "A.TXT", false},
      {"CIWU0701.EXE", "CIWU0701.EXE", true},
  };
  for (const Match& m : matches) EXPECT_EQ(wild_card_match(m.pattern, m.name), m.matches) << m.pattern << " " << m.name;

  EXPECT_EQ(rename_by_pattern("PSBDY.RND", "*.R92"), "PSBDY.R92");
  EXPECT_EQ(rename_by_pattern("pscc.rnd", "*.R92"), "PSCC.R92");
  // P and S are kept, X replaces H, "*" keeps DR, and the second "*" keeps the extension:
  // PSXDR.RND.
  EXPECT_EQ(rename_by_pattern("PSHDR.RND", "??X*.*"), "PSXDR.RND");
  EXPECT_EQ(rename_by_pattern("README", "*.OLD"), "README.OLD");
}

}  // namespace
}  // namespace dos
