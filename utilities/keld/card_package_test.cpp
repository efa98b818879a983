/*
 * Exercises the card-authorization job at three levels: the text patch alone, the whole job driven
 * from the utilities menu with its commands only recorded, and one installation through the host
 * command interpreter across two drives. The menu-driven tests write the package and settings
 * files, play a key script, then compare the recorded command lines, the stored flag and the
 * current directory. Callbacks on key reads and command runs look at the job midway or make a step
 * fail. They have to be set before the run, which goes through to its ending in one call.
 */
#include "utilities/keld/card_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_command_interpreter.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/program_control.h"
#include "platform/temp_folder.h"
#include "store/system_layouts.h"
#include "tests/support/host_file.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// A tender file of the current length whose settings hold the flag.
std::string tender_file(const std::string& flag) {
  // The flag goes into otherwise default settings, and spaces fill the record up to the current
  // file length.
  dos::Record r = pscc::default_settings();
  pscc::AUTO_CARD_AUTH.set(r, flag);
  return r.bytes() + std::string(pscc::kCurrentLength - pscc::kRecordLength, ' ');
}

// The path replaces as many characters as it has itself. In the first case the 7 characters of
// D:\DATA take the place of "0123456", so the item goes on with "789ABCDE". With C:\X, 4
// characters long, an item of 120 keeps its last one (120 > 115 + 4), while an item of 116 keeps
// nothing behind the path.
TEST(CardPackagePatch, ThePathOverwritesTheFirstItemFromColumn116) {
  const std::string long_line = std::string(115, 'a') + "0123456789ABCDE";  // 130 characters
  const struct Case {
    const char* what;
    std::string file, path, patched;
  } cases[] = {
      {"130 characters, a 7-character path", long_line + "\r\nLINE 2\r\nLINE 3\r\n", "D:\\DATA",
       std::string(115, 'a') + "D:\\DATA" + "789ABCDE" + "\r\nLINE 2\r\nLINE 3\r\n"},
      {"a short line gets the path after its end", "SHORT\r\nNEXT\r\n", "C:\\POS", "SHORTC:\\POS\r\nNEXT\r\n"},
      {"the first item ends at a comma", std::string(120, 'b') + ",REST\r\n", "C:\\X",
       std::string(115, 'b') + "C:\\X" + "b" + ",REST\r\n"},
      {"a file without a line end gets one", std::string(116, 'c'), "C:\\X", std::string(115, 'c') + "C:\\X\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CardPackage::patched_configuration(c.file, c.path), c.patched) << c.what;
}

// The job from the utilities menu (item 3) with the data files in C:\DATA
// and the commands recorded.
class CardPackageTest : public test::KeldTest {
 protected:
  CardPackageTest() {
    block.DATA_DIRECTORY = "\\DATA";
    // The settings file starts empty, so a test can tell that nothing was saved by finding it
    // still empty.
    tm.folder.write("DATA/PSCC.RND", "");
  }
  void stored_flag(const std::string& flag) { tm.folder.write("DATA/PSCC.RND", tender_file(flag)); }
};

// What each choice runs and stores, by the package's files present.
TEST_F(CardPackageTest, EachChoiceRunsItsCommandsAndStoresTheFlag) {
  // Keys are what follows the menu's 3. The first case has an extra space for the message that no
  // set up files were found; its stored Y becomes N because there is nothing to run. The update
  // cases hold both the archive and a non-empty NEBU.EXE, the one combination that adds a list
  // item and moves the last one from 3 to 4.
  const struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;
    const char* stored;
    const char* keys;
    Lines lines;
    const char* flag;
    const char* list;  // the last item's label and text
  } cases[] = {
      {"nothing there", {}, "Y", "1 ", {}, "N", "3. No automatic credit card authorizations"},
      {"install and settle", {{"BOMQ0702.EXE", "zip"}, {"FAXOND.CFG", "cfg\r\n"}}, "N", "1",
       {"PKUNZIP.EXE -O BOMQ0702.EXE \\DATA > PS.BAT", "COPY FAXOND.CFG \\DATA > PS.BAT", "DROVAL.EXE"}, "Y",
       "3. No automatic"},
      {"an empty NEBU.EXE is not installed",
       {{"BOMQ0702.EXE", "zip"}, {"FAXOND.CFG", "cfg\r\n"}, {"DATA/NEBU.EXE", ""}}, "N", "2",
       {"PKUNZIP.EXE -O BOMQ0702.EXE \\DATA > PS.BAT", "COPY FAXOND.CFG \\DATA > PS.BAT", "DEMO.EXE"}, "Y",
       "3. No automatic"},
      {"installed, the demo", {{"DATA/NEBU.EXE", "exe"}}, "N", "2", {"DEMO.EXE"}, "Y", "3. No automatic"},
      {"a stored Y lights the settlement", {{"DATA/NEBU.EXE", "exe"}}, "Y", "{ENTER}", {"DROVAL.EXE"}, "Y",
       "3. No automatic"},
      {"a stored N lights the last item", {{"DATA/NEBU.EXE", "exe"}}, "N", "{ENTER}", {}, "N", "3. No automatic"},
      {"the update keeps a Y", {{"BOMQ0702.EXE", "zip"}, {"DATA/NEBU.EXE", "exe"}}, "Y", "3",
       {"PKUNZIP.EXE -O BOMQ0702.EXE \\DATA > PS.BAT"}, "Y", "4. No automatic"},
      {"the update keeps an N", {{"BOMQ0702.EXE", "zip"}, {"DATA/NEBU.EXE", "exe"}}, "N", "3",
       {"PKUNZIP.EXE -O BOMQ0702.EXE \\DATA > PS.BAT"}, "N", "4. No automatic"},
      {"no automatic authorizations", {{"BOMQ0702.EXE", "zip"}, {"DATA/NEBU.EXE", "exe"}}, "Y", "4", {}, "N",
       "4. No automatic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A harness for each case keeps the files, recorded commands and unread keys of one case out
    // of the next. Its block is its own too, so the data directory is set again.
    test::KeldHarness h;
    h.block.DATA_DIRECTORY = "\\DATA";
    h.tm.folder.write("DATA/PSCC.RND", tender_file(c.stored));
    for (const auto& [name, bytes] : c.files) h.tm.folder.write(name, bytes);
    std::string list;
    // Keeps the screen of the first key read at which the question shows; later reads leave it
    // alone, as the list may be gone by then.
    h.tm.keys.on_read([&] {
      if (list.empty() && h.tm.screen_text().find("Do you wish") != std::string::npos) list = h.tm.screen_text();
      h.note_bottom_rows();
    });
    h.run(std::string("3") + c.keys + "{F10}");
    EXPECT_EQ(h.tm.shell.lines(), c.lines);
    // Offset 12 is byte 13 of the record, the automatic authorization flag.
    EXPECT_EQ(h.tm.folder.read("DATA/PSCC.RND").substr(12, 1), c.flag);
    EXPECT_NE(list.find(c.list), std::string::npos) << list;
    EXPECT_EQ(h.tm.files.drives().current_directory(), "C:\\");
    // A key left over would mean that the job asked fewer questions than the script answers.
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    // Only the first case has no files, so the message has to show there and must stay away in the
    // others.
    EXPECT_EQ(h.showed("No FAXOND set up files found.  Please contact your dealer."), c.files.empty());
  }
}

// Esc leaves the choice outside the list's range, which is the one way through run() that skips
// save(). The stored Y makes a wrongly written N visible.
TEST_F(CardPackageTest, EscChangesNothing) {
  stored_flag("Y");
  tm.folder.write("DATA/NEBU.EXE", "exe");
  const std::string before = tm.folder.read("DATA/PSCC.RND");
  run("3{ESC}{F10}");
  EXPECT_EQ(tm.folder.read("DATA/PSCC.RND"), before);
  EXPECT_TRUE(tm.shell.lines().empty());
}

// Without its configuration file the archive is not installed: the
// option is not there, and KELD hands over to its caller from the programs'
// directory.
TEST_F(CardPackageTest, AMissingConfigurationFileIsAnOptionNotInstalled) {
  // With the archive there and NEBU.EXE absent, item 1 goes to the install branch. The check for
  // FAXOND.CFG comes before the first command, so no line is recorded, and the hand-over leaves
  // run() before save(), so the settings file stays empty.
  tm.folder.write("BOMQ0702.EXE", "zip");
  const dos::Ending ending = run("31 ");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_TRUE(showed("Please contact Orvantis Business Software or your dealer for this option."));
  EXPECT_TRUE(tm.shell.lines().empty());
  EXPECT_EQ(tm.folder.read("DATA/PSCC.RND"), "");
  EXPECT_EQ(tm.files.drives().current_directory(), "C:\\");
}

// A failure while the package runs in the data directory: the question is
// asked from the programs' directory, so that N starts ORVANTIS from there;
// Y goes back to the data directory and runs the program again.
TEST_F(CardPackageTest, TheHandlerAsksFromTheProgramsDirectory) {
  tm.folder.write("DATA/NEBU.EXE", "exe");
  tm.folder.write("DATA/PSCC.RND", tender_file("N"));
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    test::KeldHarness h;
    h.block.DATA_DIRECTORY = "\\DATA";
    h.tm.folder.write("DATA/NEBU.EXE", "exe");
    h.tm.folder.write("DATA/PSCC.RND", tender_file("N"));
    int runs = 0;
    Lines where;
    // Notes the directory of each run and fails the first one only, so that a retry can succeed.
    // The note comes before the throw, so the failed run is counted in the list as well.
    h.tm.shell.on_run([&](std::string_view) {
      where.push_back(h.tm.files.drives().current_directory());
      if (runs++ == 0) throw dos::Error(dos::kDeviceFault, "the package's program");
    });
    std::string asked_from;
    h.tm.keys.on_read([&] {
      if (asked_from.empty() && h.tm.row_text(25).find("Do you wish to wait?") != std::string::npos)
        asked_from = h.tm.files.drives().current_directory();
    });
    // N hands over straight from the error handler, so no key may follow it. Y finishes the job
    // and returns to the menu, which F10 then leaves.
    const dos::Ending ending = h.run(std::string("31") + answer + (*answer == 'Y' ? "{F10}" : ""));
    EXPECT_EQ(asked_from, "C:\\");
    EXPECT_EQ(h.tm.files.drives().current_directory(), "C:\\");
    if (*answer == 'N') {
      EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
      EXPECT_EQ(where, Lines({"C:\\DATA"}));
    } else {
      EXPECT_EQ(ending.hand_over.target, "MENU0702");
      // Two entries show that the handler entered the data directory again before the statement
      // was repeated; without that the second would be C:\.
      EXPECT_EQ(where, Lines({"C:\\DATA", "C:\\DATA"}));
      EXPECT_EQ(h.tm.folder.read("DATA/PSCC.RND").substr(12, 1), "Y");
    }
  }
}

// A data directory that cannot be reached when the package is to run
// there (taken away while the archive was unpacked): neither the patch nor
// the package's program runs.
TEST_F(CardPackageTest, NothingRunsWhereTheDataDirectoryIsNotReached) {
  tm.folder.write("BOMQ0702.EXE", "zip");
  tm.folder.write("FAXOND.CFG", "cfg\r\n");
  bool away = false;
  // The folder disappears during the COPY, the last command before the job changes directory. Both
  // install commands are therefore recorded and the change is the first step to fail.
  tm.shell.on_run([&](std::string_view line) {
    if (!line.starts_with("COPY")) return;
    test::rename_host_path(tm.folder / "DATA", tm.folder / "AWAY");
    away = true;
  });
  // Puts the folder back while the message is on the screen. The job still saves its flag after
  // the message, and the settings file lies in that folder.
  tm.keys.on_read([&] {
    note_bottom_rows();
    if (away && tm.row_text(24).find("Invalid directory") != std::string::npos) {
      test::rename_host_path(tm.folder / "AWAY", tm.folder / "DATA");
      away = false;
    }
  });
  run("31 {F10}");
  // The list ends with the COPY: DROVAL.EXE was not started in the directory the job happened to
  // be in.
  EXPECT_EQ(tm.shell.lines(), Lines({"PKUNZIP.EXE -O BOMQ0702.EXE \\DATA > PS.BAT", "COPY FAXOND.CFG \\DATA > PS.BAT"}));
  EXPECT_TRUE(showed("Invalid directory"));
  EXPECT_EQ(tm.files.drives().current_directory(), "C:\\");
  EXPECT_EQ(tm.keys.keys_left(), 0u);
}

// The whole installation with the data directory on drive D: the
// archiver, the copy and the settlement program as configured host
// programs, each recording where it ran and what it was given.
TEST(CardPackageInstall, InstallsIntoTheDataDirectoryOnAnotherDrive) {
  dos::TempFolder root;
  // The script and its log lie outside both emulated drives, so they cannot mix with the files the
  // job looks for.
  dos::TempFolder scripts;
  const std::string log = scripts / "log";
  const std::string recorder = scripts / "record.sh";
  // Each call appends one line, "name|working directory|arguments". The name is the first
  // argument, supplied by the configuration below, and is shifted away before the rest is written.
  scripts.write("record.sh", "#!/bin/sh\nname=$1\nshift\necho \"$name|$(pwd)|$*\" >> '" + log + "'\n");
  test::make_runnable(recorder);
  for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE"}) root.write(std::string("c/") + name, "stand-in");
  root.link("c/KELD0702.EXE", ORV_KELD_PROGRAM);
  root.write("c/BOMQ0702.EXE", "zip");
  // The same 130-character line as in the patch test, so the 7-character D:\DATA again leaves
  // "789ABCDE" behind it.
  const std::string config_line = std::string(115, 'a') + "0123456789ABCDE";
  root.write("c/FAXOND.CFG", config_line + "\r\nMODEM=1\r\n");
  root.write("d/DATA/PSCC.RND", "");

  dos::FakeDevices devices;
  dos::HostFileTable files(dos::Drives({{'C', root / "c"}, {'D', root / "d"}}), devices);
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  screen.attach(&presenter);
  dos::ScriptedKeyboard keys;
  dos::FakeClock clock;
  // Only the archiver and the settlement program go to the recorder. COPY has no entry here, and
  // its effect is checked by the configuration file that arrives on drive D.
  const dos::Config config = dos::Config::parse("command.PKUNZIP = " + recorder + " PKUNZIP {args}\n" +
                                                "command.DROVAL = " + recorder + " DROVAL {args}\n");
  dos::HostCommandInterpreter shell(files, &screen, config);
  dos::ProgramControl control(files);
  dos::Machine machine{files, screen, keys, clock, devices, shell, control};
  SharedBlock block = default_short_block();
  block.CALLER_NAME = "MENU0702";
  // A data drive other than the current one makes the job change drives as well as directories,
  // and puts "D:" into the command lines and the patched path.
  block.DATA_DRIVE = "D";
  block.DATA_DIRECTORY = "\\DATA";
  keys.type("31{F10}");
  Keld keld(machine, block);
  const dos::Ending ending = dos::run_in_process([&] { keld.run(); });
  EXPECT_EQ(ending.hand_over.target, "MENU0702");

  const std::string c_folder = test::host_real_path(root / "c");
  const std::string data_folder = test::host_real_path(root / "d/DATA");
  // The archiver ran in the programs' folder and was given the target as an argument, without the
  // redirection to PS.BAT. The settlement program ran in the data folder with no arguments, hence
  // the empty last field.
  EXPECT_EQ(scripts.read("log"), "PKUNZIP|" + c_folder + "|-O BOMQ0702.EXE D:\\DATA\n" + "DROVAL|" + data_folder +
                                     "|\n");
  EXPECT_EQ(root.read("d/DATA/FAXOND.CFG"), std::string(115, 'a') + "D:\\DATA" + "789ABCDE\r\nMODEM=1\r\n");
  EXPECT_FALSE(root.exists("c/PS.BAT"));
  EXPECT_EQ(root.read("d/DATA/PSCC.RND").substr(12, 1), "Y");
  // Each drive has a current directory of its own. Returning to C: is not enough: D: has to be
  // back at its root too, which come_back() does before it changes the drive.
  EXPECT_EQ(files.drives().current_drive(), 'C');
  EXPECT_EQ(files.drives().current_directory(), "C:\\");
  EXPECT_EQ(files.drives().current_directory('D'), "D:\\");
}

}  // namespace
}  // namespace orv
