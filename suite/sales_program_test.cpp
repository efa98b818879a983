#include "suite/sales_program.h"

#include <cmath>

#include "shared/basic/basic_text.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "suite/suite_test_support.h"
#include "tests/support/releasing_clock.h"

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
    sale_header = &sale.header;
    rental_record = store.header_record_of(rental);
  }

  dos::Ending run(const std::string& keys_typed, bool with_store = true) {
    if (with_store) write_store();
    keys.type(keys_typed);
    program = std::make_unique<SalesProgram>(tm.machine, block);
    return dos::run_in_process([&] { program->run(); });
  }

  int32_t sale_record = 0, rental_record = 0;
  dos::Record* sale_header = nullptr;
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

// A sale whose price bytes are no number is listed without a figure and the
// list goes on: the clerk can still pick the others or leave for the menu,
// where printing the figure ended the program.
TEST_F(SalesProgramTest, ASaleWithAnAmountThatIsNotANumberIsListedAsSuch) {
  test::Transaction& damaged = store.transaction('S', "44", "961206");
  damaged.item("WIDGET", "Widget", 1, std::nan(""));
  const dos::Ending ending = run("{ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_NE(screen_text().find("    44  12.06.96  Sale                CASH     not a number"), std::string::npos)
      << screen_text();
  EXPECT_NE(screen_text().find("    42  12.06.96  Sale                CASH            19.98"), std::string::npos);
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

// A sale another station posted, or moved by removing posted invoices,
// after the list was read is not handed on from its old record: the list is
// read again and says why.
TEST_F(SalesProgramTest, ASaleChangedAtAnotherStationSinceTheListIsNotHandedOn) {
  bool changed = false, told = false;
  keys.on_read([&] {
    told = told || screen_text().find("Another station changed the transactions: here is the list again.") !=
                       std::string::npos;
    if (changed || screen_text().find("    42  12.06.96") == std::string::npos) return;
    changed = true;
    std::string body = folder.read("DATA/PSBDY.RND");
    body[static_cast<size_t>(sale_record - 1) * 128 + 65] = 'Y';  // posted meanwhile
    folder.write("DATA/PSBDY.RND", body);
  });
  const dos::Ending ending = run("{ENTER}{ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_TRUE(changed);
  ASSERT_EQ(program->sales().size(), 1u) << "the list read again";
  EXPECT_EQ(program->sales()[0].invoice, "    43");
  EXPECT_TRUE(told);
}

// F3 starts the printing program's invoice look-up: no transaction, and the
// name the sales program came with, so printing takes it for a look-up.
TEST_F(SalesProgramTest, F3StartsTheInvoiceLookUp) {
  const struct {
    const char* came_as;
    const char* handed;
  } cases[] = {{"WINQ0702", "WINQ0702"}, {"LURF0702", "WINQ0702"}, {"MENU0702", "MENU0702"}};
  for (const auto& c : cases) {
    block.CALLER_NAME = c.came_as;
    block.FORM_MODE = 3;
    const dos::Ending ending = run("{F3}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "TOVY0702");
    const SharedBlock handed = handed_block(ending, BlockForm::kLong);
    EXPECT_EQ(handed.CALLER_NAME, c.handed) << c.came_as;
    EXPECT_EQ(handed.TRANSACTION_RECORD, 0);
    EXPECT_EQ(handed.FORM_MODE, 3);
  }
}

// A sale handed on opens the drawer the front end set up; without one
// nothing is opened.
TEST_F(SalesProgramTest, AFinishedSaleOpensTheDrawerSetUp) {
  block.DRAWER_SETUP = std::string("LPT1:") + std::string("\x07\x00\x05\x00\x80\x25\x00\x00\x00\x00Y", 11);
  ASSERT_EQ(run("{ENTER}").kind, dos::Ending::Kind::kHandOver);
  EXPECT_EQ(tm.devices.bytes("LPT1"), std::string(5, 7));
  block.DRAWER_SETUP.clear();
  tm.devices = dos::FakeDevices{};
  ASSERT_EQ(run("{ENTER}").kind, dos::Ending::Kind::kHandOver);
  EXPECT_TRUE(tm.devices.opens().empty());
}

TEST_F(SalesProgramTest, ASaleHandedBackIsTakenAndTheListOfferedAgain) {
  // Back from printing, or posted by posting (which then printed it or had
  // nothing to print): the message says which, the invoice number trimmed.
  struct Case {
    bool posted;
    const char* told;
  } cases[] = {{false, "Invoice 42 is back from printing."}, {true, "Invoice 42 has been posted."}};
  for (const Case& c : cases) {
    psbdy::HDR_POSTED.set(*sale_header, c.posted ? "Y" : "N");
    block.TRANSACTION_RECORD = sale_record;
    block.CALLER_NAME = "LURF0702";
    std::string row;
    keys.on_read([&] { if (row.empty()) row = tm.row_text(23); });
    const dos::Ending ending = run("{ESC}");
    EXPECT_EQ(rtrim_text(row), std::string("  ") + c.told) << c.told;
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702");
    EXPECT_EQ(handed_block(ending, BlockForm::kLong).TRANSACTION_RECORD, 0);
  }
}

TEST_F(SalesProgramTest, ASaleHandedBackWhileATillHoldsTheFileIsTakenOnceTheLockIsGone) {
  // The read of the sale waits for the lock and is tried again on the file
  // opened afresh, not on a second open of the same number.
  write_store();
  const auto till = tm.second_station();
  till->files().open(1, "DATA\\PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  till->files().lock(1);
  test::ReleasingClock clock{dos::Date{1996, 12, 6}, 12 * 3600};
  clock.release_after = 3;
  clock.release = [&] { till->files().unlock(1); };
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  block.TRANSACTION_RECORD = sale_record;
  block.CALLER_NAME = "LURF0702";
  std::string row;
  keys.on_read([&] { if (row.empty()) row = tm.row_text(23); });
  keys.type("{ESC}");
  SalesProgram lurf(machine, block);
  const dos::Ending ending = dos::run_in_process([&] { lurf.run(); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(rtrim_text(row), "  Invoice 42 is back from printing.");
  EXPECT_GE(clock.pauses, 3);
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
