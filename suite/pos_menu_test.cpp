#include "suite/pos_menu.h"

#include "shared/basic/basic_text.h"
#include "shared/index/record_layout.h"
#include "store/system_layouts.h"
#include "suite/suite_test_support.h"
#include "tests/support/box_joints.h"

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

// The sales program and the printing program, started from the menu, get the
// sale settings the front end would hand them: the tender labels with the
// cards' names, the form mode, the representatives, the bank accounts and
// the menu's profit centre. Every other program gets the long part empty,
// whatever came back to the menu.
TEST_F(PosMenuTest, TheSaleCycleProgramsGetTheSaleSettingsTheOthersNone) {
  store.tender(1, "VISA", "4500112233", "110100");
  store.cash_bank("101000");
  store.rep("R02", "Carl Stone");
  store.rep("R01", "Ann Rivers");
  std::array<dos::Record, 9> layout;
  for (dos::Record& r : layout) r = blank_record(sysparam::kRecordLength);
  sysparam::FORM_CPI.set(layout[2], 10);
  store.form_layout(sysparam::kReceiptLayoutBase, layout);
  store.form_layout(sysparam::kInvoiceLayoutBase, layout);
  write_store();
  block.TRANSACTION_RECORD = 7;  // left over from a sale that came back
  for (const char* key : {"B", "C"}) {
    const char* program = key[0] == 'B' ? "LURF0702" : "TOVY0702";
    present(program);
    const dos::Ending ending = run(key);
    ASSERT_EQ(ending.hand_over.target, program) << ending.failure;
    const SharedBlock handed = handed_block(ending, BlockForm::kLong);
    EXPECT_EQ(handed.TRANSACTION_RECORD, 0) << key;
    EXPECT_EQ(handed.TENDER_COUNT, 6) << key;
    EXPECT_EQ(handed.TENDER_TABLE[1], "Cash") << key;
    EXPECT_EQ(handed.TENDER_TABLE[3], "VISA") << key;
    EXPECT_EQ(handed.FORM_MODE, 3) << key;
    EXPECT_EQ(handed.REP_COUNT, 2) << key;
    EXPECT_EQ(handed.REP_TABLE[1].substr(0, 3), "R01") << key;
    EXPECT_EQ(handed.BANK_ACCOUNTS.substr(0, 6), "101000") << key;
    EXPECT_EQ(handed.SALE_PROFIT_CENTER, "AA") << key;
    EXPECT_EQ(handed.CALLER_NAME, "MENU0702") << key;
    block = handed;  // the sale settings come back with the next program
  }
  present("JEBA0702");
  const dos::Ending ending = run("D");
  ASSERT_EQ(ending.hand_over.target, "JEBA0702") << ending.failure;
  const std::string handed = ending.hand_over.block;
  EXPECT_EQ(to_bytes(handed_block(ending, BlockForm::kShort), BlockForm::kLong), handed);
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

// Only Esc (or F10) signs off: the other keys that end the job window with
// nothing picked (the list keys of other windows) leave the clerk at the menu.
TEST_F(PosMenuTest, KeysThatPickNoJobKeepTheMenuAndOnlyEscSignsOff) {
  present("WINQ0702");
  for (const char* key : {"{HOME}", "{PGUP}", "{PGDN}", "{F1}", "{F7}"}) {
    SCOPED_TRACE(key);
    const dos::Ending ending = run(std::string(key) + "{ENTER}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "WINQ0702");
  }
  const dos::Ending ending = run("{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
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

// A business day outside the three fiscal years is refused and asked again.
TEST_F(PosMenuTest, ADateOutsideTheFiscalYearsIsNotTaken) {
  present("GRAX0702");
  const dos::Ending ending = run("N{TAB}060199 {TAB}010397" "E");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const SharedBlock handed = handed_block(ending, BlockForm::kShort);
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

TEST_F(PosMenuTest, TheJobWindowStaysInsideTheFrameUnderTheHeading) {
  // A company name as long as the title leaves room for: cut before the title.
  block.COMPANY_NAME = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123";
  std::vector<std::string> rows;
  std::string joints;
  keys.on_read([&] {
    if (!rows.empty()) return;
    for (int row = 1; row <= 25; ++row) rows.push_back(tm.row_text(row));
    joints = test::box_mismatches(tm.screen);
  });
  run("{ESC}");
  ASSERT_EQ(rows.size(), 25u);
  const auto ends_with = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  EXPECT_EQ(rows[1].rfind("║ ABCDEFGHIJKLMNOPQRSTUVWXYZ1 Point of Sale Menu   ", 0), 0u) << rows[1];
  EXPECT_TRUE(ends_with(rows[1], "12.06.96 ║")) << rows[1];
  // rows[k] is screen row k + 1: the window from row 3, its title on row 4,
  // the last of the 15 jobs on row 20, its bottom line on row 21, the shadow
  // along row 22 and down column 78; the frame's bottom line on row 23.
  EXPECT_NE(rows[3].find("What would you like to do?"), std::string::npos) << rows[3];
  EXPECT_NE(rows[19].find("O. Sign off"), std::string::npos) << rows[19];
  EXPECT_TRUE(ends_with(rows[10], "║░║")) << "the shadow in column 78, inside the frame: " << rows[10];
  EXPECT_TRUE(ends_with(rows[21], "░░░║")) << rows[21];
  std::string bottom_line = "╚";
  for (int i = 0; i < 77; ++i) bottom_line += "═";
  EXPECT_EQ(rtrim_text(rows[22]), bottom_line + "╝") << "the frame's bottom line is whole";
  EXPECT_EQ(rtrim_text(rows[23]), "") << "nothing of the window on the message row";
  EXPECT_EQ(trim_text(rows[24]), "Arrows or letter to choose, Enter to start.  Esc signs off.");
  EXPECT_EQ(joints, "");
}

TEST_F(PosMenuTest, EachPickerAndMessageWritesItsOwnHintRow) {
  // The division window, the date field and its error each hold row 25 with
  // their own words, not the menu's.
  struct Case {
    const char* keys;
    const char* when_shown;  // the text on the screen that marks the moment
    const char* hint;
  } cases[] = {
      {"M{ESC}{ESC}", "Which division?", "Arrows or letter to choose, Enter to take it.  Esc leaves it as it was."},
      {"N{ESC}{ESC}", "What is the accounting date?", "Tab clears the date, F5 shows the calendar."},
      {"N{TAB}133197 {TAB}010397{ESC}", "Date is not correct.", "Date is not correct. Press <space> to continue."},
      {"N{TAB}060199 {TAB}010397{ESC}", "Date is outside",
       "Date is outside the three fiscal periods. Press <space> to continue."},
  };
  for (const Case& c : cases) {
    std::string hint;
    keys.on_read([&] {
      if (hint.empty() && screen_text().find(c.when_shown) != std::string::npos) hint = tm.row_text(25);
    });
    const dos::Ending ending = run(c.keys);
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.keys << ": " << ending.failure;
    EXPECT_EQ(trim_text(hint), c.hint) << c.keys;
    keys.on_read(nullptr);
  }
}

TEST_F(PosMenuTest, TheEndOfAnUnattendedRun) {
  block.RUN_MODE = "AUTO";
  EXPECT_EQ(run("").kind, dos::Ending::Kind::kReturned);
}

}  // namespace
}  // namespace orv
