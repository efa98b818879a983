// The way a transaction lies over consecutive PSBDY records, and the walk
// from header to header by the header's counts. The walk never loops and never
// reads past the data records: item and payment counts are held to 0-999 and
// 0-5 (the ranges the removal of posted invoices accepts) and cut to the
// records the file holds, so every step moves on by at least one record.
// Callers: printing, the report scans, posting, the removal utility, the dump
// tool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"
#include "store/transaction_layouts.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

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
// lies past last_record. Inline: the scans work it out for every header.
// The same of the header's stored counts, read already.
inline TransactionExtent transaction_extent(int16_t stored_items, int16_t stored_payments, int32_t header_record,
                                            int32_t last_record) {
  const int32_t room = std::max<int32_t>(0, last_record - header_record);
  TransactionExtent t;
  t.header_record = header_record;
  t.item_count = std::clamp<int>(stored_items, 0, kMaxItemCount);
  t.item_count = static_cast<int>(std::min<int32_t>(t.item_count, room));
  t.payment_count = std::clamp<int>(stored_payments, 0, kMaxPaymentCount);
  t.payment_count = static_cast<int>(std::min<int32_t>(t.payment_count, room - t.item_count));
  return t;
}
inline TransactionExtent transaction_extent(const dos::Record& header, int32_t header_record,
                                            int32_t last_record) {
  return transaction_extent(psbdy::HDR_ITEM_COUNT.get(header), psbdy::HDR_PAYMENT_COUNT.get(header), header_record,
                            last_record);
}

// The counts of PSBDY record 1 as readers take them: 0 and 0 for an empty
// file; BODY_RECORD_COUNT cut to the records the file holds after record 1
// (a negative count is 0), POSTED_LAYAWAY_COUNT held to 0 .. that count.
struct BodyControl {
  int32_t body_record_count = 0;
  int16_t posted_layaway_count = 0;
  int32_t last_record() const { return body_record_count + 1; }
};
BodyControl read_body_control(dos::FileTable& files, int file_no);

// The walk over the headers of an open PSBDY from a data record on (1 = the
// first; posting starts at POSTED_LAYAWAY_COUNT + 1): each next() reads
// forward to the next record whose kind is "H", hands back the header and its
// extent, and moves on past its items and payments. Records that are not
// headers are passed over one at a time. Read failures reach the caller as
// dos::Error, and a retry of next() resumes where the failed read was.
class TransactionWalk {
 public:
  TransactionWalk(dos::FileTable& files, int file_no, int32_t first_data_record = 1);
  // False at the end of the data records.
  bool next(TransactionExtent& place, dos::Record& header);
  const BodyControl& control() const { return control_; }

 private:
  dos::FileTable& files_;
  int file_no_;
  BodyControl control_;
  int32_t record_;  // the next file record to read
};

// PSHDR_COUNT of an open PSHDR, 0 for an empty file, cut to the records the
// file holds after record 1 (a negative count is 0).
int16_t read_pshdr_count(dos::FileTable& files, int file_no);

// The DOS names of the files of the removal of posted invoices: the live
// PSBDY and PSHDR, their work copies PSBDY.NEW and PSHDR.NEW, and the marker
// PSREMOVE.NEW that stands from before the copies replace the live files
// (PSBDY first, then PSHDR) until both have.
struct RemovalNames {
  std::string body, new_body, details, new_details, marker;
};
RemovalNames removal_names(const SharedBlock& block);

// A removal stopped between its two replacements: the marker and PSHDR.NEW
// stand, PSBDY.NEW is gone. PSBDY is then the new one and its headers name
// their details by the numbering of PSHDR.NEW, while PSHDR is still the old
// one; a sale written since has its header in the new PSBDY and its details
// in the old PSHDR. Until KELD's next start finishes the removal, readers
// look up each header's details in PSHDR.NEW first and in PSHDR after it,
// as the finishing does; they only read PSHDR.NEW, opening it for each
// look-up as the free file number given and closing it again.
struct StoppedRemoval {
  std::string new_details;  // PSHDR.NEW's name; "" when no removal lies stopped so
  int file = 0;             // a file number the reader holds free for PSHDR.NEW
  bool stands() const { return !new_details.empty(); }
};

// Looked at once a reader holds PSHDR open: while it does, no removal can
// start, finish or be undone (each needs PSHDR alone), so what it finds
// holds until the reader closes PSHDR. A folder that cannot be looked at
// counts as no removal stopped.
StoppedRemoval find_stopped_removal(dos::FileTable& files, const SharedBlock& block, int free_file);

// The cash-customer details of the header at header_record, read into
// details: a PSHDR record HDR_PSHDR_REC that is a detail record the file
// counts (2 .. pshdr_count + 1), that the file holds and whose
// PSHDR_BODY_REC names this header as its own. A header with HDR_PSHDR_REC
// 0 has none, even for a cash sale; a stale or damaged number finds none
// rather than another sale's customer. While a removal lies stopped
// (stopped.stands()), the record of that number in PSHDR.NEW is taken first
// when it names the header back; a PSHDR.NEW that cannot be opened or read
// is no details there.
bool read_cash_customer(dos::FileTable& files, int pshdr_file, int16_t pshdr_count, const StoppedRemoval& stopped,
                        const dos::Record& header, int32_t header_record, dos::Record& details);

// What a program shows of a transaction that holds an amount that is no
// number (NaN, infinite), which no template can print, met at statement:
// "Error code  6 in line #####. Invoice <number> has an amount that is not a
// number." with the number without blanks around it, "(blank)" for none;
// 79 characters for a number of 6.
std::string unprintable_invoice_report(int statement, std::string_view invoice_no);

}  // namespace orv
