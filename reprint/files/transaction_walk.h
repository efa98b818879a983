// The way a transaction lies over consecutive PSBDY records, and the walk
// from header to header by the header's counts. The walk never loops and never
// reads past the data records: item and payment counts are held to 0-999 and
// 0-5 (the ranges the removal of posted invoices accepts) and cut to the
// records the file holds, so every step moves on by at least one record.
// Callers: printing, the report scans, posting, the removal utility, the dump
// tool.
#pragma once

#include <cstdint>

#include "platform/record.h"

namespace dos {
class FileTable;
}

namespace orv {

inline constexpr int kMaxItemCount = 999;
inline constexpr int kMaxPaymentCount = 5;

// One transaction's records: the header at header_record (a file record
// number), its items after it, then its payments.
struct TransactionExtent {
  int32_t header_record = 0;
  int item_count = 0;
  int payment_count = 0;

  int32_t first_item() const { return header_record + 1; }
  int32_t first_payment() const { return header_record + 1 + item_count; }
  int32_t next_record() const { return header_record + 1 + item_count + payment_count; }
};

// The extent of the transaction whose header was read from header_record,
// in a file whose last data record is last_record: the header's counts held
// to their ranges (a negative count is 0) and cut so that no item or payment
// lies past last_record.
TransactionExtent transaction_extent(const dos::Record& header, int32_t header_record,
                                     int32_t last_record);

}  // namespace orv
