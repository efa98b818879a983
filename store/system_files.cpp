#include "store/system_files.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/block/shared_block.h"
#include "shared/index/data_files.h"

namespace orv {

namespace pscc {

FileForm file_form(int64_t byte_length) {
  if (byte_length == 0) return FileForm::kNew;
  if (byte_length == kCurrentLength) return FileForm::kCurrent;
  if (byte_length == kShortLength) return FileForm::kShort;
  // The old file holds whole records; taking a damaged file for one would
  // set every point-of-sale file aside and write its bytes over the layouts.
  return byte_length % old_pscc::kRecordLength == 0 ? FileForm::kOld : FileForm::kDamaged;
}

int record_count(int64_t byte_length) {
  const int64_t capped = std::min<int64_t>(byte_length, int64_t{kRecordLength} * INT16_MAX);
  return round_half_even_quotient(static_cast<int>(capped), kRecordLength);
}

dos::Record read_settings(dos::FileTable& files, int file_no) {
  dos::Record r = default_settings();
  read_held_record(files, file_no, 1, r);
  return r;
}

bool gl_realtime(const dos::Record& settings) { return GL_REALTIME.get(settings) != "N"; }

int pole_width(const dos::Record& settings) {
  const double width = basic_val(POLE_WIDTH.get(settings));
  return width >= 16 && width <= 20 ? static_cast<int>(width) : 20;
}

std::vector<Tender> list_tenders(dos::FileTable& files, int file_no, MerchantTest test) {
  std::vector<Tender> out;
  const int count = record_count(files.lof(file_no));
  // The card records at one look where the table gives one: a tender save
  // another station makes meanwhile is found whole or not at all, never some
  // cards as they were beside the others as saved.
  std::vector<dos::Record> cards(static_cast<size_t>(std::max(count - 1, 0)));
  files.get_records(file_no, 2, cards);
  for (int record = 2; record <= count; ++record) {
    if (record == kCashChecksRecord) continue;
    dos::Record& card = cards[static_cast<size_t>(record - 2)];
    const bool set_up = test == MerchantTest::kAllThirty ? merchant_set_up(card)
                                                         : merchant_set_up_first_two(card);
    if (set_up) out.push_back({record, std::move(card)});
  }
  return out;
}

std::string cash_bank_account(dos::FileTable& files, int file_no) {
  dos::Record card = blank_record(kCard);
  read_held_record(files, file_no, kCashChecksRecord, card);
  return CARD_GL_ACCOUNT.get(card);
}

namespace {

// All records in one write: a file cut short by a stop part way would have
// a length of the previous release's file, which KELD's next start converts.
void write_new_file(dos::FileTable& files, int file_no, const dos::Record& settings) {
  std::string records = settings.bytes();
  for (int record = 2; record <= kRecordCount; ++record)
    records += (record == kCashChecksRecord ? new_cash_checks_record() : blank_record(kCard)).bytes();
  files.put_records(file_no, 1, records);
}

}  // namespace

void update_settings(dos::FileTable& files, int file_no,
                     const std::function<void(dos::Record&)>& replace_own_bytes) {
  WholeFileLock lock(files, file_no);
  const bool empty = files.lof(file_no) == 0;
  dos::Record settings = read_settings(files, file_no);
  replace_own_bytes(settings);
  if (empty)
    write_new_file(files, file_no, settings);
  else
    files.put(file_no, 1, settings);
}

}  // namespace pscc

namespace sysparam {

void load_division_table(dos::FileTable& files, int file_no, SharedBlock& block) {
  const int count =
      read_record_count(files, file_no, DIVISION_RECORD_COUNT, kFirstDivisionRecord, kMaxDivisions);
  for (int i = 1; i <= count; ++i) {
    dos::Record r;
    files.get(file_no, kFirstDivisionRecord - 1 + i, r);
    block.DIVISION_TABLE[static_cast<size_t>(i)] = r.bytes();
  }
  block.DIVISION_COUNT = static_cast<int16_t>(count);
}

bool tax_on_tax(const SharedBlock& block, std::string_view division, std::string_view profit_center) {
  const int count = std::min<int>(block.DIVISION_COUNT, static_cast<int>(block.DIVISION_TABLE.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const std::string_view entry = block.DIVISION_TABLE[static_cast<size_t>(i)];
    if (same_text(mid_text(entry, DIV_CODE.pos, DIV_CODE.width), division) &&
        same_text(mid_text(entry, DIV_PROFIT_CENTER.pos, DIV_PROFIT_CENTER.width), profit_center))
      return mid_text(entry, PROFIT_CENTER_FLAG.pos, PROFIT_CENTER_FLAG.width) == "Y";
  }
  return false;
}

FormsSetUp forms_set_up(dos::FileTable& files, int file_no) {
  dos::Record receipt, invoice;
  files.get(file_no, kFirstLayoutRecord + kReceiptLayoutBase + 2, receipt);
  files.get(file_no, kFirstLayoutRecord + kInvoiceLayoutBase + 2, invoice);
  const bool has_receipt = FORM_CPI.get(receipt) != 0;
  const bool has_invoice = FORM_CPI.get(invoice) != 0;
  if (has_receipt && has_invoice) return FormsSetUp::kBoth;
  if (has_receipt) return FormsSetUp::kReceiptOnly;
  return has_invoice ? FormsSetUp::kInvoiceOnly : FormsSetUp::kNone;
}

}  // namespace sysparam

namespace syspaswd {

std::vector<std::string> read_clerk_list(dos::FileTable& files, int file_no) {
  const int count = read_record_count(files, file_no, CLERK_COUNT, 2, kMaxClerks);
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) {
    dos::Record r;
    files.get(file_no, i + 1, r);
    out.push_back(r.text(1, kClerkEntryLength));
  }
  return out;
}

}  // namespace syspaswd

}  // namespace orv
