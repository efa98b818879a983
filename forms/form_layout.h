// A form's print layout as FARN edits it and TOVY prints through it: the 28
// heading fields, 7 detail and 5 payment fields with their names, print
// lengths and positions, the detail settings, the form's length and pitch,
// the messages, header lines and printing options; and its nine layout
// records in SYSPARAM (records 130-138 for the receipt, 150-158 for the
// invoice).
//
// The load takes the stored values as readers must (out-of-range options
// fall back to their defaults); the save writes the nine records in order
// under the whole-file lock, so a reader on another station never sees half
// a layout. Load and save run as numbered statements on the caller's
// Statements, so a locked file (70) goes to the program's error handler,
// which retries the statement that failed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/record.h"
#include "platform/statement.h"
#include "store/system_layouts.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

namespace forms {

enum class Form { kReceipt, kInvoice };

inline constexpr int kHeadingFieldCount = 2 * sysparam::kHeadingFieldsPerRecord;  // 28
// The file number of SYSPARAM while FARN saves a layout.
inline constexpr int kSaveFile = 2;

struct HeadingField {
  std::string name;  // as the layout editor shows it, 25 characters
  int16_t length = 0;
  int16_t line = 0;  // 0: not printed
  int16_t column = 0;
};

struct ColumnField {
  std::string name;
  int16_t length = 0;
  int16_t column = 0;  // 0: not printed
};

struct FormLayout {
  // Which form, where its records start and what the set-up screens call it.
  int16_t offset = sysparam::kReceiptLayoutBase;
  int16_t other_offset = sysparam::kInvoiceLayoutBase;
  int16_t form_type = 4;         // handed to the position sort: 4 receipt, 1 invoice
  std::string form_word;         // "Receipt " or "Invoice "
  std::string form_word_lower;   // "receipt " or "invoice "
  // The editor's pages: fields per heading page and the screen rows before
  // the first field row of the heading and detail pages.
  int16_t first_page_count = 14;
  int16_t second_page_count = 14;
  int16_t heading_row_offset = 6;
  int16_t detail_count = 7;
  int16_t payment_count = 5;
  int16_t detail_row_offset = 5;

  std::array<HeadingField, kHeadingFieldCount> heading;  // [k - 1] is heading field k
  std::array<ColumnField, sysparam::kDetailFieldCount> detail;
  std::array<ColumnField, sysparam::kPaymentFieldCount> payment;

  int16_t FIRST_DETAIL_LINE = 0;
  int16_t MAX_DETAIL_LINES = 0;
  int16_t DETAIL_SEPARATOR = 0;  // 1 an empty line, 2 a printed line, 3 nothing
  int16_t FORM_LINES = 0;        // 0: variable length
  int16_t FORM_CPI = 0;          // 10, 12 or 17; 0: the form is not set up
  std::string GENERAL_MESSAGE_1;
  std::string GENERAL_MESSAGE_2;
  std::array<std::string, 4> HEADER_LINE;
  std::array<std::string, 4> HEADER_EXPAND{"N", "N", "N", "N"};
  std::string SIGNATURE_LINE = "N";
  int16_t LINES_BETWEEN_RECEIPTS = 0;
  int16_t COPIES = 1;
  std::string AUTO_PRINT = "N";
  std::string PRINT_FRENCH = "N";
  double AUTO_PRINT_AMOUNT = 0;  // invoice only
  int16_t OTHER_FORM_CPI = 0;    // FORM_CPI of the other form's records
};

// An empty layout of the form: its offsets, type and words, all else zero.
// The words are FARN's messages 24 ("Receipt ") and 25 ("Invoice ").
FormLayout empty_layout(Form form, const std::string& receipt_word, const std::string& invoice_word);

// Reads the form's nine records (by layout.offset) from SYSPARAM open on
// file_no, and the other form's FORM_CPI. An empty file changes nothing.
void read_form_layout(dos::FileTable& files, int file_no, FormLayout& layout);

// Opens SYSPARAM shared on file_no, reads the form's layout as above and
// closes the file, each step a statement of its own.
void load_form_layout(dos::Statements& statements, dos::FileTable& files, const SharedBlock& block,
                      int file_no, FormLayout& layout);

// The nine records base+130 .. base+138 as the save writes them: the 64-byte
// images, bytes 65-73 blanks.
std::array<dos::Record, sysparam::kLayoutRecordCount> layout_records(const FormLayout& layout);

// Writes the form's nine records to SYSPARAM as file 2: opened shared,
// locked whole before the first write, records written in order, unlocked
// after the last, closed. When the lock cannot be had (the handler gave the
// statement up) nothing is written. True when the records were written.
bool save_form_layout(dos::Statements& statements, dos::FileTable& files, const SharedBlock& block,
                      const FormLayout& layout);

}  // namespace forms
}  // namespace orv
