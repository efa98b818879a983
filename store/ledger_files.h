// Readers of the ledger master files beyond the record itself: the special
// accounts and distribution rules of GLSPACCT, the customer count and the
// store's GST number of ARCUSTS, and the representatives of ARSALREP. A master
// record reached through its index is read with find_master_record
// (shared/index/sorted_index.h): GLINDEX leads to GLACCTS, ARINDEX to ARCUSTS,
// INDEX<loc> to INVENT<loc>. Every count is cut to what the file holds.
#pragma once

#include <string>
#include <vector>

#include "platform/record.h"
#include "store/ledger_layouts.h"

namespace dos {
class FileTable;
}

namespace orv {

namespace glspacct {

// The G/L account of special account k (1-15, record k + 1) or of the
// replacement records 18 and 19 (k = 17, 18): the account when the record is
// flagged "@", "" otherwise or when the file does not hold the record.
std::string special_account(dos::FileTable& files, int file_no, int k);

// The distribution rules, records 50 .. 49 + DISTRIBUTION_COUNT.
std::vector<dos::Record> read_distribution_rules(dos::FileTable& files, int file_no);

}  // namespace glspacct

namespace arcusts {

// CUSTOMER_COUNT, 0 for an empty file.
int customer_count(dos::FileTable& files, int file_no);
// The store's GST registration number (record 1 bytes 15-24), blank when the
// file is empty.
std::string store_gst_number(dos::FileTable& files, int file_no);

}  // namespace arcusts

namespace arsalrep {

// The representative records 2 .. count + 1, in file order (deleted ones too).
std::vector<dos::Record> read_reps(dos::FileTable& files, int file_no);
// The pick-list entries (REP_CODE + REP_NAME, 28 characters) of the first
// record of each code, records marked DELETED_MARK left out, in file order.
std::vector<std::string> rep_pick_entries(const std::vector<dos::Record>& reps);

}  // namespace arsalrep

}  // namespace orv
