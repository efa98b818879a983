/*
 * Drives SPISCROL with typed key scripts over a three-entry list and checks what comes back in the
 * value, FOUND, LIST_POS and KEY, along with beeps and printed text. The fixture's run() loads the
 * in/out arguments, plays one script and requires that the field used up its keys. List, count and
 * blank_ok persist between runs within a test, as does the screen's beep tally.
 */
#include "shared/entry/code_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/entry/field_test_support.h"

namespace orv {
namespace {

class CodeListTest : public FieldTest {
 protected:
  // Runs the field at row 10, column 20 (descriptions on row 12, column 30).
  void run(std::string_view script, std::string start = "", std::string mode = "") {
    keys.type(script);
    // The same argument carries the mode word in and the ending key out, so it must be set again
    // before each call.
    key = mode;
    value = start;
    SPISCROL(io, list, count, 12, 30, 10, 20, 2, 2, 1, 0, blank_ok, found, list_pos, key, value);
    EXPECT_EQ(keys.keys_left(), 0u) << script;
  }

  // Element 0 is a filler, since the field reads entries 1 to count.
  std::vector<std::string> list = {"", "ABAlpha", "CDCharlie", "EFEcho"};
  int16_t count = 3, blank_ok = 0, found = 9;
  float list_pos = 0;
  std::string key, value;
};

TEST_F(CodeListTest, BrowsingWithF3AndF4) {
  struct Case {
    const char* start;
    const char* script;
    const char* shown;  // the code in the field when Enter comes
  };
  // BX lies between AB and CD, at position 1.5: F3 rounds down to entry 1 and F4 takes the floor
  // of 2.5, entry 2. At either end of the list browsing stays put, and a blank field starts from
  // the last entry with F3 and the first with F4.
  const Case cases[] = {
      {"", "{F4}", "AB"},   {"", "{F3}", "EF"},   {"AB", "{F3}", "AB"}, {"EF", "{F4}", "EF"},
      {"BX", "{F3}", "AB"}, {"BX", "{F4}", "CD"}, {"AA", "{F4}", "AB"}, {"CD", "{F3}", "AB"},
      {"CD", "{F4}", "EF"}, {"", "{F4}{F4}{F4}{F4}{F3}", "CD"},
  };
  for (const Case& c : cases) {
    run(std::string(c.script) + "{ENTER}", c.start);
    EXPECT_EQ(value, c.shown) << c.start << c.script;
    EXPECT_EQ(found, -1) << c.start << c.script;
    EXPECT_EQ(key, "") << c.start << c.script;
  }
}

TEST_F(CodeListTest, F3BelowEveryEntryBlanksTheField) {
  // F3 from position 0.5 selects entry 0, which reads as blank. Without blank_ok, Enter would then
  // suggest AB instead of ending the field.
  blank_ok = 1;
  run("{F3}{ENTER}", "AA");
  EXPECT_EQ(value, "  ");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(list_pos, 0.5F);
}

TEST_F(CodeListTest, EnterOnACodeNotInTheListSuggestsTheNearest) {
  struct Case {
    const char* typed;
    const char* suggested;
  };
  // The longer common start wins: CX shares a letter with CD and EA with EF. BX shares none with
  // AB or CD, and the tie goes to the lower entry.
  const Case cases[] = {{"BX", "AB"}, {"CX", "CD"}, {"EA", "EF"}, {"GH", "EF"}, {"AA", "AB"}, {"", "AB"}};
  int beeps = 0;
  for (const Case& c : cases) {
    // The first Enter is answered with the suggestion and a beep; the second accepts it.
    run(std::string(c.typed) + "{ENTER}{ENTER}");
    EXPECT_EQ(value, c.suggested) << c.typed;
    EXPECT_EQ(found, -1) << c.typed;
    EXPECT_EQ(screen.beeps(), ++beeps) << c.typed;
  }
}

TEST_F(CodeListTest, FieldsThatEndWithoutAnEntry) {
  blank_ok = 1;
  run("{ENTER}");
  EXPECT_EQ(value, "  ");
  EXPECT_EQ(found, 0);

  run("ZZ{ENTER}", "", kAnyCodeMode);
  EXPECT_EQ(value, "ZZ");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(key, "");

  run("X?{ENTER}");
  EXPECT_EQ(value, "X?");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(key, "");
  EXPECT_EQ(screen.beeps(), 0);
}

TEST_F(CodeListTest, NavigationKeysEndTheFieldAndTellWhetherTheCodeIsListed) {
  run("CD{UP}");
  EXPECT_EQ(key, block.KEY_UP);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(list_pos, 2.0F);
  // The list is searched before the key is judged, so the position is set even for an unlisted
  // code: CX sorts after CD, entry 2, giving 2.5.
  run("CX{DOWN}");
  EXPECT_EQ(key, block.KEY_DOWN);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(list_pos, 2.5F);
  run("{ESC}");
  EXPECT_EQ(key, block.KEY_F10);
}

TEST_F(CodeListTest, DescriptionsArePrintedWithoutClearingTheLine) {
  run("{F4}{F4}{F3}{ENTER}");
  // Alpha is printed over Charlie and leaves its last two letters standing.
  EXPECT_EQ(row_text(12), std::string(29, ' ') + "Alphaie");
  EXPECT_EQ(row_text(10), std::string(19, ' ') + "AB");
}

TEST_F(CodeListTest, AnEmptyOrOversizedListReadsNoEntry) {
  // With the filler the vector has four strings, so the highest usable count is 3; 4 is already
  // too large and is treated like 0.
  for (int16_t n : {0, 4, 40}) {
    count = n;
    run("{F4}{F3}AB{F4}{ESC}");
    EXPECT_EQ(value, "  ") << n;
    EXPECT_EQ(found, 0) << n;
    EXPECT_EQ(key, block.KEY_F10) << n;
  }
}

}  // namespace
}  // namespace orv
