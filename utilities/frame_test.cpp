/*
 * Runs a small test program through ProgramFrame's start-up, statements and exits on a simulated
 * machine, and checks what each run leaves behind. A test first sets up the shared block, files
 * and keys, then builds the program through the fixture and gives it its work as a lambda. The run
 * comes back as an Ending, either a hand-over with its target or a failure with its error number
 * and statement. Block, screen, clock and folder belong to the fixture, so tests that run more
 * than one program carry their state from one run to the next.
 */
#include "utilities/frame.h"

#include <gtest/gtest.h>

#include "platform/headless_screen.h"
#include "tests/support/station.h"
#include "tests/support/test_machine.h"
#include "utilities/program_tables.h"
#include "utilities/test_program/test_program.h"

namespace orv {
namespace {

// A program's own table, reading only the messages, which the test program's
// resource holds.
FrameTable messages_only(FrameTable table) {
  // load_resource() asks for the parameters of each listed section, so one the test program lacks
  // would end the run before job().
  table.sections = {"MESS"};
  return table;
}

// The test machine with the frame's test program in its current directory,
// under the name of the program it is to stand for.
class FrameTest : public ::testing::Test {
 protected:
  FrameTest() {
    tm.keys.set_poll_limit(5);
    // Hand-over targets have to exist as files, or the hand-over fails with kFileNotFound.
    // ORVANTIS goes without the suffix because the top program is started by its plain code.
    folder.write("ORVANTIS.EXE", "top program");
    folder.write("MENU0702.EXE", "menu program");
    folder.write("OLDP0702.EXE", "the program that handed over");
  }

  // The test program as code, with its built executable as code0702.EXE.
  TestProgram& program(const std::string& code, RightsCheck rights = RightsCheck::kNone,
                       KeyLineHiding key_line = KeyLineHiding::kNotHidden,
                       std::vector<std::string> sections = {"MESS", "DMEN", "DET"}) {
    return program(FrameTable{code, BlockForm::kShort, key_line, rights, std::move(sections)});
  }
  TestProgram& program(FrameTable table) {
    // The link name has to equal own_name() + ".EXE", which run() looks up, so the block's
    // VERSION_SUFFIX must be 0702 for the start to succeed.
    folder.link(table.code + "0702.EXE", ORV_FRAME_TEST_PROGRAM);
    // Replacing program_ destroys the program before it, so a reference from an earlier call is
    // dead after this line.
    program_ = std::make_unique<TestProgram>(tm.machine, block, std::move(table));
    return *program_;
  }

  // A hand-over leaves ProgramFrame::run() as an exception; run_in_process turns it, or a failure,
  // into an Ending the test can inspect.
  dos::Ending run() {
    return dos::run_in_process([this] { program_->run(); });
  }
  dos::FileTable& files() { return tm.files; }
  SharedBlock handed_block(const dos::Ending& ending) { return from_bytes(ending.hand_over.block, BlockForm::kShort); }

  // Declared first because the references below bind to its members.
  test::TestMachine tm;
  dos::TempFolder& folder = tm.folder;
  dos::Screen& screen = tm.screen;
  dos::ScriptedKeyboard& keys = tm.keys;
  dos::FakeClock& clock = tm.clock;
  SharedBlock block = default_short_block();
  // Declared last, so it is destroyed before the machine and the block it refers to.
  std::unique_ptr<TestProgram> program_;
};

TEST_F(FrameTest, StartsInTheCommonOrderAndLoadsItsMessages) {
  block.CLOSE_ALL_FLAG = "N";
  // Stands for the executable that the previous program left open; run() has to close it before
  // number 98 can take the program's own file.
  files().open(98, "OLDP0702.EXE", dos::FileMode::kBinary);
  files().open(50, "SYSPASWD.RND", dos::FileMode::kRandom, 64);
  TestProgram& p = program("GRAX", RightsCheck::kAlways, KeyLineHiding::kAfterArming);
  std::string own_file;
  p.work = [&](TestProgram& t) {
    own_file = files().get_bytes(98, 1, 4);
    files().open(3, "PSCC.RND", dos::FileMode::kRandom, 80);
    t.exit_to_menu();
  };
  const dos::Ending ending = run();
  EXPECT_EQ(p.steps, (std::vector<std::string>{"armed", "rights checked", "job"}));
  // With kAfterArming the line is hidden before after_arming() is called, so even the first step
  // finds it off.
  EXPECT_EQ(p.key_line_at_step, (std::vector<bool>{false, false, false}));
  // The literal is split because E would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(own_file, "\x7f" "ELF");  // file 98 is the program's own executable now
  // Slot 0 is not a message, since message() counts from 1: five entries are messages 1 to 4.
  ASSERT_EQ(p.messages().size(), 5u);
  EXPECT_EQ(p.messages()[1], "Returning to point of sale menu");
  EXPECT_EQ(p.messages()[3], "No ");  // keeps its blank
  EXPECT_EQ(p.messages()[4], "  Cash & Checks ");
  EXPECT_EQ(p.resource().parameters("DMEN"), " 1;\"Test Menu\"");
  EXPECT_EQ(p.resource().count("DET"), 2);

  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kChain);
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed_block(ending).CALLER_NAME, "GRAX0702");
  // The text and its ending take 31 + 17 = 48 columns, which leaves (80 - 48) / 2 = 16 blanks in
  // front.
  EXPECT_EQ(dos::screen_row_text(screen, 24),
            std::string(16, ' ') + "Returning to point of sale menu. Please wait ...");
  EXPECT_EQ(screen.foreground(), block.COLOUR_HINT);
  EXPECT_FALSE(files().is_open(3));  // SPCLOSE with "N": 1-49 closed, 50-98 kept
  EXPECT_TRUE(files().is_open(50));
  EXPECT_TRUE(files().is_open(98));
}

TEST_F(FrameTest, KeyLineHiddenBeforeArmingAndNoRightsCheck) {
  // Switched on first, so that finding it off at the first step proves the frame hid it.
  screen.show_key_line(true);
  block.USER_LEVEL = "1";  // would be refused by any row of the rights table
  TestProgram& p = program("KELD", RightsCheck::kNone, KeyLineHiding::kBeforeArming);
  const dos::Ending ending = run();
  // The hook after the rights check runs even when the table asks for no check, hence three steps.
  EXPECT_EQ(p.steps.size(), 3u);
  EXPECT_FALSE(p.key_line_at_step.front());
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
}

TEST_F(FrameTest, RefusedUserRestartsTheTopProgram) {
  // This level lets GRAX through to its job but is refused for KELD.
  block.USER_LEVEL = "5";
  for (const char* code : {"GRAX", "KELD"}) {
    files().close_all();
    files().open(98, "OLDP0702.EXE", dos::FileMode::kBinary);
    std::string seen;
    // Row 12 is captured while the program waits for a key, when the refusal is on the screen.
    keys.on_read([&] { seen = dos::screen_row_text(screen, 12); });
    keys.type(std::string(code) == "KELD" ? " " : "");
    TestProgram& p = program(messages_only(std::string(code) == "KELD" ? keld_frame() : grax_frame()));
    const dos::Ending ending = run();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << code;
    if (std::string(code) == "GRAX") {
      EXPECT_EQ(ending.hand_over.target, "MENU0702");
      EXPECT_EQ(p.steps.back(), "job");
      continue;
    }
    // A refusal uses RUN, which passes no block, where the orderly exit uses CHAIN.
    EXPECT_EQ(ending.hand_over.kind, dos::HandOver::Kind::kRun);
    EXPECT_EQ(ending.hand_over.target, "ORVANTIS");
    // The restart throws out of run() before after_rights_check(), so neither later step is
    // recorded.
    EXPECT_EQ(p.steps, std::vector<std::string>{"armed"});
    EXPECT_NE(seen.find("User is not authorized to use this routine."), std::string::npos);
    EXPECT_FALSE(files().is_open(98));  // every file closed
  }
}

TEST_F(FrameTest, RightsCheckOnlyWithoutATransactionWhenAskedSo) {
  block.USER_LEVEL = "2";  // not among JEBA's levels
  // Under kWhenNoTransaction a nonzero record skips the check, so the level set above does not
  // matter until the record is 0.
  block.TRANSACTION_RECORD = 17;
  TestProgram& p = program(messages_only(jeba_frame()));
  EXPECT_EQ(run().hand_over.target, "MENU0702");
  EXPECT_EQ(p.steps.back(), "job");
  block.TRANSACTION_RECORD = 0;
  keys.type(" ");
  program(messages_only(jeba_frame()));
  EXPECT_EQ(run().hand_over.target, "ORVANTIS");
}

TEST_F(FrameTest, ErrorOutsideTheTableEndsTheProgram) {
  TestProgram& p = program("TEST");
  p.work = [](TestProgram& t) { t.stmt(4500, [] { throw dos::Error(dos::kBadFileNumber); }); };
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, 52);
  const std::string text = dos::screen_text(screen);
  EXPECT_NE(text.find("DEMO STORE\nError code 52 in line  4500.\n"), std::string::npos) << text;
}

TEST_F(FrameTest, ProgramsOwnCasesComeFirst) {
  TestProgram& p = program("TEST");
  bool went_on = false;
  p.own_cases = [](const dos::Error& e, int statement) -> std::optional<dos::Resume> {
    // Both the error number and the statement must match; other failures get nullopt and pass to
    // the common policy.
    if (e.number() == dos::kDeviceTimeout && statement == 31000) return dos::Resume::kNext;
    return std::nullopt;
  };
  p.work = [&](TestProgram& t) {
    // kNext makes stmt() return false without running the body again, so went_on becomes true.
    went_on = !t.stmt(31000, [] { throw dos::Error(dos::kDeviceTimeout); });
    t.exit_to_menu();
  };
  EXPECT_EQ(run().hand_over.target, "MENU0702");
  EXPECT_TRUE(went_on);
  EXPECT_EQ(screen.beeps(), 0);  // the common policy never saw it
}

TEST_F(FrameTest, MissingSectionOrProgramFileEndsThroughTheErrorReport) {
  // The resource has no DBCC section, so the run fails in the load statement and job() is not
  // reached.
  program("TEST", RightsCheck::kNone, KeyLineHiding::kNotHidden, {"MESS", "DBCC"});
  dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, dos::kInputPastEnd);
  EXPECT_EQ(ending.statement, kLoadResourceStatement);

  TestProgram& p = program("TEST");
  // No VOSK0702.EXE is in the folder, so the exit gets as far as the CHAIN and fails there.
  p.work = [](TestProgram& t) { t.orderly_exit({"Loading", t.program_name("VOSK")}); };
  ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, dos::kFileNotFound);
  EXPECT_EQ(ending.statement, kHandOverStatement);

  // A handed suffix that names no program file: not found, and no file made.
  block.VERSION_SUFFIX = "\xff" "702";
  // The fixture still links TEST0702.EXE, while own_name() now ends in the changed suffix, so the
  // lookup finds nothing and the open that could create a file is not reached.
  program("TEST");
  ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_EQ(ending.error_number, dos::kFileNotFound);
  EXPECT_EQ(ending.statement, kOpenOwnExecutableStatement);
  EXPECT_FALSE(folder.exists("TEST\xff" "702.EXE"));
}

TEST_F(FrameTest, EveryNewLockGetsItsFullSilentWait) {
  // Through the program's stmt, and on its statements as a library routine
  // (the printing of a receipt) runs its own.
  for (const bool library : {false, true}) {
    SCOPED_TRACE(library ? "library statements" : "program statements");
    block.FILE_WAIT_SECONDS = 20;
    folder.write("PSCC.RND", std::string(80, ' '));
    test::Station other(folder.path());
    other.files().open(2, "PSCC.RND", dos::FileMode::kRandom, 80);
    TestProgram& p = program("TEST");
    const int beeps_before = screen.beeps();
    p.work = [&](TestProgram& t) {
      files().open(2, "PSCC.RND", dos::FileMode::kRandom, 80);
      for (int episode = 0; episode < 2; ++episode) {
        other.files().lock(2);
        // Each wait lasts 15 seconds, inside the 20 allowed, but the two together make 30: if the
        // first wait still counted, the second would run over and beep.
        const double release_at = clock.seconds_since_midnight() + 15;
        // The handler repeats this body while the record is locked; the attempt that finds the
        // time reached releases the lock itself and then reads.
        const auto read = [&] {
          if (clock.seconds_since_midnight() >= release_at) other.files().unlock(2);
          dos::Record record;
          files().get(2, 1, record);
        };
        if (library)
          t.statements().stmt(4200, read);
        else
          t.stmt(4200, read);
        // A wait still timed from the first lock would by now be far past its 20 seconds.
        clock.advance(3600);  // an hour later the file is locked again
      }
      t.exit_to_menu();
    };
    EXPECT_EQ(run().hand_over.target, "MENU0702");
    EXPECT_EQ(screen.beeps(), beeps_before);  // both waits silent
    // Frees file number 2 for the second pass of the loop.
    files().close_all();
  }
}

TEST_F(FrameTest, ProgramFilePresenceLeavesNoFileBehind) {
  EXPECT_FALSE(program_file_present(files(), "VOSK0702"));
  EXPECT_FALSE(folder.exists("VOSK0702.EXE"));
  // An empty file is found by name but has length 0, so it does not count as present.
  folder.write("FENX0702.EXE", "");
  EXPECT_FALSE(program_file_present(files(), "FENX0702"));
  EXPECT_TRUE(program_file_present(files(), "MENU0702"));
  EXPECT_FALSE(files().is_open(1));
}

}  // namespace
}  // namespace orv
