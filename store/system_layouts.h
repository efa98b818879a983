// Record layouts of the point-of-sale system files: the tender and settings
// file PSCC (80-byte records: the settings record, the tender rows and the
// Cash & Checks record), the suite's parameter file SYSPARAM (73-byte
// records: the count, general record 6 and the division records) and the
// clerk file SYSPASWD (62-byte records: the count and one record per clerk
// with the stored password). Bytes no field names are carried unchanged.
#pragma once

#include "shared/index/record_layout.h"

namespace orv {

namespace pscc {

inline constexpr int kRecordLength = 80;
inline constexpr int kRecordCount = 20;
inline constexpr int kCurrentLength = kRecordLength * kRecordCount;  // 1600
inline constexpr int kShortLength = kRecordLength * 15;              // 1200
inline constexpr int kCashChecksRecord = 15;
inline constexpr int kTenderRowCount = 19;

// The settings record (record 1).
inline constexpr TextField GL_REALTIME{"GL_REALTIME", 1, 1};
inline constexpr TextField POST_LINKED_FLAG{"POST_LINKED_FLAG", 2, 1};
inline constexpr TextField POLLING_ACTIVE{"POLLING_ACTIVE", 3, 1};
inline constexpr TextField HEAD_OFFICE{"HEAD_OFFICE", 4, 1};
inline constexpr TextField DRAWER_ACTIVE{"DRAWER_ACTIVE", 5, 1};
inline constexpr Int16Field DRAWER_PORT{"DRAWER_PORT", 6};
inline constexpr Int16Field DRAWER_CHAR1{"DRAWER_CHAR1", 8};
inline constexpr Int16Field DRAWER_PULSES{"DRAWER_PULSES", 10};
inline constexpr TextField SETTING_12{"SETTING_12", 12, 1};
inline constexpr TextField AUTO_CARD_AUTH{"AUTO_CARD_AUTH", 13, 1};
inline constexpr Int16Field DRAWER_BAUD{"DRAWER_BAUD", 14};
inline constexpr TextField POLE_MODEL{"POLE_MODEL", 16, 1};
inline constexpr TextField POLE_PORT{"POLE_PORT", 17, 2};
inline constexpr Int16Field DRAWER_CHAR2{"DRAWER_CHAR2", 19};
inline constexpr TextField STORE_DIVISION{"STORE_DIVISION", 21, 2};
inline constexpr Int16Field DRAWER_CHAR3{"DRAWER_CHAR3", 23};
inline constexpr TextField POLE_WIDTH{"POLE_WIDTH", 25, 2};
inline constexpr TextField DRAWER_CASH_ONLY{"DRAWER_CASH_ONLY", 27, 1};
inline constexpr TextField SETTING_28{"SETTING_28", 28, 1};
inline constexpr TextField CHANGE_IN_US{"CHANGE_IN_US", 29, 1};
inline constexpr TextField CDN_BANK_ACCOUNT{"CDN_BANK_ACCOUNT", 30, 6};

// The card record (records 2-14, 16-20; record 15 has the same layout).
inline constexpr TextField CARD_MERCHANT_NO{"CARD_MERCHANT_NO", 1, 30};
inline constexpr TextField CARD_PHONE{"CARD_PHONE", 31, 14};
inline constexpr TextField CARD_DISC_PCT{"CARD_DISC_PCT", 45, 5};
inline constexpr TextField CARD_GL_ACCOUNT{"CARD_GL_ACCOUNT", 50, 6};
inline constexpr TextField CARD_EDC{"CARD_EDC", 56, 1};
inline constexpr TextField CARD_NAME{"CARD_NAME", 57, 14};
// Readers of tender labels take the first 7 characters of the name.
inline constexpr TextField CARD_LABEL{"CARD_LABEL", 57, 7};

inline constexpr std::string_view kCashChecksName = "Cash & Checks ";

inline constexpr FieldSpec kSettingsFields[] = {
    GL_REALTIME,   POST_LINKED_FLAG, POLLING_ACTIVE, HEAD_OFFICE,      DRAWER_ACTIVE,
    DRAWER_PORT,   DRAWER_CHAR1,     DRAWER_PULSES,  SETTING_12,       AUTO_CARD_AUTH,
    DRAWER_BAUD,   POLE_MODEL,       POLE_PORT,      DRAWER_CHAR2,     STORE_DIVISION,
    DRAWER_CHAR3,  POLE_WIDTH,       DRAWER_CASH_ONLY, SETTING_28,     CHANGE_IN_US,
    CDN_BANK_ACCOUNT};
inline constexpr FieldSpec kCardFields[] = {CARD_MERCHANT_NO, CARD_PHONE, CARD_DISC_PCT,
                                            CARD_GL_ACCOUNT,  CARD_EDC,   CARD_NAME};
inline constexpr RecordLayout kSettings{"PSCC settings record", kRecordLength, kSettingsFields};
inline constexpr RecordLayout kCard{"PSCC card record", kRecordLength, kCardFields};

// The settings record of a new file: every setting at its default, the
// reserved bytes 36-80 blank.
dos::Record default_settings();

// The Cash & Checks record as a new file holds it: its name, all else blank.
dos::Record new_cash_checks_record();

// The record of a set-up list row: rows 1-13 are records 2-14, rows 14-18
// records 16-20, row 19 record 15. REQUIRES: 1 <= row <= 19.
int record_of_row(int row);

// A tender counts as set up when its merchant number is not blank (all 30
// characters: GRAX, HULV), or when its first two characters are not both
// blank (JEBA, WINQ).
bool merchant_set_up(const dos::Record& card);
bool merchant_set_up_first_two(const dos::Record& card);

}  // namespace pscc

// The polling transfer record: what a remote store of a multi-store
// operation sends its head office, read by the suite's polling programs.
// The file is "POLLING." + the store's division in the data directory (no
// ".RND"; "POLLING" alone for a blank division), 8-byte records, record 1
// only: three "Y"/"N" answers and the G/L choice ("N" none, "S" the point of
// sale's, "A" all), then 4 blanks.
namespace polling {

inline constexpr int kRecordLength = 8;
inline constexpr TextField TRANSFER_INVENTORY{"TRANSFER_INVENTORY", 1, 1};
inline constexpr TextField TRANSFER_AR{"TRANSFER_AR", 2, 1};
inline constexpr TextField TRANSFER_GL{"TRANSFER_GL", 3, 1};
inline constexpr TextField TRANSFER_PO{"TRANSFER_PO", 4, 1};
inline constexpr TextField TRANSFER_FILLER{"TRANSFER_FILLER", 5, 4};

inline constexpr FieldSpec kTransferFields[] = {TRANSFER_INVENTORY, TRANSFER_AR, TRANSFER_GL, TRANSFER_PO,
                                                TRANSFER_FILLER};
inline constexpr RecordLayout kTransfer{"POLLING transfer record", kRecordLength, kTransferFields};

}  // namespace polling

// The tender file of the previous release (64-byte records), which KELD
// converts once: record 1 the old settings, records 2-7 old tenders (not
// carried over), records 8-48 the old form layouts, which become SYSPARAM
// records 130-170.
namespace old_pscc {

inline constexpr int kRecordLength = 64;
inline constexpr TextField OLD_POST_LINKED_FLAG{"OLD_POST_LINKED_FLAG", 5, 1};
inline constexpr TextField OLD_DRAWER_ACTIVE{"OLD_DRAWER_ACTIVE", 6, 1};
inline constexpr Int16Field OLD_DRAWER_PORT{"OLD_DRAWER_PORT", 7};
inline constexpr Int16Field OLD_DRAWER_CHAR1{"OLD_DRAWER_CHAR1", 9};
inline constexpr TextField OLD_GL_REALTIME{"OLD_GL_REALTIME", 11, 1};
inline constexpr TextField OLD_POLLING_ACTIVE{"OLD_POLLING_ACTIVE", 12, 1};
inline constexpr Int16Field OLD_DRAWER_PULSES{"OLD_DRAWER_PULSES", 13};
inline constexpr int kFirstLayoutRecord = 8;
inline constexpr int kLastLayoutRecord = 48;
// Old record k is SYSPARAM record k + kLayoutShift.
inline constexpr int kLayoutShift = 122;

inline constexpr FieldSpec kSettingsFields[] = {OLD_POST_LINKED_FLAG, OLD_DRAWER_ACTIVE, OLD_DRAWER_PORT,
                                                OLD_DRAWER_CHAR1,     OLD_GL_REALTIME,   OLD_POLLING_ACTIVE,
                                                OLD_DRAWER_PULSES};
inline constexpr RecordLayout kSettings{"old PSCC settings record", kRecordLength, kSettingsFields};

}  // namespace old_pscc

namespace sysparam {

inline constexpr int kRecordLength = 73;
inline constexpr int kFirstDivisionRecord = 7;

// Record 1.
inline constexpr Int16Field DIVISION_RECORD_COUNT{"DIVISION_RECORD_COUNT", 1};
// Record 6.
inline constexpr TextField SYSPARAM6_FLAG{"SYSPARAM6_FLAG", 36, 1};
inline constexpr TextField SYSPARAM6_CODE{"SYSPARAM6_CODE", 37, 6};
// Division records, 7 .. 6 + DIVISION_RECORD_COUNT.
inline constexpr TextField DIV_CODE{"DIV_CODE", 1, 2};
inline constexpr TextField DIV_NAME{"DIV_NAME", 3, 29};
inline constexpr SingleField DIV_TAX_RATE_A{"DIV_TAX_RATE_A", 32};
inline constexpr SingleField DIV_TAX_RATE_B{"DIV_TAX_RATE_B", 36};
inline constexpr TextField DIV_PROFIT_CENTER{"DIV_PROFIT_CENTER", 40, 2};
inline constexpr TextField PROFIT_CENTER_NAME{"PROFIT_CENTER_NAME", 42, 29};
inline constexpr TextField PROFIT_CENTER_FLAG{"PROFIT_CENTER_FLAG", 71, 1};

inline constexpr FieldSpec kCountFields[] = {DIVISION_RECORD_COUNT};
inline constexpr FieldSpec kGeneral6Fields[] = {SYSPARAM6_FLAG, SYSPARAM6_CODE};
inline constexpr FieldSpec kDivisionFields[] = {DIV_CODE,          DIV_NAME,
                                                DIV_TAX_RATE_A,    DIV_TAX_RATE_B,
                                                DIV_PROFIT_CENTER, PROFIT_CENTER_NAME,
                                                PROFIT_CENTER_FLAG};
inline constexpr RecordLayout kCount{"SYSPARAM record 1", kRecordLength, kCountFields};
inline constexpr RecordLayout kGeneral6{"SYSPARAM record 6", kRecordLength, kGeneral6Fields};
inline constexpr RecordLayout kDivision{"SYSPARAM division record", kRecordLength,
                                        kDivisionFields};

// The print layout of a form: nine records from base + 130, base 0 for the
// receipt (130-138) and 20 for the invoice (150-158). Numbers are 2-byte
// integers, AUTO_PRINT_AMOUNT an 8-byte real; texts blank-padded; flags "Y"
// or "N". A record never written reads as zero bytes.
inline constexpr int kReceiptLayoutBase = 0;
inline constexpr int kInvoiceLayoutBase = 20;
inline constexpr int kFirstLayoutRecord = 130;  // + base
inline constexpr int kLayoutRecordCount = 9;
inline constexpr int kLayoutImageLength = 64;    // bytes 65-73 are blanks
inline constexpr int kHeadingFieldsPerRecord = 14;
inline constexpr int kDetailFieldCount = 7;
inline constexpr int kPaymentFieldCount = 5;
inline constexpr int kLayoutTextLength = 35;
// LINES_BETWEEN_RECEIPTS that selects the paper cut of the ESC/POS printers.
inline constexpr int PAPER_CUT_LINES = 9;

// base+130 and base+131: heading fields 1-14 and 15-28, for field k of the
// record element 2k-1 its line and element 2k its column.
inline constexpr Int16ArrayField HEAD_POSITIONS_1{"HEAD_POSITIONS_1", 1, 2 * kHeadingFieldsPerRecord};
inline constexpr Int16ArrayField HEAD_POSITIONS_2{"HEAD_POSITIONS_2", 1, 2 * kHeadingFieldsPerRecord};
// base+132: the detail part, the form's length and pitch.
inline constexpr Int16ArrayField DETAIL_COLUMNS{"DETAIL_COLUMNS", 1, kDetailFieldCount};
inline constexpr Int16Field FIRST_DETAIL_LINE{"FIRST_DETAIL_LINE", 15};
inline constexpr Int16Field MAX_DETAIL_LINES{"MAX_DETAIL_LINES", 17};
inline constexpr Int16Field DETAIL_SEPARATOR{"DETAIL_SEPARATOR", 19};
inline constexpr Int16ArrayField PAYMENT_COLUMNS{"PAYMENT_COLUMNS", 21, kPaymentFieldCount};
inline constexpr Int16Field FORM_LINES{"FORM_LINES", 31};
inline constexpr Int16Field FORM_CPI{"FORM_CPI", 33};
// base+133, base+134: the general messages.
inline constexpr TextField GENERAL_MESSAGE_1{"GENERAL_MESSAGE_1", 1, kLayoutTextLength};
inline constexpr TextField GENERAL_MESSAGE_2{"GENERAL_MESSAGE_2", 1, kLayoutTextLength};
// base+134+n (n = 1..4): header line n and its expand flag.
inline constexpr TextField HEADER_LINE_1{"HEADER_LINE_1", 1, kLayoutTextLength};
inline constexpr TextField HEADER_LINE_2{"HEADER_LINE_2", 1, kLayoutTextLength};
inline constexpr TextField HEADER_LINE_3{"HEADER_LINE_3", 1, kLayoutTextLength};
inline constexpr TextField HEADER_LINE_4{"HEADER_LINE_4", 1, kLayoutTextLength};
inline constexpr TextField HEADER_EXPAND_1{"HEADER_EXPAND_1", 36, 1};
inline constexpr TextField HEADER_EXPAND_2{"HEADER_EXPAND_2", 36, 1};
inline constexpr TextField HEADER_EXPAND_3{"HEADER_EXPAND_3", 36, 1};
inline constexpr TextField HEADER_EXPAND_4{"HEADER_EXPAND_4", 36, 1};
// base+138, behind header line 4: the printing options.
inline constexpr TextField SIGNATURE_LINE{"SIGNATURE_LINE", 37, 1};
inline constexpr Int16Field LAYOUT_RESERVED_1{"LAYOUT_RESERVED_1", 38};
inline constexpr Int16Field LAYOUT_RESERVED_2{"LAYOUT_RESERVED_2", 40};
inline constexpr DoubleField AUTO_PRINT_AMOUNT{"AUTO_PRINT_AMOUNT", 42};  // invoice; receipt: 8 blanks
inline constexpr Int16Field LINES_BETWEEN_RECEIPTS{"LINES_BETWEEN_RECEIPTS", 50};
inline constexpr Int16Field COPIES{"COPIES", 52};
inline constexpr TextField AUTO_PRINT{"AUTO_PRINT", 54, 1};
inline constexpr TextField PRINT_FRENCH{"PRINT_FRENCH", 55, 1};

inline constexpr FieldSpec kHeadPositions1Fields[] = {HEAD_POSITIONS_1};
inline constexpr FieldSpec kHeadPositions2Fields[] = {HEAD_POSITIONS_2};
inline constexpr FieldSpec kDetailSettingsFields[] = {
    DETAIL_COLUMNS, FIRST_DETAIL_LINE, MAX_DETAIL_LINES, DETAIL_SEPARATOR,
    PAYMENT_COLUMNS, FORM_LINES, FORM_CPI};
inline constexpr FieldSpec kMessage1Fields[] = {GENERAL_MESSAGE_1};
inline constexpr FieldSpec kMessage2Fields[] = {GENERAL_MESSAGE_2};
inline constexpr FieldSpec kHeaderLine1Fields[] = {HEADER_LINE_1, HEADER_EXPAND_1};
inline constexpr FieldSpec kHeaderLine2Fields[] = {HEADER_LINE_2, HEADER_EXPAND_2};
inline constexpr FieldSpec kHeaderLine3Fields[] = {HEADER_LINE_3, HEADER_EXPAND_3};
inline constexpr FieldSpec kReceiptOptionsFields[] = {
    HEADER_LINE_4, HEADER_EXPAND_4, SIGNATURE_LINE, LAYOUT_RESERVED_1, LAYOUT_RESERVED_2,
    LINES_BETWEEN_RECEIPTS, COPIES, AUTO_PRINT, PRINT_FRENCH};
inline constexpr FieldSpec kInvoiceOptionsFields[] = {
    HEADER_LINE_4, HEADER_EXPAND_4, SIGNATURE_LINE, LAYOUT_RESERVED_1, LAYOUT_RESERVED_2,
    AUTO_PRINT_AMOUNT, LINES_BETWEEN_RECEIPTS, COPIES, AUTO_PRINT, PRINT_FRENCH};
inline constexpr RecordLayout kHeadPositions1{"SYSPARAM layout heading fields 1-14", kRecordLength,
                                              kHeadPositions1Fields};
inline constexpr RecordLayout kHeadPositions2{"SYSPARAM layout heading fields 15-28", kRecordLength,
                                              kHeadPositions2Fields};
inline constexpr RecordLayout kDetailSettings{"SYSPARAM layout detail and payment columns",
                                              kRecordLength, kDetailSettingsFields};
inline constexpr RecordLayout kMessage1{"SYSPARAM layout general message 1", kRecordLength,
                                        kMessage1Fields};
inline constexpr RecordLayout kMessage2{"SYSPARAM layout general message 2", kRecordLength,
                                        kMessage2Fields};
inline constexpr RecordLayout kHeaderLine1{"SYSPARAM layout header line 1", kRecordLength,
                                           kHeaderLine1Fields};
inline constexpr RecordLayout kHeaderLine2{"SYSPARAM layout header line 2", kRecordLength,
                                           kHeaderLine2Fields};
inline constexpr RecordLayout kHeaderLine3{"SYSPARAM layout header line 3", kRecordLength,
                                           kHeaderLine3Fields};
inline constexpr RecordLayout kReceiptOptions{"SYSPARAM receipt layout header line 4 and options",
                                              kRecordLength, kReceiptOptionsFields};
inline constexpr RecordLayout kInvoiceOptions{"SYSPARAM invoice layout header line 4 and options",
                                              kRecordLength, kInvoiceOptionsFields};

// The layout of record base + 130 + k (k = 0..8) of the form at base.
const RecordLayout& form_layout_record(int base, int k);

}  // namespace sysparam

namespace syspaswd {

inline constexpr int kRecordLength = 62;
inline constexpr int kClerkEntryLength = 37;  // what the clerk lists keep of a record
inline constexpr int kMaxClerks = 60;

inline constexpr Int16Field CLERK_COUNT{"CLERK_COUNT", 1};
inline constexpr BytesField CLERK_PASSWORD{"CLERK_PASSWORD", 1, 12};
inline constexpr TextField CLERK_NAME{"CLERK_NAME", 13, 25};
// The sign-on fields, written and read by the suite's sign-on program only:
// the code the clerk signs on with (USER_CODE) and the access level, one
// digit (USER_LEVEL).
inline constexpr TextField CLERK_CODE{"CLERK_CODE", 38, 8};
inline constexpr TextField CLERK_LEVEL{"CLERK_LEVEL", 46, 1};

inline constexpr FieldSpec kCountFields[] = {CLERK_COUNT};
inline constexpr FieldSpec kClerkFields[] = {CLERK_PASSWORD, CLERK_NAME, CLERK_CODE, CLERK_LEVEL};
inline constexpr RecordLayout kCount{"SYSPASWD record 1", kRecordLength, kCountFields};
inline constexpr RecordLayout kClerk{"SYSPASWD clerk record", kRecordLength, kClerkFields};

}  // namespace syspaswd

}  // namespace orv
