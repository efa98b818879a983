// Opening a data file by the data-file path rule and the few reads every
// file of the suite shares: how many records a file holds, a count kept in
// record 1 as readers take it, and a master record reached by its number
// (never one below 1 or past the end of the file), and the whole-file lock
// of an update. Callers: the files/
// folders of each subsystem and the programs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/index/record_layout.h"

namespace orv {

struct SharedBlock;

// OPEN FNDATFIL(name) FOR RANDOM AS #file_no LEN = record_length (a missing
// file is created empty).
void open_data_file(dos::FileTable& files, const SharedBlock& block, int file_no,
                    std::string_view name, int record_length);

// The open of a data file the program only reads: a file that is not there
// (a block naming a data directory that holds no store) counts as empty, as
// a created one would, and no file is made.
void open_data_file_to_read(dos::FileTable& files, const SharedBlock& block, int file_no,
                            std::string_view name, int record_length);

// The whole records the open file holds (its length over its record length).
int64_t records_held(dos::FileTable& files, int file_no);

// A count kept in record 1 whose records are first_record .. first_record +
// count - 1: 0 for an empty file, otherwise the field's value held to 0 ..
// max and cut to the records the file holds.
int read_record_count(dos::FileTable& files, int file_no, const Int16Field& count,
                      int64_t first_record, int max = INT16_MAX);

// Reads record record_no into out when the file holds it; false (out left as
// it was) for a number below 1, as a deleted index entry's pointer is, or past
// the end of the file. Inline: the file table's own call, made at every
// product look-up of a scan.
inline bool read_held_record(dos::FileTable& files, int file_no, int64_t record_no, dos::Record& out) {
  return files.get_held(file_no, record_no, out);
}

// The whole-file lock of an update, held for the object's lifetime and
// released however the update ends. A lock held by another station throws
// dos::Error(kPermissionDenied) from the constructor, before anything is read.
class WholeFileLock {
 public:
  WholeFileLock(dos::FileTable& files, int file_no);
  ~WholeFileLock();
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;

 private:
  dos::FileTable& files_;
  int file_no_;
};

}  // namespace orv
