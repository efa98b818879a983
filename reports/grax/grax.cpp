/*
 * Runs one report from form to hand-over: job() loads labels and lists, form_loop() collects the
 * choices, run_report() scans the transactions and prints, and leave() chains to the next program.
 * The scan fills totals_, which the printing then reads; in receipts detail mode the scan also
 * calls back for each line while it is still running. RECEIPTS_DETAIL_MODE, set before job() uses
 * it, decides which form fields, printer form and sections apply. The tender list has to be built
 * before the scan, since it sizes the tender totals.
 */
#include "reports/grax/grax.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/transaction_walk.h"
#include "utilities/program_tables.h"

namespace orv {

std::string FNMONEYTXT(double value) {
  // Rounding comes before the split so that a carry reaches the whole part: 2.999 becomes 3.00 and
  // gives "3.00", not 2 with 100 cents.
  const double v = FNROUND(value, 2);
  const double w = std::trunc(v);
  const double f = FNROUND(v - w, 2);
  const long long cents = std::llround(std::fabs(f) * 100);
  std::string digits = std::to_string(cents);
  // 3.05 leaves 5 cents, which needs the leading zero to read "3.05".
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return std::to_string(static_cast<long long>(std::fabs(w))) + "." + digits.substr(0, 2);
}

Grax::Grax(dos::Machine& machine, SharedBlock& block, std::string password_key)
    : ProgramFrame(machine, block, grax_frame()),
      print_output_(machine, io(), statements(), grax_frame().form),
      selection_(io(), machine.files,
                 SelectionHost{statements(), [this](int k) -> const std::string& { return message(k); }},
                 SelectionMessages{}, std::move(password_key)) {}

void Grax::after_rights_check() {
  RECEIPTS_DETAIL_MODE = block().CALLER_NAME == "PIXO" + block().VERSION_SUFFIX;
}

std::optional<dos::Resume> Grax::own_error_case(const dos::Error&, int statement) {
  if (statement != kDamagedInvoiceStatement) return std::nullopt;
  machine().screen.beep();
  // The text names the invoice held in totals_.DAMAGED_INVOICE, so that must be filled in before
  // the statement can fail.
  const std::string report = unprintable_invoice_report(statement, totals_.DAMAGED_INVOICE);
  SPSPACE(io(), report, 24, block().COLOUR_MESSAGE);
  return dos::Resume::kNext;
}

void Grax::job() {
  load_sections();
  dos::Screen& screen = machine().screen;
  screen.cls();
  screen.show_cursor(false);
  // no_representatives() does not return, so everything below can count on the lists being there.
  if (!selection_.build_lists(50)) no_representatives();
  build_tender_list();
  BODY_RECORD_COUNT = selection_.open_transactions();
  selection_.draw_form(message(RECEIPTS_DETAIL_MODE ? 2 : 3));
  if (BODY_RECORD_COUNT == 0) {
    SPSPACE(io(), message(4), 24, block().COLOUR_MESSAGE);
    // leave() does not return either; the form is reached only when there are records to scan.
    leave();
  }
  form_loop();
  leave();
}

void Grax::load_sections() {
  selection_.load_prompts(resource(), RECEIPTS_DETAIL_MODE ? 3 : 0);
  const int rows = resource().count("DTRA");
  // Rows beyond kSummaryRows are ignored, and labels without a resource row keep their present
  // value.
  for (int n = 1; n <= rows && n <= kSummaryRows; ++n)
    totals_.SUMMARY_LABELS[static_cast<size_t>(n)] = FNFIELD(resource().line("DTRA", n), 1);
  // Hours are numbered from 1, so slot 0 stays unused; the blank fill covers hours that have no
  // resource row.
  HOUR_LABELS.assign(kHourSlots + 1, "");
  const int hours = resource().count("DTIM");
  for (int h = 1; h <= hours && h <= kHourSlots; ++h)
    HOUR_LABELS[static_cast<size_t>(h)] = FNFIELD(resource().line("DTIM", h), 1);
}

void Grax::build_tender_list() {
  tenders_ = selection_.build_tender_list(resource(), kOpenTenderFileStatement, kReadTenderFileStatement,
                                         SecondCurrency::kListed);
  // Tenders count from 1, hence one slot more than their number. The tender columns take count
  // values starting at slot 1 and would run past the end of a shorter vector.
  totals_.TENDER_TOTALS.assign(static_cast<size_t>(tenders_.count()) + 1, 0.0);
}

void Grax::form_loop() {
  // Fields 6 to 8 (subtotals, time distribution, float) serve the X/Z report alone, so the
  // receipts detail form stops at 5.
  LAST_FIELD = RECEIPTS_DETAIL_MODE ? 5 : 8;
  const SharedBlock& b = block();
  int16_t& current = selection_.CURRENT_FIELD;
  current = 1;
  for (;;) {
    // current refers to the selection's own field number, which move_by_key changes. Moving to 0
    // ends the form without a report; moving past LAST_FIELD leads to the confirmation, where any
    // answer but "Y" starts again at field 1.
    while (current >= 1 && current <= LAST_FIELD) {
      selection_.FIELD_ROW = static_cast<int16_t>(selection_.field_line() + 2);
      run_field(current);
      selection_.move_by_key(LAST_FIELD);
    }
    if (current == 0) return;
    int16_t column = 0;
    std::string answer;
    SPYESNO(io(), message(6), 24, column, -1, answer, b.COLOUR_NORMAL);
    if (answer == "Y") {
      run_report();
      return;
    }
    current = 1;
  }
}

void Grax::run_field(int field) {
  switch (field) {
    case 6: return selection_.yes_no_field(PRODUCT_LINE_SUBTOTALS, 22, 23, 24);
    case 7: return selection_.yes_no_field(TIME_DISTRIBUTION, 22, 47, 48);
    case 8: return float_field();
    default: return selection_.run_field(field);
  }
}

void Grax::float_field() {
  selection_.write_prompt();
  // The float is the cash the drawer started with. Below zero it is a slip
  // of the keys: the result line, which shows no sign, would name another
  // amount than the reconciliation prints, so it beeps and is asked again
  // (F10 leaves the form as from any field).
  for (;;) {
    int16_t exit_keys = -1;
    std::string key, value;
    SPINPUT(io(), selection_.FIELD_ROW, selection_.input_column(), 9, 0, -1, 0, 0, exit_keys, 9, key, value);
    selection_.FIELD_KEY = key;
    FLOAT_AMOUNT = FNRJUST(value, 9);
    if (basic_val(FLOAT_AMOUNT) >= 0 || key == block().KEY_F10) break;
    machine().screen.beep();
  }
  const double amount = basic_val(FLOAT_AMOUNT);
  selection_.write_result(amount == 0 ? message(25) : message(26) + FNMONEYTXT(amount), amount == 0 ? 74 : 73);
}

void Grax::run_report() {
  // For a division of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is an empty string.
  const std::string trimmed_division = selection_.REPORT_DIVISION.substr(
      0, selection_.REPORT_DIVISION.find_last_not_of(' ') + 1);
  heading_division = FNRJUST(trimmed_division, 3);
  heading_cashier = selection_.REPORT_CASHIER_NAME.empty() ? message(27) : selection_.REPORT_CASHIER_NAME;
  heading_rep = is_blank(selection_.REPORT_REP) ? message(27) : selection_.REPORT_REP;
  SPREPDAT(selection_.REPORT_START_DATE, start_long);
  SPREPDAT(selection_.REPORT_END_DATE, end_long);

  SPSPOOL(print_output_, 1, block().SPOOL_ARGUMENT, -1);
  int16_t form = RECEIPTS_DETAIL_MODE ? FORM_REPORTS : FORM_POS_RECEIPTS;
  SPREADY(print_output_, 1, -1, form, 23);
  line_.job_opened();

  ScanSelection chosen;
  chosen.REPORT_DIVISION = selection_.REPORT_DIVISION;
  chosen.REPORT_CASHIER = selection_.REPORT_CASHIER;
  chosen.REPORT_REP = selection_.REPORT_REP;
  chosen.REPORT_START_DATE = selection_.REPORT_START_DATE;
  chosen.REPORT_END_DATE = selection_.REPORT_END_DATE;
  chosen.RUN_A_COUNT = selection_.RUN_A_COUNT;
  chosen.RUN_B_COUNT = selection_.RUN_B_COUNT;
  // Both options start out as "Y" and the receipts detail form never asks for them, so the mode
  // test is what keeps them off in that report.
  chosen.product_line_subtotals = !RECEIPTS_DETAIL_MODE && PRODUCT_LINE_SUBTOTALS == "Y";
  chosen.time_distribution = !RECEIPTS_DETAIL_MODE && TIME_DISTRIBUTION == "Y";
  chosen.receipts_detail = RECEIPTS_DETAIL_MODE;
  chosen.password_key = selection_.password_key();
  TotalsScan scan(machine(), block(), {statements(), [this](int k) -> const std::string& { return message(k); }},
                  chosen, tenders_, totals_);
  // Must be set before the scan runs, since the detail lines are made from inside it.
  scan.detail_line = [this](const DetailInvoice& invoice) {
    ++detail_invoice_count_;
    print_detail_line(invoice);
  };
  // The report goes out whole, in one piece once it is complete: the
  // receipts detail's lines wait while the scan runs, and an invoice it
  // cannot print leaves nothing of the report on paper (a stop by Esc sends
  // what was printed).
  line_.hold();
  scan.run(BODY_RECORD_COUNT);
  // The drop has to come before send_held() below, which would otherwise print the held lines.
  if (totals_.INVOICE_DAMAGED) line_.drop_held();

  if (!totals_.REPORT_CANCELLED && !totals_.INVOICE_DAMAGED) {
    if (RECEIPTS_DETAIL_MODE) {
      // A line still pending means no invoice was picked: no page heading was made, so no total
      // follows and the report stays empty.
      if (!first_line_pending_) print_detail_total();
    } else {
      print_heading();
      if (PRODUCT_LINE_SUBTOTALS == "Y") print_product_lines();
      print_sales_distribution();
      if (TIME_DISTRIBUTION == "Y" && totals_.HOURS_USED) print_time_distribution();
      print_reconciliation();
      // Undoes the CONDENSED_ON sent by print_heading(); the receipts detail resets the printer in
      // print_detail_total().
      line_.print_text(block().CONDENSED_OFF);
    }
  } else if (RECEIPTS_DETAIL_MODE && !totals_.INVOICE_DAMAGED && !first_line_pending_ &&
             block().WIDE_CONDENSED != 0) {
    // Stopped after lines went out condensed: the printer is set back, or
    // the next job on it would print condensed too.
    line_.print_text(block().CONDENSED_OFF);
  }
  // Held lines must go out while the job is still open, before the calls below end it and close
  // the files.
  line_.send_held();
  SPSPOOL(print_output_, 1, block().SPOOL_ARGUMENT, 0);
  SPCLOSE(machine().files, block());
  machine().screen.locate(24, 1);
  machine().screen.print(std::string(24, ' '));
}

void Grax::leave() {
  dos::Screen& screen = machine().screen;
  SharedBlock& b = block();
  screen.locate(23, 1);
  screen.print(std::string(79, ' '));
  screen.locate(24, 1);
  screen.show_cursor(true);
  SPCLOSE(machine().files, b);
  screen.show_cursor(false);
  // In receipts detail mode the name stays the entry code the program was started with.
  if (!RECEIPTS_DETAIL_MODE) b.CALLER_NAME = program_name("GRAX");
  // The screen-report test settles both the message and the next program, so the two agree.
  const bool to_viewer = print_output_.to_screen_report();
  screen.locate(24, 1);
  screen.print(FNCENTRE(b, screen, message(to_viewer ? 7 : 8)));
  chain(program_name(to_viewer ? "MOTZ" : "MENU"));
}

// Called before the transactions are opened and the form is drawn; it ends the program by
// chaining.
void Grax::no_representatives() {
  machine().screen.beep();
  SPSPACE(io(), message(1), 24, block().COLOUR_MESSAGE);
  machine().screen.show_cursor(true);
  SPCLOSE(machine().files, block());
  chain(program_name("VOSK"));
}

}  // namespace orv
