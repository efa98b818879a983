// Record layouts of the files posting writes for the ledger, receivables and
// inventory modules: the period's entry file GLBKET<pp> (160 bytes) and the
// balance file GLBUDGET (800), the open items ARBKET (103), the customers'
// sales per year ARSALE<yy> (220), the products' sales history
// INSA<loc><yy> (400) and the period's profit and commission file
// ARPROF<pp> (106). Each file's record 1 holds its count; the other records
// follow at 2 .. count + 1. The modules own the files; bytes no field names
// are carried unchanged by posting.
#pragma once

#include "shared/index/record_layout.h"

namespace orv {

namespace glbket {

inline constexpr int kRecordLength = 160;

// Record 1, the GLBKET header record (an empty file counts as all 0).
inline constexpr LongField ENTRY_COUNT{"ENTRY_COUNT", 1};
inline constexpr SingleField LAST_BATCH_NO{"LAST_BATCH_NO", 5};
inline constexpr SingleField LAST_SALES_JOURNAL_NO{"LAST_SALES_JOURNAL_NO", 13};
inline constexpr SingleField LAST_CASH_JOURNAL_NO{"LAST_CASH_JOURNAL_NO", 17};

// Records 2 .. ENTRY_COUNT + 1, one posted amount each.
inline constexpr TextField GLE_ACCOUNT_KEY{"GLE_ACCOUNT_KEY", 1, 10};
inline constexpr TextField GLE_CURRENCY{"GLE_CURRENCY", 11, 2};
inline constexpr TextField GLE_SOURCE{"GLE_SOURCE", 13, 2};
inline constexpr TextField GLE_DATE{"GLE_DATE", 15, 6};
inline constexpr SingleField GLE_BATCH_NO{"GLE_BATCH_NO", 21};
inline constexpr DoubleField GLE_AMOUNT{"GLE_AMOUNT", 25};
inline constexpr TextField GLE_DESCRIPTION{"GLE_DESCRIPTION", 33, 30};
inline constexpr TextField GLE_CUSTOMER{"GLE_CUSTOMER", 63, 12};
inline constexpr TextField GLE_JOURNAL{"GLE_JOURNAL", 75, 2};
inline constexpr SingleField GLE_JOURNAL_NO{"GLE_JOURNAL_NO", 77};
inline constexpr TextField GLE_INVOICE_NO{"GLE_INVOICE_NO", 81, 6};
inline constexpr TextField GLE_REFERENCE{"GLE_REFERENCE", 87, 6};
inline constexpr Int16Field GLE_KIND{"GLE_KIND", 93};
inline constexpr DoubleField GLE_SECOND_AMOUNT{"GLE_SECOND_AMOUNT", 95};
inline constexpr TextField GLE_DATE_2{"GLE_DATE_2", 103, 6};
inline constexpr DoubleField GLE_AMOUNT_2{"GLE_AMOUNT_2", 109};
inline constexpr DoubleField GLE_ZERO_AMOUNT{"GLE_ZERO_AMOUNT", 117};
inline constexpr DoubleField GLE_NONSTOCK_COST{"GLE_NONSTOCK_COST", 125};
inline constexpr DoubleField GLE_COMMISSION{"GLE_COMMISSION", 133};
inline constexpr TextField GLE_FILLER{"GLE_FILLER", 141, 7};
inline constexpr TextField GLE_REP{"GLE_REP", 148, 3};
inline constexpr LongField NEXT_ENTRY_LINK{"NEXT_ENTRY_LINK", 151};

// The journal codes.
inline constexpr std::string_view SALES_JOURNAL = "SJ";
inline constexpr std::string_view CASH_JOURNAL = "CJ";

inline constexpr FieldSpec kHeaderFields[] = {ENTRY_COUNT, LAST_BATCH_NO, LAST_SALES_JOURNAL_NO,
                                              LAST_CASH_JOURNAL_NO};
inline constexpr FieldSpec kEntryFields[] = {
    GLE_ACCOUNT_KEY, GLE_CURRENCY,      GLE_SOURCE,   GLE_DATE,          GLE_BATCH_NO,      GLE_AMOUNT,
    GLE_DESCRIPTION, GLE_CUSTOMER,      GLE_JOURNAL,  GLE_JOURNAL_NO,    GLE_INVOICE_NO,    GLE_REFERENCE,
    GLE_KIND,        GLE_SECOND_AMOUNT, GLE_DATE_2,   GLE_AMOUNT_2,      GLE_ZERO_AMOUNT,   GLE_NONSTOCK_COST,
    GLE_COMMISSION,  GLE_FILLER,        GLE_REP,      NEXT_ENTRY_LINK};
inline constexpr RecordLayout kHeader{"GLBKET header record", kRecordLength, kHeaderFields};
inline constexpr RecordLayout kEntry{"GLBKET entry record", kRecordLength, kEntryFields};

}  // namespace glbket

namespace glbudget {

inline constexpr int kRecordLength = 800;
inline constexpr int kPeriodCount = 36;

inline constexpr TextField BUDGET_KEY{"BUDGET_KEY", 1, 10};
// Periods 1-12 (last year): cells of 16 bytes from byte 19, the balance,
// then the first and last GLBKET entry of the account in that period.
inline constexpr DoubleArrayField LAST_YEAR_BALANCE{"LAST_YEAR_BALANCE", 19, 12, 16};
inline constexpr LongArrayField LAST_YEAR_FIRST_ENTRY{"LAST_YEAR_FIRST_ENTRY", 27, 12, 16};
inline constexpr LongArrayField LAST_YEAR_LAST_ENTRY{"LAST_YEAR_LAST_ENTRY", 31, 12, 16};
// Periods 13-36: cells of 24 bytes from byte 211, 8 bytes posting does not
// use, then the balance and the first and last entry.
inline constexpr BytesField CURRENT_YEARS_FIRST_BYTES{"CURRENT_YEARS_FIRST_BYTES", 211, 8};
inline constexpr DoubleArrayField CURRENT_YEARS_BALANCE{"CURRENT_YEARS_BALANCE", 219, 24, 24};
inline constexpr LongArrayField CURRENT_YEARS_FIRST_ENTRY{"CURRENT_YEARS_FIRST_ENTRY", 227, 24, 24};
inline constexpr LongArrayField CURRENT_YEARS_LAST_ENTRY{"CURRENT_YEARS_LAST_ENTRY", 231, 24, 24};

inline constexpr FieldSpec kBudgetFields[] = {BUDGET_KEY,
                                              LAST_YEAR_BALANCE,
                                              LAST_YEAR_FIRST_ENTRY,
                                              LAST_YEAR_LAST_ENTRY,
                                              CURRENT_YEARS_BALANCE,
                                              CURRENT_YEARS_FIRST_ENTRY,
                                              CURRENT_YEARS_LAST_ENTRY};
inline constexpr RecordLayout kBudget{"GLBUDGET record", kRecordLength, kBudgetFields};

// The cell of fiscal period p (1-36) of a GLBUDGET record: its balance and
// its first and last entry.
struct PeriodCell {
  double balance = 0;
  int32_t first_entry = 0;
  int32_t last_entry = 0;
};
// REQUIRES: 1 <= p <= 36, else dos::Error(kSubscriptOutOfRange).
PeriodCell period_cell(const dos::Record& budget, int p);
// Writes the cell's three values; the first 8 bytes of a 24-byte cell stay.
void set_period_cell(dos::Record& budget, int p, const PeriodCell& cell);

}  // namespace glbudget

namespace arbket {

inline constexpr int kRecordLength = 103;

// Record 1.
inline constexpr Int16Field ARBKET_ITEM_COUNT{"ARBKET_ITEM_COUNT", 1};

// Item records 2 .. ARBKET_ITEM_COUNT + 1, the customer's open items.
inline constexpr TextField ARB_CUSTOMER{"ARB_CUSTOMER", 1, 6};
inline constexpr TextField ARB_CUSTOMER_2{"ARB_CUSTOMER_2", 7, 6};
inline constexpr TextField ARB_DIVISION{"ARB_DIVISION", 13, 2};
inline constexpr BytesField ARB_CUSTOMER_CLASS{"ARB_CUSTOMER_CLASS", 15, 2};
inline constexpr TextField ARB_CURRENCY{"ARB_CURRENCY", 17, 1};
inline constexpr TextField ARB_DATE{"ARB_DATE", 18, 6};
inline constexpr Int16Field ARB_KIND{"ARB_KIND", 24};
inline constexpr TextField ARB_DOCUMENT{"ARB_DOCUMENT", 26, 6};
inline constexpr TextField ARB_FILLER{"ARB_FILLER", 32, 7};
inline constexpr TextField ARB_REFERENCE{"ARB_REFERENCE", 39, 6};
inline constexpr DoubleField ARB_AMOUNT{"ARB_AMOUNT", 45};
inline constexpr DoubleField ARB_RATE{"ARB_RATE", 53};
inline constexpr TextField ARB_DESCRIPTION{"ARB_DESCRIPTION", 61, 30};
inline constexpr TextField ARB_REP{"ARB_REP", 91, 3};
inline constexpr DoubleField ARB_AMOUNT_2{"ARB_AMOUNT_2", 94};
inline constexpr Int16Field ARBKET_ITEM_LINK{"ARBKET_ITEM_LINK", 102};

inline constexpr FieldSpec kCountFields[] = {ARBKET_ITEM_COUNT};
inline constexpr FieldSpec kItemFields[] = {
    ARB_CUSTOMER,  ARB_CUSTOMER_2, ARB_DIVISION, ARB_CUSTOMER_CLASS, ARB_CURRENCY,   ARB_DATE,
    ARB_KIND,      ARB_DOCUMENT,   ARB_FILLER,   ARB_REFERENCE,      ARB_AMOUNT,     ARB_RATE,
    ARB_DESCRIPTION, ARB_REP,      ARB_AMOUNT_2, ARBKET_ITEM_LINK};
inline constexpr RecordLayout kCount{"ARBKET count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kItem{"ARBKET item record", kRecordLength, kItemFields};

}  // namespace arbket

namespace arsale {

inline constexpr int kRecordLength = 220;

// Record 1.
inline constexpr Int16Field ARSALE_CUSTOMER_COUNT{"ARSALE_CUSTOMER_COUNT", 1};

// Customer records: the year before this one, then periods 1-12 of the
// year, each sales and cost.
inline constexpr TextField CUSTOMER_CODE{"CUSTOMER_CODE", 1, 6};
inline constexpr TextField BILL_TO_CODE{"BILL_TO_CODE", 7, 6};
inline constexpr DoubleField ARS_PREVIOUS_YEAR_SALES{"ARS_PREVIOUS_YEAR_SALES", 13};
inline constexpr DoubleField ARS_PREVIOUS_YEAR_COST{"ARS_PREVIOUS_YEAR_COST", 21};
inline constexpr DoubleArrayField ARS_PERIOD_SALES{"ARS_PERIOD_SALES", 29, 12, 16};
inline constexpr DoubleArrayField ARS_PERIOD_COST{"ARS_PERIOD_COST", 37, 12, 16};

inline constexpr FieldSpec kCountFields[] = {ARSALE_CUSTOMER_COUNT};
inline constexpr FieldSpec kCustomerFields[] = {CUSTOMER_CODE,           BILL_TO_CODE,     ARS_PREVIOUS_YEAR_SALES,
                                                ARS_PREVIOUS_YEAR_COST, ARS_PERIOD_SALES, ARS_PERIOD_COST};
inline constexpr RecordLayout kCount{"ARSALE count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kCustomer{"ARSALE customer record", kRecordLength, kCustomerFields};

}  // namespace arsale

namespace insa {

inline constexpr int kRecordLength = 400;

// Record 1.
inline constexpr Int16Field INSA_PRODUCT_COUNT{"INSA_PRODUCT_COUNT", 1};

// Product records: per period 1-12 of the year, the quantity sold, the sales
// amount and the cost; a fourth block posting does not write.
inline constexpr TextField PRODUCT_CODE{"PRODUCT_CODE", 1, 12};
inline constexpr TextField INSA_DIVISION{"INSA_DIVISION", 13, 2};
inline constexpr DoubleArrayField INSA_QUANTITY{"INSA_QUANTITY", 15, 12};
inline constexpr DoubleArrayField INSA_SALES{"INSA_SALES", 111, 12};
inline constexpr DoubleArrayField INSA_COST{"INSA_COST", 207, 12};
inline constexpr DoubleArrayField INSA_BLOCK_4{"INSA_BLOCK_4", 303, 12};

inline constexpr FieldSpec kCountFields[] = {INSA_PRODUCT_COUNT};
inline constexpr FieldSpec kProductFields[] = {PRODUCT_CODE, INSA_DIVISION, INSA_QUANTITY,
                                               INSA_SALES,   INSA_COST,     INSA_BLOCK_4};
inline constexpr RecordLayout kCount{"INSA count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kProduct{"INSA product record", kRecordLength, kProductFields};

}  // namespace insa

namespace arprof {

inline constexpr int kRecordLength = 106;

// Record 1.
inline constexpr Int16Field ARPROF_COUNT{"ARPROF_COUNT", 1};

// One record per posted sale, return or pick-up.
inline constexpr TextField APR_CUSTOMER{"APR_CUSTOMER", 1, 6};
inline constexpr TextField APR_CUSTOMER_2{"APR_CUSTOMER_2", 7, 6};
inline constexpr TextField APR_DIVISION{"APR_DIVISION", 13, 2};
inline constexpr TextField APR_PROFIT_CENTER{"APR_PROFIT_CENTER", 15, 2};
inline constexpr TextField APR_INVOICE_NO{"APR_INVOICE_NO", 17, 6};
inline constexpr TextField APR_NAME{"APR_NAME", 23, 35};
inline constexpr TextField APR_DATE{"APR_DATE", 58, 6};
inline constexpr TextField APR_REP{"APR_REP", 64, 3};
inline constexpr DoubleField APR_TOTAL{"APR_TOTAL", 67};
inline constexpr SingleField APR_STATE_TAX{"APR_STATE_TAX", 75};
inline constexpr SingleField APR_CITY_TAX{"APR_CITY_TAX", 79};
inline constexpr DoubleField APR_COST{"APR_COST", 83};
inline constexpr DoubleField APR_COMMISSION{"APR_COMMISSION", 91};
inline constexpr DoubleField APR_SPARE{"APR_SPARE", 99};

inline constexpr FieldSpec kCountFields[] = {ARPROF_COUNT};
inline constexpr FieldSpec kRecordFields[] = {APR_CUSTOMER,  APR_CUSTOMER_2, APR_DIVISION,   APR_PROFIT_CENTER,
                                              APR_INVOICE_NO, APR_NAME,      APR_DATE,       APR_REP,
                                              APR_TOTAL,      APR_STATE_TAX, APR_CITY_TAX,   APR_COST,
                                              APR_COMMISSION, APR_SPARE};
inline constexpr RecordLayout kCount{"ARPROF count record", kRecordLength, kCountFields};
inline constexpr RecordLayout kRecord{"ARPROF record", kRecordLength, kRecordFields};

}  // namespace arprof

}  // namespace orv
