#include "store/event_log.h"

#include <algorithm>
#include <cstdint>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "shared/index/data_files.h"

namespace orv {

std::string event_log_line(const SharedBlock& block, std::string_view time_of_day,
                           std::string_view text) {
  std::string line = FNDATFMT(block, block.ACCOUNTING_DATE) + " " + FNCLOCK(time_of_day) + " ";
  line += text;
  return FNPAD(line, kEventLogRecordLength);
}

void append_event_line(dos::FileTable& files, int file_no, std::string_view line) {
  const WholeFileLock lock(files, file_no);
  // LOF / 80 + 1 rounded as CINT rounds; a log past 2 GB (which no store
  // keeps) is taken at that size rather than overflowing the count.
  const int64_t length = std::min<int64_t>(files.lof(file_no), INT32_MAX - kEventLogRecordLength);
  const int record = round_half_even_quotient(static_cast<int>(length) + kEventLogRecordLength,
                                              kEventLogRecordLength);
  dos::Record r(kEventLogRecordLength);
  r.set_text(1, kEventLogRecordLength, line);
  files.put(file_no, record, r);
}

}  // namespace orv
