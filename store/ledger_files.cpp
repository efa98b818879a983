/*
 * Reads runs of records and single fields from master files that the caller has already opened and
 * names by file number. The list readers take a count through read_record_count first, then copy
 * that many records into a vector. rep_pick_entries touches no file: it works on the records that
 * read_reps returned.
 */
#include "store/ledger_files.h"

#include <algorithm>

#include "platform/file_table.h"
#include "shared/index/data_files.h"

namespace orv {

namespace {

// Records first .. first + count - 1 of an open file.
std::vector<dos::Record> read_run(dos::FileTable& files, int file_no, int first, int count) {
  std::vector<dos::Record> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) files.get(file_no, first + i, out[static_cast<size_t>(i)]);
  return out;
}

}  // namespace

namespace glspacct {

std::string special_account(dos::FileTable& files, int file_no, int k) {
  dos::Record r;
  // The shift by one steps over the count record, so k = 1 reads record 2. k = 0 would land on the
  // count record itself and is refused before any read.
  if (k < 1 || !read_held_record(files, file_no, k + 1, r)) return "";
  return SPECIAL_ACCOUNT_FLAG.get(r)[0] == kSpecialAccountSet ? SPECIAL_ACCOUNT.get(r) : "";
}

std::vector<dos::Record> read_distribution_rules(dos::FileTable& files, int file_no) {
  const int count = read_record_count(files, file_no, DISTRIBUTION_COUNT, kFirstRuleRecord);
  return read_run(files, file_no, kFirstRuleRecord, count);
}

}  // namespace glspacct

namespace arcusts {

int customer_count(dos::FileTable& files, int file_no) {
  return read_record_count(files, file_no, CUSTOMER_COUNT, 2);
}

std::string store_gst_number(dos::FileTable& files, int file_no) {
  // Starts blank because the read result is ignored: with no record 1, the field comes from these
  // blanks.
  dos::Record r = blank_record(kHeader);
  read_held_record(files, file_no, 1, r);
  return STORE_GST_NUMBER.get(r);
}

}  // namespace arcusts

namespace arsalrep {

std::vector<dos::Record> read_reps(dos::FileTable& files, int file_no) {
  return read_run(files, file_no, 2, read_record_count(files, file_no, REP_RECORD_COUNT, 2));
}

std::vector<std::string> rep_pick_entries(const std::vector<dos::Record>& reps) {
  std::vector<std::string> out;
  for (const dos::Record& r : reps) {
    const std::string code = REP_CODE.get(r);
    if (code == DELETED_MARK) continue;
    // Each entry begins with its three-character code, so the output list itself shows which codes
    // are taken.
    if (std::any_of(out.begin(), out.end(), [&](const std::string& e) { return e.substr(0, 3) == code; }))
      continue;
    out.push_back(r.text(1, 28));
  }
  return out;
}

}  // namespace arsalrep

}  // namespace orv
