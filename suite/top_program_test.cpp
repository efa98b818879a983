/*
 * Runs the whole sign-on with scripted keys against a small store and checks the ending, the block
 * handed over and the traces left on screen and disk. Each run gets a fresh block built from the
 * fixture's installation, so a test changes a setting first and then calls sign_on. Results are
 * read from the block inside the ending, not from the fixture's own block. The last two tests need
 * no store and call the free functions directly.
 */
#include "suite/top_program.h"

#include "platform/keys.h"
#include "suite/suite_test_support.h"

namespace orv {
namespace {

class TopProgramTest : public test::StandInTest {
 protected:
  TopProgramTest() {
    install("ORVANTIS.EXE");
    present("MENU0702");
    present("JEBA0702");
    store.division("01", "Main Street Store", 7.0f, 6.0f, "AA", "Front counter");
    store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk");
    store.division("02", "Harbour Store", 7.0f, 5.0f);
    store.clerk("COUNTER", "Pat Lindqvist", "CLERK", "1");
    store.clerk("LAKE9", "Morgan Reyes", "MANAGER", "9");
    // The store reaches the data folder only with this call, so divisions and clerks have to be
    // added before it.
    write_store();
    installation.accounting_date = "961206";
    installation.division = "01";
    installation.profit_center = "BB";
  }

  // The password key given here has to be the one the store's passwords were stored with, or no
  // typed password would match.
  dos::Ending sign_on(const std::string& keys_typed, bool unattended = false) {
    keys.type(keys_typed);
    SharedBlock fresh = installation_block(installation, 3);
    TopProgram program(tm.machine, fresh, installation, "ORVS", unattended);
    return dos::run_in_process([&] { program.run(); });
  }

  bool in_some_file(const std::string& text) { return test::any_file_holds(folder.path(), text); }

  Installation installation;
};

TEST_F(TopProgramTest, TheClerkSignsOnAndTheMenuGetsTheFilledBlock) {
  const dos::Ending ending = sign_on("manager{ENTER}LAKE9{ENTER}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  const SharedBlock b = handed_block(ending, BlockForm::kShort);
  EXPECT_EQ(b.CALLER_NAME, "ORVANTIS");
  EXPECT_EQ(b.VERSION_SUFFIX, "0702");
  // The code was typed in lower case; the block takes it from the clerk's record, not from the
  // keyboard.
  EXPECT_EQ(b.USER_CODE, "MANAGER");
  EXPECT_EQ(b.USER_NAME, "Morgan Reyes");
  EXPECT_EQ(b.USER_LEVEL, "9");
  EXPECT_EQ(b.COMPANY_NAME, "LAKESIDE HARDWARE & RENTAL");
  // Counts the entries by division and profit center: 01/AA, 01/BB and 02 make three, though there
  // are only two division codes.
  EXPECT_EQ(b.DIVISION_COUNT, 3);
  EXPECT_EQ(b.DIVISION_CODE, "01");
  EXPECT_EQ(b.PROFIT_CENTER_CODE, "BB");
  EXPECT_EQ(b.DIVISION_NAME, "Main Street Store");
  EXPECT_EQ(b.ACCOUNTING_DATE, "961206");
  // The periods run on from the year before: 12 for 1995 and 12 up to December 1996.
  EXPECT_EQ(b.CURRENT_PERIOD, 24);
  EXPECT_EQ(b.FISCAL_THIS_YEAR.substr(67), "961231");
  EXPECT_EQ(b.KEY_F10, dos::keys::function_key(10));
  EXPECT_EQ(b.CLOSE_ALL_FLAG, "N");
  EXPECT_TRUE(tm.files.is_open(kClerkFile));
  EXPECT_NE(screen_text().find("Loading point of sale menu. Please wait ..."), std::string::npos);
}

TEST_F(TopProgramTest, ThePasswordIsMaskedAndKeptNowhere) {
  // Looks at every key read, not just at the end, so a password shown for a moment would be
  // noticed. The backspace takes off the first K, and LA plus KE9 gives LAKE9.
  keys.on_read([&] { EXPECT_EQ(screen_text().find("KE9"), std::string::npos); });
  const dos::Ending ending = sign_on("MANAGER{ENTER}LAK{BKSP}KE9{ENTER}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  // The sign-on screen is not cleared before the hand-over, so the five stars can still be found.
  EXPECT_NE(screen_text().find("*****"), std::string::npos);
  EXPECT_EQ(screen_text().find("LAKE9"), std::string::npos);
  EXPECT_EQ(ending.hand_over.block.find("LAKE9"), std::string::npos);
  EXPECT_FALSE(in_some_file("LAKE9"));
}

TEST_F(TopProgramTest, ThreeWrongTriesEndTheSignOn) {
  bool told = false;
  std::string hint_row;  // row 25 under the message: the sign-on's hint no longer holds
  keys.on_read([&] {
    // Only the first sight of the message is recorded; later reads must not overwrite the hint row
    // taken then.
    if (told || screen_text().find("Three wrong tries: the sign-on has ended.") == std::string::npos) return;
    told = true;
    hint_row = tm.row_text(25);
  });
  // A wrong password, a clerk that does not exist, another clerk's password.
  const dos::Ending ending = sign_on("MANAGER{ENTER}GUESS1{ENTER}NOBODY{ENTER}LAKE9{ENTER}CLERK{ENTER}LAKE9{ENTER} ");
  // The space at the end of the keys answers the final message; job then returns without naming a
  // next program.
  EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
  EXPECT_TRUE(told);
  EXPECT_EQ(hint_row.find_first_not_of(' '), std::string::npos) << hint_row;
  // The third refusal beeps as well, although it gets the final message instead of the retry text.
  EXPECT_EQ(tm.screen.beeps(), 3);
  EXPECT_EQ(screen_text().find("GUESS1"), std::string::npos);
  EXPECT_FALSE(in_some_file("GUESS1"));
}

TEST_F(TopProgramTest, AWrongTryThenTheRightOne) {
  const dos::Ending ending = sign_on("CLERK{ENTER}WRONG{ENTER}CLERK{ENTER}COUNTER{ENTER}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(handed_block(ending, BlockForm::kShort).USER_LEVEL, "1");
}

TEST_F(TopProgramTest, EscOnTheClerkCodeLeaves) {
  // Esc arrives in sign_on as the F10 key and ends it before any password is asked for.
  EXPECT_EQ(sign_on("{ESC}").kind, dos::Ending::Kind::kReturned);
}

TEST_F(TopProgramTest, WithoutADateSettingOrA1900sHostDateTheClerkGivesIt) {
  installation.accounting_date = "";  // the test clock stands in 2026
  const dos::Ending ending = sign_on("MANAGER{ENTER}LAKE9{ENTER}031597{ENTER}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const SharedBlock b = handed_block(ending, BlockForm::kShort);
  // The clerk types month, day, year; the block holds year, month, day.
  EXPECT_EQ(b.ACCOUNTING_DATE, "970315");
  // March is the third period of 1997, after the 12 of 1996: 12 + 3 = 15.
  EXPECT_EQ(b.CURRENT_PERIOD, 15);  // the fiscal years around 1997
}

TEST_F(TopProgramTest, AnUnattendedRunPostsAsTheAutoClerk) {
  // No keys are queued, because the unattended path asks neither for a code nor for a password.
  const dos::Ending ending = sign_on("", true);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "JEBA0702");
  const SharedBlock b = handed_block(ending, BlockForm::kShort);
  EXPECT_EQ(b.RUN_MODE, "AUTO");
  EXPECT_EQ(b.CALLER_NAME, "ORVANTIS");
  EXPECT_EQ(b.USER_LEVEL, "9");

  // With an empty code find_clerk returns nothing before it reads a record, and job turns that
  // into a failure whose text names the setting.
  installation.auto_clerk = "";
  const dos::Ending refused = sign_on("", true);
  EXPECT_EQ(refused.kind, dos::Ending::Kind::kFailed);
  EXPECT_NE(refused.failure.find("auto_clerk"), std::string::npos) << refused.failure;
}

TEST(TopProgramCommandLine, AutoAsksForTheUnattendedRun) {
  const char* plain[] = {"ORVANTIS.EXE"};
  const char* auto_run[] = {"ORVANTIS.EXE", "auto"};
  const char* run_mode[] = {"ORVANTIS.EXE", "RUN_MODE=AUTO"};
  const char* other[] = {"ORVANTIS.EXE", "AUTOMATIC"};
  EXPECT_FALSE(unattended_run_asked(1, plain));
  EXPECT_TRUE(unattended_run_asked(2, auto_run));
  EXPECT_TRUE(unattended_run_asked(2, run_mode));
  // A longer word that merely begins with AUTO must not start a posting run.
  EXPECT_FALSE(unattended_run_asked(2, other));
}

TEST(TopProgramClerks, ADamagedStoredPasswordAdmitsNobody) {
  // Whether decoding this form throws or just gives other text, the answer has to be false, even
  // for an empty entry, which is compared as eight blanks.
  Clerk clerk{"X", "X", "9", std::string(12, '\x01')};
  EXPECT_FALSE(password_matches(clerk, "", "ORVS"));
  clerk.stored_password = "short";
  // Typing the stored text itself does not help: the stored form is decoded before it is compared.
  EXPECT_FALSE(password_matches(clerk, "short", "ORVS"));
}

}  // namespace
}  // namespace orv
