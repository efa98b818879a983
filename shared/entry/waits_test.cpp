// Every routine of the library that waits for a key waits (the keyboard
// sleeps) rather than polling in a loop: only scans poll.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/entry/code_list.h"
#include "shared/entry/date_field.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/field_test_support.h"
#include "shared/entry/messages.h"
#include "shared/entry/month_calendar.h"
#include "shared/entry/pick_window.h"

namespace orv {
namespace {

// Adds nothing to FieldTest; it gives the suite its name and supplies the screen and block that
// the cases share.
class WaitsTest : public FieldTest {};

// Runs each routine from a table with a script that brings it to its end, then reads the
// keyboard's own counts of polls and waits.
TEST_F(WaitsTest, EveryRoutineWaitingForAKeyWaitsWithoutPolling) {
  struct Case {
    const char* routine;
    const char* script;
    std::function<void(FieldIo&)> run;
  };
  const std::vector<Case> cases = {
      {"SPINPUT", "ab{ENTER}",
       [](FieldIo& f) {
         int16_t exit_keys = 0;
         std::string key, value;
         SPINPUT(f, 5, 10, 8, 0, 0, 0, 0, exit_keys, 8, key, value);
       }},
      {"SPDATE", "010595",
       [](FieldIo& f) {
         // The script has no Enter: the sixth digit ends the date field by itself.
         std::string key, date;
         SPDATE(f, 5, 10, 0, 0, key, date);
       }},
      {"calendar", "{RIGHT}{ENTER}", [](FieldIo& f) { pick_calendar_date(f, "961201"); }},
      {"SPOPTWIN", "{DOWN}{ENTER}",
       [](FieldIo& f) {
         // Named variables, because SPOPTWIN takes these by reference and writes them back; entry
         // 0 of the options is unused.
         int16_t row = 5, col = 10, count = 2, choice = 1;
         std::vector<std::string> options = {"", "One", "Two"};
         std::string style;
         SPOPTWIN(f, row, col, "Pick", count, options, style, choice);
       }},
      {"SPYESNO", "y",
       [](FieldIo& f) {
         int16_t col = 0;
         std::string answer;
         SPYESNO(f, "Save", 20, col, 1, answer, 0);
       }},
      {"SPSPACE", " ", [](FieldIo& f) { SPSPACE(f, "Done", 24, 0); }},
      {"SPISCROL", "AB{ENTER}",
       [](FieldIo& f) {
         std::vector<std::string> list = {"", "ABAlpha", "CDCharlie"};
         int16_t found = 0;
         float list_pos = 0;
         std::string key, value;
         SPISCROL(f, list, 2, 12, 30, 10, 20, 2, 2, 1, 0, 0, found, list_pos, key, value);
       }},
  };
  for (const Case& c : cases) {
    // A new keyboard for each case starts the counts at zero, so one routine's polls cannot be
    // laid to another.
    dos::ScriptedKeyboard fresh(c.script);
    FieldIo waiting{screen, fresh, block, [] {}};
    EXPECT_NO_THROW(c.run(waiting)) << c.routine;
    EXPECT_EQ(fresh.polls(), 0) << c.routine;
    // Without this, a routine that returned before asking for a key would pass the check on polls.
    EXPECT_GT(fresh.waits(), 0) << c.routine;
    EXPECT_EQ(fresh.keys_left(), 0u) << c.routine;
  }
}

}  // namespace
}  // namespace orv
