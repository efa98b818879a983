#include "reprint/print/prepare_and_print.h"

#include <gtest/gtest.h>

#include "reprint/print/print_test_support.h"
#include "tests/support/golden.h"

namespace orv::reprint {
namespace {

using orv::test::escape_printout;
using orv::test::expect_golden;

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() { test::special_transactions(f.store); }
  // Every invoice number given, printed one after the other on the form.
  std::string print_all(std::initializer_list<const char*> invoices, int16_t form_offset) {
    std::string out;
    for (const char* no : invoices) out += "=== invoice " + std::string(no) + "\n" + escape_printout(f.print(no, form_offset));
    return out;
  }
  test::PrintFixture f;
};

constexpr std::initializer_list<const char*> kEveryType = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
constexpr std::initializer_list<const char*> kSpecial = {"101", "102", "103", "104", "105"};

TEST_F(PrintTest, EveryTypeOnTheStandardInvoice) {
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_every_type.txt", print_all(kEveryType, 20));
  f.invoice.PRINT_FRENCH = "Y";
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_every_type_french.txt", print_all(kEveryType, 20));
}

TEST_F(PrintTest, TotalsAndPaymentsOnTheStandardReceipt) {
  f.gst_number = "R123456789";
  f.block.COUNTRY_CODE = "C";
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_receipt_totals.txt", print_all(kSpecial, 0));
  f.receipt.PRINT_FRENCH = "Y";
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_receipt_totals_french.txt", print_all(kSpecial, 0));
}

TEST_F(PrintTest, FortyColumnReceiptOnAnEscPosPrinter) {
  f.printer_type(6);
  f.forty.LINES_BETWEEN_RECEIPTS = 9;
  f.forty.SIGNATURE_LINE = "Y";
  f.write(&f.forty, &f.invoice);
  expect_golden("tovy_forty_column_receipt.txt", print_all({"10", "11", "101"}, 0));
}

TEST_F(PrintTest, LongInvoiceRunsOverItsPages) {
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_180_lines.txt", print_all({"106"}, 20));
}

}  // namespace
}  // namespace orv::reprint
