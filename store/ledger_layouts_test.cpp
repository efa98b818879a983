/*
 * Pins the ledger record layouts to absolute byte positions. Each hand-built test writes known
 * values into a raw record with 1-based put calls, then reads them back through the field
 * constants, so a wrong offset or width in a layout shows up as a mismatch. Most records start out
 * filled with 'z', which makes a field that reaches into bytes nobody wrote return visible junk
 * instead of blanks. Indexed fields are read at their first and last elements, and some one past
 * the end, where the read has to throw.
 */
#include "store/ledger_layouts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/dos_error.h"
#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

using test::le16;
using test::le32;
using test::le_double;
using test::le_single;
using test::RawRecord;

TEST(LedgerLayouts, EveryLayoutFitsItsRecordLength) {
  // The lengths are written out again here as plain numbers, so changing a layout's length without
  // meaning to fails the test.
  const struct { const RecordLayout* layout; int length; } cases[] = {
      {&glaccts::kAccount, 253},       {&glspacct::kCount, 17}, {&glspacct::kSpecialAccount, 17},
      {&glspacct::kRule, 17},          {&arcusts::kHeader, 350}, {&arcusts::kCustomer, 350},
      {&invent::kProduct, 256},        {&arsalrep::kCount, 64}, {&arsalrep::kRep, 64}};
  for (auto c : cases) {
    EXPECT_EQ(c.layout->length, c.length) << c.layout->name;
    EXPECT_TRUE(fields_fit(*c.layout)) << c.layout->name;
  }
  // The budget cells fill the account record to its last byte; the rep
  // record's tiers fill it to byte 64.
  EXPECT_TRUE(unnamed_ranges(glaccts::kAccount).back().last < 50);
  // Four tiers of 8 bytes from byte 33 end at 33 + 32 - 1 = 64, so no range is left over.
  EXPECT_TRUE(unnamed_ranges(arsalrep::kRep).empty());
}

// A budget cell takes 6 bytes: a 4-byte division key, then a 2-byte record number. Cell n starts
// at 50 + 6 * (n - 1), so cell 34 starts at 248 and its record number takes bytes 252-253, the end
// of the record.
TEST(LedgerLayouts, AccountBuiltByHandReadsFieldByField) {
  RawRecord raw(253, 'z');
  raw.put(1, "101000").put(7, std::string(30, 'n')).put(37, "R").put(41, "I")
      .put(50, "01AA").put(54, le16(12)).put(50 + 33 * 6, "09ZZ").put(54 + 33 * 6, le16(-1));
  const dos::Record a = raw.record();
  using namespace glaccts;
  EXPECT_EQ(ACCOUNT_NO.get(a), "101000");
  EXPECT_EQ(ACCOUNT_NAME.get(a), std::string(30, 'n'));
  EXPECT_EQ(POSTING_TYPE.get(a), "R");
  EXPECT_EQ(YEAR_END_CLASS.get(a), "I");
  EXPECT_EQ(DIVISION_KEY.get(a, 1), "01AA");
  EXPECT_EQ(BUDGET_RECORD_NO.get(a, 1), 12);
  EXPECT_EQ(DIVISION_KEY.get(a, 34), "09ZZ");
  EXPECT_EQ(BUDGET_RECORD_NO.get(a, 34), -1);
  EXPECT_TRUE(budget_cell_in_use(a, 1));
  EXPECT_FALSE(budget_cell_in_use(a, 34));  // record number not above 0
  // Cell 35 would start at byte 254, past the 253-byte record, so the index has to be refused
  // rather than read.
  EXPECT_THROW(DIVISION_KEY.get(a, 35), dos::Error);
}

// The three 17-byte layouts give the same leading bytes different meanings: byte 1 is the flag of
// a special account, the start of a rule's pattern, or the low byte of the count. Nothing in these
// reads tells the kinds apart; the caller has to pick the right layout.
TEST(LedgerLayouts, SpecialAccountAndRuleBuiltByHand) {
  const dos::Record s = (RawRecord(17).put(1, "@").put(2, "102000")).record();
  EXPECT_EQ(glspacct::SPECIAL_ACCOUNT_FLAG.get(s), "@");
  EXPECT_EQ(glspacct::SPECIAL_ACCOUNT.get(s), "102000");
  const dos::Record r =
      (RawRecord(17).put(1, "A?C").put(4, "400000").put(10, "500000").put(16, "P1")).record();
  EXPECT_EQ(glspacct::PRODUCT_LINE_PATTERN.get(r), "A?C");
  EXPECT_EQ(glspacct::DIST_SALES_ACCOUNT.get(r), "400000");
  EXPECT_EQ(glspacct::DIST_COST_ACCOUNT.get(r), "500000");
  EXPECT_EQ(glspacct::DIST_PROFIT_CENTER.get(r), "P1");
  EXPECT_EQ(glspacct::DISTRIBUTION_COUNT.get((RawRecord(17).put(1, le16(3))).record()), 3);
}

TEST(LedgerLayouts, CustomerBuiltByHandReadsFieldByField) {
  RawRecord raw(350, 'z');
  // The puts need not follow byte order. The three 2-byte history pointers at 314, 316 and 318 end
  // at byte 319, directly before the fax number at 320.
  raw.put(1, "C00001").put(7, "B00001").put(13, std::string(30, 'n')).put(43, std::string(30, '1'))
      .put(73, std::string(30, '2')).put(103, std::string(30, '3')).put(133, "K1A 0B1       ")
      .put(147, "(555) 123-4567").put(320, "(555) 765-4321").put(209, "Exempt  ")
      .put(217, "Included").put(230, "U").put(294, le_double(-12.5)).put(306, le16(44))
      .put(314, le16(1)).put(316, le16(2)).put(318, le16(3));
  const dos::Record c = raw.record();
  using namespace arcusts;
  EXPECT_EQ(CUSTOMER_CODE.get(c), "C00001");
  EXPECT_EQ(BILL_TO_CODE.get(c), "B00001");
  EXPECT_EQ(CUSTOMER_NAME.get(c), std::string(30, 'n'));
  EXPECT_EQ(CUSTOMER_ADDRESS_1.get(c), std::string(30, '1'));
  EXPECT_EQ(CUSTOMER_ADDRESS_2.get(c), std::string(30, '2'));
  EXPECT_EQ(CUSTOMER_ADDRESS_3.get(c), std::string(30, '3'));
  // Text comes back at its full stored width, trailing blanks included, so code comparing such
  // fields has to allow for the padding.
  EXPECT_EQ(CUSTOMER_POSTAL_CODE.get(c), "K1A 0B1       ");
  EXPECT_EQ(CUSTOMER_PHONE.get(c), "(555) 123-4567");
  EXPECT_EQ(CUSTOMER_FAX.get(c), "(555) 765-4321");
  EXPECT_EQ(CUST_STATE_TAX_STATUS.get(c), "Exempt  ");
  EXPECT_EQ(CUST_CITY_TAX_STATUS.get(c), "Included");
  EXPECT_EQ(CURRENCY_CODE.get(c), "U");
  // -12.5 has an exact binary form, so comparing doubles for equality holds here.
  EXPECT_EQ(ACCOUNT_BALANCE.get(c), -12.5);
  EXPECT_EQ(ARBKET_HEAD.get(c), 44);
  EXPECT_EQ(SALES_HISTORY_POINTERS.get(c, 1), 1);
  EXPECT_EQ(SALES_HISTORY_POINTERS.get(c, 2), 2);
  EXPECT_EQ(SALES_HISTORY_POINTERS.get(c, 3), 3);
  // The header has the customer record's length but its own layout: bytes 1-4 hold two counts
  // where a customer record has its code.
  const dos::Record h =
      (RawRecord(350).put(1, le16(5)).put(3, le16(6)).put(15, "GST1234567")).record();
  EXPECT_EQ(CUSTOMER_COUNT.get(h), 5);
  EXPECT_EQ(ARCUSTS_SECOND_COUNT.get(h), 6);
  EXPECT_EQ(STORE_GST_NUMBER.get(h), "GST1234567");
}

TEST(LedgerLayouts, ProductBuiltByHandReadsFieldByField) {
  RawRecord raw(256, 'z');
  raw.put(1, "WIDGET-00001").put(13, "01").put(15, std::string(35, 'd')).put(50, "HW1")
      .put(53, "EA").put(59, "WIDGET-00002").put(127, "BIN-A-01").put(135, "VEND01")
      .put(173, "I").put(216, le_double(0.5)).put(224, le16(7)).put(226, le16(8))
      .put(228, le16(9)).put(251, le32(123));
  const dos::Record p = raw.record();
  using namespace invent;
  EXPECT_EQ(PRODUCT_CODE.get(p), "WIDGET-00001");
  EXPECT_EQ(PRODUCT_DIVISION.get(p), "01");
  EXPECT_EQ(PRODUCT_DESCRIPTION.get(p), std::string(35, 'd'));
  EXPECT_EQ(PRODUCT_LINE.get(p), "HW1");
  EXPECT_EQ(UNIT_OF_MEASURE.get(p), "EA");
  EXPECT_EQ(SUBSTITUTE_CODE.get(p), "WIDGET-00002");
  EXPECT_EQ(BIN_LOCATION.get(p), "BIN-A-01");
  EXPECT_EQ(VENDOR_CODE.get(p), "VEND01");
  EXPECT_EQ(PRODUCT_TAX_CODE.get(p), "I");
  EXPECT_EQ(UNIT_FACTOR.get(p), 0.5);
  // The field returns the stored 0.5 as it is; only the unit_factor function applies the lower
  // bound.
  EXPECT_EQ(unit_factor(p), 1.0);  // below 1 counts as 1
  // Elements 1 and 3 together fix both the start and the 2-byte step: 224 + 2 * 2 = 228, where the
  // 9 was put.
  EXPECT_EQ(SALES_HISTORY_POINTERS.get(p, 1), 7);
  EXPECT_EQ(SALES_HISTORY_POINTERS.get(p, 3), 9);
  EXPECT_EQ(SERIAL_CHAIN_HEAD.get(p), 123);
}

// The unit factor is the larger of the stored value and 1, also when the
// stored bytes are no number at all.
TEST(LedgerLayouts, TheUnitFactorIsAtLeastOne) {
  // A NaN compares false with every number, so whether a larger-of-two gives 1 depends on how the
  // comparison is written. Both signs of NaN are tried, next to values below, at and above the
  // bound.
  const struct {
    double stored;
    double factor;
  } cases[] = {{0.5, 1}, {0, 1}, {-3, 1}, {1, 1}, {2.5, 2.5}, {std::nan(""), 1}, {-std::nan(""), 1}};
  for (const auto& c : cases) {
    RawRecord raw(256, ' ');
    raw.put(216, le_double(c.stored));
    EXPECT_EQ(invent::unit_factor(raw.record()), c.factor) << c.stored;
  }
}

TEST(LedgerLayouts, RepresentativeBuiltByHandReadsFieldByField) {
  RawRecord raw(64, 'z');
  raw.put(1, "R01").put(4, std::string(25, 'n')).put(29, "4").put(30, "??1");
  // The loop counts tiers from 0, while the readers below count from 1. Tier 3 is t = 2: its rate
  // 3.0 goes to byte 49 and its limit 30.0 to byte 53.
  for (int t = 0; t < 4; ++t)
    raw.put(33 + 8 * t, le_single(1.0f + static_cast<float>(t)))
        .put(37 + 8 * t, le_single(10.0f * static_cast<float>(t + 1)));
  const dos::Record r = raw.record();
  using namespace arsalrep;
  EXPECT_EQ(REP_CODE.get(r), "R01");
  EXPECT_EQ(REP_NAME.get(r), std::string(25, 'n'));
  EXPECT_EQ(COMMISSION_METHOD.get(r), "4");
  EXPECT_EQ(PRODUCT_LINE_PATTERN.get(r), "??1");
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(commission_rate(r, t), static_cast<float>(t)) << t;
    EXPECT_EQ(commission_limit(r, t), 10.0f * static_cast<float>(t)) << t;
  }
  // A fifth tier would start at byte 65, past the end of the record.
  EXPECT_THROW(commission_rate(r, 5), dos::Error);
}

}  // namespace
}  // namespace orv
