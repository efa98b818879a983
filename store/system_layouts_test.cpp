/*
 * Checks that the record layouts agree with the byte positions of their files. The tests built by
 * hand write values at literal positions into a RawRecord, turn it into a dos::Record and read it
 * back through the named fields. Because the positions are repeated here as plain numbers, a field
 * that moves in the header fails a test instead of moving both sides together. The first test
 * covers record lengths and gaps, and others cover the default settings and the card row mapping.
 * The tests share no state, so their order does not matter.
 */
#include "store/system_layouts.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

using test::le16;
using test::le_double;
using test::le_single;
using test::RawRecord;

TEST(SystemLayouts, EveryLayoutFitsItsRecordLength) {
  const struct { const RecordLayout* layout; int length; } cases[] = {
      {&pscc::kSettings, 80},      {&pscc::kCard, 80},          {&sysparam::kCount, 73},
      {&sysparam::kGeneral6, 73},  {&sysparam::kDivision, 73},  {&syspaswd::kCount, 62},
      {&syspaswd::kClerk, 62},    {&old_pscc::kSettings, 64},
      {&polling::kTransfer, 8}};
  // Both form bases are walked through every record index, so a layout that is right for the
  // receipt but wrong for the invoice still fails.
  for (int base : {sysparam::kReceiptLayoutBase, sysparam::kInvoiceLayoutBase})
    for (int k = 0; k < sysparam::kLayoutRecordCount; ++k) {
      EXPECT_EQ(sysparam::form_layout_record(base, k).length, 73);
      EXPECT_TRUE(fields_fit(sysparam::form_layout_record(base, k)));
    }
  for (auto c : cases) {
    EXPECT_EQ(c.layout->length, c.length) << c.layout->name;
    EXPECT_TRUE(fields_fit(*c.layout)) << c.layout->name;
  }
  // ASSERT rather than EXPECT: the next line indexes element 0, which must not be evaluated on an
  // empty list.
  ASSERT_EQ(unnamed_ranges(pscc::kSettings).size(), 1u);
  EXPECT_EQ(unnamed_ranges(pscc::kSettings)[0].first, 36);  // reserved 36-80
  ASSERT_EQ(unnamed_ranges(pscc::kCard).size(), 1u);
  EXPECT_EQ(unnamed_ranges(pscc::kCard)[0].first, 71);
  // The named fields run without a gap to the one-byte flag at 71, so byte 72 is the first left
  // over.
  EXPECT_EQ(unnamed_ranges(sysparam::kDivision)[0].first, 72);
}

TEST(SystemLayouts, SettingsRecordBuiltByHandReadsFieldByField) {
  // The filler 'z' occurs in no expected value, so a field that starts early, or runs past its
  // bytes into ones not written here, shows up as a mismatch.
  RawRecord raw(80, 'z');
  raw.put(1, "NYYNY").put(6, le16(5)).put(8, le16(27)).put(10, le16(999)).put(12, "2")
      .put(13, "Y").put(14, le16(9600)).put(16, "3").put(17, " 4").put(19, le16(112))
      .put(21, "07").put(23, le16(250)).put(25, "18").put(27, "N").put(28, "3").put(29, "Y")
      .put(30, "102500");
  const dos::Record s = raw.record();
  using namespace pscc;
  EXPECT_EQ(GL_REALTIME.get(s), "N");
  EXPECT_EQ(POST_LINKED_FLAG.get(s), "Y");
  EXPECT_EQ(POLLING_ACTIVE.get(s), "Y");
  EXPECT_EQ(HEAD_OFFICE.get(s), "N");
  EXPECT_EQ(DRAWER_ACTIVE.get(s), "Y");
  EXPECT_EQ(DRAWER_PORT.get(s), 5);
  EXPECT_EQ(DRAWER_CHAR1.get(s), 27);
  EXPECT_EQ(DRAWER_PULSES.get(s), 999);
  EXPECT_EQ(SETTING_12.get(s), "2");
  EXPECT_EQ(AUTO_CARD_AUTH.get(s), "Y");
  EXPECT_EQ(DRAWER_BAUD.get(s), 9600);
  EXPECT_EQ(POLE_MODEL.get(s), "3");
  // Text comes back with its blanks: the port is the two characters " 4" from bytes 17-18, not a
  // trimmed "4".
  EXPECT_EQ(POLE_PORT.get(s), " 4");
  EXPECT_EQ(DRAWER_CHAR2.get(s), 112);
  EXPECT_EQ(STORE_DIVISION.get(s), "07");
  EXPECT_EQ(DRAWER_CHAR3.get(s), 250);
  EXPECT_EQ(POLE_WIDTH.get(s), "18");
  EXPECT_EQ(DRAWER_CASH_ONLY.get(s), "N");
  EXPECT_EQ(SETTING_28.get(s), "3");
  EXPECT_EQ(CHANGE_IN_US.get(s), "Y");
  EXPECT_EQ(CDN_BANK_ACCOUNT.get(s), "102500");
}

TEST(SystemLayouts, NewSettingsRecordHoldsTheDefaults) {
  // The pieces follow byte order without separators: 35 bytes for the named fields, then 45 blanks
  // for bytes 36-80, which makes 80. A new or resized field has to be entered at its own place or
  // everything after it shifts.
  const std::string expected = std::string("YYNNN") + le16(0) + le16(0) + le16(0) + "1N" +
                               le16(0) + "0 0" + le16(0) + "  " + le16(0) + " 0Y1 " +
                               std::string(6, ' ') + std::string(45, ' ');
  // The whole record is compared, so the reserved tail and the zero bytes of the numbers are
  // checked too, not just the named fields.
  EXPECT_EQ(pscc::default_settings().bytes(), expected);
}

TEST(SystemLayouts, CardRecordBuiltByHandAndRowMapping) {
  RawRecord raw(80, 'z');
  // The merchant number begins with two blanks on purpose, as the two set-up checks below depend
  // on them. It is padded to 30 characters and fills bytes 1-30.
  raw.put(1, "  12345" + std::string(23, ' ')).put(31, "1-800-555-0000").put(45, " 3.50")
      .put(50, "110000").put(56, "Y").put(57, "VISA          ");
  const dos::Record c = raw.record();
  using namespace pscc;
  EXPECT_EQ(CARD_MERCHANT_NO.get(c), "  12345" + std::string(23, ' '));
  EXPECT_EQ(CARD_PHONE.get(c), "1-800-555-0000");
  EXPECT_EQ(CARD_DISC_PCT.get(c), " 3.50");
  EXPECT_EQ(CARD_GL_ACCOUNT.get(c), "110000");
  EXPECT_EQ(CARD_EDC.get(c), "Y");
  EXPECT_EQ(CARD_NAME.get(c), "VISA          ");
  // The label is a second, shorter view of the name's bytes: nothing else in the record holds this
  // text, and it yields 7 characters where the name yields 14.
  EXPECT_EQ(CARD_LABEL.get(c), "VISA   ");
  // Set up for GRAX (all 30 characters), not for JEBA and WINQ (first two).
  EXPECT_TRUE(merchant_set_up(c));
  EXPECT_FALSE(merchant_set_up_first_two(c));

  // Rows do not map straight to records: rows 1-13 are expected one record on (13 to 14), rows
  // 14-18 two on (14 to 16), and row 19 goes back to the skipped record 15. The pairs sit on the
  // edges of these runs, where a wrong bound would show.
  const int rows[][2] = {{1, 2}, {13, 14}, {14, 16}, {18, 20}, {19, 15}};
  for (auto r : rows) EXPECT_EQ(record_of_row(r[0]), r[1]) << "row " << r[0];
  EXPECT_THROW(record_of_row(20), dos::Error);
}

TEST(SystemLayouts, DivisionAndGeneralRecordsBuiltByHand) {
  RawRecord raw(73, 'z');
  raw.put(1, "01").put(3, std::string(29, 'n')).put(32, le_single(7.0f)).put(36, le_single(8.5f))
      .put(40, "P1").put(42, std::string(29, 'p')).put(71, "Y");
  const dos::Record d = raw.record();
  using namespace sysparam;
  EXPECT_EQ(DIV_CODE.get(d), "01");
  EXPECT_EQ(DIV_NAME.get(d), std::string(29, 'n'));
  // 7.0 and 8.5 have exact binary forms, so plain equality is enough here.
  EXPECT_EQ(DIV_TAX_RATE_A.get(d), 7.0f);
  EXPECT_EQ(DIV_TAX_RATE_B.get(d), 8.5f);
  EXPECT_EQ(DIV_PROFIT_CENTER.get(d), "P1");
  EXPECT_EQ(PROFIT_CENTER_NAME.get(d), std::string(29, 'p'));
  EXPECT_EQ(PROFIT_CENTER_FLAG.get(d), "Y");
  // One record can serve the three reads because their bytes are apart: 1-2, 36 and 37-42.
  const dos::Record g = (RawRecord(73).put(1, le16(4)).put(36, "Y").put(37, "ABC123")).record();
  EXPECT_EQ(DIVISION_RECORD_COUNT.get(g), 4);
  EXPECT_EQ(SYSPARAM6_FLAG.get(g), "Y");
  EXPECT_EQ(SYSPARAM6_CODE.get(g), "ABC123");
}

TEST(SystemLayouts, FormLayoutRecordsBuiltByHand) {
  using namespace sysparam;
  RawRecord heads(73);
  // Each pass writes a pair of two-byte numbers, k and 100 + k, so element i starts at byte 2i -
  // 1. For k = 14 they land at bytes 53 and 55, which are elements 27 and 28.
  for (int k = 1; k <= 14; ++k) heads.put(4 * k - 3, le16(static_cast<int16_t>(k))).put(4 * k - 1, le16(static_cast<int16_t>(100 + k)));
  const dos::Record h = heads.record();
  EXPECT_EQ(HEAD_POSITIONS_2.get(h, 1), 1);
  EXPECT_EQ(HEAD_POSITIONS_2.get(h, 2), 101);
  EXPECT_EQ(HEAD_POSITIONS_1.get(h, 27), 14);
  EXPECT_EQ(HEAD_POSITIONS_1.get(h, 28), 114);

  RawRecord det(73);
  for (int k = 1; k <= 7; ++k) det.put(2 * k - 1, le16(static_cast<int16_t>(10 * k)));
  det.put(15, le16(19)).put(17, le16(10)).put(19, le16(3));
  // The payment columns follow the three single numbers at 15, 17 and 19: k = 1 goes to byte 21
  // and k = 5 to byte 29, just before the form lines at 31.
  for (int k = 1; k <= 5; ++k) det.put(19 + 2 * k, le16(static_cast<int16_t>(k)));
  det.put(31, le16(42)).put(33, le16(12));
  const dos::Record d = det.record();
  EXPECT_EQ(DETAIL_COLUMNS.get(d, 7), 70);
  EXPECT_EQ(FIRST_DETAIL_LINE.get(d), 19);
  EXPECT_EQ(MAX_DETAIL_LINES.get(d), 10);
  EXPECT_EQ(DETAIL_SEPARATOR.get(d), 3);
  EXPECT_EQ(PAYMENT_COLUMNS.get(d, 1), 1);
  EXPECT_EQ(PAYMENT_COLUMNS.get(d, 5), 5);
  EXPECT_EQ(FORM_LINES.get(d), 42);
  EXPECT_EQ(FORM_CPI.get(d), 12);

  const dos::Record o = (RawRecord(73).put(1, std::string(35, 'h')).put(36, "Y").put(37, "N")
                             .put(38, le16(0)).put(40, le16(0)).put(42, le_double(500.25))
                             .put(50, le16(9)).put(52, le16(2)).put(54, "Y").put(55, "N")).record();
  EXPECT_EQ(HEADER_LINE_4.get(o), std::string(35, 'h'));
  EXPECT_EQ(HEADER_EXPAND_4.get(o), "Y");
  EXPECT_EQ(SIGNATURE_LINE.get(o), "N");
  EXPECT_EQ(AUTO_PRINT_AMOUNT.get(o), 500.25);
  EXPECT_EQ(LINES_BETWEEN_RECEIPTS.get(o), PAPER_CUT_LINES);
  EXPECT_EQ(COPIES.get(o), 2);
  EXPECT_EQ(AUTO_PRINT.get(o), "Y");
  EXPECT_EQ(PRINT_FRENCH.get(o), "N");
  // The receipt names no amount: its bytes 42-49 are left to the blanks.
  EXPECT_EQ(unnamed_ranges(form_layout_record(kReceiptLayoutBase, 8))[0].first, 42);
  EXPECT_EQ(unnamed_ranges(form_layout_record(kInvoiceLayoutBase, 8))[0].first, 56);
  // Addresses are compared, not contents: form_layout_record must hand back the shared header
  // layout itself, and its index k counts from 0.
  EXPECT_EQ(&form_layout_record(kInvoiceLayoutBase, 5), &kHeaderLine1);
}

TEST(SystemLayouts, ClerkRecordBuiltByHand) {
  // The explicit length 12 is needed because the text contains zero bytes; without it the string
  // would end after its first character.
  const std::string stored("\x41\x00\x42\x00\x90\x91\x92\x93\x47\x00\x48\x00", 12);
  const dos::Record c = (RawRecord(62, 'z').put(1, stored).put(13, std::string(25, 'n'))).record();
  EXPECT_EQ(syspaswd::CLERK_PASSWORD.get(c), stored);
  EXPECT_EQ(syspaswd::CLERK_NAME.get(c), std::string(25, 'n'));
  EXPECT_EQ(syspaswd::CLERK_COUNT.get((RawRecord(62).put(1, le16(3))).record()), 3);
}

}  // namespace
}  // namespace orv
