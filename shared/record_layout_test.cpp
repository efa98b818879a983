/*
 * Tests one small record layout for the bytes no field names, the fit of its fields, and the raw
 * bytes that blank and filled records hold.
 */
#include "shared/record_layout.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr TextField NAME{"NAME", 1, 3};
constexpr BytesField IMAGE{"IMAGE", 4, 3};
// Positions count from 1: two-byte cells start at 8 and, 3 further on, at 11, which leaves bytes 7
// and 10 unnamed.
constexpr Int16ArrayField CELLS{"CELLS", 8, 2, 3};
constexpr FieldSpec kFields[] = {NAME, IMAGE, CELLS};
constexpr RecordLayout kLayout{"test record", 12, kFields};

TEST(RecordLayout, UnnamedRangesSkipEveryArrayElement) {
  const auto ranges = unnamed_ranges(kLayout);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].first, 7);
  EXPECT_EQ(ranges[0].last, 7);
  EXPECT_EQ(ranges[1].first, 10);  // between the two cells
  EXPECT_EQ(ranges[1].last, 10);
  EXPECT_TRUE(fields_fit(kLayout));
  constexpr RecordLayout kShort{"short", 11, kFields};
  EXPECT_FALSE(fields_fit(kShort));  // the second cell ends at byte 12
}

TEST(RecordLayout, NewRecordsAreBlankAndBytesFieldsPadWithZeros) {
  dos::Record r = blank_record(kLayout);
  EXPECT_EQ(r.bytes(), std::string(12, ' '));
  IMAGE.set(r, "A");
  EXPECT_EQ(r.bytes().substr(3, 3), std::string("A\0\0", 3));
  CELLS.set(r, 2, -2);
  EXPECT_EQ(CELLS.get(r, 2), -2);
  // -2 is 0xFFFE, stored low byte first; cell 2 begins at byte 11, offset 10 here.
  EXPECT_EQ(r.bytes().substr(10, 2), std::string("\xfe\xff", 2));
  EXPECT_EQ(r.bytes()[9], ' ');
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("   "));
  EXPECT_FALSE(is_blank(" x "));
}

}  // namespace
}  // namespace orv
