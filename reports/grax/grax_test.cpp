#include "reports/grax/grax.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "platform/host_file_table.h"
#include "printing/printer.h"
#include "reports/grax/grax_recount.h"
#include "reports/grax/grax_test_store.h"
#include "tests/support/golden.h"
#include "tests/support/host_file.h"
#include "tests/support/program_resource.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/station.h"
#include "tests/support/test_machine.h"
#include "tools/resource/text_resource_builder.h"

namespace orv {
namespace {

using namespace psbdy;

using test::ReleasingClock;

class GraxTest : public ::testing::Test {
 protected:
  GraxTest() {
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("GRAX0702.EXE", ORV_GRAX_PROGRAM);
    test::grax_test_store(*store);
    block.ACCOUNTING_DATE = "940215";
    block.COMPANY_NAME = "HARBOUR HARDWARE";
    block.CALLER_NAME = "MENU0702";
    // Receipts on an Epson ESC/POS printer, reports on an Epson compatible
    // one, both on LPT1.
    set_form_printer(block, FORM_REPORTS, {5, 1});
    set_form_printer(block, FORM_POS_RECEIPTS, {6, 1});
  }

  dos::Ending run(const std::string& keys) {
    store->write(tm.files);
    tm.keys.type(keys);
    grax = std::make_unique<Grax>(machine, block);
    try {
      return dos::run_in_process([this] { grax->run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  // LPT1 was opened for a report.
  bool printer_opened() const {
    for (const auto& open : tm.devices.opens())
      if (open.name == "LPT1") return true;
    return false;
  }
  // Locks PSBDY from the other station when the "Ready" prompt shows, so the
  // scan meets the lock at its first record.
  void lock_at_the_ready_prompt(test::Station& other) {
    tm.keys.on_read([&] {
      if (!locked_ && tm.row_text(23).find("Ready ") != std::string::npos) {
        other.files().open(1, "PSBDY.RND", dos::FileMode::kRandom, 128);
        other.files().lock(1);
        locked_ = true;
      }
      if (tm.row_text(25).find("Permission") != std::string::npos) question = tm.row_text(25);
    });
  }
  bool locked_ = false;
  std::string question;

  SharedBlock handed(const dos::Ending& ending) { return from_bytes(ending.hand_over.block, BlockForm::kShort); }
  std::string printout() const { return test::printed_text(tm.devices.bytes("LPT1")); }

  // Division 01, all cashiers and reps, 14-15 February, then the answers
  // of the totals fields.
  static std::string z_keys(const std::string& rest) { return "01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594" + rest; }

  test::TestMachine tm;
  ReleasingClock clock{dos::Date{1994, 2, 15}, 17 * 3600 + 5 * 60 + 9};
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  std::unique_ptr<test::StoreBuilder> store = std::make_unique<test::StoreBuilder>();
  SharedBlock block = default_short_block();
  std::unique_ptr<Grax> grax;
};

TEST_F(GraxTest, GrandZWithProductLinesTimeDistributionAndFloat) {
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}100{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "GRAX0702");
  EXPECT_TRUE(printer_opened());
  test::expect_golden("grax_z_report.txt", printout());
}

// The printed Z read back line by line: every figure equals the recount
// from the raw bytes, rounded to cents.
TEST_F(GraxTest, TheFiguresPrintedInTheZEqualTheRecount) {
  using namespace test::grax_recount;
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  std::vector<std::string> lines;
  const std::string text = printout();
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // The occurrence-th line starting with start, and the number in columns
  // [from, from + width) of a line.
  const auto line_of = [&](const std::string& start, int occurrence = 1) -> std::string {
    for (const std::string& line : lines)
      if (line.starts_with(start) && --occurrence == 0) return line;
    ADD_FAILURE() << "no line " << start;
    return std::string(80, ' ');
  };
  const auto number = [](const std::string& line, size_t from, size_t width) {
    std::string digits;
    for (char c : line.substr(from, width))
      if (c != ',' && c != ' ') digits += c;
    return digits.empty() ? 0.0 : std::stod(digits);
  };
  const Recount want = recount(Raw{tm.folder.read("PSBDY.RND")}, {});
  ASSERT_EQ(number(line_of("Sales     "), 30, 10), 234.79) << "the lines are read where the figures stand";

  struct Row {
    int n;
    const char* label;
    int occurrence;
    bool counted;  // count and average printed
  };
  const Row rows[] = {{1, "Sales     ", 1, true},      {2, "Returns   ", 1, true},    {37, "Purchases ", 1, true},
                      {3, "Pickup Lay", 1, true},      {4, "DropOfRent", 1, true},    {5, "Net Sales ", 1, true},
                      {7, "City Tax ", 1, true},       {8, "State Tax", 1, true},     {9, "TotalSales", 1, true},
                      {12, "Initial   ", 1, true},     {13, "Additional", 1, true},   {14, "Cancels   ", 1, true},
                      {15, "NetDeposit", 1, false},    {18, "Initial   ", 2, true},   {19, "Additional", 2, true},
                      {20, "Cancels   ", 2, true},     {21, "NetDeposit", 2, false},  {24, "SalesValue", 1, true},
                      {25, "CanclValue", 1, true},     {26, "Net Value ", 1, false},  {29, "SalesValue", 2, true},
                      {30, "CanclValue", 2, true},     {31, "Net Value ", 2, false},  {33, "Gift Cert ", 1, true},
                      {35, "Expenses  ", 1, true}};
  for (const Row& r : rows) {
    const std::string line = line_of(r.label, r.occurrence);
    const size_t n = static_cast<size_t>(r.n);
    EXPECT_EQ(number(line, 30, 10), r2(want.totals[n])) << line;
    if (!r.counted) continue;
    EXPECT_EQ(number(line, 10, 8), want.counts[n]) << line;
    EXPECT_EQ(number(line, 19, 10), r2(want.averages[n])) << line;
  }
  const char* tenders[] = {"", "Cash   ", "Check  ", "VISA   ", "MasterC", "Gift   ", "Cr.Note", "Coupon ", "Charge ", "Cdn Cas"};
  for (size_t t = 1; t <= kTenders; ++t)
    EXPECT_EQ(number(line_of(std::string(tenders[t]) + " "), 8, 10), r2(want.tenders[t])) << tenders[t];
  for (const auto& [code, amounts] : want.lines) {
    const std::string line = line_of(code + "   ");
    EXPECT_EQ(number(line, 6, 10), r2(amounts.first)) << line;
    EXPECT_EQ(number(line, 18, 10), r2(amounts.second)) << line;
  }
  const char* hours[] = {"", "12am -  1am", " 1am -  2am", " 2am -  3am", " 3am -  4am", " 4am -  5am", " 5am -  6am",
                         " 6am -  7am", " 7am -  8am", " 8am -  9am", " 9am - 10am", "10am - 11am", "11am - 12pm",
                         "12pm -  1pm", " 1pm -  2pm", " 2pm -  3pm", " 3pm -  4pm", " 4pm -  5pm", " 5pm -  6pm"};
  for (size_t h = 10; h <= 18; ++h) {
    const std::string line = line_of(hours[h]);
    EXPECT_EQ(number(line, 11, 7), want.hour_counts[h]) << line;
    EXPECT_EQ(number(line, 30, 10), r2(want.hour_totals[h])) << line;
  }
  EXPECT_EQ(number(line_of("Previous Layaway Deposits"), 30, 10), r2(want.previous_layaway));
  EXPECT_EQ(number(line_of("Previous Rental Deposits"), 30, 10), r2(want.previous_rental));
  EXPECT_EQ(number(line_of("Voids"), 10, 8), want.voids);
}

TEST_F(GraxTest, ClerkXWithThePasswordShownAsDotsAndAWrongOneAskedAgain) {
  std::vector<std::string> cashier_rows;
  tm.keys.on_read([&] { cashier_rows.push_back(tm.row_text(4)); });
  const dos::Ending ending = run("01{ENTER}WRONG{ENTER}SMITH{ENTER}{ENTER}{TAB}021494{TAB}021594{ENTER}{ENTER}{ENTER}Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(grax->selection().REPORT_CASHIER_NAME, "Jane Smith               ");
  bool dots = false;
  for (const std::string& row : cashier_rows) {
    EXPECT_EQ(row.find("SMITH"), std::string::npos);
    EXPECT_EQ(row.find("WRONG"), std::string::npos);
    dots = dots || row.find("Please specify cashier password  .....") != std::string::npos;
  }
  EXPECT_TRUE(dots) << "the typed password echoes as dots";
  EXPECT_NE(tm.screen_text().find("Print for cashier Jane Smith"), std::string::npos);
  EXPECT_EQ(ending.hand_over.block.find("SMITH"), std::string::npos) << "the password is not handed on";
  EXPECT_EQ(tm.devices.bytes("LPT1").find("SMITH"), std::string::npos);
  test::expect_golden("grax_x_report.txt", printout());
}

TEST_F(GraxTest, BothSectionsDeclinedAndNoFloat) {
  const dos::Ending ending = run(z_keys("NN{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(grax->product_line_subtotals(), "N");
  EXPECT_EQ(grax->time_distribution(), "N");
  test::expect_golden("grax_z_no_sections.txt", printout());
}

TEST_F(GraxTest, AnEmptyPeriodPrintsTheHeadingNoSalesAndTheFloat) {
  const dos::Ending ending = run("01{ENTER}{ENTER}{ENTER}{TAB}021394{TAB}021394{ENTER}{ENTER}25.5{ENTER}Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_NE(tm.screen_text().find("Print with float amount of $25.50"), std::string::npos);
  test::expect_golden("grax_z_empty_period.txt", printout());
}

// A float below zero is refused with a beep and asked again: the result
// line shows no sign, so it would name another amount than the report.
TEST_F(GraxTest, AFloatBelowZeroIsAskedAgain) {
  const int beeps = tm.screen.beeps();
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}-5{ENTER}{TAB}5{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(tm.screen.beeps(), beeps + 1);
  EXPECT_EQ(basic_val(grax->float_amount()), 5);
  EXPECT_NE(printout().find("Float         5.00"), std::string::npos) << printout();
}

TEST_F(GraxTest, FieldsPassedOverWithEndKeepTheirStartingValues) {
  // Division 02 picked, then End: all cashiers and reps, the accounting
  // date, both sections, no float.
  const dos::Ending ending = run("02{END}{ENTER}Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(grax->selection().REPORT_DIVISION, "02");
  EXPECT_EQ(grax->selection().REPORT_START_DATE, "940215");
  EXPECT_EQ(grax->selection().REPORT_END_DATE, "940215");
  EXPECT_EQ(grax->totals().SUMMARY_COUNTS[row::SALES], 1) << "the harbour store's sale of the accounting date";
  EXPECT_EQ(grax->product_line_subtotals(), "Y");
}

TEST_F(GraxTest, OnlyADivisionOfTheListIsTaken) {
  // "?X" is asked again; a blank takes the current division, as the
  // field's hint says.
  std::vector<std::string> hints;
  tm.keys.on_read([&] { hints.push_back(tm.row_text(24)); });
  const dos::Ending ending = run("?X{ENTER}{ENTER}{END}{ENTER}N{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_FALSE(hints.empty());
  EXPECT_NE(hints.front().find("Press <Tab><Enter> for the current division."), std::string::npos) << hints.front();
  EXPECT_EQ(grax->selection().REPORT_DIVISION, "01");
  EXPECT_EQ(tm.files.find("INDEX?X.RND"), "");
}

TEST_F(GraxTest, BadDatesAndAnEndBeforeTheStartAreRefused) {
  // 30 February, then a date outside the fiscal years, each answered with
  // its message; then an end date before the start, asked again silently.
  std::vector<std::string> messages;
  tm.keys.on_read([&] {
    const std::string row = tm.row_text(25);
    if (row.find("Date is") != std::string::npos && (messages.empty() || messages.back() != row)) messages.push_back(row);
  });
  const dos::Ending ending =
      run("01{ENTER}{ENTER}{ENTER}{TAB}023094{SPACE}{TAB}021580{SPACE}{TAB}021594{TAB}021494{TAB}021594"
          "{ENTER}{ENTER}{ENTER}N{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_EQ(messages.size(), 2u) << "one message for each bad date, none for the end before the start";
  EXPECT_NE(messages[0].find("Date is not correct."), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("Date is outside the three fiscal periods."), std::string::npos) << messages[1];
  EXPECT_EQ(grax->selection().REPORT_START_DATE, "940215");
  EXPECT_EQ(grax->selection().REPORT_END_DATE, "940215");
  EXPECT_FALSE(printer_opened()) << "N and F10 print nothing";
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

TEST_F(GraxTest, NoAtTheQuestionBringsBackFieldOneWithItsValues) {
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}100{ENTER}N{F10}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const std::string screen = tm.screen_text();
  for (const char* kept : {"Print for all cashiers.", "Print for transactions starting on 02.14.94",
                           "Print for transactions ending on 02.15.94", "Print with float amount of $100.00"})
    EXPECT_NE(screen.find(kept), std::string::npos) << kept;
  EXPECT_EQ(grax->selection().REPORT_DIVISION, "01");
  EXPECT_FALSE(printer_opened());
}

TEST_F(GraxTest, EscStopsTheScanAtOnceAndPrintsNothing) {
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}{ENTER}Y{SPACE}{ESC}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_TRUE(grax->totals().REPORT_CANCELLED);
  EXPECT_EQ(tm.devices.bytes("LPT1"), "\x1b=\x01\r\n\x1bz\r\n") << "only the printer's start bytes";
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

// A product whose factor bytes are no number counts with factor 1: the Z
// prints whole and GRAX hands over as after any report.
TEST_F(GraxTest, AFactorThatIsNotANumberCountsAsOneAndTheZPrints) {
  invent::UNIT_FACTOR.set(store->product("NAN-FACTOR", "No factor", "HW1", test::IndexRun::kA), std::nan(""));
  test::Transaction& t = store->transaction('S', "4101", "940214");
  ITEM_PRODUCT_LINE.set(t.item("NAN-FACTOR", "No factor", 1, 10.00), "HW1");
  t.payment(TENDER_CODE::CASH, 10.00);
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  const std::string printed = printout();
  EXPECT_NE(printed.find("Receipts Reconciliation"), std::string::npos) << printed;
  // The fixture's Sales of 234.79 and this sale's 10.00.
  EXPECT_NE(printed.find("Sales            6      40.80     244.79"), std::string::npos) << printed;
}

// An amount whose bytes are no number stops the report at its invoice
// before anything of the Z is printed; the clerk reads which invoice on rows
// 24 and 25, and GRAX hands over as after any report. The receipts detail
// report, which prints as it scans, prints none of the lines before it
// either: the printer gets its start bytes and nothing more.
TEST_F(GraxTest, AnAmountThatIsNotANumberStopsTheReportNamingItsInvoice) {
  test::Transaction& t = store->transaction('S', "4102", "940215");
  ITEM_PRODUCT_LINE.set(t.item("WIDGET", "Widget", 1, 10.00), "HW1");
  PAY_AMOUNT.set(t.payment(TENDER_CODE::CASH, 10.00), std::nan(""));
  std::string report, progress;
  tm.keys.on_read([&] {
    if (!report.empty() || tm.row_text(24).find("Error code") == std::string::npos) return;
    report = tm.row_text(24) + "|" + tm.row_text(25);
    progress = tm.row_text(23);
    tm.keys.type("{SPACE}");
  });
  for (const bool detail : {false, true}) {
    report.clear();
    tm.devices = dos::FakeDevices{};
    block.CALLER_NAME = detail ? "PIXO0702" : "MENU0702";
    const dos::Ending ending = run(detail ? "01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594Y{SPACE}"
                                          : z_keys("{ENTER}{ENTER}{ENTER}Y{SPACE}"));
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702") << detail;
    EXPECT_NE(report.find("Error code  6 in line  2140. Invoice 4102 has an amount that is not a number."),
              std::string::npos) << report;
    EXPECT_NE(report.find("Press <space> to continue."), std::string::npos) << report;
    EXPECT_EQ(grax->totals().DAMAGED_INVOICE, "4102");
    // The record shown is the one read last: the invoice's payment, the
    // file's last record.
    const size_t shown = progress.find("Reading record [");
    ASSERT_NE(shown, std::string::npos) << progress;
    EXPECT_EQ(progress.substr(shown + 15, 8), progress.substr(shown + 15 + 12, 8)) << progress;
    // The Z's printer is set up as the job opens; the detail's sends nothing.
    EXPECT_EQ(tm.devices.bytes("LPT1"), detail ? "" : "\x1b=\x01\r\n\x1bz\r\n") << "only the printer's start bytes";
  }
}

// A division code that is not two letters, digits or blanks names no
// inventory file: the report creates none and its lines find no product.
TEST_F(GraxTest, ADamagedDivisionCodeCreatesNoFile) {
  store = std::make_unique<test::StoreBuilder>();
  store->rep("R01", "Ann Rivers");
  store->division("\x8e" "1", "Damaged", 7.0f, 8.0f);
  store->product_line("HW1");
  test::Transaction& t = store->transaction('S', "1", "940215");
  HDR_DIVISION.set(t.header, "\x8e" "1");
  ITEM_PRODUCT_LINE.set(t.item("WIDGET", "Widget", 1, 10.00), "HW1");
  t.payment(TENDER_CODE::CASH, 10.00);
  store->write(tm.files);
  const std::vector<std::string> before = test::host_folder_files(tm.folder.path());
  // The one division takes no input: the form starts at the cashier.
  const dos::Ending ending = run("{ENTER}{ENTER}{TAB}021594{TAB}021594{ENTER}{ENTER}{ENTER}Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(test::host_folder_files(tm.folder.path()), before);
  EXPECT_EQ(grax->totals().SUMMARY_COUNTS[row::SALES], 1);
  EXPECT_NEAR(grax->totals().SUMMARY_TOTALS[row::SALES], 10.00, 1e-9);

  // Nor does a store without its product-line file get one: the Z with
  // product-line subtotals reads it as empty.
  tm.files.close_all();
  tm.files.kill("INPRLINE.RND");
  const std::vector<std::string> without = test::host_folder_files(tm.folder.path());
  grax = std::make_unique<Grax>(machine, block);
  tm.keys.type("{ENTER}{ENTER}{TAB}021594{TAB}021594{ENTER}{ENTER}{ENTER}Y{SPACE}");
  ASSERT_EQ(dos::run_in_process([this] { grax->run(); }).kind, dos::Ending::Kind::kHandOver);
  EXPECT_EQ(grax->product_line_subtotals(), "Y");
  EXPECT_EQ(test::host_folder_files(tm.folder.path()), without);
}

TEST_F(GraxTest, AnEmptyTransactionFileSaysSoAndOpensNoPrinter) {
  store = std::make_unique<test::StoreBuilder>();
  store->rep("R01", "Ann Rivers");
  store->division("01", "Main Street Store", 7.0f, 8.0f);
  std::string message_row;
  tm.keys.on_read([&] { message_row = tm.row_text(24); });
  const dos::Ending ending = run("{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_NE(message_row.find("No transactions to print."), std::string::npos) << message_row;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "GRAX0702");
  EXPECT_FALSE(printer_opened());
}

TEST_F(GraxTest, NoRepresentativesHandOverToTheirSetUp) {
  store = std::make_unique<test::StoreBuilder>();
  store->division("01", "Main Street Store", 7.0f, 8.0f);
  store->transaction('S', "1", "940215");
  std::string message_row;
  tm.keys.on_read([&] { message_row = tm.row_text(24); });
  const dos::Ending ending = run("{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "VOSK0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "MENU0702") << "the caller's name is left as it came";
  EXPECT_NE(message_row.find("Sales representatives are not set up."), std::string::npos);
  EXPECT_FALSE(printer_opened());
}

TEST_F(GraxTest, ARefusedUserStartsTheTopProgramAfresh) {
  block.USER_LEVEL = "1";
  const dos::Ending ending = run("{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_FALSE(printer_opened());
}

TEST_F(GraxTest, ALockReleasedWithinTheWaitGivesTheSameTotalsWithoutAMessage) {
  test::Station other(tm.folder.path());
  lock_at_the_ready_prompt(other);
  clock.release_after = 40;  // four seconds of silent retries
  clock.release = [&] {
    other.files().unlock(1);
    clock.set({1994, 2, 15}, 17 * 3600 + 5 * 60 + 9);  // the heading's time as in the run without a lock
  };
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}100{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_TRUE(locked_);
  EXPECT_GE(clock.pauses, 40);
  EXPECT_EQ(question, "") << "no message while the lock is released in time";
  test::expect_golden("grax_z_report.txt", printout());
}

TEST_F(GraxTest, ALockStillHeldAsksToWaitAndNStartsTheTopProgram) {
  test::Station other(tm.folder.path());
  lock_at_the_ready_prompt(other);
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}{ENTER}Y{SPACE}YN"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_NE(question.find("Permission denied in line  2100. Do you wish to wait?"), std::string::npos) << question;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_EQ(block.FILE_WAIT_SECONDS, 20);
}

TEST_F(GraxTest, ReceiptsDetailReportInPagesOfFortyNineInvoices) {
  // The fixture's invoices of 14-15 February and enough further sales to
  // fill a second page.
  for (int k = 1; k <= 35; ++k) {
    test::Transaction& t = store->transaction('S', std::to_string(4000 + k), "940215");
    t.item("WIDGET", "Widget", static_cast<float>(k), 1.00);
    t.payment(k % 2 == 0 ? TENDER_CODE::CHEQUE : TENDER_CODE::CASH, k);
  }
  block.CALLER_NAME = "PIXO0702";
  block.WIDE_CONDENSED = -1;
  block.PAGE_LENGTH = 66;
  const dos::Ending ending = run("01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "PIXO0702") << "the entry code is kept";
  EXPECT_TRUE(printer_opened());
  const std::string bytes = tm.devices.bytes("LPT1");
  EXPECT_EQ(bytes.find('\f'), std::string::npos) << "pages end with empty lines";
  EXPECT_EQ(grax->detail_invoice_count(), 54);
  test::expect_golden("grax_receipts_detail.txt", printout());
}

// The paper runs out at one write of the report, early, amid it or at its
// end: Y at the question tries the statement again, and the printer gets the
// report exactly as without it. The Z on the ESC/POS printer (opening lines)
// and on a LaserJet 4 (its reset at the end) on a serial port; the receipts
// detail condensed on the Epson.
TEST_F(GraxTest, OutOfPaperAtAnyWriteLeavesTheReportAsWithout) {
  int asked = 0;
  tm.keys.on_read([&] {
    const std::string row = tm.row_text(25);
    if (row.find("Do you wish to wait?") != std::string::npos) {
      ++asked;
      tm.keys.type("Y");
    } else if (row.find("Press <space> to continue, <Esc> to cancel.") != std::string::npos) {
      ++asked;  // the printer library's, while it opens the printer
      tm.keys.type(" ");
    }
  });
  const struct {
    bool detail;
    int16_t type, port;
    const char* device;
  } cases[] = {{false, PRN_EPSON_ESCPOS, 1, "LPT1"}, {false, PRN_HP_LASERJET4, 5, "COM1"}, {true, PRN_EPSON, 1, "LPT1"}};
  for (const auto& c : cases) {
    block.CALLER_NAME = c.detail ? "PIXO0702" : "MENU0702";
    block.WIDE_CONDENSED = -1;
    block.PAGE_LENGTH = 66;
    set_form_printer(block, c.detail ? FORM_REPORTS : FORM_POS_RECEIPTS, {c.type, c.port});
    const std::string keys = c.detail ? "01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594Y{SPACE}"
                                      : z_keys("{ENTER}{ENTER}100{ENTER}Y{SPACE}");
    size_t before = tm.devices.bytes(c.device).size();
    ASSERT_EQ(run(keys).hand_over.target, "MENU0702");
    const std::string clean = tm.devices.bytes(c.device).substr(before);
    ASSERT_FALSE(clean.empty());
    for (int k = 0; k < 100000; k += k < 20 ? 1 : 1 + k / 8) {
      SCOPED_TRACE(std::string(c.detail ? "receipts detail" : "Z") + " on printer " + std::to_string(c.type) + " on " +
                   c.device + ", paper out at write " + std::to_string(k));
      tm.devices.fail_writes(c.device, dos::kOutOfPaper, 1, k);
      asked = 0;
      before = tm.devices.bytes(c.device).size();
      const dos::Ending ending = run(keys);
      ASSERT_EQ(ending.hand_over.target, "MENU0702") << ending.failure;
      if (asked == 0) break;  // past the job's last write
      ASSERT_EQ(asked, 1);
      ASSERT_EQ(test::printed_text(tm.devices.bytes(c.device).substr(before)), test::printed_text(clean));
    }
    tm.devices.fail_writes(c.device, dos::kOutOfPaper, 0);
  }
}

TEST_F(GraxTest, ALongCompanyNamePutsTheDivisionOnTheNextLine) {
  const std::string kStart = "<1B>=<01>\n<1B>z\n";  // what the ESC/POS printer gets on every open
  struct Case {
    std::string name;
    std::string first_lines;
  };
  const Case cases[] = {
      {std::string(33, 'N'), kStart + "<1B>!<01>" + std::string(33, 'N') + "Dv:  01\n"},
      {std::string(34, 'N'), kStart + "<1B>!<01>" + std::string(34, 'N') + "\n" + std::string(33, ' ') + "Dv:  01\n"},
  };
  for (const Case& c : cases) {
    block.COMPANY_NAME = c.name;
    tm.devices = dos::FakeDevices{};
    const dos::Ending ending = run(z_keys("NN{ENTER}Y{SPACE}"));
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(printout().substr(0, c.first_lines.size()), c.first_lines) << c.name.size();
  }
}

TEST_F(GraxTest, ReceiptsDetailStoppedWithEscHasNoTotalLineAndSetsThePrinterBack) {
  block.CALLER_NAME = "PIXO0702";
  block.WIDE_CONDENSED = -1;
  // Esc is read at the fourth poll, after the first invoice's first
  // payment record: one invoice printed, condensed.
  const dos::Ending ending = run("01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594Y{SPACE}{NONE}{NONE}{NONE}{ESC}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(grax->detail_invoice_count(), 1);
  const std::string printed = printout();
  EXPECT_NE(printed.find("  1001 02.14.94 Sale"), std::string::npos);
  EXPECT_EQ(printed.find("Total      "), std::string::npos);
  const std::string bytes = tm.devices.bytes("LPT1");
  EXPECT_EQ(bytes.front(), '\x0f') << "condensed on";
  EXPECT_EQ(bytes.back(), '\x12') << "and off again after the last line";
}

// The selection form's line count in the resource past what a 2-byte
// integer holds (the head line's text run on over it) is an overflow,
// reported as such, never a form of no lines.
TEST_F(GraxTest, AFormLineCountPastAnIntegerIsAnOverflow) {
  std::string source = test::resource_source("GRAX");
  const size_t at = source.find("* DSPC: 8;10");
  ASSERT_NE(at, std::string::npos);
  source.replace(at, 12, "* DSPC: 8;" + std::string(20, '7'));
  tm.folder.write("GRAX0702.EXE", test::dos_image() + resource::build_text_resource(
                                                          source, {"MESS", "DSPC", "DTRA", "DPAY", "DTIM"}, "GRAX"));
  const dos::Ending ending = run("");
  EXPECT_EQ(ending.kind, dos::Ending::Kind::kFailed) << ending.hand_over.target;
  EXPECT_EQ(ending.error_number, dos::kOverflow) << ending.failure;
}

TEST_F(GraxTest, AReportToTheScreenGoesToTheViewer) {
  set_form_printer(block, FORM_POS_RECEIPTS, {15, 1});
  const dos::Ending ending = run(z_keys("NN{ENTER}Y"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MOTZ0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "GRAX0702");
  EXPECT_FALSE(printer_opened());
  const std::string report = tm.folder.read("SCREEN.REP");
  EXPECT_NE(report.find("Receipts Reconciliation"), std::string::npos);
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << "no control strings on the screen";
}

// A screen report left in the block by an earlier job is not this run's:
// leaving the form without printing, or printing on the printer, goes to the
// menu, never back to the viewer (which would return here, and so on).
TEST_F(GraxTest, AScreenReportOfAnEarlierJobDoesNotSendThisRunToTheViewer) {
  block.SCREEN_REPORT = -1;
  block.PAGE_LENGTH = 32000;
  const dos::Ending left = run(z_keys("{ENTER}{ENTER}{ENTER}N{F10}"));
  ASSERT_EQ(left.kind, dos::Ending::Kind::kHandOver) << left.failure;
  EXPECT_EQ(left.hand_over.target, "MENU0702");
  EXPECT_FALSE(printer_opened());

  block.SCREEN_REPORT = -1;
  const dos::Ending printed = run(z_keys("NN{ENTER}Y{SPACE}"));
  ASSERT_EQ(printed.kind, dos::Ending::Kind::kHandOver) << printed.failure;
  EXPECT_EQ(printed.hand_over.target, "MENU0702");
  EXPECT_TRUE(printer_opened());
  EXPECT_EQ(handed(printed).SCREEN_REPORT, 0);
}

// The form as it stands at "Are the above correct", in both modes.
TEST_F(GraxTest, TheTwoFormsAtTheQuestion) {
  struct Case {
    const char* caller;
    std::string keys;
    const char* golden;
  };
  const Case cases[] = {
      {"MENU0702", "02{ENTER}SMITH{ENTER}R01{ENTER}{TAB}021494{TAB}021594N{ENTER}12.5{ENTER}N{F10}",
       "grax_form_totals.txt"},
      {"PIXO0702", "01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594N{F10}", "grax_form_receipts_detail.txt"},
  };
  for (const Case& c : cases) {
    block.CALLER_NAME = c.caller;
    std::string at_question;
    tm.keys.on_read([&] {
      if (at_question.empty() && tm.row_text(24).find("Are the above correct") != std::string::npos)
        at_question = tm.screen_text();
    });
    const dos::Ending ending = run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    test::expect_golden(c.golden, at_question);
  }
}

TEST(MoneyText, CentsWithoutSignOrBlanks) {
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.50"}, {3, "3.00"}, {0.07, "0.07"}, {1234.567, "1234.57"}, {99.999, "100.00"}, {0, "0.00"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FNMONEYTXT(value), text) << value;
}

TEST_F(GraxTest, TheTenderListTakesEveryCardSetUpInRecordOrder) {
  struct Case {
    std::vector<int> card_rows;  // set-up list rows with a merchant number
    bool canadian_differs;
    std::vector<std::string> labels;
  };
  const std::vector<std::string> tail = {"Gift    ", "Cr.Note ", "Coupon  ", "Charge  "};
  const auto list = [&](std::vector<std::string> cards, bool canadian) {
    std::vector<std::string> labels = {"", "Cash    ", "Check   "};
    labels.insert(labels.end(), cards.begin(), cards.end());
    labels.insert(labels.end(), tail.begin(), tail.end());
    if (canadian) labels.push_back("Cdn Cash");
    return labels;
  };
  const Case cases[] = {
      {{1, 2, 4}, false, list({"CARD1   ", "CARD2   ", "CARD4   "}, false)},
      {{1, 2, 3, 4, 5, 6}, true, list({"CARD1   ", "CARD2   ", "CARD3   ", "CARD4   ", "CARD5   ", "CARD6   "}, true)},
      {{}, false, list({}, false)},
  };
  for (const Case& c : cases) {
    store = std::make_unique<test::StoreBuilder>();
    store->rep("R01", "Ann Rivers");
    store->transaction('S', "1", "940215");
    store->cash_bank("101000");
    for (int row : c.card_rows)
      store->tender(row, "CARD" + std::to_string(row), "M" + std::to_string(row), "110100");
    pscc::CDN_BANK_ACCOUNT.set(store->settings(), c.canadian_differs ? "101500" : "101000");
    const dos::Ending ending = run("{F10}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(grax->tenders().TENDER_LABELS, c.labels);
    EXPECT_EQ(grax->tenders().CHARGE_TENDER, static_cast<int>(c.labels.size()) - (c.canadian_differs ? 2 : 1));
  }
}

TEST_F(GraxTest, WithOneDivisionTheFormStartsAtTheCashier) {
  store = std::make_unique<test::StoreBuilder>();
  store->rep("R01", "Ann Rivers");
  store->division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  store->division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk");
  store->clerk("SMITH", "Jane Smith");
  store->transaction('S', "1", "940215");
  std::vector<std::string> hints;
  tm.keys.on_read([&] { hints.push_back(tm.row_text(24)); });
  // Through the fields to the float, Home (back to the cashier), Up (stays
  // on the cashier), F10.
  const dos::Ending ending = run("{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{HOME}{UP}{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(tm.keys.keys_left(), 0u);
  for (const std::string& row : hints) EXPECT_EQ(row.find("division"), std::string::npos) << row;
  EXPECT_NE(tm.row_text(3).find("Print for division 01"), std::string::npos) << tm.row_text(3);
  int cashier_hints = 0;
  for (const std::string& row : hints) cashier_hints += row.find("all cashiers") != std::string::npos;
  EXPECT_GE(cashier_hints, 3) << "the cashier field is asked at the start, after Home and after Up";
}

TEST_F(GraxTest, ReceiptsDetailFormHasOnlyItsFiveFields) {
  block.CALLER_NAME = "PIXO0702";
  const dos::Ending ending = run("01{ENTER}{ENTER}{ENTER}{TAB}021394{TAB}021394Y{SPACE}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const std::string screen = tm.screen_text();
  EXPECT_NE(screen.find("Receipts Detail Report"), std::string::npos);
  EXPECT_EQ(screen.find("Please specify subtotals by product line"), std::string::npos);
  EXPECT_EQ(tm.devices.bytes("LPT1"), "") << "no invoice picked prints nothing at all";
}

}  // namespace
}  // namespace orv
