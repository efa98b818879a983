#include "utilities/keld/keld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_table.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

using test::KeldTest;

using KeldDriverTest = KeldTest;

// Each way KELD is started and left, with the text row 24 shows at the end
// and the CALLER_NAME handed on.
TEST_F(KeldDriverTest, HandsOverAsStartedAndAnswered) {
  const struct Case {
    const char* name;
    const char* caller;
    const char* keys;
    const char* missing;  // a program file taken away first
    const char* target;
    const char* row_24;  // the exit text, when the hand-over was the one asked for
    const char* caller_after;
    const char* menu_request;
  } cases[] = {
      {"removal, F10 at the date", "SALK0702", "{F10}", "", "MENU0702",
       "Returning to point of sale menu. Please wait ...", "SALK0702", ""},
      {"sales program, grid left unsaved", "WINQ0702", "{F10}NN", "", "WINQ0702",
       "Returning to make sales program. Please wait ...", "WINQ0702", ""},
      {"master menu", "MENU0702", "M", "", "MENU0702", "Returning to master menu. Please wait ...", "KELD0702",
       "ZANTRAVE"},
      {"F10 at the menu", "MENU0702", "{F10}", "", "MENU0702", "Returning to point of sale menu. Please wait ...",
       "KELD0702", ""},
      {"item 10", "MENU0702", "0", "", "MENU0702", "Returning to point of sale menu. Please wait ...", "KELD0702",
       ""},
      {"item 4", "MENU0702", "4", "", "FARN0702",
       "Loading point of sale form print positions program. Please wait ...", "KELD0702", ""},
      {"item 1 not installed", "MENU0702", "1 ", "VOSK0702.EXE", "KELD0702",
       "Loading sales representatives set up program. Please wait ...", "KELD0702", ""},
      {"item 10 with the menu not installed", "MENU0702", "0 ", "MENU0702.EXE", "KELD0702",
       "Returning to point of sale menu. Please wait ...", "KELD0702", ""},
      {"sales program not installed", "WINQ0702", "{F10}NN ", "WINQ0702.EXE", "MENU0702",
       "Returning to make sales program. Please wait ...", "WINQ0702", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::KeldHarness h;
    if (*c.missing != '\0') h.remove_program(c.missing);
    h.block.CALLER_NAME = c.caller;
    test::standard_store(h.store);
    const dos::Ending ending = h.run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << h.tm.screen_text();
    EXPECT_EQ(ending.hand_over.target, c.target);
    // A program not installed: message 72 took row 24 and was cleared by
    // the space bar before the hand-over through CALLER_NAME.
    // (The exit clears 79 columns: the corner of the tender grid's frame in
    // column 80 stays.)
    std::string row = h.tm.row_text(24);
    if (row.ends_with("\u255D")) row.resize(row.size() - std::string("\u255D").size());
    EXPECT_EQ(h.trimmed(row), *c.missing != '\0' ? "" : c.row_24);
    EXPECT_EQ(h.handed(ending).CALLER_NAME, c.caller_after);
    EXPECT_EQ(h.handed(ending).MENU_REQUEST, c.menu_request);
    if (*c.missing != '\0') {
      EXPECT_TRUE(h.showed("Please contact Orvantis Business Software or your dealer for this option."));
    }
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// The not-installed case hands over from its own code: a second missing
// program there ends KELD with the error's report instead of going round.
TEST_F(KeldDriverTest, MissingProgramInTheNotInstalledCaseEndsWithItsReport) {
  remove_program("MENU0702.EXE");
  block.CALLER_NAME = "SALK0702";
  block.COMPANY_NAME = "HARBOUR HARDWARE";
  const dos::Ending ending = run("{F10} ");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, dos::kFileNotFound);
  EXPECT_TRUE(showed("Please contact Orvantis Business Software or your dealer for this option."));
  EXPECT_NE(tm.screen_text().find("Error code 53 in line"), std::string::npos) << tm.screen_text();
}

// The menu window shows DMEN's ten items under its title.
TEST_F(KeldDriverTest, MenuShowsTheUtilitiesItems) {
  test::standard_store(store);
  std::string shown;
  tm.keys.on_read([&] {
    if (shown.empty()) shown = tm.screen_text();
  });
  run("{F10}");
  for (const char* item : {"Set up sales representatives", "Set up credit cards", "Reset the next invoice number",
                           "Set up posting options", "Return to point of sale menu", "Point of Sale Utilities Menu"})
    EXPECT_NE(shown.find(item), std::string::npos) << item << "\n" << shown;
}

// A job's message on row 24 stands alone there: the menu's hint line, as
// long as its "(P)rofit" part in a store of several divisions, goes first.
TEST_F(KeldDriverTest, AJobsMessageReplacesTheMenusHintLine) {
  const struct Case {
    const char* what;
    const char* keys;
    const char* message;
  } cases[] = {
      {"the drawer on no port", "7K", "Cash drawer is inactive."},
      {"no pole display", "85", "Pole display is inactive."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.block.DIVISION_COUNT = 2;
    h.block.DIVISION_TABLE[1] = "01MAIN STORE";
    h.block.DIVISION_TABLE[2] = "02SOUTH STORE";
    std::string hint, row;
    h.tm.keys.on_read([&] {
      const std::string now = h.tm.row_text(24);
      if (hint.empty() && now.find("(P)rofit") != std::string::npos) hint = now;
      if (row.empty() && now.find(c.message) != std::string::npos) row = now;
    });
    h.run(std::string(c.keys) + " {F10}");
    ASSERT_FALSE(hint.empty()) << "the menu's hint line with its (P)rofit part";
    EXPECT_EQ(test::KeldHarness::trimmed(row), std::string(c.message) + " Press <space> to continue.");
  }
}

}  // namespace
}  // namespace orv
