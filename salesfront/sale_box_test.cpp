#include "salesfront/sale_box.h"

#include <gtest/gtest.h>

#include "platform/headless_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

unsigned char cell(const std::string& frame_char) { return static_cast<unsigned char>(frame_char[0]); }

class SaleBoxTest : public ::testing::Test {
 protected:
  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  SharedBlock block = default_short_block();
  FieldIo io{screen, keys, block, {}, nullptr};
};

// The box from column 1, WIDTH + 2 columns wide; a width out of range is 78
// and is handed back; the cursor and the colour come back as they were.
TEST_F(SaleBoxTest, DrawsFromColumnOneAndLeavesTheCursor) {
  const struct {
    int16_t top, inner, width;
    int16_t width_after;
    int right_column;
  } cases[] = {{3, 2, 10, 10, 12}, {3, 0, 78, 78, 80}, {3, -4, 0, 78, 80}, {3, 1, 79, 78, 80}};
  for (auto c : cases) {
    screen.color(7, 1);
    screen.cls();
    screen.locate(12, 30);
    int16_t top = c.top, inner = c.inner, width = c.width;
    SPBOX(io, top, inner, width);
    EXPECT_EQ(width, c.width_after);
    EXPECT_EQ(screen.row(), 12);
    EXPECT_EQ(screen.column(), 30);
    EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
    const int bottom = c.top + std::max<int>(c.inner, 0) + 1;
    EXPECT_EQ(screen.character_at(c.top, 1), cell(block.FRAME_CHAR_01));
    EXPECT_EQ(screen.character_at(c.top, c.right_column), cell(block.FRAME_CHAR_02));
    EXPECT_EQ(screen.character_at(bottom, 1), cell(block.FRAME_CHAR_03));
    EXPECT_EQ(screen.character_at(bottom, c.right_column), cell(block.FRAME_CHAR_04));
    EXPECT_EQ(screen.character_at(bottom + 1, 1), ' ');
    EXPECT_EQ(screen.attribute_at(c.top, 1) & 0x0F, block.COLOUR_FRAME);
  }
}

// A box whose bottom line is the last row does not scroll the screen; lines
// below it are not drawn.
TEST_F(SaleBoxTest, ABoxOnTheLastRowsNeverScrolls) {
  screen.cls();
  screen.locate(1, 1);
  screen.print("top line stays");
  int16_t top = 23, inner = 1, width = 78;
  SPBOX(io, top, inner, width);
  EXPECT_EQ(screen.row_text(1).substr(0, 14), "top line stays");
  EXPECT_EQ(screen.character_at(25, 80), cell(block.FRAME_CHAR_04));
  top = 24, inner = 3;
  SPBOX(io, top, inner, width);
  EXPECT_EQ(screen.row_text(1).substr(0, 14), "top line stays");
  EXPECT_EQ(screen.character_at(24, 1), cell(block.FRAME_CHAR_01));
}

}  // namespace
}  // namespace orv
