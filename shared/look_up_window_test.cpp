/*
 * Drives SPWINDOW with scripted keys over a small index and checks what it leaves on the screen
 * and in its arguments. run() hooks the key reads, so note_page() records the window whenever it
 * waits for a key; codes_seen() and lit_codes then give the path taken through the list. The
 * fixture's fields are the window's arguments and are changed in place, so a test sets them before
 * the call and sets them again before another one if it depends on them.
 */
#include "shared/look_up_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shared/look_up_test_support.h"
#include "shared/text_search.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::Customer;
using test::IndexEntry;

class LookUpWindowTest : public test::LookUpTest {
 protected:
  // Opens the window over the index with the typed keys. The page on the
  // screen is noted at every key read: its codes and the highlighted one.
  void run(std::string_view script, std::string start_code = "") {
    keys.type(script);
    code = std::move(start_code);
    pages.clear();
    lit_codes.clear();
    keys.on_read([this] { note_page(); });
    int16_t count_a = 0, count_b = 0;
    SPWINDOW(io, files(), top, left, rows, kind, mask, "", list_a, file_no, 6, 0, list_b, {}, 0, 1, 1, count_a,
             count_b, test::kMasterFile, 12, 30, link_offset, 0, extra_link, extra_file, 0, 6, "", 6, "", 0, 0, 0, "",
             0, "", "Code", "Name", "Ref", "", title, -1, 0, blank_ok, found_a, found_b, pos_a, pos_b, pointer, key,
             code);
    // The hook is dropped so that later key reads add no pages to the notes.
    keys.on_read(nullptr);
    // The file number must come back with its sign, which marks a two-run index.
    EXPECT_EQ(file_no, -test::kIndexFile);
  }

  void two_runs() {
    write_two_runs();
    list_a = 12;
    list_b = 9;
  }

  void note_page() {
    std::vector<std::string> page;
    for (int i = 1; i <= rows; ++i) {
      const std::string row = screen.row_text(top + 2 + i);
      const std::string code_here = row.substr(static_cast<size_t>(left + 3), 6);
      // An unfilled line is skipped, so a short page has fewer codes than rows.
      if (code_here == std::string(6, ' ')) continue;
      page.push_back(code_here);
      // Byte 16 just inside the window's left edge marks the highlighted row.
      if (static_cast<unsigned char>(row[static_cast<size_t>(left)]) == 16) lit_codes.push_back(code_here);
    }
    pages.push_back(page);
  }

  // Every code of the pages noted, each once, in the order first seen.
  std::vector<std::string> codes_seen() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& page : pages)
      for (const std::string& c : page)
        if (seen.insert(c).second) out.push_back(c);
    return out;
  }

  int16_t top = 0, left = 0, rows = 4, list_a = 0, list_b = 0, file_no = -test::kIndexFile;
  int16_t link_offset = 0, extra_link = 0, extra_file = 0, blank_ok = 0;
  // These start at 7, neither 0 nor -1, so a value the window left alone can be told from one it
  // set.
  int16_t found_a = 7, found_b = 7, pointer = 7;
  float pos_a = 7, pos_b = 7;
  std::string kind = "AR", mask = "", title = "Enter customer code", key = "?", code;
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> lit_codes;
};

TEST_F(LookUpWindowTest, ThirtyAccounts) {
  std::vector<IndexEntry> entries;
  std::vector<Customer> customers;
  for (int i = 1; i <= 30; ++i) {
    // Adding 100000 keeps the leading zeros: i = 5 gives 100050, and without its first digit
    // 00050.
    const std::string k = std::to_string(100000 + i * 10).substr(1);
    customers.push_back({k, "ACCOUNT NUMBER " + std::to_string(i)});
    entries.push_back({k, static_cast<int16_t>(i + 1)});
  }
  write_customers(customers);
  write_index(entries, {});
  list_a = 30;
  file_no = test::kIndexFile;
  // With 0 rows the window picks its own size; the checks below expect 14 rows at top 3.
  rows = 0;
  screen.color(7, 1);
  screen.cls();
  bool shown = false;
  keys.on_read([this, &shown] {
    // Only the first read is compared, because {DOWN} moves the highlight before the second.
    if (!shown)
      test::expect_golden("spwindow_30_accounts.txt", test::screen_area_text(screen, 1, 30, 25, 80) +
                                                          test::screen_area_attributes(screen, 1, 30, 25, 80));
    shown = true;
  });
  keys.type("{DOWN}{F10}");
  code = "00050";
  int16_t count_a = 0, count_b = 0;
  const std::string before(screen.memory().begin(), screen.memory().end());
  SPWINDOW(io, files(), top, left, rows, kind, mask, "", list_a, file_no, 6, 0, list_b, {}, 0, 1, 1, count_a, count_b,
           test::kMasterFile, 12, 30, 0, 0, 0, 0, 0, 0, "", 0, "", 0, 0, 0, "", 0, "", "Acct", "Description", "", "",
           title, -1, 0, 0, found_a, found_b, pos_a, pos_b, pointer, key, code);
  EXPECT_EQ(std::string(screen.memory().begin(), screen.memory().end()), before) << "the screen comes back";
  EXPECT_EQ(rows, 14);
  EXPECT_EQ(top, 3);
  EXPECT_EQ(left, 76 - 43);
  EXPECT_EQ(key, block.KEY_F10);
  EXPECT_EQ(code, "00060 ");
  EXPECT_EQ(pointer, 7);
  EXPECT_EQ(found_a, -1);
  EXPECT_EQ(title, "Enter customer code");
  EXPECT_EQ(block.COLOUR_BACKGROUND, 1);
  EXPECT_EQ(file_no, test::kIndexFile);
}

// 5 + 2 entries make seven, one short of a list: the window beeps once and leaves key, code,
// pointer and rows as they were passed.
TEST_F(LookUpWindowTest, FewerThanEightEntriesOnlySaySo) {
  write_index({{"A", 2}, {"B", 3}}, {{"C", 4}, {"D", 5}, {"E", 6}});
  list_a = 5;
  list_b = 2;
  run("{SPACE}", "B");
  EXPECT_EQ(screen.beeps(), 1);
  EXPECT_EQ(key, "?");
  EXPECT_EQ(code, "B");
  EXPECT_EQ(pointer, 7);
  EXPECT_EQ(rows, 4);
}

TEST_F(LookUpWindowTest, EveryWayThroughTheListMeetsEachLiveEntryOnceInKeyOrder) {
  two_runs();
  const std::vector<std::string> all = live_codes();
  ASSERT_EQ(all.size(), 15u);
  struct Case {
    std::string what, script;
    bool by_row;
  };
  auto repeat = [](const std::string& one, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += one;
    return s;
  };
  // At four rows a page, 15 entries need four pages. Six page keys and 17 row keys therefore run
  // past the end, where nothing new may turn up.
  const Case cases[] = {
      {"PgDn from Home", "{HOME}" + repeat("{PGDN}", 6) + "{F10}", false},
      {"PgUp from End", "{END}" + repeat("{PGUP}", 6) + "{F10}", false},
      {"Down from Home", "{HOME}" + repeat("{DOWN}", all.size() + 2) + "{F10}", true},
      {"Up from End", "{END}" + repeat("{UP}", all.size() + 2) + "{F10}", true},
  };
  for (const Case& c : cases) {
    rows = 4;
    run(c.script);
    // What the window showed before the first key is left out.
    if (c.by_row) lit_codes.erase(lit_codes.begin());
    std::vector<std::string> seen = c.by_row ? lit_codes : codes_seen();
    // At the end of the list the highlight stays put and repeats its code. Only neighbours are
    // merged, so a code met again later still fails the comparison.
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    if (c.what.find("from End") != std::string::npos) {
      if (c.by_row) {
        std::reverse(seen.begin(), seen.end());
      } else {
        // Pages going back, each in key order: the codes seen, sorted, are
        // every code once.
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << c.what;
        std::sort(seen.begin(), seen.end());
      }
    }
    EXPECT_EQ(seen, all) << c.what;
    // The last page must be filled up from the one before it: after three pages of four only three
    // of the 15 entries remain. Page 0 was noted before the first key and is not checked.
    for (size_t p = 1; p < pages.size(); ++p) EXPECT_EQ(pages[p].size(), static_cast<size_t>(rows)) << c.what << " page " << p;
  }
}

}  // namespace
}  // namespace orv
