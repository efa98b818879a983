#include "store/transaction_walk.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/print_template.h"

#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"

namespace orv {

BodyControl read_body_control(dos::FileTable& files, int file_no) {
  BodyControl c;
  const int64_t held = std::max<int64_t>(0, records_held(files, file_no) - 1);
  if (files.lof(file_no) == 0) return c;
  dos::Record r;
  files.get(file_no, 1, r);
  c.body_record_count =
      static_cast<int32_t>(std::clamp<int64_t>(psbdy::BODY_RECORD_COUNT.get(r), 0, held));
  c.posted_layaway_count = static_cast<int16_t>(
      std::clamp<int32_t>(psbdy::POSTED_LAYAWAY_COUNT.get(r), 0, c.body_record_count));
  return c;
}

TransactionWalk::TransactionWalk(dos::FileTable& files, int file_no, int32_t first_data_record)
    : files_(files),
      file_no_(file_no),
      control_(read_body_control(files, file_no)),
      record_(std::max<int32_t>(first_data_record, 1) + 1) {}

bool TransactionWalk::next(TransactionExtent& place, dos::Record& header) {
  while (record_ <= control_.last_record()) {
    files_.get(file_no_, record_, header);
    if (psbdy::RECORD_KIND.get(header)[0] != psbdy::kHeaderKind) {
      ++record_;
      continue;
    }
    place = transaction_extent(header, record_, control_.last_record());
    record_ = place.next_record();
    return true;
  }
  return false;
}

int16_t read_pshdr_count(dos::FileTable& files, int file_no) {
  return static_cast<int16_t>(read_record_count(files, file_no, pshdr::PSHDR_COUNT, 2));
}

bool read_cash_customer(dos::FileTable& files, int pshdr_file, int16_t pshdr_count, const dos::Record& header,
                        int32_t header_record, dos::Record& details) {
  const int16_t record = psbdy::HDR_PSHDR_REC.get(header);
  return record >= 2 && record <= pshdr_count + 1 && read_held_record(files, pshdr_file, record, details) &&
         pshdr::PSHDR_BODY_REC.get(details) == header_record;
}

std::string unprintable_invoice_report(int statement, std::string_view invoice_no) {
  std::string number = trim_text(std::string(invoice_no));
  if (number.empty()) number = "(blank)";
  return print_using("Error code ## in line #####. ", {int32_t{dos::kOverflow}, int32_t{statement}}) + "Invoice " +
         number + " has an amount that is not a number.";
}

}  // namespace orv
