#include "utilities/keld/tender_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_table.h"
#include "platform/record.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/program_resource.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

// The tender set-up as the sales program sends the user to it: the grid
// alone, then back to WINQ.
class TenderGridTest : public test::KeldTest {
 protected:
  TenderGridTest() { block.CALLER_NAME = "WINQ0702"; }

  // Record r of PSCC as it is now.
  std::string record(int r) const { return tm.folder.read("PSCC.RND").substr(static_cast<size_t>(r - 1) * 80, 80); }
  static std::string row_keys(const std::string& merchant) { return "{TAB}" + merchant + "{ENTER}{ENTER}{ENTER}{ENTER}"; }
};

TEST_F(TenderGridTest, ShowsTheTendersInTheGrid) {
  test::standard_store(store);
  std::string grid;
  tm.keys.on_read([&] {
    if (grid.empty()) grid = tm.screen_text();
  });
  const dos::Ending ending = run("{F10}NN");
  test::expect_golden("keld_tender_grid.txt", grid);
  EXPECT_EQ(ending.hand_over.target, "WINQ0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "WINQ0702");
}

// A discount of 100 is refused and the cell entered again; 99.99 and 0 are
// taken and saved as typed.
TEST_F(TenderGridTest, TakesDiscountsBelowOneHundred) {
  test::standard_store(store);
  const int beeps = tm.screen.beeps();
  run("{ENTER}{ENTER}{TAB}100{ENTER}{TAB}99.99{ENTER}{ENTER}"
      "{ENTER}{ENTER}{TAB}0{ENTER}{ENTER}"
      "{F10}Y");
  EXPECT_EQ(tm.screen.beeps(), beeps + 1);
  EXPECT_EQ(record(2).substr(44, 5), "99.99");
  EXPECT_EQ(record(3).substr(44, 5), "0    ");
  EXPECT_EQ(record(2).substr(0, 10), "4500000001");
  EXPECT_EQ(tm.folder.read("PSCC.RND").size(), 1600u);
}

// Six tenders with merchant numbers are refused, and the file is left as it
// was; a merchant number is stored without its leading blanks.
TEST_F(TenderGridTest, RefusesASixthCardAndStoresMerchantNumbersLeftJustified) {
  test::standard_store(store);
  store.write(tm.files);
  const std::string before = tm.folder.read("PSCC.RND");
  run_on_written_store("{DOWN}{DOWN}" + row_keys("111") + row_keys("222") + row_keys("333") + row_keys("444") +
                       "{F10} N");
  EXPECT_TRUE(showed("Maximum of five credit cards are supported."));
  EXPECT_EQ(tm.folder.read("PSCC.RND"), before);

  tm.files.close_all();
  run_on_written_store("{DOWN}{DOWN}" + row_keys("  333") + "{F10}Y");
  EXPECT_EQ(record(4).substr(0, 30), "333" + std::string(27, ' '));
  EXPECT_EQ(record(4).substr(56, 14), "Diners Club   ");
}

// A 1,200-byte file shows Cash & Checks as row 19, whose account the user
// types; the save writes all 20 records.
TEST_F(TenderGridTest, SavesAShortFileWhole) {
  test::standard_store(store);
  store.write(tm.files);
  std::string file = tm.folder.read("PSCC.RND").substr(0, pscc::kShortLength);
  file.replace(14 * 80 + 49, 6, "      ");  // record 15 without its account
  tm.folder.write("PSCC.RND", file);
  run_on_written_store("{F10} Y{END}{TAB}101000{ENTER}{F10}Y");
  EXPECT_TRUE(showed("Need bank account for cash and"));
  const std::string saved = tm.folder.read("PSCC.RND");
  ASSERT_EQ(saved.size(), 1600u);
  EXPECT_EQ(saved.substr(0, 80), file.substr(0, 80));
  EXPECT_EQ(record(15).substr(49, 6), "101000");
  EXPECT_EQ(record(15).substr(56, 14), "Cash & Checks ");
  for (int r = 16; r <= 20; ++r) EXPECT_EQ(record(r), std::string(80, ' ')) << r;
}

// With dual currency a card's account is looked up in the ledger, and Cash
// & Checks takes its two banks from the bank list, with the question of the
// change when they differ.
TEST_F(TenderGridTest, TakesTheBanksFromTheBankListWithDualCurrency) {
  block.DUAL_CURRENCY_FLAG = "Y";
  test::standard_store(store);
  run("{ENTER}{ENTER}{ENTER}{ENTER}{END}12Y{F10}Y");
  EXPECT_TRUE(showed("Is change provided in U.S. dollars for Canadian cash sales"));
  EXPECT_EQ(record(2).substr(49, 6), "110100");
  EXPECT_EQ(record(15).substr(49, 6), "101000");
  dos::Record settings(80);
  settings.assign(record(1));
  EXPECT_EQ(pscc::SETTING_12.get(settings), "1");
  EXPECT_EQ(pscc::SETTING_28.get(settings), "2");
  EXPECT_EQ(pscc::CHANGE_IN_US.get(settings), "Y");
  EXPECT_EQ(pscc::CDN_BANK_ACCOUNT.get(settings), "101500");
}

// Esc in an account cell keeps the account typed there when it exists, as
// Esc keeps what was typed into any other cell; a code that does not exist
// (the field shows the next one in its place) leaves the account as it was.
TEST_F(TenderGridTest, EscInAnAccountCellKeepsAnAccountThatExists) {
  block.DUAL_CURRENCY_FLAG = "Y";
  test::standard_store(store);
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {{"1200", "120000"}, {"1150", "110100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    run(std::string("{ENTER}{ENTER}{ENTER}{TAB}") + c.typed + "{F10}Y");
    EXPECT_EQ(record(2).substr(49, 6), c.stored);
  }
}

// An account that takes no postings is refused and the cell entered again.
TEST_F(TenderGridTest, RefusesAnAccountThatTakesNoPostings) {
  block.DUAL_CURRENCY_FLAG = "Y";
  store.account("101000", "Bank - main");
  store.special_account(1, "101000");
  glaccts::POSTING_TYPE.set(store.account("300000", "Card sales heading"), "R");
  store.cash_bank("101000");
  store.tender(1, "VISA", "4500000001", "300000");
  run("{ENTER}{ENTER}{ENTER}{ENTER} {F10}NN");
  EXPECT_TRUE(showed("Not a posting account."));
  EXPECT_TRUE(showed("[Card sales heading"));
}

// Leaving the grid from a cell that wrote on row 25 (the discount's help
// text, the account's name in brackets) asks the save question on a clean
// row.
TEST_F(TenderGridTest, TheSaveQuestionStandsAloneOnItsRow) {
  const struct {
    const char* dual_currency;
    const char* keys;
  } cases[] = {
      {"N", "{ENTER}{ENTER}{F10}NN"},
      {"Y", "{ENTER}{ENTER}{ENTER}{F10}NN"},
  };
  test::standard_store(store);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dual_currency);
    block.DUAL_CURRENCY_FLAG = c.dual_currency;
    bottom_rows.clear();
    run(c.keys);
    bool asked = false;
    for (const std::string& row : bottom_rows)
      if (row.find("Save these entries") != std::string::npos) {
        asked = true;
        EXPECT_EQ(row, "Save these entries (y/n)?");
      }
    EXPECT_TRUE(asked);
  }
}

// Without ledger accounts the set-up hands over to JOLQ, without a bank
// among the special accounts to HABZ; CALLER_NAME stays as it was.
TEST_F(TenderGridTest, HandsOverToTheLedgerSetUpWithoutAccountsOrBank) {
  const struct {
    bool accounts;
    const char* target;
    const char* text;
  } cases[] = {{false, "JOLQ0702", "No general ledger accounts are set up."},
               {true, "HABZ0702", "No bank account is set up in special accounts."}};
  for (const auto& c : cases) {
    test::KeldHarness h;
    h.block.CALLER_NAME = "WINQ0702";
    if (c.accounts) h.store.account("101000", "Bank");
    const dos::Ending ending = h.run(" ");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target);
    EXPECT_TRUE(h.showed(c.text)) << c.target;
    EXPECT_EQ(h.handed(ending).CALLER_NAME, "WINQ0702");
  }
}

// A grid section whose column count its lines do not hold ends KELD with
// the report of error 62 before the grid is sized from it.
TEST_F(TenderGridTest, AColumnCountBeyondTheResourceLinesIsReported) {
  std::string source = test::resource_source("KELD");
  const std::string head = "* DBG1: 1;\"Credit card information\";6;4";
  ASSERT_NE(source.find(head), std::string::npos);
  source.replace(source.find(head), head.size(), "* DBG1: 1;\"Credit card information\";9000;4");
  tm.folder.write("KELD0702.EXE", test::dos_image() + resource::build_text_resource(source, {}, "KELD"));
  test::standard_store(store);
  const dos::Ending ending = run("");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, dos::kInputPastEnd);
}

// A number of the grid's layout past what a 2-byte integer holds (the top
// row, a column's place) is an overflow, reported as such, never a place on
// the screen.
TEST_F(TenderGridTest, ALayoutNumberPastAnIntegerIsAnOverflow) {
  const std::string digits(20, '7');
  const struct Case {
    std::string line, damaged;
  } cases[] = {{"* DBG1: 1;\"Credit card information\";6;4", "* DBG1: 1;\"Credit card information\";6;" + digits},
               {"0; 2;14;-1; 0; 0;0;-1;14;", "0;-" + digits + ";14;-1; 0; 0;0;-1;14;"}};
  for (const Case& c : cases) {
    std::string source = test::resource_source("KELD");
    ASSERT_NE(source.find(c.line), std::string::npos) << c.line;
    source.replace(source.find(c.line), c.line.size(), c.damaged);
    tm.folder.write("KELD0702.EXE", test::dos_image() + resource::build_text_resource(source, {}, "KELD"));
    test::standard_store(store);
    const dos::Ending ending = run("");
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kFailed) << c.damaged;
    EXPECT_EQ(ending.error_number, dos::kOverflow) << c.damaged << ": " << ending.failure;
  }
}

TEST(TenderGrid, StoresMerchantNumbersWithoutLeadingBlanks) {
  EXPECT_EQ(TenderGrid::stored_merchant_number("  45 01"), "45 01" + std::string(25, ' '));
  EXPECT_EQ(TenderGrid::stored_merchant_number("   "), std::string(30, ' '));
}

}  // namespace
}  // namespace orv
