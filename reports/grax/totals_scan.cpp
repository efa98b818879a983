#include "reports/grax/totals_scan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "reports/selection/report_selection.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "shared/basic/line_taxes.h"
#include "shared/basic/print_template.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/inventory.h"
#include "store/ledger_layouts.h"
#include "store/product_lines.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv {

using namespace psbdy;

namespace {

constexpr char kEsc = '\x1b';

// The taxes of one invoice while its lines are worked.
struct InvoiceTaxes {
  double state_taxable = 0;
  double city_tax = 0;
  double restock_lines_total = 0;
};

// What the line rule needs of the header.
struct TaxRule {
  CityTaxStatus city = CityTaxStatus::kNone;
  double city_rate = 0;
  bool tax_on_tax = false;
  bool restock_company = false;
};

// The line rule of the shared tax routine, added into the invoice's taxes.
[[gnu::always_inline]] inline void apply_line_rule(const TaxRule& rule, char tax_code, char state_flag, std::string_view product_line, double a,
                     InvoiceTaxes& taxes) {
  LineTaxInput line;
  line.amount = a;
  line.city_taxable = tax_code == 'E' || tax_code == 'I';
  line.city = rule.city;
  line.city_rate = rule.city_rate;
  line.state_taxable = state_flag == 'E';
  line.tax_on_tax = rule.tax_on_tax;
  line.r_line = rule.restock_company && !product_line.empty() && product_line[0] == 'R';
  const LineTaxes out = line_taxes(line);
  taxes.city_tax += out.city_tax;
  taxes.state_taxable += out.state_base;
  taxes.restock_lines_total += out.r_base;
}

char first_char(std::string_view text) { return text.empty() ? ' ' : text[0]; }

// What the working of an invoice reads of its header, read together before
// anything else and the farthest field first, so that one test of the
// record's length covers them all.
struct HeaderFields {
  explicit HeaderFields(const dos::Record& header)
      : time(HDR_TIME.view(header)), link(HDR_LINK.get(header)), alternate(HDR_ALTERNATE.view(header) == "Y"),
        customer(HDR_CUSTOMER.view(header)), profit_center(HDR_PROFIT_CENTER.view(header)),
        item_count(HDR_ITEM_COUNT.get(header)), payment_count(HDR_PAYMENT_COUNT.get(header)),
        city_status(first_char(HDR_CITY_TAX_STATUS.view(header))), city_rate(HDR_CITY_TAX_RATE.get(header)),
        state_status(first_char(HDR_STATE_TAX_STATUS.view(header))),
        restock_is_pct(HDR_RESTOCK_IS_PCT.view(header) == "Y"), restock(HDR_RESTOCK.get(header)),
        discount_is_pct(HDR_DISCOUNT_IS_PCT.view(header) == "Y"), discount(HDR_DISCOUNT.get(header)),
        date(HDR_DATE.view(header)), number(HDR_INVOICE_NO.view(header)), state_rate(HDR_STATE_TAX_RATE.get(header)),
        type(first_char(HDR_TRANS_TYPE.view(header))), division(HDR_DIVISION.view(header)) {}
  std::string_view time;
  int32_t link;
  bool alternate;
  std::string_view customer, profit_center;
  int16_t item_count, payment_count;
  char city_status;
  float city_rate;
  char state_status;
  bool restock_is_pct;
  float restock;
  bool discount_is_pct;
  float discount;
  std::string_view date, number;
  float state_rate;
  char type;
  std::string_view division;
};

// VAL of the hour's text when it is a whole hour, 0 to 23; -1 for any
// other value. Two digits are a whole number as they stand.
int whole_hour(std::string_view text) {
  if (text.size() == 2) {
    const unsigned tens = static_cast<unsigned char>(text[0]) - unsigned{'0'};
    const unsigned units = static_cast<unsigned char>(text[1]) - unsigned{'0'};
    if (tens <= 9 && units <= 9) return tens * 10 + units <= 23 ? static_cast<int>(tens * 10 + units) : -1;
  }
  const double hour = basic_val(text);
  return hour >= 0 && hour <= 23 && hour == std::floor(hour) ? static_cast<int>(hour) : -1;
}

std::string_view without_trailing_blanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

void ReportTotals::work_out_derived_rows() {
  auto& c = SUMMARY_COUNTS;
  auto& t = SUMMARY_TOTALS;
  c[row::NET_SALES] = c[row::SALES] + c[row::RETURNS] + c[row::PICKUP_LAY] + c[row::DROP_OF_RENT] + c[row::PURCHASES];
  t[row::NET_SALES] = (t[row::SALES] + t[row::PICKUP_LAY]) + ((t[row::DROP_OF_RENT] - t[row::RETURNS]) - t[row::PURCHASES]);
  c[row::TOTAL_SALES] = c[row::NET_SALES];
  t[row::TOTAL_SALES] = t[row::NET_SALES] + t[row::CITY_TAX] + t[row::STATE_TAX];
  t[row::LAY_NET] = t[row::LAY_INITIAL] + t[row::LAY_ADDITIONAL] + t[row::LAY_CANCELS];
  t[row::RENT_NET] = t[row::RENT_INITIAL] + t[row::RENT_ADDITIONAL] + t[row::RENT_CANCELS];
  t[row::LAY_NET_VALUE] = t[row::LAY_SALES_VALUE] + t[row::LAY_CANCEL_VALUE];
  t[row::RENT_NET_VALUE] = t[row::RENT_SALES_VALUE] + t[row::RENT_CANCEL_VALUE];
  for (int n = 1; n <= kSummaryRows; ++n)
    if (c[static_cast<size_t>(n)] != 0)
      SUMMARY_AVERAGES[static_cast<size_t>(n)] = t[static_cast<size_t>(n)] / c[static_cast<size_t>(n)];
}

// The texts stand padded to 8 as the line prints them: one of them goes on
// every line of the report, with no string made for it.
std::string_view detail_type_text(char type, bool alternate, int32_t link) {
  switch (type) {
    case TRANSACTION_TYPE::SALE: return "Sale    ";
    case TRANSACTION_TYPE::RETURN: return alternate ? "Purchase" : "Return  ";
    case TRANSACTION_TYPE::PICK_UP: return "Pick up ";
    case TRANSACTION_TYPE::LAYAWAY: return link > 0 ? "Deposit " : "Lay/Rent";
    case TRANSACTION_TYPE::CANCELLATION: return "Cancel  ";
    case TRANSACTION_TYPE::GIFT_CERTIFICATE: return "GiftCert";
    case TRANSACTION_TYPE::EXPENSE: return "Expense ";
    default: return "        ";
  }
}

TotalsScan::TotalsScan(dos::Machine& machine, SharedBlock& block, ScanHost host, const ScanSelection& selection,
                       const TenderList& tenders, ReportTotals& totals)
    : machine_(machine), block_(block), host_(std::move(host)), selection_(selection), tenders_(tenders),
      totals_(totals), by_cashier_(!is_blank(selection.REPORT_CASHIER)), by_rep_(!is_blank(selection.REPORT_REP)),
      period_(selection.REPORT_START_DATE, selection.REPORT_END_DATE),
      products_(machine.files, kProductIndexFile, selection.RUN_A_COUNT, selection.RUN_B_COUNT),
      master_(invent::kRecordLength) {
  totals_.TENDER_TOTALS.assign(static_cast<size_t>(tenders_.count()) + 1, 0.0);
}

// Inline in the scan: most records are items and payments, for which the
// filter is the test of one byte.
[[gnu::always_inline]] inline bool TotalsScan::picked(const dos::Record& record) const {
  return RECORD_KIND.view(record) == "H" && header_picked(record);
}

void TotalsScan::run(int32_t body_record_count) {
  const int32_t last_record = body_record_count + 1;
  prepare(last_record);
  dos::Record record;
  std::string key;  // each poll's answer
  for (int32_t i = 1; i <= body_record_count; ++i) {
    const int32_t r = i + 1;
    show_record_number(r);
    read(kReadTransactionStatement, kTransactionFile, r, record);
    const bool is_picked = picked(record);
    machine_.keys.poll(key);
    if (key.size() == 1 && key[0] == kEsc) {
      totals_.REPORT_CANCELLED = true;
      break;
    }
    if (is_picked && !process_invoice(record, r, last_record)) break;
  }
  if (!selection_.receipts_detail && !totals_.REPORT_CANCELLED && !totals_.INVOICE_DAMAGED)
    totals_.work_out_derived_rows();
}

void TotalsScan::prepare(int32_t last_record) {
  dos::Screen& screen = machine_.screen;
  screen.locate(23, 23);
  screen.print(host_.message(28) + print_using("[######]", {last_record}));
  screen.locate(24, 1);
  screen.print(FNCENTRE(block_, screen, host_.message(29)));
  screen.color(block_.COLOUR_NORMAL);
  totals_.REPORT_CANCELLED = false;
  tax_on_tax_codes_ = 0;
  if (selection_.product_line_subtotals) load_product_lines();
  restock_company_ = block_.COMPANY_NAME.substr(0, 15) == "QUILLMEREBAXTON";
}

void TotalsScan::load_product_lines() {
  dos::FileTable& files = machine_.files;
  host_.stmt(kOpenProductLinesStatement, [&] {
    files.close(kProductLineFile);
    open_data_file_to_read(files, block_, kProductLineFile, "INPRLINE", inprline::kRecordLength);
  });
  std::vector<std::string> codes{""};
  host_.stmt(kReadProductLinesStatement, [&] {
    const std::vector<std::string> read = inprline::read_product_line_codes(files, kProductLineFile);
    codes.assign(1, "");
    codes.insert(codes.end(), read.begin(), read.end());
  });
  files.close(kProductLineFile);
  SPIHEAPS(1, 3, static_cast<int16_t>(std::min<size_t>(codes.size() - 1, INT16_MAX)), codes);
  totals_.PRODUCT_LINE_TOTALS.clear();
  for (size_t k = 1; k < codes.size(); ++k) totals_.PRODUCT_LINE_TOTALS.push_back({codes[k], 0, 0});
  totals_.PRODUCT_LINE_FILE_COUNT = static_cast<int>(totals_.PRODUCT_LINE_TOTALS.size());
}

inline void TotalsScan::show_record_number(int32_t record) { orv::show_record_number(machine_.screen, record); }

void TotalsScan::read(int statement, int file, int64_t record, dos::Record& into) {
  host_.stmt(statement, [&] { machine_.files.get(file, record, into); });
}


// Out of line from the test of the record's kind: most records of the file
// are items and payments, and the header's tests, the clerk's key among
// them, need registers saved that those records need not pay for.
bool TotalsScan::header_picked(const dos::Record& record) const {
  if (!same_text(HDR_DIVISION.view(record), selection_.REPORT_DIVISION)) return false;
  if (!period_.holds(HDR_DATE.view(record))) return false;
  return !(by_cashier_ || by_rep_) || clerk_and_rep_picked(record);
}

// Out of line in turn: a report of one cashier or representative is the
// rarer one, and the clerk's key needs a string made.
[[gnu::noinline]] bool TotalsScan::clerk_and_rep_picked(const dos::Record& record) const {
  if (by_cashier_ &&
      clerk_key(HDR_CLERK_PASSWORD.view(record), selection_.password_key) != selection_.REPORT_CASHIER)
    return false;
  return !by_rep_ || same_text(HDR_SALESREP.view(record), selection_.REPORT_REP);
}

inline bool TotalsScan::tax_on_tax(std::string_view division, std::string_view profit_center) {
  if (division.size() != 2 || profit_center.size() != 2) return sysparam::tax_on_tax(block_, division, profit_center);
  uint16_t d = 0, p = 0;
  std::memcpy(&d, division.data(), 2);
  std::memcpy(&p, profit_center.data(), 2);
  const uint64_t codes = uint64_t{1} << 32 | uint64_t{d} << 16 | p;
  if (codes != tax_on_tax_codes_) {
    tax_on_tax_ = sysparam::tax_on_tax(block_, division, profit_center);
    tax_on_tax_codes_ = codes;
  }
  return tax_on_tax_;
}

// Where the line stands: its tax code and unit factor then come back in
// registers, not through memory, and the line amount waits on them the
// less.
[[gnu::always_inline]] inline void TotalsScan::look_up_product(std::string_view product, char& tax_code,
                                                               double& unit_factor) {
  look_up_report_product(host_, kReadProductStatement, machine_.files, products_, master_, product, tax_code,
                         unit_factor);
}

// Where it stands for an invoice's payment, the common case; the rarer
// amounts (second-currency cash, its change, the Charge) call add_tender.
[[gnu::always_inline]] inline void TotalsScan::add_tender_here(DetailInvoice& invoice, int tender, double amount) {
  if (tender < 1 || tender > tenders_.count()) return;
  const size_t slot = static_cast<size_t>(tender);
  double& element = invoice.INVOICE_TENDERS[slot];
  element += amount;
  // Slot 0 takes no amount: its bit stands for a slot beyond the mask's.
  tenders_added_ |= slot < 64 ? uint64_t{1} << slot : uint64_t{1};
  if (invoice.is_void) return note(element);
  double& total = totals_.TENDER_TOTALS[slot];
  total += amount;
  note(element, total);
}

void TotalsScan::add_tender(DetailInvoice& invoice, int tender, double amount) {
  add_tender_here(invoice, tender, amount);
}

void TotalsScan::add_row(int n, double amount) {
  double& total = totals_.SUMMARY_TOTALS[static_cast<size_t>(n)];
  total += amount;
  note(total);
  ++totals_.SUMMARY_COUNTS[static_cast<size_t>(n)];
}

void TotalsScan::take_row(int n, double amount) {
  double& total = totals_.SUMMARY_TOTALS[static_cast<size_t>(n)];
  total -= amount;
  note(total);
  ++totals_.SUMMARY_COUNTS[static_cast<size_t>(n)];
}

bool TotalsScan::stop_at_damaged_invoice(std::string_view stored_number, int32_t header_record) {
  const std::string_view number = without_trailing_blanks(stored_number);
  totals_.INVOICE_DAMAGED = true;
  totals_.DAMAGED_INVOICE = trim_text(std::string(number));
  host_.stmt(kDamagedInvoiceStatement, [&] {
    throw dos::Error(dos::kOverflow, unprintable_invoice_report(kDamagedInvoiceStatement, number) +
                                         " Its header is record " + std::to_string(header_record) + ".");
  });
  return true;
}

[[gnu::always_inline]] inline void TotalsScan::add_to_rows(char type, bool alternate, int32_t link, double subtotal, double city_tax,
                             double state_tax, double tendered, double applied_deposit) {
  switch (type) {
    case TRANSACTION_TYPE::SALE:
      add_row(row::SALES, subtotal);
      add_row(row::CITY_TAX, city_tax);
      add_row(row::STATE_TAX, state_tax);
      break;
    case TRANSACTION_TYPE::RETURN:
      add_row(alternate ? row::PURCHASES : row::RETURNS, subtotal);
      take_row(row::CITY_TAX, city_tax);
      take_row(row::STATE_TAX, state_tax);
      break;
    case TRANSACTION_TYPE::PICK_UP:
      (alternate ? totals_.PREVIOUS_RENTAL_DEPOSITS : totals_.PREVIOUS_LAYAWAY_DEPOSITS) += applied_deposit;
      add_row(alternate ? row::DROP_OF_RENT : row::PICKUP_LAY, subtotal);
      add_row(row::CITY_TAX, city_tax);
      add_row(row::STATE_TAX, state_tax);
      break;
    case TRANSACTION_TYPE::LAYAWAY:
      if (link > 0) {
        add_row(alternate ? row::RENT_ADDITIONAL : row::LAY_ADDITIONAL, tendered);
      } else {
        add_row(alternate ? row::RENT_SALES_VALUE : row::LAY_SALES_VALUE, subtotal);
        add_row(alternate ? row::RENT_INITIAL : row::LAY_INITIAL, tendered);
      }
      break;
    case TRANSACTION_TYPE::CANCELLATION:
      take_row(alternate ? row::RENT_CANCEL_VALUE : row::LAY_CANCEL_VALUE, subtotal);
      take_row(alternate ? row::RENT_CANCELS : row::LAY_CANCELS, tendered);
      break;
    case TRANSACTION_TYPE::GIFT_CERTIFICATE: add_row(row::GIFT_CERT, tendered); break;
    case TRANSACTION_TYPE::EXPENSE: add_row(row::EXPENSES, tendered); break;
    default: break;
  }
}

bool TotalsScan::process_invoice(const dos::Record& header, int32_t header_record, int32_t last_record) {
  const HeaderFields h(header);
  const char type = h.type;
  const bool alternate = h.alternate;
  const int32_t link = h.link;
  DetailInvoice& invoice = invoice_;
  // The number as stored; without its trailing blanks where it is shown.
  const std::string_view number = h.number;
  // The void mark fills the whole number, so the number is void exactly
  // when its right-justified form is the mark, which is when the stored
  // number is the mark: only the detail line needs that form.
  static_assert(HDR_INVOICE_NO.width == kVoidInvoice.size() && kVoidInvoice.front() != ' ' &&
                kVoidInvoice.back() != ' ');
  invoice.is_void = number == kVoidInvoice;
  if (selection_.receipts_detail) {
    invoice.invoice_no = FNRJUST(without_trailing_blanks(number), 6);
    copy_into(invoice.date, h.date);
  }
  invoice.type = type;
  invoice.alternate = alternate;
  invoice.link = link;
  std::vector<double>& invoice_tenders = invoice.INVOICE_TENDERS;
  const size_t tender_slots = static_cast<size_t>(tenders_.count()) + 1;
  // Every slot 0 again: only those the last invoice added to are not.
  if (invoice_tenders.size() == tender_slots && (tenders_added_ & 1) == 0) {
    for (uint64_t m = tenders_added_; m != 0; m &= m - 1) invoice_tenders[static_cast<size_t>(std::countr_zero(m))] = 0.0;
  } else {
    invoice_tenders.assign(tender_slots, 0.0);
  }
  tenders_added_ = 0;
  const std::string_view customer = type == TRANSACTION_TYPE::EXPENSE ? kCashCustomer : h.customer;

  if (!selection_.receipts_detail && invoice.is_void) {
    ++totals_.VOID_COUNT;
    return true;
  }
  damaged_ = false;

  TaxRule rule;
  const char city_status = h.city_status;
  rule.city = city_status == 'E' ? CityTaxStatus::kExtra : city_status == 'I' ? CityTaxStatus::kIncluded : CityTaxStatus::kNone;
  rule.city_rate = h.city_rate;
  rule.restock_company = restock_company_;
  rule.tax_on_tax = tax_on_tax(h.division, h.profit_center);

  // Item lines, first pass: the line amounts. Each line is read into the
  // record kept from earlier invoices. A line amount that is no number
  // makes the subtotal none, which the invoice's check finds.
  const TransactionExtent extent = transaction_extent(h.item_count, h.payment_count, header_record, last_record);
  line_count_ = 0;
  // Room for every line the header counts (at most kMaxItemCount), made
  // once an invoice rather than asked about at every line.
  if (lines_.size() < static_cast<size_t>(extent.item_count)) lines_.resize(static_cast<size_t>(extent.item_count));
  for (int k = 1; k <= extent.item_count; ++k) {
    const int32_t record = header_record + k;
    show_record_number(record);
    Line& line = lines_[line_count_];
    read(kReadLineStatement, kTransactionFile, record, line.item);
    if (RECORD_KIND.view(line.item) != "B") {
      machine_.screen.print(host_.message(30));
      break;
    }
    // The line's amount before its unit factor is worked out while the
    // product is looked up, so that the line amount waits on the look-up
    // for its division and rounding alone.
    // The farthest field first: one test of the record's length covers all.
    const double multiplier = ITEM_MULTIPLIER.get(line.item), discount = ITEM_DISC_PCT.get(line.item);
    const double price = ITEM_PRICE.get(line.item), qty = ITEM_QTY.get(line.item);
    const double gross = qty * multiplier * price * less_percent(discount);
    double unit_factor = 1;
    look_up_product(ITEM_PRODUCT.view(line.item), line.tax_code, unit_factor);
    line.amount = FNROUND(divided_by(gross, unit_factor), 2);
    ++line_count_;
  }
  const std::span<const Line> lines(lines_.data(), line_count_);

  // Second pass: the subtotal and the taxes of the lines.
  const auto work_taxes = [&](double ratio, bool reduced) __attribute__((always_inline)) {
    InvoiceTaxes taxes;
    double subtotal = 0;
    for (const Line& line : lines) {
      const double stored_amount = cents_again(line.amount);
      const double a = reduced ? FNROUND((1 - ratio) * stored_amount, 2) : stored_amount;
      apply_line_rule(rule, line.tax_code, first_char(ITEM_STATE_TAX_FLAG.view(line.item)),
                      ITEM_PRODUCT_LINE.view(line.item), a, taxes);
      subtotal += a;
    }
    return std::pair{taxes, subtotal};
  };
  auto [taxes, subtotal] = work_taxes(0, false);

  // Discount and restocking charge, and the taxes again on reduced lines.
  // A percentage charge is taken on the subtotal less the discount in
  // cents, a percentage's or an amount's, as posting takes it (less the
  // discount held as a single, 10 % of 100.06 less 15.01 would be 8.50
  // where the ledger has 8.51).
  const double discount_cents =
      h.discount_is_pct ? FNROUND(h.discount * subtotal / 100, 2) : FNROUND(h.discount, 2);
  const float discount = h.discount_is_pct ? static_cast<float>(discount_cents) : h.discount;
  const float restock =
      h.restock_is_pct ? static_cast<float>(FNROUND((subtotal - discount_cents) * h.restock / 100, 2)) : h.restock;
  const float reduction = discount + restock;
  // No reduction is a ratio of 0 (0 / subtotal is a zero), without the
  // division; the ratio is only compared with 0 then.
  const double reduction_ratio = subtotal != 0 && reduction != 0 ? reduction / subtotal : 0.0;
  if (at_least_a_cent(reduction)) {
    taxes = work_taxes(reduction_ratio, true).first;
    subtotal -= reduction;
  }
  double state_tax = 0;
  if (h.state_status == 'E') state_tax = orv::state_tax(h.state_rate, taxes.state_taxable, taxes.restock_lines_total);
  const double city_tax = FNROUND(taxes.city_tax, 2);
  const int sign = TYPE_SIGN(type);

  // Payments.
  double tendered = 0, applied_deposit = 0;
  dos::Record& payment = payment_;
  for (int p = 1; p <= extent.payment_count; ++p) {
    const int32_t record = extent.first_payment() + p - 1;
    show_record_number(record);
    read(kReadPaymentStatement, kTransactionFile, record, payment);
    const int code = pay_tender(payment);
    const double amount = FNROUND(PAY_AMOUNT.get(payment), 2);
    if (code == TENDER_CODE::DEPOSIT_APPLIED) {
      applied_deposit = amount;
      continue;
    }
    double foreign = 0;
    if (code == TENDER_CODE::CASH && tenders_.CANADIAN_CASH_ACTIVE) foreign = basic_val(PAY_EXPIRY.view(payment));
    if (foreign != 0) {
      const double exchanged = basic_val(PAY_AUTH_NO.view(payment));
      const int canadian = tenders_.count();
      if (exchanged != 0) {
        add_tender(invoice, canadian, sign * (foreign - exchanged));
      } else {
        add_tender(invoice, canadian, sign * foreign);
        if (basic_val(PAY_REFERENCE.view(payment)) > foreign)
          add_tender(invoice, TENDER_CODE::CASH, -sign * FNROUND(PAY_CHANGE.get(payment), 2));
      }
    } else {
      add_tender_here(invoice, code, sign * amount);
    }
    tendered = cents_added(tendered, amount);
  }

  // The invoice total and the Charge left on an account customer.
  const double invoice_total =
      type == TRANSACTION_TYPE::CANCELLATION ? tendered - restock : subtotal + state_tax + city_tax;
  const double total_in_cents = FNROUND(invoice_total, 2);
  double charge = 0;
  if (tendered + applied_deposit < total_in_cents && type != TRANSACTION_TYPE::LAYAWAY &&
      type != TRANSACTION_TYPE::GIFT_CERTIFICATE && customer != kCashCustomer && !invoice.is_void) {
    charge = FNROUND(sign * (total_in_cents - (tendered + applied_deposit)), 2);
    add_tender(invoice, tenders_.CHARGE_TENDER, charge);
  }
  note(subtotal, double{reduction}, reduction_ratio, state_tax, city_tax, tendered, applied_deposit, total_in_cents);

  // Every figure of the invoice is a number before any of it is printed.
  if (stop_for_damage(number, header_record)) return false;
  if (selection_.receipts_detail) {
    invoice.tenders_added = tenders_added_;
    if (detail_line) detail_line(invoice);
    return true;
  }
  add_to_rows(type, alternate, link, subtotal, city_tax, state_tax, tendered, applied_deposit);
  if (selection_.product_line_subtotals &&
      (type == TRANSACTION_TYPE::SALE || type == TRANSACTION_TYPE::RETURN || type == TRANSACTION_TYPE::PICK_UP))
    add_product_lines(type, lines, reduction_ratio);

  const std::string_view time = h.time;
  if (selection_.time_distribution && !is_blank(time)) {
    const int hour = whole_hour(mid_text(time, 1, 2));
    if (hour >= 0) {
      const size_t slot = static_cast<size_t>(hour) + 1;
      totals_.HOURS_USED = true;
      ++totals_.HOUR_COUNTS[slot];
      totals_.HOUR_TOTALS[slot] += sign * tendered + charge;
      note(totals_.HOUR_TOTALS[slot]);
    }
  }
  // And so is every total it was added to, or the sections would not print.
  return !stop_for_damage(number, header_record);
}


// One line of the invoice, in the sorted order, into its product line's
// subtotal: the search starts at the product line of the file last found
// (start), as the lines come sorted; a code the file does not list is added
// after the file's.
[[gnu::always_inline]] inline void TotalsScan::add_product_line(bool is_return, std::string_view code, double amount, double reduction_ratio,
                                  size_t& start) {
  auto& entries = totals_.PRODUCT_LINE_TOTALS;
  // With no reduction the line's own amount (times 1), already in cents.
  const double v = reduction_ratio == 0 ? cents_again(amount) : FNROUND(amount * (1 - reduction_ratio), 2);
  size_t j = start;
  while (j < entries.size() && !same_text(entries[j].code, code)) ++j;
  if (j < entries.size()) {
    double& part = is_return ? entries[j].returns : entries[j].sales;
    part = FNROUND(part, 2) + v;
    note(part);
    if (static_cast<int>(j) < totals_.PRODUCT_LINE_FILE_COUNT) start = j;
  } else {
    add_unlisted_product_line(is_return, code, v);
  }
}

// A product line the file does not list, after the file's: out of line,
// as the lines of a store are nearly always of its listed product lines.
[[gnu::noinline]] void TotalsScan::add_unlisted_product_line(bool is_return, std::string_view code, double v) {
  totals_.PRODUCT_LINE_TOTALS.push_back({std::string(code), is_return ? 0 : v, is_return ? v : 0});
  note(v);
}

void TotalsScan::add_product_lines(char type, std::span<const Line> lines, double reduction_ratio) {
  const bool is_return = type == TRANSACTION_TYPE::RETURN;
  size_t start = 0;
  // One or two lines in the order the sort leaves them, without it: two
  // lines stay as they stand unless the second's product line comes first
  // (the sort's build exchanges them on a tie or in order, and its step
  // down exchanges them back).
  if (lines.size() <= 2) {
    if (lines.size() == 2 && text_before(ITEM_PRODUCT_LINE.view(lines[1].item), ITEM_PRODUCT_LINE.view(lines[0].item))) {
      add_product_line(is_return, ITEM_PRODUCT_LINE.view(lines[1].item), lines[1].amount, reduction_ratio, start);
      add_product_line(is_return, ITEM_PRODUCT_LINE.view(lines[0].item), lines[0].amount, reduction_ratio, start);
    } else {
      for (const Line& line : lines)
        add_product_line(is_return, ITEM_PRODUCT_LINE.view(line.item), line.amount, reduction_ratio, start);
    }
    return;
  }
  // The invoice's lines as the line buffer holds them, sorted on their
  // product lines by the steps of SPIHEAPS, so that lines of one product
  // line come in the order they always did. The entries keep only the key
  // and the amount the sort and the subtotals need (the key still lies in
  // the line's record), and the buffer is kept from invoice to invoice.
  std::vector<ProductLineEntry>& buffer = product_line_sort_;
  buffer.resize(lines.size() + 1);  // element 0 unused, as in the sort's table
  for (size_t k = 0; k < lines.size(); ++k) buffer[k + 1] = {ITEM_PRODUCT_LINE.view(lines[k].item), lines[k].amount};
  heap_sort_steps(std::span(buffer), static_cast<int>(std::min<size_t>(buffer.size() - 1, INT16_MAX)),
                  [](const ProductLineEntry& a, const ProductLineEntry& b) { return text_before(a.code, b.code); });
  for (size_t k = 1; k < buffer.size(); ++k)
    add_product_line(is_return, buffer[k].code, buffer[k].amount, reduction_ratio, start);
}


}  // namespace orv
