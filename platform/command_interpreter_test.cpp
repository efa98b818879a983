/*
 * Exercises the command line parser, the interpreter that carries out DOS commands on host
 * folders, and the recording interpreter. Most tests share a fixture that maps drives C and D to
 * subfolders of one temporary folder: they place files there, run a DOS command, and compare file
 * contents, screen rows or device bytes. Messages are mostly redirected to a file on drive C,
 * where they can be compared byte for byte, CR LF line ends included.
 */
#include "platform/command_interpreter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_command_interpreter.h"
#include "platform/host_file_table.h"
#include "platform/paths.h"
#include "platform/record.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

TEST(ParseCommandLine, WordsAndRedirections) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    std::string output, input;
    bool append, piped;
  };
  // In the second case the sign touches both b and LOG, so it must end one word and begin the next
  // without a blank.
  const Case cases[] = {
      {"REN C:\\DATA\\PS*.RND *.R92 > PS.BAT", {"REN", "C:\\DATA\\PS*.RND", "*.R92"}, "PS.BAT", "", false, false},
      {"COPY a b>>LOG", {"COPY", "a", "b"}, "LOG", "", true, false},
      {"PKUNZIP.EXE -O BOMQ0702.EXE C:\\DATA >PS.BAT", {"PKUNZIP.EXE", "-O", "BOMQ0702.EXE", "C:\\DATA"}, "PS.BAT", "", false, false},
      {"DEL \"a b;c\" x", {"DEL", "a b;c", "x"}, "", "", false, false},
      {"SORT <IN.TXT", {"SORT"}, "", "IN.TXT", false, false},
      {"DIR | MORE", {"DIR"}, "", "", false, true},
      {"  \t ", {}, "", "", false, false},
  };
  for (const auto& c : cases) {
    const CommandLine p = parse_command_line(c.line);
    EXPECT_EQ(p.words, c.words) << c.line;
    EXPECT_EQ(p.output_file, c.output) << c.line;
    EXPECT_EQ(p.input_file, c.input) << c.line;
    EXPECT_EQ(p.append_output, c.append) << c.line;
    EXPECT_EQ(p.piped, c.piped) << c.line;
  }
}

// A station with drives C and D in a temporary folder, the program's
// current directory at C:\, a screen for the messages.
class ShellTest : public ::testing::Test {
 protected:
  ShellTest()
      : files_(Drives({{'C', folder_ / "c"}, {'D', folder_ / "d"}}), devices_),
        marker_("PWNED" + std::to_string(::getpid())) {
    folder_.write("c/DATA/.keep", "");
    folder_.write("d/.keep", "");
    screen_.attach(&presenter_);
  }
  // The settings are kept in the fixture, not in a local, so they outlive this call; a further
  // call replaces them.
  HostCommandInterpreter shell(const std::string& config = "") {
    config_ = Config::parse(config);
    return HostCommandInterpreter(files_, &screen_, config_);
  }
  // A file of drive C by its DOS name (found without regard to case).
  std::string c(const std::string& name) {
    // The host path is cut back to one relative to the temporary folder, as folder_.read() takes
    // it: with the folder /tmp/x, /tmp/x/c/PS.BAT becomes c/PS.BAT. A missing file reads as "", so
    // a test that must tell missing from empty also asks exists().
    const HostName found = files_.drives().resolve("C:\\" + name);
    return found.exists ? folder_.read(found.host_path.substr(folder_.path().size() + 1)) : "";
  }
  void put(const std::string& name, const std::string& bytes) const { folder_.write("c/" + name, bytes); }
  bool exists(const std::string& name) { return files_.drives().resolve("C:\\" + name).exists; }
  // No command ran through a shell: the marker that the names would create
  // is nowhere, neither in the station's folders nor in this process's.
  void expect_nothing_ran() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      // Compares whole names, since the tests create files whose longer names contain the marker.
      EXPECT_NE(entry.path().filename().string(), marker_ + "X") << entry.path();
    }
    // A relative path, so this looks in the working directory of the test process. The process
    // number in the marker keeps files of other runs apart.
    EXPECT_FALSE(std::filesystem::exists(marker_ + "X"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / ("c/" + marker_ + "X")));
  }
  std::string screen_row(int row) const { return screen_row_text(screen_, row); }

  // folder_ and devices_ must stay declared before files_: members are initialized in this order
  // whatever the constructor's list says, and files_ is built from both.
  TempFolder folder_;
  FakeDevices devices_;
  HostFileTable files_;
  Screen screen_;
  HeadlessPresenter presenter_;
  Config config_;
  std::string marker_;
};

TEST_F(ShellTest, RenWithWildCardsSetsAsideTheMatchingFiles) {
  put("DATA/PSCC.RND", "cc");
  put("DATA/PSBDY.RND", "bdy");
  put("DATA/GLACCTS.RND", "gl");
  // The star in the new name takes over the old base name, so PSCC.RND becomes PSCC.R92.
  shell().run("REN C:\\DATA\\PS*.RND *.R92 > PS.BAT");
  EXPECT_EQ(c("DATA/PSCC.R92"), "cc");
  EXPECT_EQ(c("DATA/PSBDY.R92"), "bdy");
  EXPECT_TRUE(exists("DATA/GLACCTS.RND"));
  EXPECT_FALSE(exists("DATA/PSCC.RND"));
  // A successful REN prints nothing, but its redirection still creates the file. c() alone would
  // not show the difference.
  EXPECT_TRUE(exists("PS.BAT"));
  EXPECT_EQ(c("PS.BAT"), "");
  shell().run("REN C:\\DATA\\PS*.XYZ *.R92 > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "Duplicate file name or file not found\r\n");
}

TEST_F(ShellTest, CopyIntoAFolderOntoAFileAndItsMessages) {
  // The length is given because a string made from the bare literal would end at the zero byte.
  // The zero, the DOS end-of-file byte 1A and the FF show that COPY moves bytes without
  // interpreting them.
  put("FAXOND.CFG", std::string("cfg\0\x1a\xff", 6));
  shell().run("COPY FAXOND.CFG C:\\DATA > PS.BAT");
  EXPECT_EQ(c("DATA/FAXOND.CFG"), std::string("cfg\0\x1a\xff", 6));
  EXPECT_EQ(c("PS.BAT"), "        1 file(s) copied\r\n");
  shell().run("COPY C:\\DATA\\FAXOND.CFG PSCC.RND >> PS.BAT");
  EXPECT_EQ(c("PSCC.RND"), std::string("cfg\0\x1a\xff", 6));
  EXPECT_EQ(c("PS.BAT"), "        1 file(s) copied\r\n        1 file(s) copied\r\n");
  shell().run("COPY NOTHERE.CFG C:\\DATA > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "File not found - NOTHERE.CFG\r\n        0 file(s) copied\r\n");
  // The target folder is the one the file is in, so the full target name is the source itself.
  shell().run("COPY FAXOND.CFG C:\\ > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "File cannot be copied onto itself\r\n        0 file(s) copied\r\n");
  put("A.TXT", "a");
  put("B.TXT", "b");
  // The star is filled in for each file, so one command gives A.OLD and B.OLD on the other drive.
  shell().run("COPY *.TXT D:\\*.OLD > PS.BAT");
  EXPECT_EQ(folder_.read("d/A.OLD"), "a");
  EXPECT_EQ(folder_.read("d/B.OLD"), "b");
}

TEST_F(ShellTest, DelDeletesWhatMatchesAndAsksBeforeEverything) {
  put("PS.BAT", "x");
  put("DATA/PSCC.RND", "keep");
  shell().run("DEL PS.BAT");
  EXPECT_FALSE(exists("PS.BAT"));
  shell().run("DEL C:\\DATA\\*.* > LOG");
  EXPECT_TRUE(exists("DATA/PSCC.RND"));
  // No answer is supplied, yet the question ends with N, and the file above is kept.
  EXPECT_EQ(c("LOG"), "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\n");
  shell().run("DEL GONE.TXT > LOG");
  EXPECT_EQ(c("LOG"), "File not found\r\n");
}

TEST_F(ShellTest, CdAndDriveChangeMoveTheCurrentDirectory) {
  HostCommandInterpreter s = shell();
  s.run("CD C:\\DATA");
  EXPECT_EQ(files_.drives().current_directory(), "C:\\DATA");
  // Written without a blank, "CD.." and "CD\DATA" reach the interpreter as one word each, which it
  // must still recognize as CD with an argument.
  s.run("CD..");
  EXPECT_EQ(files_.drives().current_directory(), "C:\\");
  s.run("CD\\DATA");
  EXPECT_EQ(files_.drives().current_directory(), "C:\\DATA");
  s.run("D:");
  EXPECT_EQ(files_.drives().current_directory(), "D:\\");
  // Each drive keeps its own current directory, so coming back to C: leads to C:\DATA and not to
  // the root.
  s.run("C:");
  EXPECT_EQ(files_.drives().current_directory(), "C:\\DATA");
  // Puts the cursor at the top, so that the three messages land in rows 1 to 3. The last one also
  // shows that the two failed changes left the directory alone.
  screen_.locate(1, 1);
  s.run("CD NOWHERE");
  s.run("Q:");
  s.run("CD");
  EXPECT_EQ(screen_row(1), "Invalid directory");
  EXPECT_EQ(screen_row(2), "Invalid drive specification");
  EXPECT_EQ(screen_row(3), "C:\\DATA");
}

TEST_F(ShellTest, BatchFileRunsLineByLineWithItsParameters) {
  put("IN.TXT", "in");
  // %1 becomes IN.TXT and %% a single percent sign, while the REM line and the label print
  // nothing. The byte 1A ends the batch file, so the last ECHO is not reached. The literal is
  // split after it because the E and C of ECHO would otherwise be read as further hex digits of
  // the escape.
  put("LOCAL1.BAT", "@ECHO OFF\r\nREM sends LPT1 to the queue\r\n:start\r\nCOPY %1 OUT.TXT\r\nECHO done with %1 at 100%%\r\n\x1a" "ECHO not run\r\n");
  shell().run("LOCAL1 IN.TXT > PS.BAT");
  EXPECT_EQ(c("OUT.TXT"), "in");
  EXPECT_EQ(c("PS.BAT"), "        1 file(s) copied\r\ndone with IN.TXT at 100%\r\n");
}

TEST_F(ShellTest, ABatchFileNamedWithoutCallEndsTheOneThatNamedIt) {
  put("ORVSHEL1.BAT", "ORVSHEL2\r\nECHO back in 1\r\n");
  put("ORVSHEL2.BAT", "ECHO in 2\r\n");
  // CALL comes back to the next line, so this file prints both texts; ORVSHEL1 hands over for good
  // and its own ECHO is lost.
  put("ORVSHEL3.BAT", "CALL ORVSHEL2.BAT\r\nECHO back in 3\r\n");
  put("LOOP.BAT", "LOOP\r\n");
  shell().run("ORVSHEL1.BAT > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "in 2\r\n");
  shell().run("ORVSHEL3.BAT > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "in 2\r\nback in 3\r\n");
  shell().run("LOOP > PS.BAT");  // ends, as a DOS machine would not
  EXPECT_EQ(c("PS.BAT"), "");
}

TEST_F(ShellTest, OutsideProgramsRunOnlyAsConfiguredWithAnArgumentVector) {
  put("BOMQ0702.EXE", "archive");
  // The numbers count the words after the command: for PKUNZIP, -O is 1, the archive 2 and the
  // folder 3, and {path:n} passes the DOS name as a host path. printf repeats its format for each
  // argument, so the brackets show where one argument ends and the next begins.
  HostCommandInterpreter s = shell(
      "command.PKUNZIP = cp {path:2} {path:3}\n"
      "command.WHERE = pwd\n"
      "command.SHOWARG = printf [%s] {1} {args}\n");
  s.run("PKUNZIP.EXE -O BOMQ0702.EXE C:\\DATA > PS.BAT");
  EXPECT_EQ(c("DATA/BOMQ0702.EXE"), "archive");
  s.run("CD C:\\DATA");
  s.run("WHERE > C:\\HERE.TXT");
  // Cuts off the newline that pwd prints. The expected path is made canonical because the
  // temporary folder may itself lie behind a symbolic link.
  EXPECT_EQ(std::filesystem::path(c("HERE.TXT").substr(0, c("HERE.TXT").size() - 1)),
            std::filesystem::canonical(folder_ / "c/DATA"));
  s.run("SHOWARG one \"two words\" > C:\\ARGS.TXT");
  // {1} gives the first "one" and {args} gives both words again, with "two words" still a single
  // argument.
  EXPECT_EQ(c("ARGS.TXT"), "[one][one][two words]");
  // No setting names DROVAL, so it is reported in the output and does not throw.
  s.run("DROVAL.EXE > C:\\PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "Bad command or file name\r\n");
}

TEST_F(ShellTest, ProgramsAndThePromptGetTheTerminalHandedOver) {
  HostCommandInterpreter s = shell("command.DEMO = true\nshell.program = true\n");
  s.run("DEMO.EXE");
  EXPECT_EQ(presenter_.suspends(), 1);
  EXPECT_EQ(presenter_.resumes(), 1);
  s.run("DEMO.EXE > PS.BAT");  // its output goes to the file: no hand-over
  // The counts are running totals: a count still at 1 means that the redirected run took no
  // terminal.
  EXPECT_EQ(presenter_.suspends(), 1);
  s.run_interactive();
  EXPECT_EQ(presenter_.suspends(), 2);
  EXPECT_EQ(presenter_.resumes(), 2);
}

// The DOS prompt is left by typing EXIT, as the F6 pop-up says, also when
// the prompt is bash, whose own exit is in lower case.
TEST_F(ShellTest, ThePromptIsLeftByExitInCapitals) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no /bin/bash";
  // If EXIT did not end the shell, the last echo would replace "in" by "on". Finding RAN.TXT on
  // drive C also shows that the prompt starts in the DOS current directory.
  HostCommandInterpreter s = shell("shell.program = /bin/bash -c \"echo in > RAN.TXT; EXIT; echo on > RAN.TXT\"\n");
  s.run_interactive();
  EXPECT_EQ(c("RAN.TXT"), "in\n");
}

TEST_F(ShellTest, NamesThatAShellWouldRunReachNoShell) {
  // A shell reading this name would expand ${IFS} to white space and create the marker file.
  // Written this way the name holds no blank, unlike the next one, which has to stand in quotes
  // below to stay one word.
  const std::string run_it = "$(touch${IFS}" + marker_ + "X)";
  const std::string also = "&touch " + marker_ + "X";
  put("A" + run_it, "a");
  put("Q&touch", "q");
  HostCommandInterpreter s = shell("command.SHOWARG = printf %s {1}\n");
  s.run("COPY \"A" + run_it + "\" \"B" + also + "\" > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "        1 file(s) copied\r\n");
  EXPECT_EQ(c("B" + also), "a");
  s.run("REN \"A" + run_it + "\" \"C'$(touch " + marker_ + "X)'\" > PS.BAT");
  EXPECT_EQ(c("C'$(touch " + marker_ + "X)'"), "a");
  // The bar is quoted and so reaches REN as part of the name, which is refused there rather than
  // read as a pipe.
  s.run("REN \"C'$(touch " + marker_ + "X)'\" \"D|touch " + marker_ + "X\" > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "Invalid path or file name\r\n");
  s.run("DEL Q&touch");
  EXPECT_FALSE(exists("Q&touch"));
  s.run("DEL \"B" + also + "\" > PS.BAT");
  EXPECT_FALSE(exists("B" + also));
  s.run("COPY \"E>touch " + marker_ + "X\" F > PS.BAT");  // a quoted > is part of the name, which DOS refuses
  EXPECT_EQ(c("PS.BAT"), "Invalid path or file name\r\n        0 file(s) copied\r\n");
  s.run("DEL G\"H\";touch " + marker_ + "X");  // quotes only group; the rest are words of DEL
  // None of the commands so far handed the terminal to a program.
  EXPECT_EQ(presenter_.suspends(), 0);
  // The argument below has no blank, so it is one parameter and must arrive at printf unchanged
  // after it has been put in place of %1.
  put("SPOOL.BAT", "COPY %1 OUT.TXT\r\nSHOWARG %1 > ARG.TXT\r\n");
  s.run("SPOOL `touch${IFS}" + marker_ + "X`;touch${IFS}" + marker_ + "X > PS.BAT");
  EXPECT_EQ(c("ARG.TXT"), "`touch${IFS}" + marker_ + "X`;touch${IFS}" + marker_ + "X");
  expect_nothing_ran();
}

TEST_F(ShellTest, ARedirectionThatCannotBeWrittenFailsTheStatement) {
  // Caught by hand rather than with EXPECT_THROW, since the error number is checked too.
  try {
    shell().run("ECHO x > C:\\NO\\SUCH\\PS.BAT");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kPathNotFound);
  }
}

// Runs body in a child process whose files may grow to at most limit bytes,
// and returns its exit status; a child ended by a signal gives 128 + the
// signal's number.
int with_file_size_limit(rlim_t limit, const std::function<int()>& body) {
  // The limit is set in a child because it lowers the hard limit as well, which an ordinary
  // process cannot raise again. Expectations that fail inside the child do not reach the parent's
  // test result, so body reports through its return value or through files that the parent reads
  // afterwards.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Stays 99 when body throws, which sets that case apart from the values the bodies below
    // return.
    int status = 99;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST_F(ShellTest, RedirectionAndCopyKeepOutOfAFileOpenAtAnotherStation) {
  put("DATA/PSBDY.RND", std::string(256, 'b'));
  put("EMPTY.RND", "");
  // A second file table over the same folder plays the other station.
  HostFileTable other(Drives({{'C', folder_ / "c"}}), devices_);
  other.open(1, "DATA\\PSBDY.RND", FileMode::kRandom, 128);
  HostCommandInterpreter s = shell();
  try {
    s.run("ECHO x > DATA\\PSBDY.RND");
    ADD_FAILURE() << "redirection into an open file accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kPathFileAccessError);
  }
  // The source is empty, so a target opened for writing too early would be cut to nothing even
  // though no byte is copied.
  s.run("COPY EMPTY.RND DATA\\PSBDY.RND > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "Access denied\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(c("DATA/PSBDY.RND"), std::string(256, 'b'));
  Record record;
  // With records of 128 bytes, record 2 is the second half of the 256-byte file; it would be gone
  // had the file been shortened.
  other.get(1, 2, record);  // the other station reads on to the end
  EXPECT_EQ(record.bytes(), std::string(128, 'b'));
  other.close(1);
  s.run("COPY EMPTY.RND DATA\\PSBDY.RND > PS.BAT");  // closed everywhere: copied, empty or not
  EXPECT_EQ(c("PS.BAT"), "        1 file(s) copied\r\n");
  EXPECT_EQ(c("DATA/PSBDY.RND"), "");
}

TEST_F(ShellTest, AFullDiskIsReportedAndAFailedCopyLeavesItsTargetAsItWas) {
  put("BIG.DAT", std::string(200000, 'x'));
  put("TARGET.DAT", "old");
  // The copy of 200,000 bytes breaks the limit of 100,000 partway, while the short message in
  // PS.BAT still fits. The files are checked after the child has ended.
  const int status = with_file_size_limit(100000, [&] {
    HostCommandInterpreter s = shell();
    s.run("COPY BIG.DAT TARGET.DAT > PS.BAT");
    return 0;
  });
  EXPECT_EQ(status, 0);
  // "hello" with its line end is 7 bytes, over the limit of 3. The child returns 0 for the
  // expected error, 2 for none and 3 for another one.
  const int tiny = with_file_size_limit(3, [&] {
    try {
      shell().run("ECHO hello > OUT.TXT");
      return 2;
    } catch (const Error& e) {
      return e.number() == kDiskFull ? 0 : 3;
    }
  });
  EXPECT_EQ(tiny, 0);
  EXPECT_EQ(c("PS.BAT"), "Insufficient disk space\r\n        0 file(s) copied\r\n");
  EXPECT_EQ(c("TARGET.DAT"), "old");
  // A failed copy may leave no file behind whose name contains COPY.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "c"))
    EXPECT_EQ(entry.path().filename().string().find("COPY"), std::string::npos) << entry.path();
}

TEST_F(ShellTest, LinksThatLeadOutOfTheDriveLeadNowhere) {
  TempFolder outside;
  outside.write("SECRET", "secret");
  outside.write("TARGET.BAT", "keep");
  std::filesystem::create_directory_symlink(outside.path(), folder_ / "c/LINK");
  std::filesystem::create_symlink(outside / "TARGET.BAT", folder_ / "c/DATA/PS.BAT");
  std::filesystem::create_symlink(outside / "SECRET", folder_ / "c/DATA/SECRET.LNK");
  // The link's target is relative to the folder holding the link, so it means c/DATA and stays
  // within the drive.
  std::filesystem::create_directory_symlink("DATA", folder_ / "c/INSIDE");
  HostCommandInterpreter s = shell();
  EXPECT_THROW(s.run("ECHO x > LINK\\X.TXT"), Error);
  s.run("CD DATA");
  EXPECT_THROW(s.run("ECHO x > PS.BAT"), Error);
  s.run("CD \\");
  // This line starts the log afresh and the later ones append, so the expected text lists three
  // failed copies, the DEL and the CD in that order.
  s.run("COPY LINK\\SECRET GOT.TXT > LOG");
  s.run("COPY DATA\\SECRET.LNK GOT.TXT >> LOG");
  s.run("COPY LOG DATA\\PS.BAT >> LOG");
  s.run("DEL LINK\\SECRET >> LOG");
  s.run("CD LINK >> LOG");
  EXPECT_EQ(c("LOG"),
            "File not found - LINK\\SECRET\r\n        0 file(s) copied\r\n"
            "File not found - DATA\\SECRET.LNK\r\n        0 file(s) copied\r\n"
            "Path not found\r\n        0 file(s) copied\r\n"
            "File not found\r\nInvalid directory\r\n");
  EXPECT_FALSE(exists("GOT.TXT"));
  EXPECT_EQ(outside.read("SECRET"), "secret");
  EXPECT_EQ(outside.read("TARGET.BAT"), "keep");
  EXPECT_FALSE(outside.exists("X.TXT"));
  // A link that stays inside the drive (written relative to it) is followed.
  s.run("ECHO in > INSIDE\\IN.TXT");
  EXPECT_EQ(c("DATA/IN.TXT"), "in\r\n");
}

TEST_F(ShellTest, CallsAndBatchLinesAreBoundedOverTheWholeCommandLine) {
  std::string calls;
  // Each CALL counts as a level even with no batch file between, so the limit of 16 is passed and
  // the ECHO at the end does not run.
  for (int i = 0; i < 40000; ++i) calls += "CALL ";
  shell().run(calls + "ECHO x > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "Batch files nested too deeply\r\n");
  std::string five;
  // Each run of TWO starts five more, so the depth limit alone would still allow some 5 to the
  // 16th power runs; the limit on lines is what ends this.
  for (int i = 0; i < 5; ++i) five += "CALL TWO\r\n";
  put("TWO.BAT", five);
  shell().run("TWO > PS.BAT");
  // The output also holds messages about the nesting, which begin with the same word, so the
  // search goes from the end to find the last one.
  EXPECT_EQ(c("PS.BAT").substr(c("PS.BAT").rfind("Batch")), "Batch file stopped: too many lines run\r\n");
  // The line count starts anew with each command line, so the stopped batch file does not hold up
  // the next command.
  shell().run("ECHO the program goes on > PS.BAT");
  EXPECT_EQ(c("PS.BAT"), "the program goes on\r\n");
}

TEST_F(ShellTest, DosDeviceNamesAreDevicesInRedirectionsAndCopies) {
  put("A.TXT", "a");
  HostCommandInterpreter s = shell("command.SHOWARG = printf %s {1}\n");
  s.run("SHOWARG program > COM1");
  EXPECT_EQ(devices_.bytes("COM1"), "program");
  s.run("ECHO x > PRN");
  // A folder before the device name and an extension after it do not make it a file: this goes to
  // LPT2. Lower case, as in nul.rnd below, makes no difference either.
  s.run("ECHO y > C:\\DATA\\LPT2.TXT");
  s.run("ECHO z > NUL");
  s.run("ECHO w > nul.rnd");
  s.run("COPY A.TXT LPT1 > NUL");
  // PRN and LPT1 are the same printer, so the ECHO and the copied file follow each other in its
  // bytes.
  EXPECT_EQ(devices_.bytes("LPT1"), "x\r\na");
  EXPECT_EQ(devices_.bytes("LPT2"), "y\r\n");
  EXPECT_THROW(s.run("ECHO v > AUX"), Error);
  // Had a device name been taken for a file name, a file such as NUL or LPT2.TXT would turn up
  // here.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "c")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "A.TXT" || name == "DATA" || name == ".keep") << entry.path();
  }
}

TEST(RecordingCommandInterpreter, RecordsAndRunsTheStandIn) {
  RecordingCommandInterpreter shell;
  std::string seen;
  shell.on_run([&](std::string_view line) { seen = line; });
  shell.run("CD C:\\DATA");
  shell.run_interactive();
  EXPECT_EQ(shell.lines(), std::vector<std::string>{"CD C:\\DATA"});
  EXPECT_EQ(seen, "CD C:\\DATA");
  EXPECT_EQ(shell.prompts(), 1);
}

}  // namespace
}  // namespace dos
