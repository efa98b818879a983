/*
 * Checks the rights table by level and program code, and the two kinds of refusal: one with a beep
 * and a message that waits for a key, the other silent.
 */
#include "shared/entry/rights.h"

#include <gtest/gtest.h>

#include "shared/entry/field_test_support.h"

namespace orv {
namespace {

class RightsTest : public FieldTest {};

TEST_F(RightsTest, LevelsByProgram) {
  struct Case {
    const char* level;
    const char* program;
    bool allowed;
  } cases[] = {
      {"9", "HULV", true},  {"9", "JEBA", true},  {"9", "FARN", true},  {"9", "WINQ", true},
      {"9", "KELD", true},  {"9", "GRAX", true},  {"5", "HULV", true},  {"5", "WINQ", true},
      {"5", "GRAX", true},  {"5", "JEBA", false}, {"5", "FARN", false}, {"5", "KELD", false},
      {"6", "JEBA", true},  {"1", "GRAX", false}, {"", "KELD", true},   {"", "JEBA", true},
  };
  for (const auto& c : cases) {
    block.USER_LEVEL = c.level;
    // Only a refusal waits, so only a refused case gets a blank to type; keys_left() then shows
    // that it was used.
    keys.type(c.allowed ? "" : " ");
    // The beep count runs on across the cases, so each one is judged by its difference.
    const int beeps = screen.beeps();
    std::string rights;
    SPPSPASS(io, c.program, rights);
    EXPECT_EQ(rights != "@@@@", c.allowed) << "level '" << c.level << "' " << c.program;
    EXPECT_EQ(screen.beeps() - beeps, c.allowed ? 0 : 1) << c.level << " " << c.program;
    EXPECT_EQ(keys.keys_left(), 0u) << c.level << " " << c.program;
  }
  block.USER_LEVEL = "8";
  std::string rights;
  SPPSPASS(io, "FARN", rights);
  EXPECT_EQ(rights, "98");
}

TEST_F(RightsTest, RefusalShowsTheMessageOnAClearedScreen) {
  screen.locate(3, 1);
  screen.print("the program's screen");
  block.USER_LEVEL = "5";
  std::string seen;
  // Read while the message still waits. Its 70 characters are centred in 80 columns, hence the 5
  // leading blanks.
  keys.on_read([&] { seen = row_text(12); });
  keys.type("x ");
  std::string rights;
  SPPSPASS(io, "KELD", rights);
  EXPECT_EQ(rights, "@@@@");
  EXPECT_EQ(seen, "     User is not authorized to use this routine. Press <space> to continue.");
  EXPECT_EQ(row_text(3), "");
}

TEST_F(RightsTest, ProgramOutsideTheTableIsRefusedSilently) {
  std::string rights;
  // No key is queued, as this refusal does not wait for one.
  SPPSPASS(io, "TOVY", rights);
  EXPECT_EQ(rights, "@@@@");
  EXPECT_EQ(screen.beeps(), 0);
}

}  // namespace
}  // namespace orv
