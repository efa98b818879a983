#include "reprint/print/prepare_and_print.h"

#include <gtest/gtest.h>

#include "reprint/print/print_test_support.h"
#include "tests/support/golden.h"

namespace orv::reprint {
namespace {

using orv::test::printed_text;
using orv::test::expect_golden;

class PrintTest : public ::testing::Test {
 protected:
  PrintTest() { test::special_transactions(f.store); }
  // Every invoice number given, printed one after the other on the form.
  std::string print_all(std::initializer_list<const char*> invoices, int16_t form_offset) {
    std::string out;
    for (const char* no : invoices) out += "=== invoice " + std::string(no) + "\n" + printed_text(f.print(no, form_offset));
    return out;
  }
  test::PrintFixture f;
};

constexpr std::initializer_list<const char*> kEveryType = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
constexpr std::initializer_list<const char*> kSpecial = {"101", "102", "103", "104", "105", "107"};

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

TEST_F(PrintTest, HeaderLinesWithoutAPositionAreCentredAtTheTop) {
  f.receipt.HEADER_LINE = {"HARBOUR HARDWARE", "12 Quay Street", "", ""};
  f.receipt.HEADER_EXPAND = {"Y", "N", "N", "N"};
  f.write(&f.receipt, &f.invoice);
  // 12 characters per inch: 96 columns, 48 expanded.
  const std::string expected = "\x1bM\x0e" + std::string(16, ' ') + "HARBOUR HARDWARE\x14\r\n" +
                               std::string(41, ' ') + "12 Quay Street\r\n" +
                               "\r\n" + std::string(70, ' ') + "12.01.96";  // the date on line 4
  const std::string out = f.print("1", 0);
  EXPECT_EQ(out.substr(0, expected.size()), expected);
}

TEST_F(PrintTest, FortyColumnReceiptOnAnEscPosPrinter) {
  f.printer_type(6);
  f.forty.LINES_BETWEEN_RECEIPTS = 9;
  f.forty.SIGNATURE_LINE = "Y";
  f.write(&f.forty, &f.invoice);
  expect_golden("tovy_forty_column_receipt.txt", print_all({"10", "11", "101"}, 0));
}

TEST_F(PrintTest, LongInvoiceRunsOverItsPages) {
  f.invoice.heading[13].line = 2;  // Page #
  f.invoice.heading[13].column = 71;
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_180_lines.txt", print_all({"106"}, 20));
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class MendTest : public ::testing::Test {
 protected:
  test::PrintFixture f;
};

TEST_F(MendTest, SoundWhereTheOldPrintWasNot) {
  using namespace psbdy;
  orv::test::Transaction& pct = f.store.transaction('S', "201", "961220");
  ITEM_DISC_PCT.set(pct.item("WIDGET", "Widget, blue", 1, 80.00), 12.5f);
  for (auto [no, disc] : {std::pair{"202", 0.0005f}, {"203", 99.995f}}) {
    orv::test::Transaction& t = f.store.transaction('S', no, "961220");
    ITEM_DISC_PCT.set(t.item("WIDGET", "Widget, blue", 1, 123456.00), disc);
  }
  orv::test::Transaction& unknown = f.store.transaction('S', "204", "961220");
  HDR_CUSTOMER.set(unknown.header, "ZZ0001");
  unknown.item("WIDGET", "Widget, blue", 1, 1.00);
  orv::test::Transaction& walk_in = f.store.transaction('S', "205", "961220");
  walk_in.item("WIDGET", "Widget, blue", 1, 1.00);
  walk_in.details("Pat Walker");
  f.block.CASH_CUSTOMER_ADDRESS_3 = "CURRENT SALE STREET";
  f.block.CASH_CUSTOMER_ZIP = "99999";
  forms::FormLayout with_discount = f.invoice;
  with_discount.detail[4].column = 60;  // Disc%
  f.write(&with_discount, &f.invoice);

  const std::string card = f.print("10", 20);
  EXPECT_NE(card.find("************1234"), std::string::npos);
  EXPECT_EQ(card.find("4500123412341234"), std::string::npos);
  EXPECT_EQ(card.find("12/98"), std::string::npos);
  EXPECT_NE(f.print("201", 0).find("12.5%"), std::string::npos);
  // The body's lines, above the totals' dashes.
  auto body = [&](const char* no) {
    const std::string out = f.print(no, 20);
    return out.substr(0, out.find("----------"));
  };
  EXPECT_EQ(occurrences(body("202"), "123,455.38"), 1u);  // 0.0005 % off 123,456.00
  EXPECT_EQ(occurrences(body("203"), "6.17"), 1u);        // 99.995 % off
  const std::string stranger = f.print("204", 20);
  for (const char* name : {"Northwind", "Blue Lake", "Cash customer"}) EXPECT_EQ(stranger.find(name), std::string::npos) << name;
  const std::string sale_time = f.print("205", 20);
  EXPECT_NE(sale_time.find("CURRENT SALE STREET"), std::string::npos);
  const std::string reprinted = f.print("205", 20, true);
  EXPECT_NE(reprinted.find("Pat Walker"), std::string::npos);
  EXPECT_EQ(reprinted.find("CURRENT SALE STREET"), std::string::npos);
  EXPECT_EQ(reprinted.find("99999"), std::string::npos);
}

TEST_F(MendTest, LocationThatNamesNoFileOpensNothing) {
  f.write(&f.receipt, &f.invoice);
  f.block.SHARED_INVENTORY_FLAG = "Y";
  f.block.INVENTORY_OPTIONS = "  /x";
  const std::string out = f.print("1", 20);
  EXPECT_NE(out.find("Widget, blue"), std::string::npos);
  for (const char* name : {"INDEX", "INVENT", "INDEX/X.RND", "INVENT/X.RND", "X.RND"})
    EXPECT_FALSE(f.m.folder.exists(name)) << name;
}

TEST(PrintPages, EndWhateverTheLayout) {
  const struct {
    const char* what;
    int16_t form_lines, first_detail_line, max_detail_lines;
  } cases[] = {{"page shorter than its heading", 5, 19, 10},
               {"body never reached", 42, 0, 10},
               {"more lines per page than the form", 12, 10, 20}};
  for (const auto& c : cases) {
    test::PrintFixture g;
    orv::test::Transaction& t = g.store.transaction('S', "206", "961220");
    for (int k = 0; k < 30; ++k) t.item("WIDGET", "Widget", 1, 1.00);
    forms::FormLayout l = g.invoice;
    l.FORM_LINES = c.form_lines;
    l.FIRST_DETAIL_LINE = c.first_detail_line;
    l.MAX_DETAIL_LINES = c.max_detail_lines;
    g.write(&g.receipt, &l);
    const std::string out = g.print("206", 20);
    EXPECT_LT(out.size(), 100000u) << c.what;
  }
}

TEST_F(MendTest, CountsPastTheFileReadOnlyTheRecordsThere) {
  orv::test::Transaction& t = f.store.transaction('S', "207", "961220");
  t.item("WIDGET", "Widget, blue", 1, 1.00);
  t.item("GADGET", "Gadget, large", 1, 2.00);
  t.keep_header_counts = true;
  psbdy::HDR_ITEM_COUNT.set(t.header, 30000);
  psbdy::HDR_PAYMENT_COUNT.set(t.header, 0);
  f.write(&f.receipt, &f.invoice);
  const std::string out = f.print("207", 20);
  EXPECT_NE(out.find("Gadget, large"), std::string::npos);
  EXPECT_NE(out.find("Total          3.00"), std::string::npos);
  EXPECT_LT(out.size(), 10000u);
}

TEST_F(MendTest, OnlyTheReceiptAndInvoiceOffsetsPrint) {
  f.write(&f.receipt, &f.invoice);
  EXPECT_EQ(f.print("1", 7), "");
  EXPECT_NE(f.m.row_text(24).find("No receipt or invoice form to print."), std::string::npos);
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {

std::string grid_options(int16_t rows, int16_t cols) {
  std::string o(12, ' ');
  o += "S";
  for (int16_t v : {rows, cols}) {
    o += static_cast<char>(v & 0xff);
    o += static_cast<char>((v >> 8) & 0xff);
  }
  return o;
}

class GridTest : public ::testing::Test {
 protected:
  GridTest() {
    f.matrix = true;
    f.block.INVENTORY_OPTIONS = grid_options(20, 5);
  }
  // A product whose chain starts at INSERIAL record `head`, sold on invoice no.
  void sale(const char* no, int32_t head) {
    invent::SERIAL_CHAIN_HEAD.set(f.store.product("SHIRT", "Shirt, cotton", "CL1"), head);
    orv::test::Transaction& t = f.store.transaction('S', no, "961221");
    t.item("SHIRT", "Shirt, cotton", 6, 12.00);
    t.payment(TENDER_CODE::CASH, 72.00);
  }
  test::PrintFixture f;
};

TEST_F(GridTest, QuantitiesOfThisInvoiceBySizeAndColour) {
  using namespace inserial;
  auto doc = [](dos::Record& r, const char* customer, const char* invoice, const char* second) -> dos::Record& {
    SERIAL_CUSTOMER.set(r, customer);
    SERIAL_INVOICE_NO.set(r, invoice);
    SERIAL_SECOND_DOCUMENT.set(r, second);
    return r;
  };
  doc(f.store.serial("SHIRT", "S", "RED", 13, 1, 2), "CASH  ", "   301", "");
  doc(f.store.serial("SHIRT", "S", "RED", 13, 1, 3), "CASH  ", "   301", "");  // same cell: 2
  doc(f.store.serial("SHIRT", "M", "BLUE", 9, 2, 4), "C99999", "   301", "");   // by invoice alone
  SERIAL_QTY_B.set(doc(f.store.serial("SHIRT", "L", "RED", 11, 0, 5), "", "", "   301"), 1);
  doc(f.store.serial("SHIRT", "XL", "RED", 13, 5, 6), "C99999", "   301", "");  // other customer
  doc(f.store.serial("SHIRT", "XS", "GREEN", 13, 0, 7), "CASH  ", "   301", "");  // quantity 0
  doc(f.store.serial("SHIRT", "M", "RED", 1, 4, 8), "CASH  ", "   301", "");     // labels only
  doc(f.store.serial("SHIRT", "XXL", "RED", 2, 3, 0), "CASH  ", "   301", "");   // a kind not listed
  sale("301", 1);
  f.write(&f.receipt, &f.invoice);
  orv::test::expect_golden("tovy_size_grid.txt", orv::test::printed_text(f.print("301", 20)));
}

TEST_F(GridTest, ChainsEndWithinTheFileAndTheLimits) {
  using namespace inserial;
  // Records 1-2 point at each other; records 3 .. 1,102 hold 1,100 row labels.
  for (int32_t r : {2, 1}) {
    SERIAL_INVOICE_NO.set(f.store.serial("LOOP", "S", "RED", 9, 1, r), "   302");
  }
  for (int32_t k = 0; k < 1100; ++k) {
    dos::Record& r = f.store.serial("MANY", "ROW" + std::to_string(k), "RED", 9, 1, k + 1 < 1100 ? 4 + k : 0);
    SERIAL_INVOICE_NO.set(r, "   303");
  }
  sale("302", 1);
  orv::test::Transaction& many = f.store.transaction('S', "303", "961221");
  many.item("SHIRT2", "Shirt, linen", 1, 1.00);
  invent::SERIAL_CHAIN_HEAD.set(f.store.product("SHIRT2", "Shirt, linen", "CL1"), 3);
  f.block.INVENTORY_OPTIONS = grid_options(1024, 5);
  f.write(&f.receipt, &f.invoice);
  const std::string loop = f.print("302", 20);
  // The walk ends after as many records as the file holds.
  EXPECT_NE(loop.find("     S  RED\r\n       1102\r\n"), std::string::npos);
  const std::string rows = f.print("303", 20);
  EXPECT_NE(rows.find("ROW1023"), std::string::npos);
  EXPECT_EQ(rows.find("ROW1024"), std::string::npos);  // past the 1,024 rows of the grid
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {

TEST(PrintPrinter, ReadyPromptUnlessTheFormPrintsByItself) {
  test::PrintFixture f;
  f.receipt.AUTO_PRINT = "N";
  f.write(&f.receipt, &f.invoice);
  std::string prompt;
  f.m.keys.on_read([&] { prompt = f.m.row_text(24); });
  f.m.keys.type(" ");
  EXPECT_NE(f.print("1", 0).find("Widget, blue"), std::string::npos);
  EXPECT_NE(prompt.find("Ready Epson compatible Printer. Press <space> to continue."), std::string::npos) << prompt;
  EXPECT_NE(f.m.row_text(24).find("Please wait while printing"), std::string::npos);
}

TEST(PrintPrinter, LookUpAsksReceiptOrInvoiceWhenBothAreSetUp) {
  const struct {
    int16_t form_mode;
    const char* keys;
    const char* printed;  // a text only that form prints
  } cases[] = {{3, "I{ENTER}", "HAVE A NICE DAY"}, {3, "r{ENTER}", "RECEIPT ONLY"}, {2, "", "HAVE A NICE DAY"},
               {0, "", "RECEIPT ONLY"}};
  for (const auto& c : cases) {
    test::PrintFixture f;
    f.receipt.GENERAL_MESSAGE_2 = "RECEIPT ONLY";
    f.write(&f.receipt, &f.invoice);
    f.block.FORM_MODE = c.form_mode;
    f.m.keys.type(c.keys);
    std::string question;
    f.m.keys.on_read([&] { question = f.m.row_text(25); });
    const std::string out = f.print("1", -1, true);
    EXPECT_NE(out.find(c.printed), std::string::npos) << c.form_mode << c.keys;
    EXPECT_EQ(question.find("Print 'R'eceipt or 'I'nvoice?") != std::string::npos, c.form_mode == 3) << question;
  }
}

TEST(PrintPrinter, SpooledAndStarPrintersGetTheirEndOfJob) {
  test::PrintFixture f;
  f.printer_type(4);
  f.write(&f.receipt, &f.invoice);
  f.print("1", 0);
  const std::string lpt2 = f.m.devices.bytes("LPT2");
  EXPECT_EQ(lpt2.substr(0, 2), "\x81\x82");
  EXPECT_NE(lpt2.find("\x81\x82         2   Widget, blue"), std::string::npos);
  EXPECT_EQ(lpt2.find("\x81\x82\x81\x82"), std::string::npos);

  test::PrintFixture star;
  star.printer_type(11);
  star.write(&star.forty, &star.invoice);
  const std::string out = star.print("1", 0);
  EXPECT_EQ(out.substr(out.size() - 300), std::string(300, '\0'));
}

}  // namespace
}  // namespace orv::reprint
