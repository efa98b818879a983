#include "platform/record.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace dos {
namespace {

TEST(Record, FieldsSitAtTheirBytesLittleEndian) {
  Record r(24);
  r.set_i16(1, 0x1234);
  r.set_i32(3, -2);
  r.set_f32(7, 1.5f);
  r.set_f64(11, -0.5);
  r.set_text(19, 6, "AB");
  const std::string expected("\x34\x12\xfe\xff\xff\xff\x00\x00\xc0\x3f"
                             "\x00\x00\x00\x00\x00\x00\xe0\xbf"
                             "AB    ", 24);
  EXPECT_EQ(r.bytes(), expected);
  EXPECT_EQ(r.i16(1), 0x1234);
  EXPECT_EQ(r.i32(3), -2);
  EXPECT_EQ(r.f32(7), 1.5f);
  EXPECT_EQ(r.f64(11), -0.5);
  EXPECT_EQ(r.text(19, 6), "AB    ");
}

TEST(Record, TextIsCutToItsWidthAndNeighboursKept) {
  Record r(6);
  r.assign("xxxxxx");
  r.set_text(2, 3, "ABCDE");
  EXPECT_EQ(r.bytes(), "xABCxx");
}

TEST(Record, AccessOutsideTheRecordIsAnErrorNotAnOverrun) {
  Record r(4);
  EXPECT_THROW(r.i32(2), Error);
  EXPECT_THROW(r.set_text(0, 1, "A"), Error);
  EXPECT_THROW(r.f64(1), Error);
  EXPECT_NO_THROW(r.i32(1));
}

TEST(Record, ImageConversionsRoundTripAndShortImagesReadAsZeroPadded) {
  EXPECT_EQ(cvi(mki(-300)), -300);
  EXPECT_EQ(cvl(mkl(123456789)), 123456789);
  EXPECT_EQ(cvs(mks(0.1f)), 0.1f);
  EXPECT_EQ(cvd(mkd(0.1)), 0.1);
  EXPECT_EQ(cvi(std::string("\x05", 1)), 5);
  EXPECT_EQ(cvl(""), 0);
}

}  // namespace
}  // namespace dos
