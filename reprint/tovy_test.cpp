#include "reprint/tovy.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/standard_layout.h"
#include "platform/headless_screen.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "shared/basic/formula.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/kill_points.h"
#include "tests/support/program_resource.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "utilities/text_resource.h"

namespace orv {
namespace {

using test::StoreBuilder;
using test::Transaction;

// What the print was asked for.
struct Printed {
  int32_t record;
  bool found_by_look_up;
  std::string invoice;
};

// TOVY on the test machine, its built executable in the current directory
// beside the stand-ins it hands over to; the store is written into the same
// folder (drive C, the data directory of the default block).
class TovyTest : public ::testing::Test {
 protected:
  TovyTest() {
    keys.set_poll_limit(5);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "MOTZ0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("TOVY0702.EXE", ORV_TOVY_PROGRAM);
    block.CALLER_NAME = "MENU0702";
    // Every text row 24 shows while a key is awaited, each once in turn.
    keys.on_read([this] {
      const std::string row = trimmed(tm.row_text(24));
      if (row_24.empty() || row_24.back() != row) row_24.push_back(row);
    });
  }

  // Three sales with an item and a payment each: 000101 (two items), a
  // number stored left-justified ("77    ") and 000103.
  void three_sales() {
    Transaction& a = store.transaction('S', "101", "940301");
    a.item("WIDGET", "Widget, blue", 2, 9.99);
    a.item("GADGET", "Gadget, large", 1, 50.0);
    a.payment(TENDER_CODE::CASH, 69.98);
    Transaction& b = store.transaction('S', "77", "940302");
    psbdy::HDR_INVOICE_NO.set(b.header, "77    ");
    b.item("WIDGET", "Widget, blue", 1, 9.99);
    b.payment(TENDER_CODE::CASH, 9.99);
    Transaction& c = store.transaction('S', "103", "940303");
    psbdy::HDR_CUSTOMER.set(c.header, "CASH  ");
    c.item("NON", "Repair service", 1, 40.0);
    c.payment(TENDER_CODE::CASH, 40.0);
    c.details("Walk-in Buyer");
    records = {store.header_record_of(a), store.header_record_of(b), store.header_record_of(c)};
  }

  // Started by the sales program to print the k-th of three_sales().
  void handed_by_sale(size_t k) {
    block.CALLER_NAME = "LURF0702";
    block.TRANSACTION_RECORD = records[k];
  }

  dos::Ending run() {
    store.write(tm.files);
    return run_on_written_store();
  }
  dos::Ending run_on_written_store() {
    PrintRoutines routines;
    routines.prepare_and_print = [this](reprint::PrintRun& r) {
      printed.push_back({r.header_record, r.look_up, psbdy::HDR_INVOICE_NO.get(r.header)});
      if (receipt_printer == 0) return;
      set_form_printer(r.block, FORM_POS_RECEIPTS, {receipt_printer, 1});
      SPSPOOL(r.output, 1, 0, -1);
      int16_t form = FORM_POS_RECEIPTS;
      SPREADY(r.output, 0, READY_NO_PROMPT, form, 24);
    };
    Tovy tovy(tm.machine, block, routines);
    return dos::run_in_process([&] { tovy.run(); });
  }
  SharedBlock handed(const dos::Ending& ending) const {
    return from_bytes(ending.hand_over.block, BlockForm::kLong);
  }
  bool row_24_showed(const std::string& text) const {
    for (const std::string& row : row_24)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string trimmed(std::string row) {
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  test::TestMachine tm;
  dos::ScriptedKeyboard& keys = tm.keys;
  SharedBlock block = default_short_block();
  StoreBuilder store;
  std::vector<int32_t> records;
  // The printer type of the receipt form that the print opens through
  // SPREADY; 0: the print does not reach the printer library.
  int16_t receipt_printer = 0;
  std::vector<Printed> printed;
  std::vector<std::string> row_24;
};

TEST_F(TovyTest, HandedTransactionIsPrintedWithoutAQuestionAndHandedBack) {
  three_sales();
  handed_by_sale(1);
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "LURF0702");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].record, records[1]);
  EXPECT_FALSE(printed[0].found_by_look_up);
  EXPECT_EQ(printed[0].invoice, "77    ");
  EXPECT_EQ(keys.reads(), 0);
}

TEST_F(TovyTest, SaleWithoutTransactionGoesStraightBackTouchingNoFile) {
  block.CALLER_NAME = "LURF0702";
  for (const int32_t record : {0, -3}) {
    block.TRANSACTION_RECORD = record;
    PrintRoutines routines;
    Tovy tovy(tm.machine, block, routines);
    const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702");
    EXPECT_TRUE(tm.files.find("*.RND").empty()) << record;
    EXPECT_FALSE(tm.files.is_open(98));
  }
}

TEST_F(TovyTest, HandedRecordThatIsNoHeaderPrintsNothing) {
  three_sales();
  block.CALLER_NAME = "LURF0702";
  block.TRANSACTION_RECORD = records[0] + 1;  // its first item
  const dos::Ending ending = run();
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  EXPECT_TRUE(printed.empty());
}

TEST_F(TovyTest, LookUpShowsTheLastInvoiceAndStepsOverItemsAndPayments) {
  three_sales();
  block.TRANSACTION_RECORD = records[0];  // left over from a sale: not a hand-over
  std::vector<std::string> shown;
  keys.on_read([&] {
    const std::string row = trimmed(tm.row_text(24));
    if (row_24.empty() || row_24.back() != row) row_24.push_back(row);
    const std::string invoice = tm.row_text(3).substr(62, 6);
    if (shown.empty() || shown.back() != invoice) shown.push_back(invoice);
  });
  keys.type("{F3}{F3}{F3} {F4}{F4}{F4} {F3}{F3}{F10}");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "MENU0702");
  EXPECT_TRUE(printed.empty());
  // The last, back to the first, forward to the last; F3 after "End of
  // file." shows the last again (already on display), the next one 77.
  EXPECT_EQ(shown, (std::vector<std::string>{"   103", "77    ", "   101", "77    ", "   103", "77    "}));
  EXPECT_TRUE(row_24_showed("Beginning of file. Press <space> to continue."));
  EXPECT_TRUE(row_24_showed("End of file. Press <space> to continue."));
  EXPECT_EQ(tm.screen.beeps(), 2);
}

TEST_F(TovyTest, HeaderIsShownOnTheSaleScreen) {
  three_sales();
  keys.type("{F10}");
  run();
  EXPECT_EQ(tm.row_text(3).substr(62, 17), "   103   03.03.94");
  EXPECT_EQ(trimmed(tm.row_text(5)), " CASH  -Walk-in Buyer");
  keys.type("{F3}{F10}");
  run();
  EXPECT_EQ(tm.row_text(3).substr(62, 17), "77       03.02.94");
  EXPECT_EQ(trimmed(tm.row_text(5)), " CASH");  // no details: the name is cleared with blanks
  EXPECT_EQ(trimmed(tm.row_text(24)), "");
}

TEST_F(TovyTest, TypedInvoiceNumberIsFoundShownPrintedAndHandedBack) {
  three_sales();
  struct Case {
    const char* keys;
    int record;
    const char* invoice;
  };
  // Typed as it is stored, or right-justified where it is stored
  // left-justified.
  for (const Case& c : {Case{"{TAB}101{ENTER}", 0, "   101"}, Case{"{TAB}77{ENTER}", 1, "77    "},
                        Case{"{TAB}  77{ENTER}", 1, "77    "}}) {
    SCOPED_TRACE(c.keys);
    printed.clear();
    keys.type(c.keys);
    const dos::Ending ending = run();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.keys << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702") << c.keys;
    ASSERT_EQ(printed.size(), 1u) << c.keys;
    EXPECT_EQ(printed[0].record, records[static_cast<size_t>(c.record)]) << c.keys;
    EXPECT_TRUE(printed[0].found_by_look_up);
    EXPECT_EQ(tm.row_text(3).substr(62, 6), c.invoice) << c.keys;
  }
}

TEST_F(TovyTest, ATypedNumberWaitsForAnotherStationsLockOnTheTransactionFile) {
  // A till holds PSBDY locked while the number is typed: the search waits
  // for it as every read does, then finds and prints the invoice.
  three_sales();
  store.write(tm.files);
  const auto till = tm.second_station();
  till->files().open(1, "PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  bool locked = false;
  keys.on_read([&] {
    if (!locked) till->files().lock(1);
    locked = true;
  });
  test::ReleasingClock clock{dos::Date{1994, 3, 10}, 12 * 3600};
  clock.release_after = 3;
  clock.release = [&] { till->files().unlock(1); };
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  PrintRoutines routines;
  routines.prepare_and_print = [this](reprint::PrintRun& r) {
    printed.push_back({r.header_record, r.look_up, psbdy::HDR_INVOICE_NO.get(r.header)});
  };
  keys.type("{TAB}101{ENTER}");
  Tovy tovy(machine, block, routines);
  const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].record, records[0]);
  EXPECT_GE(clock.pauses, 3);
}

TEST_F(TovyTest, UnknownOrEmptyNumberKeepsTheLoopGoing) {
  three_sales();
  keys.type("{TAB}999{ENTER} {TAB}{ENTER}x{F10}");
  const dos::Ending ending = run();
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  EXPECT_TRUE(printed.empty());
  EXPECT_TRUE(row_24_showed("Invoice not found. Press <space> to continue."));
  EXPECT_EQ(tm.screen.beeps(), 1);
  EXPECT_EQ(tm.row_text(3).substr(62, 6), "   103");
}

TEST_F(TovyTest, NumberOfTheShownInvoiceIsSearchedFromIt) {
  // Two invoices numbered 000005: the one on display is printed when its
  // number is typed again; typed after another step, the first is found.
  for (const char* invoice : {"5", "6", "5"}) {
    Transaction& t = store.transaction('S', invoice, "940310");
    t.item("WIDGET", "Widget, blue", 1, 9.99);
  }
  const int32_t first = 2;
  const int32_t last = 2 + 2 * 2;
  keys.type("{ENTER}");
  run();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].record, last);
  printed.clear();
  keys.type("{F3}{TAB}5{ENTER}");
  run();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].record, first);
}

TEST_F(TovyTest, SearchOverBadCountsEndsAndMovesOn) {
  // A header whose counts are out of range: a negative count passes over no
  // record, a count past the file is cut to it; either way the search ends.
  struct Case {
    int16_t items;
    bool later_found;
  };
  for (const Case& c : {Case{-5, true}, Case{0, true}, Case{30000, false}}) {
    SCOPED_TRACE(c.items);
    StoreBuilder one;
    printed.clear();
    Transaction& bad = one.transaction('S', "1", "940301");
    bad.item("WIDGET", "Widget, blue", 1, 9.99);
    bad.keep_header_counts = true;
    psbdy::HDR_ITEM_COUNT.set(bad.header, c.items);
    psbdy::HDR_PAYMENT_COUNT.set(bad.header, 0);
    one.transaction('S', "2", "940302");
    one.transaction('S', "3", "940303");  // shown, so "2" is searched from the start
    one.write(tm.files);
    keys.type(c.later_found ? "{TAB}2{ENTER}" : "{TAB}2{ENTER} {F10}");
    const dos::Ending ending = run_on_written_store();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(printed.size(), c.later_found ? 1u : 0u);
  }
}

TEST_F(TovyTest, EmptyOrMissingTransactionFile) {
  for (const bool written : {false, true}) {
    row_24.clear();
    if (written) store.write(tm.files);
    keys.type("{F3} {F4} {TAB}101{ENTER} {F10}");
    PrintRoutines routines;
    Tovy tovy(tm.machine, block, routines);
    const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702");
    EXPECT_EQ(trimmed(tm.row_text(3)), "");
    std::vector<std::string> messages;
    for (const std::string& row : row_24)
      if (row.find("Press <space>") != std::string::npos) messages.push_back(row.substr(row.find_first_not_of(' ')));
    EXPECT_EQ(messages, (std::vector<std::string>{"No invoices on file. Press <space> to continue.",
                                                  "No invoices on file. Press <space> to continue.",
                                                  "Invoice not found. Press <space> to continue."}))
        << written;
    // A store without them has them no more after a look-up than before.
    for (const char* name : {"PSBDY.RND", "PSHDR.RND", "ARINDEX.RND", "ARCUSTS.RND"})
      EXPECT_TRUE(written || !tm.folder.exists(name)) << name;
  }
}

TEST_F(TovyTest, NoInvoicesMessageIsInTheMessageColour) {
  block.COLOUR_MESSAGE = 14;
  int colour = -1;
  keys.on_read([&] {
    if (tm.row_text(24).find("No invoices on file.") != std::string::npos)
      colour = tm.screen.attribute_at(24, static_cast<int>(tm.row_text(24).find('N')) + 1) & 0x0F;
  });
  keys.type("{F3} {F10}");
  run();
  EXPECT_EQ(colour, 14);
}

TEST_F(TovyTest, PostedLayawaysCoveringTheFileStopF3ButNotF4) {
  three_sales();
  store.posted_layaway_count(100);
  keys.type("{F3} {F4} {F10}");
  run();
  EXPECT_TRUE(row_24_showed("No invoices on file."));
  EXPECT_TRUE(row_24_showed("End of file."));
}

TEST_F(TovyTest, ScreenReportOfThisRunHandsToTheViewer) {
  three_sales();
  block.SCREEN_REPORT = 1;  // left by an earlier job
  keys.type("{F10}");
  EXPECT_EQ(run().hand_over.target, "LURF0702");

  receipt_printer = PRN_EPSON;  // this run's print goes to a printer
  keys.type("{TAB}101{ENTER}");
  EXPECT_EQ(run().hand_over.target, "LURF0702");

  receipt_printer = PRN_SCREEN;
  keys.type("{TAB}101{ENTER}");
  const dos::Ending ending = run();
  EXPECT_EQ(ending.hand_over.target, "MOTZ0702");
  EXPECT_EQ(trimmed(tm.row_text(24)), std::string(16, ' ') + "Loading screen report program. Please wait ...");
}

TEST_F(TovyTest, SaleScreenReportPrintHandsToTheViewer) {
  three_sales();
  handed_by_sale(0);
  receipt_printer = PRN_SCREEN;
  EXPECT_EQ(run().hand_over.target, "MOTZ0702");
}

TEST_F(TovyTest, LockedModeHandsTheClerkFileOnOpenAsFile50) {
  three_sales();
  block.CLOSE_ALL_FLAG = "N";
  block.LOCK_MODE = "LOCKED";
  handed_by_sale(0);
  tm.files.open(50, "OTHER.RND", dos::FileMode::kRandom, 10);
  run();
  ASSERT_TRUE(tm.files.is_open(50));
  EXPECT_EQ(tm.files.record_length(50), syspaswd::kRecordLength);
  EXPECT_FALSE(tm.files.is_open(7));

  // Otherwise file 50 is left as it came.
  tm.files.close_all();
  tm.files.open(50, "OTHER.RND", dos::FileMode::kRandom, 10);
  block.LOCK_MODE = "";
  run();
  ASSERT_TRUE(tm.files.is_open(50));
  EXPECT_EQ(tm.files.record_length(50), 10);
}

TEST_F(TovyTest, FirmPrintingWithPostingOffLogsAndTurnsItOn) {
  three_sales();
  dos::Record& settings = store.settings();
  pscc::GL_REALTIME.set(settings, "N");
  settings.set_text(2, 5, "YNYNY");
  block.COMPANY_NAME = "TELMIRK HARDWARE";
  block.GL_POST = "N";
  block.ACCOUNTING_DATE = "940315";
  block.DATE_FORMAT = "2";
  tm.clock.set(dos::Date{1994, 3, 15}, 13 * 3600 + 5 * 60);
  handed_by_sale(0);
  std::string shown;
  keys.on_read([&] { shown = tm.row_text(24); });
  keys.type(" ");
  store.write(tm.files);
  const std::string before = tm.folder.read("PSCC.RND");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(tm.folder.read("PSERRORS.RND"), FNPAD("03.15.94 1:05 PM GL.POST$ is N in TOVY", 80));
  EXPECT_NE(shown.find("GL.POST$ is N in TOVY Press <space> to continue."), std::string::npos) << shown;
  EXPECT_EQ(handed(ending).GL_POST, "Y");
  const std::string after = tm.folder.read("PSCC.RND");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], 'Y');
  EXPECT_EQ(after.substr(1), before.substr(1));
}

TEST_F(TovyTest, PostingFlagIsLeftAloneOutsideTheFirmsOrWhenOn) {
  struct Case {
    const char* company;
    const char* gl_post;
  };
  for (const Case& c : {Case{"TELMIRK", "Y"}, Case{"TELMIR", "N"}, Case{"FOSSADE", "N"}, Case{"DEMO STORE", ""}}) {
    three_sales();
    block.COMPANY_NAME = c.company;
    block.GL_POST = c.gl_post;
    handed_by_sale(0);
    const dos::Ending ending = run();
    EXPECT_TRUE(tm.files.find("PSERRORS.RND").empty()) << c.company;
    EXPECT_EQ(handed(ending).GL_POST, c.gl_post) << c.company;
  }
}

TEST_F(TovyTest, LockedTransactionFileIsWaitedForSilentlyThenAsked) {
  three_sales();
  store.write(tm.files);
  block.FILE_WAIT_SECONDS = 0;
  const std::unique_ptr<test::Station> other = tm.second_station();
  other->files().open(1, "PSBDY.RND", dos::FileMode::kRandom, 128);
  other->files().lock(1);
  std::string question;
  double asked_after = 0;
  const double start = tm.clock.seconds_since_midnight();
  keys.on_read([&] {
    if (question.empty() && !trimmed(tm.row_text(25)).empty()) {
      question = trimmed(tm.row_text(25));
      asked_after = tm.clock.seconds_since_midnight() - start;
      other->files().unlock(1);
    }
  });
  keys.type("Y{F10}");
  PrintRoutines routines;
  Tovy tovy(tm.machine, block, routines);
  const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(question, "     Permission denied in line 50130. Do you wish to wait?");
  EXPECT_GE(asked_after, 20);
  EXPECT_EQ(handed(ending).FILE_WAIT_SECONDS, 20);
  EXPECT_EQ(tm.row_text(3).substr(62, 6), "   103");
}

// The real print: the standard receipt layout of the forms set-up, printed
// without the "Ready" prompt on the receipt form's printer.
class TovyPrintTest : public TovyTest {
 protected:
  TovyPrintTest() {
    const TextResource farn = test::program_resource(tm.folder, tm.files, "FARN", 96, {"MESS", "HEAD", "DET", "P40"});
    receipt = forms::load_standard_layout(farn, farn.messages(), forms::Form::kReceipt);
    tm.files.close(96);
    receipt.AUTO_PRINT = "Y";
    three_sales();
    handed_by_sale(0);
    block.FORM_OFFSET = 0;
  }
  dos::Ending run_real(int16_t printer_type) {
    set_form_printer(block, FORM_POS_RECEIPTS, {printer_type, 1});
    store.form_layout(0, forms::layout_records(receipt));
    store.write(tm.files);
    Tovy tovy(tm.machine, block);
    return dos::run_in_process([&] { tovy.run(); });
  }
  forms::FormLayout receipt;
};

TEST_F(TovyPrintTest, HandedSaleIsPrintedOnTheReceiptPrinter) {
  const dos::Ending ending = run_real(PRN_EPSON);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  const std::string printed_bytes = tm.devices.bytes("LPT1");
  EXPECT_NE(printed_bytes.find("Widget, blue"), std::string::npos) << printed_bytes;
  EXPECT_NE(printed_bytes.find("Gadget, large"), std::string::npos);
}

TEST_F(TovyPrintTest, EscAtTheReadyPromptLeavesForTheMenu) {
  receipt.AUTO_PRINT = "N";
  keys.type("{ESC}");
  const dos::Ending ending = run_real(PRN_EPSON);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(tm.devices.bytes("LPT1"), "");
}

TEST_F(TovyPrintTest, SaleToTheScreenReportFileGoesToTheViewer) {
  const dos::Ending ending = run_real(PRN_SCREEN);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MOTZ0702");
  EXPECT_NE(tm.folder.read("SCREEN.REP").find("Widget, blue"), std::string::npos);
  EXPECT_EQ(trimmed(tm.row_text(24)), std::string(16, ' ') + "Loading screen report program. Please wait ...");
}

TEST_F(TovyPrintTest, OutOfPaperIsWaitedForOrLeftForTheTopProgram) {
  ASSERT_EQ(run_real(PRN_EPSON).hand_over.target, "LURF0702");
  const std::string clean = tm.devices.bytes("LPT1");
  ASSERT_FALSE(clean.empty());
  std::string question;
  keys.on_read([&] {
    if (question.empty()) question = trimmed(tm.row_text(25));
  });

  // Y: the statement is tried again and the receipt completes, every byte
  // sent once.
  tm.devices.fail_writes("LPT1", dos::kOutOfPaper);
  keys.type("Y");
  ASSERT_EQ(run_real(PRN_EPSON).hand_over.target, "LURF0702");
  // The pitch string, the first bytes of the job, is the statement that failed.
  EXPECT_EQ(question, "     Out of paper in line 51120. Do you wish to wait?");
  EXPECT_EQ(tm.devices.bytes("LPT1").substr(clean.size()), clean);

  // N: ORVANTIS is started afresh.
  question.clear();
  tm.devices.fail_writes("LPT1", dos::kOutOfPaper);
  keys.type("N");
  const dos::Ending ending = run_real(PRN_EPSON);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
}

TEST_F(TovyPrintTest, OutOfPaperAmidTheReceiptIsWaitedForAndTheReceiptCompletesOnce) {
  ASSERT_EQ(run_real(PRN_EPSON).hand_over.target, "LURF0702");
  const std::string clean = tm.devices.bytes("LPT1");
  std::string question;
  keys.on_read([&] {
    if (question.empty()) question = trimmed(tm.row_text(25));
  });

  // The paper runs out after the receipt's first twenty writes: the failing
  // statement is one of the copy's own lines, and Y goes on from there.
  tm.devices.fail_writes("LPT1", dos::kOutOfPaper, 1, 20);
  keys.type("Y");
  ASSERT_EQ(run_real(PRN_EPSON).hand_over.target, "LURF0702");
  ASSERT_EQ(question.substr(0, 26), "     Out of paper in line ") << question;
  EXPECT_NE(question, "     Out of paper in line 51120. Do you wish to wait?");
  EXPECT_EQ(question.substr(question.size() - 22), ". Do you wish to wait?");
  EXPECT_EQ(tm.devices.bytes("LPT1").substr(clean.size()), clean);
}

// The paper runs out at one write of the job, early, amid the receipt or at
// its end, on every kind of printer opening and ending and on a parallel
// and a serial port: Y at the question tries the statement again, and the
// printer gets the receipt exactly as without it.
TEST_F(TovyPrintTest, OutOfPaperAtAnyWriteOfTheJobLeavesTheReceiptAsWithout) {
  int asked = 0;
  keys.on_read([&] {
    // The program's question, or the printer library's while it opens the
    // printer.
    const std::string row = tm.row_text(25);
    if (row.find("Do you wish to wait?") != std::string::npos) {
      ++asked;
      keys.type("Y");
    } else if (row.find("Press <space> to continue, <Esc> to cancel.") != std::string::npos) {
      ++asked;
      keys.type(" ");
    }
  });
  const struct {
    int16_t type, port;
    const char* device;
  } printers[] = {{PRN_EPSON, 1, "LPT1"},
                  {PRN_EPSON_ESCPOS, 5, "COM1"},
                  {PRN_HP_LASERJET4, 1, "LPT1"},
                  {PRN_STAR_SP300, 1, "LPT1"},    // 300 NULs at the end
                  {PRN_SANYO_LX, 1, "LPT2"}};     // the spool file, a line at a time
  for (const auto& p : printers) {
    set_form_printer(block, FORM_POS_RECEIPTS, {p.type, p.port});
    const auto run = [&] {
      store.form_layout(0, forms::layout_records(receipt));
      store.write(tm.files);
      Tovy tovy(tm.machine, block);
      return dos::run_in_process([&] { tovy.run(); });
    };
    size_t before = tm.devices.bytes(p.device).size();
    ASSERT_EQ(run().hand_over.target, "LURF0702");
    const std::string clean = tm.devices.bytes(p.device).substr(before);
    ASSERT_FALSE(clean.empty());
    for (int k = 0; k < 5000; k += k < 20 ? 1 : 1 + k / 8) {
      SCOPED_TRACE("printer " + std::to_string(p.type) + " on " + p.device + ", paper out at write " +
                   std::to_string(k));
      tm.devices.fail_writes(p.device, dos::kOutOfPaper, 1, k);
      asked = 0;
      before = tm.devices.bytes(p.device).size();
      const dos::Ending ending = run();
      ASSERT_EQ(ending.hand_over.target, "LURF0702") << ending.failure;
      if (asked == 0) break;  // past the job's last write
      ASSERT_EQ(asked, 1);
      ASSERT_EQ(orv::test::printed_text(tm.devices.bytes(p.device).substr(before)), orv::test::printed_text(clean));
    }
    tm.devices.fail_writes(p.device, dos::kOutOfPaper, 0);
  }
}

// The spooled printer's LPT2 failing as it opens or closes: an open waited
// for sends the receipt once; a close the printer refuses (the job lost
// there) stays refused, as the job's own close does, asked again until the
// clerk gives up, and the receipt is not sent again from its first line at
// every retry.
TEST_F(TovyPrintTest, TheSpooledPrintersFailingOpenOrCloseSendsTheReceiptOnce) {
  ASSERT_EQ(run_real(PRN_SANYO_LX).hand_over.target, "LURF0702");
  const std::string clean = tm.devices.bytes("LPT2");
  ASSERT_NE(clean.find("\x81\x82"), std::string::npos) << clean;
  struct Failure {
    const char* what;
    std::function<void()> arm;
    const char* answers;  // to each "Do you wish to wait?"
    const char* next;     // the program handed over to
  };
  const Failure failures[] = {
      {"its open fails", [&] { tm.devices.fail_opens("LPT2", dos::kDeviceUnavailable); }, "Y", "LURF0702"},
      {"its close fails", [&] { tm.devices.fail_closes("LPT2", dos::kDeviceTimeout, 2); }, "YYN", "ORVANTIS"},
  };
  for (const Failure& f : failures) {
    const size_t before = tm.devices.bytes("LPT2").size();
    f.arm();
    keys.type(f.answers);
    const dos::Ending ending = run_real(PRN_SANYO_LX);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << f.what << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, f.next) << f.what;
    EXPECT_EQ(keys.keys_left(), 0u) << f.what;
    EXPECT_EQ(tm.devices.bytes("LPT2").substr(before), clean) << f.what;
  }
}

// A client firm's receipt printed with posting off, killed at every change
// to a file: the settings record is as before or has its posting flag
// turned on, and then only after the event log says so; the log holds
// whole lines only. The next run turns the flag on over whatever was left.
TEST_F(TovyPrintTest, KilledAtEveryChangeLeavesTheSettingsAndTheLogWhole) {
  block.COMPANY_NAME = "TELMIRK HARDWARE";
  block.GL_POST = "N";
  pscc::GL_REALTIME.set(store.settings(), "N");
  set_form_printer(block, FORM_POS_RECEIPTS, {PRN_SCREEN, 1});
  store.form_layout(0, forms::layout_records(receipt));
  store.write(tm.files);
  tm.files.close_all();
  keys.type(" ");
  const std::map<std::string, std::string> start = test::folder_files(tm.folder.path());
  const std::string before = start.at("PSCC.RND");
  const auto prepare = [&] { test::restore_folder_files(tm.folder.path(), start); };
  const auto print = [&] {
    Tovy tovy(tm.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { tovy.run(); });
    return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == "MOTZ0702" ? 0 : 1;
  };
  std::string after, line;
  // The log as whole copies of the one line: how many, -1 for anything else.
  const auto lines_logged = [&](const std::string& log) {
    if (log.size() % line.size() != 0) return -1;
    for (size_t at = 0; at < log.size(); at += line.size())
      if (log.compare(at, line.size(), line) != 0) return -1;
    return static_cast<int>(log.size() / line.size());
  };
  const int changes = test::for_each_kill_point(prepare, print, [&](int kill) {
    const std::string settings = tm.folder.read("PSCC.RND");
    const std::string log = tm.folder.read("PSERRORS.RND");
    if (kill == 0) {
      after = settings;
      line = log;
      ASSERT_EQ(line.size(), 80u);
      ASSERT_EQ(after.size(), before.size());
      ASSERT_EQ(after[0], 'Y');
      ASSERT_EQ(after.substr(1), before.substr(1));
      return;
    }
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    const int logged = lines_logged(log);
    EXPECT_TRUE(logged == 0 || logged == 1) << log.size() << " bytes logged";
    EXPECT_TRUE(settings == before || (settings == after && logged == 1));
    EXPECT_EQ(test::run_killed_at(0, print).exit_status, 0);
    EXPECT_EQ(tm.folder.read("PSCC.RND"), after);
    // The block handed to it still says posting is off: it logs again.
    EXPECT_EQ(lines_logged(tm.folder.read("PSERRORS.RND")), logged + 1);
  });
  EXPECT_GT(changes, 2);
}

TEST(TovyStartSettings, FirmsAndGstNumber) {
  struct Case {
    const char* company;
    bool firm;
  };
  for (const Case& c : {Case{"TELMIRK", true}, Case{"TELMIRK & SONS", true}, Case{"FOSSADEN", true},
                        Case{"FOSSADE", false}, Case{"telmirk", false}, Case{"", false}})
    EXPECT_EQ(gl_flag_firm(c.company), c.firm) << c.company;
  EXPECT_EQ(gst_number("R123"), "R123      ");
  EXPECT_EQ(gst_number("   "), std::string(10, ' '));
  EXPECT_EQ(gst_number("123456789012"), "1234567890");
}

TEST_F(TovyTest, GridStartsWithTheSerialFileOpenAsFile9) {
  three_sales();
  block.INVENTORY_OPTIONS = "  01        S";
  block.STORE_GST_NUMBER = "R1234";
  handed_by_sale(0);
  store.write(tm.files);
  PrintRoutines routines;
  std::string seen;
  routines.prepare_and_print = [&](reprint::PrintRun& r) {
    seen = r.MATRIX_MODE + (r.machine.files.is_open(reprint::kInserialFile) ? " open" : " closed") + " [" +
           r.GST_NUMBER + "]";
  };
  Tovy tovy(tm.machine, block, routines);
  dos::run_in_process([&] { tovy.run(); });
  EXPECT_EQ(seen, "S open [R1234     ]");
  EXPECT_FALSE(tm.files.find("INSERIAL.RND").empty());
}

}  // namespace
}  // namespace orv
