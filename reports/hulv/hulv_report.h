// HULV's report: one pass over PSBDY from its first data record to the last
// counted at start, from header to header by the headers' counts (each read
// its own statement, so a refused read is retried alone), with one Esc poll
// per record read by the walk. The filter picks the headers of the report
// type and the selections; each picked transaction is worked out whole (its
// lines, cost and margin, discount and restocking, city and state tax,
// payments, charge to account and balance due) and then printed on 132
// columns, as a detail block or, for the summary of outstanding layaways
// or rentals, as one line. The report totals follow. Nothing is written to
// any data file.
//
// Sound where the stored data is not: item and payment counts are held to
// what the file holds; a page holds exactly the lines printed on it (a
// block is counted as it prints, the page fit is worked in int); an item
// record that is not one leaves empty lines for the items still to come, so
// the block keeps its length; no number is cut from the left to fit its
// column; card references show their last four characters only; a stored
// clerk password that does not decode matches no cashier and names no one;
// the cash customer's lines come only from a detail record that names this
// header; a charge to account after five payments and their total gets a
// line of its own; a transaction holding an amount that is no number stops
// the report before any of it prints, naming its invoice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"
#include "printing/print_output.h"
#include "printing/report_line.h"
#include "reports/selection/report_selection.h"
#include "shared/basic/line_taxes.h"
#include "store/inventory.h"
#include "store/transaction_walk.h"

namespace orv {

// What the driver chose, and the counts it read at start.
struct HulvChoice {
  int16_t REPORT_TYPE = 4;  // 1-3 layaway and rental, 4-5 transactions
  std::string REPORT_TITLE;
  bool cost_and_margin = false;
  bool LAYAWAY_REPORT = false;
  bool RENTAL_REPORT = false;
  int32_t BODY_RECORD_COUNT = 0;
  int16_t PSHDR_COUNT = 0;
  StoppedRemoval stopped_removal;  // as the driver found it on opening PSHDR
};

// The report-wide values a run leaves behind.
struct HulvTotals {
  double REPORT_TOTAL_INVOICED = 0;
  double REPORT_TOTAL_RECEIVED = 0;
  bool REPORT_CANCELLED = false;
  bool FIRST_PAGE = true;
  int32_t picked = 0;  // transactions printed
  // A transaction holding an amount that is no number stops the report
  // before it prints; its invoice number.
  bool INVOICE_DAMAGED = false;
  std::string DAMAGED_INVOICE;
};

// Statement numbers of the report.
inline constexpr int kHulvPrintStatement = 3000;
inline constexpr int kHulvReadTransactionStatement = 2100;
inline constexpr int kHulvReadLineStatement = 2110;
inline constexpr int kHulvReadProductStatement = 2120;
inline constexpr int kHulvReadPaymentStatement = 2130;
inline constexpr int kHulvReadCashCustomerStatement = 2150;
// The statement that reports a transaction holding an amount that is not a
// number (error 6, overflow); answered with next, it stops the report.
inline constexpr int kHulvDamagedInvoiceStatement = 2140;

inline constexpr int kCashCustomerFile = 5;
// PSHDR.NEW of a removal stopped between its replacements, opened and closed
// again at each look-up of a cash customer's details.
inline constexpr int kStoppedRemovalDetailsFile = 6;

// A number's text (STR$, with the blank it holds for the sign of a positive
// number when sign_blank, else without it) right-justified in width; a text
// too wide loses decimals, rounded, until it fits, and a whole part wider
// than width prints whole. single: the value is a 4-byte real.
std::string fitted_number(double value, int width, bool single, bool sign_blank = false);

class HulvReport {
 public:
  HulvReport(PrintOutput& out, SelectionHost host, const ReportSelection& selection, const TenderList& tenders,
             const HulvChoice& choice, HulvTotals& totals);

  // The whole report: the printer opened, the scan and the printing, the
  // totals, the job ended and the files closed.
  void run();

  // The filter: true when the header in the buffer belongs to the report.
  bool picked(const dos::Record& header) const;

 private:
  // An item line as read, with what its product and amounts gave.
  struct Line {
    dos::Record item;
    double amount = 0;
    double cost = 0;
    LineTaxInput taxes;  // how the line is taxed, its amount as read
  };
  // A line of the payments block: "H" for its title, else a text and an
  // amount.
  struct PaymentLine {
    std::string text;
    double amount = 0;
  };

  void prepare();
  void scan();
  void show_record_number(int32_t record);
  void read(int statement, int64_t record, dos::Record& into);
  // What one transaction came to, worked out before any of it prints.
  struct Worked {
    char type = ' ';
    bool gift_or_expense = false;
    int sign = 1;
    std::string invoice, customer, cashier, label, city_text, state_text;
    bool has_details = false;
    size_t read_lines = 0;  // item lines read before one that is not one
    double subtotal_before = 0, cost = 0, city_tax = 0, state_tax = 0, total = 0, tendered = 0, balance = 0;
    float discount = 0, restock = 0;
  };

  // The item records that follow the header of extent: its item count, or
  // fewer when a record among them is not an item.
  int items_held(const TransactionExtent& extent);
  // False when the transaction stopped the report.
  bool process(const dos::Record& header, const TransactionExtent& extent);
  bool figures_are_numbers(const dos::Record& header) const;
  void work_out(const dos::Record& header, const TransactionExtent& extent);
  void work_out_payments(const TransactionExtent& extent);
  void look_up_product(std::string_view product, char& tax_code, double& unit_factor);
  std::string cashier_name(const dos::Record& header) const;
  std::string type_label(char type, bool alternate, int32_t link, std::string_view customer) const;
  std::string payment_text(int code, const dos::Record& payment) const;

  void fit_on_page(int lines);
  void start_first_page();
  void print_summary_line(const dos::Record& header);
  void print_block(const dos::Record& header, int item_count);
  void print_heading();
  void print_item_line(const Line& line);
  void print_payment_line(int k);
  void print_margin(double amount, double cost);
  std::string rate_label(int label, double rate) const;
  std::string percentage_label(int label, bool percentage, float value) const;
  void print_end();

  PrintOutput& out_;
  SharedBlock& block_;
  SelectionHost host_;
  const ReportSelection& selection_;
  const TenderList& tenders_;
  const HulvChoice& choice_;
  HulvTotals& totals_;
  ReportLine line_;
  bool summary_;
  bool by_cashier_;
  bool by_rep_;
  bool restock_company_ = false;
  bool condensed_sent_ = false;
  int16_t PAGE_NUMBER = 0;
  int16_t PAGE_LINE = 0;
  // The heading texts of the run.
  std::string company_, division_text_, cashier_text_, rep_text_, start_long_, end_long_;
  // The clerks' keys of CLERK_LIST, worked out once.
  std::vector<std::string> clerk_keys_;
  // The buffers of one transaction, kept from transaction to transaction.
  Worked w_;
  std::vector<Line> lines_;
  std::vector<PaymentLine> payment_lines_;
  std::vector<double> INVOICE_TENDERS;
  dos::Record payment_;
  dos::Record master_;
  dos::Record details_;
  ProductSearch products_;
  std::string record_number_;
};

}  // namespace orv
