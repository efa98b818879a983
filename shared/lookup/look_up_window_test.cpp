/*
 * Drives SPWINDOW with scripted keys over small index and master files and checks what it shows
 * and hands back. The fixture's members are the window's in and out parameters, so one run leaves
 * its results in them for the checks and for the next run. A callback fires at each key read,
 * before the key takes effect, and copies the codes and the highlighted row off the screen memory.
 * Tests that need other columns or key lengths call SPWINDOW themselves with the same members.
 * Expected lists come from live_codes or are written out by hand.
 */
#include "shared/lookup/look_up_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "shared/lookup/look_up_test_support.h"
#include "shared/lookup/text_search.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

using test::Customer;
using test::IndexEntry;

// The parameters keep their values between runs in one test, because SPWINDOW writes several of
// them back. A test that opens the window twice has to reset the ones it depends on, as the loops
// below do with rows.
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
    SPWINDOW(io, files(), top, left, rows, kind, mask, "", list_a, file_no, 6, 0, list_b, {}, 0, 1, 1, count_a, count_b,
             test::kMasterFile, 12, 30, link_offset, 0, extra_link, extra_file, 0, 6, "", 6, "", 0, 0, 0, "", 0, "",
             "Code", "Name", "Ref", "", title, -1, 0, blank_ok, found_a, found_b, pos_a, pos_b, pointer, key, code);
    // The callback holds this fixture's address, so it is taken off as soon as the window has
    // closed.
    keys.on_read(nullptr);
    // The index is passed as a negative file number, and the window has to give it back with the
    // sign unchanged.
    EXPECT_EQ(file_no, -test::kIndexFile);
  }

  // The counts must agree with the index that write_two_runs puts on disk: 12 and 9 make 21
  // entries, of which 15 codes are live.
  void two_runs() {
    write_two_runs();
    list_a = 12;
    list_b = 9;
  }

  // Reads top, left and rows at the moment of the key read, since the window has by then written
  // the placed values into them. The first list row is screen row top + 3.
  void note_page() {
    std::vector<std::string> page;
    for (int i = 1; i <= rows; ++i) {
      const std::string row = screen.row_text(top + 2 + i);
      // Screen columns count from 1 and the string from 0, so index left + 3 is screen column left
      // + 4. The marker, character 16, stands at index left.
      const std::string code_here = row.substr(static_cast<size_t>(left + 3), 6);
      if (code_here == std::string(6, ' ')) continue;
      page.push_back(code_here);
      if (static_cast<unsigned char>(row[static_cast<size_t>(left)]) == 16) lit_codes.push_back(code_here);
    }
    // One page is added per key read, also when it is empty, so pages.front() is the window as it
    // opened and pages.back() the one before the closing key.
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
  // The 7s, like the "?" in key, are start values that a run which changes nothing leaves
  // standing.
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
    // Adding 100000 and dropping the first digit keeps the leading zeros: i = 1 gives 100010 and
    // then 00010, so the codes sort as text in number order.
    const std::string k = std::to_string(100000 + i * 10).substr(1);
    customers.push_back({k, "ACCOUNT NUMBER " + std::to_string(i)});
    entries.push_back({k, static_cast<int16_t>(i + 1)});
  }
  write_customers(customers);
  write_index(entries, {});
  list_a = 30;
  file_no = test::kIndexFile;
  rows = 0;
  screen.color(7, 1);
  screen.cls();
  bool shown = false;
  // Only the first key read is compared with the golden file; at the second one Down has already
  // moved the highlight.
  keys.on_read([this, &shown] {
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
  // Down goes from 00050 to 00060, which is account 6 in record 7. The code comes back padded to
  // the key length of 6.
  EXPECT_EQ(code, "00060 ");
  EXPECT_EQ(pointer, 7);
  EXPECT_EQ(found_a, -1);
  EXPECT_EQ(title, "Enter customer code");
  EXPECT_EQ(block.COLOUR_BACKGROUND, 1);
  EXPECT_EQ(file_no, test::kIndexFile);
}

TEST_F(LookUpWindowTest, FewerThanEightEntriesOnlySaySo) {
  write_index({{"A", 2}, {"B", 3}}, {{"C", 4}, {"D", 5}, {"E", 6}});
  // 5 and 2 make 7, one below the limit of 8. The space in the script answers the message.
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
  ASSERT_EQ(live_codes().size(), 15u);
  ASSERT_EQ(live_codes("0?").size(), 13u);
  struct Case {
    std::string what, script;
    bool by_row;
  };
  // The scripts press more keys than the list needs: three PgDn reach the end of 15 codes at 4
  // rows and 14 Down reach the last code. The surplus presses check that the window stays put at
  // either end.
  auto repeat = [](const std::string& one, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += one;
    return s;
  };
  const Case cases[] = {
      {"PgDn from Home", "{HOME}" + repeat("{PGDN}", 6) + "{F10}", false},
      {"PgUp from End", "{END}" + repeat("{PGUP}", 6) + "{F10}", false},
      {"Down from Home", "{HOME}" + repeat("{DOWN}", 17) + "{F10}", true},
      {"Up from End", "{END}" + repeat("{UP}", 17) + "{F10}", true},
  };
  for (const bool filtered : {false, true}) {
    for (const Case& c : cases) {
      // The row count is an in and out parameter, so it is set afresh for each case.
      rows = 4;
      link_offset = filtered ? test::kDivisionOffset : 0;
      mask = filtered ? "0?" : "";
      const std::vector<std::string> all = live_codes(mask);
      run(c.script);
      // What the window showed before the first key is left out.
      if (c.by_row) lit_codes.erase(lit_codes.begin());
      std::vector<std::string> seen = c.by_row ? lit_codes : codes_seen();
      // Presses at the end of the list note the same code again, and these neighbours fold into
      // one. A code met again later is no neighbour, stays in and fails the comparison.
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
      EXPECT_EQ(seen, all) << c.what << (filtered ? " filtered" : "");
      // The filtered list has 13 codes, which is 3 pages of 4 and one over; the last page must
      // still show 4 rows and so overlap the page before it.
      for (size_t p = 1; p < pages.size(); ++p)
        EXPECT_EQ(pages[p].size(), static_cast<size_t>(rows)) << c.what << " page " << p;
    }
  }
}

TEST_F(LookUpWindowTest, ATypedCodeMovesTheHighlightOrPagesTheListAndASecondEnterChooses) {
  two_runs();
  // A42000 lies between A40000 and A45000 on the first page from A30000.
  run("{TAB}A42000{ENTER}{ENTER}", "A30000");
  EXPECT_EQ(code, "A45000");
  EXPECT_EQ(key, "");
  EXPECT_EQ(found_b, -1);
  EXPECT_EQ(pages.front(), (std::vector<std::string>{"A30000", "A35000", "A40000", "A45000"}));
  // A code off the page pages the list round it.
  run("{TAB}A81000{ENTER}{ENTER}", "A05000");
  EXPECT_EQ(code, "A85000");
  EXPECT_EQ(pages.back(), (std::vector<std::string>{"A75000", "A80000", "A85000", "A95000"}));
}

TEST_F(LookUpWindowTest, ABlankPromptClosesWithNoChoiceWhenBlankIsAllowed) {
  two_runs();
  blank_ok = -1;
  run("{TAB}{ENTER}", "A30000");
  EXPECT_EQ(code, "      ");
  // Both flags started at 7, so the 0 shows that a blank close does write its results.
  EXPECT_EQ(found_a, 0);
  EXPECT_EQ(found_b, 0);
  EXPECT_EQ(pos_a, 0);
  // A filter with an empty mask passes nothing: the page stays empty.
  link_offset = test::kDivisionOffset;
  run("{TAB}{ENTER}", "A30000");
  EXPECT_TRUE(pages.front().empty());
  EXPECT_EQ(code, "      ");
}

TEST_F(LookUpWindowTest, AnExtraColumnWithoutALinkShowsBlanks) {
  two_runs();
  // Column 3 shows bytes 1-6 of the record the master's 2 bytes at offset
  // 300 point to in another file over the master: only A10000 (record 2)
  // has a link, to A20000's record 3.
  dos::Record r;
  files().get(test::kMasterFile, 2, r);
  // The offset counts the bytes before the link, so offset 300 means the two bytes from 301 on.
  r.set_i16(301, 3);
  files().put(test::kMasterFile, 2, r);
  extra_link = 300;
  extra_file = 9;
  files().open(9, "ARCUSTS.RND", dos::FileMode::kRandom, test::kMasterLength);
  std::vector<std::string> third;
  keys.type("{F10}");
  code = "A05000";
  keys.on_read([&] {
    for (int row = 1; row <= 2; ++row)
      third.push_back(screen.row_text(top + 2 + row).substr(static_cast<size_t>(left + 6 + 30 + 5), 6));
  });
  int16_t count_a = 0, count_b = 0;
  SPWINDOW(io, files(), top, left, rows, kind, mask, "", list_a, file_no, 6, 0, list_b, {}, 0, 1, 1, count_a, count_b,
           test::kMasterFile, 12, 30, 0, extra_link, 0, extra_file, 0, 6, "", 6, "", 0, 0, 0, "", 0, "", "Code", "Name",
           "Ref", "", title, -1, 0, 0, found_a, found_b, pos_a, pos_b, pointer, key, code);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(third[0], "      ") << "A05000 has no link";
  EXPECT_EQ(third[1], "A20000");
}

// The product index steps on code and data part together: a product code
// held twice in one run with two data parts lists both entries, in order.
TEST_F(LookUpWindowTest, TheProductIndexStepsOnCodeAndDataPart) {
  std::vector<test::Product> products;
  for (int i = 1; i <= 9; ++i) {
    const std::string c = "PROD" + std::to_string(i);
    products.push_back({c, "01", "01", "ITEM " + c + "01"});
  }
  // Inserted right behind PROD3 with data part 01, which keeps the list in key order. PROD4
  // becomes the fifth entry, so four Down from Home reach it, in record 6.
  products.insert(products.begin() + 3, {"PROD3", "02", "01", "ITEM PROD302"});
  write_products(products);
  std::vector<std::string> names;
  keys.type("{HOME}{DOWN}{DOWN}{DOWN}{DOWN}{F10}");
  keys.on_read([&] {
    for (int row = 1; row <= rows; ++row) {
      const std::string text = screen.row_text(top + 2 + row);
      if (static_cast<unsigned char>(text[static_cast<size_t>(left)]) == 16)
        names.push_back(text.substr(static_cast<size_t>(left + 3 + 12 + 1), 12));
    }
  });
  int16_t count_a = 0, count_b = 0, index = -test::kIndexFile;
  kind = "IN";
  code = "";
  rows = 0;
  SPWINDOW(io, files(), top, left, rows, kind, mask, "", 10, index, 12, 2, 0, {}, 0, 1, 1, count_a, count_b,
           test::kMasterFile, 14, 35, 0, 0, 0, 0, 0, 0, "", 0, "", 0, 0, 0, "", 0, "", "Code", "Description", "", "",
           title, -1, 0, 0, found_a, found_b, pos_a, pos_b, pointer, key, code);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ITEM PROD101", "ITEM PROD201", "ITEM PROD301", "ITEM PROD302",
                                             "ITEM PROD401"}));
  EXPECT_EQ(code, "PROD4       ");
  EXPECT_EQ(pointer, 6);
}

// Keys repeated in one run: each entry is a row of its own, in both
// directions; a key live in both runs is one row, from run A.
TEST_F(LookUpWindowTest, KeysRepeatedInOneRunAreEachListed) {
  std::vector<Customer> cs;
  for (int i = 0; i < 12; ++i) cs.push_back({"K" + std::to_string(i), "N" + std::to_string(i)});
  write_customers(cs);
  // The second list is run A here, as list_a is 8. K07 is live in both runs and shows record 12
  // from run A, so 10 is missing from the expected order; K08 has pointer 0 and gets no row.
  write_index({{"K05", 8}, {"K05", 9}, {"K07", 10}, {"K08", 0}},
              {{"K01", 2}, {"K02", 3}, {"K02", 4}, {"K03", 5}, {"K04", 6}, {"K055", 7}, {"K06", 11}, {"K07", 12}});
  list_a = 8;
  list_b = 4;
  const std::vector<int16_t> up_order = {2, 3, 4, 5, 6, 8, 9, 7, 11, 12};
  for (const bool down : {true, false}) {
    rows = 4;
    std::vector<int16_t> pointers;
    std::string script = down ? "{HOME}" : "{END}";
    for (int k = 0; k < 12; ++k) script += down ? "{DOWN}" : "{UP}";
    keys.type(script + "{F10}");
    code = "";
    int16_t count_a = 0, count_b = 0;
    bool first = true;
    // The window keeps pointer on the highlighted row, so a change in it marks a move. The first
    // read comes before Home or End has worked and is left out.
    keys.on_read([&] {
      if (!first && (pointers.empty() || pointers.back() != pointer)) pointers.push_back(pointer);
      first = false;
    });
    SPWINDOW(io, files(), top, left, rows, kind, mask, "", list_a, file_no, 6, 0, list_b, {}, 0, 1, 1, count_a,
             count_b, test::kMasterFile, 12, 30, 0, 0, 0, 0, 0, 0, "", 0, "", 0, 0, 0, "", 0, "", "Code", "Name", "",
             "", title, -1, 0, 0, found_a, found_b, pos_a, pos_b, pointer, key, code);
    // The callback refers to variables of this turn of the loop and must go before they do.
    keys.on_read(nullptr);
    if (!down) std::reverse(pointers.begin(), pointers.end());
    EXPECT_EQ(pointers, up_order) << (down ? "Down" : "Up");
  }
}

}  // namespace
}  // namespace orv
