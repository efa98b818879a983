/*
 * Checks that the product-line fields fit their records and that the reader copes with good,
 * missing and oversized counts. The fixture's read() rebuilds the file on each call, so one test
 * can try several counts in turn.
 */
#include "store/product_lines.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv::inprline {
namespace {

TEST(ProductLineFile, LayoutFitsItsRecords) {
  EXPECT_TRUE(fields_fit(kCount));
  EXPECT_TRUE(fields_fit(kLine));
  EXPECT_EQ(kRecordLength, 33);
}

// The file written byte by byte: a count and codes at their places, with
// the inventory module's bytes 4-33 filled so they cannot leak into a code.
class ProductLineFileTest : public ::testing::Test {
 protected:
  ProductLineFileTest() : station_(folder_.path()) {}
  std::vector<std::string> read(int16_t count, const std::vector<std::string>& codes) {
    dos::FileTable& files = station_.files();
    // Closing first frees number 5 for the open below and lets the file of an earlier call be
    // deleted.
    files.close(5);
    if (!files.find("INPRLINE.RND").empty()) files.kill("INPRLINE.RND");
    files.open(5, "INPRLINE.RND", dos::FileMode::kRandom, kRecordLength);
    if (count != kNoFile) {
      files.put(5, 1, test::RawRecord(kRecordLength).put(1, test::le16(count)).record());
      // Index 0 is written to record 2, since record 1 holds the count.
      for (size_t k = 0; k < codes.size(); ++k)
        files.put(5, static_cast<int64_t>(k) + 2,
                  test::RawRecord(kRecordLength, 'x').put(1, codes[k]).record());
    }
    return read_product_line_codes(files, 5);
  }
  static constexpr int16_t kNoFile = -32768;
  dos::TempFolder folder_;
  test::Station station_;
};

TEST_F(ProductLineFileTest, CodesInFileOrder) {
  EXPECT_EQ(read(3, {"R01", "HW1", "A  "}), (std::vector<std::string>{"R01", "HW1", "A  "}));
}

TEST_F(ProductLineFileTest, EmptyFileAndBadCountsGiveWhatTheFileHolds) {
  EXPECT_TRUE(read(kNoFile, {}).empty());
  EXPECT_TRUE(read(-4, {"HW1"}).empty());
  // The count claims 9 but two codes were written, so the result stops at two.
  EXPECT_EQ(read(9, {"HW1", "HW2"}).size(), 2u);
}

}  // namespace
}  // namespace orv::inprline
