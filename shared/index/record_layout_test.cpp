#include "shared/index/record_layout.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace orv {
namespace {

constexpr TextField NAME{"NAME", 1, 3};
constexpr BytesField IMAGE{"IMAGE", 4, 3};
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
  EXPECT_EQ(r.bytes().substr(10, 2), std::string("\xfe\xff", 2));
  EXPECT_EQ(r.bytes()[9], ' ');
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("   "));
  EXPECT_FALSE(is_blank(" x "));
}

TEST(RecordLayout, TextViewsAreTheFieldsBytesInPlace) {
  constexpr TextArrayField PAIRS{"PAIRS", 1, 2, 3, 4};
  dos::Record r = blank_record(kLayout);
  r.assign("AbC\0\x01 xyZ12");
  EXPECT_EQ(NAME.view(r), NAME.get(r));
  EXPECT_EQ(IMAGE.view(r), IMAGE.get(r));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(PAIRS.view(r, i), PAIRS.get(r, i));
  EXPECT_EQ(NAME.view(r).data(), r.bytes().data());  // in place, not a copy
  EXPECT_THROW(PAIRS.view(r, 4), dos::Error);
  dos::Record short_record(2);
  EXPECT_THROW(NAME.view(short_record), dos::Error);
}

}  // namespace
}  // namespace orv
