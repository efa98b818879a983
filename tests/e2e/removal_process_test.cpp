// The removal of posted invoices as a process that may end at any moment:
// killed anywhere and followed by a whole run, it leaves the files of an
// uninterrupted run; stopped by a full disk, it leaves the live files; run
// after a till killed amid its sale, it leaves nothing of that sale.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/dos_error.h"
#include "platform/statement.h"
#include "platform/temp_folder.h"
#include "shared/block/shared_block.h"
#include "store/transaction_layouts.h"
#include "tests/support/kill_points.h"
#include "tests/support/posted_store.h"
#include "tests/support/station.h"
#include "tools/till/till.h"
#include "utilities/keld/invoice_removal.h"

namespace orv {
namespace {

constexpr const char* kCutOff = "961120";

// KELD's start and its removal: the finish of an interrupted one, then the
// whole removal. Failures that no handler takes end it (ProgramFailure).
void start_and_remove(const std::string& folder) {
  test::Station station(folder);
  dos::Statements statements;
  const removal::Names names = removal::names(default_short_block());
  removal::finish_interrupted_removal(station.files(), statements, names);
  removal::remove_posted_invoices(station.files(), statements, names, kCutOff);
}

struct Files {
  std::string body, details;
  bool operator==(const Files&) const = default;
};
Files files_of(const dos::TempFolder& folder) { return {folder.read("PSBDY.RND"), folder.read("PSHDR.RND")}; }

TEST(InvoiceRemovalProcess, KilledAnywhereAndRunAgainLeavesTheFilesOfAnUninterruptedRun) {
  const test::PostedStore store = test::posted_store(20000, 1996);
  dos::TempFolder reference;
  test::write_posted_store(reference.path(), store);
  const auto started = std::chrono::steady_clock::now();
  start_and_remove(reference.path());
  const auto took = std::chrono::steady_clock::now() - started;
  const Files expected = files_of(reference);
  ASSERT_LT(expected.body.size(), store.body.size());

  std::mt19937 random(20000);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2 + 1;
  int killed_midway = 0;
  for (int run = 0; run < 100; ++run) {
    dos::TempFolder folder;
    test::write_posted_store(folder.path(), store);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        start_and_remove(folder.path());
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % static_cast<uint32_t>(span)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed_midway;
    start_and_remove(folder.path());
    ASSERT_TRUE(files_of(folder) == expected) << "run " << run;
    EXPECT_FALSE(folder.exists("PSBDY.NEW") || folder.exists("PSHDR.NEW") || folder.exists("PSREMOVE.NEW"));
  }
  EXPECT_GT(killed_midway, 0);
}

// A file-size limit below the new body file: the write fails as a full disk
// (61) and both live files stay as they were.
TEST(InvoiceRemovalProcess, AFullDiskLeavesBothLiveFiles) {
  const test::PostedStore store = test::posted_store(2000, 61);
  dos::TempFolder folder;
  test::write_posted_store(folder.path(), store);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      start_and_remove(folder.path());
    } catch (const dos::ProgramFailure& failure) {
      ::_exit(failure.error_number() == dos::kDiskFull ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(files_of(folder) == (Files{store.body, store.details}));
  EXPECT_FALSE(folder.exists("PSREMOVE.NEW"));
}

// A till killed at every change of a cash sale's append, then the removal:
// what the till left past the counts, and the details it counted for a sale
// it never counted, are gone, and the files are those of a removal over the
// store without the sale. A till that ran to its end has its sale kept whole.
TEST(InvoiceRemovalProcess, AfterATillKilledAmidItsSaleLeavesNothingOfTheSale) {
  const test::PostedStore store = test::posted_store(60, 7);
  dos::TempFolder reference;
  test::write_posted_store(reference.path(), store);
  start_and_remove(reference.path());
  const Files expected = files_of(reference);

  dos::TempFolder folder;
  test::write_posted_store(folder.path(), store);
  till::Sale sale;
  {
    test::Station model(folder.path());
    model.files().open(till::kBodyFile, "PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
    model.files().open(till::kDetailsFile, "PSHDR.RND", dos::FileMode::kRandom, kTransactionRecordLength);
    for (const till::Sale& s : till::model_sales(model.files()))
      if (!s.details.empty() && s.body.size() > 2) sale = till::new_sale(s, "900001");
  }
  ASSERT_FALSE(sale.body.empty());
  const auto ring_up = [&] {
    test::Station till(folder.path());
    till::append_sale(till.files(), "PSBDY.RND", "PSHDR.RND", sale, [] {}, 1);
    return 0;
  };
  const auto removed_after = [&](int kill) {
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    start_and_remove(folder.path());
    const Files now = files_of(folder);
    if (kill > 0) {
      EXPECT_TRUE(now == expected);
      return;
    }
    EXPECT_NE(now.body.find("900001"), std::string::npos);
    EXPECT_NE(now.details.find("900001"), std::string::npos);
  };
  const int changes =
      test::for_each_kill_point([&] { test::write_posted_store(folder.path(), store); }, ring_up, removed_after);
  EXPECT_GT(changes, 4);
}

}  // namespace
}  // namespace orv
