// SPREADY's set-up mode: a printer and a port for each form, and the test
// page that shows what the printer makes of its control strings.
#include <gtest/gtest.h>

#include "printing/printer.h"
#include "printing/printing_test_support.h"
#include "printing/statement_numbers.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using dos::Ending;

class SetUpTest : public test::PrintingTest {
 protected:
  SetUpTest() {
    block.PAGE_LENGTH = 30;
    block.WIDE_CONDENSED = -1;
  }
  static std::string letter(int item) { return std::string(1, static_cast<char>('A' + item - 1)); }
  static bool returned(const Ending& e) { return e.kind == Ending::Kind::kReturned; }
};

// The test page of the report printer for each printer type, and of the
// receipt printer on a 40-column and an 80-column printer, as LPT1 receives
// it; each run ends with the open of the report printer when set-up ends.
TEST_F(SetUpTest, TheTestPageOfEachPrinterType) {
  std::string pages;
  for (int type = 1; type <= PRN_USER_DEFINED; ++type) {
    if (type == PRN_SCREEN) continue;
    const size_t before = sent().size();
    set_block_control_strings(block, {"[CON]", "[COFF]", "[EON]", "[EOFF]", "[CEON]", "[CEOFF]", "[DON]", "[DOFF]",
                                      "[PON]", "[POFF]"});
    // Reports, the printer, wide and length and port as they are, test: Y;
    // then the form list is left (User Defined ends it by itself)
    const std::string keys = "A" + letter(type) + "{ENTER}{ENTER}{ENTER}Y" + (type == PRN_USER_DEFINED ? "" : "{ESC}");
    const Ending e = spready(READY_SETUP, FORM_REPORTS, keys);
    ASSERT_TRUE(returned(e)) << "type " << type << ": " << e.failure;
    EXPECT_EQ(m.keys.keys_left(), 0u) << "type " << type;
    pages += "=== report printer, type " + std::to_string(type) + ", " + printer_list_name(type) + "\n" +
             test::printed_text(sent().substr(before)) + "\n";
  }
  for (int type : {PRN_EPSON_ESCPOS, PRN_EPSON}) {
    const size_t before = sent().size();
    set_form_printer(block, FORM_REPORTS, {PRN_OKIDATA, 2});
    // Point of Sale Receipts, the printer, LPT1, test: Y, leave
    const Ending e = spready(READY_SETUP, FORM_REPORTS, "B" + letter(type) + "AY{ESC}");
    ASSERT_TRUE(returned(e)) << "type " << type << ": " << e.failure;
    pages += "=== receipt printer, type " + std::to_string(type) + ", " + printer_list_name(type) + "\n" +
             test::printed_text(sent().substr(before)) + "\n";
    EXPECT_EQ(form_printer(block, FORM_POS_RECEIPTS), (FormPrinter{static_cast<int16_t>(type), 1}));
    // the report printer is the current printer again
    EXPECT_EQ(block.PRINTER_TYPE, PRN_OKIDATA);
    EXPECT_EQ(block.PRINTER_PORT, "LPT2");
    EXPECT_EQ(block.CONDENSED_ON, "\x1d");
  }
  test::expect_golden("test_page_by_printer_type.txt", pages);
}

TEST_F(SetUpTest, TheFormListAndItsPrinterList) {
  block.COUNTRY_CODE = "U";
  std::string forms, printers;
  m.keys.on_read([&] {
    const std::string text = m.screen_text();
    if (forms.empty() && text.find("Select a form") != std::string::npos) forms = text;
    if (printers.empty() && text.find("Select Vendor Check Printer") != std::string::npos) printers = text;
  });
  // Vendor Checks (H), Esc keeps its printer, Esc keeps its port, no test, leave
  ASSERT_TRUE(returned(spready(READY_SETUP, FORM_REPORTS, "H{ESC}{ESC}N{ESC}")));
  test::expect_golden("set_up_form_list.txt", forms);
  test::expect_golden("set_up_printer_list.txt", printers);
  EXPECT_EQ(form_printer(block, 8), (FormPrinter{PRN_EPSON, 1}));
}

TEST_F(SetUpTest, EachFormKeepsWhatWasChosenForIt) {
  // Invoices (C): User Defined (P), COM2 (F), no test; Shipping Labels (K):
  // Print to Screen (O), no port; leave
  ASSERT_TRUE(returned(spready(READY_SETUP, FORM_REPORTS, "CPFKO{ESC}")));
  EXPECT_EQ(form_printer(block, FORM_POS_INVOICES), (FormPrinter{kStoredUserDefined, 6}));
  EXPECT_EQ(form_printer(block, 11), (FormPrinter{PRN_SCREEN, 1}));
  EXPECT_EQ(form_printer(block, FORM_POS_RECEIPTS), (FormPrinter{PRN_EPSON, 1}));
  EXPECT_EQ(block.FORM_PRINTERS.size(), 64u);
  // the report printer is opened at the end
  ASSERT_FALSE(m.devices.opens().empty());
  EXPECT_EQ(m.devices.opens().back().name, "LPT1");
  EXPECT_TRUE(m.files.is_open(kPrintChannel));
}

TEST_F(SetUpTest, OnePrinterForAllFormsFirst) {
  // Star SP600 (L); wide, length as they are; switch: Y, COM4 (H); no test;
  // then the form list: leave
  ASSERT_TRUE(returned(spready(READY_SETUP, ALL_FORMS, "L{ENTER}{ENTER}YH{ENTER}{ESC}")));
  for (int form = 1; form <= kFormCount; ++form) {
    EXPECT_EQ(form_printer(block, form), (FormPrinter{PRN_STAR_SP600, 8})) << "form " << form;
  }
  EXPECT_EQ(block.PRINTER_PORT, "COM4");
}

TEST_F(SetUpTest, PricingLabelsAreSetUpElsewhere) {
  std::string message;
  m.keys.on_read([&] {
    if (message.empty() && m.row_text(25).find("Inventory") != std::string::npos) message = m.row_text(25);
  });
  ASSERT_TRUE(returned(spready(READY_SETUP, FORM_REPORTS, "L ")));
  EXPECT_NE(message.find("Set up in Inventory Utilities. Press <space> to continue."), std::string::npos) << message;
  EXPECT_EQ(m.keys.keys_left(), 0u);
}

TEST_F(SetUpTest, AFailedTestPageIsReportedNotPassedOver) {
  m.devices.fail_opens("LPT1", dos::kDeviceUnavailable);
  std::string message;
  m.keys.on_read([&] {
    if (message.empty() && !m.row_text(25).empty()) message = m.row_text(25);
  });
  // Point of Sale Receipts, Epson, LPT1: the port window's test open fails:
  // Space offers the window again, LPT1 once more; test: Y; leave
  ASSERT_TRUE(returned(spready(READY_SETUP, FORM_REPORTS, "BEA AY{ESC}")));
  EXPECT_NE(message.find("Device unavailable.  Press <space> to continue, <Esc> to cancel."), std::string::npos)
      << message;
  EXPECT_NE(sent().find("Normal again."), std::string::npos);
}

TEST_F(SetUpTest, ADeviceErrorAtTheLastOpenIsReportedToo) {
  m.devices.fail_opens("LPT1", dos::kOutOfPaper);
  std::string message;
  m.keys.on_read([&] {
    if (message.empty() && !m.row_text(25).empty()) message = m.row_text(25);
  });
  // leave the form list; the report printer's open fails; Esc
  const Ending e = spready(READY_SETUP, FORM_REPORTS, "{ESC}{ESC}");
  ASSERT_TRUE(e.kind == Ending::Kind::kHandOver && e.hand_over.target == "ORVANTIS") << e.failure;
  EXPECT_NE(message.find("Out of paper.  Press <space> to continue, <Esc> to cancel."), std::string::npos) << message;
}

}  // namespace
}  // namespace orv
