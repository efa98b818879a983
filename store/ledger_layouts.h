// Record layouts of the master files of the general-ledger, receivables and
// inventory modules that this system reads: the account master GLACCTS
// (253 bytes), the special accounts and distribution rules GLSPACCT (17), the
// customer master ARCUSTS (350), the product master INVENT<loc> (256) and the
// representatives ARSALREP (64). The modules own these files; bytes no field
// names are carried unchanged by every writer here (posting writes only the
// few fields it owns).
#pragma once

#include "shared/basic/formula.h"
#include "shared/index/record_layout.h"

namespace orv {

namespace glaccts {

inline constexpr int kRecordLength = 253;
inline constexpr int kBudgetCellCount = 34;

inline constexpr TextField ACCOUNT_NO{"ACCOUNT_NO", 1, 6};
inline constexpr TextField ACCOUNT_NAME{"ACCOUNT_NAME", 7, 30};
inline constexpr TextField POSTING_TYPE{"POSTING_TYPE", 37, 1};
inline constexpr TextField YEAR_END_CLASS{"YEAR_END_CLASS", 41, 1};
// BUDGET_CELLS: 34 cells of 6 bytes from byte 50, each a 4-character
// DIVISION_KEY (division + profit centre) and the GLBUDGET record number.
inline constexpr TextArrayField DIVISION_KEY{"DIVISION_KEY", 50, 4, kBudgetCellCount, 6};
inline constexpr Int16ArrayField BUDGET_RECORD_NO{"BUDGET_RECORD_NO", 54, kBudgetCellCount, 6};

inline constexpr char kNotPostingAccount = 'R';

inline constexpr FieldSpec kAccountFields[] = {ACCOUNT_NO, ACCOUNT_NAME, POSTING_TYPE,
                                               YEAR_END_CLASS, DIVISION_KEY, BUDGET_RECORD_NO};
inline constexpr RecordLayout kAccount{"GLACCTS account record", kRecordLength, kAccountFields};

// A cell is in use when its key is not 4 blanks and its record number is
// above 0. REQUIRES: 1 <= cell <= 34.
bool budget_cell_in_use(const dos::Record& account, int cell);

}  // namespace glaccts

namespace glspacct {

inline constexpr int kRecordLength = 17;
inline constexpr int kSpecialAccountCount = 15;
inline constexpr int kFirstRuleRecord = 50;

// Record 1.
inline constexpr Int16Field DISTRIBUTION_COUNT{"DISTRIBUTION_COUNT", 1};
// Records 2-16 (special account k = record k + 1) and records 18, 19.
inline constexpr TextField SPECIAL_ACCOUNT_FLAG{"SPECIAL_ACCOUNT_FLAG", 1, 1};
inline constexpr TextField SPECIAL_ACCOUNT{"SPECIAL_ACCOUNT", 2, 6};
inline constexpr char kSpecialAccountSet = '@';
// Records 50 .. 49 + DISTRIBUTION_COUNT.
inline constexpr TextField PRODUCT_LINE_PATTERN{"PRODUCT_LINE_PATTERN", 1, 3};
inline constexpr TextField DIST_SALES_ACCOUNT{"DIST_SALES_ACCOUNT", 4, 6};
inline constexpr TextField DIST_COST_ACCOUNT{"DIST_COST_ACCOUNT", 10, 6};
inline constexpr TextField DIST_PROFIT_CENTER{"DIST_PROFIT_CENTER", 16, 2};

inline constexpr FieldSpec kCountFields[] = {DISTRIBUTION_COUNT};
inline constexpr FieldSpec kSpecialAccountFields[] = {SPECIAL_ACCOUNT_FLAG, SPECIAL_ACCOUNT};
inline constexpr FieldSpec kRuleFields[] = {PRODUCT_LINE_PATTERN, DIST_SALES_ACCOUNT,
                                            DIST_COST_ACCOUNT, DIST_PROFIT_CENTER};
inline constexpr RecordLayout kCount{"GLSPACCT count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kSpecialAccount{"GLSPACCT special account", kRecordLength,
                                              kSpecialAccountFields};
inline constexpr RecordLayout kRule{"GLSPACCT distribution rule", kRecordLength, kRuleFields};

}  // namespace glspacct

namespace arcusts {

inline constexpr int kRecordLength = 350;

// Record 1, the ARCUSTS header record.
inline constexpr Int16Field CUSTOMER_COUNT{"CUSTOMER_COUNT", 1};
inline constexpr Int16Field ARCUSTS_SECOND_COUNT{"ARCUSTS_SECOND_COUNT", 3};
inline constexpr TextField STORE_GST_NUMBER{"STORE_GST_NUMBER", 15, 10};

// Customer records, 2 .. CUSTOMER_COUNT + 1.
inline constexpr TextField CUSTOMER_CODE{"CUSTOMER_CODE", 1, 6};
inline constexpr TextField BILL_TO_CODE{"BILL_TO_CODE", 7, 6};
inline constexpr TextField CUSTOMER_NAME{"CUSTOMER_NAME", 13, 30};
inline constexpr TextField CUSTOMER_ADDRESS_1{"CUSTOMER_ADDRESS_1", 43, 30};
inline constexpr TextField CUSTOMER_ADDRESS_2{"CUSTOMER_ADDRESS_2", 73, 30};
inline constexpr TextField CUSTOMER_ADDRESS_3{"CUSTOMER_ADDRESS_3", 103, 30};
inline constexpr TextField CUSTOMER_POSTAL_CODE{"CUSTOMER_POSTAL_CODE", 133, 14};
inline constexpr TextField CUSTOMER_PHONE{"CUSTOMER_PHONE", 147, 14};
// Copied into each new open item of the customer (ARB_CUSTOMER_CLASS).
inline constexpr BytesField CUSTOMER_CLASS{"CUSTOMER_CLASS", 199, 2};
inline constexpr TextField CUST_STATE_TAX_STATUS{"CUST_STATE_TAX_STATUS", 209, 8};
inline constexpr TextField CUST_CITY_TAX_STATUS{"CUST_CITY_TAX_STATUS", 217, 8};
inline constexpr TextField CURRENCY_CODE{"CURRENCY_CODE", 230, 1};
inline constexpr DoubleField ACCOUNT_BALANCE{"ACCOUNT_BALANCE", 294};
inline constexpr Int16Field ARBKET_HEAD{"ARBKET_HEAD", 306};
// The ARSALE record of last year (1), this year (2) and next year (3).
inline constexpr Int16ArrayField SALES_HISTORY_POINTERS{"SALES_HISTORY_POINTERS", 314, 3};
inline constexpr TextField CUSTOMER_FAX{"CUSTOMER_FAX", 320, 14};

inline constexpr FieldSpec kHeaderFields[] = {CUSTOMER_COUNT, ARCUSTS_SECOND_COUNT,
                                              STORE_GST_NUMBER};
inline constexpr FieldSpec kCustomerFields[] = {
    CUSTOMER_CODE,        BILL_TO_CODE,       CUSTOMER_NAME,        CUSTOMER_ADDRESS_1,
    CUSTOMER_ADDRESS_2,   CUSTOMER_ADDRESS_3, CUSTOMER_POSTAL_CODE, CUSTOMER_PHONE,       CUSTOMER_CLASS,
    CUST_STATE_TAX_STATUS, CUST_CITY_TAX_STATUS, CURRENCY_CODE,     ACCOUNT_BALANCE,
    ARBKET_HEAD,          SALES_HISTORY_POINTERS, CUSTOMER_FAX};
inline constexpr RecordLayout kHeader{"ARCUSTS header record", kRecordLength, kHeaderFields};
inline constexpr RecordLayout kCustomer{"ARCUSTS customer record", kRecordLength,
                                        kCustomerFields};

}  // namespace arcusts

namespace invent {

inline constexpr int kRecordLength = 256;

inline constexpr TextField PRODUCT_CODE{"PRODUCT_CODE", 1, 12};
inline constexpr TextField PRODUCT_DIVISION{"PRODUCT_DIVISION", 13, 2};
inline constexpr TextField PRODUCT_DESCRIPTION{"PRODUCT_DESCRIPTION", 15, 35};
inline constexpr TextField PRODUCT_LINE{"PRODUCT_LINE", 50, 3};
inline constexpr TextField UNIT_OF_MEASURE{"UNIT_OF_MEASURE", 53, 2};
inline constexpr TextField SUBSTITUTE_CODE{"SUBSTITUTE_CODE", 59, 12};
inline constexpr TextField BIN_LOCATION{"BIN_LOCATION", 127, 8};
inline constexpr TextField VENDOR_CODE{"VENDOR_CODE", 135, 6};
inline constexpr TextField PRODUCT_TAX_CODE{"PRODUCT_TAX_CODE", 173, 1};
inline constexpr DoubleField UNIT_FACTOR{"UNIT_FACTOR", 216};
// The INSA record of last year (1), this year (2) and next year (3).
inline constexpr Int16ArrayField SALES_HISTORY_POINTERS{"SALES_HISTORY_POINTERS", 224, 3};
inline constexpr LongField SERIAL_CHAIN_HEAD{"SERIAL_CHAIN_HEAD", 251};

inline constexpr FieldSpec kProductFields[] = {
    PRODUCT_CODE,    PRODUCT_DIVISION, PRODUCT_DESCRIPTION, PRODUCT_LINE,
    UNIT_OF_MEASURE, SUBSTITUTE_CODE,  BIN_LOCATION,        VENDOR_CODE,
    PRODUCT_TAX_CODE, UNIT_FACTOR,     SALES_HISTORY_POINTERS, SERIAL_CHAIN_HEAD};
inline constexpr RecordLayout kProduct{"INVENT product record", kRecordLength, kProductFields};

// The factor the line amounts are divided by: the larger of UNIT_FACTOR and
// 1 (FNMAX), so a value below 1, and stored bytes that are no number, count
// as 1.
inline double unit_factor(const dos::Record& product) { return FNMAX(UNIT_FACTOR.get(product), 1); }

}  // namespace invent

namespace arsalrep {

inline constexpr int kRecordLength = 64;
inline constexpr int kTierCount = 4;

// Record 1: the number of records that follow.
inline constexpr Int16Field REP_RECORD_COUNT{"REP_RECORD_COUNT", 1};

inline constexpr TextField REP_CODE{"REP_CODE", 1, 3};
inline constexpr TextField REP_NAME{"REP_NAME", 4, 25};
inline constexpr TextField COMMISSION_METHOD{"COMMISSION_METHOD", 29, 1};
inline constexpr TextField PRODUCT_LINE_PATTERN{"PRODUCT_LINE_PATTERN", 30, 3};
inline constexpr SingleField COMMISSION_RATE_1{"COMMISSION_RATE_1", 33};
inline constexpr SingleField COMMISSION_LIMIT_1{"COMMISSION_LIMIT_1", 37};
inline constexpr SingleField COMMISSION_RATE_2{"COMMISSION_RATE_2", 41};
inline constexpr SingleField COMMISSION_LIMIT_2{"COMMISSION_LIMIT_2", 45};
inline constexpr SingleField COMMISSION_RATE_3{"COMMISSION_RATE_3", 49};
inline constexpr SingleField COMMISSION_LIMIT_3{"COMMISSION_LIMIT_3", 53};
inline constexpr SingleField COMMISSION_RATE_4{"COMMISSION_RATE_4", 57};
inline constexpr SingleField COMMISSION_LIMIT_4{"COMMISSION_LIMIT_4", 61};

inline constexpr std::string_view DELETED_MARK = "*@*";

inline constexpr FieldSpec kCountFields[] = {REP_RECORD_COUNT};
inline constexpr FieldSpec kRepFields[] = {
    REP_CODE,           REP_NAME,           COMMISSION_METHOD,  PRODUCT_LINE_PATTERN,
    COMMISSION_RATE_1,  COMMISSION_LIMIT_1, COMMISSION_RATE_2,  COMMISSION_LIMIT_2,
    COMMISSION_RATE_3,  COMMISSION_LIMIT_3, COMMISSION_RATE_4,  COMMISSION_LIMIT_4};
inline constexpr RecordLayout kCount{"ARSALREP count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kRep{"ARSALREP representative record", kRecordLength, kRepFields};

inline constexpr SingleField kCommissionRates[kTierCount] = {
    COMMISSION_RATE_1, COMMISSION_RATE_2, COMMISSION_RATE_3, COMMISSION_RATE_4};
inline constexpr SingleField kCommissionLimits[kTierCount] = {
    COMMISSION_LIMIT_1, COMMISSION_LIMIT_2, COMMISSION_LIMIT_3, COMMISSION_LIMIT_4};

// Tier t (1-4) of a representative record: its rate and discount limit.
// REQUIRES: 1 <= tier <= 4.
float commission_rate(const dos::Record& rep, int tier);
float commission_limit(const dos::Record& rep, int tier);

}  // namespace arsalrep

}  // namespace orv
