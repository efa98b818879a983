/*
 * Turns a header's two counts into an extent that fits the file; items take the room first,
 * payments what is left.
 */
#include "reprint/files/transaction_walk.h"

#include <algorithm>

#include "reprint/files/transaction_layouts.h"

namespace orv {

TransactionExtent transaction_extent(const dos::Record& header, int32_t header_record,
                                     int32_t last_record) {
  const int32_t room = std::max<int32_t>(0, last_record - header_record);
  TransactionExtent t;
  t.header_record = header_record;
  t.item_count = std::clamp<int>(psbdy::HDR_ITEM_COUNT.get(header), 0, kMaxItemCount);
  t.item_count = static_cast<int>(std::min<int32_t>(t.item_count, room));
  t.payment_count = std::clamp<int>(psbdy::HDR_PAYMENT_COUNT.get(header), 0, kMaxPaymentCount);
  // With header 7 and last record 10, room is 3: 2 items and 4 payments become 2 and 1.
  t.payment_count = static_cast<int>(std::min<int32_t>(t.payment_count, room - t.item_count));
  return t;
}

}  // namespace orv
