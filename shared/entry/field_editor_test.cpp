#include "shared/entry/field_editor.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "shared/entry/field_test_support.h"

namespace orv {
namespace {

struct Field {
  int16_t max_len = 5, upper = 0, numeric = 0, yes_no = 0, mask = 0, exit_keys = 0, width = 5;
};

class FieldEditorTest : public FieldTest {
 protected:
  // Edits value in a field at row 5, column 10 with the typed script.
  std::string edit(const Field& f, std::string value, std::string_view script) {
    keys.type(script);
    exit_keys = f.exit_keys;
    SPINPUT(io, 5, 10, f.max_len, f.upper, f.numeric, f.yes_no, f.mask, exit_keys, f.width, key, value);
    return value;
  }
  std::string row5() const { return row_text(5); }

  std::string key = "unset";
  int16_t exit_keys = 0;
};

TEST_F(FieldEditorTest, EditingKeysAndKinds) {
  Field text;
  Field one;
  one.max_len = 1;
  Field yes_no = one;
  yes_no.yes_no = 1;
  Field numeric;
  numeric.numeric = 1;
  Field upper;
  upper.upper = 1;
  Field three;
  three.max_len = 3;
  Field unseen;
  unseen.width = 0;
  struct Case {
    const char* name;
    Field field;
    const char* value;
    const char* script;
    const char* out;
  };
  const Case cases[] = {
      {"one character ends the field", one, "", "x", "x"},
      {"yes/no holding Y ends on a foreign key", yes_no, "Y", "q", "Y"},
      {"yes/no takes 1 and 0", yes_no, "", "1", "Y"},
      {"yes/no drops other keys", yes_no, "", "qx0", "N"},
      {"numeric 0.00 starts empty", numeric, "0.00", "12{ENTER}", "12"},
      {"numeric 0 starts empty", numeric, "0", "7{ENTER}", "7"},
      {"numeric keeps its value", numeric, "12.5", "{ENTER}", "12.5"},
      {"numeric drops letters", numeric, "", "1a-2.{ENTER}", "1-2."},
      {"upper folds letters", upper, "", "ab1{ENTER}", "AB1"},
      {"no character past MAX_LEN", three, "", "abcd{ENTER}", "abc"},
      {"value cut to MAX_LEN and trimmed", three, "ab   z", "{ENTER}", "ab"},
      {"backspace leaves a blank inside", text, "ABC", "{LEFT}{BKSP}{ENTER}", "A C"},
      {"backspace at the start does nothing", text, "AB", "{LEFT}{LEFT}{BKSP}{ENTER}", "AB"},
      {"ins at the last character does nothing", text, "ABC", "{LEFT}{INS}{ENTER}", "ABC"},
      {"ins before it pushes the rest", text, "ABC", "{LEFT}{LEFT}{INS}{ENTER}", "A BC"},
      {"ins in a full field does nothing", three, "ABC", "{LEFT}{LEFT}{INS}{ENTER}", "ABC"},
      {"typing overwrites", text, "ABC", "{LEFT}{LEFT}x{ENTER}", "AxC"},
      {"del removes at the cursor", text, "ABC", "{LEFT}{LEFT}{LEFT}{DEL}{ENTER}", "BC"},
      {"right stops after the value", text, "AB", "{LEFT}{RIGHT}{RIGHT}{RIGHT}x{ENTER}", "ABx"},
      {"tab empties the field", text, "ABC", "{TAB}x{ENTER}", "x"},
      {"esc without exit keys does nothing", text, "", "{ESC}a{ENTER}", "a"},
      {"navigation keys are ignored without exit keys", text, "", "{UP}{F10}{HOME}{F1}a{ENTER}", "a"},
      {"width 0 edits from the first position", unseen, "ABC", "x{ENTER}", "xBC"},
      {"F6 and F9 leave the field unchanged", text, "AB", "{F6}{F9}{F11}{F12}{ENTER}", "AB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edit(c.field, c.value, c.script), c.out) << c.name;
    EXPECT_EQ(key, "") << c.name;
    EXPECT_EQ(keys.keys_left(), 0u) << c.name;
  }
}

TEST_F(FieldEditorTest, EndingKeysWithExitKeys) {
  Field f;
  f.exit_keys = 1;
  struct Case {
    const char* script;
    std::string key;
  };
  const Case cases[] = {{"{ESC}", block.KEY_F10}, {"{F10}", block.KEY_F10}, {"{UP}", block.KEY_UP},
                        {"{DOWN}", block.KEY_DOWN}, {"{PGUP}", block.KEY_PGUP}, {"{PGDN}", block.KEY_PGDN},
                        {"{HOME}", block.KEY_HOME}, {"{END}", block.KEY_END},   {"{F1}", block.KEY_F1},
                        {"{F2}", block.KEY_F2},     {"{F3}", block.KEY_F3},     {"{F4}", block.KEY_F4},
                        {"{F5}", block.KEY_F5},     {"{F7}", block.KEY_F7},     {"{F8}", block.KEY_F8},
                        {"{F9}{INS}{DEL}{LEFT}{RIGHT}{ENTER}", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(edit(f, "AB", c.script), "AB") << c.script;
    EXPECT_EQ(key, c.key) << c.script;
    EXPECT_NE(key, dos::keys::kEsc) << c.script;
    EXPECT_EQ(exit_keys, 1) << c.script;
  }
}

TEST_F(FieldEditorTest, SideKeysEndTheFieldAndReadMinusOne) {
  Field f;
  f.exit_keys = kSideKeysExit;
  edit(f, "AB", "{LEFT}");
  EXPECT_EQ(key, block.KEY_LEFT);
  EXPECT_EQ(exit_keys, -1);
  edit(f, "AB", "{RIGHT}");
  EXPECT_EQ(key, block.KEY_RIGHT);
}

TEST_F(FieldEditorTest, YesNoByCountry) {
  Field f;
  f.max_len = 3;
  f.yes_no = 1;
  EXPECT_EQ(edit(f, "", "yYoO1{ENTER}"), "YYY");
  block.COUNTRY_CODE = "F";
  EXPECT_EQ(edit(f, "", "yoO1n{ENTER}"), "YYY");
  EXPECT_EQ(edit(f, "", "yNn0{ENTER}"), "NNN");
}

TEST_F(FieldEditorTest, SearchModeTurnsF12IntoF10) {
  Field f;
  f.exit_keys = 1;
  block.SEARCH_MODE = "@SEARCH";
  edit(f, "AB", "{F12}");
  EXPECT_EQ(key, block.KEY_F10);
  EXPECT_EQ(block.SEARCH_MODE, "@F12BACK");
  edit(f, "AB", "{F12}{ENTER}");  // no longer searching: the hook, and the key dropped
  EXPECT_EQ(key, "");
}

TEST_F(FieldEditorTest, F6OpensTheShellAndEditingGoesOn) {
  Field f;
  EXPECT_EQ(edit(f, "AB", "{F6}C{ENTER}"), "ABC");
  EXPECT_EQ(shells, 1);
}

TEST_F(FieldEditorTest, LongEntryKeepsTwelveCharacters) {
  Field f;
  f.mask = kLongEntry;
  f.max_len = 5;
  block.LONG_ENTRY_CUT = "Y";
  EXPECT_EQ(edit(f, "", "ABCDEFGHIJKLMN{ENTER}"), "ABCDEFGHIJKL");
  block.LONG_ENTRY_CUT = "N";
  EXPECT_EQ(edit(f, "", "ABCDEFGHIJKLMN{ENTER}"), "BCDEFGHIJKLM");
  EXPECT_EQ(edit(f, "", "ABCDEFGHIJKL{ENTER}"), "ABCDEFGHIJKL");
}

TEST_F(FieldEditorTest, ScreenFormWhileEditingAndAfter) {
  Field f;
  f.width = 8;
  keys.on_read([&] {
    if (keys.keys_left() == 1) {  // before Enter: the field as the user sees it
      EXPECT_EQ(row5(), std::string(9, ' ') + "A*CD*   xxxx");
      EXPECT_EQ(screen.attribute_at(5, 10) & 0x0F, block.COLOUR_INPUT);
      EXPECT_TRUE(screen.cursor_visible());
      EXPECT_EQ(screen.column(), 11);
    }
  });
  screen.locate(5, 10);
  screen.print("xxxxxxxxxxxx");
  EXPECT_EQ(edit(f, "ABCD", "{LEFT}{LEFT}{BKSP}{ENTER}"), "A CD");
  keys.on_read(nullptr);
  EXPECT_EQ(row5(), std::string(9, ' ') + "A CD" + std::string(4, ' ') + "xxxx");
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
  EXPECT_FALSE(screen.cursor_visible());
}

TEST_F(FieldEditorTest, MaskedFieldShowsDots) {
  Field f;
  f.mask = 1;
  EXPECT_EQ(edit(f, "", "pw{ENTER}"), "pw");
  EXPECT_EQ(row5(), std::string(9, ' ') + "..");
}

TEST_F(FieldEditorTest, WidthZeroLeavesTheScreenAlone) {
  Field f;
  f.width = 0;
  keys.on_read([&] { EXPECT_EQ(row5(), ""); });
  edit(f, "ABC", "{ENTER}");
}

}  // namespace
}  // namespace orv
