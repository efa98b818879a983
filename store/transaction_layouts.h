// Record layouts of the transaction files: PSBDY (control record, header,
// item and payment records, 128 bytes each) and PSHDR (the cash-customer
// file: control and detail records, 128 bytes each), with the code tables
// TRANSACTION_TYPE and TENDER_CODE and the sign posting applies by type.
// Byte positions count from 1; bytes no field names belong to the sales
// program and are carried unchanged by every writer here.
#pragma once

#include <array>

#include "shared/index/record_layout.h"

namespace orv {

inline constexpr int kTransactionRecordLength = 128;

namespace psbdy {

// Control record (record 1).
inline constexpr LongField BODY_RECORD_COUNT{"BODY_RECORD_COUNT", 1};
inline constexpr Int16Field POSTED_LAYAWAY_COUNT{"POSTED_LAYAWAY_COUNT", 5};
inline constexpr TextField BODY_CONTROL_FLAG{"BODY_CONTROL_FLAG", 7, 1};

// Byte 1 of every data record: "H" header, "B" item.
inline constexpr TextField RECORD_KIND{"RECORD_KIND", 1, 1};
inline constexpr char kHeaderKind = 'H';
inline constexpr char kItemKind = 'B';

// Header record, one per transaction.
inline constexpr BytesField HDR_CLERK_PASSWORD{"HDR_CLERK_PASSWORD", 2, 12};
inline constexpr TextField HDR_DIVISION{"HDR_DIVISION", 14, 2};
inline constexpr TextField HDR_TRANS_TYPE{"HDR_TRANS_TYPE", 16, 1};
inline constexpr TextField HDR_SALESREP{"HDR_SALESREP", 17, 3};
inline constexpr SingleField HDR_STATE_TAX_RATE{"HDR_STATE_TAX_RATE", 20};
inline constexpr TextField HDR_INVOICE_NO{"HDR_INVOICE_NO", 24, 6};
inline constexpr TextField HDR_DATE{"HDR_DATE", 30, 6};
inline constexpr SingleField HDR_DISCOUNT{"HDR_DISCOUNT", 36};
inline constexpr TextField HDR_DISCOUNT_IS_PCT{"HDR_DISCOUNT_IS_PCT", 40, 1};
inline constexpr SingleField HDR_RESTOCK{"HDR_RESTOCK", 41};
inline constexpr TextField HDR_RESTOCK_IS_PCT{"HDR_RESTOCK_IS_PCT", 45, 1};
inline constexpr TextField HDR_STATE_TAX_STATUS{"HDR_STATE_TAX_STATUS", 46, 8};
inline constexpr SingleField HDR_CITY_TAX_RATE{"HDR_CITY_TAX_RATE", 54};
inline constexpr TextField HDR_CITY_TAX_STATUS{"HDR_CITY_TAX_STATUS", 58, 4};
inline constexpr Int16Field HDR_ITEM_COUNT{"HDR_ITEM_COUNT", 62};
inline constexpr Int16Field HDR_PAYMENT_COUNT{"HDR_PAYMENT_COUNT", 64};
inline constexpr TextField HDR_POSTED{"HDR_POSTED", 66, 1};
inline constexpr TextField HDR_FLAG_67{"HDR_FLAG_67", 67, 1};
inline constexpr TextField HDR_OUTSTANDING{"HDR_OUTSTANDING", 68, 1};
inline constexpr Int16Field HDR_PSHDR_REC{"HDR_PSHDR_REC", 69};
inline constexpr TextField HDR_PROFIT_CENTER{"HDR_PROFIT_CENTER", 71, 2};
// Types other than X: the posting link flag and the customer code.
inline constexpr TextField HDR_POST_LINKED_FLAG{"HDR_POST_LINKED_FLAG", 73, 1};
inline constexpr TextField HDR_CUSTOMER{"HDR_CUSTOMER", 74, 6};
// Type X only: the expense account, over bytes 73-78.
inline constexpr TextField HDR_EXPENSE_ACCOUNT{"HDR_EXPENSE_ACCOUNT", 73, 6};
inline constexpr TextField HDR_ALTERNATE{"HDR_ALTERNATE", 82, 1};
inline constexpr LongField HDR_LINK{"HDR_LINK", 86};
inline constexpr TextField HDR_TIME{"HDR_TIME", 90, 8};

inline constexpr std::string_view kCashCustomer = "CASH  ";
inline constexpr std::string_view kVoidInvoice = "*VOID*";

// Item record, HDR_ITEM_COUNT of them directly after the header.
inline constexpr TextField ITEM_PRODUCT{"ITEM_PRODUCT", 2, 12};
inline constexpr TextField ITEM_DESCRIPTION{"ITEM_DESCRIPTION", 14, 35};
inline constexpr SingleField ITEM_QTY{"ITEM_QTY", 49};
inline constexpr DoubleField ITEM_PRICE{"ITEM_PRICE", 53};
inline constexpr SingleField ITEM_DISC_PCT{"ITEM_DISC_PCT", 61};
inline constexpr TextField ITEM_PRODUCT_LINE{"ITEM_PRODUCT_LINE", 65, 3};
inline constexpr DoubleField ITEM_UNIT_COST{"ITEM_UNIT_COST", 68};
inline constexpr TextField ITEM_STATE_TAX_FLAG{"ITEM_STATE_TAX_FLAG", 76, 1};
inline constexpr TextField ITEM_UOM{"ITEM_UOM", 77, 2};
inline constexpr Int16Field ITEM_INVENT_REC{"ITEM_INVENT_REC", 79};
inline constexpr SingleField ITEM_MULTIPLIER{"ITEM_MULTIPLIER", 90};
inline constexpr TextField ITEM_SHOW_MULTIPLIER{"ITEM_SHOW_MULTIPLIER", 94, 1};

inline constexpr std::string_view kNonStockProduct = "NON         ";

// Payment record, HDR_PAYMENT_COUNT of them directly after the items. Byte 1
// is not examined by any reader.
inline constexpr TextField PAY_TENDER{"PAY_TENDER", 2, 1};
inline constexpr TextField PAY_REFERENCE{"PAY_REFERENCE", 3, 16};
inline constexpr DoubleField PAY_AMOUNT{"PAY_AMOUNT", 19};
inline constexpr SingleField PAY_DISC_PCT{"PAY_DISC_PCT", 27};
inline constexpr DoubleField PAY_CHANGE{"PAY_CHANGE", 31};
inline constexpr TextField PAY_EXPIRY{"PAY_EXPIRY", 39, 16};
inline constexpr TextField PAY_AUTH_NO{"PAY_AUTH_NO", 55, 14};

inline constexpr FieldSpec kControlFields[] = {BODY_RECORD_COUNT, POSTED_LAYAWAY_COUNT,
                                               BODY_CONTROL_FLAG};
// The header fields every type shares, before and after bytes 73-79.
inline constexpr std::array<FieldSpec, 22> kHeaderLeadFields = {
    RECORD_KIND,          HDR_CLERK_PASSWORD, HDR_DIVISION,        HDR_TRANS_TYPE,
    HDR_SALESREP,         HDR_STATE_TAX_RATE, HDR_INVOICE_NO,      HDR_DATE,
    HDR_DISCOUNT,         HDR_DISCOUNT_IS_PCT, HDR_RESTOCK,        HDR_RESTOCK_IS_PCT,
    HDR_STATE_TAX_STATUS, HDR_CITY_TAX_RATE,  HDR_CITY_TAX_STATUS, HDR_ITEM_COUNT,
    HDR_PAYMENT_COUNT,    HDR_POSTED,         HDR_FLAG_67,         HDR_OUTSTANDING,
    HDR_PSHDR_REC,        HDR_PROFIT_CENTER};
inline constexpr std::array<FieldSpec, 3> kHeaderTailFields = {HDR_ALTERNATE, HDR_LINK, HDR_TIME};
inline constexpr auto kHeaderFields =
    join_fields(kHeaderLeadFields, std::array<FieldSpec, 2>{HDR_POST_LINKED_FLAG, HDR_CUSTOMER},
                kHeaderTailFields);
// The header of a type X transaction: the expense account in place of the
// link flag and the customer.
inline constexpr auto kExpenseHeaderFields = join_fields(
    kHeaderLeadFields, std::array<FieldSpec, 1>{HDR_EXPENSE_ACCOUNT}, kHeaderTailFields);
inline constexpr FieldSpec kItemFields[] = {
    RECORD_KIND,       ITEM_PRODUCT,   ITEM_DESCRIPTION,    ITEM_QTY,
    ITEM_PRICE,        ITEM_DISC_PCT,  ITEM_PRODUCT_LINE,   ITEM_UNIT_COST,
    ITEM_STATE_TAX_FLAG, ITEM_UOM,     ITEM_INVENT_REC,     ITEM_MULTIPLIER,
    ITEM_SHOW_MULTIPLIER};
inline constexpr FieldSpec kPaymentFields[] = {PAY_TENDER, PAY_REFERENCE, PAY_AMOUNT,
                                               PAY_DISC_PCT, PAY_CHANGE, PAY_EXPIRY,
                                               PAY_AUTH_NO};

inline constexpr RecordLayout kControl{"PSBDY control record", kTransactionRecordLength,
                                       kControlFields};
inline constexpr RecordLayout kHeader{"PSBDY header record", kTransactionRecordLength,
                                      kHeaderFields};
inline constexpr RecordLayout kExpenseHeader{"PSBDY header record (type X)",
                                             kTransactionRecordLength, kExpenseHeaderFields};
inline constexpr RecordLayout kItem{"PSBDY item record", kTransactionRecordLength, kItemFields};
inline constexpr RecordLayout kPayment{"PSBDY payment record", kTransactionRecordLength,
                                       kPaymentFields};

// The layout of a header record by its type.
const RecordLayout& header_layout(const dos::Record& header);

// PAY_TENDER read as BASIC reads the one character: a digit gives its value,
// anything else 0.
inline int pay_tender(const dos::Record& payment) {
  const char c = PAY_TENDER.view(payment)[0];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}
// Stores a tender code as its digit. REQUIRES: 0 <= code <= 9 (the field
// holds one digit), else dos::Error(kIllegalFunctionCall).
void set_pay_tender(dos::Record& payment, int code);

}  // namespace psbdy

namespace pshdr {

inline constexpr Int16Field PSHDR_COUNT{"PSHDR_COUNT", 1};

inline constexpr TextField PSHDR_INVOICE_NO{"PSHDR_INVOICE_NO", 4, 6};
inline constexpr TextField PSHDR_NAME{"PSHDR_NAME", 16, 23};
inline constexpr TextField PSHDR_ADDRESS1{"PSHDR_ADDRESS1", 39, 24};
inline constexpr TextField PSHDR_ADDRESS2{"PSHDR_ADDRESS2", 63, 29};
inline constexpr TextField PSHDR_PHONE{"PSHDR_PHONE", 92, 14};
inline constexpr TextField PSHDR_CUSTOMER_REF{"PSHDR_CUSTOMER_REF", 108, 6};
inline constexpr TextField PSHDR_TAX_STATUS{"PSHDR_TAX_STATUS", 114, 8};
inline constexpr LongField PSHDR_BODY_REC{"PSHDR_BODY_REC", 123};

inline constexpr FieldSpec kControlFields[] = {PSHDR_COUNT};
inline constexpr FieldSpec kDetailFields[] = {PSHDR_INVOICE_NO, PSHDR_NAME,         PSHDR_ADDRESS1,
                                              PSHDR_ADDRESS2,   PSHDR_PHONE,        PSHDR_CUSTOMER_REF,
                                              PSHDR_TAX_STATUS, PSHDR_BODY_REC};
inline constexpr RecordLayout kControl{"PSHDR control record", kTransactionRecordLength,
                                       kControlFields};
inline constexpr RecordLayout kDetail{"PSHDR detail record", kTransactionRecordLength,
                                      kDetailFields};

}  // namespace pshdr

// INSERIAL, the serial and size/colour detail file of the inventory: 80-byte
// records chained per product from the product's SERIAL_CHAIN_HEAD.
namespace inserial {

inline constexpr int kRecordLength = 80;

inline constexpr TextField SERIAL_PRODUCT{"SERIAL_PRODUCT", 1, 12};
inline constexpr BytesField SERIAL_BYTES_13{"SERIAL_BYTES_13", 13, 2};
inline constexpr TextField SERIAL_ROW_LABEL{"SERIAL_ROW_LABEL", 15, 16};
inline constexpr TextField SERIAL_COLUMN_LABEL{"SERIAL_COLUMN_LABEL", 31, 16};
inline constexpr TextField SERIAL_CUSTOMER{"SERIAL_CUSTOMER", 47, 6};
inline constexpr TextField SERIAL_INVOICE_NO{"SERIAL_INVOICE_NO", 53, 6};
inline constexpr TextField SERIAL_SECOND_DOCUMENT{"SERIAL_SECOND_DOCUMENT", 59, 6};
inline constexpr SingleField SERIAL_QTY_A{"SERIAL_QTY_A", 65};
inline constexpr SingleField SERIAL_QTY_B{"SERIAL_QTY_B", 69};
inline constexpr Int16Field SERIAL_KIND{"SERIAL_KIND", 73};
inline constexpr LongField SERIAL_NEXT{"SERIAL_NEXT", 75};  // 0 or less ends the chain

inline constexpr FieldSpec kSerialFields[] = {
    SERIAL_PRODUCT,  SERIAL_BYTES_13,   SERIAL_ROW_LABEL,       SERIAL_COLUMN_LABEL,
    SERIAL_CUSTOMER, SERIAL_INVOICE_NO, SERIAL_SECOND_DOCUMENT, SERIAL_QTY_A,
    SERIAL_QTY_B,    SERIAL_KIND,       SERIAL_NEXT};
inline constexpr RecordLayout kSerial{"INSERIAL detail record", kRecordLength, kSerialFields};

}  // namespace inserial

// TRANSACTION_TYPE: the letter in HDR_TRANS_TYPE. With HDR_ALTERNATE "Y" a
// return is a purchase, a layaway a rental, a pick-up a drop-off and a
// cancellation a rental cancellation.
namespace TRANSACTION_TYPE {
inline constexpr char SALE = 'S';
inline constexpr char RETURN = 'R';
inline constexpr char LAYAWAY = 'L';
inline constexpr char DEPOSIT = 'D';
inline constexpr char PICK_UP = 'P';
inline constexpr char CANCELLATION = 'C';
inline constexpr char GIFT_CERTIFICATE = 'G';
inline constexpr char EXPENSE = 'X';
inline constexpr std::array<char, 8> ALL = {SALE,         RETURN,           LAYAWAY, DEPOSIT,
                                            PICK_UP,      CANCELLATION,     GIFT_CERTIFICATE,
                                            EXPENSE};
}  // namespace TRANSACTION_TYPE

// The sign posting applies to the amounts of a transaction of this type:
// -1 for R, C and X, +1 for every other letter.
inline int TYPE_SIGN(char transaction_type) {
  switch (transaction_type) {
    case TRANSACTION_TYPE::RETURN:
    case TRANSACTION_TYPE::CANCELLATION:
    case TRANSACTION_TYPE::EXPENSE:
      return -1;
    default:
      return 1;
  }
}

// TENDER_CODE: the payment's tender, which is also the index of its label in
// TENDER_TABLE. With n cards set up in the tender file, cards are 3 .. 2 + n.
namespace TENDER_CODE {
inline constexpr int DEPOSIT_APPLIED = 0;
inline constexpr int CASH = 1;
inline constexpr int CHEQUE = 2;
inline constexpr int FIRST_CARD = 3;
constexpr int gift_certificate(int cards) { return 3 + cards; }
constexpr int credit_note(int cards) { return 4 + cards; }
constexpr int coupon(int cards) { return 5 + cards; }
}  // namespace TENDER_CODE

// The form of an invoice number as the look-up compares it: the entry
// right-justified to 6 characters (its last 6 kept when longer).
std::string invoice_number_form(std::string_view entry);
// A header whose invoice number is "*VOID*" is a voided transaction.
bool is_void(const dos::Record& header);

// The clerk of a transaction: two stored passwords (HDR_CLERK_PASSWORD, a
// clerk record's CLERK_PASSWORD) name the same clerk when their first 6
// plain characters agree. A stored form that does not decode names no clerk:
// the answer is "not the same" (decoding it for display still fails with
// FNUNSCR's error).
bool same_clerk(std::string_view stored_a, std::string_view stored_b, std::string_view key);

}  // namespace orv
