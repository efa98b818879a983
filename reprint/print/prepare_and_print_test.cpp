#include "reprint/print/prepare_and_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "reprint/print/print_test_support.h"
#include "shared/basic/basic_text.h"
#include "tests/support/golden.h"

namespace orv::reprint {
namespace {

using orv::test::printed_text;
using orv::test::expect_golden;

// The lines of a printout, split at its line ends.
std::vector<std::string> printed_lines(const std::string& out) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", from)) {
    lines.push_back(out.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(out.substr(from));
  return lines;
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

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

TEST_F(PrintTest, FieldLeftOfTheHeadStartsOnTheNextLineOffTheFirstParallelPort) {
  for (int16_t form : {FORM_POS_RECEIPTS, FORM_POS_INVOICES}) set_form_printer(f.block, form, {5, 5});  // COM1
  f.write(&f.receipt, &f.invoice);
  f.block.FORM_OFFSET = 0;
  PrintRun run(f.output, f.messages);
  run.header_record = f.record_of("104");
  f.m.files.get(kPsbdyFile, run.header_record, run.header);
  prepare_and_print(run);
  f.m.files.close(kOutputFile);
  const std::string out = f.m.devices.bytes("COM1");
  // The foreign change: "Change" at column 68, then the Canadian amount at
  // column 14 of the next line; that line end counts in the page's 42.
  EXPECT_NE(out.find(std::string(67, ' ') + "Change\r\n" + std::string(13, ' ') + " (Cdn     $6.85)"), std::string::npos)
      << orv::test::printed_text(out);
  EXPECT_EQ(out.find('\b'), std::string::npos);
  EXPECT_EQ(occurrences(out, "\r\n"), 42u);
}

TEST_F(PrintTest, DetailSeparatorAfterEachItem) {
  const struct {
    int16_t separator;
    std::vector<std::string> after;  // the lines after the item's line
  } cases[] = {{1, {"", std::string(82, ' ') + "----------"}},
               {2, {std::string(79, '-'), std::string(82, ' ') + "----------"}},
               {3, {std::string(82, ' ') + "----------"}},
               {0, {std::string(82, ' ') + "----------"}}};
  for (const auto& c : cases) {
    f.invoice.DETAIL_SEPARATOR = c.separator;
    f.write(&f.receipt, &f.invoice);
    const std::vector<std::string> lines = printed_lines(f.print("1", 20));
    size_t item = 0;
    while (item < lines.size() && lines[item].find("Widget, blue") == std::string::npos) ++item;
    ASSERT_LT(item + c.after.size(), lines.size()) << c.separator;
    for (size_t k = 0; k < c.after.size(); ++k) EXPECT_EQ(lines[item + 1 + k], c.after[k]) << c.separator << " " << k;
  }
}

TEST_F(PrintTest, LongInvoiceRunsOverItsPages) {
  f.invoice.heading[13].line = 2;  // Page #
  f.invoice.heading[13].column = 71;
  f.invoice.heading[14].line = 9;  // Customer Code
  f.invoice.heading[14].column = 10;
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_180_lines.txt", print_all({"106"}, 20));
  f.invoice.PRINT_FRENCH = "Y";
  f.write(&f.receipt, &f.invoice);
  expect_golden("tovy_invoice_180_lines_french.txt", print_all({"106"}, 20));
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {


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

TEST_F(MendTest, DiscountLineOnlyWhereThePriceAndDiscountAllowItAndTheAmountOnce) {
  using namespace psbdy;
  const struct {
    const char* invoice;
    float disc;
    double price;
    const char* discount_text;  // "" when no discount line is printed
    const char* amount;         // printed once, on the discount line when there is one
  } cases[] = {
      {"211", 20, 12.50, "Less 20.0% discount", "10.00"},
      {"212", 0.0005f, 123456.00, "Less  0.0% discount", "123,455.38"},
      {"213", 99.995f, 123456.00, "", "6.17"},
      {"214", 100, 30.00, "", "N/C"},
      {"215", 20, -10.00, "", "-8.00"},
  };
  for (const auto& c : cases) ITEM_DISC_PCT.set(f.store.transaction('S', c.invoice, "961220").item("WIDGET", "Widget, blue", 1, c.price), c.disc);
  f.write(&f.receipt, &f.invoice);
  for (const auto& c : cases) {
    const std::vector<std::string> lines = printed_lines(f.print(c.invoice, 20));
    size_t item = 0;
    while (item + 1 < lines.size() && lines[item].find("Widget, blue") == std::string::npos) ++item;
    ASSERT_LT(item + 1, lines.size()) << c.invoice;
    const std::string& next = lines[item + 1];
    const bool with_line = *c.discount_text != 0;
    EXPECT_EQ(next.find(with_line ? c.discount_text : "discount") != std::string::npos, with_line) << c.invoice << next;
    const std::string& carrier = with_line ? next : lines[item];
    const std::string& other = with_line ? lines[item] : next;
    EXPECT_EQ(occurrences(carrier, c.amount), 1u) << c.invoice << carrier;
    EXPECT_EQ(other.find(c.amount), std::string::npos) << c.invoice << other;
  }
}

// A reduction of one cent held as a 4-byte real is a cent: the lines are
// taxed again on the reduced amount, and the customer who paid the total to
// the cent has paid in full. The totals are those of the form's rule: the
// subtotal, the reduction and (with a tax) the reduced subtotal; the item,
// without a discount of its own, has no discount line.
TEST_F(MendTest, AOneCentDiscountOrRestockingChargeIsACent) {
  using namespace psbdy;
  const std::string at_l = std::string(82, ' '), at_l16 = std::string(66, ' ');
  const struct {
    const char* invoice;
    char type;
    bool restock;
    double paid;
    std::vector<std::string> totals;  // from the dashes on, trailing blanks cut
  } cases[] = {
      {"221", 'S', false, 104.99,
       {at_l + "----------", at_l16 + "Sub-Total           100.00", at_l16 + "Discount              0.01",
        at_l16 + "Sub-Total            99.99", at_l16 + "City Sales Tax        5.00", at_l16 + "Total               104.99",
        std::string(67, ' ') + "CASH               104.99", std::string(80, ' ') + "Paid in full"}},
      {"222", 'R', true, 99.99,
       {at_l + "----------", at_l16 + "Sub-Total           100.00", at_l16 + "Restock               0.01",
        at_l16 + "Total              99.99cr", std::string(67, ' ') + "CASH                99.99",
        std::string(80, ' ') + "Paid in full"}},
  };
  for (const auto& c : cases) {
    orv::test::Transaction& t = f.store.transaction(c.type, c.invoice, "961220");
    if (!c.restock) {
      HDR_CITY_TAX_RATE.set(t.header, 5);
      HDR_CITY_TAX_STATUS.set(t.header, "E");
    }
    (c.restock ? HDR_RESTOCK : HDR_DISCOUNT).set(t.header, 0.01f);
    t.item("WIDGET", "Widget, blue", 1, 100.00);
    t.payment(TENDER_CODE::CASH, c.paid);
  }
  f.write(&f.receipt, &f.invoice);
  for (const auto& c : cases) {
    const std::string out = f.print(c.invoice, 20);
    const std::vector<std::string> lines = printed_lines(out);
    size_t at = 0;
    while (at < lines.size() && lines[at].find("----------") == std::string::npos) ++at;
    std::vector<std::string> totals;
    for (; at < lines.size() && totals.size() < c.totals.size(); ++at)
      totals.push_back(lines[at].substr(0, lines[at].find_last_not_of(' ') + 1));
    EXPECT_EQ(totals, c.totals) << c.invoice;
    EXPECT_EQ(out.find("Less "), std::string::npos) << c.invoice;
  }
}

// A transaction holding an amount whose bytes are no number prints nothing:
// the clerk reads which invoice on rows 24 and 25 and the print ends there.
// A unit factor that is no number counts as 1, and the line prints.
TEST_F(MendTest, AnAmountThatIsNotANumberPrintsNothingAndNamesTheInvoice) {
  using namespace psbdy;
  invent::UNIT_FACTOR.set(f.store.product("NAN-FACTOR", "No factor", "HW1", orv::test::IndexRun::kA), std::nan(""));
  const struct {
    const char* invoice;
    std::function<void(orv::test::Transaction&)> make;
    bool printed;
  } cases[] = {
      {"231", [](orv::test::Transaction& t) { ITEM_PRICE.set(t.item("WIDGET", "Widget, blue", 1, 1.00), std::nan("")); }, false},
      {"232", [](orv::test::Transaction& t) { ITEM_QTY.set(t.item("WIDGET", "Widget, blue", 1, 1.00), std::nanf("")); }, false},
      {"233", [](orv::test::Transaction& t) { HDR_DISCOUNT.set(t.header, std::numeric_limits<float>::infinity()); }, false},
      {"234", [](orv::test::Transaction& t) { t.payment(TENDER_CODE::CHEQUE, std::nan("")); }, false},
      {"235", [](orv::test::Transaction& t) { t.item("NAN-FACTOR", "No factor", 1, 10.00); }, true},
  };
  for (const auto& c : cases) c.make(f.store.transaction('S', c.invoice, "961220"));
  f.write(&f.receipt, &f.invoice);
  std::string report;
  f.m.keys.on_read([&] { report = f.m.row_text(24) + "|" + f.m.row_text(25); });
  for (const auto& c : cases) {
    report.clear();
    if (!c.printed) f.m.keys.type("{SPACE}");
    const std::string out = f.print(c.invoice, 20);
    if (c.printed) {
      EXPECT_NE(out.find("Total                10.00"), std::string::npos) << c.invoice << out;
      continue;
    }
    EXPECT_EQ(out, "") << c.invoice;
    EXPECT_NE(report.find("Error code  6 in line 51150. Invoice " + std::string(c.invoice) +
                          " has an amount that is not a number."), std::string::npos) << report;
    EXPECT_NE(report.find("Press <space> to continue."), std::string::npos) << report;
  }
}

TEST_F(MendTest, LocationThatNamesNoFileOpensNothing) {
  f.write(&f.receipt, &f.invoice);
  f.block.SHARED_INVENTORY_FLAG = "Y";
  f.block.INVENTORY_OPTIONS = "  /x";
  const std::string out = f.print("1", 20);
  EXPECT_NE(out.find("Widget, blue"), std::string::npos);
  for (const char* name : {"INDEX", "INVENT", "INDEX/X.RND", "INVENT/X.RND", "X.RND"})
    EXPECT_FALSE(f.m.folder.exists(name)) << name;

  // A location of a good name that no store keeps stock for: its files are
  // not there, and they are not made; the lines find no product.
  f.block.INVENTORY_OPTIONS = "  Q7";
  EXPECT_NE(f.print("1", 20).find("Widget, blue"), std::string::npos);
  for (const char* name : {"INDEXQ7.RND", "INVENTQ7.RND"}) EXPECT_FALSE(f.m.folder.exists(name)) << name;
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

TEST(PrintPages, AFixedFormIsItsLengthAndEveryJobEndsItsLastLine) {
  // The general messages as heading fields at the form's foot, after the
  // totals and payments; two copies; then a second job on the same printer.
  const struct {
    const char* what;
    int16_t form_offset, form_lines, message_line, lines_between;
    int expected;  // line ends of each copy; 0: roll paper
    bool on_their_lines;  // the messages stand on their lines (below the totals)
  } cases[] = {
      {"standard invoice, messages on lines 40 and 41", 20, 42, 40, 0, 42, true},
      {"66-line form, messages on its last two lines", 20, 66, 65, 0, 66, true},
      {"body and totals running past a 20-line form: two whole forms", 20, 20, 19, 0, 40, false},
      {"roll paper, no lines between receipts", 0, 0, 30, 0, 0, false},
  };
  for (const auto& c : cases) {
    test::PrintFixture g;
    forms::FormLayout& l = c.form_offset == 20 ? g.invoice : g.receipt;
    l.FORM_LINES = c.form_lines;
    l.LINES_BETWEEN_RECEIPTS = c.lines_between;
    l.COPIES = 2;
    for (int k : {26, 27}) {
      l.heading[static_cast<size_t>(k)].line = static_cast<int16_t>(c.message_line + k - 26);
      l.heading[static_cast<size_t>(k)].column = 10;
    }
    g.write(&g.receipt, &g.invoice);
    const std::string first_job = g.print("1", c.form_offset);
    const std::string second_job = g.print("1", c.form_offset);
    EXPECT_EQ(second_job, first_job) << c.what;
    const std::string end_of_job = g.block.PITCH12_OFF;
    ASSERT_GE(first_job.size(), end_of_job.size() + 2) << c.what;
    EXPECT_EQ(first_job.substr(first_job.size() - end_of_job.size() - 2), "\r\n" + end_of_job)
        << c.what << ": the next job starts on a line of its own";
    const std::vector<std::string> lines = printed_lines(first_job);
    if (c.expected == 0) continue;
    ASSERT_EQ(occurrences(first_job, "\r\n"), 2u * static_cast<size_t>(c.expected)) << c.what;
    for (size_t copy : {0u, 1u}) {
      const size_t top = copy * static_cast<size_t>(c.expected);
      if (c.on_their_lines) {
        EXPECT_EQ(lines[top + static_cast<size_t>(c.message_line) - 1].find("THANK YOU"), 9u) << c.what << " " << copy;
        EXPECT_EQ(lines[top + static_cast<size_t>(c.message_line)].find("HAVE A NICE DAY"), 9u) << c.what << " " << copy;
      }
      EXPECT_NE(lines[top + 3].find("12.01.96"), std::string::npos) << c.what << ": the date on line 4 of copy " << copy;
    }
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
  EXPECT_NE(out.find("Total" + std::string(17, ' ') + "3.00"), std::string::npos);
  EXPECT_LT(out.size(), 10000u);
}

// A printer that refuses the copy when it is handed over (a print program
// ending in failure) is a statement error of the print, answered by the
// handler, not a failure of the files' closing that ends TOVY.
// The print program failed with the copy: it is lost, so a wait is asked
// again at every retry, never taken as the copy printed, until the clerk
// gives up.
TEST_F(MendTest, APrinterRefusingTheCopyAtItsEndIsAnsweredByTheHandler) {
  struct Recorder : dos::ErrorHandler {
    dos::Resume on_error(const dos::Error& error, int statement) override {
      failures.emplace_back(error.number(), statement);
      return failures.size() < 3 ? dos::Resume::kRetry : dos::Resume::kNext;
    }
    std::vector<std::pair<int, int>> failures;
  } handler;
  f.statements.arm(&handler);
  f.write(&f.receipt, &f.invoice);
  f.m.devices.fail_closes("LPT1", dos::kDeviceFault);
  EXPECT_NE(f.print("1", 20).find("Widget, blue"), std::string::npos);
  const std::pair<int, int> refused{dos::kDeviceFault, 51135};
  EXPECT_EQ(handler.failures, (std::vector<std::pair<int, int>>{refused, refused, refused}));
  EXPECT_FALSE(f.m.files.is_open(kOutputFile));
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

TEST_F(GridTest, ARowWithoutAQuantityIsLeftOutWhateverItsLabel) {
  using namespace inserial;
  // Sizes "11" (counted with quantity 0) and "12" (1): a numeric label is
  // not a quantity, so row 11 prints nothing, not even its label.
  for (auto [row, qty, next] : {std::tuple{"11", 0.0f, 2}, {"12", 1.0f, 0}}) {
    dos::Record& r = f.store.serial("SHIRT", row, "RED", 13, qty, next);
    SERIAL_CUSTOMER.set(r, "CASH  ");
    SERIAL_INVOICE_NO.set(r, "   306");
  }
  sale("306", 1);
  f.write(&f.receipt, &f.invoice);
  const std::vector<std::string> lines = printed_lines(f.print("306", 20));
  size_t item = 0;
  while (item < lines.size() && lines[item].find("Shirt, cotton") == std::string::npos) ++item;
  ASSERT_LT(item + 3, lines.size());
  EXPECT_EQ(lines[item + 1], "    12 RED");
  EXPECT_EQ(lines[item + 2], std::string(9, ' ') + "1");
  EXPECT_EQ(lines[item + 3], std::string(82, ' ') + "----------") << "no line for size 11";
}

TEST_F(GridTest, CellsPerLineByTheLabelAndCellWidths) {
  using namespace inserial;
  // Row label 6 wide, cells 3 wide: (36 - 6) / 4 = 7 cells a pair of lines,
  // the row label counting as one; W38's quantity 0 is left out.
  for (int k = 0; k <= 8; ++k) {
    dos::Record& r = f.store.serial("SHIRT", "LARGE1", "W3" + std::to_string(k), 13, k < 8 ? 1 : 0, k < 8 ? k + 2 : 0);
    SERIAL_CUSTOMER.set(r, "CASH  ");
    SERIAL_INVOICE_NO.set(r, "   304");
  }
  sale("304", 1);
  f.block.INVENTORY_OPTIONS = grid_options(20, 10);
  f.write(&f.receipt, &f.invoice);
  const std::string out = f.print("304", 20);
  const size_t item = out.find("Shirt, cotton");
  ASSERT_NE(item, std::string::npos);
  const size_t grid = out.find("\r\n", item) + 2;
  const std::string lead(11, ' ');
  const std::string expected = "    LARGE1 W30 W31 W32 W33 W34 W35\r\n" + lead + "  1   1   1   1   1   1\r\n" + lead +
                               "W36 W37\r\n" + lead + "  1   1\r\n";
  EXPECT_EQ(out.substr(grid, expected.size()), expected) << orv::test::printed_text(out.substr(grid, 200));
}

TEST_F(GridTest, FullPageGoesOnWithoutTheHeading) {
  using namespace inserial;
  int32_t next = 2;
  for (const char* row : {"S", "M", "L"}) {
    dos::Record& r = f.store.serial("SHIRT", row, "RED", 13, 1, next < 4 ? next++ : 0);
    SERIAL_CUSTOMER.set(r, "CASH  ");
    SERIAL_INVOICE_NO.set(r, "   305");
  }
  sale("305", 1);
  forms::FormLayout l = f.invoice;
  l.MAX_DETAIL_LINES = 3;  // reached by the item and its first row, then by the next two rows
  f.write(&f.receipt, &l);
  const std::vector<std::string> lines = printed_lines(f.print("305", 20));
  // Pages of 42 lines: the item on line 19 of page 1 and row S under it;
  // rows M and L from line 19 of page 2, the totals from line 19 of page 3.
  ASSERT_EQ(lines.size(), 3u * 42 + 1);
  EXPECT_NE(lines[18].find("Shirt, cotton"), std::string::npos);
  EXPECT_EQ(lines[19], "    S RED");
  EXPECT_EQ(lines[42 + 18], "    M RED");
  EXPECT_EQ(lines[42 + 20], "    L RED");
  EXPECT_EQ(lines[84 + 18], std::string(82, ' ') + "----------");
  for (int page = 1; page <= 2; ++page)
    for (int k = 0; k < 18; ++k) EXPECT_EQ(lines[static_cast<size_t>(42 * page + k)], "") << page << " " << k;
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

std::string repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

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

TEST(PrintPrinter, CopiesAsTheLayoutAsksAndNoneFromAnEmptyFile) {
  const struct {
    const char* what;
    bool layouts;
    int16_t copies;
    int record;  // 0: the header of invoice 1; else this PSBDY record
    size_t printed;  // times the item line is printed
  } cases[] = {{"two copies", true, 2, 0, 2},
               {"one copy", true, 1, 0, 1},
               {"empty SYSPARAM", false, 1, 0, 0},
               {"not a header", true, 1, 3, 0}};
  for (const auto& c : cases) {
    test::PrintFixture f;
    f.invoice.COPIES = c.copies;
    f.write(&f.receipt, &f.invoice);
    if (!c.layouts) {
      f.m.folder.write("SYSPARAM.RND", "");
      f.m.keys.type(" ");  // a form without options asks at the "Ready" prompt
    }
    const int32_t record = c.record != 0 ? c.record : f.record_of("1");
    dos::Record r;
    f.m.files.get(kPsbdyFile, record, r);
    ASSERT_EQ(psbdy::RECORD_KIND.get(r) == "H", c.record == 0) << c.what;
    const std::string out = f.print_record(record, 20);
    EXPECT_EQ(occurrences(out, "Widget, blue"), c.printed) << c.what;
    if (c.record != 0) {
      EXPECT_EQ(out, "") << c.what;
    } else if (!c.layouts) {
      // The printer is still opened and given the pitch (no pitch: 12 cpi off) and the end of the job.
      EXPECT_EQ(out, f.block.PITCH12_OFF + f.block.PITCH12_OFF) << c.what;
    }
  }
}

TEST(PrintPrinter, StatusWordsOfTheCityAndStateTax) {
  const struct {
    const char* city;   // the cash customer's typed-in tax status
    const char* state;  // the header's state-tax status
    bool french;
    const char* city_word;
    const char* state_word;
  } cases[] = {{"I", "I", false, "Included", "I       "},   {"I", "I", true, "COMPRISE", "I       "},
               {" extra", "E", false, "Extra   ", "Extra   "}, {"E", "Extra", true, "SUPPL   ", "SUPPL   "},
               {"Exempt", "N", false, "EXEMPT  ", "N       "}};
  for (const auto& c : cases) {
    test::PrintFixture f;
    orv::test::Transaction& t = f.store.transaction('S', "220", "961220");
    t.item("WIDGET", "Widget, blue", 1, 1.00);
    pshdr::PSHDR_TAX_STATUS.set(t.details("Pat Walker"), c.city);
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, c.state);
    forms::FormLayout l = f.invoice;
    l.heading[22] = {l.heading[22].name, 8, 2, 10};  // City Tax Status
    l.heading[23] = {l.heading[23].name, 8, 2, 30};  // State Tax Status
    l.PRINT_FRENCH = c.french ? "Y" : "N";
    f.write(&f.receipt, &l);
    const std::vector<std::string> lines = printed_lines(f.print("220", 20));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[1], std::string(9, ' ') + c.city_word + std::string(12, ' ') + c.state_word)
        << c.city << "/" << c.state << (c.french ? " French" : "");
  }
}

TEST(PrintPrinter, TheClientFirmsOwnRules) {
  using namespace psbdy;
  const std::string remaining = "\r\n\r\n" + std::string(13, ' ') + "Amount remaining on account ";
  const struct {
    const char* company;
    const char* invoice;
    double r_lines;  // the state-taxable amount of "R" product lines
    const char* customer;
    std::string printed;  // "": no state tax line
  } cases[] = {
      {"QUILLMEREBAXTON HARDWARE", "231", 3.99, "CASH  ", ""},
      {"QUILLMEREBAXTON HARDWARE", "232", 4.00, "CASH  ", "State Sales Tax       0.24"},
      {"QUILLMERE HARDWARE", "233", 3.99, "CASH  ", "State Sales Tax       0.24"},
      {"VASKORN TRADING", "234", 1.00, "C00003", remaining + "   -250.00\r\n"},
      {"VASKORN TRADING", "235", 1.00, "CASH  ", remaining + "      0.00\r\n"},
  };
  for (const auto& c : cases) {
    test::PrintFixture f;
    test::special_transactions(f.store);  // customer C00003 owes 250.00
    orv::test::Transaction& t = f.store.transaction('S', c.invoice, "961220");
    HDR_CUSTOMER.set(t.header, c.customer);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
    HDR_STATE_TAX_RATE.set(t.header, 6);
    dos::Record& item = t.item("WIDGET", "Widget, blue", 1, c.r_lines);
    ITEM_STATE_TAX_FLAG.set(item, "E");
    ITEM_PRODUCT_LINE.set(item, "R01");
    f.block.COMPANY_NAME = c.company;
    f.write(&f.receipt, &f.invoice);
    const std::string out = f.print(c.invoice, 20);
    if (c.printed.empty()) {
      EXPECT_EQ(out.find("State Sales Tax"), std::string::npos) << c.invoice;
    } else {
      EXPECT_NE(out.find(c.printed), std::string::npos) << c.invoice << "\n" << orv::test::printed_text(out);
    }
    EXPECT_EQ(out.find("Amount remaining") != std::string::npos, c.company[0] == 'V') << c.invoice;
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
  star.forty.LINES_BETWEEN_RECEIPTS = 9;  // the paper cut
  star.write(&star.forty, &star.invoice);
  const std::string out = star.print("1", 0);
  EXPECT_EQ(out.substr(out.size() - 300), std::string(300, '\0'));
  const std::string cut = "Have A Nice Day" + std::string(20, ' ') + "\r\n" + repeated("\r\n", 9) + "\x1b" "d0" +
                          repeated("\r\n", 4) + star.block.PITCH12_OFF + std::string(300, '\0');
  EXPECT_TRUE(out.ends_with(cut)) << orv::test::printed_text(out.substr(out.size() - 360));
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {

TEST(PrintPrinter, TheScreenReportGetsNoneOfAPrintersOwnBytes) {
  // "Print to Screen" chosen with F9 at the receipt's "Ready" prompt: the
  // paper cut, the Star printer's closing NULs, a backspace over a field and
  // the spooled printer's hand-off to LPT2 stay out of SCREEN.REP.
  for (int type : {11, 6, 4}) {
    test::PrintFixture f;
    test::special_transactions(f.store);
    f.printer_type(type);
    f.forty.LINES_BETWEEN_RECEIPTS = 9;
    f.forty.AUTO_PRINT = "N";
    f.write(&f.forty, &f.invoice);
    f.m.keys.type("{F9}O");
    const std::string printed = f.print("104", 0);  // the foreign change places a field left of the head
    EXPECT_EQ(printed, "") << type << ": nothing went to the printer";
    const std::string report = f.m.folder.read("SCREEN.REP");
    EXPECT_NE(report.find("Gadget, large"), std::string::npos) << type;
    for (char c : {'\x1b', '\0', '\b'}) EXPECT_EQ(report.find(c), std::string::npos) << type << " " << int{c};
    EXPECT_TRUE(report.ends_with("\r\n")) << type;
    EXPECT_EQ(f.m.devices.bytes("LPT2"), "") << type;
  }
}

}  // namespace
}  // namespace orv::reprint

namespace orv::reprint {
namespace {

TEST(PrintTotals, EveryAmountEndsUnderTheAmountColumnInBothLanguages) {
  // A discount and a restocking charge with both taxes, and a balance due;
  // the GST part of the city tax line only outside the United States.
  const struct {
    const char* french;
    const char* country;
  } cases[] = {{"N", "U"}, {"N", "C"}, {"Y", "U"}, {"Y", "C"}};
  for (const auto& c : cases) {
    for (int16_t offset : {int16_t{0}, int16_t{20}}) {
      test::PrintFixture f;
      test::special_transactions(f.store);
      f.block.COUNTRY_CODE = c.country;
      f.gst_number = "R123456789";
      f.receipt.PRINT_FRENCH = f.invoice.PRINT_FRENCH = c.french;
      f.write(&f.receipt, &f.invoice);
      const std::vector<std::string> lines = printed_lines(f.print("101", offset));
      const std::string what = std::string(c.french) + c.country + std::to_string(offset);
      size_t rule = 0;
      while (rule < lines.size() && !rtrim_text(lines[rule]).ends_with("----------")) ++rule;
      ASSERT_LT(rule, lines.size()) << what;
      const size_t column_end = rtrim_text(lines[rule]).size();
      // Seven totals lines, the payment and the balance due, then the
      // general messages.
      ASSERT_LT(rule + 10, lines.size()) << what;
      for (size_t k = rule + 1; k <= rule + 9; ++k) {
        const std::string line = rtrim_text(lines[k]);
        EXPECT_EQ(line.size(), column_end) << what << ": " << line;
      }
      EXPECT_NE(lines[rule + 10].find("THANK YOU"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace orv::reprint
