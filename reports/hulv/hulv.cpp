/*
 * Runs one selection form and prints one report, whose kind is settled beforehand from the program
 * named as caller. job() loads the prompts and lists, opens the files, and then form_loop() moves
 * the user through seven fields that share their position and last key with selection_. The
 * answers gather in members, and run_report() copies them into a HulvChoice for the printing pass.
 * The paths through job() end in leave() or no_representatives(), which close the files and chain
 * to another program instead of returning.
 */
#include "reports/hulv/hulv.h"

#include <cctype>

#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "utilities/program_tables.h"

namespace orv {

// The message lambda holds this, so selection_ is tied to the Hulv object it was built in.
// print_output_ is declared before selection_ and is therefore built first, whatever order this
// list has.
Hulv::Hulv(dos::Machine& machine, SharedBlock& block, std::string password_key)
    : ProgramFrame(machine, block, hulv_frame()),
      print_output_(machine, io(), statements(), hulv_frame().form),
      selection_(io(), machine.files,
                 SelectionHost{statements(), [this](int k) -> const std::string& { return message(k); }},
                 kHulvSelectionMessages, std::move(password_key)) {}

void Hulv::after_rights_check() {
  // Kept as flags because leave() overwrites CALLER_NAME. At most one is true; with both false the
  // run is the transactions detail report.
  LAYAWAY_REPORT = block().CALLER_NAME == program_name("QUAM");
  RENTAL_REPORT = block().CALLER_NAME == program_name("RYDO");
}

// A transaction holding an amount that is not a number: the clerk reads
// which invoice, and the report stops there.
std::optional<dos::Resume> Hulv::own_error_case(const dos::Error&, int statement) {
  if (statement != kHulvDamagedInvoiceStatement) return std::nullopt;
  machine().screen.beep();
  SPSPACE(io(), unprintable_invoice_report(statement, totals_.DAMAGED_INVOICE), 24, block().COLOUR_MESSAGE);
  return dos::Resume::kNext;
}

void Hulv::job() {
  selection_.load_prompts(resource());
  dos::Screen& screen = machine().screen;
  screen.cls();
  screen.show_cursor(false);
  // no_representatives() never returns, so everything below can rely on the lists being built.
  if (!selection_.build_lists(64)) no_representatives();
  tenders_ = selection_.build_tender_list(resource(), kHulvOpenTenderFileStatement, kHulvReadTenderFileStatement,
                                          SecondCurrency::kLeftOut);
  BODY_RECORD_COUNT = selection_.open_transactions();
  open_cash_customers();
  FORM_TITLE = message(LAYAWAY_REPORT ? 2 : RENTAL_REPORT ? 4 : 6);
  KIND_WORD = LAYAWAY_REPORT ? message(3) : RENTAL_REPORT ? message(5) : "";
  selection_.draw_form(FORM_TITLE);
  // With no transactions the form is drawn but never asked: leave() does not return, so
  // form_loop() is not reached.
  if (BODY_RECORD_COUNT == 0) {
    SPSPACE(io(), message(7), 24, block().COLOUR_MESSAGE);
    leave();
  }
  form_loop();
  leave();
}

void Hulv::open_cash_customers() {
  stmt(kOpenCashCustomerFileStatement, [&] {
    // The number may still be open from earlier work, so it is closed before being opened again.
    machine().files.close(kCashCustomerFile);
    open_data_file_to_read(machine().files, block(), kCashCustomerFile, "PSHDR", kTransactionRecordLength);
    PSHDR_COUNT = read_pshdr_count(machine().files, kCashCustomerFile);
    stopped_removal = find_stopped_removal(machine().files, block(), kStoppedRemovalDetailsFile);
  });
}

void Hulv::form_loop() {
  const SharedBlock& b = block();
  constexpr int16_t LAST_FIELD = 7;
  // A reference, not a copy: report_type_field() changes CURRENT_FIELD itself, and this loop has
  // to see the jump.
  int16_t& current = selection_.CURRENT_FIELD;
  current = 1;
  for (;;) {
    while (current >= 1 && current <= LAST_FIELD) {
      selection_.FIELD_ROW = static_cast<int16_t>(selection_.field_line() + 2);
      run_field(current);
      selection_.move_by_key(LAST_FIELD);
      // Up from the cost-and-margin field lands on the report type.
      if (current == 6 && selection_.FIELD_KEY == b.KEY_UP) current = 4;
    }
    // Moving back past the first field gives 0 and ends the form without printing; job() then
    // calls leave().
    if (current == 0) return;
    int16_t column = 0;
    std::string answer;
    SPYESNO(io(), message(9), 24, column, -1, answer, b.COLOUR_NORMAL);
    if (answer == "Y") {
      // Fields passed over with End leave the report type unchosen: it is
      // asked before anything is printed.
      if (REPORT_TYPE == 0) {
        current = 4;
        continue;
      }
      run_report();
      return;
    }
    // Any answer but "Y" restarts at the first field, with the report type and title chosen so far
    // still held.
    current = 1;
  }
}

// The shared fields are numbered 1-3 and, for the dates, 5-6 on this form.
void Hulv::run_field(int field) {
  switch (field) {
    case 1: return selection_.division_field();
    case 2: return selection_.cashier_field();
    case 3: return selection_.rep_field();
    case 4: return report_type_field();
    case 5: return selection_.start_date_field();
    case 6: return selection_.end_date_field();
    case 7: return cost_and_margin_field();
    default: return;
  }
}

std::vector<std::string> Hulv::report_type_options() const {
  // Entry 0 is an empty placeholder, so the window's choice, counted from 1, indexes the list
  // directly.
  if (LAYAWAY_REPORT || RENTAL_REPORT)
    return {"", message(22) + KIND_WORD + "s", message(23) + KIND_WORD + "s",
            message(24) + " " + KIND_WORD + " " + message(25)};
  return {"", message(24) + " " + message(25), message(26)};
}

void Hulv::report_type_field() {
  const SharedBlock& b = block();
  const bool by_kind = LAYAWAY_REPORT || RENTAL_REPORT;
  // Report types share one numbering: 1 to 3 for layaways and rentals, 4 and 5 for transactions.
  // The second transactions option is thus stored as 2 + 3 = 5, and lit turns it back into 2.
  const int16_t offset = by_kind ? 0 : 3;
  std::vector<std::string> options = report_type_options();
  int16_t count = static_cast<int16_t>(options.size() - 1);
  // The window lights the type chosen before, the summary (or the
  // selected transactions) the first time.
  const int16_t lit = REPORT_TYPE == 0 ? 2 : static_cast<int16_t>(REPORT_TYPE - offset);
  for (;;) {
    selection_.FIELD_KEY = "";
    int16_t row = 0, col = 0, choice = lit;
    std::string style = selection_.FIELD_KEY;
    SPOPTWIN(io(), row, col, message(21), count, options, style, choice);
    selection_.FIELD_KEY = style;
    // The window's page and help keys choose nothing here: it is asked again.
    if (choice == 0 && (style == b.KEY_F1 || style == b.KEY_F7 || style == b.KEY_PGUP || style == b.KEY_PGDN))
      continue;
    // Leaving the window without a valid choice takes the lit option, so REPORT_TYPE is never 0
    // after this field.
    if (choice < 1 || choice > count) choice = lit;
    std::string chosen = options[static_cast<size_t>(choice)];
    // The option is placed inside a sentence, hence the small first letter. The cast matters for
    // bytes above 127, which as negative chars would be undefined for tolower.
    if (!chosen.empty()) chosen[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(chosen[0])));
    selection_.write_result(message(27) + chosen + message(28));
    REPORT_TYPE = static_cast<int16_t>(choice + offset);
    break;
  }
  if (REPORT_TYPE <= 2) {
    std::string word = KIND_WORD;
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    REPORT_TITLE = message(REPORT_TYPE == 1 ? 29 : 30) + message(31) + word + "s";
  } else {
    REPORT_TITLE = FORM_TITLE;
  }
  // These types ask for no dates. The two date rows are blanked, and the field number goes from 4
  // to 6 so that one step forward lands on 7, the cost-and-margin field.
  if (REPORT_TYPE == 1 || REPORT_TYPE == 2 || REPORT_TYPE == 4) {
    dos::Screen& screen = machine().screen;
    for (int row : {selection_.FIELD_ROW + 2, selection_.FIELD_ROW + 3}) {
      screen.locate(row, 5);
      screen.print(std::string(74, ' '));
    }
    selection_.CURRENT_FIELD = static_cast<int16_t>(selection_.CURRENT_FIELD + 2);
  }
}

void Hulv::cost_and_margin_field() {
  if (REPORT_TYPE == 2) {
    selection_.write_result("");
    // No key is read here, so the one left by the previous field is cleared and cannot be taken
    // for this field's.
    selection_.FIELD_KEY = "";
    return;
  }
  selection_.yes_no_field(COST_AND_MARGIN, 36, 37, 38);
}

void Hulv::run_report() {
  HulvChoice choice;
  choice.REPORT_TYPE = REPORT_TYPE;
  choice.REPORT_TITLE = REPORT_TITLE;
  choice.cost_and_margin = COST_AND_MARGIN == "Y";
  choice.LAYAWAY_REPORT = LAYAWAY_REPORT;
  choice.RENTAL_REPORT = RENTAL_REPORT;
  choice.BODY_RECORD_COUNT = BODY_RECORD_COUNT;
  choice.PSHDR_COUNT = PSHDR_COUNT;
  choice.stopped_removal = stopped_removal;
  // totals_ is also where own_error_case() finds DAMAGED_INVOICE when a statement of the report
  // fails.
  HulvReport report(print_output_, {statements(), [this](int k) -> const std::string& { return message(k); }},
                    selection_, tenders_, choice, totals_);
  report.run();
}

void Hulv::leave() {
  dos::Screen& screen = machine().screen;
  SharedBlock& b = block();
  screen.locate(23, 1);
  screen.print(std::string(79, ' '));
  screen.locate(24, 1);
  screen.show_cursor(true);
  b.CALLER_NAME = program_name("HULV");
  SPCLOSE(machine().files, b);
  screen.show_cursor(false);
  // Read once, so the message shown and the program chained to always agree.
  const bool to_viewer = print_output_.to_screen_report();
  screen.locate(24, 1);
  screen.print(FNCENTRE(b, screen, message(to_viewer ? 10 : 11)));
  chain(program_name(to_viewer ? "MOTZ" : "MENU"));
}

void Hulv::no_representatives() {
  machine().screen.beep();
  SPSPACE(io(), message(1), 24, block().COLOUR_MESSAGE);
  machine().screen.show_cursor(true);
  SPCLOSE(machine().files, block());
  chain(program_name("VOSK"));
}

}  // namespace orv
