/*
 * Runs the opening dialogue of a report: it draws the framed form, loads the pick lists, and takes
 * the division, cashier, representative and dates that the report's scan reads. load_prompts must
 * come before draw_form, because the drawing fills in the columns that input_column later returns,
 * and build_lists must come before the fields that search the lists. A field handler works at
 * FIELD_ROW on the line of CURRENT_FIELD and leaves its ending key in FIELD_KEY, which move_by_key
 * turns into the next field. File 2 serves in turn for the lists, the tender cards and the
 * transactions, so open_transactions has to come after the others. File opens and reads run as
 * numbered statements of the calling program.
 */
#include "reports/selection/report_selection.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/screen.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "shared/basic/print_template.h"
#include "shared/entry/code_list.h"
#include "shared/entry/date_field.h"
#include "shared/entry/field_editor.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/inventory.h"
#include "store/ledger_files.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv {

namespace {

std::string padded(std::string_view text, int width) { return FNPAD(text, width); }

}  // namespace

void SPSPEC(FieldIo& io, const std::string& TITLE, int16_t COUNT, const std::vector<std::string>& PROMPTS,
            std::vector<int16_t>& PROMPT_COLUMNS) {
  dos::Screen& screen = io.screen;
  const SharedBlock& b = io.block;
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND, b.COLOUR_BORDER);
  screen.cls();
  const auto framed_blank_row = [&] {
    screen.color(b.COLOUR_FRAME);
    screen.print(b.FRAME_CHAR_09 + std::string(77, ' ') + b.FRAME_CHAR_09);
    screen.print_line();
  };
  screen.locate(1, 1);
  screen.color(b.COLOUR_FRAME);
  std::string top = b.FRAME_CHAR_01;
  // The fill shrinks as the title grows, so the top row stays 79 columns wide like the bottom one.
  // A 10-character title gets 64 fill characters: 1 corner + 64 + 12 for the title and its blanks
  // + 1 + 1 corner = 79.
  for (int i = 0; i < 74 - static_cast<int>(TITLE.size()); ++i) top += b.FRAME_CHAR_10;
  screen.print(top);
  screen.color(b.COLOUR_NORMAL);
  screen.print(" " + TITLE + " ");
  screen.color(b.COLOUR_FRAME);
  screen.print(b.FRAME_CHAR_10 + b.FRAME_CHAR_02);
  screen.print_line();
  framed_blank_row();
  // Line k goes on row k + 2, under the top border and one blank row. The bottom border is drawn
  // on row 22, so 19 lines fit, on rows 3 to 21.
  for (int k = 1; k <= COUNT && k < static_cast<int>(PROMPTS.size()); ++k) {
    const int row = k + 2;
    screen.locate(row, 1);
    screen.color(b.COLOUR_FRAME);
    screen.print(b.FRAME_CHAR_09);
    screen.locate(row, 5);
    screen.color(b.COLOUR_NORMAL);
    const std::string& prompt = PROMPTS[static_cast<size_t>(k)];
    if (!prompt.empty()) {
      screen.print(prompt + "?");
      // An 8-character prompt fills columns 5 to 12, the "?" stands in 13, and input starts at 5 +
      // 8 + 2 = 15.
      if (static_cast<size_t>(k) < PROMPT_COLUMNS.size())
        PROMPT_COLUMNS[static_cast<size_t>(k)] = static_cast<int16_t>(5 + prompt.size() + 2);
    }
    screen.locate(row, 79);
    screen.color(b.COLOUR_FRAME);
    screen.print(b.FRAME_CHAR_09);
    screen.print_line();
  }
  // Fills the frame from the row after the last prompt down to row 21. The loop ends only because
  // framed_blank_row finishes with print_line, which moves the cursor down a row.
  while (screen.row() < 22) {
    screen.locate(screen.row(), 1);
    framed_blank_row();
  }
  screen.locate(22, 1);
  screen.color(b.COLOUR_FRAME);
  std::string bottom = b.FRAME_CHAR_03;
  for (int i = 0; i < 77; ++i) bottom += b.FRAME_CHAR_10;
  screen.print(bottom + b.FRAME_CHAR_04);
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
}

std::string clerk_key(std::string_view stored, std::string_view key) {
  try {
    return padded(FNUNSCR(stored, key), 6);
  } catch (const dos::Error&) {
    // An empty key can't equal what clerk_of compares it with, since cashier_field pads the typed
    // password to six characters.
    return "";
  }
}

// io and files are kept as references and must outlive this object. The block's division and
// accounting date must already be set, because they are copied here as starting values.
ReportSelection::ReportSelection(FieldIo& io, dos::FileTable& files, SelectionHost host, SelectionMessages numbers,
                                 std::string password_key)
    : io_(io), files_(files), host_(std::move(host)), numbers_(numbers), password_key_(std::move(password_key)) {
  REPORT_DIVISION = padded(io_.block.DIVISION_CODE, 2);
  REPORT_START_DATE = io_.block.ACCOUNTING_DATE;
  REPORT_END_DATE = io_.block.ACCOUNTING_DATE;
}

// Keeps two numberings apart, fields and form lines. If the first of three fields carries "+",
// FIELD_LINE becomes 1, 3, 4 and PROMPTS(2) stays empty as the blank line.
void ReportSelection::load_prompts(const TextResource& resource, int hidden_lines) {
  const int prompt_lines = resource.count("DSPC");
  const int lines = std::max(0, static_cast<int>(basic_cint(basic_val(FNFIELD(resource.parameters("DSPC"), 2)))));
  PROMPTS.assign(static_cast<size_t>(lines) + 1, "");
  PROMPT_COLUMNS.assign(static_cast<size_t>(lines) + 1, 0);
  FIELD_LINE.assign(static_cast<size_t>(prompt_lines) + 1, 0);
  int line = 0;
  for (int field = 1; field <= prompt_lines; ++field) {
    const std::string text = resource.line("DSPC", field);
    ++line;
    // A field beyond the line count in the section head still gets a line number but no prompt,
    // and input_column then answers 0 for it.
    if (line <= lines) PROMPTS[static_cast<size_t>(line)] = FNFIELD(text, 1);
    FIELD_LINE[static_cast<size_t>(field)] = static_cast<int16_t>(line);
    if (FNFIELD(text, 2) == "+") ++line;
  }
  // Only the drawn height shrinks. Hidden lines keep their prompts, but their columns stay 0
  // because SPSPEC doesn't reach them.
  form_lines = static_cast<int16_t>(std::max(0, lines - hidden_lines));
}

void ReportSelection::draw_form(const std::string& title) { SPSPEC(io_, title, form_lines, PROMPTS, PROMPT_COLUMNS); }

bool ReportSelection::build_lists(int max_reps) {
  build_division_list();
  read_clerk_list();
  return read_rep_list(max_reps);
}

void ReportSelection::build_division_list() {
  SharedBlock& block = io_.block;
  stmt(kOpenListFileStatement, [&] {
    files_.close(kListFile);
    open_data_file_to_read(files_, block, kListFile, "SYSPARAM", sysparam::kRecordLength);
  });
  stmt(kReadListFileStatement, [&] { sysparam::load_division_table(files_, kListFile, block); });
  files_.close(kListFile);
  DIVISION_LIST.assign(1, "");
  // At least one table element is taken even when the count is 0, so after this DIVISION_LIST[1]
  // exists for division_field.
  const int elements = std::max<int>(1, block.DIVISION_COUNT);
  for (int i = 1; i <= elements && i <= kMaxDivisions; ++i) {
    const std::string& element = block.DIVISION_TABLE[static_cast<size_t>(i)];
    const std::string code = padded(mid_text(element, 1, 2), 2);
    if (i > 1 && division_listed(code)) continue;
    // The code must stay in the first two characters, because division_listed compares just those
    // and division_field cuts the code from there.
    DIVISION_LIST.push_back(code + "[" + padded(mid_text(element, 3, 29), 29) + "]");
  }
  SPIHEAPS(1, 2, static_cast<int16_t>(DIVISION_LIST.size() - 1), DIVISION_LIST);
}

// Expects a code already padded to two characters; a bare "A" would not match an entry starting
// with "A ". The unused element 0 must be present, as the search starts one past begin.
bool ReportSelection::division_listed(const std::string& code) const {
  return std::any_of(DIVISION_LIST.begin() + 1, DIVISION_LIST.end(),
                     [&](const std::string& entry) { return entry.compare(0, 2, code) == 0; });
}

void ReportSelection::read_clerk_list() {
  // With the flag at "N" the clerk file is read through number 50, which must already be open and
  // is left open. Otherwise file 2 is opened and closed here.
  const bool kept_open = io_.block.CLOSE_ALL_FLAG == "N";
  const int file = kept_open ? kKeptClerkFile : kListFile;
  if (!kept_open) {
    stmt(kOpenListFileStatement, [&] {
      files_.close(kListFile);
      open_data_file_to_read(files_, io_.block, kListFile, "SYSPASWD", syspaswd::kRecordLength);
    });
  }
  std::vector<std::string> clerks;
  stmt(kReadListFileStatement, [&] { clerks = syspaswd::read_clerk_list(files_, file); });
  if (!kept_open) files_.close(kListFile);
  CLERK_LIST.assign(1, "");
  CLERK_LIST.insert(CLERK_LIST.end(), clerks.begin(), clerks.end());
}

bool ReportSelection::read_rep_list(int max_reps) {
  stmt(kOpenListFileStatement, [&] {
    files_.close(kListFile);
    open_data_file_to_read(files_, io_.block, kListFile, "ARSALREP", arsalrep::kRecordLength);
  });
  std::vector<dos::Record> reps;
  stmt(kReadListFileStatement, [&] { reps = arsalrep::read_reps(files_, kListFile); });
  files_.close(kListFile);
  // Leaves before REP_LIST is touched, so the list keeps its earlier contents.
  if (reps.empty()) return false;
  std::vector<std::string> entries = arsalrep::rep_pick_entries(reps);
  // The cut comes before the sort, so what is dropped is the tail of the order rep_pick_entries
  // gave, not the highest codes.
  if (static_cast<int>(entries.size()) > max_reps) entries.resize(static_cast<size_t>(max_reps));
  REP_LIST.assign(1, "");
  REP_LIST.insert(REP_LIST.end(), entries.begin(), entries.end());
  SPIHEAPS(1, 3, static_cast<int16_t>(REP_LIST.size() - 1), REP_LIST);
  return true;
}

int32_t ReportSelection::open_transactions() {
  int32_t count = 0;
  stmt(kOpenTransactionsStatement, [&] {
    files_.close(kTransactionFile);
    open_data_file_to_read(files_, io_.block, kTransactionFile, "PSBDY", kTransactionRecordLength);
    // The count is read inside the statement, once the file is open. The file stays open
    // afterwards for the scan.
    count = read_body_control(files_, kTransactionFile).body_record_count;
  });
  return count;
}

int16_t ReportSelection::field_line() const {
  return CURRENT_FIELD >= 1 && CURRENT_FIELD < static_cast<int>(FIELD_LINE.size())
             ? FIELD_LINE[static_cast<size_t>(CURRENT_FIELD)]
             : 0;
}

int16_t ReportSelection::input_column() const {
  const int16_t line = field_line();
  return line >= 0 && line < static_cast<int>(PROMPT_COLUMNS.size()) ? PROMPT_COLUMNS[static_cast<size_t>(line)] : 0;
}

// Overwrites the field's earlier result. At the default width the text runs from column 5 to 78
// and stops just short of the frame in column 79.
void ReportSelection::write_prompt(int width) {
  const int16_t line = field_line();
  io_.screen.locate(FIELD_ROW, 5);
  io_.screen.print(padded(line < static_cast<int>(PROMPTS.size()) ? PROMPTS[static_cast<size_t>(line)] : "", width));
}

void ReportSelection::write_result(const std::string& text, int width) {
  io_.screen.locate(FIELD_ROW, 5);
  io_.screen.print(padded(text, width));
}

void ReportSelection::hint(int number) {
  io_.screen.locate(24, 1);
  io_.screen.print(FNCENTRE(io_.block, io_.screen, message(number)));
  io_.screen.color(io_.block.COLOUR_NORMAL);
}

void ReportSelection::clear_message_rows(bool row_23) {
  if (row_23) {
    io_.screen.locate(23, 1);
    io_.screen.print(std::string(79, ' '));
  }
  io_.screen.locate(24, 1);
  io_.screen.print(std::string(79, ' '));
}

// Works on CURRENT_FIELD as the handler left it, so a handler that has stepped back by one ends on
// the same field after Enter. Down is not held at last_field: from field 5 of 5 it gives 6, and
// the form loop has to deal with that.
void ReportSelection::move_by_key(int16_t last_field) {
  const SharedBlock& b = io_.block;
  int16_t& current = CURRENT_FIELD;
  if (FIELD_KEY == b.KEY_UP) {
    if (current > 1) --current;
  } else if (FIELD_KEY == b.KEY_DOWN || FIELD_KEY.empty()) {
    ++current;
  } else if (FIELD_KEY == b.KEY_HOME) {
    current = 1;
  } else if (FIELD_KEY == b.KEY_END) {
    current = last_field;
  } else if (FIELD_KEY == b.KEY_F10) {
    current = 0;
  }
}

// The handlers place their output by CURRENT_FIELD, not by this argument, so both must name the
// same field. Other numbers do nothing.
void ReportSelection::run_field(int field) {
  switch (field) {
    case 1: return division_field();
    case 2: return cashier_field();
    case 3: return rep_field();
    case 4: return start_date_field();
    case 5: return end_date_field();
    default: return;
  }
}

void ReportSelection::division_field() {
  const int16_t count = static_cast<int16_t>(DIVISION_LIST.size() - 1);
  if (count == 1) {
    // One division: nothing to ask, and the form moves on as after Enter.
    REPORT_DIVISION = padded(DIVISION_LIST[1], 2);
    FIELD_KEY = "";
  } else {
    write_prompt();
    hint(numbers_.division_hint);
    // Only a code of the list or a blank is taken: anything else typed (a
    // "?" search text, a code of no division) is asked again.
    for (;;) {
      int16_t found = 0;
      float list_pos = 0;
      std::string key, value;
      SPISCROL(io_, DIVISION_LIST, count, 23, 23, FIELD_ROW, input_column(), 2, 2, -1, 0, 2, found, list_pos, key,
               value);
      FIELD_KEY = key;
      const std::string code = padded(value, 2);
      if (is_blank(code) || division_listed(code)) {
        REPORT_DIVISION = code;
        break;
      }
      // F10 ends the field even on text that is no listed code. The blanks set here then become
      // the current division below.
      if (FIELD_KEY == io_.block.KEY_F10) {
        REPORT_DIVISION = "  ";
        break;
      }
    }
    if (is_blank(REPORT_DIVISION)) REPORT_DIVISION = padded(io_.block.DIVISION_CODE, 2);
  }
  write_result(message(numbers_.division_chosen) + REPORT_DIVISION);
  clear_message_rows(true);
  // Reopens the inventory on each pass through the field, so files 3 and 4 and the run counts
  // follow a changed division.
  open_inventory_files();
}

void ReportSelection::open_inventory_files() {
  const SharedBlock& block = io_.block;
  // With shared inventory the location is characters 3 and 4 of the options, whatever division was
  // chosen: options starting "XX01" give "01".
  INVENTORY_LOCATION = block.SHARED_INVENTORY_FLAG == "Y" ? padded(mid_text(block.INVENTORY_OPTIONS, 3, 2), 2)
                                                          : REPORT_DIVISION;
  // A damaged code names no file: no inventory is open, and no line finds
  // its product (both runs empty). A location whose files are not there
  // reads as empty and makes none.
  RUN_A_COUNT = RUN_B_COUNT = 0;
  if (!location_names_a_file(INVENTORY_LOCATION)) {
    files_.close(kProductIndexFile);
    files_.close(kProductMasterFile);
    return;
  }
  stmt(kOpenProductIndexStatement, [&] {
    files_.close(kProductIndexFile);
    open_data_file_to_read(files_, block, kProductIndexFile, "INDEX" + INVENTORY_LOCATION, INDEX.record_length);
  });
  stmt(kReadProductIndexStatement, [&] {
    // Cleared again inside the statement, so an empty index, or a body run a second time, doesn't
    // leave old counts behind.
    RUN_A_COUNT = RUN_B_COUNT = 0;
    if (files_.lof(kProductIndexFile) <= 0) return;
    dos::Record header;
    files_.get(kProductIndexFile, 1, header);
    // The members of the same names hide the record fields here, hence the orv:: in front.
    RUN_B_COUNT = orv::RUN_B_COUNT.get(header);
    RUN_A_COUNT = orv::RUN_A_COUNT.get(header);
  });
  stmt(kOpenProductMasterStatement, [&] {
    files_.close(kProductMasterFile);
    open_data_file_to_read(files_, block, kProductMasterFile, "INVENT" + INVENTORY_LOCATION, invent::kRecordLength);
  });
}

int ReportSelection::clerk_of(const std::string& typed) const {
  for (size_t i = 1; i < CLERK_LIST.size(); ++i) {
    // A clerk entry holds the stored password in characters 1 to 12 and the name in the 25 from
    // character 13, which cashier_field shows.
    const std::string stored = CLERK_LIST[i].substr(0, std::min<size_t>(12, CLERK_LIST[i].size()));
    if (clerk_key(stored, password_key_) == typed) return static_cast<int>(i);
  }
  return -1;
}

void ReportSelection::cashier_field() {
  // Cleared first so that a blank answer doesn't keep the name of a clerk chosen earlier.
  REPORT_CASHIER_NAME = "";
  write_prompt(70);
  hint(numbers_.cashier_hint);
  for (;;) {
    int16_t exit_keys = -1;
    std::string key, value;
    SPINPUT(io_, FIELD_ROW, input_column(), 6, -1, 0, 0, -1, exit_keys, 6, key, value);
    FIELD_KEY = key;
    const std::string typed = padded(value, 6);
    if (FIELD_KEY == io_.block.KEY_F10 || is_blank(typed)) {
      REPORT_CASHIER = std::string(6, ' ');
      break;
    }
    const int clerk = clerk_of(typed);
    if (clerk > 0) {
      REPORT_CASHIER = typed;
      REPORT_CASHIER_NAME = std::string(mid_text(CLERK_LIST[static_cast<size_t>(clerk)], 13, 25));
      break;
    }
  }
  write_result(is_blank(REPORT_CASHIER) ? message(numbers_.all_cashiers)
                                        : message(numbers_.one_cashier) + REPORT_CASHIER_NAME);
  clear_message_rows(true);
  // Size 2 means one division, which division_field doesn't ask for. Going up from field 2
  // therefore sets field 1 with an empty key, and move_by_key steps forward to 2 again, so the
  // operator stays on the cashier.
  if ((FIELD_KEY == io_.block.KEY_UP || FIELD_KEY == io_.block.KEY_HOME) && DIVISION_LIST.size() == 2) {
    --CURRENT_FIELD;
    FIELD_KEY = "";
  }
}

void ReportSelection::rep_field() {
  write_prompt(70);
  hint(numbers_.rep_hint);
  int16_t found = 0;
  float list_pos = 0;
  std::string key, value;
  SPISCROL(io_, REP_LIST, static_cast<int16_t>(REP_LIST.size() - 1), 23, 26, FIELD_ROW, input_column(), 3, 3, -1, 0,
           3, found, list_pos, key, value);
  FIELD_KEY = key;
  REPORT_REP = padded(value, 3);
  write_result(is_blank(REPORT_REP) ? message(numbers_.all_reps) : message(numbers_.one_rep) + REPORT_REP);
  clear_message_rows(true);
}

void ReportSelection::start_date_field() {
  write_prompt();
  hint(numbers_.start_hint);
  // The field starts from the accounting date each time, not from a date chosen on an earlier
  // pass.
  std::string key, date = io_.block.ACCOUNTING_DATE;
  SPDATE(io_, FIELD_ROW, input_column(), -1, kDateInFiscalYears, key, date);
  FIELD_KEY = key;
  REPORT_START_DATE = date;
  write_result(message(numbers_.start_chosen) + FNDATFMT(io_.block, date));
  clear_message_rows(false);
}

void ReportSelection::end_date_field() {
  write_prompt();
  hint(numbers_.end_hint);
  std::string key, date = REPORT_START_DATE;
  SPDATE(io_, FIELD_ROW, input_column(), -1, kDateInFiscalYears, key, date);
  FIELD_KEY = key;
  // The dates are compared as text, so their stored form must sort in date order. An end before
  // the start is not kept: field 5 becomes 4, and Enter then moves on to 5, which asks again.
  if (REPORT_START_DATE > date) {
    --CURRENT_FIELD;
  } else {
    REPORT_END_DATE = date;
    write_result(message(numbers_.end_chosen) + FNDATFMT(io_.block, date));
  }
  clear_message_rows(false);
}

void ReportSelection::yes_no_field(std::string& answer, int hint, int yes_message, int no_message) {
  dos::Screen& screen = io_.screen;
  const SharedBlock& b = io_.block;
  write_prompt();
  // The parameter hint hides the method of that name, so its steps are written out here.
  screen.locate(24, 1);
  screen.print(FNCENTRE(b, screen, message(hint)));
  screen.color(b.COLOUR_NORMAL);
  for (;;) {
    int16_t exit_keys = -1;
    std::string key, value = "Y";
    SPINPUT(io_, FIELD_ROW, input_column(), 1, -1, 0, 0, 0, exit_keys, 1, key, value);
    FIELD_KEY = key;
    std::string typed = value.substr(0, 1);
    if (typed == "0") typed = "N";
    if (typed == "1") typed = "Y";
    // Tested before the Y/N check, so the answer may be empty or another character, and no result
    // line is written. The caller must look at FIELD_KEY before using it.
    if (key == b.KEY_F10) {
      answer = typed;
      break;
    }
    if (typed == "Y" || typed == "N") {
      answer = typed;
      write_result(message(typed == "Y" ? yes_message : no_message));
      break;
    }
    screen.beep();
  }
  clear_message_rows(false);
}

TenderList ReportSelection::build_tender_list(const TextResource& resource, int open_statement, int read_statement,
                                              SecondCurrency second_currency) {
  stmt(open_statement, [&] {
    files_.close(kListFile);
    open_data_file_to_read(files_, io_.block, kListFile, "PSCC", pscc::kRecordLength);
  });
  TenderList tenders;
  stmt(read_statement, [&] {
    // Starts from an empty list so that labels don't double if the statement's body runs more than
    // once.
    tenders = TenderList{};
    const int records = pscc::record_count(files_.lof(kListFile));
    int next_card = 2;
    const int lines = resource.count("DPAY");
    dos::Record card;
    for (int k = 1; k <= lines; ++k) {
      const std::string label = FNFIELD(resource.line("DPAY", k), 1);
      if (!label.starts_with("CC")) {
        tenders.TENDER_LABELS.push_back(label);
        continue;
      }
      // The first "CC" line takes the cards in one go. With merchant numbers in records 2, 3 and 5
      // of 6, it adds three labels and leaves next_card at 6, so a later "CC" line adds none
      // again.
      for (int r = next_card; r <= records; ++r) {
        files_.get(kListFile, r, card);
        if (is_blank(pscc::CARD_MERCHANT_NO.get(card))) continue;
        tenders.TENDER_LABELS.push_back(pscc::CARD_LABEL.get(card) + " ");
        next_card = r + 1;
      }
    }
    // Must be set before the second-currency label is added. With four labels so far the charge
    // tender is 4, and the extra label becomes 5.
    tenders.CHARGE_TENDER = tenders.count();
    // Leaves only the statement's body; the file is still closed below.
    if (second_currency == SecondCurrency::kLeftOut) return;
    const std::string canadian = pscc::CDN_BANK_ACCOUNT.get(pscc::read_settings(files_, kListFile));
    // An account equal to the cash bank account counts as not separate, so no extra tender is
    // listed.
    tenders.CANADIAN_CASH_ACTIVE = !is_blank(canadian) && canadian != pscc::cash_bank_account(files_, kListFile);
    if (tenders.CANADIAN_CASH_ACTIVE)
      tenders.TENDER_LABELS.push_back(FNFIELD(resource.line("DPAY", lines + 1), 1));
  });
  files_.close(kListFile);
  return tenders;
}

void record_number_text(int64_t record, std::string& text) {
  // append_using adds to what is there, so a reused buffer has to be emptied first.
  text.clear();
  append_using(text, "######", {static_cast<int32_t>(record)});
}

void show_long_record_number(dos::Screen& screen, int32_t record) {
  // Must stay the same row and column as in show_record_number, or the number would jump once the
  // count passes 999999.
  screen.locate(23, 39);
  std::string text;
  record_number_text(record, text);
  screen.print(text);
}

}  // namespace orv
