/*
 * Loads a receipt or invoice print layout from nine consecutive SYSPARAM records and saves it back
 * to them. A layout starts in empty_layout, which fixes the record base that later reads and
 * writes use, so it must come before a load. Loading replaces unusable flags and counts with
 * defaults, while saving writes the fields as they stand. Both run their file steps as numbered
 * statements whose results decide whether the work goes on.
 */
#include "forms/form_layout.h"

#include <cmath>

#include "platform/file_table.h"
#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "shared/index/data_files.h"

namespace orv::forms {

namespace {

// The statements of the load and the save.
constexpr int kLoadOpenStatement = 41010;
constexpr int kLoadReadStatement = 41020;
constexpr int kLoadCloseStatement = 41030;
constexpr int kSaveOpenStatement = 41110;
constexpr int kSaveLockStatement = 41120;
constexpr int kSaveWriteStatement = 41130;  // the nine records in one write
constexpr int kSaveUnlockStatement = 41150;
constexpr int kSaveCloseStatement = 41160;

// Parallel to kHeaderExpands: entry n of each table describes the same header line, held in record
// 5 + n of the layout.
constexpr const TextField* kHeaderLines[] = {&sysparam::HEADER_LINE_1, &sysparam::HEADER_LINE_2,
                                             &sysparam::HEADER_LINE_3, &sysparam::HEADER_LINE_4};
constexpr const TextField* kHeaderExpands[] = {&sysparam::HEADER_EXPAND_1, &sysparam::HEADER_EXPAND_2,
                                               &sysparam::HEADER_EXPAND_3, &sysparam::HEADER_EXPAND_4};

// k counts from 0 within one form's block, so k = 0 is the heading record and k = 8 the last of
// the nine.
int record_of(int base, int k) { return sysparam::kFirstLayoutRecord + base + k; }

// Tells a header record that holds a real flag from one that is blank or damaged.
bool is_flag(const std::string& v) { return v == "Y" || v == "N"; }
// Anything but a capital Y counts as N, including a blank or a small y.
std::string yes_or_no(const std::string& v) { return v == "Y" ? "Y" : "N"; }

// Changes only a first letter from A to Z: "Receipt" gives "receipt", "RECEIPT" gives "rECEIPT".
// An empty word or one that starts with any other byte comes back unchanged.
std::string lowered_first(std::string word) {
  if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z') word[0] = static_cast<char>(word[0] - 'A' + 'a');
  return word;
}

// A record of blanks whose bytes 1-64 the image fills.
dos::Record layout_record() { return blank_record(sysparam::kRecordLength); }

}  // namespace

// The two offsets are always a crossed pair: the form's own base and that of the other form, which
// the read needs for OTHER_FORM_CPI.
FormLayout empty_layout(Form form, const std::string& receipt_word, const std::string& invoice_word) {
  FormLayout l;
  const bool receipt = form == Form::kReceipt;
  l.offset = static_cast<int16_t>(receipt ? sysparam::kReceiptLayoutBase : sysparam::kInvoiceLayoutBase);
  l.other_offset = static_cast<int16_t>(receipt ? sysparam::kInvoiceLayoutBase : sysparam::kReceiptLayoutBase);
  l.form_type = receipt ? 4 : 1;
  l.form_word = receipt ? receipt_word : invoice_word;
  l.form_word_lower = lowered_first(l.form_word);
  return l;
}

// Fills l in place and relies on l.offset and l.other_offset being set already.
void read_form_layout(dos::FileTable& files, int file_no, FormLayout& l) {
  using namespace sysparam;
  // An empty file holds no layout yet, so l keeps the values it came with.
  if (files.lof(file_no) == 0) return;
  const int base = l.offset;
  std::array<dos::Record, kLayoutRecordCount> r;
  // The nine records at one look where the table gives one: a save that
  // another station makes meanwhile is found whole or not at all, never its
  // first records beside the last ones of the layout before it.
  files.get_records(file_no, record_of(base, 0), r);
  // Record 2 of the other form is wanted for its FORM_CPI alone. It is fetched apart from the
  // nine, so it is not part of their single look.
  dos::Record other;
  files.get(file_no, record_of(l.other_offset, 2), other);

  // Slots alternate line and column: k = 1 uses slots 1 and 2, k = 2 uses 3 and 4. The first
  // record fills the front half of heading, the second the half that starts at
  // kHeadingFieldsPerRecord.
  for (int k = 1; k <= kHeadingFieldsPerRecord; ++k) {
    HeadingField& first = l.heading[static_cast<size_t>(k - 1)];
    first.line = HEAD_POSITIONS_1.get(r[0], 2 * k - 1);
    first.column = HEAD_POSITIONS_1.get(r[0], 2 * k);
    HeadingField& second = l.heading[static_cast<size_t>(kHeadingFieldsPerRecord + k - 1)];
    second.line = HEAD_POSITIONS_2.get(r[1], 2 * k - 1);
    second.column = HEAD_POSITIONS_2.get(r[1], 2 * k);
  }
  for (int k = 1; k <= kDetailFieldCount; ++k) l.detail[static_cast<size_t>(k - 1)].column = DETAIL_COLUMNS.get(r[2], k);
  for (int k = 1; k <= kPaymentFieldCount; ++k) l.payment[static_cast<size_t>(k - 1)].column = PAYMENT_COLUMNS.get(r[2], k);
  l.FIRST_DETAIL_LINE = FIRST_DETAIL_LINE.get(r[2]);
  l.MAX_DETAIL_LINES = MAX_DETAIL_LINES.get(r[2]);
  l.DETAIL_SEPARATOR = DETAIL_SEPARATOR.get(r[2]);
  l.FORM_LINES = FORM_LINES.get(r[2]);
  l.FORM_CPI = FORM_CPI.get(r[2]);
  l.OTHER_FORM_CPI = FORM_CPI.get(other);
  l.GENERAL_MESSAGE_1 = GENERAL_MESSAGE_1.get(r[3]);
  l.GENERAL_MESSAGE_2 = GENERAL_MESSAGE_2.get(r[4]);
  // The flag vouches for the text beside it: without Y or N the line is taken as empty and its
  // expand as N.
  for (size_t n = 0; n < 4; ++n) {
    const dos::Record& rec = r[5 + n];
    const std::string flag = kHeaderExpands[n]->get(rec);
    l.HEADER_LINE[n] = is_flag(flag) ? kHeaderLines[n]->get(rec) : "";
    l.HEADER_EXPAND[n] = is_flag(flag) ? flag : "N";
  }
  const dos::Record& o = r[8];
  l.SIGNATURE_LINE = yes_or_no(SIGNATURE_LINE.get(o));
  // Out of range values fall back to the default and are not clamped: 100 lines between becomes 0,
  // and 12 copies becomes 1.
  const int16_t between = LINES_BETWEEN_RECEIPTS.get(o);
  l.LINES_BETWEEN_RECEIPTS = between >= 0 && between <= 99 ? between : int16_t{0};
  const int16_t copies = COPIES.get(o);
  l.COPIES = copies >= 1 && copies <= 9 ? copies : int16_t{1};
  l.AUTO_PRINT = yes_or_no(AUTO_PRINT.get(o));
  l.PRINT_FRENCH = yes_or_no(PRINT_FRENCH.get(o));
  // An amount that is no number or has no end (damage: no save writes one)
  // is taken as the amount of a form never saved, 0; the editor could not
  // show it.
  if (base == kInvoiceLayoutBase) {
    const double amount = AUTO_PRINT_AMOUNT.get(o);
    l.AUTO_PRINT_AMOUNT = !std::isfinite(amount) ? 0 : FNROUND(amount, 2);
  }
}

// When the open fails, layout is untouched and no close is tried. The result of the read is not
// looked at, so the close follows it either way.
void load_form_layout(dos::Statements& statements, dos::FileTable& files, const SharedBlock& block,
                      int file_no, FormLayout& layout) {
  if (!statements.stmt(kLoadOpenStatement, [&] {
        open_data_file_to_read(files, block, file_no, "SYSPARAM", sysparam::kRecordLength);
      }))
    return;
  statements.stmt(kLoadReadStatement, [&] {
    // The copy carries over the offsets and words that the read itself does not set.
    FormLayout read = layout;
    read_form_layout(files, file_no, read);
    layout = std::move(read);  // a read that fails part way leaves the layout as it was
  });
  statements.stmt(kLoadCloseStatement, [&] { files.close(file_no); });
}

// Mirror of read_form_layout: a field moved to another record or slot here must move there too.
// OTHER_FORM_CPI is left out, since it belongs to the other form's block.
std::array<dos::Record, sysparam::kLayoutRecordCount> layout_records(const FormLayout& l) {
  using namespace sysparam;
  std::array<dos::Record, kLayoutRecordCount> r;
  // Starting from blanks gives bytes that no field sets a known content.
  for (dos::Record& rec : r) rec = layout_record();
  for (int k = 1; k <= kHeadingFieldsPerRecord; ++k) {
    const HeadingField& first = l.heading[static_cast<size_t>(k - 1)];
    HEAD_POSITIONS_1.set(r[0], 2 * k - 1, first.line);
    HEAD_POSITIONS_1.set(r[0], 2 * k, first.column);
    const HeadingField& second = l.heading[static_cast<size_t>(kHeadingFieldsPerRecord + k - 1)];
    HEAD_POSITIONS_2.set(r[1], 2 * k - 1, second.line);
    HEAD_POSITIONS_2.set(r[1], 2 * k, second.column);
  }
  for (int k = 1; k <= kDetailFieldCount; ++k) DETAIL_COLUMNS.set(r[2], k, l.detail[static_cast<size_t>(k - 1)].column);
  FIRST_DETAIL_LINE.set(r[2], l.FIRST_DETAIL_LINE);
  MAX_DETAIL_LINES.set(r[2], l.MAX_DETAIL_LINES);
  DETAIL_SEPARATOR.set(r[2], l.DETAIL_SEPARATOR);
  for (int k = 1; k <= kPaymentFieldCount; ++k) PAYMENT_COLUMNS.set(r[2], k, l.payment[static_cast<size_t>(k - 1)].column);
  FORM_LINES.set(r[2], l.FORM_LINES);
  FORM_CPI.set(r[2], l.FORM_CPI);
  GENERAL_MESSAGE_1.set(r[3], l.GENERAL_MESSAGE_1);
  GENERAL_MESSAGE_2.set(r[4], l.GENERAL_MESSAGE_2);
  for (size_t n = 0; n < 4; ++n) {
    kHeaderLines[n]->set(r[5 + n], l.HEADER_LINE[n]);
    kHeaderExpands[n]->set(r[5 + n], l.HEADER_EXPAND[n]);
  }
  dos::Record& o = r[8];
  SIGNATURE_LINE.set(o, l.SIGNATURE_LINE);
  LAYOUT_RESERVED_1.set(o, 0);
  LAYOUT_RESERVED_2.set(o, 0);
  // Only the invoice layout carries this amount, the same condition as in the read.
  if (l.offset == kInvoiceLayoutBase) AUTO_PRINT_AMOUNT.set(o, l.AUTO_PRINT_AMOUNT);
  LINES_BETWEEN_RECEIPTS.set(o, l.LINES_BETWEEN_RECEIPTS);
  COPIES.set(o, l.COPIES);
  AUTO_PRINT.set(o, l.AUTO_PRINT);
  PRINT_FRENCH.set(o, l.PRINT_FRENCH);
  return r;
}

// True means that both the lock and the write succeeded; the results of the unlock and the close
// do not change it.
bool save_form_layout(dos::Statements& statements, dos::FileTable& files, const SharedBlock& block,
                      const FormLayout& layout) {
  // Built before the open, so the file is not held open or locked while the fields are packed.
  const auto records = layout_records(layout);
  if (!statements.stmt(kSaveOpenStatement, [&] {
        open_data_file(files, block, kSaveFile, "SYSPARAM", sysparam::kRecordLength);
      }))
    return false;
  bool written = statements.stmt(kSaveLockStatement, [&] { files.lock(kSaveFile); });
  // The nine records in one write: a save stopped part way leaves the form
  // as it was, never a mix of its old and new records.
  std::string bytes;
  // Joined in index order, so record k lands at record_of(offset, k), provided each keeps its full
  // record length.
  for (const dos::Record& r : records) bytes += r.bytes();
  // Without the lock nothing is written, and the save reports false.
  if (written)
    written = statements.stmt(kSaveWriteStatement, [&] { files.put_records(kSaveFile, record_of(layout.offset, 0), bytes); });
  statements.stmt(kSaveUnlockStatement, [&] { files.unlock(kSaveFile); });
  statements.stmt(kSaveCloseStatement, [&] { files.close(kSaveFile); });
  return written;
}

}  // namespace orv::forms
