// KELD's conversion of an old tender file at its start, run by the host's
// command interpreter over the test folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/file_table.h"
#include "platform/host_command_interpreter.h"
#include "platform/record.h"
#include "store/system_layouts.h"
#include "tests/support/kill_points.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

// The tender file of the previous release: the old settings in record 1,
// old tenders in 2-7, the layouts in 8 on, each record telling its number.
std::string old_tender_file(int records) {
  std::string file;
  for (int k = 1; k <= records; ++k) {
    dos::Record r(old_pscc::kRecordLength);
    r.set_text(1, old_pscc::kRecordLength, "old record " + std::to_string(k));
    if (k == 1) {
      old_pscc::OLD_POST_LINKED_FLAG.set(r, " ");
      old_pscc::OLD_DRAWER_ACTIVE.set(r, "Y");
      old_pscc::OLD_DRAWER_PORT.set(r, 2);
      old_pscc::OLD_DRAWER_CHAR1.set(r, 7);
      old_pscc::OLD_GL_REALTIME.set(r, "N");
      old_pscc::OLD_POLLING_ACTIVE.set(r, "Y");
      old_pscc::OLD_DRAWER_PULSES.set(r, 3);
    }
    file += r.bytes();
  }
  return file;
}

class KeldUpgradeTest : public test::KeldTest {
 protected:
  KeldUpgradeTest() {
    tm.shell.on_run([this](std::string_view line) { host.run(line); });
    test::standard_store(store);
    store.write(tm.files);
    tm.files.close_all();
    sysparam = tm.folder.read("SYSPARAM.RND");
    sysparam.resize(175 * 73, '#');  // records 130-170 held before, to be seen kept or replaced
    tm.folder.write("SYSPARAM.RND", sysparam);
    body = tm.folder.read("PSBDY.RND");
  }
  std::string record(const std::string& file, int length, int r) const {
    return tm.folder.read(file).substr(static_cast<size_t>(r - 1) * length, static_cast<size_t>(length));
  }
  // Converted at the start, the tender set-up at once: Cash & Checks needs
  // its account before the save, which asks nothing; then F10 at the menu.
  static constexpr const char* kConvertAndLeave = "{F10} {END}{TAB}101000{ENTER}{F10}{F10}";

  dos::HostCommandInterpreter host{tm.files, nullptr, dos::Config()};
  std::string sysparam, body;
};

TEST_F(KeldUpgradeTest, ConvertsAnOldTenderFileOnce) {
  const std::string old = old_tender_file(48);
  tm.folder.write("PSCC.RND", old);
  std::string at_grid;
  tm.keys.on_read([&] {
    if (at_grid.empty()) at_grid = tm.folder.read("PSCC.RND");
  });
  const dos::Ending ending = run_on_written_store(kConvertAndLeave);
  ASSERT_EQ(ending.hand_over.target, "MENU0702") << ending.failure << tm.screen_text();

  EXPECT_EQ(tm.shell.lines(), (std::vector<std::string>{"REN PS*.RND *.R92 > PS.BAT",
                                                        "COPY PSCC.R92 PSCC.RND  > PS.BAT"}));
  EXPECT_EQ(tm.folder.read("PSCC.R92"), old);
  EXPECT_EQ(tm.folder.read("PSBDY.R92"), body);
  EXPECT_FALSE(tm.folder.exists("PSBDY.RND"));
  EXPECT_FALSE(tm.folder.exists("PS.BAT"));
  for (int k = 8; k <= 48; ++k)
    EXPECT_EQ(record("SYSPARAM.RND", 73, k + 122), record("PSCC.R92", 64, k) + std::string(9, ' ')) << k;
  EXPECT_EQ(record("SYSPARAM.RND", 73, 129), sysparam.substr(128 * 73, 73));

  // The converted settings were in the file before the grid came up.
  ASSERT_EQ(at_grid.size(), 1600u);
  dos::Record settings(80);
  settings.assign(at_grid.substr(0, 80));
  EXPECT_EQ(pscc::GL_REALTIME.get(settings), "N");
  EXPECT_EQ(pscc::POST_LINKED_FLAG.get(settings), "Y");
  EXPECT_EQ(pscc::POLLING_ACTIVE.get(settings), "Y");
  EXPECT_EQ(pscc::HEAD_OFFICE.get(settings), "N");
  EXPECT_EQ(pscc::DRAWER_ACTIVE.get(settings), "Y");
  EXPECT_EQ(pscc::DRAWER_PORT.get(settings), 2);
  EXPECT_EQ(pscc::DRAWER_CHAR1.get(settings), 7);
  EXPECT_EQ(pscc::DRAWER_PULSES.get(settings), 3);
  EXPECT_EQ(pscc::DRAWER_CHAR2.get(settings), 0);
  EXPECT_EQ(pscc::DRAWER_BAUD.get(settings), 0);
  EXPECT_EQ(pscc::AUTO_CARD_AUTH.get(settings), "N");
  EXPECT_EQ(pscc::SETTING_12.get(settings), "1");
  EXPECT_EQ(settings.text(36, 45), std::string(45, ' '));
  EXPECT_EQ(tm.folder.read("PSCC.RND").substr(0, 80), at_grid.substr(0, 80));
  EXPECT_EQ(record("PSCC.RND", 80, 15).substr(49, 6), "101000");

  // An old file put back while the set-aside files are there is refused.
  tm.files.close_all();
  const std::string sysparam_after = tm.folder.read("SYSPARAM.RND");
  tm.folder.write("PSCC.RND", old);
  watch_bottom_rows();
  const dos::Ending again = run_on_written_store(" ");
  EXPECT_EQ(again.hand_over.target, "MENU0702");
  EXPECT_TRUE(showed("Files of the earlier release are set aside already (*.R92). No upgrade."));
  EXPECT_EQ(tm.folder.read("PSCC.RND"), old);
  EXPECT_EQ(tm.folder.read("SYSPARAM.RND"), sysparam_after);
  EXPECT_EQ(tm.folder.read("PSCC.R92"), old);
}

// An old file of 20 records moves only the layouts it holds.
TEST_F(KeldUpgradeTest, MovesOnlyTheLayoutsTheOldFileHolds) {
  tm.folder.write("PSCC.RND", old_tender_file(20));
  run_on_written_store(kConvertAndLeave);
  for (int k = 8; k <= 20; ++k)
    EXPECT_EQ(record("SYSPARAM.RND", 73, k + 122), record("PSCC.R92", 64, k) + std::string(9, ' ')) << k;
  for (int r = 143; r <= 170; ++r) EXPECT_EQ(record("SYSPARAM.RND", 73, r), std::string(73, '#')) << r;
}

// Another station holding a point-of-sale file open: the files set aside
// are named back and nothing is converted.
TEST_F(KeldUpgradeTest, IsRefusedWhileAnotherStationHoldsAFileOpen) {
  const std::string old = old_tender_file(48);
  tm.folder.write("PSCC.RND", old);
  auto other = tm.second_station();
  other->files().open(1, "PSHDR.RND", dos::FileMode::kRandom, 128);
  const dos::Ending ending = run_on_written_store(" ");
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_TRUE(showed("A point of sale file is in use at another station. No upgrade."));
  EXPECT_EQ(tm.folder.read("PSCC.RND"), old);
  EXPECT_EQ(tm.folder.read("PSBDY.RND"), body);
  EXPECT_FALSE(tm.folder.exists("PSCC.R92") || tm.folder.exists("PSBDY.R92") || tm.folder.exists("PS.BAT"));
  EXPECT_EQ(tm.folder.read("SYSPARAM.RND"), sysparam);
}

// A tender file of a length that is no whole number of the old release's
// records is damaged, not old: nothing is set aside, converted or saved over
// it, whichever program sent the user to KELD.
TEST_F(KeldUpgradeTest, ADamagedTenderFileIsNeitherConvertedNorSavedOver) {
  const std::string whole = tm.folder.read("PSCC.RND");
  const std::string damaged[] = {whole.substr(0, 825), whole + "x", whole.substr(0, 80)};
  for (const std::string& file : damaged) {
    for (const char* caller : {"MENU0702", "WINQ0702"}) {
      SCOPED_TRACE(std::to_string(file.size()) + " bytes from " + caller);
      tm.folder.write("PSCC.RND", file);
      const std::map<std::string, std::string> before = test::folder_files(tm.folder.path());
      block.CALLER_NAME = caller;
      bottom_rows.clear();
      const dos::Ending ending = run_on_written_store(" ");
      EXPECT_EQ(ending.hand_over.target, "MENU0702");
      EXPECT_TRUE(showed("The tender file PSCC is damaged (its length fits no release). No upgrade."));
      EXPECT_TRUE(tm.shell.lines().empty());
      EXPECT_EQ(test::folder_files(tm.folder.path()), before);
    }
  }
}

// The conversion killed at any moment it changes a file: the next start
// finishes it, and the files end as one uninterrupted conversion leaves them.
TEST_F(KeldUpgradeTest, AConversionKilledAtAnyMomentIsFinishedByTheNextStart) {
  tm.folder.write("PSCC.RND", old_tender_file(48));
  tm.files.close_all();
  const auto data_files = [this] { return test::folder_files(tm.folder.path()); };
  const std::map<std::string, std::string> start = data_files();
  const auto prepare = [&] { test::restore_folder_files(tm.folder.path(), start); };
  const auto convert = [&] {
    run_on_written_store(kConvertAndLeave);
    return 0;
  };
  std::map<std::string, std::string> converted;
  test::for_each_kill_point(prepare, convert, [&](int kill) {
    if (kill == 0) {
      converted = data_files();
      ASSERT_TRUE(converted.count("PSCC.R92"));
      return;
    }
    test::run_killed_at(0, convert);  // the next start
    std::map<std::string, std::string> after = data_files();
    // Killed in the tender set-up after the conversion, the next start goes
    // to the menu: the tenders stay unsaved, the converted settings stand.
    if (after.count("PSCC.RND") && after["PSCC.RND"].size() == converted["PSCC.RND"].size())
      after["PSCC.RND"].replace(80, std::string::npos, converted["PSCC.RND"].substr(80));
    for (const auto& [name, bytes] : converted)
      EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << "killed before change " << kill << ": " << name;
    for (const auto& [name, bytes] : after)
      EXPECT_TRUE(converted.count(name)) << "killed before change " << kill << ": " << name << " left";
  });
}

}  // namespace
}  // namespace orv
