#include "suite/pos_menu.h"

#include "suite/suite_test_support.h"

namespace orv {
namespace {

class PosMenuTest : public test::StandInTest {
 protected:
  PosMenuTest() {
    install("MENU0702.EXE");
    present("ORVANTIS");
    block.DIVISION_COUNT = 3;
    block.DIVISION_TABLE[1] = division("01", "Main Street Store", "AA", "Front counter");
    block.DIVISION_TABLE[2] = division("01", "Main Street Store", "BB", "Rental desk");
    block.DIVISION_TABLE[3] = division("02", "Harbour Store", "  ", "");
    choose_division(block, "01", "AA");
  }

  static std::string division(const std::string& code, const std::string& name, const std::string& centre,
                              const std::string& centre_name) {
    std::string entry = code + name;
    entry.resize(39, ' ');
    entry.replace(31, 8, std::string(8, '\0'));
    entry += centre + centre_name;
    entry.resize(73, ' ');
    entry[70] = 'N';
    return entry;
  }

  dos::Ending run(const std::string& keys_typed) {
    keys.type(keys_typed);
    PosMenu menu(tm.machine, block);
    return dos::run_in_process([&] { menu.run(); });
  }
};

TEST_F(PosMenuTest, EveryJobStartsItsProgramWithTheCallerNameItExpects) {
  struct Case {
    const char* key;
    const char* program;
    const char* caller;
  } cases[] = {{"A", "WINQ0702", "MENU0702"}, {"B", "LURF0702", "MENU0702"}, {"C", "TOVY0702", "MENU0702"},
               {"D", "JEBA0702", "MENU0702"}, {"E", "GRAX0702", "MENU0702"}, {"F", "GRAX0702", "PIXO0702"},
               {"G", "HULV0702", "QUAM0702"}, {"H", "HULV0702", "RYDO0702"}, {"I", "HULV0702", "MENU0702"},
               {"J", "KELD0702", "MENU0702"}, {"K", "KELD0702", "SALK0702"}, {"L", "FARN0702", "MENU0702"}};
  for (const Case& c : cases) {
    present(c.program);
    block.CALLER_NAME = "ORVANTIS";
    const dos::Ending ending = run(c.key);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.key << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.program) << c.key;
    const SharedBlock handed = handed_block(ending, BlockForm::kShort);
    EXPECT_EQ(handed.CALLER_NAME, c.caller) << c.key;
    EXPECT_EQ(handed.USER_CODE, "MANAGER") << c.key;
  }
}

TEST_F(PosMenuTest, AProgramNotInstalledIsAnsweredAndTheMenuComesBack) {
  bool told = false;
  keys.on_read([&] { told = told || screen_text().find("WINQ0702.EXE is not installed.") != std::string::npos; });
  const dos::Ending ending = run("A {ESC}");
  EXPECT_TRUE(told);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);  // Esc signs off
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
}

TEST_F(PosMenuTest, SignOffStartsTheTopProgramAfresh) {
  const dos::Ending ending = run("O");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_FALSE(tm.files.is_open(98));
}

TEST_F(PosMenuTest, DivisionAndDateChangesTravelToTheNextProgram) {
  present("GRAX0702");
  const dos::Ending ending = run("MB" "N{TAB}010397" "N{ESC}" "E");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const SharedBlock handed = handed_block(ending, BlockForm::kShort);
  EXPECT_EQ(handed.DIVISION_CODE, "02");
  EXPECT_EQ(handed.DIVISION_NAME, "Harbour Store");
  EXPECT_EQ(handed.PROFIT_CENTER_CODE, "  ");
  EXPECT_EQ(handed.ACCOUNTING_DATE, "970103");
  EXPECT_EQ(handed.CURRENT_PERIOD, 25);
}

TEST_F(PosMenuTest, AProfitCentreIsAskedForWhenTheDivisionHasSeveral) {
  present("GRAX0702");
  choose_division(block, "02", "  ");
  const dos::Ending ending = run("MA" "B" "E");
  const SharedBlock handed = handed_block(ending, BlockForm::kShort);
  EXPECT_EQ(handed.DIVISION_CODE, "01");
  EXPECT_EQ(handed.PROFIT_CENTER_CODE, "BB");
}

TEST_F(PosMenuTest, TheEndOfAnUnattendedRun) {
  block.RUN_MODE = "AUTO";
  EXPECT_EQ(run("").kind, dos::Ending::Kind::kReturned);
}

}  // namespace
}  // namespace orv
