// The printing of GRAX's two reports on channel 99: the X/Z report from the
// accumulators after the scan (40 columns, no page feeds), and the receipts
// detail report line by line during the scan (132 columns, in pages). Every
// amount is rounded to cents before its template; an amount too wide for
// its template prints whole behind "%", as the templates do.
#include <array>
#include <cstring>
#include <span>

#include "platform/clock.h"
#include "platform/file_table.h"
#include "printing/print_job.h"
#include "reports/grax/grax.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/basic/print_template.h"

namespace orv {

namespace {

std::string money(std::string_view print_template, double amount) {
  return print_using(print_template, {FNROUND(amount, 2)});
}

constexpr const char* kWriteIn = "  ________   ________";

}  // namespace

void Grax::append_time_of_day(std::string& text) {
  const dos::TimeOfDay t = machine().clock.time_of_day();
  const auto digit = [](int v) { return static_cast<char>('0' + v); };
  const char shown[8] = {digit(t.hour / 10),   digit(t.hour % 10),   ':', digit(t.minute / 10),
                         digit(t.minute % 10), ':', digit(t.second / 10), digit(t.second % 10)};
  text.append(shown, sizeof shown);
}

std::string Grax::period_text() const {
  if (selection_.REPORT_START_DATE == selection_.REPORT_END_DATE) return message(34) + trim_text(start_long);
  return trim_text(start_long) + message(35) + trim_text(end_long);
}

void Grax::print_centred(const std::string& text) {
  const int column = round_half_even_quotient(40 - static_cast<int>(text.size()), 2);
  line_.print_line(std::string(static_cast<size_t>(column > 1 ? column - 1 : 0), ' ') + text);
}

void Grax::print_heading() {
  const SharedBlock& b = block();
  line_.send_control(b.CONDENSED_ON);
  line_.print_text(rtrim_text(b.COMPANY_NAME));
  line_.tab_to(34);
  line_.print_line(message(31) + ": " + heading_division);
  std::string date_and_time = FNDATFMT(b, b.ACCOUNTING_DATE) + "  ";
  append_time_of_day(date_and_time);
  line_.print_text(date_and_time);
  line_.tab_to(28);
  line_.print_line(message(32) + heading_rep);
  line_.print_line(message(33) + heading_cashier);
  line_.print_line("");
  print_centred(period_text());
}

void Grax::print_section_frame(int title, int heading) {
  line_.print_line("");
  print_centred(message(title));
  line_.print_line("");
  line_.print_line(message(heading));
  line_.print_line(std::string(40, '-'));
}

void Grax::print_product_lines() {
  print_section_frame(40, 41);
  double total_sales = 0, total_returns = 0;
  bool printed = false;
  for (const ProductLineTotal& entry : totals_.PRODUCT_LINE_TOTALS) {
    const double s = FNROUND(entry.sales, 2), r = FNROUND(entry.returns, 2), n = s - r;
    if (s == 0 && r == 0) continue;
    line_.print_line(print_using("\\ \\   ###,###.##  ###,###.##  ###,###.##", {entry.code, s, r, FNROUND(n, 2)}));
    total_sales += s;
    total_returns += r;
    printed = true;
  }
  double total_net = total_sales - total_returns;
  const double net_sales = totals_.SUMMARY_TOTALS[row::NET_SALES];
  if (net_sales != total_net) {
    total_sales += net_sales - total_net;
    total_net += net_sales - total_net;
  }
  if (printed) {
    line_.print_line("      ----------  ----------  ----------");
    line_.print_line(message(36) + print_using(" ###,###.##  ###,###.##  ###,###.##",
                                         {FNROUND(total_sales, 2), FNROUND(total_returns, 2), FNROUND(total_net, 2)}));
    line_.print_line("");
  } else {
    line_.print_line("No sales transactions.");
    line_.print_line("");
  }
}

void Grax::print_row_line(int n) {
  const size_t k = static_cast<size_t>(n);
  line_.print_line(totals_.SUMMARY_LABELS[k] + print_using("######## ", {totals_.SUMMARY_COUNTS[k]}) +
             money("###,###.## ", totals_.SUMMARY_AVERAGES[k]) + money("###,###.##", totals_.SUMMARY_TOTALS[k]));
}

// A row of a deposit or created-value block: count and average, or 20
// blanks for a row that counts nothing and for the block's net row.
void Grax::print_amount_row(int n) {
  const size_t k = static_cast<size_t>(n);
  if (totals_.SUMMARY_COUNTS[k] == 0) {
    line_.print_line(totals_.SUMMARY_LABELS[k] + std::string(20, ' ') + money("###,###.##", totals_.SUMMARY_TOTALS[k]));
  } else {
    print_row_line(n);
  }
}

void Grax::print_sales_distribution() {
  print_section_frame(42, 43);
  const auto& counts = totals_.SUMMARY_COUNTS;
  const auto& sums = totals_.SUMMARY_TOTALS;
  const auto label = [&](int n) { line_.print_line(totals_.SUMMARY_LABELS[static_cast<size_t>(n)]); };
  bool has_sales = false;
  for (int n = row::SALES; n <= row::NET_SALES; ++n) {
    if (counts[static_cast<size_t>(n)] <= 0) continue;
    print_row_line(n);
    has_sales = true;
    if (n == row::RETURNS && counts[row::PURCHASES] > 0) {
      line_.print_line("Purchases " + print_using("######## ", {counts[row::PURCHASES]}) +
                 money("###,###.## ", totals_.SUMMARY_AVERAGES[row::PURCHASES]) +
                 money("###,###.##", sums[row::PURCHASES]));
    }
  }
  if (has_sales && sums[row::TOTAL_SALES] != sums[row::NET_SALES]) {
    label(6);
    for (int n = row::CITY_TAX; n <= row::TOTAL_SALES; ++n)
      if (sums[static_cast<size_t>(n)] != 0) print_row_line(n);
    label(10);
  } else if (has_sales) {
    label(6);
  } else {
    line_.print_line("No sales transactions.");
    line_.print_line("");
  }
  // The deposit and created-value blocks: heading label, rows, net row,
  // blank label.
  const auto block_of = [&](int heading, int first, int net) {
    bool counted = false;
    for (int n = first; n < net; ++n) counted = counted || counts[static_cast<size_t>(n)] > 0;
    if (!counted) return;
    label(heading);
    for (int n = first; n < net; ++n) print_amount_row(n);
    line_.print_line(totals_.SUMMARY_LABELS[static_cast<size_t>(net)] + std::string(20, ' ') +
               money("###,###.##", sums[static_cast<size_t>(net)]));
    label(net + 1);
  };
  block_of(11, row::LAY_INITIAL, row::LAY_NET);
  block_of(17, row::RENT_INITIAL, row::RENT_NET);
  block_of(23, row::LAY_SALES_VALUE, row::LAY_NET_VALUE);
  block_of(28, row::RENT_SALES_VALUE, row::RENT_NET_VALUE);
  if (totals_.PREVIOUS_LAYAWAY_DEPOSITS != 0) {
    line_.print_line("Previous Layaway Deposits     " + money("###,###.## ", totals_.PREVIOUS_LAYAWAY_DEPOSITS));
    line_.print_line("");
  }
  if (totals_.PREVIOUS_RENTAL_DEPOSITS != 0) {
    line_.print_line("Previous Rental Deposits      " + money("###,###.## ", totals_.PREVIOUS_RENTAL_DEPOSITS));
    line_.print_line("");
  }
  for (int n : {row::GIFT_CERT, row::EXPENSES}) {
    if (counts[static_cast<size_t>(n)] <= 0) continue;
    print_row_line(n);
    label(n + 1);
  }
  if (totals_.VOID_COUNT > 0) {
    line_.print_line(print_using("Voids     ########", {totals_.VOID_COUNT}));
    line_.print_line("");
  }
}

void Grax::print_time_distribution() {
  print_section_frame(49, 50);
  int first = 0, last = 0;
  for (int h = 1; h <= kHourSlots; ++h) {
    if (totals_.HOUR_COUNTS[static_cast<size_t>(h)] <= 0) continue;
    if (first == 0) first = h;
    last = h;
  }
  for (int h = first; h >= 1 && h <= last; ++h) {
    const size_t k = static_cast<size_t>(h);
    std::string text = HOUR_LABELS[k];
    if (totals_.HOUR_COUNTS[k] > 0) {
      text += print_using("####### ", {totals_.HOUR_COUNTS[k]}) +
              money("###,###.## ", totals_.HOUR_TOTALS[k] / totals_.HOUR_COUNTS[k]);
    } else {
      text += std::string(19, ' ');
    }
    line_.print_line(text + money("###,###.## ", totals_.HOUR_TOTALS[k]));
  }
  line_.print_line("");
}

void Grax::print_reconciliation() {
  print_section_frame(44, 45);
  line_.print_line("");
  const double float_amount = basic_val(FLOAT_AMOUNT);
  line_.print_line(message(46) + money("###,###.## ", float_amount) + kWriteIn);
  double total = float_amount;
  for (int t = 1; t <= tenders_.count(); ++t) {
    const double amount = totals_.TENDER_TOTALS[static_cast<size_t>(t)];
    line_.print_line("");
    line_.print_line(print_using("\\     \\ ", {tenders_.TENDER_LABELS[static_cast<size_t>(t)]}) +
               money("###,###.## ", amount) + kWriteIn);
    total += amount;
  }
  line_.print_line("");
  line_.print_line(message(36) + money("   ###,###.## ", total) + kWriteIn);
}

void Grax::print_detail_line(const DetailInvoice& invoice) {
  const SharedBlock& b = block();
  if (first_line_pending_) {
    if (b.WIDE_CONDENSED != 0) line_.send_control(b.CONDENSED_ON);
    print_page_heading();
    first_line_pending_ = false;
  }
  // The number, FNPAD(FNDATFMT(date), 8) (the date's text, of 8 characters
  // at most, and blanks to 8) and the type, each with a blank after it,
  // written in place on the line kept from line to line.
  const std::string_view number = invoice.invoice_no;
  const std::string_view type = detail_type_text(invoice.type, invoice.alternate, invoice.link);
  // A number is six characters and a type eight: each a move of its known
  // size, with no call.
  const auto put = [](char* to, std::string_view part) {
    if (part.size() == 6) {
      std::memcpy(to, part.data(), 6);
    } else if (part.size() == 8) {
      std::memcpy(to, part.data(), 8);
    } else {
      std::memcpy(to, part.data(), part.size());
    }
    return to + part.size();
  };
  std::string& text = detail_text_;
  text.resize(number.size() + kMostDateShown + type.size() + 3);
  char* at = put(text.data(), number);
  *at++ = ' ';
  std::memset(at, ' ', kMostDateShown);
  put_date_shown(at, b, invoice.date);
  at += kMostDateShown;
  *at++ = ' ';
  at = put(at, type);
  *at = ' ';
  // The columns of the tenders the invoice paid; the others are 0.
  const uint64_t slots = invoice.tenders_added;
  add_tender_columns(text, invoice.INVOICE_TENDERS, (slots & 1) != 0 ? ~uint64_t{0} : slots >> 1);
  line_.print_line(text);
  ++line_count_;
  if (line_count_ + 9 > b.PAGE_LENGTH) print_page_heading();
}

// The columns as one template of as many fields as values (a template
// starts again while values remain, so its fields take the values in the
// same order as the two templates did), filled in one call straight onto
// the line, which the caller keeps from line to line. Each column shows its
// amount rounded to cents, the last the sum of the rounded amounts rounded
// again; the template shows each from its count of cents.
void Grax::add_tender_columns(std::string& text, const std::vector<double>& amounts, uint64_t maybe_paid) {
  const auto count = static_cast<size_t>(tenders_.count());
  if (!tender_columns_template_) {
    std::string columns_template;
    for (size_t t = 1; t <= count; ++t) columns_template += "#####.## ";
    columns_template += "#####.##";
    tender_columns_template_.emplace(columns_template);
  }
  tender_columns_template_->append_with_total(text, std::span<const double>(amounts).subspan(1, count), maybe_paid);
}

// Each line of the heading is made in one text kept from page to page; the
// period's title, the same on every page, is made for the first.
void Grax::print_page_heading() {
  const SharedBlock& b = block();
  SPTOF(print_output_, page_, line_count_);
  std::string& text = heading_text_;
  const std::string_view company = b.COMPANY_NAME;
  text.assign(company.substr(0, company.find_last_not_of(' ') + 1));  // its trailing blanks cut
  line_.print_text(text);
  line_.tab_to(125);
  text.assign(message(37));
  append_using(text, "###", {static_cast<int32_t>(page_)});
  line_.print_line(text);
  text.clear();
  append_date_shown(text, b, b.ACCOUNTING_DATE);
  text += "  ";
  append_time_of_day(text);
  line_.print_text(text);
  line_.tab_to(120);
  text.assign(message(38)).append(heading_division);
  line_.print_line(text);
  text.assign(message(33)).append(heading_cashier);
  line_.print_text(text);
  line_.tab_to(120);
  text.assign(message(32)).append(heading_rep);
  line_.print_line(text);
  line_.print_line({});
  SPTITLE(print_output_, message(2), 132, b.WIDE_CONDENSED);
  if (period_title_.empty()) {
    period_title_ = selection_.REPORT_START_DATE == selection_.REPORT_END_DATE ? message(34) + start_long
                                                                               : start_long + message(35) + end_long;
  }
  SPTITLE(print_output_, period_title_, 132, b.WIDE_CONDENSED);
  line_.print_line({});
  if (column_heading_.empty()) {
    column_heading_ = message(39);
    for (int t = 2; t <= tenders_.count(); ++t)
      column_heading_ += " " + FNRJUST(rtrim_text(tenders_.TENDER_LABELS[static_cast<size_t>(t)]), 8);
    column_heading_ += "    " + message(36);
  }
  line_.print_line(column_heading_);
  text.assign(132, '-');
  line_.print_line(text);
  line_count_ = 9;
}

void Grax::print_detail_total() {
  const SharedBlock& b = block();
  line_.print_line("");
  std::string text = std::string(16, ' ') + message(36) + std::string(4, ' ');
  add_tender_columns(text, totals_.TENDER_TOTALS);
  line_.print_line(text);
  line_count_ = static_cast<int16_t>(line_count_ + 2);
  int16_t page = 1;
  SPTOF(print_output_, page, line_count_);
  if (b.WIDE_CONDENSED != 0) line_.print_text(b.CONDENSED_OFF);
}

}  // namespace orv
