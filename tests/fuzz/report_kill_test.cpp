// GRAX's and HULV's reports killed (SIGKILL) amid their scan, and before
// each write they make to a file, over the demo store's day with the
// printer on a port that takes each write at once. After every kill the data
// files are byte for byte as they were, no file is made, and the printer
// file holds nothing of the report (at most the bytes that set the printer
// up) or the report as far as the writes before the kill took it: never
// lines of a scan that had not seen every transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/headless_screen.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "reports/grax/grax.h"
#include "reports/hulv/hulv.h"
#include "tests/fuzz/fuzz_cases.h"
#include "tests/support/kill_points.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"
#include "tools/demo/demo_store.h"
#include "tools/resource/text_resource_builder.h"
#include "utilities/program_tables.h"

namespace orv {
namespace {

// Passes every key on, and kills its own process at its kill_at-th poll:
// a scan polls for Esc at every record it reads, so this is a kill amid
// the scan, between two records.
class KillingKeyboard : public dos::Keyboard {
 public:
  KillingKeyboard(dos::Keyboard& keys, int kill_at) : keys_(keys), kill_at_(kill_at) {}
  std::string inkey() override {
    if (++polls_ == kill_at_) raise(SIGKILL);
    return keys_.inkey();
  }
  std::string read_key() override { return keys_.read_key(); }
  int polls() const { return polls_; }

 private:
  dos::Keyboard& keys_;
  int kill_at_;
  int polls_ = 0;
};

// A station's machine over a host folder whose printer port is a device
// file, PRINTER.TXT beside the programs, which takes every write at once as
// a printer does; output held by a file sink would be sent before every
// wait for a key, as at a terminal.
struct PrintingStation {
  PrintingStation(const std::string& folder, const std::string& keys, int kill_at)
      : config(dos::Config::parse("device.LPT1 = device " + folder + "/PRINTER.TXT\n")),
        devices(config, folder),
        files(dos::Drives({{'C', folder}}), devices),
        script(keys),
        killing(script, kill_at),
        waits(killing, [this] { devices.flush_held_output(); }) {
    screen.attach(&presenter);
  }
  dos::Config config;
  dos::HostDevices devices;
  dos::HostFileTable files;
  dos::HeadlessPresenter presenter;
  dos::Screen screen;
  dos::ScriptedKeyboard script;
  KillingKeyboard killing;
  dos::BeforeWaitKeyboard waits;
  dos::FakeClock clock{dos::Date{1996, 12, 6}, 10 * 3600.0};
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control{files};
  dos::Machine machine{files, screen, waits, clock, devices, shell, control};
};

// Bytes of a report: a run of three letters (the heading's company name,
// a label). The bytes that set the printer up hold none.
bool has_report_text(const std::string& bytes) {
  int letters = 0;
  for (const char c : bytes) {
    letters = std::isalpha(static_cast<unsigned char>(c)) ? letters + 1 : 0;
    if (letters == 3) return true;
  }
  return false;
}

struct Report {
  const char* name;
  const char* program;  // GRAX or HULV
  const char* caller;
  const char* keys;
};

class ReportKilled : public ::testing::TestWithParam<Report> {
 protected:
  ReportKilled() {
    test::StoreBuilder builder;
    demo::build_demo_store(builder, 1996);
    builder.write(fresh_folder.path());
    fresh = test::folder_files(fresh_folder.path());
  }

  void prepare() {
    std::filesystem::create_directories(folder.path() + "/DATA");
    test::restore_folder_files(folder.path() + "/DATA", fresh);
    folder.write("PRINTER.TXT", "");
    const std::string code = GetParam().program;
    folder.write(code + "0702.EXE", test::dos_image() + resource::build_text_resource(
                                                            test::resource_source(code),
                                                            (code == "GRAX" ? grax_frame() : hulv_frame()).sections, code));
    for (const char* name : {"MENU0702.EXE", "QUAM0702.EXE", "RYDO0702.EXE", "PIXO0702.EXE"})
      folder.write(name, "stand-in");
  }

  // One run of the report, killed at its kill_at-th poll (0: never); the
  // polls it made. 0 when it ended by its hand-over.
  int run(int kill_at, int* polls = nullptr) {
    const Report& r = GetParam();
    PrintingStation station(folder.path(), r.keys, kill_at);
    SharedBlock block = fuzz::signed_on_block();
    block.CALLER_NAME = r.caller;
    dos::Ending ending;
    if (std::string(r.program) == "GRAX") {
      Grax grax(station.machine, block);
      ending = dos::run_in_process([&] { grax.run(); });
    } else {
      Hulv hulv(station.machine, block);
      ending = dos::run_in_process([&] { hulv.run(); });
    }
    station.files.close_all();
    if (polls != nullptr) *polls = station.killing.polls();
    return ending.kind == dos::Ending::Kind::kHandOver ? 0 : 1;
  }

  std::string printed() const {
    return folder.read("PRINTER.TXT");
  }

  // What a kill may leave: the data as it was, and on the printer nothing
  // of the report or as much of the whole one as had been written.
  void check_after_kill(const std::string& whole, bool amid_scan) {
    EXPECT_EQ(test::folder_files(folder.path() + "/DATA"), fresh) << "a data file changed or was made";
    const std::string bytes = printed();
    EXPECT_EQ(whole.compare(0, bytes.size(), bytes), 0) << "the printer file is not the start of the report";
    if (amid_scan) {
      EXPECT_FALSE(has_report_text(bytes)) << "lines of an unfinished scan printed:\n" << bytes;
    }
  }

  dos::TempFolder fresh_folder, folder;
  std::map<std::string, std::string> fresh;
};

TEST_P(ReportKilled, AmidItsScanOrAtAnyWriteLeavesTheDataAndNothingOfAnUnfinishedReport) {
  // The whole report, run in this process: the polls its scan makes.
  prepare();
  int polls = 0;
  ASSERT_EQ(run(0, &polls), 0);
  const std::string whole = printed();
  ASSERT_TRUE(has_report_text(whole)) << "the report prints";
  EXPECT_EQ(test::folder_files(folder.path() + "/DATA"), fresh);
  ASSERT_GT(polls, 20) << "the scan polls for Esc as it reads";

  // Killed at a spread of its polls, every one amid the scan or before it.
  for (int k = 1; k <= polls; k += std::max(1, polls / 20)) {
    SCOPED_TRACE("killed at poll " + std::to_string(k) + " of " + std::to_string(polls));
    prepare();
    ASSERT_TRUE(test::run_killed_at(0, [&] { return run(k); }).exit_status < 0) << "the kill came";
    check_after_kill(whole, true);
  }

  // Killed before each of its writes to a file.
  prepare();
  const test::KillPointRun all = test::run_killed_at(0, [&] { return run(0); });
  ASSERT_EQ(all.exit_status, 0);
  ASSERT_GE(all.changes, 1) << "the printer file is written";
  for (int k = 1; k <= all.changes; ++k) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(all.changes));
    prepare();
    ASSERT_TRUE(test::run_killed_at(k, [&] { return run(0); }).killed);
    check_after_kill(whole, false);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportKilled,
    ::testing::Values(
        Report{"GraxZ", "GRAX", "MENU0702", "01{ENTER}{ENTER}{ENTER}{TAB}120696{TAB}120696{ENTER}{ENTER}{ENTER}Y{SPACE}"},
        Report{"GraxReceiptsDetail", "GRAX", "PIXO0702",
               "01{ENTER}{ENTER}{ENTER}{TAB}120696{TAB}120696{ENTER}{ENTER}{ENTER}Y{SPACE}"},
        Report{"HulvTransactions", "HULV", "MENU0702", "01{ENTER}{ENTER}{ENTER}1{ENTER}Y{SPACE}"},
        Report{"HulvLayaways", "HULV", "QUAM0702", "01{ENTER}{ENTER}{ENTER}3{ENTER}{ENTER}{ENTER}Y{SPACE}"}),
    [](const ::testing::TestParamInfo<Report>& report) { return std::string(report.param.name); });

}  // namespace
}  // namespace orv
