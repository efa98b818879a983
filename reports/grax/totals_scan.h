// GRAX's scan of the transaction file: every record of PSBDY from the first
// data record to the last counted at start, read one at a time (each read
// its own statement, so a refused read is retried alone), with one Esc poll
// per record. The filter picks the invoice headers of the selection; for
// each picked invoice the scan works out its line amounts, discount and
// restocking charge, city and state taxes, its payments per tender, the
// Charge left on an account customer and, in the X/Z mode, adds it to the
// report's accumulators (summary rows, tenders, product lines, hours). In
// the receipts detail mode it hands each invoice's tenders to the line
// printer instead. Nothing is written to any file.
//
// Sound where the stored data is not: counts are 32-bit; any number of
// lines, product lines and cards is kept; an hour outside 00-23 counts in no
// hour slot and a tender code outside the list in no tender; item and
// payment counts are held to what the file holds; after an item record that
// is not one only the lines read are totalled; the reduction ratio is 0 on a
// subtotal of 0; the Charge is worked out on the invoice total rounded to
// cents; a clerk's stored password that does not decode matches no cashier;
// a unit factor is the larger of the stored one and 1 (bytes that are no
// number count as 1); a reduction of one cent held as a 4-byte real is a
// cent; an invoice with an amount that is no number (NaN, infinite), or that
// makes a total one, stops the report at it before it reaches the detail
// line or the sections, through the program's handler.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/record.h"
#include "reports/selection/report_selection.h"
#include "shared/basic/basic_text.h"
#include "shared/block/shared_block.h"
#include "store/inventory.h"

namespace orv {

// What the scan picks and how.
struct ScanSelection {
  std::string REPORT_DIVISION = "  ";
  std::string REPORT_CASHIER = std::string(6, ' ');
  std::string REPORT_REP = std::string(3, ' ');
  std::string REPORT_START_DATE;
  std::string REPORT_END_DATE;
  int16_t RUN_A_COUNT = 0;
  int16_t RUN_B_COUNT = 0;
  bool product_line_subtotals = false;
  bool time_distribution = false;
  bool receipts_detail = false;
  std::string password_key;
};

inline constexpr int kSummaryRows = 37;
inline constexpr int kHourSlots = 24;

// Summary row numbers.
namespace row {
inline constexpr int SALES = 1, RETURNS = 2, PICKUP_LAY = 3, DROP_OF_RENT = 4, NET_SALES = 5;
inline constexpr int CITY_TAX = 7, STATE_TAX = 8, TOTAL_SALES = 9;
inline constexpr int LAY_INITIAL = 12, LAY_ADDITIONAL = 13, LAY_CANCELS = 14, LAY_NET = 15;
inline constexpr int RENT_INITIAL = 18, RENT_ADDITIONAL = 19, RENT_CANCELS = 20, RENT_NET = 21;
inline constexpr int LAY_SALES_VALUE = 24, LAY_CANCEL_VALUE = 25, LAY_NET_VALUE = 26;
inline constexpr int RENT_SALES_VALUE = 29, RENT_CANCEL_VALUE = 30, RENT_NET_VALUE = 31;
inline constexpr int GIFT_CERT = 33, EXPENSES = 35, PURCHASES = 37;
}  // namespace row

struct ProductLineTotal {
  std::string code;
  double sales = 0;
  double returns = 0;
};

// The report-wide accumulators, all 0 at start.
struct ReportTotals {
  std::array<std::string, kSummaryRows + 1> SUMMARY_LABELS{};
  std::array<int32_t, kSummaryRows + 1> SUMMARY_COUNTS{};
  std::array<double, kSummaryRows + 1> SUMMARY_TOTALS{};
  std::array<double, kSummaryRows + 1> SUMMARY_AVERAGES{};
  std::vector<double> TENDER_TOTALS;  // 0..tender count
  std::array<int32_t, kHourSlots + 1> HOUR_COUNTS{};
  std::array<double, kHourSlots + 1> HOUR_TOTALS{};
  std::vector<ProductLineTotal> PRODUCT_LINE_TOTALS;  // in list order
  int PRODUCT_LINE_FILE_COUNT = 0;
  int32_t VOID_COUNT = 0;
  double PREVIOUS_LAYAWAY_DEPOSITS = 0;
  double PREVIOUS_RENTAL_DEPOSITS = 0;
  bool HOURS_USED = false;
  bool REPORT_CANCELLED = false;
  // True when an invoice whose figures are not all numbers stopped the
  // report, and that invoice's number (without blanks around it).
  bool INVOICE_DAMAGED = false;
  std::string DAMAGED_INVOICE;

  // Rows 5, 9, 15, 21, 26 and 31 from the others, then the average of
  // every row that counts.
  void work_out_derived_rows();
};

// One picked invoice as the receipts detail line prints it.
struct DetailInvoice {
  std::string invoice_no;  // right-justified in 6, "*VOID*" for a void one
  std::string date;        // yymmdd
  char type = ' ';
  bool alternate = false;
  int32_t link = 0;
  bool is_void = false;
  std::vector<double> INVOICE_TENDERS;  // 0..tender count
  // The slots of INVOICE_TENDERS that may be other than 0, one bit each;
  // bit 0 for every slot (any slot from 64 on may be).
  uint64_t tenders_added = ~uint64_t{0};
};

// The program's side of the scan: its numbered statements and messages,
// as for the selection fields.
using ScanHost = SelectionHost;

// Statement numbers of the scan.
inline constexpr int kOpenProductLinesStatement = 2010;
inline constexpr int kReadProductLinesStatement = 2020;
inline constexpr int kReadTransactionStatement = 2100;
inline constexpr int kReadLineStatement = 2110;
inline constexpr int kReadProductStatement = 2120;
inline constexpr int kReadPaymentStatement = 2130;
// The statement that reports an invoice holding an amount that is not a
// number (error 6, overflow); answered with next, it stops the report.
inline constexpr int kDamagedInvoiceStatement = 2140;

inline constexpr int kProductLineFile = 5;

class TotalsScan {
 public:
  TotalsScan(dos::Machine& machine, SharedBlock& block, ScanHost host, const ScanSelection& selection,
             const TenderList& tenders, ReportTotals& totals);

  // The line printer of the receipts detail mode, called for each picked
  // invoice.
  std::function<void(const DetailInvoice&)> detail_line;

  // Preparation, the scan of BODY_RECORD_COUNT data records, and in the X/Z
  // mode after a scan that was not cancelled the derived rows.
  void run(int32_t body_record_count);

  // The filter: true when the header in the buffer belongs to the
  // selection.
  bool picked(const dos::Record& record) const;

 private:
  // An item line of the invoice being worked: its record as read, the
  // product's tax code and the line amount.
  struct Line {
    dos::Record item;
    char tax_code = 'E';
    double amount = 0;
  };
  // An entry of the invoice's product-line sort: the line's product line
  // (in its record) and its amount, as the sort buffer holds them.
  struct ProductLineEntry {
    std::string_view code;
    double amount = 0;
  };
  void prepare(int32_t last_record);
  void load_product_lines();
  bool header_picked(const dos::Record& record) const;
  bool clerk_and_rep_picked(const dos::Record& record) const;
  void show_record_number(int32_t record);
  void read(int statement, int file, int64_t record, dos::Record& into);
  // False when the invoice stopped the report.
  bool process_invoice(const dos::Record& header, int32_t header_record, int32_t last_record);
  // A figure of the invoice being worked, or a total it went into: one that
  // is not a number (NaN, infinite) sets damaged_. A comparison, not a sum,
  // so that the figures' checks do not wait on one another.
  void note(double figure) { damaged_ |= !(std::fabs(figure) <= std::numeric_limits<double>::max()); }
  // The same of several figures at once: x - x is 0 for a number and NaN
  // for anything else, and a sum with a NaN in it is NaN.
  template <class... More>
  void note(double first, double second, More... more) {
    const double pair = (first - first) + (second - second);
    const double probe = (pair + ... + (more - more));
    damaged_ |= probe != 0;
  }
  // When the invoice's figures are damaged: the report stops at it, through
  // the program's handler (kDamagedInvoiceStatement); true then.
  // NUMBER is the invoice number as stored.
  bool stop_for_damage(std::string_view number, int32_t header_record) {
    return damaged_ && stop_at_damaged_invoice(number, header_record);
  }
  bool stop_at_damaged_invoice(std::string_view stored_number, int32_t header_record);
  void look_up_product(std::string_view product, char& tax_code, double& unit_factor);
  void add_tender(DetailInvoice& invoice, int tender, double amount);
  void add_tender_here(DetailInvoice& invoice, int tender, double amount);
  void add_row(int n, double amount);
  void take_row(int n, double amount);
  void add_to_rows(char type, bool alternate, int32_t link, double subtotal, double city_tax, double state_tax,
                   double tendered, double applied_deposit);
  void add_product_lines(char type, std::span<const Line> lines, double reduction_ratio);
  void add_product_line(bool is_return, std::string_view code, double amount, double reduction_ratio,
                        size_t& start);
  void add_unlisted_product_line(bool is_return, std::string_view code, double v);

  dos::Machine& machine_;
  SharedBlock& block_;
  ScanHost host_;
  const ScanSelection& selection_;
  const TenderList& tenders_;
  ReportTotals& totals_;
  // Whether the selection names a cashier, a representative (the selection
  // stays as it is for the scan's life).
  bool by_cashier_;
  bool by_rep_;
  DatePeriod period_;

  // Worked out once per report at preparation.
  bool restock_company_ = false;
  bool damaged_ = false;
  // Whether the division table taxes the tax of the last division and
  // profit centre asked (their header bytes): the table stays as it is for
  // the scan's life, and the invoices of one store come one division and
  // profit centre after another.
  // The codes are two bytes each, kept as one number beside a bit that
  // says one is kept (0: none).
  bool tax_on_tax(std::string_view division, std::string_view profit_center);
  uint64_t tax_on_tax_codes_ = 0;
  bool tax_on_tax_ = false;

  // The buffers of one invoice, kept from invoice to invoice so that the
  // common invoice is worked without a heap allocation: its lines (only the
  // first line_count_ are this invoice's), the product-line sort, the
  // payment and product records and the detail line's invoice.
  std::vector<Line> lines_;
  size_t line_count_ = 0;
  std::vector<ProductLineEntry> product_line_sort_;
  dos::Record payment_;
  ProductSearch products_;
  dos::Record master_;
  DetailInvoice invoice_;
  // The slots of invoice_'s tenders added to since they were last all 0,
  // one bit each; bit 0 for any slot from 64 on (all are set back then).
  uint64_t tenders_added_ = 0;
};

// The type text of a receipts detail line, padded to 8.
std::string_view detail_type_text(char type, bool alternate, int32_t link);

}  // namespace orv
