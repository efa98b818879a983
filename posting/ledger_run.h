// What the ledger updates of one transaction share: the values a posting
// takes from its caller (PENDING_POSTING), the files they join to the
// transaction's write set, and the fault that leaves the transaction
// unposted. Every update reads and writes its records through the write set,
// so a transaction is written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "posting/posting_loop.h"

namespace orv {

// The files the ledger updates open beside the loop's: next year's ARSALE
// has a number of its own, as both years' records join one transaction.
inline constexpr int kArSaleNextFile = 3;

// PENDING_POSTING: the callers set only what changes; every other value
// stays as the previous posting of the transaction left it.
struct PendingPosting {
  std::string account;  // 6 characters
  int sign = 1;         // +1 debit, -1 credit
  double amount = 0;
  int16_t kind = 1;     // ENTRY_KIND
  std::string reference_text = std::string(6, ' ');  // GLE_REFERENCE
  double second_amount = 0;
  // For an open item: its document and reference.
  std::string document;
  std::string reference = std::string(6, ' ');
  // Shown in the entry's GLE_INVOICE_NO and description in place of the
  // invoice number ("" = the invoice number).
  std::string entry_invoice;
};

// The ENTRY_KIND values posting writes.
namespace entry_kind {
inline constexpr int16_t kInvoice = 1;
inline constexpr int16_t kMoneyReceived = 2;
inline constexpr int16_t kOtherDebit = 3;
inline constexpr int16_t kOtherCredit = 4;
inline constexpr int16_t kCreditOnAccount = 7;
}  // namespace entry_kind

// The document of a credit put on account.
inline constexpr std::string_view kCreditDocument = "CREDIT";

// The file file_no, named as FNDATFIL takes name, opened afresh and joined
// to the transaction under its lock, unless it has joined already.
void join_file(PostingContext& context, int statement, int file_no, const std::string& name, int record_length);

// The number of whole records the open file holds, with the records the
// transaction plans to add.
int32_t records_held(PostingContext& context, int file_no);

// Records why the transaction cannot be posted (the first reason stands).
inline void set_fault(PostingTransaction& t, const std::string& reason) {
  if (t.fault.empty()) t.fault = reason;
}

// A count of records 2 .. count + 1 that the file holds: false (and the
// fault set) when it is negative or beyond the records the file holds.
bool count_in_file(PostingContext& context, PostingTransaction& t, int file_no, const std::string& name,
                   int32_t count);

// A link or pointer to one of records 2 .. count + 1: false (and the fault
// set) when it points outside them.
bool record_in_count(PostingTransaction& t, const std::string& name, int32_t record, int32_t count);

// A 2-byte count raised by one: false (and the fault set) past 32,767.
bool raise_short_count(PostingTransaction& t, const std::string& name, int16_t& count);

// The three characters of a product line fit a pattern whose "?" stand for
// any character in their place; wild is the number of "?".
bool product_line_fits(std::string_view pattern, std::string_view product_line, int& wild);

}  // namespace orv
