/*
 * Checks the byte layout of Record, its bounds and its agreement with the string conversions.
 * Expected bytes are mostly spelled out, so a setter and a getter that shared the same mistake
 * would still be noticed.
 */
#include "platform/record.h"

#include <gtest/gtest.h>

#include <cstring>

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
  // The fields fill bytes 1-2, 3-6, 7-10, 11-18 and 19-24 without a gap. The length 24 is given
  // because the literal contains zero bytes, and "AB" is a separate literal because its letters
  // would otherwise continue the hex escape.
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
  // Bytes 2 to 5 of a 4-byte record: 2 - 1 + 4 is 5, one too many. At position 1 the sum is 4 and
  // passes.
  EXPECT_THROW(r.i32(2), Error);
  EXPECT_THROW(r.set_text(0, 1, "A"), Error);
  EXPECT_THROW(r.f64(1), Error);
  EXPECT_NO_THROW(r.i32(1));
}

// view is text seen in place: the same bytes for every range inside the
// record (empty ones and the last byte included), the same error outside.
TEST(Record, ViewHoldsTheBytesOfTextAndRefusesWhatTextRefuses) {
  Record r(8);
  r.assign(std::string("AB \0\xff yz", 8));
  // {9, 0} is allowed, since an empty range may start just past the last byte: 9 - 1 + 0 is 8.
  const struct {
    int pos, len;
  } inside[] = {{1, 8}, {1, 0}, {3, 2}, {8, 1}, {9, 0}, {4, 1}};
  for (const auto& c : inside) {
    EXPECT_EQ(r.view(c.pos, c.len), r.text(c.pos, c.len)) << c.pos << "," << c.len;
    EXPECT_EQ(r.view(c.pos, c.len).size(), static_cast<size_t>(c.len));
  }
  const struct {
    int pos, len;
  } outside[] = {{0, 1}, {8, 2}, {9, 1}, {1, 9}, {2, -1}, {-3, 2}};
  for (const auto& c : outside) {
    EXPECT_THROW(r.view(c.pos, c.len), Error) << c.pos << "," << c.len;
    EXPECT_THROW(r.text(c.pos, c.len), Error) << c.pos << "," << c.len;
  }
}

// The numbers read in place give what the image conversions give for the
// same bytes, sign bits, NaN and negative zero included.
TEST(Record, NumbersReadInPlaceMatchTheImageConversions) {
  const std::string images[] = {
      std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8), std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8),
      std::string("\x00\x80\x00\x80\x00\x00\x00\x80", 8), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
      mkd(-0.5) , mkd(123456.785), mks(-1.25f) + mks(7.5e-3f), mkl(-2147483647 - 1) + mki(-1) + mki(32767)};
  for (const std::string& image : images) {
    Record r(9);
    r.assign(" " + image);  // numbers at byte 2, off any alignment
    EXPECT_EQ(r.i16(2), cvi(image));
    // Byte 8 of the record is index 6 of the image, because of the blank put in front.
    EXPECT_EQ(r.i16(8), cvi(image.substr(6)));
    EXPECT_EQ(r.i32(2), cvl(image));
    EXPECT_EQ(r.i32(6), cvl(image.substr(4)));
    const float f = r.f32(2), g = cvs(image);
    // Compared as bytes because a NaN is unequal to itself and -0.0 equals 0.0.
    EXPECT_EQ(std::memcmp(&f, &g, sizeof f), 0);
    const double d = r.f64(2), e = cvd(image);
    EXPECT_EQ(std::memcmp(&d, &e, sizeof d), 0);
  }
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
