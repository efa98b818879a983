// Reading and writing the point-of-sale system files through their layouts:
// the tender and settings file PSCC (its length rule, the record count of a
// reader, the settings as readers take them, the tender listing and the
// record-1 read-modify-write of the set-up screens), the division records of
// SYSPARAM into DIVISION_TABLE, and the clerk list of SYSPASWD. Every reader
// takes the file open on the number given; failures (a file locked by
// another station: error 70) reach the caller's statement as dos::Error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"
#include "store/system_layouts.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

namespace pscc {

// The length rule, on the file's byte length.
enum class FileForm {
  kNew,      // 0 bytes: every setting at its default, no tenders
  kCurrent,  // 1,600 bytes: 20 records
  kShort,    // 1,200 bytes: records 1-15, without 16-20
  kOld,      // any other whole number of 64-byte records: the old layout, to convert
  kDamaged,  // any other length: a file cut or grown by damage, of neither layout
};
FileForm file_form(int64_t byte_length);

// The record count of a reader: the length over 80, rounded to the nearest
// whole number (an exact half to the even one).
int record_count(int64_t byte_length);

// Record 1 as readers take it: the file's, or the defaults when the file
// holds no settings record.
dos::Record read_settings(dos::FileTable& files, int file_no);

// GL_REALTIME as readers take it: anything but "N" is "Y".
bool gl_realtime(const dos::Record& settings);
// POLE_WIDTH as readers take it: a value outside 16-20 is 20.
int pole_width(const dos::Record& settings);

// One set-up tender of the listing: its record and what the record holds.
struct Tender {
  int record;
  dos::Record card;
};
enum class MerchantTest { kAllThirty, kFirstTwo };
// The set-up tenders in TENDER_CODE order: records 2 up to the record count,
// record 15 skipped, and every record whose merchant number is blank (by the
// test the reader uses) left out.
std::vector<Tender> list_tenders(dos::FileTable& files, int file_no,
                                 MerchantTest test = MerchantTest::kAllThirty);

// CASH_BANK_ACCOUNT: the G/L account of the Cash & Checks record (record 15
// bytes 50-55), blank when the file holds no record 15.
std::string cash_bank_account(dos::FileTable& files, int file_no);

// The record-1 update of every set-up screen: under the whole-file lock, reads
// record 1 as it is (the defaults when the file holds none), lets
// replace_own_bytes change the bytes its screen owns, and writes the record
// back. Into an empty file it writes the whole new file (1,600 bytes: the
// settings, blank tender rows and the Cash & Checks record), so a new file is
// never taken for an old one. The lock is released on every way out; a lock
// held by another station fails with error 70 before anything is read.
void update_settings(dos::FileTable& files, int file_no,
                     const std::function<void(dos::Record&)>& replace_own_bytes);

}  // namespace pscc

namespace sysparam {

// Loads DIVISION_TABLE and DIVISION_COUNT from the open SYSPARAM: the count of
// record 1 (0 for an empty file) cut to 34 and to the division records the
// file holds; entry i = the whole record 6 + i. Entries above the count are
// left as they were.
void load_division_table(dos::FileTable& files, int file_no, SharedBlock& block);

// Whether a transaction's extra city tax is state-taxed too: the
// PROFIT_CENTER_FLAG "Y" of the first DIVISION_TABLE entry (1 ..
// DIVISION_COUNT) whose DIV_CODE and DIV_PROFIT_CENTER are the transaction's
// division and profit centre; false when no entry holds them. Receipts,
// reports and posting all take a transaction's rule from its own division
// entry, never from whatever sale the shared block last carried.
bool tax_on_tax(const SharedBlock& block, std::string_view division, std::string_view profit_center);

// Which forms have print positions, by FORM_CPI of the receipt's and the
// invoice's second layout record (132 and 152) of SYSPARAM open on file_no.
enum class FormsSetUp { kNone, kReceiptOnly, kInvoiceOnly, kBoth };
FormsSetUp forms_set_up(dos::FileTable& files, int file_no);

}  // namespace sysparam

namespace syspaswd {

// The clerk entries of the open SYSPASWD: the first 37 bytes (stored password
// and name) of records 2 .. CLERK_COUNT + 1, the count (0 for an empty file)
// cut to 60 and to the records the file holds.
std::vector<std::string> read_clerk_list(dos::FileTable& files, int file_no);

}  // namespace syspaswd

}  // namespace orv
