/*
 * Checks that the conversions between CP437 and Unicode undo each other for codes 1 to 255, and
 * compares known glyphs as UTF-8.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace dos {
namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  // Code 0 is left out because it is shown as a blank, as is code 32, so it has no glyph of its
  // own.
  for (int code = 1; code < 256; ++code) {
    const char32_t u = cp437_to_unicode(static_cast<unsigned char>(code));
    EXPECT_TRUE(seen.insert(u).second) << "code " << code << " shares its glyph";
    EXPECT_EQ(unicode_to_cp437(u), code) << "code " << code;
  }
  EXPECT_EQ(unicode_to_cp437(U'€'), -1);
}

TEST(Cp437, KnownGlyphs) {
  EXPECT_EQ(cp437_to_utf8("\x01\x7f\x82\xb0\xc9\xcd\xe1\xff"), "☺⌂é░╔═ß\u00a0");
  EXPECT_EQ(cp437_to_utf8("Az 09"), "Az 09");
  EXPECT_EQ(cp437_to_utf8(std::string(1, '\0')), " ");
}

}  // namespace
}  // namespace dos
