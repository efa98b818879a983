#include "shared/entry/dos_shell.h"

#include <gtest/gtest.h>

#include "platform/temp_folder.h"
#include "shared/entry/field_test_support.h"
#include "tests/support/golden.h"
#include "tests/support/station.h"

namespace orv {
namespace {

class DosShellTest : public FieldTest {
 protected:
  DosShellTest() {
    screen.color(block.COLOUR_NORMAL, block.COLOUR_BACKGROUND);
    screen.cls();
    screen.locate(2, 3);
    screen.print("a program's screen");
    screen.locate(15, 33);
    screen.show_cursor(true);
    keys.on_read([this] {
      if (shown.empty()) {
        shown = test::screen_area_text(screen, 1, 1, 25, 80);
        box_shadow_attribute = screen.attribute_at(8, 40);
      }
    });
  }

  // Opens the pop-up with the typed keys; checks that screen, colours and
  // cursor are as before afterwards.
  void pop_up(std::string_view script) {
    keys.type(script);
    const std::vector<unsigned char> before(screen.memory().begin(), screen.memory().end());
    screen.color(3, 2, 5);  // colours the pop-up must not leave behind
    SPSHELL(io, station.files(), shell);
    EXPECT_EQ(std::vector<unsigned char>(screen.memory().begin(), screen.memory().end()), before);
    EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
    EXPECT_EQ(screen.background(), block.COLOUR_BACKGROUND);
    EXPECT_EQ(screen.border(), block.COLOUR_BORDER);
    EXPECT_EQ(screen.row(), 15);
    EXPECT_EQ(screen.column(), 33);
    EXPECT_TRUE(screen.cursor_visible());
  }

  dos::TempFolder folder;
  test::Station station{folder.path()};
  dos::RecordingCommandInterpreter shell;
  std::string shown;
  unsigned char box_shadow_attribute = 0;
};

TEST_F(DosShellTest, OffersTheNonEmptyBatchFilesAndRunsTheChosenOne) {
  folder.write("ORVSHEL2.BAT", "DIR\r\n");
  folder.write("ORVSHEL3.BAT", "");
  folder.write("ORVSHEL5.BAT", "CHKDSK\r\n");
  shell.on_run([this](std::string_view) { folder.write("PS.BAT", "output of the batch file\r\n"); });
  pop_up("3");
  EXPECT_EQ(shell.lines(), std::vector<std::string>{"ORVSHEL5.BAT > PS.BAT"});
  EXPECT_FALSE(folder.exists("PS.BAT"));  // the output file goes after the command
  EXPECT_EQ(shell.prompts(), 0);
  test::expect_golden("spshell_batch_files.txt", shown);
  EXPECT_FALSE(folder.exists("ORVSHEL3.BAT"));  // only the non-empty ones remain
  for (const char* missing : {"ORVSHEL1.BAT", "ORVSHEL4.BAT", "ORVSHEL9.BAT"}) {
    EXPECT_FALSE(folder.exists(missing)) << missing;
  }
  EXPECT_TRUE(folder.exists("ORVSHEL2.BAT"));
}

TEST_F(DosShellTest, WithoutBatchFilesOnlyThePromptAndCancel) {
  pop_up("1");
  EXPECT_EQ(shell.prompts(), 1);
  EXPECT_TRUE(shell.lines().empty());
  EXPECT_NE(shown.find("1. Go to DOS prompt"), std::string::npos);
  EXPECT_NE(shown.find("2. Cancel this operation"), std::string::npos);
  EXPECT_EQ(shown.find("3. "), std::string::npos);
  EXPECT_FALSE(folder.exists("ORVSHEL1.BAT"));
  // The message box and its shadow in COLOUR_MESSAGE on COLOUR_BACKGROUND.
  EXPECT_EQ(box_shadow_attribute, block.COLOUR_BACKGROUND << 4 | block.COLOUR_MESSAGE);
}

TEST_F(DosShellTest, CancelAndEscapeRunNothing) {
  folder.write("ORVSHEL1.BAT", "DIR\r\n");
  pop_up("3");
  pop_up("{F6}{ESC}");
  EXPECT_EQ(shells, 1);  // F6 in the list opens the pop-up again
  EXPECT_TRUE(shell.lines().empty());
  EXPECT_EQ(shell.prompts(), 0);
}

}  // namespace
}  // namespace orv
