#include "reports/hulv/hulv_report.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/basic/formula.h"
#include "shared/basic/line_taxes.h"
#include "shared/basic/print_template.h"
#include "shared/entry/file_closing.h"
#include "shared/index/data_files.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"

namespace orv {

using namespace psbdy;

namespace {

constexpr char kEsc = '\x1b';
constexpr int kPaymentLines = 8;  // the title, five payments, their total, the charge

char first_char(std::string_view text) { return text.empty() ? ' ' : text[0]; }

std::string number_text(double value, bool single, bool sign_blank) {
  std::string text = single ? str_single(static_cast<float>(value)) : str_double(value);
  if (!sign_blank && !text.empty() && text[0] == ' ') text.erase(0, 1);
  return text;
}

int decimals_of(const std::string& text) {
  const size_t point = text.find('.');
  if (point == std::string::npos || text.find_first_of("ED") != std::string::npos) return 0;
  return static_cast<int>(text.size() - point - 1);
}

// Every amount is rounded to cents before its template.
std::string money(std::string_view print_template, double amount) {
  return print_using(print_template, {FNROUND(amount, 2)});
}

}  // namespace

std::string fitted_number(double value, int width, bool single, bool sign_blank) {
  std::string text = number_text(value, single, sign_blank);
  for (int d = decimals_of(text) - 1; static_cast<int>(text.size()) > width && d >= 0; --d)
    text = number_text(FNROUND(value, d), single, sign_blank);
  return static_cast<int>(text.size()) >= width ? text : FNRJUST(text, width);
}

HulvReport::HulvReport(PrintOutput& out, SelectionHost host, const ReportSelection& selection,
                       const TenderList& tenders, const HulvChoice& choice, HulvTotals& totals)
    : out_(out), block_(out.block), host_(std::move(host)), selection_(selection), tenders_(tenders),
      choice_(choice), totals_(totals), line_(out.machine.files, out.statements, kHulvPrintStatement),
      summary_(choice.REPORT_TYPE == 2), by_cashier_(!is_blank(selection.REPORT_CASHIER)),
      by_rep_(!is_blank(selection.REPORT_REP)), payment_(kTransactionRecordLength),
      master_(invent::kRecordLength), details_(kTransactionRecordLength),
      products_(out.machine.files, kProductIndexFile, selection.RUN_A_COUNT, selection.RUN_B_COUNT) {}

void HulvReport::run() {
  prepare();
  // The report goes out whole, in one piece once it is complete: what the
  // scan prints waits while it runs, and a transaction it cannot print
  // leaves nothing of the report on paper (a stop by Esc sends what was
  // printed).
  line_.hold();
  scan();
  if (totals_.INVOICE_DAMAGED) line_.drop_held();
  if (!totals_.REPORT_CANCELLED && !totals_.INVOICE_DAMAGED && !totals_.FIRST_PAGE) {
    print_end();
  } else if (condensed_sent_ && !totals_.INVOICE_DAMAGED) {
    line_.print_text(block_.CONDENSED_OFF);
  }
  line_.send_held();
  SPSPOOL(out_, 1, block_.SPOOL_ARGUMENT, 0);
  SPCLOSE(out_.machine.files, block_);
  out_.machine.screen.locate(24, 1);
  out_.machine.screen.print(std::string(24, ' '));
}

void HulvReport::prepare() {
  PAGE_NUMBER = 0;
  PAGE_LINE = 0;
  company_ = rtrim_text(block_.COMPANY_NAME);
  division_text_ = FNRJUST(rtrim_text(selection_.REPORT_DIVISION), 3);
  cashier_text_ = selection_.REPORT_CASHIER_NAME.empty() ? host_.message(24) : selection_.REPORT_CASHIER_NAME;
  rep_text_ = is_blank(selection_.REPORT_REP) ? host_.message(24) : selection_.REPORT_REP;
  if (choice_.REPORT_TYPE == 3 || choice_.REPORT_TYPE == 5) {
    SPREPDAT(selection_.REPORT_START_DATE, start_long_);
    SPREPDAT(selection_.REPORT_END_DATE, end_long_);
  }
  restock_company_ = block_.COMPANY_NAME.substr(0, 15) == "QUILLMEREBAXTON";
  clerk_keys_.assign(1, "");
  for (size_t k = 1; k < selection_.CLERK_LIST.size(); ++k)
    clerk_keys_.push_back(clerk_key(mid_text(selection_.CLERK_LIST[k], 1, 12), selection_.password_key()));

  SPSPOOL(out_, 1, block_.SPOOL_ARGUMENT, -1);
  int16_t form = -1;
  SPREADY(out_, 1, -1, form, 23);
  line_.job_opened();

  dos::Screen& screen = out_.machine.screen;
  screen.locate(23, 23);
  screen.print(host_.message(39) + print_using("[######]", {choice_.BODY_RECORD_COUNT + 1}));
  screen.locate(24, 1);
  screen.print(FNCENTRE(block_, screen, host_.message(40)));
  screen.color(block_.COLOUR_NORMAL);
  totals_ = HulvTotals{};
}

// From header to header by the counts: a payment record whose first byte
// happens to be "H" is never taken for a transaction. A record that is no
// header (outside any transaction) is passed over alone. A header that
// counts more items than follow it ends where its items end: the record
// there, which may be the next transaction's header, is met by the walk.
void HulvReport::scan() {
  const int32_t last_record = choice_.BODY_RECORD_COUNT + 1;
  dos::Record record;
  std::string key;  // each poll's answer
  for (int32_t r = 2; r <= last_record;) {
    show_record_number(r);
    read(kHulvReadTransactionStatement, r, record);
    out_.machine.keys.poll(key);
    if (key.size() == 1 && key[0] == kEsc) {
      totals_.REPORT_CANCELLED = true;
      return;
    }
    if (RECORD_KIND.view(record) != "H") {
      ++r;
      continue;
    }
    const TransactionExtent extent = transaction_extent(record, r, last_record);
    int items = 0;
    if (picked(record)) {
      if (!process(record, extent)) return;
      items = static_cast<int>(w_.read_lines);
    } else {
      items = items_held(extent);
    }
    r = items < extent.item_count ? extent.first_item() + items : extent.next_record();
  }
}

int HulvReport::items_held(const TransactionExtent& extent) {
  for (int k = 0; k < extent.item_count; ++k) {
    read(kHulvReadLineStatement, extent.first_item() + k, payment_);
    if (RECORD_KIND.view(payment_) != "B") return k;
  }
  return extent.item_count;
}

void HulvReport::show_record_number(int32_t record) {
  out_.machine.screen.locate(23, 39);
  record_number_.clear();
  append_using(record_number_, "######", {record});
  out_.machine.screen.print(record_number_);
}

void HulvReport::read(int statement, int64_t record, dos::Record& into) {
  host_.stmt(statement, [&] { out_.machine.files.get(kTransactionFile, record, into); });
}

bool HulvReport::picked(const dos::Record& header) const {
  if (RECORD_KIND.view(header) != "H" || HDR_DIVISION.view(header) != selection_.REPORT_DIVISION) return false;
  const int type_no = choice_.REPORT_TYPE;
  const bool alternate = HDR_ALTERNATE.view(header) == "Y";
  if (!((choice_.LAYAWAY_REPORT && !alternate) || (choice_.RENTAL_REPORT && alternate) || type_no > 3)) return false;
  const char type = first_char(HDR_TRANS_TYPE.view(header));
  if (type_no <= 2) {
    if (type != TRANSACTION_TYPE::LAYAWAY || HDR_OUTSTANDING.view(header) != "Y") return false;
  } else if (type_no == 3) {
    if (type != TRANSACTION_TYPE::CANCELLATION && type != TRANSACTION_TYPE::LAYAWAY && type != TRANSACTION_TYPE::PICK_UP)
      return false;
  }
  if (type_no == 3 || type_no == 5) {
    const std::string_view date = HDR_DATE.view(header);
    if (date < selection_.REPORT_START_DATE || date > selection_.REPORT_END_DATE) return false;
  }
  if (by_cashier_ &&
      clerk_key(HDR_CLERK_PASSWORD.view(header), selection_.password_key()) != selection_.REPORT_CASHIER)
    return false;
  return !by_rep_ || HDR_SALESREP.view(header) == selection_.REPORT_REP;
}

std::string HulvReport::cashier_name(const dos::Record& header) const {
  if (!selection_.REPORT_CASHIER_NAME.empty()) return selection_.REPORT_CASHIER_NAME;
  const std::string key = clerk_key(HDR_CLERK_PASSWORD.view(header), selection_.password_key());
  if (key.empty()) return "";
  for (size_t k = 1; k < clerk_keys_.size(); ++k)
    if (clerk_keys_[k] == key) return selection_.CLERK_LIST[k].size() > 12 ? selection_.CLERK_LIST[k].substr(12) : "";
  return "";
}

std::string HulvReport::type_label(char type, bool alternate, int32_t link, std::string_view customer) const {
  int k = 0;
  switch (type) {
    case TRANSACTION_TYPE::SALE: k = customer == kCashCustomer ? 41 : 42; break;
    case TRANSACTION_TYPE::RETURN: k = 43; break;
    case TRANSACTION_TYPE::PICK_UP: k = alternate ? 44 : 45; break;
    case TRANSACTION_TYPE::LAYAWAY: k = link > 0 && choice_.REPORT_TYPE > 2 ? 46 : alternate ? 47 : 48; break;
    case TRANSACTION_TYPE::CANCELLATION: k = alternate ? 50 : 49; break;
    case TRANSACTION_TYPE::GIFT_CERTIFICATE: k = 51; break;
    case TRANSACTION_TYPE::EXPENSE: k = 52; break;
    default: break;
  }
  return FNPAD(k == 0 ? std::string_view() : std::string_view(host_.message(k)), 8);
}

void HulvReport::look_up_product(std::string_view product, char& tax_code, double& unit_factor) {
  look_up_report_product(host_, kHulvReadProductStatement, out_.machine.files, products_, master_, product, tax_code,
                         unit_factor);
}

// The 16 characters after a payment's label: its reference (a card's
// masked but for its last four), or for cash paid in the second currency
// the smaller of the two amounts the till kept, as stored.
std::string HulvReport::payment_text(int code, const dos::Record& payment) const {
  const std::string_view reference = PAY_REFERENCE.view(payment);
  const int cards = tenders_.count() - 6;
  if (code >= TENDER_CODE::FIRST_CARD && code < TENDER_CODE::FIRST_CARD + cards)
    return FNPAD(masked(std::string(reference)), 16);
  if (code != TENDER_CODE::CASH || basic_val(reference) <= 0) return std::string(reference);
  const std::string_view expiry = PAY_EXPIRY.view(payment);
  const std::string text = trim_text(basic_val(expiry) < basic_val(reference) ? expiry : reference);
  return FNPAD("( " + text + (block_.COUNTRY_CODE == "C" ? " U.S.)" : " Cdn)"), 16);
}

bool HulvReport::process(const dos::Record& header, const TransactionExtent& extent) {
  work_out(header, extent);
  if (!figures_are_numbers(header)) {
    totals_.INVOICE_DAMAGED = true;
    totals_.DAMAGED_INVOICE = trim_text(w_.invoice);
    host_.stmt(kHulvDamagedInvoiceStatement, [&] {
      throw dos::Error(dos::kOverflow, unprintable_invoice_report(kHulvDamagedInvoiceStatement, w_.invoice) +
                                           " Its header is record " + std::to_string(extent.header_record) + ".");
    });
    return false;
  }
  ++totals_.picked;
  if (summary_) {
    print_summary_line(header);
  } else {
    fit_on_page((w_.gift_or_expense ? extent.item_count + 10 : extent.item_count == 0 ? 9 : extent.item_count + 9) +
                (payment_lines_.size() > 7 ? 1 : 0));
    print_block(header, extent.item_count);
  }
  const char t = w_.type;
  const bool counted = !(t == TRANSACTION_TYPE::CANCELLATION ||
                         (t == TRANSACTION_TYPE::LAYAWAY && HDR_OUTSTANDING.view(header) != "Y") ||
                         w_.invoice == kVoidInvoice);
  if (counted) {
    totals_.REPORT_TOTAL_INVOICED += w_.sign * w_.total;
    totals_.REPORT_TOTAL_RECEIVED += w_.sign * w_.tendered;
  }
  return true;
}

// Every figure the block or the line prints, and those the totals take.
// The worked figures, and what the block prints as it is stored: the
// header's tax rates and reductions, each line's quantity, price, multiplier
// and discount (a state tax rate that is no number prints in its label even
// where no item is taxed).
bool HulvReport::figures_are_numbers(const dos::Record& header) const {
  const auto number = [](double v) { return std::fabs(v) <= std::numeric_limits<double>::max(); };
  const Worked& w = w_;
  for (const double v : {w.subtotal_before, w.cost, w.city_tax, w.state_tax, w.total, w.tendered, w.balance,
                         double{w.discount}, double{w.restock}, double{HDR_CITY_TAX_RATE.get(header)},
                         double{HDR_STATE_TAX_RATE.get(header)}, double{HDR_DISCOUNT.get(header)},
                         double{HDR_RESTOCK.get(header)}})
    if (!number(v)) return false;
  for (size_t k = 0; k < w.read_lines; ++k) {
    const dos::Record& item = lines_[k].item;
    for (const double v : {lines_[k].amount, lines_[k].cost, double{ITEM_QTY.get(item)}, double{ITEM_PRICE.get(item)},
                           double{ITEM_MULTIPLIER.get(item)}, double{ITEM_DISC_PCT.get(item)}})
      if (!number(v)) return false;
  }
  for (const PaymentLine& p : payment_lines_)
    if (!number(p.amount)) return false;
  return true;
}

void HulvReport::work_out(const dos::Record& header, const TransactionExtent& extent) {
  const SharedBlock& b = block_;
  Worked& w = w_;
  const int32_t r = extent.header_record;
  const char t = first_char(HDR_TRANS_TYPE.view(header));
  w.type = t;
  w.gift_or_expense = t == TRANSACTION_TYPE::GIFT_CERTIFICATE || t == TRANSACTION_TYPE::EXPENSE;
  w.sign = TYPE_SIGN(t);
  w.invoice = FNRJUST(rtrim_text(HDR_INVOICE_NO.view(header)), 6);
  w.customer = t == TRANSACTION_TYPE::EXPENSE ? kCashCustomer : HDR_CUSTOMER.view(header);
  w.cashier = cashier_name(header);
  w.label = type_label(t, HDR_ALTERNATE.view(header) == "Y", HDR_LINK.get(header), w.customer);
  host_.stmt(kHulvReadCashCustomerStatement, [&] {
    w.has_details = read_cash_customer(out_.machine.files, kCashCustomerFile, choice_.PSHDR_COUNT, choice_.stopped_removal,
                                       header, r, details_);
  });
  std::string city_status = rtrim_text(HDR_CITY_TAX_STATUS.view(header));
  if (city_status == "Incl") city_status = "I";
  const std::string state_status = rtrim_text(HDR_STATE_TAX_STATUS.view(header));

  // The item lines: product, amount, cost, taxes. An item record that is
  // not one ends the lines read.
  LineTaxInput rule;
  rule.city = city_status == "E" ? CityTaxStatus::kExtra : city_status == "I" ? CityTaxStatus::kIncluded
                                                                              : CityTaxStatus::kNone;
  rule.city_rate = HDR_CITY_TAX_RATE.get(header);
  rule.tax_on_tax = sysparam::tax_on_tax(b, HDR_DIVISION.view(header), HDR_PROFIT_CENTER.view(header));
  double subtotal = 0, city_tax = 0, state_taxable = 0, restock_lines = 0;
  w.cost = 0;
  w.read_lines = 0;
  for (int k = 1; k <= extent.item_count; ++k) {
    show_record_number(r + k);
    if (lines_.size() == w.read_lines) lines_.emplace_back();
    Line& line = lines_[w.read_lines];
    read(kHulvReadLineStatement, r + k, line.item);
    if (RECORD_KIND.view(line.item) != "B") break;
    char tax_code = 'E';
    double unit_factor = 1;
    look_up_product(ITEM_PRODUCT.view(line.item), tax_code, unit_factor);
    const double qty = ITEM_QTY.get(line.item), multiplier = ITEM_MULTIPLIER.get(line.item);
    line.cost = ITEM_UNIT_COST.get(line.item) * qty * multiplier;
    const double kept = less_percent(ITEM_DISC_PCT.get(line.item));
    line.amount = FNROUND(divided_by(qty * multiplier * kept * ITEM_PRICE.get(line.item), unit_factor), 2);
    rule.amount = line.amount;
    rule.city_taxable = tax_code == 'E' || tax_code == 'I';
    rule.state_taxable = first_char(ITEM_STATE_TAX_FLAG.view(line.item)) == 'E';
    rule.r_line = restock_company_ && first_char(ITEM_PRODUCT_LINE.view(line.item)) == 'R';
    line.taxes = rule;
    const LineTaxes taxes = line_taxes(rule);
    city_tax += taxes.city_tax;
    state_taxable += taxes.state_base;
    restock_lines += taxes.r_base;
    subtotal += line.amount;
    w.cost += line.cost;
    ++w.read_lines;
  }

  w.city_text = city_status == "E"   ? host_.message(55)
                : city_status == "I" ? host_.message(56)
                                     : host_.message(57) + city_status;
  const bool state_taxed = state_status == "E";
  w.state_text = state_taxed ? host_.message(55) : host_.message(57) + state_status;
  const double state_rate = HDR_STATE_TAX_RATE.get(header);
  double state_tax = 0;
  if (state_taxed) {
    if (r_lines_free(restock_lines)) state_taxable -= restock_lines;
    state_tax = state_rate * state_taxable / 100;
  }

  work_out_payments(extent);

  // Discount and restocking, and the taxes after them.
  const double s = subtotal;
  w.subtotal_before = s;
  w.discount = 0;
  w.restock = 0;
  if (!w.gift_or_expense) {
    // The invoice's own reductions and taxes, as its receipt and posting
    // have them: a percentage is worked out to the cent before it is held
    // as a single (held first, 64.935 would be 64.93 where the receipt took
    // 64.94 off); when the reductions come to a cent, each line less its
    // share of them is taxed afresh, otherwise the lines' taxes stand, each
    // rounded once (taking the reductions' share off the rounded taxes
    // instead would leave the report a cent off the receipt now and then).
    // A percentage restocking charge is taken on the subtotal less the
    // discount in cents (a percentage's or an amount's), not less the
    // single it is held in.
    const bool discount_is_pct = HDR_DISCOUNT_IS_PCT.view(header) == "Y";
    const double discount_cents = discount_is_pct ? FNROUND(HDR_DISCOUNT.get(header) * s / 100, 2)
                                                  : FNROUND(HDR_DISCOUNT.get(header), 2);
    w.discount = discount_is_pct ? static_cast<float>(discount_cents) : HDR_DISCOUNT.get(header);
    w.restock = HDR_RESTOCK_IS_PCT.view(header) == "Y"
                    ? static_cast<float>(FNROUND((s - discount_cents) * HDR_RESTOCK.get(header) / 100, 2))
                    : HDR_RESTOCK.get(header);
    const double reduction = FNROUND(w.discount, 2) + FNROUND(w.restock, 2);
    subtotal = s - reduction;
    const double city_before = FNROUND(city_tax, 2), state_before = state_taxed ? FNROUND(state_tax, 2) : 0;
    double city_after = city_before, state_after = state_before;
    if (at_least_a_cent(reduction)) {
      const double ratio = s != 0 ? reduction / s : 0;
      double city = 0, base = 0, r_base = 0;
      for (size_t k = 0; k < w.read_lines; ++k) {
        LineTaxInput line = lines_[k].taxes;
        line.amount = FNROUND((1 - ratio) * lines_[k].amount, 2);
        const LineTaxes taxes = line_taxes(line);
        city += taxes.city_tax;
        base += taxes.state_base;
        r_base += taxes.r_base;
      }
      city_after = FNROUND(city, 2);
      state_after = state_taxed ? orv::state_tax(state_rate, base, r_base) : 0;
    }
    // A tax negative before the reduction stays so, as on the receipt; one
    // that the reduction turns negative is 0.
    city_tax = city_before >= 0 && city_after < 0 ? 0.0 : city_after;
    state_tax = state_before >= 0 && state_after < 0 ? 0.0 : state_after;
  }
  // A gift certificate or a paid-out carries no tax: its receipt prints
  // none, the totals and posting take what was paid, so the report's totals
  // take its amount alone.
  if (w.gift_or_expense) city_tax = state_tax = 0;
  w.city_tax = city_tax;
  w.state_tax = state_tax;
  w.total = subtotal + city_tax + state_tax;

  // The charge to an account customer, on a line of its own when the
  // payments and their total fill the block.
  const double charged = t == TRANSACTION_TYPE::CANCELLATION ? w.tendered - w.restock : w.total;
  if (FNROUND(charged - w.tendered, 2) > 0 && t != TRANSACTION_TYPE::LAYAWAY &&
      t != TRANSACTION_TYPE::GIFT_CERTIFICATE && w.customer != kCashCustomer) {
    double& element = INVOICE_TENDERS[static_cast<size_t>(tenders_.CHARGE_TENDER)];
    element = w.sign * (charged - w.tendered);
    if (payment_lines_.size() < 6) payment_lines_.resize(6);
    payment_lines_.push_back({host_.message(67) + w.customer, element});
  }
  payment_lines_.resize(std::max<size_t>(payment_lines_.size(), 7));
  w.balance = 0;
  if (t == TRANSACTION_TYPE::LAYAWAY) {
    w.balance = subtotal + city_tax + (state_tax - w.tendered);
    if (FNROUND(w.balance, 2) == 0) w.balance = 0;
  }
}

// The payments (at most five): the block's lines and the tender of each
// code, what was tendered and the received total.
void HulvReport::work_out_payments(const TransactionExtent& extent) {
  Worked& w = w_;
  INVOICE_TENDERS.assign(static_cast<size_t>(std::max(tenders_.count(), 9)) + 1, 0.0);
  payment_lines_.clear();
  payment_lines_.push_back({"H", 0});
  double received = 0;
  w.tendered = 0;
  for (int p = 1; p <= extent.payment_count; ++p) {
    const int32_t record = extent.first_payment() + p - 1;
    show_record_number(record);
    read(kHulvReadPaymentStatement, record, payment_);
    const int code = pay_tender(payment_);
    double amount = FNROUND(PAY_AMOUNT.get(payment_), 2);
    if (code == TENDER_CODE::DEPOSIT_APPLIED && w.type == TRANSACTION_TYPE::CANCELLATION) amount = -amount;
    double& element = INVOICE_TENDERS[static_cast<size_t>(code)];
    element = w.sign * amount;
    received += element;
    w.tendered += amount;
    const std::string label = code <= tenders_.count() ? tenders_.TENDER_LABELS[static_cast<size_t>(code)] : "";
    payment_lines_.push_back({label + " " + payment_text(code, payment_), element});
  }
  if (received != 0) payment_lines_.push_back({host_.message(58), received});
}

void HulvReport::start_first_page() {
  const SharedBlock& b = block_;
  if (b.WIDE_CONDENSED != 0) {
    line_.send_control(b.CONDENSED_ON);
    condensed_sent_ = true;
  }
  print_heading();
  totals_.FIRST_PAGE = false;
}

void HulvReport::print_summary_line(const dos::Record& header) {
  const Worked& w = w_;
  if (totals_.FIRST_PAGE) start_first_page();
  const auto detail = [&](const TextField& field) { return w.has_details ? field.get(details_) : std::string(); };
  line_.print_text(w.invoice);
  line_.tab_to(12);
  line_.print_text(FNDATFMT(block_, HDR_DATE.view(header)));
  line_.tab_to(24);
  line_.print_text(w.customer);
  line_.tab_to(34);
  line_.print_text(detail(pshdr::PSHDR_NAME));
  line_.tab_to(68);
  line_.print_text(detail(pshdr::PSHDR_PHONE));
  line_.tab_to(87);
  line_.print_text(money("#####,###.##", w.sign * w.total));
  line_.tab_to(104);
  line_.print_text(money("#####,###.##", w.sign * w.tendered));
  line_.tab_to(121);
  line_.print_line(money("#####,###.##", w.sign * w.balance));
  ++PAGE_LINE;
  if (PAGE_LINE + 9 > block_.PAGE_LENGTH) print_heading();
}

// The detail block as it prints: the first line, the item lines (an empty
// line for each item the file does not hold), the dashes (an empty line for
// a gift certificate or expense, whose first line ends before its items),
// seven lines of the cashier and customer, the payments and the invoice's
// figures, the eighth when the charge has one of its own, and the closing
// dashes.
void HulvReport::print_block(const dos::Record& header, int item_count) {
  const Worked& w = w_;
  const int sign = w.sign;
  line_.print_text(w.label + w.invoice + " " + FNDATFMT(block_, HDR_DATE.view(header)) + " ");
  if (w.type == TRANSACTION_TYPE::EXPENSE) line_.print_line(HDR_EXPENSE_ACCOUNT.get(header));
  if (w.type == TRANSACTION_TYPE::GIFT_CERTIFICATE) line_.print_line("");
  for (size_t k = 0; k < w.read_lines; ++k) print_item_line(lines_[k]);
  for (int k = static_cast<int>(w.read_lines); k < item_count; ++k) line_.print_line("");
  if (!w.gift_or_expense) {
    line_.tab_to(107);
    line_.print_text(std::string(11, '-'));
    if (choice_.cost_and_margin) {
      line_.tab_to(119);
      line_.print_text(std::string(7, '-') + " " + std::string(6, '-'));
    }
  }
  line_.print_line("");

  const auto detail = [&](const TextField& field) { return w.has_details ? field.get(details_) : std::string(); };
  const auto amount_at = [&](int column, std::string_view label, std::string_view print_template, double amount) {
    line_.tab_to(87);
    line_.print_text(std::string(label));
    line_.tab_to(column);
    line_.print_text(money(print_template, amount));
  };
  for (int k = 1; k <= 7; ++k) {
    switch (k) {
      case 1: line_.print_text(host_.message(59) + " " + w.cashier + " "); break;
      case 2: line_.print_text(host_.message(62) + HDR_SALESREP.get(header)); break;
      case 3: line_.print_text(host_.message(64) + w.customer); break;
      case 4: line_.print_text(std::string(10, ' ') + detail(pshdr::PSHDR_NAME)); break;
      case 5: line_.print_text(std::string(10, ' ') + detail(pshdr::PSHDR_ADDRESS1)); break;
      case 6: line_.print_text(std::string(10, ' ') + detail(pshdr::PSHDR_ADDRESS2)); break;
      default: line_.print_text(std::string(10, ' ') + detail(pshdr::PSHDR_PHONE)); break;
    }
    print_payment_line(k);
    if (w.type == TRANSACTION_TYPE::LAYAWAY && k == 7) amount_at(107, host_.message(68), "########.##", w.balance);
    if (!w.gift_or_expense) {
      switch (k) {
        case 1:
          amount_at(107, choice_.cost_and_margin ? host_.message(60) + "s" : " " + host_.message(60), "########.##",
                    sign * w.subtotal_before);
          if (choice_.cost_and_margin) {
            line_.print_text(money("#####.## ", sign * w.cost));
            print_margin(w.subtotal_before, w.cost);
          }
          break;
        case 2:
          amount_at(106, percentage_label(63, HDR_DISCOUNT_IS_PCT.view(header) == "Y", HDR_DISCOUNT.get(header)),
                    "(########.##)", sign * static_cast<double>(w.discount));
          break;
        case 3:
          amount_at(106, percentage_label(65, HDR_RESTOCK_IS_PCT.view(header) == "Y", HDR_RESTOCK.get(header)),
                    "(########.##)", sign * static_cast<double>(w.restock));
          break;
        case 4:
          amount_at(107, rate_label(53, HDR_CITY_TAX_RATE.get(header)), "########.## ", sign * w.city_tax);
          line_.print_text(w.city_text);
          break;
        case 5:
          amount_at(107, rate_label(54, HDR_STATE_TAX_RATE.get(header)), "########.## ", sign * w.state_tax);
          line_.print_text(w.state_text);
          break;
        case 6: amount_at(107, host_.message(66), "########.##", sign * w.total); break;
        default: break;
      }
    }
    line_.print_line("");
  }
  if (payment_lines_.size() > 7) {
    print_payment_line(8);
    line_.print_line("");
  }
  line_.print_line(std::string(132, '-'));
}

// The page fit of a detail block of `lines` lines, worked in int so that a
// long block on a long page cannot wrap the line count.
void HulvReport::fit_on_page(int lines) {
  const SharedBlock& b = block_;
  if (totals_.FIRST_PAGE) {
    start_first_page();
  } else if (static_cast<int>(PAGE_LINE) + lines + 9 > b.PAGE_LENGTH) {
    print_heading();
  }
  PAGE_LINE = static_cast<int16_t>(std::min<int>(PAGE_LINE + lines, INT16_MAX));
}

void HulvReport::print_item_line(const Line& line) {
  const dos::Record& item = line.item;
  line_.tab_to(25);
  const std::string_view product = ITEM_PRODUCT.view(item);
  if (is_blank(product)) {
    line_.print_line(FNPAD("Comments", 13) + ITEM_DESCRIPTION.get(item));
    return;
  }
  std::string text(product);
  text += ' ';
  text += ITEM_DESCRIPTION.view(item);
  text += ' ';
  text += ITEM_PRODUCT_LINE.view(item);
  text += ' ';
  text += fitted_number(ITEM_QTY.get(item), 5, true);
  text += ' ';
  text += ITEM_UOM.view(item);
  const double price = ITEM_PRICE.get(item);
  if (FNROUND(price, 5) == FNROUND(price, 2)) {
    append_using(text, "#####.##", {price});
  } else {
    text += fitted_number(FNROUND(price, 5), 8, false);
  }
  text += fitted_number(ITEM_MULTIPLIER.get(item), 6, true, true);
  text += ' ';
  const float discount = ITEM_DISC_PCT.get(item);
  text += fitted_number(discount, 4, true, true);
  text += "% ";
  if (line.amount == 0) {
    text += FNRJUST(host_.message(56), 11);
  } else if (discount > 99.9f) {
    text += FNRJUST("N/C", 11);
  } else {
    append_using(text, "########.##", {w_.sign * line.amount});
  }
  text += first_char(ITEM_STATE_TAX_FLAG.view(item)) == 'E' ? ' ' : 'X';
  line_.print_text(text);
  if (choice_.cost_and_margin) {
    line_.print_text(money("####.## ", w_.sign * line.cost));
    print_margin(line.amount, line.cost);
  }
  line_.print_line("");
}

void HulvReport::print_margin(double amount, double cost) {
  if (amount == 0) {
    line_.print_text(host_.message(61));
    return;
  }
  line_.print_text(fitted_number(FNROUND((amount - cost) / amount * 100, 1), 5, false, true) + "%");
}

// A tax line's label: " @" and the rate rounded to 4 decimals in 5 columns
// and "%".
std::string HulvReport::rate_label(int label, double rate) const {
  const double r4 = FNROUND(rate, 4);
  return host_.message(label) + " @" + (r4 == 0 ? std::string(" 0.00") : fitted_number(r4, 5, false)) + "%";
}

// The discount's or restocking charge's label, with " @" and the
// percentage in 4 columns and "%" when it is one.
std::string HulvReport::percentage_label(int label, bool percentage, float value) const {
  return percentage ? host_.message(label) + " @" + fitted_number(value, 4, true, true) + "%" : host_.message(label);
}

void HulvReport::print_payment_line(int k) {
  if (k > static_cast<int>(payment_lines_.size())) return;
  const PaymentLine& p = payment_lines_[static_cast<size_t>(k - 1)];
  if (p.text.empty()) return;
  if (p.text == "H") {
    line_.tab_to(61);
    line_.print_text("PAYMENTS");
    return;
  }
  line_.tab_to(46);
  line_.print_text(p.text);
  line_.tab_to(72);
  line_.print_text(money("########.##", p.amount));
}

void HulvReport::print_heading() {
  const SharedBlock& b = block_;
  SPTOF(out_, PAGE_NUMBER, PAGE_LINE);
  line_.print_text(company_);
  line_.tab_to(125);
  line_.print_line(host_.message(71) + print_using("###", {static_cast<int32_t>(PAGE_NUMBER)}));
  line_.print_text(FNDATFMT(b, b.ACCOUNTING_DATE));
  line_.tab_to(120);
  line_.print_line(host_.message(72) + division_text_);
  line_.print_text(host_.message(59) + cashier_text_);
  line_.tab_to(120);
  line_.print_line(host_.message(62) + rep_text_);
  line_.print_line("");
  SPTITLE(out_, choice_.REPORT_TITLE, 132, b.WIDE_CONDENSED);
  const int16_t type_no = choice_.REPORT_TYPE;
  if (type_no == 3 || type_no == 5)
    SPTITLE(out_,
            selection_.REPORT_START_DATE == selection_.REPORT_END_DATE ? host_.message(73) + start_long_
                                                                       : start_long_ + host_.message(74) + end_long_,
            132, b.WIDE_CONDENSED);
  line_.print_line("");
  if (summary_) {
    line_.print_line(host_.message(75) + host_.message(76) + host_.message(77));
    line_.print_line(host_.message(78) + host_.message(79) + host_.message(80));
  } else {
    line_.print_line(host_.message(81) + host_.message(82) + host_.message(83));
  }
  line_.print_line(std::string(132, '-'));
  PAGE_LINE = type_no == 1 || type_no == 4 ? 8 : 9;
}

void HulvReport::print_end() {
  const SharedBlock& b = block_;
  const double invoiced = totals_.REPORT_TOTAL_INVOICED, received = totals_.REPORT_TOTAL_RECEIVED;
  const double outstanding = FNROUND(invoiced - received, 2);
  if (summary_) {
    line_.print_text(host_.message(69));
    line_.tab_to(87);
    line_.print_text(money("#####,###.##", invoiced));
    line_.tab_to(104);
    line_.print_text(money("#####,###.##", received));
    line_.tab_to(121);
    line_.print_line(money("#####,###.##", outstanding));
    PAGE_LINE = static_cast<int16_t>(std::min<int>(PAGE_LINE + 1, INT16_MAX));
  } else {
    line_.print_line(host_.message(66) + money("  #####,###.##", invoiced));
    line_.print_line(host_.message(58) + money(" #####,###.##", received));
    line_.print_line(host_.message(70) + money("#####,###.##", outstanding));
    PAGE_LINE = static_cast<int16_t>(std::min<int>(PAGE_LINE + 3, INT16_MAX));
  }
  int16_t page = 1;
  SPTOF(out_, page, PAGE_LINE);
  if (b.WIDE_CONDENSED != 0) line_.print_text(b.CONDENSED_OFF);
}

}  // namespace orv
