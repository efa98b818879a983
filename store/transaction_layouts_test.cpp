/*
 * Checks the byte positions of the PSBDY, PSHDR and serial records by laying raw bytes at known
 * offsets and reading them back through the named fields. Positions are counted from 1, as in the
 * layouts themselves. Later tests cover the rules built on those fields: the sign of a transaction
 * type, tender codes, invoice numbers, clerk passwords and the extent of a transaction. Each test
 * builds its own records in memory, so no file is opened and the tests can run in any order.
 */
#include "store/transaction_layouts.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "shared/basic/formula.h"
#include "store/transaction_walk.h"
#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

using test::le16;
using test::le32;
using test::le_double;
using test::le_single;
using test::RawRecord;

// The records of one file share a single length, so a layout of another length, or a field
// reaching past the end, would read or write outside its own record. The name is added to each
// check because the loop would otherwise not tell which layout failed.
TEST(TransactionLayouts, EveryLayoutFitsIts128ByteRecord) {
  for (const RecordLayout* l : {&psbdy::kControl, &psbdy::kHeader, &psbdy::kExpenseHeader,
                                &psbdy::kItem, &psbdy::kPayment, &pshdr::kControl,
                                &pshdr::kDetail}) {
    EXPECT_EQ(l->length, 128) << l->name;
    EXPECT_TRUE(fields_fit(*l)) << l->name;
  }
}

// Pins the bytes that no field covers. Giving one of them a name, moving a field or changing its
// width alters a range here, so such a change has to be made knowingly in both places.
TEST(TransactionLayouts, UnnamedBytesAreTheSalesProgramsOwn) {
  // Writes the ranges as "first-last " with both ends included and a blank after each, so a single
  // byte such as the first of a payment comes out as "1-1 ".
  auto ranges = [](const RecordLayout& l) {
    std::string out;
    for (ByteRange r : unnamed_ranges(l))
      out += std::to_string(r.first) + "-" + std::to_string(r.last) + " ";
    return out;
  };
  // The gaps follow from the fields around them: the customer ends at 79, the one-byte alternate
  // flag stands at 82, the link takes 86-89 and the time 90-97, which leaves 80-81, 83-85 and
  // 98-128.
  EXPECT_EQ(ranges(psbdy::kHeader), "80-81 83-85 98-128 ");
  EXPECT_EQ(ranges(psbdy::kItem), "81-89 95-128 ");
  EXPECT_EQ(ranges(psbdy::kPayment), "1-1 69-128 ");
  EXPECT_EQ(ranges(pshdr::kDetail), "1-3 10-15 106-107 122-122 127-128 ");
  EXPECT_EQ(ranges(psbdy::kControl), "8-128 ");
}

TEST(TransactionLayouts, HeaderBuiltByHandReadsFieldByField) {
  // The filler is a letter rather than a blank or zero, so a field read one byte too far left,
  // right or wide picks up a "z" or a wrong number instead of passing by luck.
  RawRecord raw(128, 'z');
  raw.put(1, "H")
      .put(2, std::string("\x41\x00\x42\x00\x90\x91\x92\x93\x47\x00\x48\x00", 12))
      .put(14, "01").put(16, "S").put(17, "R07")
      .put(20, le_single(7.5f)).put(24, "001234").put(30, "940131")
      .put(36, le_single(10.0f)).put(40, "Y").put(41, le_single(2.25f)).put(45, "N")
      .put(46, "EXTRA   ").put(54, le_single(6.0f)).put(58, "I   ")
      .put(62, le16(3)).put(64, le16(2)).put(66, "N").put(67, "Q").put(68, "Y")
      .put(69, le16(4)).put(71, "PC").put(73, "Y").put(74, "CUST01")
      .put(82, "Y").put(86, le32(70000)).put(90, "13:05:22");
  const dos::Record h = raw.record();
  using namespace psbdy;
  EXPECT_EQ(RECORD_KIND.get(h), "H");
  // The length 12 is given because the form holds zero bytes. Built from the bare literal, the
  // string would end at the first of them, after one character.
  EXPECT_EQ(HDR_CLERK_PASSWORD.get(h), std::string("\x41\x00\x42\x00\x90\x91\x92\x93\x47\x00\x48\x00", 12));
  EXPECT_EQ(HDR_DIVISION.get(h), "01");
  EXPECT_EQ(HDR_TRANS_TYPE.get(h), "S");
  EXPECT_EQ(HDR_SALESREP.get(h), "R07");
  // The rates and amounts in this header, such as 7.5 and 2.25, have exact binary forms, so plain
  // equality is enough for the singles.
  EXPECT_EQ(HDR_STATE_TAX_RATE.get(h), 7.5f);
  EXPECT_EQ(HDR_INVOICE_NO.get(h), "001234");
  EXPECT_EQ(HDR_DATE.get(h), "940131");
  EXPECT_EQ(HDR_DISCOUNT.get(h), 10.0f);
  EXPECT_EQ(HDR_DISCOUNT_IS_PCT.get(h), "Y");
  EXPECT_EQ(HDR_RESTOCK.get(h), 2.25f);
  EXPECT_EQ(HDR_RESTOCK_IS_PCT.get(h), "N");
  EXPECT_EQ(HDR_STATE_TAX_STATUS.get(h), "EXTRA   ");
  EXPECT_EQ(HDR_CITY_TAX_RATE.get(h), 6.0f);
  EXPECT_EQ(HDR_CITY_TAX_STATUS.get(h), "I   ");
  EXPECT_EQ(HDR_ITEM_COUNT.get(h), 3);
  EXPECT_EQ(HDR_PAYMENT_COUNT.get(h), 2);
  EXPECT_EQ(HDR_POSTED.get(h), "N");
  EXPECT_EQ(HDR_FLAG_67.get(h), "Q");
  EXPECT_EQ(HDR_OUTSTANDING.get(h), "Y");
  EXPECT_EQ(HDR_PSHDR_REC.get(h), 4);
  EXPECT_EQ(HDR_PROFIT_CENTER.get(h), "PC");
  EXPECT_EQ(HDR_POST_LINKED_FLAG.get(h), "Y");
  EXPECT_EQ(HDR_CUSTOMER.get(h), "CUST01");
  // The expense account lies over the same bytes as two other fields: the flag "Y" at 73 and the
  // first five characters of the customer "CUST01" at 74-78. Together they read "YCUST0", which
  // proves the overlap.
  EXPECT_EQ(HDR_EXPENSE_ACCOUNT.get(h), "YCUST0");
  EXPECT_EQ(HDR_ALTERNATE.get(h), "Y");
  // 70000 does not fit in 16 bits. A field reading just the low two bytes would give 4464, so this
  // value shows that the full four bytes are used.
  EXPECT_EQ(HDR_LINK.get(h), 70000);
  EXPECT_EQ(HDR_TIME.get(h), "13:05:22");
  // Compares addresses, not contents: for type "S" the function must hand back the ordinary header
  // layout itself.
  EXPECT_EQ(&header_layout(h), &kHeader);
}

TEST(TransactionLayouts, ItemAndPaymentBuiltByHandReadFieldByField) {
  RawRecord item(128, 'z');
  item.put(1, "B").put(2, "NON         ").put(14, std::string(35, 'd'))
      .put(49, le_single(-2.0f)).put(53, le_double(19.99)).put(61, le_single(15.0f))
      .put(65, "R01").put(68, le_double(7.125)).put(76, "E").put(77, "EA")
      .put(79, le16(321)).put(90, le_single(1.5f)).put(94, "Y");
  const dos::Record i = item.record();
  using namespace psbdy;
  // The product field is 12 characters wide and keeps its trailing blanks, so the constant must be
  // padded to the same width to compare equal.
  EXPECT_EQ(ITEM_PRODUCT.get(i), kNonStockProduct);
  EXPECT_EQ(ITEM_DESCRIPTION.get(i), std::string(35, 'd'));
  EXPECT_EQ(ITEM_QTY.get(i), -2.0f);
  // 19.99 has no exact binary form, yet equality holds because the same double is stored in eight
  // bytes and read back. Through a single it would come back changed.
  EXPECT_EQ(ITEM_PRICE.get(i), 19.99);
  EXPECT_EQ(ITEM_DISC_PCT.get(i), 15.0f);
  EXPECT_EQ(ITEM_PRODUCT_LINE.get(i), "R01");
  EXPECT_EQ(ITEM_UNIT_COST.get(i), 7.125);
  EXPECT_EQ(ITEM_STATE_TAX_FLAG.get(i), "E");
  EXPECT_EQ(ITEM_UOM.get(i), "EA");
  EXPECT_EQ(ITEM_INVENT_REC.get(i), 321);
  EXPECT_EQ(ITEM_MULTIPLIER.get(i), 1.5f);
  EXPECT_EQ(ITEM_SHOW_MULTIPLIER.get(i), "Y");

  RawRecord pay(128, 'z');
  pay.put(2, "4").put(3, "4500123412341234").put(19, le_double(25.5))
      .put(27, le_single(3.5f)).put(31, le_double(4.5)).put(39, "0996            ")
      .put(55, "AUTH99        ");
  const dos::Record p = pay.record();
  // The tender is stored as the character "4" and comes back as the number 4.
  EXPECT_EQ(pay_tender(p), 4);
  EXPECT_EQ(PAY_REFERENCE.get(p), "4500123412341234");
  EXPECT_EQ(PAY_AMOUNT.get(p), 25.5);
  EXPECT_EQ(PAY_DISC_PCT.get(p), 3.5f);
  EXPECT_EQ(PAY_CHANGE.get(p), 4.5);
  EXPECT_EQ(PAY_EXPIRY.get(p), "0996            ");
  EXPECT_EQ(PAY_AUTH_NO.get(p), "AUTH99        ");
}

TEST(TransactionLayouts, ControlAndCashCustomerRecordsBuiltByHand) {
  // The counts take bytes 1-4 and 5-6 and the flag byte 7, which agrees with the unnamed range
  // "8-128 " expected of this layout above. 123456 again needs more than 16 bits.
  const dos::Record c = (RawRecord(128).put(1, le32(123456)).put(5, le16(7)).put(7, "X")).record();
  EXPECT_EQ(psbdy::BODY_RECORD_COUNT.get(c), 123456);
  EXPECT_EQ(psbdy::POSTED_LAYAWAY_COUNT.get(c), 7);
  EXPECT_EQ(psbdy::BODY_CONTROL_FLAG.get(c), "X");

  RawRecord raw(128, 'z');
  raw.put(1, le16(9)).put(4, "000042").put(16, std::string(23, 'n')).put(39, std::string(24, 'a'))
      .put(63, std::string(29, 'b')).put(92, "(555) 123-4567").put(108, "REF001")
      .put(114, "Exempt  ").put(123, le32(17));
  const dos::Record d = raw.record();
  using namespace pshdr;
  // The count belongs to the control record, but bytes 1-2 are unnamed in the detail layout, so
  // one raw record can serve both checks without the fields colliding.
  EXPECT_EQ(PSHDR_COUNT.get(d), 9);
  EXPECT_EQ(PSHDR_INVOICE_NO.get(d), "000042");
  EXPECT_EQ(PSHDR_NAME.get(d), std::string(23, 'n'));
  EXPECT_EQ(PSHDR_ADDRESS1.get(d), std::string(24, 'a'));
  EXPECT_EQ(PSHDR_ADDRESS2.get(d), std::string(29, 'b'));
  EXPECT_EQ(PSHDR_PHONE.get(d), "(555) 123-4567");
  EXPECT_EQ(PSHDR_CUSTOMER_REF.get(d), "REF001");
  EXPECT_EQ(PSHDR_TAX_STATUS.get(d), "Exempt  ");
  EXPECT_EQ(PSHDR_BODY_REC.get(d), 17);
}

// Serial records are 80 bytes long, unlike the 128 of the transaction files, so they are left out
// of the common length test and checked here.
TEST(TransactionLayouts, SerialRecordBuiltByHandReadsFieldByField) {
  RawRecord raw(80, 'z');
  raw.put(1, "SHIRT       ").put(15, std::string(16, 'r')).put(31, std::string(16, 'c')).put(47, "C00001")
      .put(53, "  1042").put(59, "  2042").put(65, le_single(2.5f)).put(69, le_single(-1.0f))
      .put(73, le16(13)).put(75, test::le32(7));
  const dos::Record r = raw.record();
  using namespace inserial;
  EXPECT_EQ(kSerial.length, 80);
  EXPECT_TRUE(fields_fit(kSerial));
  EXPECT_EQ(SERIAL_PRODUCT.get(r), "SHIRT       ");
  EXPECT_EQ(SERIAL_ROW_LABEL.get(r), std::string(16, 'r'));
  EXPECT_EQ(SERIAL_COLUMN_LABEL.get(r), std::string(16, 'c'));
  EXPECT_EQ(SERIAL_CUSTOMER.get(r), "C00001");
  EXPECT_EQ(SERIAL_INVOICE_NO.get(r), "  1042");
  EXPECT_EQ(SERIAL_SECOND_DOCUMENT.get(r), "  2042");
  EXPECT_EQ(SERIAL_QTY_A.get(r), 2.5f);
  EXPECT_EQ(SERIAL_QTY_B.get(r), -1.0f);
  EXPECT_EQ(SERIAL_KIND.get(r), 13);
  EXPECT_EQ(SERIAL_NEXT.get(r), 7);
  // One unnamed range means that bytes 13-14, which the checks above do not read, also belong to a
  // field of the layout.
  EXPECT_EQ(unnamed_ranges(kSerial).size(), 1u);  // bytes 79-80
}

// The type "X" is what makes header_layout choose the expense layout, so it has to be set on the
// record before the layout is asked for. The account is then read as raw text from byte 73,
// independently of the field that wrote it.
TEST(TransactionLayouts, ExpenseHeaderCarriesItsAccountOverBytes73To78) {
  dos::Record h = blank_record(psbdy::kHeader);
  psbdy::HDR_TRANS_TYPE.set(h, "X");
  psbdy::HDR_EXPENSE_ACCOUNT.set(h, "510000");
  EXPECT_EQ(h.text(73, 6), "510000");
  EXPECT_EQ(&psbdy::header_layout(h), &psbdy::kExpenseHeader);
}

// Guards the unnamed bytes: a writer that rebuilt the whole record would lose data it has no name
// for. The filler 0x7f is neither blank nor zero, so clearing any neighbour would show.
TEST(TransactionLayouts, AWriterReplacesOnlyItsOwnBytes) {
  RawRecord raw(128, '\x7f');
  dos::Record h = raw.record();
  psbdy::HDR_POSTED.set(h, "Y");
  std::string expected = raw.bytes();
  // Index 65 is byte 66, since the string counts from 0 and the fields from 1.
  expected[65] = 'Y';
  EXPECT_EQ(h.bytes(), expected);
}

// R, C and X count negative. The blank stands for a record without a type and must give 1, so that
// its amounts are not dropped or turned round.
TEST(TransactionTypes, SignOfEachType) {
  const struct { char type; int sign; } cases[] = {
      {'S', 1}, {'R', -1}, {'L', 1}, {'D', 1}, {'P', 1}, {'C', -1}, {'G', 1}, {'X', -1}, {' ', 1}};
  for (auto c : cases) EXPECT_EQ(TYPE_SIGN(c.type), c.sign) << c.type;
}

TEST(TransactionTypes, TenderCodesFollowTheCardsSetUp) {
  // The argument is the number of cards set up, and the codes of the other tenders come after the
  // cards: with two cards the gift certificate is 5 and the credit note 6.
  EXPECT_EQ(TENDER_CODE::gift_certificate(2), 5);
  EXPECT_EQ(TENDER_CODE::credit_note(2), 6);
  EXPECT_EQ(TENDER_CODE::coupon(5), 10);
  dos::Record p = blank_record(psbdy::kPayment);
  for (int code = 0; code <= 9; ++code) {
    psbdy::set_pay_tender(p, code);
    EXPECT_EQ(psbdy::pay_tender(p), code);
  }
  // The field holds one character, so 10 has no stored form and must be refused rather than cut to
  // a digit that means another tender.
  EXPECT_THROW(psbdy::set_pay_tender(p, 10), dos::Error);
  // A character that is not a digit reads as 0, the same as a stored code 0; a reader cannot tell
  // the two apart from the number alone.
  psbdy::PAY_TENDER.set(p, "*");
  EXPECT_EQ(psbdy::pay_tender(p), 0);
}

TEST(TransactionTypes, InvoiceNumberFormAndVoid) {
  // The form is six characters wide: a short number is moved right with blanks before it, and a
  // long one keeps its last six, so "1234567" loses its leading 1.
  EXPECT_EQ(invoice_number_form("42"), "    42");
  EXPECT_EQ(invoice_number_form("1234567"), "234567");
  dos::Record h = blank_record(psbdy::kHeader);
  psbdy::HDR_INVOICE_NO.set(h, "*VOID*");
  EXPECT_TRUE(is_void(h));
}

TEST(TransactionTypes, TheClerkIsFoundByTheFirstSixPlainCharacters) {
  const std::string key = "ORVS";
  // The two passwords differ from the seventh character on and still count as one clerk; the next
  // pair differs in the sixth and does not.
  EXPECT_TRUE(same_clerk(scramble_password("SMITH1AB", key), scramble_password("SMITH1ZZ", key), key));
  EXPECT_FALSE(same_clerk(scramble_password("SMITH1", key), scramble_password("SMITH2", key), key));
  // A stored form that does not decode (a middle byte below its key
  // character, a form cut short) matches no clerk, itself included.
  for (const std::string& damaged : {std::string(12, '\0'), std::string("SHORT")}) {
    EXPECT_FALSE(same_clerk(damaged, scramble_password("A", key), key));
    EXPECT_FALSE(same_clerk(scramble_password("A", key), damaged, key));
    EXPECT_FALSE(same_clerk(damaged, damaged, key));
  }
}

TEST(TransactionExtent, CountsAreHeldToTheirRangesAndTheFile) {
  // Each row gives the stored counts, the header's record, the last data record and the counts
  // expected. Items are served first: with header 2 and last record 6 there is room for 4, so 10
  // items become 4 and the payments get 0. With last record 5 the room is 3, so 1 item leaves
  // space for 2 of the 5 payments.
  const struct { int items, payments, header, last, want_items, want_payments; } cases[] = {
      {3, 2, 2, 100, 3, 2},     // ordinary
      {0, 0, 2, 100, 0, 0},     // next header follows at once
      {-1, 0, 2, 100, 0, 0},    // negative item count
      {5000, 9, 2, 100000, 999, 5},
      {2, -7, 2, 100, 2, 0},
      {10, 5, 2, 6, 4, 0},      // cut to the records the file holds
      {1, 5, 2, 5, 1, 2},
      {4, 4, 9, 9, 0, 0},       // the header is the last record
  };
  for (auto c : cases) {
    dos::Record h = blank_record(psbdy::kHeader);
    psbdy::HDR_ITEM_COUNT.set(h, static_cast<int16_t>(c.items));
    psbdy::HDR_PAYMENT_COUNT.set(h, static_cast<int16_t>(c.payments));
    const TransactionExtent t = transaction_extent(h, c.header, c.last);
    EXPECT_EQ(t.item_count, c.want_items) << c.items << "/" << c.payments << " at " << c.header;
    EXPECT_EQ(t.payment_count, c.want_payments) << c.items << "/" << c.payments;
    // This is what lets the walk end: even with both counts cut to 0 the next record lies past the
    // header.
    EXPECT_GT(t.next_record(), c.header);
  }
}

}  // namespace
}  // namespace orv
