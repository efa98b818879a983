#include "utilities/keld/tender_grid.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/input_grid.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "shared/lookup/look_up_field.h"
#include "store/ledger_files.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"

namespace orv {

namespace {

// The tender set-up's statement numbers.
constexpr int kReadFormStatement = 32000;
constexpr int kOpenLedgerStatement = 32100;
constexpr int kReadBanksStatement = 32110;
constexpr int kOpenTenderFileStatement = 32200;
constexpr int kLoadRowsStatement = 32210;
constexpr int kLookUpAccountStatement = 32300;
constexpr int kSaveStatement = 32400;

constexpr int kTenderFile = 2;
constexpr int kIndexFile = 3;
constexpr int kAccountsFile = 4;
constexpr int kSpecialAccountsFile = 5;
constexpr int kGridTopRow = 2;
constexpr int kRowsShown = pscc::kTenderRowCount;
constexpr int kFixedNameRows = 13;
constexpr int kCashChecksRow = 19;
constexpr int kMostCards = 5;
constexpr int kBankCount = 3;

constexpr int kNameColumn = 1, kMerchantColumn = 2, kDiscountColumn = 4, kAccountColumn = 5, kEdcColumn = 6;

enum TenderMessage {
  kDiscountHelp = 1,
  kEdcHelp = 2,
  kNoAccounts = 10,
  kNoBank = 11,
  kNeedCashBank = 12,
  kTooManyCards = 13,
  kSaveQuestion = 14,
  kStillWorkQuestion = 15,
  kYes = 16,
  kNo = 17,
  kSelectBank = 18,
  kAccountHeading = 19,
  kDescriptionHeading = 20,
  kAccountTitle = 21,
  kSaving = 22,
  kSelectCanadianBank = 49,
  kNotPostingAccount = 65,
  kChangeInUs = 66,
};

// Item k of a layout line as BASIC assigns it to an integer (past 16 bits an
// overflow of the resource).
int16_t int_field(const std::string& line, int k) { return basic_cint(basic_val(FNFIELD(line, k))); }

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// Row 25 blanked: it holds each cell's help text or account name in turn.
void clear_message_row(FieldIo& io) {
  io.screen.locate(25, 1);
  io.screen.print(std::string(79, ' '));
}

// Fails with 62 unless count lines lie between the section's head and its
// end line.
void check_held(const TextResource& resource, const std::string& tag, double count) {
  if (count >= 0 && count <= resource.lines_held(tag)) return;
  throw dos::Error(dos::kInputPastEnd, "the text resource section " + tag + " counts more lines than it holds");
}

}  // namespace

std::string TenderGrid::stored_merchant_number(const std::string& typed) {
  const size_t first = typed.find_first_not_of(' ');
  return FNPAD(first == std::string::npos ? "" : typed.substr(first), 30);
}

void TenderGrid::run() {
  c_.statements.stmt(kReadFormStatement, [&] { read_form(); });
  read_ledger();
  load_rows();
  draw();
  for (;;) {
    edit();
    bool back_to_grid = false;
    if (checked_and_confirmed(back_to_grid)) {
      save();
      break;
    }
    if (!back_to_grid) break;
  }
  c_.files.close(kIndexFile);
  c_.files.close(kAccountsFile);
}

// DBG1, DBP1 and DBCC. DBG1's head: the heading count, the headings, the
// column count and the row above the body; its column count is checked
// against the lines the section holds before the columns are read.
void TenderGrid::read_form() {
  const TextResource& r = c_.resource;
  const std::string head = r.parameters("DBG1");
  const double heading_count = basic_val(FNFIELD(head, 1));
  // The headings are fields of the head line itself, which holds at most 69
  // characters.
  if (!(heading_count >= 0 && heading_count <= 34))
    throw dos::Error(dos::kInputPastEnd, "the text resource section DBG1 counts more headings than it holds");
  const int head_count = static_cast<int>(heading_count);
  headings_.assign(1, "");
  for (int k = 1; k <= head_count; ++k) headings_.push_back(FNFIELD(head, k + 1));
  const double column_count = basic_val(FNFIELD(head, head_count + 2));
  check_held(r, "DBG1", column_count);
  if (column_count != kTenderColumns)
    throw dos::Error(dos::kInputPastEnd, "the text resource section DBG1 does not hold the six tender columns");
  top_ = int_field(head, head_count + 3);
  if (r.count("DBP1") < kTenderColumns)
    throw dos::Error(dos::kInputPastEnd, "the text resource section DBP1 does not hold the six tender columns");
  int offset = 1;
  for (int k = 1; k <= kTenderColumns; ++k) {
    TenderColumn& col = columns_[static_cast<size_t>(k)];
    const std::string title_line = r.line("DBG1", k);
    col.title = FNFIELD(title_line, 1);
    col.title_width = int_field(title_line, 2);
    const std::string p = r.line("DBP1", k);
    col.column = int_field(p, 2);
    col.max_len = int_field(p, 3);
    col.upper = int_field(p, 4);
    col.numeric = int_field(p, 5);
    col.yes_no = int_field(p, 6);
    col.mask = int_field(p, 7);
    col.exit_keys = int_field(p, 8);
    col.width = int_field(p, 9);
    col.print_template = FNFIELD(p, 11);
    col.blank_value = FNFIELD(p, 12);
    col.help = FNFIELD(p, 13);
    offsets_[static_cast<size_t>(k)] = offset;
    offset += std::max<int>(col.max_len, 0);
  }
  if (offset - 1 != kTenderRowLength)
    throw dos::Error(dos::kInputPastEnd, "the text resource section DBP1 does not lay out the tender row");
  const int names = r.count("DBCC");
  if (names < kRowsShown)
    throw dos::Error(dos::kInputPastEnd, "the text resource section DBCC does not hold the 19 tender names");
  default_names_.assign(1, "");
  for (int k = 1; k <= kRowsShown; ++k) default_names_.push_back(FNPAD(FNFIELD(r.line("DBCC", k), 1), 14));
}

// The ledger the tenders post to: the accounts of GLINDEX and the bank list
// of the first three special accounts; without either the set-up hands over
// to the ledger's set-up programs.
void TenderGrid::read_ledger() {
  dos::FileTable& files = c_.files;
  const SharedBlock& b = c_.io.block;
  c_.statements.stmt(kOpenLedgerStatement, [&] {
    files.close(kIndexFile);
    files.close(kAccountsFile);
    open_data_file(files, b, kIndexFile, GLINDEX.name, GLINDEX.record_length);
    open_data_file(files, b, kAccountsFile, "GLACCTS", glaccts::kRecordLength);
    account_count_ = read_index_counts(files, kIndexFile, GLINDEX).run_b;
  });
  c_.statements.stmt(kReadBanksStatement, [&] {
    banks_.assign(1, "");
    files.close(kSpecialAccountsFile);
    open_data_file(files, b, kSpecialAccountsFile, "GLSPACCT", glspacct::kRecordLength);
    if (files.lof(kSpecialAccountsFile) > 0) {
      for (int k = 1; k <= kBankCount; ++k) {
        const std::string account = glspacct::special_account(files, kSpecialAccountsFile, k);
        if (blank(account)) continue;
        dos::Record master(glaccts::kRecordLength);
        if (find_master_record(files, kIndexFile, GLINDEX, kAccountsFile, account, master) <= 0) continue;
        banks_.push_back(account + " " + rtrim_text(glaccts::ACCOUNT_NAME.get(master)));
      }
    }
    files.close(kSpecialAccountsFile);
  });
  if (account_count_ > 0 && banks_.size() > 1) return;
  c_.io.screen.beep();
  SPCLOSE(files, b);
  const bool no_accounts = account_count_ <= 0;
  SPSPACE(c_.io, message(no_accounts ? kNoAccounts : kNoBank), 25, b.COLOUR_MESSAGE);
  c_.chain(std::string(no_accounts ? "JOLQ" : "HABZ") + b.VERSION_SUFFIX);
}

// Every row from its record: bytes 1-56, a record marked "    Y" taken as
// blank, the name of bytes 57-70 or the row's default name. Rows past the
// file's records (a new file, records 16-20 of a short one) are their
// default names.
void TenderGrid::load_rows() {
  dos::FileTable& files = c_.files;
  rows_.assign(static_cast<size_t>(kRowsShown) + 1, "");
  c_.statements.stmt(kOpenTenderFileStatement, [&] {
    files.close(kTenderFile);
    open_data_file(files, c_.io.block, kTenderFile, "PSCC", pscc::kRecordLength);
  });
  c_.statements.stmt(kLoadRowsStatement, [&] {
    for (int row = 1; row <= kRowsShown; ++row) {
      const std::string& name = default_names_[static_cast<size_t>(row)];
      dos::Record record(pscc::kRecordLength);
      if (!files.get_held(kTenderFile, pscc::record_of_row(row), record)) {
        rows_[static_cast<size_t>(row)] = name + std::string(56, ' ');
        continue;
      }
      std::string data = record.text(1, 56);
      if (data.compare(0, 5, "    Y") == 0) data = std::string(56, ' ');
      const std::string own = pscc::CARD_NAME.get(record);
      rows_[static_cast<size_t>(row)] = (blank(own) ? name : own) + data;
    }
    files.close(kTenderFile);
  });
}

void TenderGrid::draw() {
  FieldIo& io = c_.io;
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
  io.screen.cls();
  io.screen.locate(1, 1);
  std::vector<std::string> titles(1, "");
  std::vector<int16_t> widths(1, 0);
  for (int k = 1; k <= kTenderColumns; ++k) {
    titles.push_back(columns_[static_cast<size_t>(k)].title);
    widths.push_back(columns_[static_cast<size_t>(k)].title_width);
  }
  std::vector<int16_t> head_cols(headings_.size(), 0);
  const int16_t head_count = static_cast<int16_t>(headings_.size() - 1);
  SPGDBODY(io, kGridTopRow, kRowsShown, head_count, headings_, kTenderColumns, titles, widths, head_cols);
  for (int row = 1; row <= kRowsShown; ++row) show_row(row);
}

void TenderGrid::show_row(int row) {
  for (int column = 1; column <= kTenderColumns; ++column) show_cell(row, column);
}

// A cell as the grid shows it: blank as blanks, a yes/no flag as "Yes" or
// "No ", a number through its template, any other text padded (so too a
// number too large for any template, which could not be printed).
void TenderGrid::show_cell(int row, int column) {
  const TenderColumn& col = columns_[static_cast<size_t>(column)];
  const std::string value = cell(row, column);
  std::string shown;
  if (blank(value))
    shown = std::string(static_cast<size_t>(std::max<int>(col.width, 0)), ' ');
  else if (col.yes_no != 0 && col.width > 1)
    shown = value[0] == 'Y' ? message(kYes) : message(kNo);
  else if (col.numeric != 0 && !col.print_template.empty() && std::isfinite(basic_val(value)))
    shown = print_using(col.print_template, {basic_val(value)});
  else  // text, or a number of no end read from a damaged record: shown as stored
    shown = FNPAD(value, col.width);
  FieldIo& io = c_.io;
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
  io.screen.locate(screen_row(row), col.column);
  io.screen.print(shown);
}

std::string TenderGrid::cell(int row, int column) const {
  const TenderColumn& col = columns_[static_cast<size_t>(column)];
  return rows_[static_cast<size_t>(row)].substr(static_cast<size_t>(offsets_[static_cast<size_t>(column)] - 1),
                                                static_cast<size_t>(col.max_len));
}

void TenderGrid::set_cell(int row, int column, const std::string& value) {
  const TenderColumn& col = columns_[static_cast<size_t>(column)];
  rows_[static_cast<size_t>(row)].replace(static_cast<size_t>(offsets_[static_cast<size_t>(column)] - 1),
                                          static_cast<size_t>(col.max_len), FNPAD(value, col.max_len));
}

// Rows 1-13 have fixed names, row 19 (Cash & Checks) only its account.
int TenderGrid::first_column(int row) const {
  if (row == kCashChecksRow) return kAccountColumn;
  return row <= kFixedNameRows ? kMerchantColumn : kNameColumn;
}

void TenderGrid::show_help(int row, int column) {
  FieldIo& io = c_.io;
  std::string help = columns_[static_cast<size_t>(column)].help;
  if (column == kDiscountColumn) help = message(kDiscountHelp) + rtrim_text(default_names_[static_cast<size_t>(row)]);
  if (column == kEdcColumn) help = message(kEdcHelp);
  clear_message_row(io);
  const size_t bar = help.find('|');
  const std::string first = help.substr(0, bar);
  const std::string second = bar == std::string::npos ? "" : help.substr(bar + 1);
  const std::string& longer = second.size() > first.size() ? second : first;
  const int column_at = std::max(1, (79 - static_cast<int>(longer.size())) / 2 + 1);
  io.screen.color(io.block.COLOUR_HINT);
  io.screen.locate(25, column_at);
  io.screen.print(first);
  if (!second.empty()) {
    io.screen.locate(25, column_at);
    io.screen.print(second);
  }
  io.screen.color(io.block.COLOUR_NORMAL);
}

// The cell loop, until F10 or Esc leaves the grid.
void TenderGrid::edit() {
  const SharedBlock& b = c_.io.block;
  int row = 1;
  int column = first_column(row);
  for (;;) {
    show_help(row, column);
    std::string key;
    if (!enter_cell(row, column, key)) continue;
    show_row(row);
    if (key == b.KEY_F10) return;
    if (key.empty()) {
      int next = column + 1;
      if (next == kEdcColumn && row != kCashChecksRow && pscc::AUTO_CARD_AUTH.get(c_.settings) == "N") {
        set_cell(row, kEdcColumn, "N");
        show_cell(row, kEdcColumn);
        ++next;
      }
      if (next > kTenderColumns || row == kCashChecksRow) {
        row = row == kRowsShown ? 1 : row + 1;
        column = first_column(row);
      } else {
        column = next;
      }
      continue;
    }
    if (key == b.KEY_UP && row > 1) --row;
    if (key == b.KEY_DOWN && row < kRowsShown) ++row;
    if (key == b.KEY_HOME) row = 1;
    if (key == b.KEY_END) row = kRowsShown;
    column = std::max(column, first_column(row));
    if (row == kCashChecksRow) column = kAccountColumn;
  }
}

// One cell entered and checked; false when it is to be entered again.
bool TenderGrid::enter_cell(int row, int column, std::string& key) {
  const SharedBlock& b = c_.io.block;
  if (column == kAccountColumn && b.DUAL_CURRENCY_FLAG == "Y") return enter_account(row, key);
  if (column == kEdcColumn && pscc::AUTO_CARD_AUTH.get(c_.settings) == "N") {
    set_cell(row, kEdcColumn, "N");
    key = "";
    return true;
  }
  TenderColumn& col = columns_[static_cast<size_t>(column)];
  std::string value = cell(row, column);
  if (blank(value)) value = col.blank_value;
  value = rtrim_text(value);
  int16_t exit_keys = col.exit_keys;
  SPINPUT(c_.io, static_cast<int16_t>(screen_row(row)), col.column, col.max_len, col.upper, col.numeric,
          col.yes_no, col.mask, exit_keys, col.width, key, value);
  if (column == kDiscountColumn) {
    const double discount = basic_val(value);
    if (!(discount >= 0 && discount < 100)) {
      c_.io.screen.beep();
      return false;
    }
  }
  if (column == kMerchantColumn) value = stored_merchant_number(value);
  set_cell(row, column, value);
  if (column == kMerchantColumn && blank(value))
    for (int k = kMerchantColumn + 1; k <= kTenderColumns; ++k) set_cell(row, k, "");
  return true;
}

// The G/L account of a row with dual currency: the two banks of Cash &
// Checks from the bank list, any other row's account through the look-up
// field over GLINDEX and GLACCTS.
bool TenderGrid::enter_account(int row, std::string& key) {
  FieldIo& io = c_.io;
  const SharedBlock& b = io.block;
  if (row == kCashChecksRow) {
    choose_banks(row);
    key = "";
    return true;
  }
  dos::FileTable& files = c_.files;
  const TenderColumn& col = columns_[kAccountColumn];
  std::string code = cell(row, kAccountColumn);
  dos::Record master(glaccts::kRecordLength);
  int16_t found = 0;
  c_.statements.stmt(kLookUpAccountStatement, [&] {
    found = blank(code) ? 0 : find_master_record(files, kIndexFile, GLINDEX, kAccountsFile, code, master);
  });
  clear_message_row(io);
  if (found > 0) {
    io.screen.locate(25, 24);
    io.screen.print("[" + glaccts::ACCOUNT_NAME.get(master) + "]");
  }
  const int16_t split = b.GL_ACCOUNT_SPLIT >= 1 && b.GL_ACCOUNT_SPLIT <= 6 ? b.GL_ACCOUNT_SPLIT : int16_t{6};
  int16_t file_no = kIndexFile;
  int16_t found_a = 0, found_b = 0, pointer = 0, top = 0, left = 0, rows = 0;
  float pos_a = 0, pos_b = 0;
  std::string title = message(kAccountTitle);
  SPSCROLL(io, files, split, static_cast<int16_t>(6 - split), file_no, {}, 1, 1, account_count_, 0,
           static_cast<int16_t>(screen_row(row)), col.column, 25, 25, kAccountsFile, 30, 6, 6, -1, -1, -1, found_a,
           found_b, pos_a, pos_b, pointer, key, code, top, left, rows, "GL", "", "", account_count_, 0, 0, 0, 0, 0,
           0, 0, 0, "", 0, "", 0, 0, 0, "", 0, "", message(kAccountHeading), message(kDescriptionHeading), "", "",
           title);
  // Esc leaves the grid keeping an account found or picked in the list, as
  // every other cell keeps what was typed into it; a code the field only
  // put in place of one that does not exist is not taken.
  const bool leaving = key == b.KEY_F10;
  if (leaving && found_a == 0 && found_b == 0) return true;
  if (blank(code)) return leaving;
  // The field hands back the account's first GL_ACCOUNT_SPLIT characters,
  // the part it searched by: the account stored is the whole one of the
  // master record found.
  if (pointer > 0) {
    dos::Record account(glaccts::kRecordLength);
    if (read_held_record(files, kAccountsFile, pointer, account)) {
      if (glaccts::POSTING_TYPE.get(account) == "R") {
        if (leaving) return true;
        SPSPACE(io, message(kNotPostingAccount), 25, b.COLOUR_MESSAGE);
        return false;
      }
      code = glaccts::ACCOUNT_NO.get(account);
    }
  }
  set_cell(row, kAccountColumn, code);
  return true;
}

void TenderGrid::choose_banks(int row) {
  FieldIo& io = c_.io;
  const SharedBlock& b = io.block;
  const auto pick = [&](int title, const TextField& setting) -> std::string {
    for (;;) {
      int16_t top = 8, left = 20, count = static_cast<int16_t>(banks_.size() - 1);
      std::string style;
      int16_t choice = static_cast<int16_t>(std::max(1.0, basic_val(setting.get(c_.settings))));
      std::vector<std::string> options = banks_;
      SPOPTWIN(io, top, left, message(title), count, options, style, choice);
      if (choice >= 1 && choice < static_cast<int16_t>(banks_.size())) {
        setting.set(c_.settings, std::to_string(choice));
        return banks_[static_cast<size_t>(choice)].substr(0, 6);
      }
    }
  };
  set_cell(row, kAccountColumn, pick(kSelectBank, pscc::SETTING_12));
  const std::string canadian = pick(kSelectCanadianBank, pscc::SETTING_28);
  pscc::CDN_BANK_ACCOUNT.set(c_.settings, canadian);
  if (pscc::SETTING_12.get(c_.settings) == pscc::SETTING_28.get(c_.settings)) {
    pscc::CHANGE_IN_US.set(c_.settings, " ");
    return;
  }
  std::string answer;
  int16_t column = 0;
  SPYESNO(io, message(kChangeInUs), 25, column, 1, answer, b.COLOUR_HINT);
  pscc::CHANGE_IN_US.set(c_.settings, answer);
}

// The checks of leaving the grid and the save question; back_to_grid when
// the user goes on with the entries.
bool TenderGrid::checked_and_confirmed(bool& back_to_grid) {
  FieldIo& io = c_.io;
  const SharedBlock& b = io.block;
  int cards = 0;
  for (int row = 1; row <= kRowsShown; ++row)
    if (row != kCashChecksRow && !blank(cell(row, kMerchantColumn))) ++cards;
  int failed = 0;
  if (blank(cell(kCashChecksRow, kAccountColumn)))
    failed = kNeedCashBank;
  else if (cards > kMostCards)
    failed = kTooManyCards;
  std::string answer;
  int16_t column = 0;
  // The cell left last may have written on the row of the questions.
  clear_message_row(io);
  if (failed != 0) {
    SPSPACE(io, message(failed), 25, b.COLOUR_MESSAGE);
    if (c_.converted) {
      back_to_grid = true;
      return false;
    }
  } else {
    if (c_.converted) return true;
    SPYESNO(io, message(kSaveQuestion), 25, column, 1, answer, b.COLOUR_HINT);
    if (answer == "Y") return true;
  }
  column = 0;
  SPYESNO(io, message(kStillWorkQuestion), 25, column, 1, answer, b.COLOUR_HINT);
  back_to_grid = answer == "Y";
  return false;
}

// Records 1-20 written in one write under one lock: each row's record (merchant number,
// telephone, discount, account, EDC, then the name and 10 blanks), a row
// never filled as 80 blanks, Cash & Checks keeping its other bytes; the
// settings record whole into a file without one, else only this job's bytes.
void TenderGrid::save() {
  FieldIo& io = c_.io;
  dos::FileTable& files = c_.files;
  clear_message_row(io);
  io.screen.locate(25, 1);
  io.screen.print(FNCENTRE(io.block, io.screen, message(kSaving)));
  c_.statements.stmt(kSaveStatement, [&] {
    files.close(kTenderFile);
    open_data_file(files, io.block, kTenderFile, "PSCC", pscc::kRecordLength);
    const WholeFileLock lock(files, kTenderFile);
    dos::Record settings(pscc::kRecordLength);
    const bool has_settings = files.get_held(kTenderFile, 1, settings);
    if (!has_settings || c_.converted) {
      settings = c_.settings;
    } else {
      for (const TextField& own : {pscc::SETTING_12, pscc::SETTING_28, pscc::CHANGE_IN_US, pscc::CDN_BANK_ACCOUNT})
        own.set(settings, own.get(c_.settings));
    }
    // One write: a save stopped part way leaves the file as it was.
    std::string records(static_cast<size_t>(pscc::kCurrentLength), ' ');
    records.replace(0, pscc::kRecordLength, settings.bytes());
    for (int row = 1; row <= kRowsShown; ++row) {
      const std::string& text = rows_[static_cast<size_t>(row)];
      const int record_no = pscc::record_of_row(row);
      dos::Record record(pscc::kRecordLength);
      record.set_text(1, pscc::kRecordLength, "");
      if (row == kCashChecksRow) {
        if (!files.get_held(kTenderFile, record_no, record)) record = pscc::new_cash_checks_record();
        pscc::CARD_GL_ACCOUNT.set(record, cell(row, kAccountColumn));
      } else if (!blank(text)) {
        record.set_text(1, 56, text.substr(14, 56));
        pscc::CARD_NAME.set(record, text.substr(0, 14));
      }
      records.replace(static_cast<size_t>(record_no - 1) * pscc::kRecordLength, pscc::kRecordLength, record.bytes());
    }
    files.put_records(kTenderFile, 1, records);
  });
  files.close(kTenderFile);
  clear_message_row(io);
}

}  // namespace orv
