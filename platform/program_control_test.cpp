/*
 * Tests the passage from one program to the next at three levels. ProgramControl is driven
 * in-process, where run_in_process turns the thrown HandOver into a value to compare. The
 * hand-over file is then formatted, parsed, damaged and offered to receive_hand_over, and
 * program_main is given bad settings. Last, a probe binary is copied under program names and
 * really executed, with the results read from the files it writes, its exit status and its error
 * output.
 */
#include "platform/program_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/program_main.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

// Claims no name as a device, so the names used in these tests go to the file table as files.
class NoDevices : public Devices {
 public:
  bool is_device(std::string_view) const override { return false; }
  std::unique_ptr<DeviceSink> open(std::string_view, std::string_view) override { throw Error(kDeviceUnavailable); }
};

class ProgramControlTest : public ::testing::Test {
 protected:
  ProgramControlTest() {
    // One byte is enough: checked() asks only whether the name exists and is not a directory, and
    // nothing here executes it.
    folder.write("MENU0702.EXE", "x");
    folder.write("ORVANTIS.EXE", "x");
  }
  TempFolder folder;
  NoDevices devices;
  HostFileTable files{Drives({{'C', folder.path()}}), devices};
  // Keeps a reference to files, so it is declared after it and destroyed before it. The suffix is
  // the default "0702".
  ProgramControl control{files};
};

TEST_F(ProgramControlTest, ChainHandsTheBlockToANamedProgram) {
  files.open(50, "SYSPASWD.RND", FileMode::kRandom, 32);
  // The length 3 is given because the block starts with a zero byte, at which a plain C string
  // would end. The lower-case name must come back as MENU0702.
  const Ending ending = run_in_process([&] { control.chain("menu0702", std::string("\0\1\2", 3)); });
  ASSERT_EQ(ending.kind, Ending::Kind::kHandOver);
  EXPECT_EQ(ending.hand_over.kind, HandOver::Kind::kChain);
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(ending.hand_over.block, std::string("\0\1\2", 3));
  EXPECT_TRUE(files.is_open(50));
}

TEST_F(ProgramControlTest, RunClosesEveryFileAndHandsNoBlock) {
  files.open(50, "SYSPASWD.RND", FileMode::kRandom, 32);
  const Ending ending = run_in_process([&] { control.run("ORVANTIS"); });
  ASSERT_EQ(ending.kind, Ending::Kind::kHandOver);
  EXPECT_EQ(ending.hand_over.kind, HandOver::Kind::kRun);
  EXPECT_EQ(ending.hand_over.block, "");
  // The counterpart of the chain test above, where file 50 stays open.
  EXPECT_FALSE(files.is_open(50));
}

// MEN10702 has the right length and suffix but a digit in its code. "../MENU0702" already fails on
// its length, so no path can be slipped in as a name. An error of 0 marks a name that must be
// accepted.
TEST_F(ProgramControlTest, OnlyProgramNamesAreStarted) {
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"GRAX0702", kFileNotFound},  // a good name whose file is missing
      {"MENU0701", kBadFileName},   {"MENU", kBadFileName},     {"MEN10702", kBadFileName},
      {"../MENU0702", kBadFileName}, {"ORVANTIS.EXE", kBadFileName}, {"", kBadFileName},
      {"MENU0702 ", 0},             {"orvantis", 0},
  };
  for (const Case& k : cases) {
    const Ending ending = run_in_process([&] { control.chain(k.name, ""); });
    if (k.error == 0) {
      EXPECT_EQ(ending.kind, Ending::Kind::kHandOver) << k.name;
    } else {
      EXPECT_EQ(ending.kind, Ending::Kind::kFailed) << k.name;
      EXPECT_EQ(ending.error_number, k.error) << k.name;
    }
  }
  control.set_version_suffix("0801");
  // is_program_name looks only at the text, so KELD0801 passes although no such file exists.
  EXPECT_TRUE(control.is_program_name("KELD0801"));
  EXPECT_FALSE(control.is_program_name("KELD0702"));
}

TEST_F(ProgramControlTest, TheProgramFileIsLookedUpInTheCurrentDirectory) {
  folder.write("DATA/X", "");
  // These are the table's own drives, the ones checked() resolves with, so the search moves to
  // C:\DATA and misses the MENU0702.EXE in the root.
  files.drives().change_directory("DATA");
  EXPECT_EQ(run_in_process([&] { control.chain("MENU0702", ""); }).error_number, kFileNotFound);
}

TEST(HandOverFile, FormatsAndParsesEveryByte) {
  HandOverFile f;
  // The block holds line ends, a zero byte and a 0xFF byte, so it survives only if it is taken by
  // its length (10) and not line by line.
  f.hand_over = {HandOver::Kind::kChain, "GRAX0702", std::string("a\nb\0\xff end\n", 10)};
  f.drives_state = "C\nC:\\DATA\n";
  // The two entries differ in mode, position, lock and width, so values mixed up between files or
  // fields would show.
  f.files.push_back(KeptFile{50, 7, FileMode::kRandom, 64, 128, true, 1, 255, "C:\\DATA\\SYSPASWD.RND"});
  f.files.push_back(KeptFile{98, 8, FileMode::kBinary, 128, 6, false, 3, 80, "C:\\MENU0702.EXE"});
  const HandOverFile back = HandOverFile::parse(f.format());
  EXPECT_EQ(back.hand_over.target, "GRAX0702");
  EXPECT_EQ(back.hand_over.block, f.hand_over.block);
  EXPECT_EQ(back.drives_state, f.drives_state);
  ASSERT_EQ(back.files.size(), 2u);
  EXPECT_EQ(back.files[0].dos_name, "C:\\DATA\\SYSPASWD.RND");
  EXPECT_TRUE(back.files[0].locked);
  EXPECT_EQ(back.files[1].mode, FileMode::kBinary);
  EXPECT_EQ(back.files[1].position, 6);
  EXPECT_EQ(back.files[1].width, 80);
}

TEST(HandOverFile, MalformedTextIsRefused) {
  HandOverFile f;
  f.hand_over = {HandOver::Kind::kChain, "GRAX0702", "block"};
  f.files.push_back(KeptFile{50, 7, FileMode::kRandom, 64, 0, false, 1, 255, "X"});
  // Each text below, apart from the empty one, is one change away from this good one, so the
  // refusal can be put down to that change. If find() met no match, replace() would throw, and a
  // changed format could not pass unnoticed.
  const std::string good = f.format();
  const std::string bad[] = {
      "",
      good.substr(0, good.size() - 4),                            // no end line
      good + "more",                                              // text after the end
      std::string(good).replace(good.find("block 5"), 7, "block 9"),  // block longer than the text
      std::string(good).replace(good.find("file 50"), 7, "file 20"),  // a number not handed on
      std::string(good).replace(good.find("file 50 7"), 9, "file 50 1"),  // standard output as a file
      std::string(good).replace(good.find("kind chain"), 10, "kind jump!"),
  };
  for (const std::string& text : bad) {
    try {
      HandOverFile::parse(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kInternalError);
    }
  }
  // A file cut anywhere before its end (a program stopped as it wrote it).
  for (size_t n = 0; n < good.size(); ++n) {
    try {
      // The loop stops one short of the full length, so even a text that lacks only its last
      // character must be refused.
      HandOverFile::parse(good.substr(0, n));
      ADD_FAILURE() << "accepted, cut at " << n << ": " << good.substr(0, n);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kInternalError) << n;
    }
  }
}

// A FIFO named as the hand-over is refused at once, not waited on.
TEST(HandOverFile, AFifoIsRefusedWithoutWaiting) {
  TempFolder folder;
  // Opening a FIFO to read normally blocks until a writer comes. None does here, so code that
  // waited would hang the test.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  ::setenv(kHandOverVariable, (folder / "fifo").c_str(), 1);
  NoDevices devices;
  HostFileTable files(Drives({{'C', folder.path()}}), devices);
  try {
    receive_hand_over(files);
    ADD_FAILURE() << "a FIFO was taken as the hand-over";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kInternalError);
  }
  ::unsetenv(kHandOverVariable);
}

// A private file of the user's that is no hand-over (the variable left over
// from another session, or set by mistake) is refused and kept as it was:
// only a hand-over is deleted once it is read. One far longer than any
// hand-over is refused unread.
TEST(HandOverFile, AFileThatIsNoHandOverIsRefusedAndKept) {
  TempFolder folder;
  // Begins with a proper first line and goes on for 3 << 20 = 3145728 more characters, so the
  // first line alone cannot get it accepted.
  const std::string long_one = "ORVANTIS HAND-OVER 1\n" + std::string(3 << 20, 'x');
  for (const std::string& text : {std::string("my own notes\n"), std::string(), std::string("ORVANTIS HAND-OVER 1"),
                                  long_one}) {
    const std::string path = folder / "notes.txt";
    folder.write("notes.txt", text);
    // Private to its owner, so the refusal cannot be put down to access by others.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ::setenv(kHandOverVariable, path.c_str(), 1);
    NoDevices devices;
    HostFileTable files(Drives({{'C', folder.path()}}), devices);
    try {
      receive_hand_over(files);
      ADD_FAILURE() << "taken as a hand-over: " << text.substr(0, 40);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kInternalError);
    }
    // Compares the whole content, which catches a file that was emptied or rewritten as well as
    // one that was deleted.
    EXPECT_EQ(folder.read("notes.txt"), text) << text.substr(0, 40);
  }
  ::unsetenv(kHandOverVariable);
}

// Settings that are not in order are shown, naming the line and the reason,
// and the program does not run.
TEST(ProgramMain, SettingsNotInOrderStopTheStart) {
  TempFolder folder;
  folder.write("A.FILE", "");
  const Config config = Config::parse("drive.D = " + folder.path() + "\nvideo_mode 7\n = 3\ndrive.DD = x\n");
  const Drives drives({{'C', folder.path()}, {'E', folder / "A.FILE"}});
  NoDevices devices;
  HostFileTable files(Drives({{'C', folder.path()}}), devices);
  ProgramMainOptions options;
  options.program_name = "KELD0702";
  options.top_program = true;
  // The two reports are simply joined, which is why the configuration lines come before the drive
  // line in the message.
  options.setting_problems = config.problems() + drives.problems();
  std::string shown;
  options.show = [&](const std::string& message) { shown = message; };
  bool ran = false;
  // The status 6 tells this refusal apart from the 1 and 2 that the last test expects for other
  // failed starts.
  EXPECT_EQ(program_main(files, options, [&](const Arrival&) { ran = true; }), 6);
  EXPECT_FALSE(ran);
  EXPECT_EQ(shown,
            "KELD0702 cannot start: the settings in ORVANTIS.CFG are not in order:\n"
            "line 2: no '=' in \"video_mode 7\"\n"
            "line 3: no setting name before '=' in \"= 3\"\n"
            "line 4: \"drive.DD\" names no drive letter\n"
            "drive E: " + (folder / "A.FILE") + " is not a folder\n");
}

// The probe program copied under a program name into folder.
void install(const TempFolder& folder, const std::string& name) {
  const std::string path = folder / (name + ".EXE");
  // The same binary is installed under each name, so the name is what sets the programs apart.
  // copy_file throws if the target exists, so a name can be installed once per folder.
  std::filesystem::copy_file(ORV_HAND_OVER_PROBE, path);
  // execv needs the execute permission.
  chmod(path.c_str(), 0755);
}

struct Exit {
  // Stays -1 when the pipe could not be made or the program was killed by a signal.
  int status = -1;
  std::string errors;
};

// Starts a program of folder as a station does, with hand-over files kept in
// private, and waits for the whole chain of programs to end.
Exit start(const TempFolder& folder, const TempFolder& private_folder, const std::string& name) {
  int errors[2];
  if (pipe(errors) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // Standard error stays redirected across exec, so later programs of the chain report into the
    // same pipe.
    dup2(errors[1], 2);
    close(errors[0]);
    // A value inherited from the environment would otherwise be taken as a hand-over by the first
    // program.
    unsetenv(kHandOverVariable);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", private_folder.path().c_str(), 1);
    const std::string path = folder / (name + ".EXE");
    // execv wants writable characters, so the name is copied into a string of its own.
    std::string argv0 = name;
    char* argv[] = {argv0.data(), nullptr};
    execv(path.c_str(), argv);
    // Reached only if execv failed. _exit leaves without running the exit handlers or flushing the
    // buffers copied from the test process.
    _exit(127);
  }
  // The parent's write end must go, or the read loop below would never see the end of the pipe.
  close(errors[1]);
  Exit exit;
  char buffer[4096];
  ssize_t n;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) exit.errors.append(buffer, static_cast<size_t>(n));
  close(errors[0]);
  int status = 0;
  // Waits only after the pipe is drained, since a program blocked on a full pipe would never end.
  // exec keeps the process id, so this one wait covers the whole chain.
  waitpid(pid, &status, 0);
  exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit;
}

TEST(HandOverAcrossExec, TheNextProgramFindsTheBlockAndTheOpenFiles) {
  TempFolder programs, private_folder;
  // Written only so that the DATA directory exists.
  programs.write("DATA/README", "");
  install(programs, "AAAA0702");
  install(programs, "BBBB0702");
  const Exit exit = start(programs, private_folder, "AAAA0702");
  EXPECT_EQ(exit.status, 0) << exit.errors;
  EXPECT_EQ(programs.read("RESULT.TXT"),
            "block same\n"
            "file 50: CLERK RECORD 4242\n"
            "files 50-60 open: yes\n"
            "file 10 open: no\n"
            "file 51 lock: held (70)\n"
            "file 51 read elsewhere: refused (70)\n");
  EXPECT_TRUE(std::filesystem::is_empty(private_folder.path())) << "a hand-over file was left behind";
}

// A lock handed on across exec, again and again, while another station
// opens the file, reads its record and closes it as fast as it can, so that
// it opens the folder's lock presence map in the very moments of the
// hand-over: it never reads the record the lock holder wrote inside its lock.
TEST(HandOverAcrossExec, AHandedOnLockStaysAnnouncedThroughTheExec) {
  TempFolder programs, private_folder;
  // One blank record of 16 characters, so a reader that finds "LOCKED" can only have read what the
  // lock holder wrote.
  programs.write("DATA/F51.RND", std::string(16, ' '));
  install(programs, "HOLD0702");
  install(programs, "KEEP0702");
  struct Reads {
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, refused{0}, through_lock{0};
  };
  // Shared memory, because after fork each reader would otherwise count in its own copy and never
  // see stop change.
  void* shared = mmap(nullptr, sizeof(Reads), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  Reads* reads = new (shared) Reads;
  std::vector<pid_t> readers;
  // Two readers run with lock presence maps switched on and one with them switched off, so both
  // ways of opening are tried against the same lock.
  for (const bool trusting : {true, true, false}) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      NoDevices devices;
      HostFileTable station(Drives({{'C', programs.path()}}), devices);
      station.use_lock_presence_maps(trusting);
      Record r;
      while (!reads->stop) {
        try {
          station.open(1, "DATA\\F51.RND", FileMode::kRandom, 16);
          station.get(1, 1, r);
          if (r.text(1, 6) == "LOCKED") reads->through_lock++;
        } catch (const Error& e) {
          // Other errors are not counted as refusals, though the round still counts in done.
          if (e.number() == kPermissionDenied) reads->refused++;
        }
        // Outside the try, so the file is closed after a refused read too and each round opens it
        // afresh.
        station.close(1);
        reads->done++;
      }
      // Keeps the child from returning into the test runner and going on with the tests itself.
      _exit(0);
    }
    readers.push_back(pid);
  }
  const Exit exit = start(programs, private_folder, "HOLD0702");
  reads->stop = true;
  // The counts are final only once the readers have ended, and the mapping may be released only
  // after the last look at them.
  for (const pid_t pid : readers) waitpid(pid, nullptr, 0);
  EXPECT_EQ(exit.status, 0) << exit.errors;
  const char* rounds = std::getenv("ORV_CHAIN_ROUNDS");  // the probe's rounds, 10 unless a by-hand run asks more
  // The file grows by one character per round, so its size shows that the chain ran to its end.
  EXPECT_EQ(programs.read("DATA/ROUNDS.TXT").size(), rounds != nullptr ? std::strtoul(rounds, nullptr, 10) : 10u);
  std::printf("hand-overs of a held lock: %ld reads, %ld refused, %ld through the lock\n", reads->done.load(),
              reads->refused.load(), reads->through_lock.load());
  EXPECT_EQ(reads->through_lock, 0) << reads->done << " reads, " << reads->refused << " refused";
  // Without at least one refused and one unrefused round, a zero count of reads through the lock
  // would prove nothing.
  EXPECT_GT(reads->refused, 0);
  EXPECT_GT(reads->done - reads->refused, 0);
  munmap(shared, sizeof(Reads));
}

// CCCC0702 is started directly, with the hand-over variable cleared by start(), and must end with
// 2. FAIL0702 gets as far as running and ends with 1.
TEST(HandOverAcrossExec, StartsThatGoWrongSayWhyWithANonZeroStatus) {
  struct Case {
    const char* program;
    int status;
    const char* message;
  } cases[] = {
      {"CCCC0702", 2, "CCCC0702 must be started from ORVANTIS"},  // no hand-over
      {"FAIL0702", 1, "write PSBDY.RND (error 61)"},              // a failure no handler took
  };
  for (const Case& k : cases) {
    TempFolder programs, private_folder;
    install(programs, k.program);
    const Exit exit = start(programs, private_folder, k.program);
    EXPECT_EQ(exit.status, k.status) << k.program;
    // The message may stand anywhere in the error output; the text around it is not fixed by this
    // test.
    EXPECT_NE(exit.errors.find(k.message), std::string::npos) << k.program << ": " << exit.errors;
  }
}

}  // namespace
}  // namespace dos
