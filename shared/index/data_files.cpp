#include "shared/index/data_files.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/formula.h"

namespace orv {

void open_data_file(dos::FileTable& files, const SharedBlock& block, int file_no,
                    std::string_view name, int record_length) {
  files.open(file_no, FNDATFIL(block, name), dos::FileMode::kRandom, record_length);
}

void open_data_file_to_read(dos::FileTable& files, const SharedBlock& block, int file_no,
                            std::string_view name, int record_length) {
  files.open_to_read(file_no, FNDATFIL(block, name), record_length);
}

int64_t records_held(dos::FileTable& files, int file_no) {
  return files.lof(file_no) / std::max(1, files.record_length(file_no));
}

int read_record_count(dos::FileTable& files, int file_no, const Int16Field& count,
                      int64_t first_record, int max) {
  const int64_t held = records_held(files, file_no);
  if (held < 1) return 0;
  dos::Record r;
  files.get(file_no, 1, r);
  const int64_t room = std::max<int64_t>(0, held - first_record + 1);
  return static_cast<int>(std::clamp<int64_t>(count.get(r), 0, std::min<int64_t>(max, room)));
}

WholeFileLock::WholeFileLock(dos::FileTable& files, int file_no) : files_(files), file_no_(file_no) {
  files_.lock(file_no_);
}

WholeFileLock::~WholeFileLock() {
  try {
    files_.unlock(file_no_);
  } catch (const dos::Error&) {
    // The lock dies with the open file; nothing more to do here.
  }
}

}  // namespace orv
