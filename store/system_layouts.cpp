/*
 * Builds the starting records of a new PSCC file, maps set-up rows to records, tests whether a
 * tender is set up, and picks the layout of each form record.
 */
#include "store/system_layouts.h"

#include "platform/dos_error.h"

namespace orv {

namespace pscc {

dos::Record default_settings() {
  dos::Record r = blank_record(kSettings);
  GL_REALTIME.set(r, "Y");
  POST_LINKED_FLAG.set(r, "Y");
  POLLING_ACTIVE.set(r, "N");
  HEAD_OFFICE.set(r, "N");
  DRAWER_ACTIVE.set(r, "N");
  DRAWER_PORT.set(r, 0);
  DRAWER_CHAR1.set(r, 0);
  DRAWER_PULSES.set(r, 0);
  SETTING_12.set(r, "1");
  AUTO_CARD_AUTH.set(r, "N");
  DRAWER_BAUD.set(r, 0);
  POLE_MODEL.set(r, "0");
  POLE_PORT.set(r, " 0");
  DRAWER_CHAR2.set(r, 0);
  STORE_DIVISION.set(r, "");
  DRAWER_CHAR3.set(r, 0);
  // Outside 16-20, so pole_width reads this default as 20.
  POLE_WIDTH.set(r, " 0");
  DRAWER_CASH_ONLY.set(r, "Y");
  SETTING_28.set(r, "1");
  CHANGE_IN_US.set(r, "");
  CDN_BANK_ACCOUNT.set(r, "");
  return r;
}

dos::Record new_cash_checks_record() {
  dos::Record r = blank_record(kCard);
  CARD_NAME.set(r, kCashChecksName);
  return r;
}

// The rows step over record 15 and show it last: row 13 is record 14, row 14 record 16, row 18
// record 20, row 19 record 15.
int record_of_row(int row) {
  if (row < 1 || row > kTenderRowCount)
    throw dos::Error(dos::kSubscriptOutOfRange, "tender row " + std::to_string(row));
  if (row <= 13) return row + 1;
  if (row <= 18) return row + 2;
  return kCashChecksRecord;
}

bool merchant_set_up(const dos::Record& card) { return !is_blank(CARD_MERCHANT_NO.get(card)); }

bool merchant_set_up_first_two(const dos::Record& card) {
  return !is_blank(CARD_MERCHANT_NO.get(card).substr(0, 2));
}

}  // namespace pscc

namespace sysparam {

const RecordLayout& form_layout_record(int base, int k) {
  static const RecordLayout* const kRecords[] = {
      &kHeadPositions1, &kHeadPositions2, &kDetailSettings, &kMessage1, &kMessage2,
      &kHeaderLine1,    &kHeaderLine2,    &kHeaderLine3};
  if (k < 0 || k >= kLayoutRecordCount)
    throw dos::Error(dos::kSubscriptOutOfRange, "layout record " + std::to_string(k));
  // Must come before the table lookup, which has entries for k 0-7 only. The base matters just for
  // k = 8: 20 gives the invoice options, any other base the receipt's.
  if (k == kLayoutRecordCount - 1) return base == kInvoiceLayoutBase ? kInvoiceOptions : kReceiptOptions;
  return *kRecords[k];
}

}  // namespace sysparam

}  // namespace orv
