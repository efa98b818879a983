#include "shared/entry/date_field.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "shared/entry/field_test_support.h"
#include "tests/support/box_joints.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

class DateFieldTest : public FieldTest {
 protected:
  // The default block types dates month-day-year, has the accounting date
  // 940215 and fiscal years of the calendar months of 1993, 1994 and 1995.
  DateFieldTest() {
    EXPECT_EQ(block.DATE_FORMAT, "2");
    EXPECT_EQ(block.ACCOUNTING_DATE, "940215");
    keys.on_read([this] { note_message(); });
  }

  // Keeps each message that row 25 shows with the press-space prompt.
  void note_message() {
    static const std::string kPrompt = " Press <space> to continue.";
    std::string row = row_text(25);
    std::size_t prompt = row.find(kPrompt);
    if (row != last_row_ && prompt != std::string::npos) {
      std::string message = row.substr(0, prompt);
      messages.push_back(message.erase(0, message.find_first_not_of(' ')));
    }
    last_row_ = row;
  }

  // Runs the field at row 5, column 10 on date with the typed script.
  std::string run(std::string_view script, std::string date = "", int16_t mode = kDateAnyValid,
                  int16_t exit_keys = 0) {
    keys.type(script);
    key = "unset";
    SPDATE(io, 5, 10, exit_keys, mode, key, date);
    EXPECT_EQ(keys.keys_left(), 0u) << script;
    return date;
  }

  std::string key;
  std::vector<std::string> messages;
  std::string last_row_;
};

TEST_F(DateFieldTest, TypingInTheInstallationsOrder) {
  EXPECT_EQ(run("010595"), "950105");
  EXPECT_EQ(key, "");
  EXPECT_EQ(row_text(5), std::string(9, ' ') + "01.05.95");

  block.DATE_FORMAT = "3";
  EXPECT_EQ(run("050195"), "950105");
  block.DATE_FORMAT = "";
  EXPECT_EQ(run("950105"), "950105");
}

TEST_F(DateFieldTest, TheFieldShowsTheDateAndTheTemplate) {
  keys.on_read([&] {
    if (keys.keys_left() == 3) {
      EXPECT_EQ(row_text(5), std::string(9, ' ') + "12.31.94");
    }
    if (keys.keys_left() == 1) {
      EXPECT_EQ(row_text(5), std::string(9, ' ') + "mm.dd.yy");
    }
  });
  EXPECT_EQ(run("{F9}{TAB}{ENTER}", "941231", kDateMayBeEmpty), "yymmdd");
}

TEST_F(DateFieldTest, EditingKeys) {
  struct Case {
    const char* name;
    const char* start;
    const char* script;
    const char* out;
  };
  const Case cases[] = {
      {"the sixth digit replaces the last and ends", "941231", "5", "951231"},
      {"backspace blanks the digit before the cursor", "941231", "{BKSP}{ENTER}85", "851231"},
      {"tab empties the field", "941231", "{TAB}010595", "950105"},
      {"enter on an incomplete date does nothing", "", "01{ENTER}0595", "950105"},
      {"left and right move within the typed digits", "", "0105{LEFT}{LEFT}{LEFT}2{RIGHT}{RIGHT}{RIGHT}95",
       "950205"},
      {"navigation keys are dropped without exit keys", "", "01{UP}{ESC}{F10}{HOME}{F11}{F12}0595", "950105"},
      {"letters are dropped", "", "01a0595", "950105"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.script, c.start), c.out) << c.name;
    EXPECT_EQ(key, "") << c.name;
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DateFieldTest, ValidDatesOfTheCentury) {
  struct Case {
    const char* typed;
    bool valid;
  };
  const Case cases[] = {{"022996", true}, {"022995", false}, {"010110", false}, {"010199", true},
                        {"123111", true}, {"023096", false}, {"130195", false}, {"010095", false}};
  for (const Case& c : cases) {
    messages.clear();
    // A rejected date: the message waits for the space bar, then a second
    // Tab and a good date end the field.
    run(std::string(c.typed) + (c.valid ? "" : "{SPACE}{TAB}010195"));
    EXPECT_EQ(messages, c.valid ? std::vector<std::string>{} : std::vector<std::string>{kDateNotCorrect}) << c.typed;
  }
}

TEST_F(DateFieldTest, PeriodModesNeedAFiscalPeriod) {
  EXPECT_EQ(run("021594", "", 1), "940215");
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 14);
  EXPECT_EQ(run("123192{SPACE}3", "", 1), "931231");
  EXPECT_EQ(messages, std::vector<std::string>{kDateOutsidePeriods});
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 12);
  EXPECT_EQ(screen.beeps(), 1);

  messages.clear();
  EXPECT_EQ(run("123192"), "921231");  // mode 0: any valid date
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 0);
  EXPECT_TRUE(messages.empty());
}

// F10 on a date outside the periods is refused while some date has a
// period; where none has (last year's first period end damaged, which every
// date reaches first and none falls in), F10 leaves the field after the
// message, so that the user is not held in it for ever.
TEST_F(DateFieldTest, F10LeavesAPeriodFieldOnlyWhereNoDateHasAPeriod) {
  EXPECT_EQ(run("{F10}{SPACE}{TAB}021594", "921231", kDateInFiscalYears, 1), "940215");
  EXPECT_EQ(key, "");
  block.FISCAL_LAST_YEAR[1] = '\xff';
  EXPECT_EQ(run("{F10}{SPACE}", "940215", kDateInFiscalYears, 1), "940215");
  EXPECT_EQ(key, block.KEY_F10);
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 0);
  EXPECT_EQ(messages, (std::vector<std::string>{kDateOutsidePeriods, kDateOutsidePeriods}));
}

TEST_F(DateFieldTest, RowTwentyFiveIsPutBackAfterTheMessage) {
  screen.color(3, 1);
  screen.locate(25, 66);
  screen.print("status line");
  std::string before = row_text(25);
  unsigned char attribute = screen.attribute_at(25, 1);
  run("023095{SPACE}{TAB}022996");
  EXPECT_EQ(messages, std::vector<std::string>{kDateNotCorrect});
  EXPECT_EQ(row_text(25), before);
  EXPECT_EQ(screen.attribute_at(25, 1), attribute);
}

TEST_F(DateFieldTest, EmptyDates) {
  EXPECT_EQ(run("{ENTER}", "", kDateMayBeEmpty), "yymmdd");
  EXPECT_EQ(run("{ENTER}", "yymmdd", kDateMayBeEmpty), "yymmdd");
  EXPECT_EQ(run("{ENTER}", "000000", kDateMayBeEmpty), "000000");
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 0);
  // Mode -2 checks an incomplete date too, and rejects it.
  EXPECT_EQ(run("01{ENTER}{SPACE}{TAB}{ENTER}", "", kDateMayBeEmpty), "yymmdd");
  EXPECT_EQ(messages, std::vector<std::string>{kDateNotCorrect});
}

TEST_F(DateFieldTest, EndingKeysNeedTheExitKeysFlagAndAValidDate) {
  struct Case {
    const char* script;
    std::string key;
  };
  const Case cases[] = {{"{ESC}", block.KEY_F10}, {"{F10}", block.KEY_F10}, {"{UP}", block.KEY_UP},
                        {"{PGDN}", block.KEY_PGDN}, {"{HOME}", block.KEY_HOME}, {"{F9}", block.KEY_F9},
                        {"{F11}", ""},              {"{F12}", ""},              {"{END}{ENTER}", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.script, "941231", kDateAnyValid, 1), "941231") << c.script;
    EXPECT_EQ(key, c.key) << c.script;
    EXPECT_NE(key, dos::keys::kEsc) << c.script;
  }
  // An ending key on an incomplete or refused date does not end the field,
  // and the key that then ends it is the one told: Enter and the sixth
  // digit tell none.
  EXPECT_EQ(run("01{UP}0595", "", kDateAnyValid, 1), "950105");
  EXPECT_EQ(key, "");
  // (Typed month, day, year: the month is the first two positions.)
  const std::string back = "{LEFT}{LEFT}{LEFT}{LEFT}{LEFT}";
  EXPECT_EQ(run("{F9}{SPACE}" + back + "12{ENTER}", "941331", kDateInFiscalYears, 1), "941231");
  EXPECT_EQ(key, "");
  EXPECT_EQ(run("{F9}{SPACE}" + back + "12{F9}", "941331", kDateInFiscalYears, 1), "941231");
  EXPECT_EQ(key, block.KEY_F9);
  EXPECT_EQ(messages, (std::vector<std::string>{kDateNotCorrect, kDateNotCorrect}));
}

TEST_F(DateFieldTest, F6OpensTheShell) {
  EXPECT_EQ(run("01{F6}0595"), "950105");
  EXPECT_EQ(shells, 1);
}

TEST_F(DateFieldTest, F5OpensTheCalendarOnTheFieldsDate) {
  EXPECT_EQ(run("{F5}{RIGHT}{ENTER}", "960214"), "960215");
  EXPECT_EQ(run("{F5}{PGUP}{ENTER}", "960314"), "960229");
  EXPECT_EQ(run("{F5}{PGUP}{ESC}", "950314", kDateAnyValid, 1), "950228");
  EXPECT_EQ(key, block.KEY_F10);
  EXPECT_EQ(run("{F5}{DOWN}{ENTER}", "", kDateMayBeEmpty), "940222");  // empty: the accounting date
  EXPECT_EQ(run("{F5}{DOWN}{ENTER}", "000000", kDateMayBeEmpty), "940222");  // no date, as empty
  EXPECT_EQ(row_text(5), std::string(9, ' ') + "02.22.94");
}

TEST_F(DateFieldTest, CalendarMode) {
  EXPECT_EQ(run("{LEFT}{ENTER}", "940215", kDateCalendarOnly), "940214");
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 14);
  EXPECT_EQ(row_text(5), "");  // no field
  // A day outside the fiscal years: the message, and the calendar again.
  EXPECT_EQ(run("{ENTER}{SPACE}{PGDN}{ENTER}", "921231", kDateCalendarOnly), "930101");
  EXPECT_EQ(messages, std::vector<std::string>{kDateOutsidePeriods});
  EXPECT_EQ(block.ENTERED_DATE_PERIOD, 1);
}

// A calendar with no date to open on opens on the accounting date, and on
// the computer's date when that is no date either, never on January 1900.
TEST_F(DateFieldTest, TheCalendarWithoutADateOpensOnTheAccountingDateOrToday) {
  for (const char* none : {"", "000000", "941399"})
    EXPECT_EQ(run("{ENTER}", none, kDateCalendarOnly), "940215") << none;
  dos::FakeClock clock(dos::Date{1996, 3, 10});
  io.clock = &clock;
  block.ACCOUNTING_DATE = "";
  EXPECT_EQ(run("{F5}{RIGHT}{ENTER}", "", kDateMayBeEmpty), "960311");
}

class MonthCalendarTest : public DateFieldTest {
 protected:
  // The screen as the calendar opened by F5 shows it at its first key read.
  std::string calendar_screen(const std::string& opening) {
    std::string seen;
    keys.on_read([&] {
      if (seen.empty() && keys.keys_left() == 1) {
        seen = test::screen_area_text(screen, 1, 49, 22, 78) + "\n" +
               test::screen_area_attributes(screen, 1, 49, 22, 78);
        joints = test::box_mismatches(screen);
      }
    });
    run("{F5}{ENTER}", opening);
    keys.on_read(nullptr);
    return seen;
  }
  std::string joints;  // the calendar frame's mismatched junctions
};

TEST_F(MonthCalendarTest, February1996OnAColourScreen) {
  test::expect_golden("month_calendar_feb1996_colour.txt", calendar_screen("960214"));
  EXPECT_EQ(joints, "") << "every rule of the calendar joins its sides and column lines";
}

TEST_F(MonthCalendarTest, February1996OnAMonochromeScreen) {
  block.COLOUR_SCREEN = 0;
  test::expect_golden("month_calendar_feb1996_mono.txt", calendar_screen("960214"));
}

TEST_F(MonthCalendarTest, TheScreenUnderItIsPutBackCellForCell) {
  for (int row = 1; row <= 25; ++row) {
    screen.color(row % 16, row % 8);
    screen.locate(row, 1);
    screen.print(std::string(row == 25 ? 79 : 80, static_cast<char>('A' + row)));
  }
  auto memory = screen.memory();
  std::vector<unsigned char> before(memory.begin(), memory.end());
  run("{PGUP}{PGUP}{RIGHT}{ENTER}", "960214", kDateCalendarOnly);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.memory().begin()));
}

TEST_F(MonthCalendarTest, MonthsStopAtTheEndsOfTheCentury) {
  EXPECT_EQ(run("{F5}{PGDN}{ENTER}", "991215"), "991215");
  // From January 1911 back to January 1900 takes 132 months; one more PgUp
  // stays there, and as many PgDn come back to January 1911.
  std::string script = "{F5}";
  for (int i = 0; i < 133; ++i) script += "{PGUP}";
  for (int i = 0; i < 132; ++i) script += "{PGDN}";
  EXPECT_EQ(run(script + "{ENTER}", "110115"), "110101");
}

}  // namespace
}  // namespace orv
