#include "suite/sales_program.h"

#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "suite/suite_test_support.h"

namespace orv {
namespace {

class SalesProgramTest : public test::StandInTest {
 protected:
  SalesProgramTest() {
    install("LURF0702.EXE");
    present("MENU0702");
    present("TOVY0702");
    present("JEBA0702");
    using namespace psbdy;
    test::Transaction& posted = store.transaction('S', "41", "961205");
    HDR_POSTED.set(posted.header, "Y");
    posted.item("WIDGET", "Widget", 1, 5.0);
    test::Transaction& sale = store.transaction('S', "42", "961206");
    sale.item("WIDGET", "Widget", 2, 9.99);
    sale.payment(TENDER_CODE::CASH, 25.0);
    test::Transaction& rental = store.transaction('L', "43", "961206");
    HDR_ALTERNATE.set(rental.header, "Y");
    rental.item("RENT-01", "Tile saw", 1, 40.0);
    sale_record = store.header_record_of(sale);
    rental_record = store.header_record_of(rental);
  }

  dos::Ending run(const std::string& keys_typed, bool with_store = true) {
    if (with_store) write_store();
    keys.type(keys_typed);
    program = std::make_unique<SalesProgram>(tm.machine, block);
    return dos::run_in_process([&] { program->run(); });
  }

  int32_t sale_record = 0, rental_record = 0;
  std::unique_ptr<SalesProgram> program;
};

TEST_F(SalesProgramTest, ListsTheUnpostedTransactions) {
  run("{ESC}");
  ASSERT_EQ(program->sales().size(), 2u);
  const UnpostedSale& rental = program->sales()[1];
  EXPECT_EQ(rental.invoice, "    43");
  EXPECT_EQ(rental.header_record, rental_record);
  EXPECT_DOUBLE_EQ(program->sales()[0].total, 19.98);
  EXPECT_NE(screen_text().find("    42  12.06.96  Sale                CASH            19.98"), std::string::npos)
      << screen_text();
  EXPECT_NE(screen_text().find("    43  12.06.96  Rental              CASH            40.00"), std::string::npos);
}

TEST_F(SalesProgramTest, APickedSaleGoesToPostingOrPrintingAsAFinishedSale) {
  struct Case {
    const char* realtime;
    int16_t form_mode;
    const char* target;
    int16_t form_offset;
  } cases[] = {{"Y", 3, "JEBA0702", 0}, {"N", 3, "TOVY0702", 0}, {"N", 2, "TOVY0702", 20}};
  for (const Case& c : cases) {
    pscc::GL_REALTIME.set(store.settings(), c.realtime);
    block.FORM_MODE = c.form_mode;
    block.CALLER_NAME = "WINQ0702";
    const dos::Ending ending = run("{DOWN}{ENTER}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target);
    const SharedBlock handed = handed_block(ending, BlockForm::kLong);
    EXPECT_EQ(handed.CALLER_NAME, "LURF0702");
    EXPECT_EQ(handed.TRANSACTION_RECORD, rental_record);
    EXPECT_EQ(handed.FORM_OFFSET, c.form_offset);
    EXPECT_EQ(handed.ALTERNATE_FLAG, "Y");
    EXPECT_EQ(handed.CASH_CUSTOMER_ZIP, std::string(14, ' '));
  }
}

TEST_F(SalesProgramTest, ASaleHandedBackIsTakenAndTheListOfferedAgain) {
  block.TRANSACTION_RECORD = sale_record;
  block.CALLER_NAME = "LURF0702";
  bool told = false;
  keys.on_read([&] { told = told || screen_text().find("Invoice     42 is back") != std::string::npos; });
  const dos::Ending ending = run("{ESC}");
  EXPECT_TRUE(told);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed_block(ending, BlockForm::kLong).TRANSACTION_RECORD, 0);
}

TEST_F(SalesProgramTest, PrintingNotInstalledLeavesTheListOn) {
  pscc::GL_REALTIME.set(store.settings(), "N");
  tm.files.kill("TOVY0702.EXE");
  const dos::Ending ending = run("{ENTER} {ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

TEST_F(SalesProgramTest, NothingUnpostedReturnsToTheMenu) {
  folder.write("DATA/PSBDY.RND", "");
  const dos::Ending ending = run(" ", false);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

}  // namespace
}  // namespace orv
