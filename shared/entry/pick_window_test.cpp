/*
 * Runs the pick window with scripted keys over a busy screen and checks the choice, the ending key
 * and the look of the window. Each test goes through pick(), which sets the fields that SPOPTWIN
 * takes by reference, queues the keys and afterwards compares the whole screen with its state
 * before the call. A key-read hook set in the constructor captures the open window for the golden
 * files.
 */
#include "shared/entry/pick_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/keys.h"
#include "shared/entry/field_test_support.h"
#include "tests/support/box_joints.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using Cells = std::vector<unsigned char>;

class PickWindowTest : public FieldTest {
 protected:
  PickWindowTest() {
    // A busy screen under the window, so that the restore shows.
    screen.color(7, 1);
    screen.cls();
    for (int r = 1; r <= 24; ++r) {
      screen.locate(r, 1);
      screen.color(r % 16, (r / 3) % 8);
      screen.print(std::string(80, static_cast<char>('a' + r % 26)));
    }
    // The window and a margin around it as the user sees them at the first
    // key read, text and colours, then row 25 (the toggle hint).
    keys.on_read([this] {
      // The hook runs at every key read, but only the first finds shown empty; pick() empties it
      // again for the next window.
      if (shown.empty()) {
        // SPOPTWIN writes its corrections into these same members, so the area follows the window
        // as placed. At row 5, column 20 with 4 items it is rows 4 to 15 and columns 19 to 50.
        const int top = std::max(row - 1, 1), left = std::max(col - 1, 1);
        const int bottom = std::min(row + count + 6, 25), right = std::min(col + 30, 80);
        shown = test::screen_area_text(screen, top, left, bottom, right) +
                test::screen_area_attributes(screen, top, left, bottom, right) + "row 25:\n" +
                test::screen_area_text(screen, 25, 1, 25, 80) + test::screen_area_attributes(screen, 25, 1, 25, 80);
        joints = test::box_mismatches(screen);
      }
    });
  }

  Cells cells() const { return Cells(screen.memory().begin(), screen.memory().end()); }

  // Opens the window with the given items and typed keys; checks that the
  // screen and COLOUR_BACKGROUND are as before afterwards.
  void pick(std::vector<std::string> items, std::string style_text, std::string_view script, int16_t first = 1) {
    options = std::move(items);
    // Items count from 1, so a blank entry takes index 0 and the count is one less than the size.
    options.insert(options.begin(), "");
    count = static_cast<int16_t>(options.size() - 1);
    style = std::move(style_text);
    choice = first;
    keys.type(script);
    shown.clear();
    const Cells before = cells();
    const int16_t background = block.COLOUR_BACKGROUND;
    SPOPTWIN(io, row, col, title, count, options, style, choice);
    EXPECT_EQ(cells(), before) << "the screen under the window is not restored";
    EXPECT_EQ(block.COLOUR_BACKGROUND, background);
    EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
  }

  // pick() does not reset row and col: a second window in the same test opens where the first one
  // wrote them back.
  int16_t row = 5, col = 20, count = 0, choice = 1;
  std::string title = "Pick one", style;
  std::vector<std::string> options;
  std::string shown;
  std::string joints;  // the frame's mismatched junctions at the first key read
};

std::vector<std::string> numbered_items(int n) {
  std::vector<std::string> items;
  for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

TEST_F(PickWindowTest, NumberedListShowsTenAndZeroPicksTheTenth) {
  pick(numbered_items(12), "", "0");
  EXPECT_EQ(count, 10);
  EXPECT_EQ(choice, 10);
  EXPECT_EQ(style, "");
  test::expect_golden("spoptwin_numbered.txt", shown);
}

TEST_F(PickWindowTest, SeparatorLineMovesTheItemsBelowIt) {
  // Two steps down from item 1 must reach item 3, so the separator above it is no stop for the
  // highlight.
  pick(numbered_items(4), "3", "{DOWN}{DOWN}{ENTER}", 1);
  EXPECT_EQ(choice, 3);
  test::expect_golden("spoptwin_separator.txt", shown);
  EXPECT_EQ(joints, "") << "the title's rule joins the double sides";
  for (const char* beyond : {"5", "99999999999"}) {  // no item there: no separator
    pick(numbered_items(4), beyond, "4");
    EXPECT_EQ(choice, 4) << beyond;
    EXPECT_EQ(shown.find("║─"), std::string::npos) << beyond;
  }
}

TEST_F(PickWindowTest, LetteredListPicksByLetterInEitherCase) {
  for (const char* key : {"c", "C"}) {
    pick({"Alpha", "Beta", "Gamma", "Delta"}, "A", key);
    EXPECT_EQ(choice, 3) << key;
    EXPECT_EQ(style, "") << key;
  }
  pick({"Alpha", "Beta"}, "A", "Z{ENTER}", 2);  // no item Z: a beep, then Enter
  EXPECT_EQ(screen.beeps(), 1);
  EXPECT_EQ(choice, 2);
}

TEST_F(PickWindowTest, PlusMinusStyleStepsSidewaysAndHandsNavigationKeysBack) {
  // The highlight goes from 1 to 2, 3 and back to 2, where Down ends the window instead of moving
  // on.
  pick({"One", "Two", "Three"}, "+/-", "{RIGHT}{RIGHT}{LEFT}{DOWN}");
  EXPECT_EQ(style, block.KEY_DOWN);
  EXPECT_EQ(choice, 2);
  // Left from item 1 wraps round to item 3, and F11 ends this form of the list although a numbered
  // one stays open on it.
  pick({"One", "Two", "Three"}, "+/-", "{LEFT}{F11}");
  EXPECT_EQ(style, block.KEY_F11);
  EXPECT_EQ(choice, 3);
}

TEST_F(PickWindowTest, NavigationKeysEndOtherListsWithoutAChoice) {
  for (const char* key : {"{F1}", "{F7}", "{PGUP}", "{PGDN}", "{HOME}"}) {
    pick({"One", "Two"}, "", key, 2);
    EXPECT_EQ(choice, 0) << key;
    EXPECT_EQ(style, dos::parse_key_script(key).front()) << key;
  }
}

TEST_F(PickWindowTest, EscapeLeavesAPlainListAndOnlyTheLastItemOfAToggleList) {
  pick({"One", "Two"}, "A", "{ESC}", 2);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(style, block.KEY_F10);
  // Esc and F10 on item 1 are passed over without a beep; after two steps down the same Esc ends
  // the list on item 3.
  pick({"Paper  [ ]", "Ribbon [*]", "Done"}, "A", "{ESC}{F10}{DOWN}{DOWN}{ESC}");
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(style, block.KEY_F10);
  EXPECT_EQ(screen.beeps(), 0);
}

TEST_F(PickWindowTest, ToggleListFlipsMarksAndShowsItsHint) {
  screen.locate(25, 1);
  screen.print(std::string(79, ' '));
  // Each flip also moves the highlight down one. The blanks set item 1 on and item 2 off, Up
  // returns from 3 to 2, the third blank sets it on again, and Down goes from 3 to 4, where Enter
  // ends the list. D, the fourth letter, puts the separator above item 4.
  pick({"Paper  [ ]", "Ribbon [*]", "Cutter [ ]", "Done"}, "D", "  {UP} {DOWN}{ENTER}");
  EXPECT_EQ(options[1], "Paper  [*]");
  EXPECT_EQ(options[2], "Ribbon [*]");  // flipped off, then on again
  EXPECT_EQ(options[3], "Cutter [ ]");
  EXPECT_EQ(choice, 4);
  EXPECT_EQ(style, block.KEY_F10);
  test::expect_golden("spoptwin_toggle.txt", shown);
}

TEST_F(PickWindowTest, ListWithoutLabelsPicksByFirstCharacter) {
  pick({"Monthly", "Mixed", "weekly", "Daily"}, "+++)", "M");
  EXPECT_EQ(choice, 1);  // the first of the two
  // The highlight starts on item 4, so Enter also shows that the refused key did not move it.
  pick({"Monthly", "Mixed", "weekly", "Daily"}, "+++)", "w{ENTER}", 4);
  EXPECT_EQ(screen.beeps(), 1);  // a lower-case first letter is no hot key
  EXPECT_EQ(choice, 4);
  test::expect_golden("spoptwin_no_labels.txt", shown);
}

TEST_F(PickWindowTest, PlacementCorrections) {
  struct Case {
    const char* what;
    int16_t row, col;
    int items;
    std::string widest;
    int16_t want_row, want_col;
  } cases[] = {
      {"row 0", 0, 10, 5, "Item", 13, 10},            // H = 5 + 4 + 1, ROW = 23 - H
      {"row 22", 22, 10, 5, "Item", 13, 10},
      {"row that fits", 14, 10, 5, "Item", 14, 10},   // 14 = 24 - H
      {"column 1", 3, 1, 5, "Item", 3, 2},
      {"too wide", 3, 60, 2, std::string(20, 'w'), 3, 48},  // WW = 28, COL = 76 - WW
      {"column 0", 3, 0, 2, "Item", 3, 60},  // the title is widest: WW = 16
  };
  for (const auto& c : cases) {
    std::vector<std::string> items = numbered_items(c.items);
    items[0] = c.widest;
    // Both are set afresh for each case because the call overwrites them. The window is 8 columns
    // wider than its longest text: 20 characters give 28 and column 76 - 28 = 48, while the 8 of
    // the title give 16 and column 60.
    row = c.row;
    col = c.col;
    pick(items, "", "{ENTER}");
    EXPECT_EQ(row, c.want_row) << c.what;
    EXPECT_EQ(col, c.want_col) << c.what;
  }
}

TEST_F(PickWindowTest, DosShellAndHooksLeaveTheWindowOpen) {
  pick({"One", "Two"}, "", "{F6}{F11}{F12}{ENTER}", 2);
  EXPECT_EQ(shells, 1);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(screen.beeps(), 0);
}

TEST_F(PickWindowTest, HighlightColoursByDisplay) {
  for (const int16_t colour_screen : {0, 1}) {
    block.COLOUR_SCREEN = colour_screen;
    int16_t lit_fg = 0, lit_bg = 0;
    // An attribute byte holds the foreground in its low four bits and the background in the high
    // four, so 8 on 8 would read as 0x88.
    keys.on_read([&] { lit_fg = screen.attribute_at(9, 23) & 0x0F, lit_bg = screen.attribute_at(9, 23) >> 4; });
    pick({"One", "Two"}, "", "{ENTER}", 2);  // item 2 on row 5 + 2 + 2
    EXPECT_EQ(lit_fg, colour_screen ? block.COLOUR_INPUT : block.COLOUR_HIGHLIGHT_FG) << colour_screen;
    EXPECT_EQ(lit_bg, colour_screen ? 8 : block.COLOUR_HIGHLIGHT_BG) << colour_screen;
  }
}

}  // namespace
}  // namespace orv
