#include "reprint/print/prepare_and_print.h"

#include <algorithm>

#include "forms/form_layout.h"
#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "reprint/print/print_state.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/line_taxes.h"
#include "shared/basic/print_positions.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/inventory.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv::reprint {

namespace {

// The statements of print preparation.
enum : int {
  kReadCustomerStatement = 51010,
  kReadDetailsStatement = 51020,
  kOpenInventoryStatement = 51030,
  kReadItemStatement = 51040,
  kCloseInventoryStatement = 51050,
  kReadPaymentStatement = 51060,
  kCountCardsStatement = 51070,
  kLoadLayoutStatement = 51080,
  kSpoolFileStatement = 51110,
  kPitchStatement = 51120,
  kEndOfJobStatement = 51130,
  kEndOfJobCloseStatement = 51135,
  kSecondPortStatement = 51140,
  kDamagedAmountStatement = 51150,
};



void put(std::string& image, int pos, std::string_view bytes) {
  image.replace(static_cast<size_t>(pos - 1), bytes.size(), bytes);
}

std::string single_bytes(float v) {
  dos::Record r(4);
  r.set_f32(1, v);
  return r.text(1, 4);
}

void print_image(PrintState& s) {
  using namespace psbdy;
  const dos::Record& h = s.run.header;
  SharedBlock& b = s.block();
  put(s.PRINT_IMAGE, 1, HDR_TRANS_TYPE.get(h));
  put(s.PRINT_IMAGE, 2, HDR_SALESREP.get(h));
  int16_t found = 0, position = 0, record = 0;
  SPIBINRY(1, 3, b.REP_COUNT, HDR_SALESREP.get(h), b.REP_TABLE, found, position, record);
  if (found != 0) put(s.PRINT_IMAGE, 5, "-" + FNPAD(mid_text(b.REP_TABLE[static_cast<size_t>(position)], 4, 25), 25));
  put(s.PRINT_IMAGE, 29, single_bytes(HDR_CITY_TAX_RATE.get(h)));
  put(s.PRINT_IMAGE, 33, single_bytes(HDR_STATE_TAX_RATE.get(h)));
  put(s.PRINT_IMAGE, 244, HDR_STATE_TAX_STATUS.get(h));
  b.ALTERNATE_FLAG = HDR_ALTERNATE.get(h);
}

// The cash customer's typed-in details: only a PSHDR record the file counts
// that names this header as its own.
void cash_customer_details(PrintState& s) {
  using namespace pshdr;
  dos::Record d;
  bool held = false;
  s.run.statements.stmt(kReadDetailsStatement, [&] {
    held = read_cash_customer(s.files(), kPshdrFile, s.run.PSHDR_COUNT, s.run.stopped_removal, s.run.header, s.run.header_record, d);
  });
  if (!held) {
    put(s.PRINT_IMAGE, 37, "CASH  ");
    return;
  }
  put(s.PRINT_IMAGE, 37, FNPAD(PSHDR_CUSTOMER_REF.get(d), 6) + " " + FNPAD(PSHDR_NAME.get(d), 23) + std::string(7, ' '));
  put(s.PRINT_IMAGE, 74, FNPAD(PSHDR_NAME.get(d), 23) + std::string(7, ' '));
  put(s.PRINT_IMAGE, 104, FNPAD(PSHDR_ADDRESS1.get(d), 24) + std::string(6, ' '));
  put(s.PRINT_IMAGE, 134, FNPAD(PSHDR_ADDRESS2.get(d), 29) + " ");
  // The third address line and the postal code are the current sale's: a
  // reprint found by the look-up leaves them out.
  if (!s.run.look_up) {
    put(s.PRINT_IMAGE, 164, FNPAD(s.block().CASH_CUSTOMER_ADDRESS_3, 30));
    put(s.PRINT_IMAGE, 194, FNPAD(s.block().CASH_CUSTOMER_ZIP, 14));
  }
  put(s.PRINT_IMAGE, 208, FNPAD(PSHDR_PHONE.get(d), 14));
  put(s.PRINT_IMAGE, 236, FNPAD(PSHDR_TAX_STATUS.get(d), 8));
}

void customer(PrintState& s) {
  using namespace psbdy;
  const dos::Record& h = s.run.header;
  SharedBlock& b = s.block();
  b.CUSTOMER_RECORD = 0;
  if (HDR_TRANS_TYPE.get(h) == "X") return;
  const std::string code = HDR_CUSTOMER.get(h);
  if (code != kCashCustomer) {
    s.run.statements.stmt(kReadCustomerStatement, [&] {
      dos::Record c;
      const int16_t at = find_master_record(s.files(), kArIndexFile, ARINDEX, kArcustsFile, code, c);
      b.CUSTOMER_RECORD = at;
      if (at <= 0) return;
      s.customer = c;
      put(s.PRINT_IMAGE, 236, arcusts::CUST_CITY_TAX_STATUS.get(c));
      s.CUSTOMER_BALANCE = FNRNDMKD(c.text(294, 8), 2);
    });
    return;
  }
  cash_customer_details(s);
}

void line_images(PrintState& s) {
  using namespace psbdy;
  const int count = s.extent.item_count;
  const std::string loc = inventory_location(s.block(), s.run.header);
  // A damaged code names no file: its lines find no product. A location
  // whose files are not there reads as empty and makes none.
  const bool inventory = location_names_a_file(loc);
  if (inventory)
    s.run.statements.stmt(kOpenInventoryStatement, [&] {
      open_data_file_to_read(s.files(), s.block(), kIndexFile, "INDEX" + loc, INDEX.record_length);
      open_data_file_to_read(s.files(), s.block(), kInventFile, "INVENT" + loc, invent::kRecordLength);
    });
  for (int k = 1; k <= count; ++k) {
    dos::Record item;
    LineImage l;
    s.run.statements.stmt(kReadItemStatement, [&] {
      s.files().get(kPsbdyFile, s.run.header_record + k, item);
      dos::Record product;
      const int16_t at = inventory && s.files().is_open(kIndexFile)
                             ? find_master_record(s.files(), kIndexFile, INDEX, kInventFile, ITEM_PRODUCT.get(item), product)
                             : int16_t{0};
      if (at > 0) {
        l.UNIT_FACTOR = invent::unit_factor(product);
        l.PRODUCT_TAX_CODE = invent::PRODUCT_TAX_CODE.get(product)[0];
        l.SERIAL_CHAIN_HEAD = invent::SERIAL_CHAIN_HEAD.get(product);
      }
      l.product = ITEM_PRODUCT.get(item);
      l.description = ITEM_DESCRIPTION.get(item);
      l.qty = ITEM_QTY.get(item);
      l.price = ITEM_PRICE.get(item);
      l.disc_pct = ITEM_DISC_PCT.get(item);
      l.product_line = ITEM_PRODUCT_LINE.get(item);
      l.unit_cost = ITEM_UNIT_COST.get(item);
      l.state_tax_flag = ITEM_STATE_TAX_FLAG.get(item);
      l.uom = ITEM_UOM.get(item);
      l.invent_rec = at > 0 ? ITEM_INVENT_REC.get(item) : int16_t{0};
      l.multiplier = ITEM_MULTIPLIER.get(item);
      l.show_multiplier = ITEM_SHOW_MULTIPLIER.get(item);
      l.LINE_AMOUNT = static_cast<double>(l.qty) * l.price * (1 - static_cast<double>(l.disc_pct) / 100) *
                      static_cast<double>(l.multiplier) / l.UNIT_FACTOR;
    });
    s.lines.push_back(l);
  }
  if (inventory)
    s.run.statements.stmt(kCloseInventoryStatement, [&] {
      s.files().close(kIndexFile);
      s.files().close(kInventFile);
    });
}

CityTaxStatus city_status(const dos::Record& header) {
  const std::string st = psbdy::HDR_CITY_TAX_STATUS.get(header);
  if (st[0] == 'E') return CityTaxStatus::kExtra;
  if (st[0] == 'I') return CityTaxStatus::kIncluded;
  return CityTaxStatus::kNone;
}

// One pass over the lines: the taxes of each line at amount(line), added up.
template <typename Amount>
void line_pass(PrintState& s, Amount amount, bool add_to_subtotal) {
  const dos::Record& h = s.run.header;
  Totals& t = s.totals;
  const bool on_tax = sysparam::tax_on_tax(s.run.block, psbdy::HDR_DIVISION.view(h), psbdy::HDR_PROFIT_CENTER.view(h));
  const bool firm = s.block().COMPANY_NAME.substr(0, 15) == "QUILLMEREBAXTON";
  for (const LineImage& l : s.lines) {
    const double a = amount(l);
    const LineTaxes x = line_taxes({a, l.PRODUCT_TAX_CODE == 'E' || l.PRODUCT_TAX_CODE == 'I', city_status(h),
                                    psbdy::HDR_CITY_TAX_RATE.get(h), l.state_tax_flag == "E", on_tax,
                                    firm && l.product_line[0] == 'R'});
    t.CITY_TAX += x.city_tax;
    t.INCLUDED_CITY_TAX += x.included_tax;
    t.STATE_TAXABLE += x.state_base;
    t.SPECIAL_LINE_TAXABLE += x.r_base;
    if (add_to_subtotal) t.GROSS_SUBTOTAL += a;
  }
}

void totals(PrintState& s) {
  using namespace psbdy;
  const dos::Record& h = s.run.header;
  Totals& t = s.totals;
  t = Totals{};
  line_pass(s, [](const LineImage& l) { return FNROUND(l.LINE_AMOUNT, 2); }, true);
  const double discount = HDR_DISCOUNT.get(h), restock = HDR_RESTOCK.get(h);
  t.INVOICE_DISCOUNT = HDR_DISCOUNT_IS_PCT.get(h) == "Y" ? FNROUND(discount * t.GROSS_SUBTOTAL / 100, 2) : discount;
  // A percentage restocking charge is taken on the subtotal less the
  // discount in cents, as posting takes it: less the single an amount
  // discount is held in, 10 % of 100.06 less 15.01 would be 8.50 where the
  // ledger has 8.51.
  t.RESTOCK_CHARGE = HDR_RESTOCK_IS_PCT.get(h) == "Y"
                         ? FNROUND((t.GROSS_SUBTOTAL - FNROUND(t.INVOICE_DISCOUNT, 2)) * restock / 100, 2)
                         : restock;
  const double d = t.INVOICE_DISCOUNT + t.RESTOCK_CHARGE;
  const double ratio = t.GROSS_SUBTOTAL != 0 ? d / t.GROSS_SUBTOTAL : 0;
  t.NET_SUBTOTAL = t.GROSS_SUBTOTAL;
  if (at_least_a_cent(d)) {
    t.CITY_TAX = t.INCLUDED_CITY_TAX = t.STATE_TAXABLE = t.SPECIAL_LINE_TAXABLE = t.STATE_TAX = 0;
    line_pass(s, [ratio](const LineImage& l) { return FNROUND((1 - ratio) * FNROUND(l.LINE_AMOUNT, 2), 2); }, false);
    t.NET_SUBTOTAL = t.GROSS_SUBTOTAL - d;
  }
  if (HDR_STATE_TAX_STATUS.get(h)[0] == 'E')
    t.STATE_TAX = state_tax(HDR_STATE_TAX_RATE.get(h), t.STATE_TAXABLE, t.SPECIAL_LINE_TAXABLE);
  t.CITY_TAX = FNROUND(t.CITY_TAX, 2);
  t.INVOICE_TOTAL = t.NET_SUBTOTAL + t.STATE_TAX + t.CITY_TAX;
}

// True when every amount the copy prints is a number: an amount whose bytes
// are no number (NaN, infinite) could not be printed.
bool amounts_are_numbers(const PrintState& s) {
  double damage = 0;  // each figure times 0: 0 unless one is not a number
  const auto note = [&](double figure) { damage += figure * 0; };
  for (const LineImage& l : s.lines)
    for (const double figure : {double{l.qty}, l.price, double{l.disc_pct}, l.LINE_AMOUNT, double{l.multiplier}}) note(figure);
  const Totals& t = s.totals;
  for (const double figure : {t.GROSS_SUBTOTAL, t.INVOICE_DISCOUNT, t.RESTOCK_CHARGE, t.NET_SUBTOTAL, t.CITY_TAX,
                              t.INCLUDED_CITY_TAX, t.STATE_TAX, t.INVOICE_TOTAL, t.TOTAL_PAID, s.CUSTOMER_BALANCE,
                              double{psbdy::HDR_DISCOUNT.get(s.run.header)}, double{psbdy::HDR_RESTOCK.get(s.run.header)}})
    note(figure);
  for (const PaymentImage& p : s.payments)
    for (const double figure : {p.amount, p.change, basic_val(p.expiry), basic_val(p.auth_no)}) note(figure);
  return damage == 0;
}

void payment_images(PrintState& s) {
  using namespace psbdy;
  const int items = s.extent.item_count;
  const int count = s.extent.payment_count;
  for (int j = 1; j <= count; ++j) {
    PaymentImage p;
    s.run.statements.stmt(kReadPaymentStatement, [&] {
      dos::Record pay;
      s.files().get(kPsbdyFile, s.run.header_record + items + j, pay);
      p.tender = pay_tender(pay);
      p.amount = PAY_AMOUNT.get(pay);
      p.change = PAY_CHANGE.get(pay);
      p.reference = PAY_REFERENCE.get(pay);
      p.expiry = PAY_EXPIRY.get(pay);
      p.auth_no = PAY_AUTH_NO.get(pay);
    });
    s.payments.push_back(p);
    s.totals.TOTAL_PAID += FNROUND(p.amount, 2);
  }
}

std::string status_word(PrintState& s, std::string text, bool city) {
  text = ucase_text(trim_text(text));
  if (text == "E" || text == "EXTRA") text = s.french ? "SUPPL" : s.message(7);
  else if (city && (text == "I" || text == "INCLUDED")) text = s.french ? "COMPRISE" : s.message(8);
  return FNPAD(text, 8);
}

void status_words(PrintState& s) {
  const bool record = s.block().CUSTOMER_RECORD > 0;
  s.CITY_STATUS_WORD = status_word(s, record ? s.customer.text(217, 8) : s.PRINT_IMAGE.substr(235, 8), true);
  s.STATE_STATUS_WORD = status_word(s, record ? s.customer.text(209, 8) : s.PRINT_IMAGE.substr(243, 8), false);
}

void choose_form(PrintState& s) {
  SharedBlock& b = s.block();
  if (!s.run.look_up) return;
  if (b.FORM_MODE == 3) {
    FieldIo io{s.run.machine.screen, s.run.machine.keys, b, {}};
    s.run.machine.screen.locate(25, 24);
    s.run.machine.screen.print("Print 'R'eceipt or 'I'nvoice?");
    std::string key, answer;
    int16_t exit_keys = 0;
    SPINPUT(io, 25, 54, 1, -1, 0, 0, 0, exit_keys, 1, key, answer);
    b.FORM_OFFSET = static_cast<int16_t>(answer == "I" ? 20 : 0);
  } else {
    b.FORM_OFFSET = static_cast<int16_t>(b.FORM_MODE == 2 ? 20 : 0);
  }
}

std::string le16_text(int16_t v) {
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}
int16_t le16_of(const std::string& t, int at) {
  return static_cast<int16_t>(static_cast<uint8_t>(t[static_cast<size_t>(at)]) |
                              (static_cast<uint8_t>(t[static_cast<size_t>(at) + 1]) << 8));
}

void sort_positions(PrintState& s) {
  const forms::FormLayout& l = s.layout;
  std::vector<std::string> heads(30);
  for (int k = 1; k <= 28; ++k) {
    const forms::HeadingField& f = l.heading[static_cast<size_t>(k - 1)];
    heads[static_cast<size_t>(k)] = le16_text(f.line) + le16_text(f.column) + le16_text(static_cast<int16_t>(k));
  }
  heads[29] = le16_text(l.FIRST_DETAIL_LINE) + le16_text(1) + le16_text(kBodyMarker);
  SPSTHEAP(29, heads);
  for (int k = 1; k <= 29; ++k)
    s.HEADING_ORDER[static_cast<size_t>(k - 1)] = {le16_of(heads[static_cast<size_t>(k)], 0),
                                                   le16_of(heads[static_cast<size_t>(k)], 2),
                                                   le16_of(heads[static_cast<size_t>(k)], 4)};
  auto columns = [](auto& order, auto& by_kind, const auto& fields) {
    std::vector<std::string> e(fields.size() + 1);
    for (size_t k = 1; k <= fields.size(); ++k) {
      e[k] = le16_text(fields[k - 1].column) + le16_text(static_cast<int16_t>(k));
      by_kind[k] = fields[k - 1].column;
    }
    SPSTHEA2(static_cast<int16_t>(fields.size()), e);
    for (size_t k = 1; k <= fields.size(); ++k) order[k - 1] = {le16_of(e[k], 0), le16_of(e[k], 2)};
  };
  columns(s.DETAIL_ORDER, s.DETAIL_COLUMN, l.detail);
  columns(s.PAYMENT_ORDER, s.PAYMENT_COLUMN, l.payment);
  for (int n = 1; n <= 4; ++n) {
    const forms::HeadingField& f = l.heading[static_cast<size_t>(n + 2)];
    s.TOP_LINE[static_cast<size_t>(n)] = (f.line == 0 || f.column == 0) && !trim_text(l.HEADER_LINE[static_cast<size_t>(n - 1)]).empty();
  }
  s.QTY_AT_SIGN = false;
  if (s.block().FORM_OFFSET == 0) {
    int16_t previous_kind = 0, previous_column = 0;
    for (const ColumnEntry& e : s.DETAIL_ORDER) {
      if (e.column <= 0) continue;
      if (e.kind == 4 && previous_kind == 3 && e.column - previous_column > 6) s.QTY_AT_SIGN = true;
      previous_kind = e.kind;
      previous_column = e.column;
    }
  }
}

// Reads the form's layout; false (nothing to print) for an offset that is
// neither the receipt's nor the invoice's.
bool load_layout(PrintState& s) {
  const int16_t offset = s.block().FORM_OFFSET;
  if (offset != sysparam::kReceiptLayoutBase && offset != sysparam::kInvoiceLayoutBase) {
    dos::Screen& screen = s.run.machine.screen;
    screen.locate(24, 1);
    screen.print(std::string(79, ' '));
    screen.locate(24, 1);
    screen.print(FNCENTRE(s.block(), screen, "No receipt or invoice form to print."));
    screen.color(s.block().COLOUR_NORMAL);
    return false;
  }
  s.layout = forms::empty_layout(offset == 0 ? forms::Form::kReceipt : forms::Form::kInvoice, "", "");
  s.layout.COPIES = 0;  // an empty file sets up nothing, not even one copy
  forms::load_form_layout(s.run.statements, s.files(), s.block(), kSysparamFile, s.layout);
  s.french = s.layout.PRINT_FRENCH == "Y";
  sort_positions(s);
  return true;
}

void count_cards(PrintState& s) {
  s.run.statements.stmt(kCountCardsStatement, [&] {
    open_data_file_to_read(s.files(), s.block(), kPsccFile, "PSCC", pscc::kRecordLength);
    s.card_count = static_cast<int>(pscc::list_tenders(s.files(), kPsccFile, pscc::MerchantTest::kFirstTwo).size());
    s.files().close(kPsccFile);
  });
}

void clear_row(dos::Screen& screen, int row) {
  screen.locate(row, 1);
  screen.print(std::string(79, ' '));
}

void open_printer(PrintState& s) {
  SharedBlock& b = s.block();
  dos::Screen& screen = s.run.machine.screen;
  clear_row(screen, 24);
  SPSPOOL(s.run.output, 0, 0, -1);
  int16_t form_no = b.FORM_OFFSET == 20 ? FORM_POS_INVOICES : FORM_POS_RECEIPTS;
  SPREADY(s.run.output, 0, s.layout.AUTO_PRINT == "Y" ? READY_NO_PROMPT : int16_t{-1}, form_no, 24);
  clear_row(screen, 25);
  if (b.PRINTER_TYPE == 3 || b.PRINTER_TYPE == 6 || b.PRINTER_TYPE == 11 || b.PRINTER_TYPE == 12)
    s.PAGE_WIDTH = {40, 40, 40};
  else if (b.PRINTER_TYPE == 4)
    s.PAGE_WIDTH = {24, 24, 24};
  if (b.PRINTER_TYPE == 4 && printer_bytes_wanted(s))
    s.run.statements.stmt(kSpoolFileStatement, [&] {
      s.files().close(kOutputFile);
      s.files().open(kOutputFile, "SANYO.LX", dos::FileMode::kOutput);
    });
  const int cpi = s.layout.FORM_CPI;
  s.run.statements.stmt(kPitchStatement, [&] {
    s.files().print(kOutputFile, cpi == 12 ? b.PITCH12_ON : cpi == 17 ? b.CONDENSED_ON : b.PITCH12_OFF);
  });
  // Nothing but control strings stands on the line yet (the printer's
  // opening and the pitch): the first line's fields count from column 1.
  s.CONTROL_COLUMNS = s.files().column(kOutputFile) - 1;
  clear_row(screen, 24);
  screen.locate(24, 1);
  screen.print(FNCENTRE(b, screen, s.message(9)));
  screen.color(b.COLOUR_NORMAL);
}

// On roll paper, a cash sale with no name typed moves the body up to the
// line after the customer name's position and prints no customer field.
void roll_paper_skip(PrintState& s) {
  s.CUSTOMER_SKIP_LINE = 0;
  if (s.layout.FORM_LINES != 0 || s.block().CUSTOMER_RECORD != 0 || !is_blank(s.PRINT_IMAGE.substr(73, 30))) return;
  size_t marker = 0;
  while (marker < s.HEADING_ORDER.size() && s.HEADING_ORDER[marker].field != kBodyMarker) ++marker;
  for (size_t k = marker; k-- > 0;) {
    const HeadingEntry& e = s.HEADING_ORDER[k];
    if (e.field >= 15 && e.field <= 24 && e.field != 16) continue;
    if (e.field == 16) s.CUSTOMER_SKIP_LINE = static_cast<int16_t>(e.line + 1);
    break;
  }
  if (s.CUSTOMER_SKIP_LINE > 0 && marker < s.HEADING_ORDER.size())
    s.HEADING_ORDER[marker] = {s.CUSTOMER_SKIP_LINE, 1, kBodyMarker};
}

void end_of_job(PrintState& s) {
  SharedBlock& b = s.block();
  // Each print is a statement of its own, so a printer that refuses one and
  // is waited for gets that one again, not the ones that went through.
  s.run.statements.stmt(kEndOfJobStatement, [&] { s.files().print(kOutputFile, b.PITCH12_OFF); });
  if (b.PRINTER_TYPE == 11 && b.PRINTER_PORT.substr(0, 3) != "COM" && printer_bytes_wanted(s))
    for (int i = 0; i < 300; ++i)
      s.run.statements.stmt(kEndOfJobStatement, [&] { s.files().print(kOutputFile, std::string(1, '\0')); });
  if (b.PRINTER_TYPE != 4 || !printer_bytes_wanted(s)) {
    // The copy goes to the printer here, under a statement, so that a printer
    // that refuses it is answered by the handler rather than ending TOVY at
    // the files' closing.
    close_print_job(s.run.statements, s.files(), kEndOfJobCloseStatement, kOutputFile);
    return;
  }
  // The spool file goes to the printer a line at a time, each line a
  // statement of its own: a printer waited for gets the line it refused,
  // and the lines before it only once.
  bool spooled = false;
  s.run.statements.stmt(kSecondPortStatement, [&] {
    if (s.files().is_open(kOutputFile)) s.files().close(kOutputFile);
    s.files().open(kOutputFile, "SANYO.LX", dos::FileMode::kInput);
    spooled = s.files().lof(kOutputFile) > 0;
  });
  if (spooled) {
    s.run.statements.stmt(kSecondPortStatement, [&] {
      if (s.files().is_open(kSecondPortFile)) s.files().close(kSecondPortFile);
      s.files().open(kSecondPortFile, "LPT2:", dos::FileMode::kOutput);
      // A printer port, like the job's own: no line end of its own after
      // 80 columns, so no spooled line is broken in two.
      s.files().set_width(kSecondPortFile, 255);
    });
    for (;;) {
      std::string line;
      bool more = false;
      s.run.statements.stmt(kSecondPortStatement, [&] {
        more = !s.files().eof(kOutputFile);
        if (more) line = "\x81\x82" + s.files().line_input(kOutputFile);
      });
      if (!more) break;
      s.run.statements.stmt(kSecondPortStatement, [&] { s.files().print_line(kSecondPortFile, line); });
    }
    // A close the printer refuses stays refused, as the job's own does.
    close_print_job(s.run.statements, s.files(), kSecondPortStatement, kSecondPortFile);
  }
  s.run.statements.stmt(kSecondPortStatement, [&] { s.files().close(kOutputFile); });
}

}  // namespace

const std::string& PrintState::message(int k) const {
  static const std::string none;
  return k >= 0 && static_cast<size_t>(k) < run.messages.size() ? run.messages[static_cast<size_t>(k)] : none;
}

int16_t PrintState::body_marker_line() const {
  for (const HeadingEntry& e : HEADING_ORDER)
    if (e.field == kBodyMarker) return e.line;
  return 0;
}

void prepare_and_print(PrintRun& run) {
  if (psbdy::RECORD_KIND.get(run.header) != "H") return;
  PrintState s(run);
  // The transaction's items and payments as the walk takes them: every one
  // the file holds, none past its data records.
  run.statements.stmt(kReadItemStatement, [&] {
    s.extent = transaction_extent(run.header, run.header_record,
                                  read_body_control(run.machine.files, kPsbdyFile).last_record());
  });
  s.type = psbdy::HDR_TRANS_TYPE.get(run.header)[0];
  print_image(s);
  customer(s);
  line_images(s);
  totals(s);
  payment_images(s);
  // A transaction holding an amount that is no number is reported before
  // anything of it is printed, and not printed.
  if (!amounts_are_numbers(s)) {
    std::string_view number = psbdy::HDR_INVOICE_NO.view(run.header);
    FieldIo io{s.run.machine.screen, s.run.machine.keys, s.block(), {}};
    SPSPACE(io, unprintable_invoice_report(kDamagedAmountStatement, number), 24, s.block().COLOUR_MESSAGE);
    return;
  }
  count_cards(s);
  choose_form(s);
  if (!load_layout(s)) return;
  status_words(s);
  open_printer(s);
  roll_paper_skip(s);
  for (int copy = 1; copy <= s.layout.COPIES; ++copy) print_copy(s);
  end_of_job(s);
}

}  // namespace orv::reprint
