/*
 * Joins files to a transaction's write set and checks the counts and links its updates follow,
 * where record 1 lies outside each count.
 */
#include "posting/ledger_run.h"

#include <algorithm>

#include "platform/file_table.h"
#include "shared/index/data_files.h"

namespace orv {

void join_file(PostingContext& context, int statement, int file_no, const std::string& name, int record_length) {
  if (context.writes.has(file_no)) return;
  context.stmt(statement, [&] {
    // The number may still hold a file outside the write set, so it is freed before opening.
    context.machine.files.close(file_no);
    open_data_file(context.machine.files, context.block, file_no, name, record_length);
    context.writes.lock(file_no, name);
  });
}

int32_t records_held(PostingContext& context, int file_no) {
  dos::FileTable& files = context.machine.files;
  const auto on_disk = static_cast<int32_t>(files.lof(file_no) / files.record_length(file_no));
  // The larger is taken, not the sum: 10 on disk and 12 last planned give 12.
  return std::max(on_disk, context.writes.last_planned(file_no));
}

bool count_in_file(PostingContext& context, PostingTransaction& t, int file_no, const std::string& name,
                   int32_t count) {
  // Zero passes even for an empty file; a count of 5 needs 6 records.
  if (count >= 0 && (count == 0 || count + 1 <= records_held(context, file_no))) return true;
  set_fault(t, "the count " + std::to_string(count) + " of " + name + " is outside the file");
  return false;
}

bool record_in_count(PostingTransaction& t, const std::string& name, int32_t record, int32_t count) {
  if (record >= 2 && record <= count + 1) return true;
  set_fault(t, "record " + std::to_string(record) + " of " + name + " is outside its count");
  return false;
}

bool raise_short_count(PostingTransaction& t, const std::string& name, int16_t& count) {
  // Stopping at 32,766 keeps count + 1, the last record's number, within 2 bytes.
  if (count >= 32766) {
    set_fault(t, name + " is full");
    return false;
  }
  ++count;
  return true;
}

bool product_line_fits(std::string_view pattern, std::string_view product_line, int& wild) {
  wild = 0;
  for (size_t i = 0; i < 3; ++i) {
    // Short strings compare as if blank-padded, so "HW" fits "HW ".
    const char p = i < pattern.size() ? pattern[i] : ' ';
    const char c = i < product_line.size() ? product_line[i] : ' ';
    if (p == '?') ++wild;
    else if (p != c) return false;
  }
  return true;
}

}  // namespace orv
