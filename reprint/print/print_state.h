// What print preparation gathers for one transaction and the printed copy
// reads: the print image, line and payment images, totals, status words, the
// form's layout with its sorted print positions, and the counters of the copy
// being printed. Shared by the preparation, the printed form and the grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_layout.h"
#include "reprint/print/prepare_and_print.h"
#include "reprint/print/serial_grid.h"
#include "store/transaction_walk.h"

namespace orv::reprint {

struct LineImage {
  std::string product;      // 12
  std::string description;  // 35
  float qty = 0;
  double price = 0;
  float disc_pct = 0;
  double LINE_AMOUNT = 0;   // not rounded
  std::string product_line;  // 3
  double unit_cost = 0;
  std::string state_tax_flag;  // 1
  std::string uom;             // 2
  int16_t invent_rec = 0;      // 0: not in the index
  double UNIT_FACTOR = 1;
  char PRODUCT_TAX_CODE = 'E';
  float multiplier = 0;
  std::string show_multiplier;  // 1
  int32_t SERIAL_CHAIN_HEAD = 0;
};

struct PaymentImage {
  int tender = 0;  // the numeric value of PAY_TENDER
  double amount = 0;
  double change = 0;
  std::string reference;  // 16
  std::string expiry;     // 16
  std::string auth_no;    // 14
};

struct Totals {
  double GROSS_SUBTOTAL = 0, INVOICE_DISCOUNT = 0, RESTOCK_CHARGE = 0, NET_SUBTOTAL = 0;
  double CITY_TAX = 0, INCLUDED_CITY_TAX = 0, STATE_TAXABLE = 0, SPECIAL_LINE_TAXABLE = 0;
  double STATE_TAX = 0, INVOICE_TOTAL = 0, TOTAL_PAID = 0;
};

// An entry of HEADING_ORDER; field 29 is the body marker.
struct HeadingEntry {
  int16_t line = 0, column = 0, field = 0;
};
inline constexpr int16_t kBodyMarker = 29;

// An entry of DETAIL_ORDER or PAYMENT_ORDER.
struct ColumnEntry {
  int16_t column = 0, kind = 0;
};

struct PrintState {
  explicit PrintState(PrintRun& r) : run(r) {}
  PrintRun& run;

  // Preparation.
  std::string PRINT_IMAGE = std::string(300, ' ');
  dos::Record customer;          // the customer's ARCUSTS record when CUSTOMER_RECORD > 0
  double CUSTOMER_BALANCE = 0;
  TransactionExtent extent;      // where its items and payments lie in PSBDY
  std::vector<LineImage> lines;
  std::vector<PaymentImage> payments;
  Totals totals;
  std::string CITY_STATUS_WORD, STATE_STATUS_WORD;
  bool french = false;
  char type = ' ';
  int card_count = 0;  // cards set up in PSCC: tenders 3 .. 2 + card_count

  // The layout.
  forms::FormLayout layout;
  std::array<HeadingEntry, 29> HEADING_ORDER;
  std::array<ColumnEntry, 7> DETAIL_ORDER;
  std::array<ColumnEntry, 5> PAYMENT_ORDER;
  std::array<int16_t, 8> DETAIL_COLUMN{};   // [kind]
  std::array<int16_t, 6> PAYMENT_COLUMN{};  // [kind]
  std::array<bool, 5> TOP_LINE{};           // [n]
  bool QTY_AT_SIGN = false;
  std::array<int, 3> PAGE_WIDTH{80, 96, 136};  // at 10, 12 and 17 characters per inch
  int16_t CUSTOMER_SKIP_LINE = 0;

  // The grid of the item being printed.
  SerialGrid grid;

  // The copy being printed.
  int16_t PAGE_NO = 1, CURRENT_LINE = 1, PAGE_LINES = 0, HEADING_INDEX = 1;
  int ITEMS_DONE = 0;
  bool MESSAGES_DONE = false;
  int16_t DESCRIPTION_COLUMN = 0;
  int16_t BODY_LINE = 0, PRICE_COLUMN = 0, AMOUNT_COLUMN = 0;
  bool DISCOUNT_COLUMN_SHOWN = false;
  double LAST_CHANGE = 0, LAST_FOREIGN_CHANGE = 0;
  bool NON_CASH_SEEN = false;
  // Bytes of control strings sent on the current line: the channel counts
  // them as columns, the paper does not, so the head stands that many
  // columns left of the channel's column.
  int CONTROL_COLUMNS = 0;

  const std::string& message(int k) const;
  dos::FileTable& files() { return run.machine.files; }
  SharedBlock& block() { return run.block; }
  int16_t body_marker_line() const;
};

// The output of the copy: text, line ends (each counted in PAGE_LINES) and
// the placing of a field at a column, on print file 99.
void out(PrintState& s, std::string_view text);
void line_end(PrintState& s);
// A printer control string: sent on the line without moving the head.
void control(PrintState& s, std::string_view bytes);
// The column of the paper the head stands at.
int head_column(const PrintState& s);
// Moves the head to column c (c above 0): on LPT1 a head past c goes back by
// backspaces, elsewhere the field starts at c on the next line.
void place(PrintState& s, int c);

// False when the job goes to the screen-report file: what only a printer
// understands (paper cut, backspaces over a field, the Star printer's
// closing NULs, the spooled printer's hand-off) stays out of it.
inline bool printer_bytes_wanted(const PrintState& s) { return !s.run.output.to_screen_report(); }

// Prints one copy (the receipt or invoice as laid out).
void print_copy(PrintState& s);

}  // namespace orv::reprint
