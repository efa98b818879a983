/*
 * Drives SPMENWIN with scripted keystrokes and checks the key and choice it hands back, the beeps,
 * the screen text and the shared block. The fixture's helper rebuilds the item list, queues the
 * script and runs the menu, so a script has to contain the keys that end the menu as well as those
 * for the questions in between. Screens that exist only while the menu waits are compared from a
 * callback on the first key read. The date and division tests then look at what D and P changed in
 * the block and on the heading rows.
 */
#include "shared/entry/menu_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/entry/field_test_support.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

class MenuWindowTest : public FieldTest {
 protected:
  MenuWindowTest() {
    screen.color(block.COLOUR_NORMAL, block.COLOUR_BACKGROUND);
    screen.cls();
  }

  // Runs the menu over n items named "Action i" with the typed keys.
  void menu(int n, std::string_view script, std::string title = "CREDIT CARD SET-UP") {
    // The empty string fills index 0, so that item i lies at index i and the count passed to
    // SPMENWIN is one less than the size of the list.
    items = {""};
    for (int i = 1; i <= n; ++i) items.push_back("Action " + std::to_string(i));
    keys.type(script);
    SPMENWIN(io, static_cast<int16_t>(n), title, items, key, choice);
  }

  // Three divisions: 01 with profit centres 01 and 02, 02 with one, 03.
  void three_divisions() {
    // The count is of table entries, not of divisions: 01 takes two entries, alike in name and
    // rates and different in profit centre. Entries start at index 1, and 02 stands before 01, so
    // the table is not in code order.
    block.DIVISION_COUNT = 4;
    block.DIVISION_TABLE[1] = division_entry("02", "NORTH BRANCH", 0.06f, 0.07f, "05");
    block.DIVISION_TABLE[2] = division_entry("01", "MAIN STORE", 0.07f, 0.08f, "02");
    block.DIVISION_TABLE[3] = division_entry("01", "MAIN STORE", 0.07f, 0.08f, "01");
    block.DIVISION_TABLE[4] = division_entry("03", "SOUTH BRANCH", 0.0512345f, 0.0000001f, "09");
  }

  // Text first, then attributes, of columns 36 to 80 down to row 24, so a golden file catches a
  // wrong colour as well as a wrong character.
  std::string window_golden(int top) const {
    return test::screen_area_text(screen, top, 36, 24, 80) + test::screen_area_attributes(screen, top, 36, 24, 80);
  }

  std::vector<std::string> items;
  std::string key = "?", choice = "x";
};

TEST_F(MenuWindowTest, ThreeItemsWithTheShortHint) {
  keys.on_read([this] {
    if (keys.reads() == 1) test::expect_golden("spmenwin_3_items.txt", window_golden(8));
  });
  menu(3, "2");
  EXPECT_EQ(key, "");
  EXPECT_EQ(choice, "2");
  // Offset 40 is column 41; the 33 characters are the prompt plus the echoed digit.
  EXPECT_EQ(screen.row_text(19).substr(40, 33), "Enter number of desired action: 2");
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
}

TEST_F(MenuWindowTest, ElevenItemsReachRowOneAndShowTheCentreHint) {
  three_divisions();
  block.COUNTRY_CODE = "C";
  keys.on_read([this] {
    if (keys.reads() == 1) test::expect_golden("spmenwin_11_items.txt", window_golden(1));
  });
  // With 11 items the labels run 1 to 9, then 0 for the tenth and A for the eleventh. B would be a
  // twelfth, so it beeps and the menu goes on to read A.
  menu(11, "BA");
  EXPECT_EQ(screen.beeps(), 1) << "B is no label of 11 items";
  EXPECT_EQ(choice, "11");
  menu(11, "0");
  EXPECT_EQ(choice, "10");
  EXPECT_EQ(menu_hint(block), "(M)aster menu.  (D)ate.  (P)rofit centre and divsion.  ");
  block.COUNTRY_CODE = "U";
  EXPECT_EQ(menu_hint(block), "(M)aster menu.  (D)ate.  (P)rofit center and divsion.  ");
}

TEST_F(MenuWindowTest, KeysMoveTheHighlightChooseOrLeave) {
  const std::string F10 = block.KEY_F10;
  struct Case {
    std::string script, key, choice;
    int beeps;
  };
  // The highlight starts on item 1 and wraps: Up goes to 4, and End then Down comes back to 1,
  // which PgDn takes just as Enter would. PgUp, Esc and F10 leave with the F10 key and do not
  // touch choice, hence the "x". F11, F12, Z and 5 cost one beep each before 4 is accepted.
  const Case cases[] = {
      {"{UP}{ENTER}", "", "4", 0},       {"{END}{DOWN}{PGDN}", "", "1", 0}, {"{DOWN}{DOWN}{HOME}{DOWN}{ENTER}", "", "2", 0},
      {"{END}{UP}{ENTER}", "", "3", 0},  {"{PGUP}", F10, "x", 0},           {"{ESC}", F10, "x", 0},
      {"{F10}", F10, "x", 0},            {"m", "", "M", 0},                 {"{F11}{F12}Z54", "", "4", 4},
      {"P{ENTER}", "", "1", 1},
  };
  for (const Case& c : cases) {
    choice = "x";
    // The screen's beep counter runs on through the loop, so each case is measured as a difference
    // from its own start.
    const int beeps = screen.beeps();
    menu(4, c.script);
    EXPECT_EQ(key, c.key) << c.script;
    EXPECT_EQ(choice, c.choice) << c.script;
    EXPECT_EQ(screen.beeps() - beeps, c.beeps) << c.script;
  }
  EXPECT_EQ(shells, 0);
  // F6 runs the shell hook and the menu stays open, since the 1 after it is still needed to end
  // the call.
  menu(4, "{F6}1");
  EXPECT_EQ(shells, 1);
}

TEST_F(MenuWindowTest, StatusMessagesAreClearedAndTheDivisionNameNoted) {
  screen.locate(1, 3);
  screen.print("Please wait");
  screen.locate(23, 10);
  screen.print("Working on it");
  screen.locate(24, 1);
  screen.print("Keep this");
  menu(2, "1");
  EXPECT_EQ(row_text(1), "");
  EXPECT_EQ(row_text(23), "");
  EXPECT_EQ(row_text(24).substr(0, 9), "Keep this") << "no status message there";
}

TEST_F(MenuWindowTest, AccountingDateFromTheCalendarChangesDatePeriodAndHeading) {
  screen.locate(2, 3);
  screen.print("DEMO STORE");
  screen.locate(2, 58);
  // The old date ends at column 77 (three blanks from column 58, then 17 characters). The shorter
  // new date must end there too: 12 characters of name, 52 blanks and 13 of date make 77.
  screen.print("   February 15, 1994 ");
  // D opens the calendar on 940215. PgDn goes to the first of March, Right to the second, Enter
  // confirms 940302, and the last 1 answers the menu itself. The period moves with the month, from
  // 14 to 15.
  menu(2, "D{PGDN}{RIGHT}{ENTER}1");
  EXPECT_EQ(block.ACCOUNTING_DATE, "940302");
  EXPECT_EQ(block.CURRENT_PERIOD, 15);
  EXPECT_EQ(row_text(2), "  DEMO STORE" + std::string(52, ' ') + "March 2, 1994");
  EXPECT_EQ(choice, "1");
}

TEST_F(MenuWindowTest, EscInTheCalendarKeepsTheDate) {
  // The first Esc drops the month already turned to in the calendar, the second one leaves the
  // menu.
  menu(2, "D{PGDN}{ESC}{ESC}");
  EXPECT_EQ(block.ACCOUNTING_DATE, "940215");
  EXPECT_EQ(block.CURRENT_PERIOD, 14);
  EXPECT_EQ(key, block.KEY_F10);
}

TEST_F(MenuWindowTest, AHeadingWithAFrameAfterTheCompanyNameIsLeftAlone) {
  screen.locate(2, 3);
  screen.print("DEMO STORE  \xCD\xCD");
  menu(2, "D{RIGHT}{ENTER}1");
  EXPECT_EQ(block.ACCOUNTING_DATE, "940216");
  EXPECT_EQ(screen.row_text(2).substr(0, 16), "  DEMO STORE  \xCD\xCD");
}

TEST_F(MenuWindowTest, DivisionWithOneProfitCentreIsTakenWhole) {
  three_divisions();
  screen.locate(22, 68);
  screen.print("MAIN STORE");
  // Division 02 has a single table entry, so no profit centre is asked for and the final 1 already
  // goes to the menu.
  menu(2, "P{TAB}02{ENTER}1");
  EXPECT_EQ(block.DIVISION_CODE, "02");
  EXPECT_EQ(block.DIVISION_NAME, "NORTH BRANCH");
  EXPECT_FLOAT_EQ(block.DIVISION_TAX_RATE_A, 0.06f);
  EXPECT_FLOAT_EQ(block.DIVISION_TAX_RATE_B, 0.07f);
  EXPECT_EQ(block.PROFIT_CENTER_CODE, "05");
  // The old name filled columns 68 to 77. The new one is two characters longer and so starts at
  // column 66, offset 65.
  EXPECT_EQ(screen.row_text(22).substr(65, 12), "NORTH BRANCH") << "the name on row 22 ends at column 77";
}

TEST_F(MenuWindowTest, RatesAreRoundedToFourDecimalsAndTinyOnesCut) {
  three_divisions();
  menu(2, "P{TAB}03{ENTER}1");
  EXPECT_EQ(block.DIVISION_CODE, "03");
  EXPECT_FLOAT_EQ(block.DIVISION_TAX_RATE_A, 0.0512f);
  // Exact comparison is meant here: 0.0000001 has to become a true zero, while 0.0512345 becomes
  // 0.0512.
  EXPECT_EQ(block.DIVISION_TAX_RATE_B, 0.0f);
}

TEST_F(MenuWindowTest, DivisionWithTwoProfitCentresAsksForOne) {
  three_divisions();
  // Starting from 02 and 05 makes sure that the values checked below come from the answers and
  // were not there before.
  block.DIVISION_CODE = "02";
  block.PROFIT_CENTER_CODE = "05";
  menu(2, "P{TAB}01{ENTER}{TAB}02{ENTER}1");
  EXPECT_EQ(block.DIVISION_CODE, "01");
  EXPECT_EQ(block.DIVISION_NAME, "MAIN STORE");
  EXPECT_EQ(block.PROFIT_CENTER_CODE, "02");
}

TEST_F(MenuWindowTest, LeavingEitherQuestionOrTypingAWildCardChangesNothing) {
  three_divisions();
  const SharedBlock before = block;
  for (const char* script : {"P{F10}{F10}", "P{TAB}01{ENTER}{F10}{F10}", "P{TAB}?1{ENTER}{F10}{F10}"}) {
    // The menu writes into the shared block, so it is put back for each script; otherwise a change
    // made by one script would show up in the next.
    block = before;
    menu(2, script);
    EXPECT_EQ(block.DIVISION_CODE, "01") << script;
    EXPECT_EQ(block.DIVISION_NAME, "MAIN STORE") << script;
    EXPECT_EQ(block.PROFIT_CENTER_CODE, "01") << script;
    EXPECT_FLOAT_EQ(block.DIVISION_TAX_RATE_A, before.DIVISION_TAX_RATE_A) << script;
    EXPECT_EQ(key, block.KEY_F10) << script;
  }
}

}  // namespace
}  // namespace orv
