#include "utilities/error_policy.h"

#include <gtest/gtest.h>

#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_file_table.h"
#include "platform/temp_folder.h"
#include "tests/support/host_file.h"
#include "tests/support/station.h"

namespace orv {
namespace {

class PolicyHandler : public dos::ErrorHandler {
 public:
  explicit PolicyHandler(ErrorPolicy& policy) : policy_(policy) {}
  dos::Resume on_error(const dos::Error& error, int statement) override { return policy_.on_error(error, statement); }

 private:
  ErrorPolicy& policy_;
};

// One station running statements under the common policy, beside a second
// station over the same data folder.
class ErrorPolicyTest : public ::testing::Test {
 protected:
  ErrorPolicyTest() {
    folder.write("ORVANTIS.EXE", "top program");
    folder.write("PSCC.RND", std::string(80, 'x'));
    keys.set_poll_limit(5);
    statements.arm(&handler);
    keys.on_read([this] { questions.push_back(dos::screen_row_text(screen, 25)); });
  }

  // The other station locks PSCC.RND; it lets go once the clock passes
  // release_at (never when negative).
  void other_station_locks(double release_at) {
    other.files().open(2, "PSCC.RND", dos::FileMode::kRandom, 80);
    other.files().lock(2);
    release_at_ = release_at;
  }
  // A record read of PSCC.RND as statement 4200.
  dos::Ending read_tender_record() {
    files().open(2, "PSCC.RND", dos::FileMode::kRandom, 80);
    return dos::run_in_process([this] {
      completed = statements.stmt(4200, [this] {
        if (release_at_ >= 0 && clock.seconds_since_midnight() >= release_at_) other.files().unlock(2);
        dos::Record record;
        files().get(2, 1, record);
      });
    });
  }
  dos::FileTable& files() { return station.files(); }

  dos::TempFolder folder;
  test::Station station{folder.path()};
  test::Station other{folder.path()};
  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  dos::FakeClock clock{dos::Date{2026, 3, 2}, 10 * 3600.0};
  dos::ProgramControl control{station.files()};
  SharedBlock block = default_short_block();
  ErrorPolicy policy{screen, keys, clock, control, block};
  PolicyHandler handler{policy};
  dos::Statements statements;
  std::vector<std::string> questions;  // row 25 at each key read
  bool completed = false;
  double release_at_ = -1;
};

TEST_F(ErrorPolicyTest, LockReleasedWithinTheWaitIsPassedSilently) {
  block.FILE_WAIT_SECONDS = 20;
  const double start = clock.seconds_since_midnight();
  other_station_locks(start + 5);
  const dos::Ending ending = read_tender_record();
  EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
  EXPECT_TRUE(completed);
  EXPECT_EQ(screen.beeps(), 0);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(dos::screen_row_text(screen, 25), "");
  EXPECT_GE(clock.seconds_since_midnight() - start, 5);
  EXPECT_LT(clock.seconds_since_midnight() - start, 6);  // retried on short ticks
}

TEST_F(ErrorPolicyTest, TheSilentWaitShowsTheScreenAsTheProgramLeftIt) {
  dos::HeadlessPresenter terminal;
  screen.attach(&terminal);
  screen.locate(24, 10);
  screen.print("Removing posted invoices. Please wait ...");
  other_station_locks(clock.seconds_since_midnight() + 5);
  const dos::Ending ending = read_tender_record();
  EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
  EXPECT_GT(terminal.presents(), 0);  // no key is read while it waits
  EXPECT_NE(terminal.last_text().find("Removing posted invoices. Please wait ..."), std::string::npos);
}

TEST_F(ErrorPolicyTest, UnsetWaitIsTwentySecondsAndStaysInTheBlock) {
  block.FILE_WAIT_SECONDS = 0;
  const double start = clock.seconds_since_midnight();
  other_station_locks(-1);
  double asked_at = 0;
  keys.on_read([&] {
    asked_at = clock.seconds_since_midnight();
    questions.push_back(dos::screen_row_text(screen, 25));
  });
  keys.type("N");
  const dos::Ending ending = read_tender_record();
  EXPECT_EQ(block.FILE_WAIT_SECONDS, 20);
  EXPECT_GE(asked_at - start, 20);
  EXPECT_LT(asked_at - start, 21);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "     Permission denied in line  4200. Do you wish to wait?");
  EXPECT_EQ(screen.beeps(), 1);
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver);
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  EXPECT_FALSE(files().is_open(2));  // every file closed before the fresh start
}

TEST_F(ErrorPolicyTest, YesWaitsAFullWindowAgainAndOnlyYAndNAnswer) {
  block.FILE_WAIT_SECONDS = 20;
  const double start = clock.seconds_since_midnight();
  std::vector<double> asked;
  keys.on_read([&] { asked.push_back(clock.seconds_since_midnight()); });
  other_station_locks(start + 30);
  keys.type("x{ENTER}yq");  // y after two ignored keys; then the lock goes at 30 s
  const dos::Ending ending = read_tender_record();
  EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << ending.failure;
  EXPECT_TRUE(completed);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_LT(asked[2] - asked[0], 1);  // one question took the three keys
  EXPECT_EQ(keys.keys_left(), 1u);  // "q" is left: the answer y ended the question
  EXPECT_EQ(dos::screen_row_text(screen, 25), "");

  // Locked for good: after Y the question comes back after another full window.
  asked.clear();
  keys.type("Yn");
  files().close(2);
  other.files().close(2);
  other_station_locks(-1);
  read_tender_record();
  ASSERT_EQ(asked.size(), 3u);  // the "q" left over, Y at the same question, then n
  EXPECT_GE(asked[2] - asked[1], 20);
  EXPECT_LT(asked[2] - asked[1], 21);
}

TEST_F(ErrorPolicyTest, WaitWindowAcrossMidnightEndsAfterItsSeconds) {
  clock.set(dos::Date{2026, 3, 2}, 24 * 3600.0 - 5);
  block.FILE_WAIT_SECONDS = 20;
  other_station_locks(-1);
  double asked_at = -1;
  keys.on_read([&] { asked_at = clock.seconds_since_midnight(); });
  keys.type("N");
  read_tender_record();
  EXPECT_GE(asked_at, 15);  // 5 seconds before midnight and 15 after
  EXPECT_LT(asked_at, 16);
}

TEST_F(ErrorPolicyTest, FileInUseByAnotherStation) {
  block.FILE_WAIT_SECONDS = 3;
  other.files().open(7, "SCREEN.REP", dos::FileMode::kOutput);
  keys.type("n");
  const dos::Ending ending = dos::run_in_process([this] {
    statements.stmt(123, [this] { files().open(3, "SCREEN.REP", dos::FileMode::kOutput); });
  });
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions[0], "     File is in use in line   123. Do you wish to wait?");
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
}

TEST_F(ErrorPolicyTest, DeviceErrorsAskAndRetry) {
  struct Case {
    int number;
    const char* text;
  } cases[] = {{24, "Device timeout"}, {25, "Device fault"}, {27, "Out of paper"},
               {68, "Device unavailable"}, {71, "Disk not ready"}};
  for (const auto& c : cases) {
    screen.locate(25, 1);
    screen.color(7, 1);
    screen.print("status line");
    screen.color(block.COLOUR_NORMAL, 1);
    screen.locate(10, 20);
    questions.clear();
    int tries = 0;
    keys.type("Y");
    const dos::Ending ending = dos::run_in_process([&] {
      completed = statements.stmt(31200, [&] {
        if (tries++ == 0) throw dos::Error(c.number);
      });
    });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kReturned) << c.number;
    EXPECT_TRUE(completed) << c.number;
    ASSERT_EQ(questions.size(), 1u) << c.number;
    EXPECT_EQ(questions[0], std::string("     ") + c.text + " in line 31200. Do you wish to wait?") << c.number;
    EXPECT_EQ(dos::screen_row_text(screen, 25), "status line") << c.number;  // put back after Y
    EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL) << c.number;
    EXPECT_EQ(screen.row(), 10) << c.number;
  }
  EXPECT_EQ(screen.beeps(), 5);
}

// A printer that fails as a report held to its scan's end goes out: N gives
// the report up and starts the top program, though the channel cannot send
// what it holds, rather than asking again at every N.
TEST_F(ErrorPolicyTest, NoToAPrinterThatFailsAsAHeldReportGoesOutStartsTheTopProgram) {
  dos::FakeDevices devices;
  dos::HostFileTable printing(dos::Drives({{'C', folder.path()}}), devices);
  dos::ProgramControl top{printing};
  ErrorPolicy giving_up{screen, keys, clock, top, block};
  PolicyHandler on_printing{giving_up};
  dos::Statements report;
  report.arm(&on_printing);
  printing.open(1, "LPT1", dos::FileMode::kOutput);
  printing.open(2, "PSCC.RND", dos::FileMode::kRandom, 80);
  printing.hold_output(1);
  printing.print_line(1, "Total      10.00");
  devices.fail_writes("LPT1", dos::kDeviceFault, 1000);
  keys.type("N");
  const dos::Ending ending = dos::run_in_process([&] { report.stmt(3000, [&] { printing.release_output(1); }); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "     Device fault in line  3000. Do you wish to wait?");
  EXPECT_FALSE(printing.is_open(2)) << "the other files are closed";
  EXPECT_EQ(devices.bytes("LPT1"), "");
}

// A folder in a data file's place gives 75 as a locked file does, but no
// wait mends it: it is reported at once, not waited for as "File is in use".
TEST_F(ErrorPolicyTest, AFolderInADataFilesPlaceIsReportedNotWaitedFor) {
  test::folder_in_place_of(folder / "PSHDR.RND");
  const dos::Ending ending = dos::run_in_process(
      [this] { statements.stmt(4300, [this] { files().open(3, "PSHDR.RND", dos::FileMode::kRandom, 128); }); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, 75);
  EXPECT_EQ(ending.statement, 4300);
  EXPECT_TRUE(questions.empty());
  EXPECT_NE(dos::screen_text(screen).find("Error code 75 in line  4300.\n"), std::string::npos);
}

TEST_F(ErrorPolicyTest, AnyOtherErrorReportsTheCompanyAndEndsTheProgram) {
  const dos::Ending ending = dos::run_in_process(
      [this] { statements.stmt(4500, [] { throw dos::Error(dos::kIllegalFunctionCall); }); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, 5);
  EXPECT_EQ(ending.statement, 4500);
  const std::string text = dos::screen_text(screen);
  EXPECT_NE(text.find("DEMO STORE\nError code  5 in line  4500.\n"), std::string::npos) << text;
  EXPECT_EQ(screen.beeps(), 1);
}

}  // namespace
}  // namespace orv
