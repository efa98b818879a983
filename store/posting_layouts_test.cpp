/*
 * Pins the posting files' layouts to their bytes, in both directions. The budget test places raw
 * bytes and reads them through period_cell, then writes one cell and compares the whole record
 * around it. The last test sets fields on blank records and looks at the raw bytes. Field
 * positions count from 1 but substr counts from 0, so the offsets there are one lower than in the
 * layouts.
 */
#include "store/posting_layouts.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

using test::le16;
using test::le32;
using test::le_double;
using test::le_single;
using test::RawRecord;

TEST(PostingLayouts, EveryLayoutFitsItsRecordLength) {
  const struct {
    const RecordLayout* layout;
    int length;
  } cases[] = {{&glbket::kHeader, 160}, {&glbket::kEntry, 160},   {&glbudget::kBudget, 800},
               {&arbket::kCount, 103},  {&arbket::kItem, 103},    {&arsale::kCount, 220},
               {&arsale::kCustomer, 220}, {&insa::kCount, 400},   {&insa::kProduct, 400},
               {&arprof::kCount, 106},  {&arprof::kRecord, 106}};
  for (auto c : cases) {
    EXPECT_EQ(c.layout->length, c.length) << c.layout->name;
    EXPECT_TRUE(fields_fit(*c.layout)) << c.layout->name;
  }
  // The entry names every byte up to its link; an item, a customer's sales
  // and a commission record every byte.
  EXPECT_EQ(unnamed_ranges(glbket::kEntry).size(), 1u);
  // The link is 4 bytes from 151, so bytes 155-160 are the only ones without a name.
  EXPECT_EQ(unnamed_ranges(glbket::kEntry)[0].first, 155);
  EXPECT_TRUE(unnamed_ranges(arbket::kItem).empty());
  EXPECT_TRUE(unnamed_ranges(arsale::kCustomer).empty());
  EXPECT_TRUE(unnamed_ranges(arprof::kRecord).empty());
  // Block 4 has 12 doubles from byte 303 and ends at 398, which leaves the last two bytes unnamed.
  EXPECT_EQ(unnamed_ranges(insa::kProduct).back().first, 399);
}

// Last year's cells are 16 bytes from byte 19, the current years' 24 bytes
// from byte 211 with 8 bytes before the balance that stay as they are.
TEST(PostingLayouts, BudgetCellsOfEachYear) {
  RawRecord raw(800, 'k');
  raw.put(19, le_double(1.5)).put(27, le32(2)).put(31, le32(3));
  // Period 12 is the last 16-byte cell, at 19 + 11 * 16 = 195, and ends at byte 210, right before
  // the 24-byte cells begin.
  raw.put(19 + 11 * 16, le_double(-12.25)).put(27 + 11 * 16, le32(0)).put(31 + 11 * 16, le32(0));
  raw.put(211 + 8, le_double(13.0)).put(211 + 16, le32(130)).put(211 + 20, le32(131));
  // Period 36 is element 24, so its cell starts at 211 + 23 * 24 = 763, with the balance at 771
  // and the entries at 779 and 783.
  raw.put(211 + 23 * 24 + 8, le_double(36.5)).put(211 + 23 * 24 + 16, le32(360)).put(211 + 23 * 24 + 20, le32(361));
  dos::Record r = raw.record();
  using glbudget::period_cell;
  EXPECT_EQ(period_cell(r, 1).balance, 1.5);
  EXPECT_EQ(period_cell(r, 1).first_entry, 2);
  EXPECT_EQ(period_cell(r, 1).last_entry, 3);
  EXPECT_EQ(period_cell(r, 12).balance, -12.25);
  EXPECT_EQ(period_cell(r, 13).balance, 13.0);
  EXPECT_EQ(period_cell(r, 13).last_entry, 131);
  EXPECT_EQ(period_cell(r, 36).first_entry, 360);
  // 0 and 37 are the nearest periods outside the range on either side.
  EXPECT_THROW(period_cell(r, 0), dos::Error);
  EXPECT_THROW(period_cell(r, 37), dos::Error);

  const std::string before = r.bytes();
  glbudget::set_period_cell(r, 24, {99.0, 7, 8});
  // Period 24 is element 12 of the 24-byte cells, so its cell starts at byte 475, counted from 1.
  const int at = 211 + 11 * 24;
  EXPECT_EQ(r.bytes().substr(at - 1, 8), before.substr(at - 1, 8));  // the cell's first 8 bytes stay
  // The balance and both entry numbers make 8 + 4 + 4 = 16 bytes, which fill the cell up to its
  // end. The two checks below show that the cells before and after it did not change.
  EXPECT_EQ(r.bytes().substr(at + 7, 16), le_double(99.0) + le32(7) + le32(8));
  EXPECT_EQ(r.bytes().substr(0, at - 1), before.substr(0, at - 1));
  EXPECT_EQ(r.bytes().substr(at + 23), before.substr(at + 23));
}

TEST(PostingLayouts, EntryAndItemFieldsSitAtTheirBytes) {
  dos::Record e = blank_record(glbket::kEntry);
  glbket::GLE_AMOUNT.set(e, -10.5);
  glbket::GLE_KIND.set(e, 2);
  // 70000 does not fit in 16 bits, so a link stored in 2 bytes would fail here.
  glbket::NEXT_ENTRY_LINK.set(e, 70000);
  EXPECT_EQ(e.bytes().substr(24, 8), le_double(-10.5));
  EXPECT_EQ(e.bytes().substr(92, 2), le16(2));
  EXPECT_EQ(e.bytes().substr(150, 4), le32(70000));
  dos::Record h = blank_record(glbket::kHeader);
  glbket::LAST_BATCH_NO.set(h, 12);
  EXPECT_EQ(h.bytes().substr(4, 4), le_single(12));
  dos::Record i = blank_record(arbket::kItem);
  arbket::ARBKET_ITEM_LINK.set(i, 33);
  arbket::ARB_AMOUNT_2.set(i, 4.25);
  EXPECT_EQ(i.bytes().substr(101, 2), le16(33));
  EXPECT_EQ(i.bytes().substr(93, 8), le_double(4.25));
  dos::Record s = blank_record(arsale::kCustomer);
  // The last period catches a wrong step between cells, which period 1 would not show. Its cost
  // takes the final 8 bytes of the 220-byte record.
  arsale::ARS_PERIOD_COST.set(s, 12, 3.0);
  EXPECT_EQ(s.bytes().substr(28 + 11 * 16 + 8, 8), le_double(3.0));
  dos::Record p = blank_record(insa::kProduct);
  // These arrays hold plain doubles 8 bytes apart, unlike the sales and cost pairs above, so
  // element 12 sits 88 bytes after the first.
  insa::INSA_COST.set(p, 12, 2.0);
  EXPECT_EQ(p.bytes().substr(206 + 11 * 8, 8), le_double(2.0));
}

}  // namespace
}  // namespace orv
