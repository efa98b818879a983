// KELD's saves of the tender file killed at every moment they change a file:
// the tender file a later run finds is the one before or the one after the
// save, never a mix of the two nor a part of either, which the next start of
// KELD would take for a tender file of the previous release and convert.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/system_layouts.h"
#include "tests/support/host_file.h"
#include "tests/support/kill_points.h"
#include "tests/support/processes.h"
#include "tests/support/station.h"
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

// Three stations saving at once over one tender file, each a KELD at a
// process of its own running its job over and over (the pole display at 16
// and 20 characters, and twice the tender set-up with the discounts of two
// cards), each save killed before a change picked at random (or let run to
// its end) and the next started. After every kill the station reads the
// tender file whole under its lock: it is of the current length, and the
// bytes each job owns are the file's before any save or as one of its
// saves left them alone; never a part of a save, nor a file a station
// cannot read.
TEST(KeldKilledSaves, SeveralStationsKilledAtRandomLeaveEachJobsBytesWhole) {
  struct Job {
    const char* caller;
    std::string keys[2];
  };
  const Job jobs[] = {
      {"MENU0702", {"822{TAB}16{ENTER}{ENTER}Y{F10}", "822{TAB}20{ENTER}{ENTER}Y{F10}"}},
      {"WINQ0702",
       {"{ENTER}{ENTER}{TAB}99.99{ENTER}{ENTER}{ENTER}{ENTER}{TAB}10{ENTER}{ENTER}{F10}Y",
        "{ENTER}{ENTER}{TAB}50{ENTER}{ENTER}{ENTER}{ENTER}{TAB}20{ENTER}{ENTER}{F10}Y"}},
  };
  const size_t stations_job[] = {0, 1, 1};
  test::KeldHarness h;
  test::standard_store(h.store);
  h.store.write(h.tm.files);
  h.tm.files.close_all();
  const std::map<std::string, std::string> start = test::folder_files(h.tm.folder.path());
  const std::string before = start.at("PSCC.RND");
  ASSERT_EQ(before.size(), static_cast<size_t>(pscc::kCurrentLength));
  const auto save = [&](const Job& job, int variant) {
    h.block.CALLER_NAME = job.caller;
    h.run_on_written_store(job.keys[variant]);
    h.tm.files.close_all();
    return 0;
  };
  // Each save alone from the start: the file it leaves, its changes, and
  // the bytes its job owns (those either of its saves changes).
  std::vector<std::vector<std::string>> alone(std::size(jobs));
  std::vector<std::vector<size_t>> owned(std::size(jobs));
  int most_changes = 0;
  for (size_t j = 0; j < std::size(jobs); ++j) {
    for (int variant = 0; variant < 2; ++variant) {
      test::restore_folder_files(h.tm.folder.path(), start);
      most_changes = std::max(most_changes, test::run_killed_at(0, [&] { return save(jobs[j], variant); }).changes);
      alone[j].push_back(h.tm.folder.read("PSCC.RND"));
    }
    for (size_t at = 0; at < before.size(); ++at)
      if (alone[j][0][at] != before[at] || alone[j][1][at] != before[at]) owned[j].push_back(at);
    ASSERT_NE(alone[j][0], alone[j][1]) << "job " << j << "'s two saves differ";
  }
  ASSERT_GT(most_changes, 0);
  test::restore_folder_files(h.tm.folder.path(), start);

  const auto projection = [](const std::string& bytes, const std::vector<size_t>& at) {
    std::string out;
    for (const size_t k : at) out += k < bytes.size() ? bytes[k] : '?';
    return out;
  };
  // What a station finds after a kill: "" when every job's bytes are whole.
  const auto fault_in = [&](const std::string& now) -> std::string {
    if (now.size() != static_cast<size_t>(pscc::kCurrentLength)) return std::to_string(now.size()) + " bytes";
    for (size_t j = 0; j < std::size(jobs); ++j) {
      const std::string mine = projection(now, owned[j]);
      if (mine != projection(before, owned[j]) && mine != projection(alone[j][0], owned[j]) &&
          mine != projection(alone[j][1], owned[j]))
        return "job " + std::to_string(j) + "'s bytes are no save of it";
    }
    return "";
  };
  // A station: its saves, each killed before a change picked at random
  // (one past its changes lets it end), then the tender file checked.
  // Answers how many kills left a fault, 100 when it could not read the
  // file.
  const auto station = [&](size_t job, unsigned seed) {
    std::mt19937 random(seed);
    test::Station reader(h.tm.folder.path());
    reader.files().open(1, "PSCC.RND", dos::FileMode::kBinary);
    int faults = 0;
    for (int round = 0; round < 30; ++round) {
      const int kill_at = 1 + static_cast<int>(random() % static_cast<unsigned>(most_changes + 1));
      if (!test::run_killed_at(kill_at, [&] { return save(jobs[job], round % 2); }).killed) continue;
      std::string now;
      for (int tries = 0; tries < 100000 && now.empty(); ++tries) {
        try {
          reader.files().lock(1);
          now = reader.files().get_bytes(1, 1, static_cast<int>(reader.files().lof(1)));
          reader.files().unlock(1);
        } catch (const dos::Error& e) {
          if (e.number() != dos::kPermissionDenied) return 100;
        }
      }
      faults += !fault_in(now).empty();
    }
    return std::min(faults, 99);
  };
  std::vector<std::function<int()>> stations;
  for (size_t s = 0; s < std::size(stations_job); ++s)
    stations.push_back([&, s] { return station(stations_job[s], 2027 + static_cast<unsigned>(s)); });
  for (const int faults : test::run_in_processes(stations)) EXPECT_EQ(faults, 0) << "kills that left a fault";
  EXPECT_EQ(fault_in(h.tm.folder.read("PSCC.RND")), "");
}

}  // namespace
}  // namespace orv
