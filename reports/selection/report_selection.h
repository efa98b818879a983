// What the two report programs (GRAX and HULV) share at the start of a
// report: the selection form SPSPEC draws from the program's DSPC section,
// the three pick lists (divisions, clerks, sales representatives) built once
// at start, the five shared fields (division, cashier, sales rep, start and
// end date) with the results the scans read, and the files the division
// field opens (the product index as file 3, the product master as file 4).
//
// A field passed over (End from an earlier field) keeps its starting value:
// the current division, all cashiers, all reps, the accounting date. The
// division field takes only a code of the list or a blank, so nothing typed
// ever becomes part of a file name. A typed password is compared and
// forgotten: it is never shown (the field echoes dots) nor kept beyond
// REPORT_CASHIER, which the scan compares the transactions' clerks with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_table.h"
#include "platform/screen.h"
#include "platform/statement.h"
#include "shared/entry/field_io.h"
#include "shared/index/data_files.h"
#include "store/ledger_layouts.h"
#include "store/inventory.h"
#include "utilities/text_resource.h"

namespace orv {

// SPSPEC(TITLE, COUNT, PROMPTS, PROMPT_COLUMNS): the framed form, rows 1-22,
// one prompt per line from row 3 (PROMPTS(1..COUNT), "" for a blank line).
// A prompt gets "?" behind it, and its PROMPT_COLUMNS entry the column one
// blank after the "?"; blank lines keep their entries. REQUIRES: TITLE at
// most 74 characters; PROMPT_COLUMNS holds COUNT + 1 entries.
void SPSPEC(FieldIo& io, const std::string& TITLE, int16_t COUNT, const std::vector<std::string>& PROMPTS,
            std::vector<int16_t>& PROMPT_COLUMNS);

// The message numbers the shared fields show; GRAX's by default.
struct SelectionMessages {
  int division_hint = 9;
  int division_chosen = 11;
  int cashier_hint = 12;
  int all_cashiers = 13;
  int one_cashier = 14;
  int rep_hint = 15;
  int all_reps = 16;
  int one_rep = 17;
  int start_hint = 18;
  int start_chosen = 19;
  int end_hint = 20;
  int end_chosen = 21;
};

// HULV's numbers of the same messages.
inline constexpr SelectionMessages kHulvSelectionMessages{12, 14, 15, 16, 17, 18, 19, 20, 32, 33, 34, 35};

// The program's side of the fields: its numbered statements (each file
// operation runs as one, so the program's error handler answers a locked or
// missing file) and its messages. The statements are the program's own, with
// its handler armed, run directly: the scans run one per record.
struct SelectionHost {
  dos::Statements& statements;
  std::function<const std::string&(int)> message;
  template <class Body>
  bool stmt(int number, Body&& op) const {
    return statements.stmt(number, op);
  }
};

// The statement numbers of the shared part.
inline constexpr int kOpenListFileStatement = 1110;
inline constexpr int kReadListFileStatement = 1120;
inline constexpr int kOpenTransactionsStatement = 1130;
inline constexpr int kOpenProductIndexStatement = 1140;
inline constexpr int kReadProductIndexStatement = 1150;
inline constexpr int kOpenProductMasterStatement = 1160;

// The file numbers of a report.
inline constexpr int kListFile = 2;
inline constexpr int kTransactionFile = 2;
inline constexpr int kProductIndexFile = 3;
inline constexpr int kProductMasterFile = 4;
inline constexpr int kKeptClerkFile = 50;

// The tax code and unit factor of an item line's product, as both reports'
// scans read them: the INVENT record that the search of run A, then run B
// finds, read under the program's statement (file 4); 'E' and 1 when the
// product is not on file or its record cannot be held. master is the
// buffer of a record that cannot be looked at where it lies
// (read_product_terms).
inline void look_up_report_product(const SelectionHost& host, int statement, dos::FileTable& files,
                                   ProductSearch& products, dos::Record& master, std::string_view product,
                                   char& tax_code, double& unit_factor) {
  tax_code = 'E';
  unit_factor = 1;
  int16_t pointer = 0;
  host.stmt(statement, [&] { pointer = products.find(product); });
  if (pointer == 0) return;
  char code = 0;
  double factor = 1;
  bool held = false;
  host.stmt(statement, [&] { held = read_product_terms(files, kProductMasterFile, pointer, master, code, factor); });
  if (!held) return;
  tax_code = code;
  unit_factor = factor;
}

// The tender list of a report: labels 1..count (element 0 unused).
struct TenderList {
  std::vector<std::string> TENDER_LABELS{""};
  int CHARGE_TENDER = 0;
  bool CANADIAN_CASH_ACTIVE = false;
  int count() const { return static_cast<int>(TENDER_LABELS.size()) - 1; }
};

// Whether a report's tender list ends with the second-currency cash label
// when that currency has a bank account of its own.
enum class SecondCurrency { kLeftOut, kListed };

class ReportSelection {
 public:
  ReportSelection(FieldIo& io, dos::FileTable& files, SelectionHost host, SelectionMessages numbers,
                  std::string password_key);

  // The form's prompts from the program's DSPC section: head field 1 the
  // prompt lines, field 2 the form's lines; each line the prompt and "+" for
  // a blank line after it. hidden_lines are left off the end of the form
  // (GRAX's receipts detail form shows 3 lines fewer).
  void load_prompts(const TextResource& resource, int hidden_lines = 0);
  // SPSPEC with the loaded prompts.
  void draw_form(const std::string& title);

  // The pick lists, in this order, each file opened as file 2 and closed:
  // DIVISION_TABLE reloaded from SYSPARAM and DIVISION_LIST built from it;
  // CLERK_LIST (file 50 when CLOSE_ALL_FLAG is "N", else SYSPASWD);
  // REP_LIST from ARSALREP, at most max_reps entries. False when ARSALREP
  // counts no representatives (the program then ends its start).
  bool build_lists(int max_reps);

  // Opens PSBDY as file 2 for the report; BODY_RECORD_COUNT as readers take
  // it (0 for an empty file).
  int32_t open_transactions();

  // The shared fields 1-5 (division, cashier, sales rep, start and end
  // date), each at FIELD_ROW of CURRENT_FIELD, leaving the key that ended it
  // in FIELD_KEY ("" for Enter). The cashier and end-date fields may move
  // CURRENT_FIELD back by one, as the form loop expects.
  void run_field(int field);
  void division_field();
  void cashier_field();
  void rep_field();
  void start_date_field();
  void end_date_field();

  // Writes the field's prompt (padded to width) at FIELD_ROW, column 5; and
  // its result line (padded to width) there.
  void write_prompt(int width = 74);
  void write_result(const std::string& text, int width = 74);
  // A yes/no field at FIELD_ROW: hint on row 24, "Y" shown to start, "1"
  // taken as Y and "0" as N, anything else a beep and the field again; the
  // result line says yes_message or no_message. F10 leaves with what was
  // typed. The key that ended it is in FIELD_KEY.
  void yes_no_field(std::string& answer, int hint, int yes_message, int no_message);

  // The report's tender list from PSCC (opened as file 2 and closed) and the
  // program's DPAY section: each label of DPAY in order, a "CC" line standing
  // for every card record (2 up to the record count, in record order) whose
  // merchant number is not blank, then the Charge label as the last of
  // DPAY's; with kListed, the line after DPAY's last as the second-currency
  // cash label when CDN_BANK_ACCOUNT is set and differs from the cash bank
  // account. Each file operation runs as the program's statement of the
  // number given.
  TenderList build_tender_list(const TextResource& resource, int open_statement, int read_statement,
                               SecondCurrency second_currency);

  // The form loop's move after a field, by the FIELD_KEY that ended it: Up
  // one field up (not above field 1), Down and Enter one down, Home to field
  // 1, End to last_field, F10 to 0 (the form is left); any other key stays
  // on the field.
  void move_by_key(int16_t last_field);

  // The line and input column of CURRENT_FIELD.
  int16_t field_line() const;
  int16_t input_column() const;
  // Row 24 (and row 23 when asked) blanked.
  void clear_message_rows(bool row_23);

  // The form.
  std::vector<std::string> PROMPTS;     // 0..form lines
  std::vector<int16_t> PROMPT_COLUMNS;  // 0..form lines
  std::vector<int16_t> FIELD_LINE;      // 0..fields
  int16_t form_lines = 0;
  int16_t CURRENT_FIELD = 1;
  int16_t FIELD_ROW = 0;
  std::string FIELD_KEY;

  // The lists, element 0 unused.
  std::vector<std::string> DIVISION_LIST{""};
  std::vector<std::string> CLERK_LIST{""};
  std::vector<std::string> REP_LIST{""};

  // The selection results.
  std::string REPORT_DIVISION;
  std::string INVENTORY_LOCATION;
  std::string REPORT_CASHIER = std::string(6, ' ');
  std::string REPORT_CASHIER_NAME;
  std::string REPORT_REP = std::string(3, ' ');
  std::string REPORT_START_DATE;
  std::string REPORT_END_DATE;
  int16_t RUN_A_COUNT = 0;
  int16_t RUN_B_COUNT = 0;

  const std::string& password_key() const { return password_key_; }

 private:
  void build_division_list();
  void read_clerk_list();
  bool read_rep_list(int max_reps);
  void open_inventory_files();
  bool division_listed(const std::string& code) const;
  // The clerk of a typed password, or -1: the first entry whose stored
  // password decodes to the same first 6 characters. A stored form that
  // does not decode matches nothing.
  int clerk_of(const std::string& typed) const;
  void hint(int message);
  const std::string& message(int k) const { return host_.message(k); }
  template <class Body>
  bool stmt(int number, Body&& op) {
    return host_.stmt(number, op);
  }

  FieldIo& io_;
  dos::FileTable& files_;
  SelectionHost host_;
  SelectionMessages numbers_;
  std::string password_key_;
};

// The first 6 plain characters of a stored password, padded; empty when the
// stored form does not decode.
std::string clerk_key(std::string_view stored, std::string_view key);

// The scan's progress: record through "######" at row 23, column 39, inside
// the brackets of "Reading record [      ] of ...". Written for every record
// a report's scan reads and drawn only when the screen is shown, so the
// number is made into its text only then (a number past 999999 at once).
// Inline, as a scan shows every record it reads; a number held in place is
// made into its text by record_number_text.
inline constexpr int32_t kMostRecordsInPlace = 999999;  // six glyphs through "######"
void record_number_text(int64_t record, std::string& text);
void show_long_record_number(dos::Screen& screen, int32_t record);
inline void show_record_number(dos::Screen& screen, int32_t record) {
  if (record <= kMostRecordsInPlace) return screen.print_number_at(23, 39, record, 6, record_number_text);
  show_long_record_number(screen, record);
}

}  // namespace orv
