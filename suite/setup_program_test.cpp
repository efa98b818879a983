#include "suite/setup_program.h"

#include "suite/suite_test_support.h"

namespace orv {
namespace {

class SetupProgramTest : public test::StandInTest {
 protected:
  dos::Ending run(const std::string& code, const std::string& caller) {
    install(code + "0702.EXE");
    block.CALLER_NAME = caller;
    keys.type(" ");
    SetupProgram program(tm.machine, block, code);
    return dos::run_in_process([&] { program.run(); });
  }
};

TEST_F(SetupProgramTest, NamesTheSetUpAndGoesBackToTheCaller) {
  struct Case {
    const char* code;
    const char* sentence;
  } cases[] = {{"VOSK", "Receivables set-up is not part of this installation."},
               {"DUML", "Special customer pricing is not part of this installation."},
               {"FENX", "Invoice number update is not part of this installation."},
               {"GIRT", "Receivables customer set-up is not part of this installation."},
               {"HABZ", "General ledger special accounts set-up is not part of this installation."},
               {"JOLQ", "General ledger account set-up is not part of this installation."},
               {"KIVE", "Inventory set-up is not part of this installation."}};
  present("KELD0702");
  for (const Case& c : cases) {
    bool named = false;
    // The sentence has to be looked for while the program waits for its key: job clears the screen
    // before it exits, so a look after the run would find neither text.
    keys.on_read([&] {
      named = screen_text().find(c.sentence) != std::string::npos &&
              screen_text().find("Asked for by KELD0702.") != std::string::npos;
    });
    const dos::Ending ending = run(c.code, "KELD0702");
    EXPECT_TRUE(named) << c.code;
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.code << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "KELD0702") << c.code;
    // The caller name is replaced on the way out: KELD0702 went in, and for the first case
    // VOSK0702 comes back. The block is decoded in the long form because setup_frame chooses it.
    EXPECT_EQ(handed_block(ending, BlockForm::kLong).CALLER_NAME, std::string(c.code) + "0702");
  }
}

// KELD draws its utilities menu as a window over the screen it finds: the
// stand-in's frame and sentence must be gone by then, the exit text alone
// on row 24.
TEST_F(SetupProgramTest, HandsBackACleanScreen) {
  present("KELD0702");
  const dos::Ending ending = run("FENX", "KELD0702");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  for (int row = 1; row <= 25; ++row) {
    if (row == 24) continue;
    EXPECT_EQ(tm.row_text(row).find_first_not_of(' '), std::string::npos) << "row " << row << ": " << tm.row_text(row);
  }
  EXPECT_NE(tm.row_text(24).find("Returning. Please wait ..."), std::string::npos) << tm.row_text(24);
}

// Asked for by the sales front end's set-up checks, which would send the
// clerk straight back here: the point-of-sale menu comes back instead.
TEST_F(SetupProgramTest, TheSalesFrontEndsGapLeadsToTheMenu) {
  // WINQ's own file is present too, so the menu can be the target only through the sale_gate case
  // in job, not through a missing caller file.
  present("WINQ0702");
  present("MENU0702");
  const dos::Ending ending = run("VOSK", "WINQ0702");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

// No PIXO0702.EXE is placed, so caller_or_menu ends at the menu whatever is_program_name says of
// the name.
TEST_F(SetupProgramTest, ACallerThatIsNoProgramHereGoesToTheMenu) {
  present("MENU0702");
  const dos::Ending ending = run("VOSK", "PIXO0702");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

}  // namespace
}  // namespace orv
