// Record layouts of the point-of-sale system files: the tender and settings
// file PSCC (80-byte records: the settings record, the tender rows and the
// Cash & Checks record), the suite's parameter file SYSPARAM (73-byte
// records: the count, general record 6 and the division records) and the
// clerk file SYSPASWD (62-byte records: the count and one record per clerk
// with the stored password). Bytes no field names are carried unchanged.
#pragma once

#include "shared/record_layout.h"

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
