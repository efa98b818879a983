// The unattended batch posting killed before each of its changes to a file,
// then run again to its end, over the demo store's day with two
// transactions posting must leave alone: a sale whose line price is no
// number, and a sale dated in a fiscal year whose calendar year is not two
// digits. After every kill and the run to the end, every file but the event
// log is byte for byte as one uninterrupted run leaves it; the event log
// holds only the lines that name the two left unposted; and the checker's
// own reading of the raw files finds every other transaction posted whole,
// once, its ledger entries, open items, sales, product history and
// commissions as it recounts them, and the two unposted still.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/program_control.h"
#include "platform/program_main.h"
#include "posting/jeba.h"
#include "store/transaction_layouts.h"
#include "suite/installation.h"
#include "tests/support/hosted_machine.h"
#include "tests/support/kill_points.h"
#include "tests/support/memory_folder.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"
#include "tools/demo/demo_store.h"
#include "tools/resource/text_resource_builder.h"
#include "tools/soak/soak_check.h"

namespace orv {
namespace {

constexpr size_t kRecord = 128;

// The block an unattended run starts with: the installation's, signed on
// as its clerk, with a fiscal calendar of years ending in December around
// 1996 whose last year's bytes 68-69 (its year) are damaged: "9/", which
// still sorts before the year after, so that each date keeps its period.
SharedBlock unattended_block() {
  SharedBlock b = installation_block(Installation{}, 3);
  b.USER_CODE = "MANAGER";
  b.USER_NAME = "Morgan Reyes";
  b.USER_LEVEL = "9";
  b.CALLER_NAME = "ORVANTIS";
  b.RUN_MODE = "AUTO";
  b.GL_POST = "Y";
  fill_fiscal_years(b, 96, 12);
  set_accounting_date(b, "961206");
  b.FISCAL_LAST_YEAR.replace(67, 2, "9/");
  b.DIVISION_CODE = "01";
  b.PROFIT_CENTER_CODE = "AA";
  b.DIVISION_COUNT = 2;
  b.DIVISION_TABLE[1] = division_entry("01", "Lakeside Main Store", 7.0f, 6.0f, "AA");
  b.DIVISION_TABLE[2] = division_entry("02", "Lakeside Harbour Store", 7.0f, 5.0f, "  ");
  return b;
}

// The unposted sales of a transaction file with items: header record
// numbers (from 1) and invoice numbers.
std::map<int, std::string> unposted_sales(const std::string& body) {
  std::map<int, std::string> out;
  for (size_t r = 1; (r + 1) * kRecord <= body.size(); ++r) {
    const std::string h = body.substr(r * kRecord, kRecord);
    int16_t items = 0;
    std::memcpy(&items, h.data() + psbdy::HDR_ITEM_COUNT.pos - 1, sizeof items);
    if (h[0] == 'H' && h[15] == 'S' && h[65] == 'N' && items > 0 && h.compare(23, 6, "*VOID*") != 0)
      out[static_cast<int>(r + 1)] = h.substr(23, 6);
  }
  return out;
}

class PostingKilled : public ::testing::Test {
 protected:
  PostingKilled() {
    test::StoreBuilder builder;
    demo::build_demo_store(builder, 1996);
    builder.write(fresh_folder.path());
    fresh = test::folder_files(fresh_folder.path());
    std::string& body = fresh.at("PSBDY.RND");
    const std::map<int, std::string> sales = unposted_sales(body);
    EXPECT_GE(sales.size(), 4u) << "the demo store's day holds unposted sales";
    // The second sale's first line priced NaN; the fourth dated in the
    // fiscal year whose calendar year is damaged (November 1995).
    auto it = std::next(sales.begin());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(body.data() + static_cast<size_t>(it->first) * kRecord + psbdy::ITEM_PRICE.pos - 1, &nan, sizeof nan);
    left_alone.insert(it->second);
    std::advance(it, 2);
    body.replace(static_cast<size_t>(it->first - 1) * kRecord + psbdy::HDR_DATE.pos - 1, 6, "951115");
    left_alone.insert(it->second);
    program = test::dos_image() + resource::build_text_resource(test::resource_source("JEBA"), {"MESS"}, "JEBA");
  }

  // The program folder: the data folder as the store starts, and the
  // program files the run reads or hands on to.
  void prepare() {
    std::filesystem::create_directories(folder.path() + "/DATA");
    test::restore_folder_files(folder.path() + "/DATA", fresh);
    folder.write("JEBA0702.EXE", program);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      folder.write(name, "stand-in");
  }

  // One unattended run: 0 when it ended as a run that leaves transactions
  // unposted ends, 1 otherwise.
  int run() {
    SharedBlock block = unattended_block();
    test::HostedMachine m(folder.path(), dos::Date{1996, 12, 6}, 18 * 3600.0);
    Jeba jeba(m.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    m.files.close_all();
    return ending.kind == dos::Ending::Kind::kFailed && ending.failure == "2 transactions not posted: see PSERRORS."
               ? 0
               : 1;
  }

  std::map<std::string, std::string> data() const { return test::folder_files(folder.path() + "/DATA"); }

  // The checker's reading of the data folder against the fresh store.
  std::vector<soak::Result> checks(const std::map<std::string, std::string>& files) const {
    soak::Store s;
    const auto file = [](const std::map<std::string, std::string>& in, const char* name) {
      const auto it = in.find(name);
      return it == in.end() ? std::string() : it->second;
    };
    s.body = file(files, "PSBDY.RND");
    s.details = file(files, "PSHDR.RND");
    s.body_at_start = file(fresh, "PSBDY.RND");
    s.journal = file(files, "POSTJRNL.RND");
    s.events = file(files, "PSERRORS.RND");
    s.events_at_start = file(fresh, "PSERRORS.RND");
    s.balances = file(files, "GLBUDGET.RND");
    s.balances_at_start = file(fresh, "GLBUDGET.RND");
    for (const auto& [name, bytes] : files)
      if (name.starts_with("GLBKET")) s.entries[name] = bytes;
    s.files = files;
    s.files_at_start = fresh;
    soak::Evidence e;
    e.left_unposted = left_alone;
    for (const std::string& invoice : left_alone) e.events_meant.push_back("Invoice " + invoice + " not posted");
    return soak::check_store(s, e);
  }

  test::MemoryFolder fresh_folder, folder;
  std::map<std::string, std::string> fresh;  // DATA's files as the store starts
  std::set<std::string> left_alone;
  std::string program;
};

TEST_F(PostingKilled, AtEveryChangeThenRunToItsEndPostsEachTransactionWholeOrNotAtAll) {
  prepare();
  const int first = test::run_killed_at(0, [&] { return run(); }).exit_status;
  const std::map<std::string, std::string> whole = data();
  ASSERT_EQ(first, 0);
  for (const soak::Result& r : checks(whole)) {
    EXPECT_TRUE(r.passed) << r.check << (r.faults.empty() ? "" : ": " + r.faults.front());
  }
  ASSERT_TRUE(whole.count("GLBKET24.RND")) << "the day's entries are booked";
  for (const auto& [name, bytes] : whole)
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789."), std::string::npos) << name;

  // Each kill, then a run to the end: a spread of some 25 of the changes
  // (every one with ORV_KILL_EVERY_CHANGE set, which takes minutes).
  prepare();
  const int changes = test::run_killed_at(0, [&] { return run(); }).changes;
  ASSERT_GT(changes, 100) << "the batch posts the day's transactions";
  const int stride = std::getenv("ORV_KILL_EVERY_CHANGE") != nullptr ? 1 : changes / 25;
  for (int k = 1; k <= changes; k += k < 5 || k > changes - 5 ? 1 : stride) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    prepare();
    ASSERT_TRUE(test::run_killed_at(k, [&] { return run(); }).killed);
    test::run_killed_at(0, [&] { return run(); });
    const std::map<std::string, std::string> after = data();
    for (const auto& [name, bytes] : whole) {
      if (name == "PSERRORS.RND") continue;
      const auto it = after.find(name);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " is not as the uninterrupted run left it";
    }
    for (const auto& [name, bytes] : after) EXPECT_TRUE(whole.count(name)) << name << " made by the runs";
    for (const soak::Result& r : checks(after))
      EXPECT_TRUE(r.passed) << r.check << (r.faults.empty() ? "" : ": " + r.faults.front());
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orv
