// GRAX, the receipts detail and clerk X / grand Z totals program. Started
// with the entry code PIXO it prints the receipts detail report (one line per
// invoice, a column per tender, on the report printer); started otherwise,
// the X/Z totals (sales by product line, sales distribution, time
// distribution, receipts reconciliation, on the receipt printer). One report
// per start: the selection form, "Are the above correct", the scan and the
// printing, then the hand-over to MOTZ (screen report) or MENU; with no
// representatives set up, to VOSK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/print_output.h"
#include "printing/report_line.h"
#include "reports/grax/totals_scan.h"
#include "reports/selection/report_selection.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "utilities/frame.h"

namespace orv {

// FNMONEYTXT: VALUE rounded to cents as digits, ".", two decimals, without
// sign or blanks (12.5 gives "12.50").
std::string FNMONEYTXT(double value);

// The statement numbers of GRAX's own steps.
inline constexpr int kOpenTenderFileStatement = 1010;
inline constexpr int kReadTenderFileStatement = 1020;
inline constexpr int kPrintStatement = 3000;

class Grax : public ProgramFrame {
 public:
  // password_key: the key of the stored clerk passwords.
  Grax(dos::Machine& machine, SharedBlock& block, std::string password_key = std::string(kDefaultPasswordKey));

  // What a run left behind, for the program's tests.
  bool RECEIPTS_DETAIL_MODE = false;
  const ReportSelection& selection() const { return selection_; }
  const TenderList& tenders() const { return tenders_; }
  const ReportTotals& totals() const { return totals_; }
  const std::string& product_line_subtotals() const { return PRODUCT_LINE_SUBTOTALS; }
  const std::string& time_distribution() const { return TIME_DISTRIBUTION; }
  const std::string& float_amount() const { return FLOAT_AMOUNT; }
  // The invoices the receipts detail mode picked and printed a line for.
  int32_t detail_invoice_count() const { return detail_invoice_count_; }

 protected:
  void after_rights_check() override;
  void job() override;
  // An invoice holding an amount that is not a number: the report is shown
  // on rows 24 and 25 until Space, and the report stops, to end as after
  // Esc (nothing more printed, the job ended) and hand over as after any
  // report. Every other failure follows the common policy.
  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override;

 private:
  void load_sections();
  void build_tender_list();
  void form_loop();
  void run_field(int field);
  void float_field();
  void run_report();
  [[noreturn]] void leave();
  [[noreturn]] void no_representatives();

  // The X/Z report sections and the receipts detail report.
  void print_heading();
  void print_section_frame(int title, int heading);
  void print_product_lines();
  void print_sales_distribution();
  void print_time_distribution();
  void print_reconciliation();
  void print_centred(const std::string& text);
  void print_row_line(int n);
  void print_amount_row(int n);
  std::string period_text() const;
  // The clock's time of day as hh:mm:ss, added to text.
  void append_time_of_day(std::string& text);
  void print_detail_line(const DetailInvoice& invoice);
  // The tender columns of a receipts detail line (or of its total), added
  // to text: each of the tenders' amounts through "#####.## ", then their
  // sum through "#####.##", each rounded to cents first.
  // MAYBE_PAID: bit n set for every tender n + 1 whose amount may be other
  // than 0.
  void add_tender_columns(std::string& text, const std::vector<double>& amounts, uint64_t maybe_paid = ~uint64_t{0});
  void print_page_heading();
  void print_detail_total();

  PrintOutput print_output_;
  ReportSelection selection_;
  TenderList tenders_;
  ReportTotals totals_;
  std::vector<std::string> HOUR_LABELS;
  std::string PRODUCT_LINE_SUBTOTALS = "Y";
  std::string TIME_DISTRIBUTION = "Y";
  std::string FLOAT_AMOUNT;
  int32_t BODY_RECORD_COUNT = 0;
  int16_t LAST_FIELD = 8;
  int32_t detail_invoice_count_ = 0;
  // The heading texts of the run.
  std::string heading_division, heading_cashier, heading_rep, start_long, end_long;
  // The receipts detail report's page state.
  int16_t page_ = 0;
  int16_t line_count_ = 0;
  bool first_line_pending_ = true;
  // The report's lines on channel 99.
  ReportLine line_{machine().files, statements(), kPrintStatement};
  // The detail line being built, kept from line to line so that printing
  // a line costs no allocation, and the column heading of the pages (the
  // same on every page of the run, "" until the first page).
  std::string detail_text_;
  std::string column_heading_;
  // The page heading's line being made, kept from line to line, and its
  // period title ("" until the first page).
  std::string heading_text_;
  std::string period_title_;
  // The template of the tender columns, one field for each tender and one
  // for the sum, so that a line's columns are one fill (parsed for the
  // first line).
  std::optional<CentsTemplate> tender_columns_template_;
};

}  // namespace orv
