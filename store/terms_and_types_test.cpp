/*
 * Checks the terms and customer type layouts in two ways: which bytes each one leaves unnamed, and
 * what its fields read from records written by hand at literal positions.
 */
#include "store/terms_and_types.h"

#include <gtest/gtest.h>

#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

using test::le16;
using test::RawRecord;

TEST(TermsAndTypes, EachLayoutFitsItsRecordAndLeavesTheModulesBytesUnnamed) {
  const struct {
    const RecordLayout* layout;
    int length;
    // First and last byte of the one gap, both inclusive and counted from 1. The terms record
    // names 1-12 and 19-22, which leaves 13-18.
    int first_unnamed, last_unnamed;  // 0, 0: every byte named
  } cases[] = {{&arterm::kCount, 22, 3, 22},
               {&arterm::kTerm, 22, 13, 18},
               {&artype::kCount, 42, 3, 42},
               {&artype::kType, 42, 13, 42}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.layout->length, c.length) << c.layout->name;
    EXPECT_TRUE(fields_fit(*c.layout)) << c.layout->name;
    const std::vector<ByteRange> unnamed = unnamed_ranges(*c.layout);
    // Stops the test before element 0 is used, and also rejects a layout whose unnamed bytes fall
    // into two ranges.
    ASSERT_EQ(unnamed.size(), 1u) << c.layout->name;
    EXPECT_EQ(unnamed[0].first, c.first_unnamed) << c.layout->name;
    EXPECT_EQ(unnamed[0].last, c.last_unnamed) << c.layout->name;
  }
}

TEST(TermsAndTypes, RecordsBuiltByHandReadFieldByField) {
  const dos::Record count = RawRecord(22, 'z').put(1, le16(33)).record();
  EXPECT_EQ(arterm::TERMS_RECORD_COUNT.get(count), 33);
  // The -2 shows that the value is read as signed; an unsigned reading would give 65534. It
  // occupies bytes 21-22, the end of the record.
  const dos::Record term =
      RawRecord(22, 'z').put(1, "Net 30 days ").put(19, le16(30)).put(21, le16(-2)).record();
  EXPECT_EQ(arterm::TERMS_DESCRIPTION.get(term), "Net 30 days ");
  EXPECT_EQ(arterm::TERMS_VALUE_1.get(term), 30);
  EXPECT_EQ(arterm::TERMS_VALUE_2.get(term), -2);
  const dos::Record type = RawRecord(42, 'z').put(1, le16(7)).record();
  EXPECT_EQ(artype::TYPE_RECORD_COUNT.get(type), 7);
  EXPECT_EQ(artype::TYPE_DESCRIPTION.get(RawRecord(42, 'z').put(1, "Contractor  ").record()), "Contractor  ");
}

}  // namespace
}  // namespace orv
