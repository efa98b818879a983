// The tender set-up of KELD: the 19 tender rows of PSCC in an input grid
// (name, merchant number, telephone, merchant discount, G/L account and
// electronic-draft-capture flag), checked and written back with KELD's own
// settings. It needs the general ledger: an account in GLINDEX and a bank
// among the first three special accounts of GLSPACCT; otherwise it hands
// over to JOLQ or HABZ.
//
// The grid's form comes from KELD's resource: DBG1 (heading, columns and
// their widths), DBP1 (the entry parameters of each column) and DBCC (the
// default tender names). A section whose counts the lines before the end
// line do not hold fails with 62 before any table is sized from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/record.h"
#include "platform/statement.h"
#include "shared/entry/field_io.h"
#include "utilities/text_resource.h"

namespace dos {
class FileTable;
}

namespace orv {

// The row texts: name 1-14, merchant number 15-44, telephone 45-58,
// discount 59-63, G/L account 64-69, EDC flag 70.
inline constexpr int kTenderColumns = 6;
inline constexpr int kTenderRowLength = 70;

// What the tender set-up takes from KELD.
struct TenderSetupContext {
  FieldIo& io;
  dos::FileTable& files;
  dos::Statements& statements;
  const TextResource& resource;
  std::function<const std::string&(int)> message;
  // CHAIN of a full program name (JOLQ0702, HABZ0702): does not return.
  std::function<void(const std::string&)> chain;
  // KELD's settings copy: SETTING_12, SETTING_28, CHANGE_IN_US and
  // CDN_BANK_ACCOUNT are this job's; the rest it writes only into a file
  // without settings yet.
  dos::Record& settings;
  // The tender file was just converted: save without asking.
  bool converted = false;
};

// One column's entry parameters (a DBP1 line).
struct TenderColumn {
  std::string title;
  int16_t title_width = 0;
  int16_t column = 0, max_len = 0, upper = 0, numeric = 0, yes_no = 0, mask = 0, exit_keys = 0, width = 0;
  std::string print_template, blank_value, help;
};

class TenderGrid {
 public:
  explicit TenderGrid(TenderSetupContext context) : c_(std::move(context)) {}
  // The whole job: from reading the resource to the save (or not).
  void run();

  // The merchant number as it is stored: without leading blanks, 30 wide.
  static std::string stored_merchant_number(const std::string& typed);

 private:
  void read_form();
  void read_ledger();
  void load_rows();
  void draw();
  void show_row(int row);
  void show_cell(int row, int column);
  void edit();
  bool enter_cell(int row, int column, std::string& key);
  bool enter_account(int row, std::string& key);
  void choose_banks(int row);
  void show_help(int row, int column);
  bool checked_and_confirmed(bool& back_to_grid);
  void save();

  std::string cell(int row, int column) const;
  void set_cell(int row, int column, const std::string& value);
  int first_column(int row) const;
  int screen_row(int row) const { return top_ + row; }
  const std::string& message(int k) const { return c_.message(k); }

  TenderSetupContext c_;
  std::string heading_;
  std::vector<std::string> headings_;
  std::array<TenderColumn, kTenderColumns + 1> columns_{};  // element 0 unused
  std::array<int, kTenderColumns + 1> offsets_{};           // 1-based offset of each cell in a row
  int top_ = 4;                                             // the screen row above the first body row
  std::vector<std::string> default_names_;                  // DBCC, element 0 unused
  std::vector<std::string> rows_;                           // element 0 unused
  std::vector<std::string> banks_;                          // element 0 unused
  int16_t account_count_ = 0;
};

}  // namespace orv
