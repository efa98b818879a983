/*
 * Checks the frame, the press-space message and the yes/no question on a simulated screen with
 * scripted keys. As the dialogues remove their text before they return, the fixture records the
 * screen at the first key read and the tests compare that record with golden files or expected
 * text. Other tests compare the cells around a dialogue before and after it, or look at the echo,
 * the returned answer and the column written back.
 */
#include "shared/entry/messages.h"

#include <gtest/gtest.h>

#include "shared/entry/field_test_support.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

class MessagesTest : public FieldTest {
 protected:
  // Remembers rows top..bottom as the user sees them at the first key read:
  // their text, then their colours.
  void capture_first_read(int top, int bottom) {
    keys.on_read([this, top, bottom] {
      // The callback runs at each key read, and this test keeps the first picture. A test that
      // wants a second picture has to clear shown first.
      if (shown.empty()) {
        shown = test::screen_area_text(screen, top, 1, bottom, 80) +
                test::screen_area_attributes(screen, top, 1, bottom, 80);
      }
    });
  }
  std::string shown;
};

TEST_F(MessagesTest, BorderEndsWithoutLineEndOnTheLastRow) {
  screen.locate(1, 1);
  screen.print("top row stays");
  // Rows 22 to 25: two inner lines plus top and bottom. A line end after the bottom line would
  // scroll the screen, and the text on row 1 would be gone.
  SPBORDER(io, 22, 2);
  EXPECT_EQ(row_text(1), "top row stays");
  EXPECT_EQ(row_text(22), "╔" + [] { std::string s; for (int i = 0; i < 77; ++i) s += "═"; return s; }() + "╗");
  EXPECT_EQ(row_text(23), "║" + std::string(77, ' ') + "║");
  // row_text gives the frame characters in UTF-8, where each takes three bytes, so three bytes are
  // one corner.
  EXPECT_EQ(row_text(25).substr(0, 3), "╚");
  // The low four bits of an attribute are the foreground colour.
  EXPECT_EQ(screen.attribute_at(25, 79) & 0x0F, block.COLOUR_FRAME);
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);

  SPBORDER(io, 5, 0);  // top and bottom line on two rows
  EXPECT_EQ(row_text(5).substr(0, 3), "╔");
  EXPECT_EQ(row_text(6).substr(0, 3), "╚");
}

TEST_F(MessagesTest, SpaceMessageOnOneOrTwoRows) {
  // 50 is the longest message that shares its row with the prompt; the 51 characters further down
  // force the second row.
  const std::string fifty(50, 'm');
  keys.type("x{ENTER}");  // other keys are swallowed
  // One row more on each side of the message is recorded, so that text on a wrong row shows up in
  // the golden file.
  capture_first_read(11, 14);
  SPSPACE(io, fifty, 12, 0);
  test::expect_golden("spspace_one_row.txt", shown);
  EXPECT_EQ(keys.keys_left(), 0u);
  EXPECT_EQ(row_text(12), "");
  EXPECT_FALSE(screen.cursor_visible());
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);

  const std::string fifty_one(51, 'm');
  // The callback is still installed, and emptying the string lets it record the second message.
  shown.clear();
  keys.type(" ");
  SPSPACE(io, fifty_one, 12, block.COLOUR_MESSAGE);
  test::expect_golden("spspace_two_rows.txt", shown);
  EXPECT_EQ(row_text(12), "");
  EXPECT_EQ(row_text(13), "");
}

// Cells of the screen outside rows top..bottom, columns left..right.
std::vector<unsigned char> cells_outside(const dos::Screen& screen, int top, int bottom, int left, int right) {
  // Holds character and attribute of each outside cell in a fixed order, so two results are equal
  // only if neither text nor colour changed there.
  std::vector<unsigned char> out;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (r >= top && r <= bottom && c >= left && c <= right) continue;
      out.push_back(screen.character_at(r, c));
      out.push_back(screen.attribute_at(r, c));
    }
  }
  return out;
}

TEST_F(MessagesTest, MessageAndQuestionTouchOnlyTheirOwnCells) {
  // Each row gets its own letter and a colour pair that differs from its neighbours, so a scroll
  // or a stray blank changes the comparison. Row 25 gets 79 characters, which keeps the print off
  // the last cell of the screen.
  for (int r = 1; r <= 25; ++r) {
    screen.locate(r, 1);
    screen.color(r % 16, r % 8);
    screen.print(std::string(r == 25 ? 79 : 80, static_cast<char>('a' + r)));
  }
  // A message of 60 characters uses rows 12 and 13, and both are blanked up to column 79. Column
  // 80 counts as outside and has to survive.
  const auto before_space = cells_outside(screen, 12, 13, 1, 79);
  keys.type(" ");
  SPSPACE(io, std::string(60, 'm'), 12, 0);
  EXPECT_EQ(cells_outside(screen, 12, 13, 1, 79), before_space);

  // The question covers 4 characters of prompt plus 11 of hint, question mark and answer: columns
  // 10 to 24.
  const auto before_question = cells_outside(screen, 20, 20, 10, 10 + 4 + 11 - 1);
  int16_t col = 10;
  std::string answer;
  keys.type("y");
  SPYESNO(io, "Save", 20, col, 1, answer, 0);
  EXPECT_EQ(cells_outside(screen, 20, 20, 10, 24), before_question);
}

TEST_F(MessagesTest, SpaceMessageInFrench) {
  block.COUNTRY_CODE = "F";
  keys.type(" ");
  capture_first_read(24, 24);
  SPSPACE(io, "Fin.", 24, 0);
  // (52 - 4) / 2 + 1 = 25
  EXPECT_NE(shown.find(std::string(24, ' ') + "Fin. <Espace> pour continuer. "), std::string::npos);
}

TEST_F(MessagesTest, YesNoKeysEchoAndErase) {
  // Keys that do not count in a language are skipped: the O of "O0" in English and the Y of "Y1"
  // in French, after which the digit decides. Country B stands for a code that is not listed and
  // gets English.
  struct Case {
    const char* country;
    const char* keys;
    const char* answer;
    const char* echo;
  } cases[] = {{"U", "xY", "Y", "Yes"}, {"U", "y", "Y", "Yes"}, {"C", "1", "Y", "Yes"}, {"U", "O0", "N", "No "},
               {"F", "o", "Y", "Oui"},  {"F", "Y1", "Y", "Oui"}, {"F", "n", "N", "Non"}, {"B", "N", "N", "No "}};
  for (const auto& c : cases) {
    block.COUNTRY_CODE = c.country;
    keys.type(c.keys);
    int16_t col = 10;
    std::string answer = "unset";
    SPYESNO(io, "Save", 5, col, 0, answer, 0);
    EXPECT_EQ(answer, c.answer) << c.country << " " << c.keys;
    const std::string hint = std::string(c.country) == "F" ? " (o/n)" : " (y/n)";
    // Offset 9 is column 10. The 15 characters are prompt (4), hint (6), "? " (2) and the answer
    // word (3), so "No " is compared with its blank.
    EXPECT_EQ(screen.row_text(5).substr(9, 15), "Save" + hint + "? " + c.echo) << c.country << " " << c.keys;
    EXPECT_EQ(keys.keys_left(), 0u);
  }
  int16_t col = 10;
  std::string answer;
  keys.type("n");
  SPYESNO(io, "Save", 5, col, 1, answer, 0);
  EXPECT_EQ(row_text(5), "");
  // Erased cells are blanks whose foreground is the background colour, which the text comparison
  // above cannot see.
  EXPECT_EQ(screen.attribute_at(5, 10) & 0x0F, block.COLOUR_BACKGROUND);
}

TEST_F(MessagesTest, YesNoCentresAndWritesTheColumnBack) {
  const std::string prompt = "Are the above correct";  // 21 characters
  int16_t col = 0;
  std::string answer;
  keys.type("y");
  capture_first_read(23, 25);
  SPYESNO(io, prompt, 24, col, 0, answer, block.COLOUR_MESSAGE);
  EXPECT_EQ(col, 24);  // (68 - 21) / 2 + 1 = 24.5, the even neighbour
  test::expect_golden("spyesno_centred.txt", shown);
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
  EXPECT_FALSE(screen.cursor_visible());
  keys.type("n");
  // col still holds 24 from the first call, so this question is not centred again and starts at
  // offset 23.
  SPYESNO(io, prompt, 23, col, 0, answer, 0);
  EXPECT_EQ(row_text(23).find("Are"), 23u);
}

}  // namespace
}  // namespace orv
