#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/headless_screen.h"

namespace dos {
namespace {

std::string cell(const Screen& s, int row, int column) {
  return std::string(1, static_cast<char>(s.character_at(row, column)));
}

TEST(Screen, PrintWithoutLineEndLeavesTheCursorAfterTheText) {
  Screen s;
  s.locate(3, 10);
  s.color(14, 1);
  s.print("AB");
  EXPECT_EQ(cell(s, 3, 10), "A");
  EXPECT_EQ(cell(s, 3, 11), "B");
  EXPECT_EQ(s.attribute_at(3, 10), 0x1E);
  EXPECT_EQ(s.row(), 3);
  EXPECT_EQ(s.column(), 12);
  s.print_line("C");
  EXPECT_EQ(s.row(), 4);
  EXPECT_EQ(s.column(), 1);
}

TEST(Screen, WritingTheLastCellDoesNotScroll) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 1);
  s.print(std::string(79, '-') + "+");
  EXPECT_EQ(cell(s, 25, 80), "+");
  EXPECT_EQ(cell(s, 1, 1), "t");
  EXPECT_EQ(s.row(), 25);
}

TEST(Screen, WritingColumn80MovesOnAtOnceAboveTheLastRow) {
  Screen s;
  s.locate(5, 79);
  s.print("ab");
  EXPECT_EQ(s.row(), 6);
  EXPECT_EQ(s.column(), 1);
  s.locate(5, 1);
  s.print_line(std::string(80, 'x'));  // BASIC's empty row after a full one
  EXPECT_EQ(s.row(), 7);
  EXPECT_EQ(s.column(), 1);
}

TEST(Screen, OnTheLastRowTheWrapWaitsForMoreOutput) {
  Screen s;
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 80);
  s.print("x");
  EXPECT_EQ(screen_row_text(s, 1), "top");
  s.print("y");  // the wrap scrolls once
  EXPECT_EQ(cell(s, 24, 80), "x");
  EXPECT_EQ(cell(s, 25, 1), "y");
  EXPECT_EQ(screen_row_text(s, 1), "");
}

TEST(Screen, AnItemThatDoesNotFitStartsOnTheNextRow) {
  Screen s;
  s.locate(2, 70);
  s.print("DOES NOT FIT HERE");
  EXPECT_EQ(screen_row_text(s, 2), "");
  EXPECT_EQ(screen_row_text(s, 3), "DOES NOT FIT HERE");
  s.locate(4, 71);
  s.print("1234567890");  // exactly fits
  s.print("NEXT");
  EXPECT_EQ(screen_row_text(s, 4).substr(70), "1234567890");
  EXPECT_EQ(screen_row_text(s, 5), "NEXT");
  s.locate(6, 1);
  s.print(std::string(85, 'L'));  // longer than a row: wraps from column 1
  EXPECT_EQ(screen_row_text(s, 7), "LLLLL");
}

// print() writes a run of glyphs a row piece at a time; the cells, the
// cursor, the scrolling and the waiting wrap must be those of writing the
// same bytes one at a time (one-byte items never move to the next row
// first, so the item's own check is made once, as print() makes it).
TEST(Screen, PrintOfARunMatchesPrintingItsBytesOneByOne) {
  std::mt19937 random(1996);
  const std::string alphabet = "ABCxyz0123 \r\n\t\a";
  Screen whole, bytes;
  for (int trial = 0; trial < 3000; ++trial) {
    if (trial % 500 == 0) {
      const bool key_line = trial % 1000 == 0;
      whole.show_key_line(key_line);
      bytes.show_key_line(key_line);
    }
    const int row = 1 + static_cast<int>(random() % 25), column = 1 + static_cast<int>(random() % 80);
    whole.locate(row, column);
    bytes.locate(row, column);
    const int foreground = static_cast<int>(random() % 32);
    whole.color(foreground);
    bytes.color(foreground);
    std::string text(random() % 200, ' ');
    for (char& c : text) c = random() % 8 ? alphabet[random() % 11] : alphabet[random() % alphabet.size()];
    whole.print(text);
    const size_t item = std::min(text.find_first_of("\r\n"), text.size());
    if (column > 1 && column - 1 + static_cast<int>(item) > kScreenColumns) bytes.print("\n");
    for (const char c : text) bytes.print(std::string(1, c));
    whole.print("#");  // a wrap left waiting shows here
    bytes.print("#");
    ASSERT_TRUE(std::equal(whole.memory().begin(), whole.memory().end(), bytes.memory().begin())) << "trial " << trial;
    ASSERT_EQ(whole.row(), bytes.row()) << "trial " << trial;
    ASSERT_EQ(whole.column(), bytes.column()) << "trial " << trial;
  }
  EXPECT_EQ(whole.beeps(), bytes.beeps());
}

TEST(Screen, LineEndOnRow25ScrollsTheScreen) {
  Screen s;
  s.locate(2, 1);
  s.print("second");
  s.locate(25, 1);
  s.print_line("last");
  EXPECT_EQ(screen_row_text(s, 1), "second");
  EXPECT_EQ(screen_row_text(s, 24), "last");
  EXPECT_EQ(screen_row_text(s, 25), "");
  EXPECT_EQ(s.row(), 25);
}

TEST(Screen, ClsBlanksInTheCurrentColoursAndHomesTheCursor) {
  Screen s;
  s.locate(10, 10);
  s.print("x");
  s.color(7, 8);
  s.cls();
  EXPECT_EQ(cell(s, 10, 10), " ");
  EXPECT_EQ(s.attribute_at(25, 80), 0x87);
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.column(), 1);
}

TEST(Screen, AttributeHoldsSixteenBackgroundsAndBlink) {
  Screen s;
  s.color(15, 8);
  EXPECT_EQ(s.attribute(), 0x8F);
  s.color(20, 2);  // blinking red on green
  EXPECT_EQ(s.attribute(), 0xA4);
  s.color(3);  // background kept
  EXPECT_EQ(s.background(), 2);
  EXPECT_EQ(s.attribute(), 0x23);
}

TEST(Screen, OutOfRangeCallsAreIllegalFunctionCalls) {
  Screen s;
  const auto expect_illegal = [](auto call, const char* what) {
    try {
      call();
      ADD_FAILURE() << what << " did not throw";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kIllegalFunctionCall) << what;
    }
  };
  expect_illegal([&] { s.locate(0, 1); }, "LOCATE 0,1");
  expect_illegal([&] { s.locate(26, 1); }, "LOCATE 26,1");
  expect_illegal([&] { s.locate(1, 81); }, "LOCATE 1,81");
  expect_illegal([&] { s.color(32); }, "COLOR 32");
  expect_illegal([&] { s.color(7, 16); }, "COLOR 7,16");
  expect_illegal([&] { s.color(7, 0, 16); }, "COLOR 7,0,16");
  expect_illegal([&] { (void)s.character_at(1, 0); }, "SCREEN(1,0)");
  expect_illegal([&] { s.set_video_mode(2); }, "mode 2");
  EXPECT_EQ(s.row(), 1);
  EXPECT_EQ(s.foreground(), 7);
}

TEST(Screen, MemoryIsTheCellsRowByRowCharacterThenAttribute) {
  Screen s;
  s.locate(2, 3);
  s.color(1, 4);
  s.print("Q");
  const int at = 160 * 1 + 2 * 2;
  EXPECT_EQ(s.memory()[at], 'Q');
  EXPECT_EQ(s.memory()[at + 1], 0x41);
  s.memory()[0] = 0xC9;
  EXPECT_EQ(s.character_at(1, 1), 0xC9);
}

TEST(Screen, VideoModeChoosesTheSegment) {
  Screen colour(3), mono(7);
  EXPECT_EQ(colour.segment(), 0xB800u);
  EXPECT_EQ(mono.segment(), 0xB000u);
}

TEST(Screen, ControlCharactersEndLinesBeepAndTab) {
  Screen s;
  s.print("a\tb\x07");
  EXPECT_EQ(cell(s, 1, 9), "b");
  EXPECT_EQ(s.beeps(), 1);
  s.print("\rc");
  EXPECT_EQ(cell(s, 2, 1), "c");
}

TEST(Screen, KeyLineHoldsRow25OutOfScrolling) {
  Screen s;
  s.set_key_label(1, "HELP");
  s.show_key_line(true);
  EXPECT_EQ(screen_row_text(s, 25).substr(0, 8), "1HELP   ");
  EXPECT_EQ(s.attribute_at(25, 2), 0x70);
  EXPECT_EQ(screen_row_text(s, 25).substr(72), "10");
  s.locate(24, 1);
  s.print_line("x");
  s.cls();
  EXPECT_EQ(screen_row_text(s, 24), "");
  EXPECT_EQ(screen_row_text(s, 25).substr(0, 5), "1HELP");
  s.show_key_line(false);
  EXPECT_EQ(screen_row_text(s, 25), "");
}

// The text of a number in six columns, counting the texts made.
int number_texts = 0;
void six_columns(int64_t value, std::string& text) {
  ++number_texts;
  text = std::to_string(value);
  text.insert(0, 6 - std::min<size_t>(6, text.size()), ' ');
}

// A number printed in place shows as print() of its text would, to whoever
// looks and however they look; only the texts someone looked at are made.
TEST(Screen, ANumberPrintedInPlaceIsMadeOnlyWhenTheScreenIsLookedAt) {
  Screen s;
  HeadlessPresenter presenter;
  s.attach(&presenter);
  number_texts = 0;
  s.color(14, 1);
  for (int64_t record = 1; record <= 1000; ++record) {
    s.locate(23, 39);
    s.print_number(record, 6, six_columns);
  }
  EXPECT_EQ(s.column(), 45);
  EXPECT_EQ(number_texts, 0);
  s.present();
  EXPECT_EQ(number_texts, 1);
  EXPECT_EQ(screen_row_text(s, 23), std::string(38, ' ') + "  1000");
  EXPECT_EQ(s.attribute_at(23, 44), 0x1E);

  // Each way of looking, and each write that may cover it, sees the last
  // number written.
  const struct {
    const char* look;
    std::function<std::string(Screen&)> see;
  } looks[] = {
      {"SCREEN()", [](Screen& t) { return std::string(1, static_cast<char>(t.character_at(23, 44))); }},
      {"memory", [](Screen& t) { return std::string(1, static_cast<char>(t.memory()[2 * (22 * 80 + 43)])); }},
      {"present", [&](Screen& t) {
         t.present();
         const std::string& text = presenter.last_text();
         size_t line = 0;
         for (int row = 1; row < 23; ++row) line = text.find('\n', line) + 1;
         return text.substr(line + 43, 1);
       }},
      {"a print over its last cell", [](Screen& t) {
         t.locate(23, 44);
         t.print("");
         return std::string(1, static_cast<char>(t.character_at(23, 44)));
       }},
      {"a scroll", [](Screen& t) {
         t.locate(25, 1);
         t.print_line("");
         return std::string(1, static_cast<char>(t.character_at(22, 44)));
       }},
  };
  for (const auto& l : looks) {
    Screen t;
    t.attach(&presenter);
    for (int64_t n : {7, 8, 9}) {
      t.locate(23, 39);
      t.print_number(n, 6, six_columns);
    }
    EXPECT_EQ(l.see(t), "9") << l.look;
  }
  // Printed over, the newer text stands; a field that would reach column 80
  // is printed at once.
  s.locate(23, 39);
  s.print_number(123456, 6, six_columns);
  s.locate(23, 41);
  s.print("ab");
  EXPECT_EQ(screen_row_text(s, 23), std::string(38, ' ') + "12ab56");
  number_texts = 0;
  s.locate(5, 75);
  s.print_number(42, 6, six_columns);
  EXPECT_EQ(number_texts, 1);
  EXPECT_EQ(screen_row_text(s, 5), std::string(74, ' ') + "    42");
}

// A number rewritten at its place leaves the screen and the cursor as
// LOCATE and print_number do, in the same place and colours and after
// everything that moves it, colours it or writes over it.
TEST(Screen, ANumberRewrittenAtItsPlaceIsAsLocateAndPrintNumber) {
  Screen fast, whole;
  const auto both = [&](const std::function<void(Screen&)>& step) {
    step(fast);
    step(whole);
  };
  const auto cells = [](Screen& t) {
    const auto m = t.memory();
    return std::vector<unsigned char>(m.begin(), m.end());
  };
  struct Step {
    int row, column;
    int64_t value;
    int width;
    std::function<void(Screen&)> before;
    bool look_after = false;  // the cells compared (a look, which writes the number into them)
    Screen::NumberText text = six_columns;
  };
  // The same field's text made another way: a number of its own.
  const Screen::NumberText left_aligned = [](int64_t value, std::string& text) {
    text = std::to_string(value);
    text.resize(6, ' ');
  };
  const Step steps[] = {
      {23, 39, 7, 6, {}},
      {23, 39, 8, 6, {}},
      {23, 39, 9, 6, [](Screen& t) { t.color(14, 1); }, true},
      {23, 39, 10, 6, {}},
      {23, 39, 11, 6, [](Screen& t) { t.print("Assert failure"); }, true},
      {23, 39, 12, 6, {}},
      {23, 39, 12, 6, [](Screen& t) { t.locate(2, 5); }},
      {23, 40, 13, 6, {}},
      {23, 40, 14, 5, {}, true},
      {5, 75, 15, 6, {}},
      {5, 75, 16, 6, {}},
      {25, 1, 17, 6, [](Screen& t) { t.locate(25, 80), t.print("x"); }},
      {23, 39, 18, 6, [](Screen& t) { (void)t.character_at(23, 39); }},
      {23, 39, 19, 6, {}},
      {23, 39, 20, 6, {}, false, left_aligned},
      {23, 39, 21, 6, {}, true},
      {23, 39, 22, 6, [](Screen& t) { t.color(7, 0); }},
      {23, 39, 23, 6, [](Screen& t) { t.color(14, 1); }, true},
      {23, 39, 24, 1, {}},
      {23, 39, 25, 6, {}, true},
  };
  for (const Step& step : steps) {
    if (step.before) both(step.before);
    fast.print_number_at(step.row, step.column, step.value, step.width, step.text);
    whole.locate(step.row, step.column);
    whole.print_number(step.value, step.width, step.text);
    EXPECT_EQ(fast.row(), whole.row()) << step.value;
    EXPECT_EQ(fast.column(), whole.column()) << step.value;
    if (step.look_after) {
      EXPECT_EQ(cells(fast), cells(whole)) << step.value;
    }
  }
  // Outside the screen, as LOCATE: refused, and nothing changes, even where
  // the cells' offset is the pending number's (row 24, column -41).
  EXPECT_THROW(fast.print_number_at(24, -41, 20, 6, six_columns), Error);
  EXPECT_THROW(fast.print_number_at(26, 39, 20, 6, six_columns), Error);
  EXPECT_EQ(cells(fast), cells(whole));
  EXPECT_EQ(fast.character_at(23, 44), '5');
}

TEST(HeadlessScreen, DumpsGlyphsAsUtf8WithTrailingBlanksCut) {
  Screen s;
  s.locate(1, 1);
  s.print("\xC9\xCD\xBB ok  ");
  HeadlessPresenter p;
  s.attach(&p);
  s.present();
  s.beep();
  EXPECT_EQ(p.presents(), 1);
  EXPECT_EQ(p.beeps(), 1);
  EXPECT_EQ(p.last_text().substr(0, p.last_text().find('\n')), "╔═╗ ok");
  EXPECT_EQ(std::count(p.last_text().begin(), p.last_text().end(), '\n'), 25);
}

}  // namespace
}  // namespace dos
