// KELD's saves of the tender file killed at every moment they change a file:
// the tender file a later run finds is the one before or the one after the
// save, never a mix of the two nor a part of either, which the next start of
// KELD would take for a tender file of the previous release and convert.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "store/system_layouts.h"
#include "tests/support/host_file.h"
#include "tests/support/kill_points.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

struct KilledSave {
  const char* what;
  const char* caller;
  int tender_file_length;  // of the standard store's file, cut to it; 0: no file
  const char* keys;
};

TEST(KeldKilledSaves, LeaveTheTenderFileAsBeforeOrAsAfter) {
  const KilledSave cases[] = {
      {"tender set-up over a whole file", "WINQ0702", pscc::kCurrentLength,
       "{ENTER}{ENTER}{TAB}100{ENTER}{TAB}99.99{ENTER}{ENTER}{F10}Y"},
      {"tender set-up over a short file", "WINQ0702", pscc::kShortLength, "{F10}Y"},
      {"drawer set-up into a new file", "MENU0702", 0, "7{ENTER}{ENTER}{ENTER}{ENTER}{ENTER} Y{F10}"},
      {"pole display set-up", "MENU0702", pscc::kCurrentLength, "822{TAB}16{ENTER}{ENTER}Y{F10}"},
  };
  for (const KilledSave& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    h.block.CALLER_NAME = c.caller;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    h.tm.files.close_all();
    std::map<std::string, std::string> start = test::folder_files(h.tm.folder.path());
    if (c.tender_file_length == 0)
      start.erase("PSCC.RND");
    else
      start["PSCC.RND"].resize(static_cast<size_t>(c.tender_file_length));
    const std::string before = start.count("PSCC.RND") ? start["PSCC.RND"] : "";
    std::string after;
    const auto prepare = [&] { test::restore_folder_files(h.tm.folder.path(), start); };
    const auto save = [&] {
      h.run_on_written_store(c.keys);
      return 0;
    };
    const int changes = test::for_each_kill_point(prepare, save, [&](int kill) {
      const std::string now = h.tm.folder.exists("PSCC.RND") ? h.tm.folder.read("PSCC.RND") : "";
      if (kill == 0) {
        after = now;
        ASSERT_EQ(after.size(), static_cast<size_t>(pscc::kCurrentLength));
        ASSERT_NE(after, before);
        return;
      }
      EXPECT_TRUE(now == before || now == after) << "killed before change " << kill << ": " << now.size() << " bytes";
    });
    EXPECT_GT(changes, 0);
  }
}

// The posting options of a remote store killed at every change: the
// settings record stands new only over the polling file's new answers, never
// over the answers the save was replacing.
TEST(KeldKilledSaves, PostingOptionsNeverStandOverOldTransferAnswers) {
  test::KeldHarness h;
  test::standard_store(h.store);
  h.block.DIVISION_COUNT = 2;
  h.block.DIVISION_TABLE[1] = "01MAIN STORE";
  h.block.DIVISION_TABLE[2] = "02SOUTH STORE";
  h.store.write(h.tm.files);
  h.tm.files.close_all();
  h.tm.folder.write("CIWU0701.EXE", "polling program");
  h.tm.folder.write("POLLING.02", "NNNN    ");
  const std::map<std::string, std::string> start = test::folder_files(h.tm.folder.path());
  const std::string before = start.at("PSCC.RND");
  std::string after;
  const auto prepare = [&] { test::restore_folder_files(h.tm.folder.path(), start); };
  const auto save = [&] {
    h.run_on_written_store("9Y302{ENTER}YN2Y{F10}");
    return 0;
  };
  const int changes = test::for_each_kill_point(prepare, save, [&](int kill) {
    const std::string now = h.tm.folder.read("PSCC.RND");
    const std::string transfers = h.tm.folder.read("POLLING.02");
    if (kill == 0) {
      after = now;
      ASSERT_NE(after, before);
      ASSERT_EQ(transfers, "YNSN    ");
      return;
    }
    EXPECT_TRUE(now == before || (now == after && transfers == "YNSN    "))
        << "killed before change " << kill << ": transfers \"" << transfers << "\"";
  });
  EXPECT_GT(changes, 1);
}

// The card package installed from its archive, killed at every change: the
// configuration file in the data directory is missing, the file as the
// copy brought it, or the file with the data directory patched in; never
// empty nor a part of one, since a later run finds the package installed
// and neither copies nor patches it again.
TEST(KeldKilledSaves, CardPackageInstallLeavesTheConfigurationWhole) {
  test::KeldHarness h;
  h.block.DATA_DIRECTORY = "\\DATA";
  dos::Record settings = pscc::default_settings();
  h.tm.folder.write("DATA/PSCC.RND", settings.bytes() + std::string(pscc::kCurrentLength - pscc::kRecordLength, ' '));
  h.tm.folder.write("BOMQ0702.EXE", "zip");
  const std::string copied = std::string(115, 'a') + "0123456789ABCDE\r\nMODEM=1\r\n";
  const std::string patched = std::string(115, 'a') + "C:\\DATA" + "789ABCDE\r\nMODEM=1\r\n";
  h.tm.folder.write("FAXOND.CFG", copied);
  // The archiver brings the package's program; the copy is made whole
  // beside its target and put in place, as the command interpreter's is.
  h.tm.shell.on_run([&](std::string_view line) {
    if (line.starts_with("PKUNZIP")) h.tm.folder.write("DATA/NEBU.EXE", "exe");
    if (line.starts_with("COPY")) {
      h.tm.folder.write("DATA/COPY.TMP", copied);
      test::rename_host_path(h.tm.folder / "DATA/COPY.TMP", h.tm.folder / "DATA/FAXOND.CFG");
    }
  });
  const std::string data = h.tm.folder / "DATA";
  const std::map<std::string, std::string> start = test::folder_files(data);
  const auto prepare = [&] { test::restore_folder_files(data, start); };
  const auto install = [&] {
    h.run_on_written_store("31{F10}");
    return 0;
  };
  const int changes = test::for_each_kill_point(prepare, install, [&](int kill) {
    const bool there = h.tm.folder.exists("DATA/FAXOND.CFG");
    const std::string now = h.tm.folder.read("DATA/FAXOND.CFG");
    if (kill == 0) {
      ASSERT_EQ(now, patched);
      ASSERT_EQ(h.tm.folder.read("DATA/PSCC.RND").substr(12, 1), "Y");
      return;
    }
    EXPECT_TRUE(!there || now == copied || now == patched)
        << "killed before change " << kill << ": " << now.size() << " bytes";
  });
  EXPECT_GT(changes, 3);
}

}  // namespace
}  // namespace orv
