// The print tests' store and printing program: a fixture store with the
// standard receipt and invoice layouts of FARN's resource, TOVY's messages
// from its resource, a long shared block as the sale screen leaves it, and a
// printer on LPT1 of the test machine. Header-only.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "forms/standard_layout.h"
#include "platform/file_table.h"
#include "platform/statement.h"
#include "printing/printer.h"
#include "reprint/print/prepare_and_print.h"
#include "reprint/print/serial_grid.h"
#include "shared/block/shared_block.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "utilities/text_resource.h"

namespace orv::reprint::test {

// The amount at the end of the first printed line holding label, from line
// `from` on; from comes back as the line after it (the end when none holds
// it, and the amount is then NaN). The last word of the line is read, its
// commas and a "cr" dropped.
inline double amount_after(const std::vector<std::string>& lines, const std::string& label, size_t& from) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(label) == std::string::npos) continue;
    std::string word = lines[i].substr(lines[i].find_last_of(' ') + 1);
    if (word.ends_with("cr")) word.resize(word.size() - 2);
    word.erase(std::remove(word.begin(), word.end(), ','), word.end());
    if (word.size() < 4 || word[word.size() - 3] != '.') continue;
    from = i + 1;
    return std::stod(word);
  }
  from = lines.size();
  return std::nan("");
}

// The charge customer C00003, Lakeside Marina, with its address, telephone
// and fax, billed to itself and owing 250.00.
inline void charge_customer(orv::test::StoreBuilder& store) {
  dos::Record& c = store.customer("C00003", "Lakeside Marina");
  arcusts::CUSTOMER_ADDRESS_1.set(c, "12 Pier Road");
  arcusts::CUSTOMER_ADDRESS_2.set(c, "Suite 4");
  arcusts::CUSTOMER_ADDRESS_3.set(c, "Portsmouth");
  arcusts::CUSTOMER_POSTAL_CODE.set(c, "03801");
  arcusts::CUSTOMER_PHONE.set(c, "603-555-0142");
  arcusts::CUSTOMER_FAX.set(c, "603-555-0143");
  arcusts::BILL_TO_CODE.set(c, "C00003");
  arcusts::ACCOUNT_BALANCE.set(c, 250.00);
}

// Transactions that show the totals and payments: a discount with a
// restocking charge and both taxes (101), included city tax under a profit
// centre without and with SALE_CENTER_FLAG (102, 103), cash in the second
// currency with change (104), a charge customer paying part (105), a long
// invoice of 180 lines (106), item discounts, a multiplier, a free and an
// included line (107).
inline void special_transactions(orv::test::StoreBuilder& store) {
  using namespace psbdy;
  auto taxed = [](orv::test::Transaction& t, const char* city, float city_rate, const char* state, float state_rate) {
    HDR_CITY_TAX_STATUS.set(t.header, city);
    HDR_CITY_TAX_RATE.set(t.header, city_rate);
    HDR_STATE_TAX_STATUS.set(t.header, state);
    HDR_STATE_TAX_RATE.set(t.header, state_rate);
  };
  orv::test::Transaction& d = store.transaction('S', "101", "961210");
  taxed(d, "E", 7, "Extra", 6);
  HDR_DISCOUNT.set(d.header, 10);
  HDR_DISCOUNT_IS_PCT.set(d.header, "Y");
  HDR_RESTOCK.set(d.header, 5);
  HDR_RESTOCK_IS_PCT.set(d.header, "Y");
  ITEM_STATE_TAX_FLAG.set(d.item("WIDGET", "Widget, blue", 6, 10.00), "E");
  ITEM_STATE_TAX_FLAG.set(d.item("GADGET", "Gadget, large", 1, 40.00), "E");
  d.payment(TENDER_CODE::CASH, 93.44);
  for (const char* pc : {"AA", "BB"}) {
    orv::test::Transaction& t = store.transaction('S', pc[0] == 'A' ? "102" : "103", "961210");
    taxed(t, "I", 7, "E", 6);
    HDR_PROFIT_CENTER.set(t.header, pc);
    ITEM_STATE_TAX_FLAG.set(t.item("WIDGET", "Widget, blue", 1, 107.00), "E");
    t.payment(TENDER_CODE::CASH, pc[0] == 'A' ? 113.00 : 113.42);
  }
  orv::test::Transaction& cdn = store.transaction('S', "104", "961211");
  cdn.item("GADGET", "Gadget, large", 1, 15.00);
  dos::Record& cash = cdn.payment(TENDER_CODE::CASH, 15.00);
  PAY_CHANGE.set(cash, 5.00);
  PAY_EXPIRY.set(cash, "27.40");
  PAY_AUTH_NO.set(cash, "6.85");
  charge_customer(store);
  orv::test::Transaction& part = store.transaction('S', "105", "961211");
  HDR_CUSTOMER.set(part.header, "C00003");
  part.item("WIDGET", "Widget, blue", 3, 9.99);
  part.payment(TENDER_CODE::CHEQUE, 10.00);
  orv::test::Transaction& disc = store.transaction('S', "107", "961212");
  ITEM_DISC_PCT.set(disc.item("WIDGET", "Widget, blue", 4, 12.50), 20);
  dos::Record& boxed = disc.item("GADGET", "Gadget, large", 2, 3.00);
  ITEM_MULTIPLIER.set(boxed, 12);
  ITEM_SHOW_MULTIPLIER.set(boxed, "Y");
  ITEM_DISC_PCT.set(disc.item("NON", "Loan tool", 1, 30.00), 100);
  disc.item("NON", "Service call", 1, 0);
  disc.payment(TENDER_CODE::CASH, 112.00);
  orv::test::Transaction& long_one = store.transaction('S', "106", "961212");
  for (int k = 1; k <= 180; ++k) long_one.item("WIDGET", "Widget " + std::to_string(k), 1, 1.00);
  long_one.payment(TENDER_CODE::CASH, 180.00);
}

class PrintFixture {
 public:
  // With standard = false the store starts empty, for a test that fills it.
  explicit PrintFixture(bool standard = true) {
    if (standard) orv::test::standard_store(store);
    const TextResource farn = orv::test::program_resource(m.folder, m.files, "FARN", 96, {"MESS", "HEAD", "DET", "P40"});
    const std::vector<std::string> farn_messages = farn.messages();
    receipt = forms::load_standard_layout(farn, farn_messages, forms::Form::kReceipt);
    invoice = forms::load_standard_layout(farn, farn_messages, forms::Form::kInvoice);
    forty = receipt;
    forms::apply_forty_column_layout(farn, forty);
    m.files.close(96);
    messages = orv::test::program_resource(m.folder, m.files, "TOVY", 98, {"MESS"}).messages();
    block = default_short_block();
    block.COMPANY_NAME = "HARBOUR HARDWARE";
    block.DIVISION_CODE = "01";
    block.DIVISION_NAME = "Main Street Store";
    block.USER_NAME = "Jane Smith";
    block.COUNTRY_CODE = "U";
    const std::vector<std::string> tenders = {"", "CASH", "CHEQUE", "VISA", "MasterCard", "GIFT CERTIFICATE",
                                              "CREDIT NOTE", "COUPON"};
    for (size_t i = 1; i < tenders.size(); ++i) block.TENDER_TABLE[i] = tenders[i];
    block.TENDER_COUNT = static_cast<int16_t>(tenders.size() - 1);
    block.REP_TABLE[1] = "R01Ann Rivers" + std::string(15, ' ') + std::string(2, '\0');
    block.REP_TABLE[2] = "R02Carl Stone" + std::string(15, ' ') + std::string(2, '\0');
    block.REP_COUNT = 2;
    printer_type(5);
    for (forms::FormLayout* l : {&receipt, &invoice, &forty}) l->AUTO_PRINT = "Y";
  }

  // The printer of the receipt and invoice forms, on LPT1 or another port
  // of the port list (1-4 LPT1-LPT4, 5-8 COM1-COM4, 9-12 the spool ports,
  // which print on LPT1).
  void printer_type(int type, int port = 1) {
    for (int16_t form : {FORM_POS_RECEIPTS, FORM_POS_INVOICES})
      set_form_printer(block, form, {static_cast<int16_t>(type), static_cast<int16_t>(port)});
    device = port > 8 ? "LPT1" : (port <= 4 ? "LPT" : "COM") + std::to_string(port <= 4 ? port : port - 4);
  }

  // Writes the store with the given layouts (base 0 receipt, 20 invoice).
  void write(const forms::FormLayout* receipt_layout, const forms::FormLayout* invoice_layout) {
    if (receipt_layout) store.form_layout(0, forms::layout_records(*receipt_layout));
    if (invoice_layout) store.form_layout(20, forms::layout_records(*invoice_layout));
    store.write(m.files);
    m.files.open(kSysparamFile, "SYSPARAM.RND", dos::FileMode::kRandom, 73);
    sysparam::load_division_table(m.files, kSysparamFile, block);
    m.files.close(kSysparamFile);
    open_driver_files();
  }

  void open_driver_files() {
    for (auto [n, name] : {std::pair{kPsbdyFile, "PSBDY"}, {kPshdrFile, "PSHDR"}, {kArIndexFile, "ARINDEX"},
                           {kArcustsFile, "ARCUSTS"}}) {
      if (m.files.is_open(n)) m.files.close(n);
      const int length = n == kArIndexFile ? 8 : n == kArcustsFile ? 350 : 128;
      m.files.open(n, std::string(name) + ".RND", dos::FileMode::kRandom, length);
    }
  }

  // The header record of the stored transaction with this invoice number.
  int32_t record_of(const std::string& invoice_no) {
    dos::Record r;
    const int64_t n = m.files.lof(kPsbdyFile) / 128;
    for (int32_t i = 2; i <= n; ++i) {
      m.files.get(kPsbdyFile, i, r);
      if (psbdy::RECORD_KIND.get(r) == "H" && psbdy::HDR_INVOICE_NO.get(r) == invoice_number_form(invoice_no)) return i;
    }
    return 0;
  }

  // Prints the transaction of PSBDY record `record` on form offset; returns
  // what the printer's port received in this print.
  std::string print_record(int32_t record, int16_t form_offset, bool look_up = false) {
    block.FORM_OFFSET = form_offset;
    PrintRun run(output, messages);
    run.header_record = record;
    run.look_up = look_up;
    run.GST_NUMBER = gst_number;
    run.PSHDR_COUNT = static_cast<int16_t>(m.files.lof(kPshdrFile) / 128 - 1);
    m.files.get(kPsbdyFile, record, run.header);
    if (matrix) start_serial_grid(run);
    const size_t before = m.devices.bytes(device).size();
    prepare_and_print(run);
    if (m.files.is_open(kOutputFile)) m.files.close(kOutputFile);
    if (m.files.is_open(kInserialFile)) m.files.close(kInserialFile);
    return m.devices.bytes(device).substr(before);
  }
  std::string print(const std::string& invoice_no, int16_t form_offset, bool look_up = false) {
    return print_record(record_of(invoice_no), form_offset, look_up);
  }

  orv::test::TestMachine m;
  orv::test::StoreBuilder store;
  forms::FormLayout receipt, invoice, forty;
  std::vector<std::string> messages;
  SharedBlock block;
  dos::Statements statements;
  std::string gst_number = std::string(10, ' ');
  bool matrix = false;
  std::string device = "LPT1";  // the port of the forms' printer
  FieldIo io{m.screen, m.keys, block, {}};
  PrintOutput output{m.machine, io, statements, BlockForm::kLong};
};

// The program's handler as a printer out of paper and waited for sees it:
// the statement that failed is tried again, as Y at the question does; any
// other failure ends the print.
class WaitingHandler : public dos::ErrorHandler {
 public:
  dos::Resume on_error(const dos::Error& error, int statement) override {
    if (error.number() != dos::kOutOfPaper) throw dos::ProgramFailure(error.number(), statement, error.what());
    ++refused;
    return dos::Resume::kRetry;
  }
  int refused = 0;
};

}  // namespace orv::reprint::test
