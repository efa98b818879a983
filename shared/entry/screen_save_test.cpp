#include "shared/entry/screen_save.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A screen whose every cell differs from its neighbours in character and
// colour, so that a misplaced cell shows.
void fill_pattern(dos::Screen& screen) {
  auto memory = screen.memory();
  for (size_t i = 0; i < memory.size(); i += 2) {
    memory[i] = static_cast<unsigned char>('!' + (i / 2) % 90);
    memory[i + 1] = static_cast<unsigned char>((i / 2) % 251);
  }
}

TEST(ScreenSave, BufferFormAndRestoreAtTheSameCorner) {
  dos::Screen screen;
  fill_pattern(screen);
  std::string buffer = "untouched";
  SPGETBKG(screen, 3, 5, 4, 7, buffer);  // 3 columns, 2 rows
  ASSERT_EQ(buffer.size(), 2u * 3 * 2 + 4);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(buffer[1], 1);
  EXPECT_EQ(static_cast<unsigned char>(buffer[2]), screen.character_at(3, 5));
  EXPECT_EQ(static_cast<unsigned char>(buffer[3]), screen.attribute_at(3, 5));
  EXPECT_EQ(static_cast<unsigned char>(buffer[2 + 2 * 3]), screen.character_at(4, 5));
  EXPECT_EQ(buffer.substr(14), "  ");  // the two spare bytes

  const auto before = std::vector<unsigned char>(screen.memory().begin(), screen.memory().end());
  screen.locate(3, 1);
  screen.print(std::string(80 * 2, '#'));
  SPPUTBKG(screen, 3, 5, buffer);
  for (int c = 5; c <= 7; ++c) {
    EXPECT_EQ(screen.character_at(3, c), before[static_cast<size_t>(2 * (2 * 80 + c - 1))]) << c;
    EXPECT_EQ(screen.attribute_at(4, c), before[static_cast<size_t>(2 * (3 * 80 + c - 1)) + 1]) << c;
  }
  EXPECT_EQ(screen.character_at(3, 4), '#');
  EXPECT_EQ(screen.character_at(3, 8), '#');
}

TEST(ScreenSave, PutBackAtAnotherCornerMovesThePicture) {
  dos::Screen screen;
  fill_pattern(screen);
  std::string buffer;
  SPGETBKG(screen, 1, 1, 2, 2, buffer);
  const unsigned char corner = screen.character_at(1, 1);
  const unsigned char corner_attribute = screen.attribute_at(2, 2);
  SPPUTBKG(screen, 20, 70, buffer);
  EXPECT_EQ(screen.character_at(20, 70), corner);
  EXPECT_EQ(screen.attribute_at(21, 71), corner_attribute);
}

TEST(ScreenSave, RefusedRectanglesAndCornersTouchNothing) {
  dos::Screen screen;
  fill_pattern(screen);
  const auto before = std::vector<unsigned char>(screen.memory().begin(), screen.memory().end());
  struct Case {
    const char* what;
    int16_t top, left, bottom, right;
  } cases[] = {{"top 0", 0, 1, 2, 2},      {"bottom 26", 24, 1, 26, 2}, {"left 0", 1, 0, 2, 2},
               {"right 81", 1, 79, 2, 81}, {"bottom above top", 5, 1, 4, 2}, {"right left of left", 1, 5, 2, 4}};
  for (const auto& c : cases) {
    std::string buffer = "kept";
    SPGETBKG(screen, c.top, c.left, c.bottom, c.right, buffer);
    EXPECT_EQ(buffer, "kept") << c.what;
  }
  std::string buffer;
  SPGETBKG(screen, 1, 1, 1, 1, buffer);
  SPPUTBKG(screen, 0, 5, buffer);
  SPPUTBKG(screen, 5, 81, buffer);
  EXPECT_EQ(std::vector<unsigned char>(screen.memory().begin(), screen.memory().end()), before);
}

TEST(ScreenSave, ShortBuffersAndOverhangingRectanglesStayInBounds) {
  dos::Screen screen;
  fill_pattern(screen);
  // VIDSAVE into a buffer too short for its rectangle fills what fits.
  std::string shorter(7, 'x');
  VIDSAVE(screen, 1, 1, 10, 10, shorter);
  ASSERT_EQ(shorter.size(), 7u);
  EXPECT_EQ(static_cast<unsigned char>(shorter[4]), screen.character_at(1, 2));
  EXPECT_EQ(shorter[6], 'x');  // half a cell is not written
  // VIDREST of a buffer that claims more cells than it holds writes only those
  // it holds; a rectangle reaching past row 25 or column 80 is cut there.
  const std::string claims_much = std::string("\x4f\x18", 2) + "AaBb";
  VIDREST(screen, 25, 79, claims_much);
  EXPECT_EQ(screen.character_at(25, 79), 'A');
  EXPECT_EQ(screen.character_at(25, 80), 'B');
  EXPECT_EQ(screen.attribute_at(25, 80), 'b');
  VIDREST(screen, 1, 1, std::string("\x01", 1));  // no rectangle at all
  std::string big;
  SPGETBKG(screen, 20, 70, 25, 80, big);
  fill_pattern(screen);
  SPPUTBKG(screen, 24, 78, big);  // overhangs both edges
  EXPECT_EQ(screen.character_at(24, 78), static_cast<unsigned char>(big[2]));
}

}  // namespace
}  // namespace orv
