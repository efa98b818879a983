#include "reports/hulv/hulv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "platform/file_table.h"
#include "platform/host_file_table.h"
#include "printing/printer.h"
#include "reports/hulv/hulv_recount.h"
#include "reports/hulv/hulv_test_store.h"
#include "tests/support/golden.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/station.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace psbdy;

TEST(FittedNumber, LosesDecimalsBeforeItsWholePart) {
  struct Case {
    double value;
    int width;
    bool single;
    bool sign_blank;
    const char* text;
  };
  const Case cases[] = {
      {0.3333333, 6, true, true, " .3333"},  {-150.5, 6, true, true, "-150.5"}, {33.33, 4, true, true, "  33"},
      {33.33, 4, true, false, "33.3"},       {2.5, 5, true, false, "  2.5"},     {1, 6, true, true, "     1"},
      {123456, 4, true, true, " 123456"},    {12.375, 5, false, false, "12.38"}, {1.23456, 8, false, false, " 1.23456"},
      {-1234.56, 5, false, true, "-1235"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitted_number(c.value, c.width, c.single, c.sign_blank), c.text) << c.value << " in " << c.width;
}

using test::ReleasingClock;

class HulvTest : public ::testing::Test {
 protected:
  HulvTest() {
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("HULV0702.EXE", ORV_HULV_PROGRAM);
    test::hulv_test_store(*store);
    block.ACCOUNTING_DATE = "940215";
    block.COMPANY_NAME = "HARBOUR HARDWARE";
    block.CALLER_NAME = "MENU0702";
    set_form_printer(block, FORM_REPORTS, {5, 1});
  }

  dos::Ending run(const std::string& keys) {
    store->write(tm.files);
    tm.keys.type(keys);
    hulv = std::make_unique<Hulv>(machine, block);
    try {
      return dos::run_in_process([this] { hulv->run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  bool printer_opened() const {
    for (const auto& open : tm.devices.opens())
      if (open.name == "LPT1") return true;
    return false;
  }
  SharedBlock handed(const dos::Ending& ending) { return from_bytes(ending.hand_over.block, BlockForm::kShort); }
  std::string printout() const { return test::printed_text(tm.devices.bytes("LPT1")); }
  std::vector<std::string> printed_lines() const {
    std::vector<std::string> lines;
    const std::string text = tm.devices.bytes("LPT1");
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  test::TestMachine tm;
  ReleasingClock clock{dos::Date{1994, 2, 15}, 17 * 3600 + 5 * 60 + 9};
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  std::unique_ptr<test::StoreBuilder> store = std::make_unique<test::StoreBuilder>();
  SharedBlock block = default_short_block();
  std::unique_ptr<Hulv> hulv;
};

// Division 01, all cashiers and reps, then the report type and what follows.
std::string form_keys(const std::string& rest) { return "01{ENTER}{ENTER}{ENTER}" + rest; }
constexpr const char* kTwoDays = "{TAB}021494{TAB}021594";

TEST_F(HulvTest, EachReportTypePrintsAsItsGolden) {
  struct Case {
    const char* caller;
    std::string keys;
    bool condensed;
    const char* golden;
  };
  const Case cases[] = {
      {"QUAM0702", form_keys("1{ENTER}Y{SPACE}"), false, "hulv_layaway_detail_outstanding.txt"},
      {"QUAM0702", form_keys("2Y{SPACE}"), false, "hulv_layaway_summary.txt"},
      {"QUAM0702", form_keys(std::string("3") + kTwoDays + "NY{SPACE}"), false, "hulv_layaway_all.txt"},
      {"RYDO0702", form_keys("3{ENTER}{ENTER}{ENTER}Y{SPACE}"), false, "hulv_rental_all.txt"},
      {"MENU0702", form_keys("1{ENTER}Y{SPACE}"), true, "hulv_transactions_all_condensed.txt"},
      {"MENU0702", form_keys(std::string("2") + kTwoDays + "NY{SPACE}"), false, "hulv_transactions_selected.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    block.CALLER_NAME = c.caller;
    block.WIDE_CONDENSED = c.condensed ? -1 : 0;
    tm.devices = dos::FakeDevices{};
    const dos::Ending ending = run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702");
    EXPECT_EQ(handed(ending).CALLER_NAME, "HULV0702");
    test::expect_golden(c.golden, printout());
  }
}

// The paper runs out at one write of the report, early, amid it or at its
// end, on the Epson condensed and on the LaserJet 4 (its reset at both ends)
// on a serial port: Y at the question tries the statement again, and the
// printer gets the report exactly as without it.
TEST_F(HulvTest, OutOfPaperAtAnyWriteLeavesTheReportAsWithout) {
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
    int16_t type, port;
    const char* device;
  } printers[] = {{PRN_EPSON, 1, "LPT1"}, {PRN_HP_LASERJET4, 5, "COM1"}};
  for (const auto& p : printers) {
    block.CALLER_NAME = "MENU0702";
    block.WIDE_CONDENSED = -1;
    block.PAGE_LENGTH = 40;
    set_form_printer(block, FORM_REPORTS, {p.type, p.port});
    const std::string keys = form_keys("1{ENTER}Y{SPACE}");
    size_t before = tm.devices.bytes(p.device).size();
    ASSERT_EQ(run(keys).hand_over.target, "MENU0702");
    const std::string clean = tm.devices.bytes(p.device).substr(before);
    ASSERT_FALSE(clean.empty());
    for (int k = 0; k < 100000; k += k < 20 ? 1 : 1 + k / 8) {
      SCOPED_TRACE("printer " + std::to_string(p.type) + " on " + p.device + ", paper out at write " +
                   std::to_string(k));
      tm.devices.fail_writes(p.device, dos::kOutOfPaper, 1, k);
      asked = 0;
      before = tm.devices.bytes(p.device).size();
      const dos::Ending ending = run(keys);
      ASSERT_EQ(ending.hand_over.target, "MENU0702") << ending.failure;
      if (asked == 0) break;  // past the job's last write
      ASSERT_EQ(asked, 1);
      ASSERT_EQ(test::printed_text(tm.devices.bytes(p.device).substr(before)), test::printed_text(clean));
    }
    tm.devices.fail_writes(p.device, dos::kOutOfPaper, 0);
  }
}

// One sale of a small store printed alone: the lines of its block that show
// the rule at work.
TEST_F(HulvTest, RestockingLinesAndTheSecondCurrencyAsTheStoreIsSetUp) {
  struct Case {
    const char* company;
    const char* country;
    double r_line_price;  // a state-taxable line of an "R" product line
    const char* state_tax_line;
    const char* cash_line;
  };
  const Case cases[] = {
      {"QUILLMEREBAXTON SUPPLY", "C", 3.99, "StateTax @    7%           0.00 Extra   ", "( 15.00 U.S.)"},
      {"QUILLMEREBAXTON SUPPLY", "C", 4.00, "StateTax @    7%           0.28 Extra   ", "( 15.00 U.S.)"},
      {"HARBOUR HARDWARE", "U", 3.99, "StateTax @    7%           0.28 Extra   ", "( 15.00 Cdn)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.company) + " " + c.country);
    store = std::make_unique<test::StoreBuilder>();
    test::hulv_store_setup(*store);
    test::Transaction& sale = store->transaction('S', "1", "940215");
    test::hulv_taxed(sale, 0, "N", 7, "E");
    test::hulv_item(sale, "RENT-TUX", "Tuxedo rental", 1, c.r_line_price, "R01");
    dos::Record& cash = sale.payment(TENDER_CODE::CASH, 20.00);
    PAY_REFERENCE.set(cash, "20.00");
    PAY_EXPIRY.set(cash, "15.00");
    block.COMPANY_NAME = c.company;
    block.COUNTRY_CODE = c.country;
    tm.devices = dos::FakeDevices{};
    const dos::Ending ending = run(form_keys("1NY{SPACE}"));
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    const std::string printed = printout();
    EXPECT_NE(printed.find(c.state_tax_line), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::string("Cash     ") + c.cash_line), std::string::npos) << printed;
  }
}

// The number in columns [from, from + width) of a printed line.
double number_at(const std::string& line, size_t from, size_t width) {
  std::string digits;
  for (char c : line.substr(from - 1, width))
    if (c != ',' && c != ' ') digits += c;
  return digits.empty() ? 0.0 : std::stod(digits);
}

// Every "Total Invoice" and "Balance Due" of the blocks and the report's
// three totals read back from the printed lines equal the recount from the
// raw bytes.
TEST_F(HulvTest, TheTotalsPrintedEqualTheRecountFromTheRawBytes) {
  using namespace test::hulv_recount;
  const dos::Ending ending = run(form_keys("1NY{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const Recount want = recount(Raw{tm.folder.read("PSBDY.RND")}, [](char, bool, bool, const std::string&) { return true; });
  std::vector<double> totals, balances;
  double invoiced = 0, received = 0, due = 0;
  for (const std::string& line : printed_lines()) {
    if (line.size() > 100 && line.substr(86, 13) == "Total Invoice") totals.push_back(number_at(line, 107, 11));
    if (line.size() > 100 && line.substr(86, 11) == "Balance Due") balances.push_back(number_at(line, 107, 11));
    if (line.starts_with("Total Invoice  ")) invoiced = number_at(line, 14, 14);
    if (line.starts_with("Total Received ")) received = number_at(line, 15, 13);
    if (line.starts_with("Total Due      ")) due = number_at(line, 16, 12);
  }
  std::vector<double> want_totals, want_balances;
  for (const Invoice& invoice : want.invoices) {
    if (invoice.type != 'G' && invoice.type != 'X') want_totals.push_back(r2(invoice.total));
    if (invoice.type == 'L') want_balances.push_back(r2(invoice.balance));
  }
  EXPECT_EQ(totals, want_totals);
  EXPECT_EQ(balances, want_balances);
  EXPECT_EQ(invoiced, r2(want.invoiced));
  EXPECT_EQ(received, r2(want.received));
  EXPECT_EQ(due, r2(r2(want.invoiced) - r2(want.received)));
  EXPECT_NEAR(hulv->totals().REPORT_TOTAL_INVOICED, want.invoiced, 1e-9);
  EXPECT_EQ(hulv->totals().picked, static_cast<int32_t>(want.invoices.size()))
      << "a payment record whose first byte is H is no transaction";
}

// The form of the layaway report: its title, three types with the summary
// lit, Enter on it straight to the question; "N" keeps every choice.
TEST_F(HulvTest, TheLayawayFormOffersThreeTypesWithTheSummaryLit) {
  block.CALLER_NAME = "QUAM0702";
  std::string window, at_question;
  int lit_attribute = -1, other_attribute = -1;
  tm.keys.on_read([&] {
    const std::string screen = tm.screen_text();
    if (window.empty() && screen.find("Report Type") != std::string::npos) {
      window = screen;
      for (int row = 1; row <= 25; ++row) {
        const std::string text = tm.row_text(row);
        const size_t summary = text.find("Summary outstanding layaways");
        const size_t detail = text.find("Detail outstanding layaways");
        if (summary != std::string::npos) lit_attribute = tm.screen.attribute_at(row, static_cast<int>(summary) + 1);
        if (detail != std::string::npos) other_attribute = tm.screen.attribute_at(row, static_cast<int>(detail) + 1);
      }
    }
    if (at_question.empty() && tm.row_text(24).find("Are the above correct") != std::string::npos)
      at_question = screen;
  });
  const dos::Ending ending = run(form_keys("{ENTER}N{ENTER}{ENTER}{ENTER}{ENTER}N{F10}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_NE(window.find("Layaway Transactions Report"), std::string::npos);
  for (const char* option : {"1. Detail outstanding layaways", "2. Summary outstanding layaways",
                             "3. All layaway transactions"})
    EXPECT_NE(window.find(option), std::string::npos) << option;
  EXPECT_NE(lit_attribute, other_attribute) << "the summary is lit";
  EXPECT_NE(at_question.find("Print summary outstanding layaways report."), std::string::npos) << at_question;
  EXPECT_EQ(hulv->REPORT_TYPE, 2) << "N and Enter through the fields keep the summary";
  EXPECT_EQ(hulv->report_title(), "Summarized Outstanding Layaways");
  EXPECT_FALSE(printer_opened());
  test::expect_golden("hulv_form_layaway.txt", at_question);
}

TEST_F(HulvTest, TheTransactionsFormOffersTwoTypesAndUpFromCostLandsOnTheType) {
  std::vector<std::string> screens;
  tm.keys.on_read([&] { screens.push_back(tm.screen_text()); });
  // Type 5 with its dates, Up from the cost field (the window comes back),
  // type 4, "1" in the cost field; N at the question, Enter through the
  // fields (the type kept), then "X" (a beep) and "0" in the cost field.
  const dos::Ending ending =
      run(form_keys(std::string("2") + kTwoDays + "{UP}11N{ENTER}{ENTER}{ENTER}{ENTER}X0N{F10}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  int windows = 0;
  bool saw_two_options = false, saw_third = false;
  for (const std::string& screen : screens) {
    if (screen.find("Report Type") == std::string::npos) continue;
    ++windows;
    saw_two_options = saw_two_options || (screen.find("1. All transactions") != std::string::npos &&
                                          screen.find("2. Selected transactions") != std::string::npos);
    saw_third = saw_third || screen.find("3. ") != std::string::npos;
  }
  EXPECT_TRUE(saw_two_options);
  EXPECT_FALSE(saw_third);
  EXPECT_GE(windows, 2) << "Up from the cost field opens the report type again";
  EXPECT_EQ(hulv->REPORT_TYPE, 4);
  EXPECT_EQ(hulv->COST_AND_MARGIN, "N") << "X beeps, 0 is N";
  bool yes_shown = false;
  for (const std::string& screen : screens) yes_shown = yes_shown || screen.find("Print cost and margin information.") != std::string::npos;
  EXPECT_TRUE(yes_shown) << "1 is Y";
  EXPECT_EQ(tm.screen.beeps(), 1);
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

TEST_F(HulvTest, YesWithNoTypeChosenAsksTheType) {
  block.CALLER_NAME = "RYDO0702";
  // End from the division: the cost field, then the question; Y opens the
  // report type, whose window here is left with F10.
  std::vector<std::string> screens;
  tm.keys.on_read([&] { screens.push_back(tm.screen_text()); });
  const dos::Ending ending = run("01{END}{ENTER}Y{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_NE(screens.back().find("Report Type"), std::string::npos);
  EXPECT_FALSE(printer_opened());
}

TEST_F(HulvTest, PageAndHelpKeysInTheTypeWindowAskItAgain) {
  block.CALLER_NAME = "QUAM0702";
  const dos::Ending ending = run(form_keys("{F1}{PGDN}1{F10}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(hulv->REPORT_TYPE, 1);
}

// A header that counts an item more than it has: the record where its
// items end is the next sale's header, which is reported too (by an empty
// line in place of the missing item, the first sale keeps its length).
TEST_F(HulvTest, AHeaderCountingMoreItemsThanItHasLeavesTheNextTransactionInTheReport) {
  store = std::make_unique<test::StoreBuilder>();
  test::hulv_store_setup(*store);
  test::Transaction& over = store->transaction('S', "2001", "940215");
  over.item("WIDGET", "Widget", 1, 10.00);
  over.keep_header_counts = true;
  HDR_ITEM_COUNT.set(over.header, 2);
  HDR_PAYMENT_COUNT.set(over.header, 0);
  store->transaction('S', "2002", "940215").payment(TENDER_CODE::CASH, 20.00);
  const dos::Ending ending = run(form_keys("1NY{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const std::string printed = printout();
  EXPECT_NE(printed.find("CashSale  2001"), std::string::npos);
  EXPECT_NE(printed.find("CashSale  2002"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Total Received        20.00"), std::string::npos);
}

TEST_F(HulvTest, ThreeCardsGiveNineLabels) {
  store = std::make_unique<test::StoreBuilder>();
  test::hulv_store_setup(*store);
  store->tender(3, "AMEX", "3700000003", "110300");
  store->transaction('S', "1", "940215");
  const dos::Ending ending = run("{F10}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const std::vector<std::string> want = {"",        "Cash    ", "Check   ", "VISA    ", "MasterC ",
                                         "AMEX    ", "Gift    ", "Cr.Note ", "Coupon  ", "Charge  "};
  EXPECT_EQ(hulv->tenders().TENDER_LABELS, want);
  EXPECT_EQ(hulv->tenders().CHARGE_TENDER, 9);
}

TEST_F(HulvTest, AScreenReportGoesToTheViewer) {
  set_form_printer(block, FORM_REPORTS, {15, 1});
  const dos::Ending ending = run(form_keys("1NY"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MOTZ0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "HULV0702");
  EXPECT_FALSE(printer_opened());
  const std::string report = tm.folder.read("SCREEN.REP");
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << "no control strings on the screen";
  test::expect_golden("hulv_transactions_screen.txt", test::printed_text(report));
}

// F10 on the form with a screen report left by an earlier job: the menu.
TEST_F(HulvTest, F10WithAnEarlierScreenReportGoesToTheMenu) {
  block.SCREEN_REPORT = -1;
  block.CALLER_NAME = "QUAM0702";
  const dos::Ending left = run("{F10}");
  ASSERT_EQ(left.kind, dos::Ending::Kind::kHandOver) << left.failure;
  EXPECT_EQ(left.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(left).CALLER_NAME, "HULV0702");
}

TEST_F(HulvTest, AnEmptyTransactionFileSaysSoAndOpensNoPrinter) {
  store = std::make_unique<test::StoreBuilder>();
  store->rep("R01", "Ann Rivers");
  store->division("01", "Main Street Store", 7.0f, 8.0f);
  std::string message_row;
  tm.keys.on_read([&] { message_row = tm.row_text(24); });
  const dos::Ending empty = run("{SPACE}");
  ASSERT_EQ(empty.kind, dos::Ending::Kind::kHandOver) << empty.failure;
  EXPECT_NE(message_row.find("No transactions to print."), std::string::npos) << message_row;
  EXPECT_EQ(empty.hand_over.target, "MENU0702");
  EXPECT_FALSE(printer_opened());
}

TEST_F(HulvTest, NoRepresentativesHandOverToTheirSetUp) {
  std::string message_row;
  tm.keys.on_read([&] { message_row = tm.row_text(24); });
  store = std::make_unique<test::StoreBuilder>();
  store->division("01", "Main Street Store", 7.0f, 8.0f);
  store->transaction('S', "1", "940215");
  block.CALLER_NAME = "QUAM0702";
  const dos::Ending no_reps = run("{SPACE}");
  ASSERT_EQ(no_reps.kind, dos::Ending::Kind::kHandOver) << no_reps.failure;
  EXPECT_EQ(no_reps.hand_over.target, "VOSK0702");
  EXPECT_EQ(handed(no_reps).CALLER_NAME, "QUAM0702");
  EXPECT_NE(message_row.find("Sales representatives are not set up."), std::string::npos);
  EXPECT_FALSE(printer_opened());
}

// Esc at the first record of the scan: nothing but the printer's own bytes
// and the end of the condensed print; no totals.
TEST_F(HulvTest, EscStopsTheScanWithinOneRecord) {
  block.WIDE_CONDENSED = -1;
  const dos::Ending ending = run(form_keys("1NY{SPACE}{ESC}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_TRUE(hulv->totals().REPORT_CANCELLED);
  EXPECT_EQ(hulv->totals().picked, 0);
  EXPECT_EQ(printout().find("Total Invoice"), std::string::npos);
  EXPECT_EQ(ending.hand_over.target, "MENU0702");

  // Esc after the first transaction: its block, then the condensed print
  // ended.
  tm.devices = dos::FakeDevices{};
  const dos::Ending later = run(form_keys("1NY{SPACE}{NONE}{ESC}"));
  ASSERT_EQ(later.kind, dos::Ending::Kind::kHandOver) << later.failure;
  EXPECT_EQ(hulv->totals().picked, 1);
  const std::string bytes = tm.devices.bytes("LPT1");
  EXPECT_NE(bytes.find("Layaway   2001"), std::string::npos);
  EXPECT_EQ(bytes.find("Total Due"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with(block.CONDENSED_OFF)) << test::printed_text(bytes);
}

// An amount whose bytes are no number stops the report at its transaction
// with nothing of the report printed, not even the transactions before it
// (the report prints as it scans, so its lines wait until it is complete);
// the clerk reads which invoice and HULV hands over as after any report.
// The condensed print never went out, so it is not ended. So too a tax rate
// that is no number, which the block prints in its label.
TEST_F(HulvTest, AnAmountThatIsNotANumberStopsTheReportNamingItsInvoice) {
  const std::function<void(test::Transaction&)> damages[] = {
      [](test::Transaction& t) { PAY_AMOUNT.set(t.payment(TENDER_CODE::CASH, 10.00), std::nan("")); },
      [](test::Transaction& t) {
        t.payment(TENDER_CODE::CASH, 10.00);
        HDR_STATE_TAX_RATE.set(t.header, std::nanf(""));
      },
  };
  for (const auto& damage : damages) {
    const size_t printed_before = tm.devices.bytes("LPT1").size();
    store = std::make_unique<test::StoreBuilder>();
    test::hulv_store_setup(*store);
    test::Transaction& good = store->transaction('S', "4101", "940215");
    test::hulv_item(good, "WIDGET", "Widget", 1, 10.00, "HW1");
    good.payment(TENDER_CODE::CASH, 10.00);
    test::Transaction& t = store->transaction('S', "4102", "940215");
    test::hulv_item(t, "WIDGET", "Widget", 1, 10.00, "HW1");
    damage(t);
    std::string report;
    tm.keys.on_read([&] {
      if (!report.empty() || tm.row_text(24).find("Error code") == std::string::npos) return;
      report = tm.row_text(24);
      tm.keys.type("{SPACE}");
    });
    block.WIDE_CONDENSED = -1;
    const dos::Ending ending = run(form_keys("1NY{SPACE}"));
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702");
    EXPECT_NE(report.find("Error code  6 in line  2140. Invoice 4102 has an amount that is not a number."),
              std::string::npos) << report;
    EXPECT_EQ(hulv->totals().DAMAGED_INVOICE, "4102");
    const std::string bytes = tm.devices.bytes("LPT1").substr(printed_before);
    EXPECT_EQ(bytes, "") << "nothing of the report printed, not even the transaction before it";
  }
}

TEST_F(HulvTest, TheReportLeavesEveryDataFileAsItWas) {
  store->write(tm.files);
  std::map<std::string, std::string> before;
  for (const char* name : {"PSBDY.RND", "PSHDR.RND", "INVENT01.RND", "INDEX01.RND", "SYSPARAM.RND", "PSCC.RND"})
    before[name] = tm.folder.read(name);
  const dos::Ending ending = run(form_keys("1YY{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  for (const auto& [name, bytes] : before) EXPECT_EQ(tm.folder.read(name), bytes) << name;

  // A location without its inventory files (a division no store keeps
  // stock for): they are not created, and the lines find no product.
  store->write(tm.files);
  tm.files.close_all();
  tm.files.kill("INDEX01.RND");
  tm.files.kill("INVENT01.RND");
  tm.keys.type(form_keys("1YY{SPACE}"));
  hulv = std::make_unique<Hulv>(machine, block);
  ASSERT_EQ(dos::run_in_process([this] { hulv->run(); }).kind, dos::Ending::Kind::kHandOver);
  EXPECT_FALSE(tm.folder.exists("INDEX01.RND") || tm.folder.exists("INVENT01.RND"));

  // A block naming a data directory that holds no store (a damaged
  // hand-over): the report reads its files as empty and makes none there.
  tm.folder.write("EMPTY/NOTE.TXT", "no store here");
  block.DATA_DIRECTORY = "\\EMPTY";
  run(form_keys("1YY{SPACE}"));
  EXPECT_EQ(tm.files.find("EMPTY\\*.RND"), "");
}

// Pages of 66 lines: the heading's 8 lines and blocks of n + 9 lines (9
// for a deposit without items) fit while 9 lines are left.
TEST_F(HulvTest, EveryPageHoldsItsLengthExactly) {
  struct Case {
    const char* name;
    std::vector<int> item_counts;  // layaways in the file
    int type_key;                  // 1 detail outstanding, 3 all
    std::vector<int> page_starts;  // the blocks that start a page, from 0
  };
  const Case cases[] = {
      {"8 + 12 + 39", {3, 30}, 1, {0, 1}},
      {"40 deposits", std::vector<int>(40, 0), 3, {0, 5, 10, 15, 20, 25, 30, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store = std::make_unique<test::StoreBuilder>();
    test::hulv_store_setup(*store);
    for (size_t k = 0; k < c.item_counts.size(); ++k) {
      test::Transaction& t = store->transaction('L', std::to_string(5000 + k), "940215");
      psbdy::HDR_OUTSTANDING.set(t.header, "Y");
      for (int i = 0; i < c.item_counts[k]; ++i) t.item("WIDGET", "Widget", 1, 9.99);
      t.payment(TENDER_CODE::CASH, 5.00);
    }
    block.CALLER_NAME = "QUAM0702";
    tm.devices = dos::FakeDevices{};
    const std::string keys = c.type_key == 1 ? form_keys("1NY{SPACE}") : form_keys("3{ENTER}{ENTER}NY{SPACE}");
    const dos::Ending ending = run(keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    const std::vector<std::string> lines = printed_lines();
    ASSERT_EQ(lines.size() % 66, 0u) << "whole pages of 66 lines";
    std::vector<int> starts;
    int block_no = -1;
    for (size_t n = 0; n < lines.size(); ++n) {
      if (lines[n].starts_with("Layaway ") || lines[n].starts_with("Deposit ")) ++block_no;
      if (lines[n].starts_with("HARBOUR HARDWARE")) {
        EXPECT_EQ(n % 66, 0u) << "a heading on line " << n;
        starts.push_back(block_no + 1);
      }
    }
    EXPECT_EQ(starts, c.page_starts);
  }
}

// The screen report's page of 32000 lines and blocks of 999 items: the page
// fit cannot wrap the line count, so the second heading comes where the
// 32nd block would pass the page.
TEST_F(HulvTest, LongBlocksOnTheScreenReportKeepTheirPageFit) {
  store = std::make_unique<test::StoreBuilder>();
  test::hulv_store_setup(*store);
  for (int k = 0; k < 33; ++k) {
    test::Transaction& t = store->transaction('S', std::to_string(6000 + k), "940215");
    for (int i = 0; i < 999; ++i) t.item("WIDGET", "Widget", 1, 1.00);
    t.payment(TENDER_CODE::CASH, 999.00);
  }
  set_form_printer(block, FORM_REPORTS, {15, 1});
  const dos::Ending ending = run(form_keys("1NY"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(block.PAGE_LENGTH, 32000);
  const std::string report = tm.folder.read("SCREEN.REP");
  std::vector<int> headings;
  int block_no = -1;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    const std::string_view line(report.data() + at, end - at);
    if (line.starts_with("CashSale ")) ++block_no;
    if (line.starts_with("HARBOUR HARDWARE")) headings.push_back(block_no + 1);
    at = end + 2;
  }
  EXPECT_EQ(headings, (std::vector<int>{0, 31}));
  EXPECT_EQ(hulv->totals().picked, 33);
}

// A second station's lock on PSBDY while the report runs: retried silently
// for the file wait, then "Do you wish to wait?".
TEST_F(HulvTest, ALockReleasedWithinTheWaitPrintsTheSameReport) {
  test::Station other(tm.folder.path());
  bool locked = false;
  std::string question;
  tm.keys.on_read([&] {
    if (!locked && tm.row_text(23).find("Ready ") != std::string::npos) {
      other.files().open(1, "PSBDY.RND", dos::FileMode::kRandom, 128);
      other.files().lock(1);
      locked = true;
    }
    if (tm.row_text(25).find("Permission") != std::string::npos) question = tm.row_text(25);
  });
  clock.release_after = 40;
  clock.release = [&] { other.files().unlock(1); };
  block.CALLER_NAME = "QUAM0702";
  const dos::Ending ending = run(form_keys("1{ENTER}Y{SPACE}"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_TRUE(locked);
  EXPECT_GE(clock.pauses, 40);
  EXPECT_EQ(question, "");
  test::expect_golden("hulv_layaway_detail_outstanding.txt", printout());
}

}  // namespace
}  // namespace orv
