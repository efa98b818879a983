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
  return event_log_lines(block, time_of_day, text).front();
}

std::vector<std::string> event_log_lines(const SharedBlock& block, std::string_view time_of_day,
                                         std::string_view text) {
  const std::string prefix = FNDATFMT(block, block.ACCOUNTING_DATE) + " " + FNCLOCK(time_of_day) + " ";
  const size_t room = prefix.size() < kEventLogRecordLength / 2 ? kEventLogRecordLength - prefix.size()
                                                                 : kEventLogRecordLength / 2;
  std::vector<std::string> lines;
  std::string_view rest = text;
  do {
    size_t cut = rest.size();
    size_t next = cut;
    if (cut > room) {
      // The last blank that leaves the part within the room, else a cut.
      const size_t blank = rest.substr(0, room + 1).find_last_of(' ');
      cut = blank == std::string_view::npos || blank == 0 ? room : blank;
      next = cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut;
    }
    const std::string lead = lines.empty() ? prefix : std::string(prefix.size(), ' ');
    lines.push_back(FNPAD(lead + std::string(rest.substr(0, cut)), kEventLogRecordLength));
    rest.remove_prefix(next);
  } while (!rest.empty());
  return lines;
}

void append_event_line(dos::FileTable& files, int file_no, std::string_view line) {
  append_event_lines(files, file_no, {std::string(line)});
}

void append_event_lines(dos::FileTable& files, int file_no, const std::vector<std::string>& lines) {
  const WholeFileLock lock(files, file_no);
  // LOF / 80 + 1 rounded as CINT rounds; a log past 2 GB (which no store
  // keeps) is taken at that size rather than overflowing the count.
  const int64_t length = std::min<int64_t>(files.lof(file_no), INT32_MAX - kEventLogRecordLength);
  const int record = round_half_even_quotient(static_cast<int>(length) + kEventLogRecordLength, kEventLogRecordLength);
  // The records of one entry in one write: a stop part way leaves the
  // entry whole or not there, never its first record without the rest.
  dos::Record r(kEventLogRecordLength);
  std::string bytes;
  for (const std::string& line : lines) {
    r.set_text(1, kEventLogRecordLength, line);
    bytes += r.bytes();
  }
  files.put_records(file_no, record, bytes);
}

}  // namespace orv
