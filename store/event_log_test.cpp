#include "store/event_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/record.h"
#include "platform/temp_folder.h"
#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "tests/support/station.h"

namespace orv {
namespace {

TEST(EventLogLine, DateTimeAndTextCutOrPaddedTo80) {
  SharedBlock block = default_short_block();
  block.ACCOUNTING_DATE = "940315";
  struct Case {
    const char* date_format;
    const char* time;
    std::string text;
    std::string line;
  };
  const std::string long_text(90, 'x');
  for (const Case& c : {
           Case{"2", "13:05:59", "GL.POST$ is N in TOVY", "03.15.94 1:05 PM GL.POST$ is N in TOVY"},
           Case{"3", "00:40", "GL.POST$ is  in TOVY", "15.03.94 12:40 AM GL.POST$ is  in TOVY"},
           Case{"1", "09:00:00", long_text, "94.03.15 9:00 AM " + long_text.substr(0, 63)},
       }) {
    block.DATE_FORMAT = c.date_format;
    EXPECT_EQ(event_log_line(block, c.time, c.text), FNPAD(c.line, 80)) << c.text;
  }
}

// A text longer than the room after the date and time goes on in records of
// its own under the first one's text, broken at blanks: every word is kept,
// and a word longer than the room is cut where the room ends.
TEST(EventLogLine, ALongTextGoesOnInTheRecordsAfterItsFirst) {
  SharedBlock block = default_short_block();
  block.ACCOUNTING_DATE = "961206";
  block.DATE_FORMAT = "2";
  const std::string blanks(17, ' ');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string word(70, 'w');
  for (const Case& c : {
           Case{"Invoice   1005 not posted: item record 59 has an amount out of range",
                {"12.06.96 9:58 PM Invoice   1005 not posted: item record 59 has an amount out of",
                 blanks + "range"}},
           Case{"short", {"12.06.96 9:58 PM short"}},
           Case{std::string(63, 'x'), {"12.06.96 9:58 PM " + std::string(63, 'x')}},
           Case{"a " + word, {"12.06.96 9:58 PM a", blanks + word.substr(0, 63), blanks + word.substr(63)}},
       }) {
    std::vector<std::string> padded;
    for (const std::string& line : c.lines) padded.push_back(FNPAD(line, 80));
    EXPECT_EQ(event_log_lines(block, "21:58:10", c.text), padded) << c.text;
  }
}

// Two stations over one data folder, each with PSERRORS open as file 22.
class EventLogTest : public ::testing::Test {
 protected:
  EventLogTest() {
    for (test::Station* s : {&a, &b})
      s->files().open(kEventLogFile, "PSERRORS.RND", dos::FileMode::kRandom, kEventLogRecordLength);
  }
  dos::TempFolder folder;
  test::Station a{folder.path()};
  test::Station b{folder.path()};
};

TEST_F(EventLogTest, EachStationsLineIsKeptInTurn) {
  append_event_line(a.files(), kEventLogFile, FNPAD("first", 80));
  append_event_lines(b.files(), kEventLogFile, {FNPAD("second", 80), FNPAD("  goes on", 80)});
  append_event_line(a.files(), kEventLogFile, FNPAD("third", 80));
  EXPECT_EQ(folder.read("PSERRORS.RND"),
            FNPAD("first", 80) + FNPAD("second", 80) + FNPAD("  goes on", 80) + FNPAD("third", 80));
}

TEST_F(EventLogTest, LineWaitsWhileAnotherStationAppends) {
  append_event_line(a.files(), kEventLogFile, FNPAD("first", 80));
  b.files().lock(kEventLogFile);  // b is between taking its number and writing
  try {
    append_event_line(a.files(), kEventLogFile, FNPAD("lost?", 80));
    ADD_FAILURE() << "appended under another station's lock";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kPermissionDenied);
  }
  dos::Record second(kEventLogRecordLength);
  second.set_text(1, kEventLogRecordLength, "second");
  b.files().put(kEventLogFile, 2, second);
  b.files().unlock(kEventLogFile);
  append_event_line(a.files(), kEventLogFile, FNPAD("third", 80));  // the retry
  EXPECT_EQ(folder.read("PSERRORS.RND"), FNPAD("first", 80) + FNPAD("second", 80) + FNPAD("third", 80));
}

TEST_F(EventLogTest, PartRecordAtTheEndIsRoundedAsTheRecordCount) {
  // A log cut short by a crash: length / 80 + 1 rounded, an exact half to
  // the even number.
  struct Case {
    int length;
    int64_t appended_at;  // byte position of the new line
  };
  for (const Case& c : {Case{0, 1}, Case{39, 1}, Case{40, 81}, Case{120, 81}, Case{130, 161}}) {
    a.files().close(kEventLogFile);
    folder.write("PSERRORS.RND", std::string(static_cast<size_t>(c.length), 'o'));
    a.files().open(kEventLogFile, "PSERRORS.RND", dos::FileMode::kRandom, kEventLogRecordLength);
    append_event_line(a.files(), kEventLogFile, FNPAD("new", 80));
    EXPECT_EQ(a.files().get_bytes(kEventLogFile, c.appended_at, 3), "new") << c.length;
  }
}

}  // namespace
}  // namespace orv
