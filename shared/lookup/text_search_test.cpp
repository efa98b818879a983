#include "shared/lookup/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/clock.h"
#include "tests/support/processes.h"

#include "shared/index/sorted_index.h"
#include "shared/lookup/look_up_test_support.h"
#include "tests/support/generated_customers.h"
#include "tests/support/golden.h"
#include "tests/support/kill_points.h"

namespace orv {
namespace {

using test::Customer;
using test::IndexEntry;

TEST(SearchValueMatches, WildCardsByTheirPlace) {
  struct Case {
    const char* value;
    const char* field;
    bool matches;
  };
  const Case cases[] = {
      {"SMITH", "SMITH JOHN", true},      {"JOHN", "SMITH JOHN", true},    {"SMYTH", "SMITH JOHN", false},
      {"??ITH", "SMITH JOHN", true},      {"???ITH", "SMITH JOHN", false}, {"SM?TH", "SMITH JOHN", true},
      {"SM?TH", "SMYTH ANN", true},       {"S??TH", "SOUTH END", true},    {"SM?TH", "SMOOTH", false},
      {"???", "ANYTHING", true},          {"???", "", true},               {"JONES??", "BOB JONES", true},
      {"JONES?", "123456789012345678901234JONES", true},
      {"JONES??", "123456789012345678901234JONES", false},
      {"JONES??", "1234567890123456789012345JONES", false},
      {"JONES??", "12345678901234567890123JONES", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(search_value_matches(c.value, c.field, 30), c.matches) << c.value << " in " << c.field;
}

TEST(TextSearchFileName, SumsTheFirstEightCharactersOfTheUserCode) {
  EXPECT_EQ(text_search_file_name("AR", "CLERK001"), "TEXTAR14");
  EXPECT_EQ(text_search_file_name("ARX", "CLERK010"), "TEXTAR14");
  EXPECT_EQ(text_search_file_name("IN", "CLERK010XYZ"), "TEXTIN14");
  EXPECT_EQ(text_search_file_name("GL", "ADMIN"), "TEXTGL61");
  EXPECT_EQ(text_search_file_name("GL", "ADMIN", 40), "TEXTGL01");
}

TEST(SearchFields, HeadingsAreAsWideAsTheirFields) {
  for (const char* kind : {"AP", "AR", "GL", "IN"}) {
    for (const SearchField& f : search_fields(kind))
      EXPECT_EQ(static_cast<int>(f.heading.size()), f.width) << kind << " " << f.label;
  }
  EXPECT_EQ(search_fields("AR").size(), 14u);
  EXPECT_TRUE(search_fields("XX").empty());
}

class TextSearchTest : public test::LookUpTest {
 protected:
  TextSearchTest() {
    forget_search_values();
    keys.set_poll_limit(1000000);
    block.USER_CODE = "CLERK001";
    screen.color(7, 1);
    screen.cls();
  }

  // n customers, those in `smiths` named SMITH (the others JONES), in run A.
  void customers(int n, const std::vector<int>& smiths) {
    std::vector<Customer> cs;
    std::vector<IndexEntry> run_a;
    for (int i = 1; i <= n; ++i) {
      const std::string code = std::to_string(100000 + i * 10).substr(1);
      const bool smith = std::find(smiths.begin(), smiths.end(), i) != smiths.end();
      cs.push_back({code, (smith ? "SMITH " : "JONES ") + std::to_string(i)});
      run_a.push_back({code, static_cast<int16_t>(i + 1)});
    }
    write_customers(cs);
    write_index({}, run_a);
    count_a = static_cast<int16_t>(n);
  }

  // Renames every customer, so that a search that reads the file shows it.
  void rename_all(int n, const std::string& name) {
    std::vector<Customer> cs;
    for (int i = 1; i <= n; ++i) cs.push_back({std::to_string(100000 + i * 10).substr(1), name + std::to_string(i)});
    write_customers(cs);
  }

  // Runs a search: form keys now, list keys once the list is up.
  // list_keys: "d" Down, "u" Up, "n" PgDn, "p" PgUp, any other character
  // notes the highlighted code into `noted`; then Enter.
  std::string search(std::string_view form_keys, std::string list_keys = "", dos::FileTable* on = nullptr) {
    keys.type(form_keys);
    listed.clear();
    form.clear();
    noted.clear();
    keys.on_read([this, list_keys] {
      if (form.empty()) form = area(3, 5, 21, 65);
      if (list_shown() && listed.empty()) {
        listed = area(3, 5, 24, 48);
        std::string script;
        for (char c : list_keys) script += c == 'd' ? "{DOWN}" : c == 'u' ? "{UP}" : c == 'n' ? "{PGDN}" : c == 'p' ? "{PGUP}" : "";
        keys.type(script + "{ENTER}");
      }
    });
    std::string result = "?";
    int16_t file_no = -test::kIndexFile;
    SPTEXT(io, on ? *on : files(), kind, mask, "", count_a, file_no, 6, 0, count_b, test::kMasterFile, result);
    keys.on_read(nullptr);
    EXPECT_EQ(file_no, -test::kIndexFile);
    return result;
  }
  std::string area(int top, int left, int bottom, int right) const {
    return test::screen_area_text(screen, top, left, bottom, right) +
           test::screen_area_attributes(screen, top, left, bottom, right);
  }
  // The codes of the list rows on the screen.
  std::vector<std::string> list_codes() const {
    std::vector<std::string> out;
    for (int row = 6; row <= 20 && screen.row_text(row).size() > 13; ++row) {
      const std::string c = screen.row_text(row).substr(7, 6);
      if (c != "      ") out.push_back(c);
    }
    return out;
  }
  bool list_shown() const { return screen.row_text(4).substr(7, 6) == " Code "; }

  std::string kind = "AR", mask;
  int16_t count_a = 0, count_b = 0;
  std::string listed, form;
  std::vector<std::string> noted;
};

TEST_F(TextSearchTest, TheCustomerFormAndAListOfSixteenMatches) {
  std::vector<int> smiths;
  for (int i = 2; i <= 32; i += 2) smiths.push_back(i);
  customers(40, smiths);
  const std::string before(screen.memory().begin(), screen.memory().end());
  const std::string result = search("SMITH{F10}Y", std::string(15, 'd'));
  test::expect_golden("sptext_ar_form.txt", form);
  test::expect_golden("sptext_16_matches.txt", listed);
  EXPECT_EQ(result, "00320 ") << "Down on row 15 goes to match 16 on page 2";
  EXPECT_EQ(std::string(screen.memory().begin(), screen.memory().end()), before) << "the screen comes back";
}

TEST_F(TextSearchTest, TheSameSearchAgainReadsNoMasterRecordAndADifferentOneReadsThemAll) {
  customers(30, {3, 7, 9});
  EXPECT_EQ(search("SMITH{F10}Y"), "00030 ");
  EXPECT_EQ(list_codes(), (std::vector<std::string>{}));
  rename_all(30, "SMITH NEW ");
  // The values are kept: the form opens with SMITH in it.
  EXPECT_EQ(search("{F10}Y", "dd"), "00090 ");
  EXPECT_NE(listed.find("SMITH 7"), std::string::npos) << "the remembered matches, not the renamed file";
  EXPECT_EQ(listed.find("SMITH NEW"), std::string::npos);
  // A second used field changes the record length: the scan runs again.
  EXPECT_EQ(search("{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}??{F10}Y"), "00010 ");
  EXPECT_NE(listed.find("SMITH NEW 15"), std::string::npos);
}

TEST_F(TextSearchTest, AFewerMatchSearchShowsNoneOfTheOneBefore) {
  customers(20, {2, 4, 6, 8, 10, 12});
  search("SMITH{F10}Y");
  EXPECT_EQ(search("{TAB}SMITH 1{F10}Y"), "00100 ");
  EXPECT_EQ(listed.find("SMITH 2 "), std::string::npos);
  EXPECT_NE(listed.find("SMITH 10"), std::string::npos);
  EXPECT_NE(listed.find("SMITH 12"), std::string::npos);
  EXPECT_EQ(listed.find("SMITH 4"), std::string::npos);
}

TEST_F(TextSearchTest, EscStopsTheScanShowsWhatWasFoundAndIsNotRemembered) {
  customers(30, {1, 2, 3, 10, 20});
  // Three entries are read before the Esc comes.
  EXPECT_EQ(search("SMITH{F10}Y{NONE}{NONE}{NONE}{ESC}", "d"), "00020 ");
  EXPECT_EQ(listed.find("SMITH 10"), std::string::npos);
  rename_all(30, "SMITH NEW ");
  search("{F10}Y");
  EXPECT_NE(listed.find("SMITH NEW 1 "), std::string::npos) << "the stopped scan was not kept";
}

TEST_F(TextSearchTest, NoMatchGivesAnEmptyResult) {
  customers(10, {});
  const std::string before(screen.memory().begin(), screen.memory().end());
  EXPECT_EQ(search("BROWN{F10}Y"), "");
  EXPECT_EQ(std::string(screen.memory().begin(), screen.memory().end()), before);
}

TEST_F(TextSearchTest, TooManyOrTooWideFieldsAreRefusedAndTheFormGoesOn) {
  customers(10, {4});
  // Four values, then one taken away; then Name, Address Line 1 and Ship Via
  // (6 + 30 + 30 + 30), then Ship Via taken away.
  const std::string four = "SMITH{ENTER}?{ENTER}?{ENTER}?{F10}Y";
  const std::string back_to_three = "{END}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{TAB}{F10}Y";
  EXPECT_EQ(search(four + back_to_three), "00040 ");
  EXPECT_EQ(screen.beeps(), 1);
  forget_search_values();
  const std::string wide = "SMITH{DOWN}{DOWN}?{END}{UP}{UP}?{F10}Y";
  const std::string narrower = "{END}{UP}{UP}{TAB}{F10}Y";
  keys.on_read(nullptr);
  EXPECT_EQ(search(wide + narrower), "00040 ");
  EXPECT_EQ(screen.beeps(), 2);
}

TEST_F(TextSearchTest, AnyAnswerButYesGoesBackToTheFirstField) {
  customers(10, {5});
  EXPECT_EQ(search("JONES{F10}N{TAB}SMITH{F10}Y"), "00050 ");
}

TEST_F(TextSearchTest, AKindWithoutAFieldTableGivesNothing) {
  kind = "XY";
  std::string result = "?";
  int16_t file_no = -test::kIndexFile;
  SPTEXT(io, files(), kind, mask, "", 0, file_no, 6, 0, 0, test::kMasterFile, result);
  EXPECT_EQ(result, "");
  EXPECT_EQ(screen.beeps(), 1);
}

// CLERK001 and CLERK010 share nn 14: each keeps his own search and matches,
// searching in turn and at two stations, and neither changes the other's
// work file.
TEST_F(TextSearchTest, TwoUsersWithTheSameNumberKeepTheirOwnSearches) {
  customers(30, {3, 6, 9});
  test::Station other(folder());
  other.files().open(test::kIndexFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
  other.files().open(test::kMasterFile, "ARCUSTS.RND", dos::FileMode::kRandom, test::kMasterLength);
  block.USER_CODE = "CLERK010";
  EXPECT_EQ(search("JONES 1{F10}Y", "", &other.files()), "00010 ");
  const auto bytes_of = [&](const char* name) {
    files().open(9, name, dos::FileMode::kBinary);
    const std::string all = files().get_bytes(9, 1, static_cast<int>(files().lof(9)));
    files().close(9);
    return all;
  };
  const std::string his = bytes_of("TEXTAR14.NEW");
  forget_search_values();
  block.USER_CODE = "CLERK001";
  EXPECT_EQ(search("SMITH{F10}Y"), "00030 ");
  EXPECT_EQ(bytes_of("TEXTAR14.NEW"), his) << "CLERK001 took the next file";
  EXPECT_FALSE(bytes_of("TEXTAR15.NEW").empty());
  rename_all(30, "SMITH NEW ");
  // Each repeats his own search from what he left.
  EXPECT_EQ(search("{F10}Y", "d"), "00060 ");
  EXPECT_NE(listed.find("SMITH 6"), std::string::npos);
  forget_search_values();
  block.USER_CODE = "CLERK010";
  EXPECT_EQ(search("JONES 1{F10}Y", "", &other.files()), "00010 ");
  EXPECT_NE(listed.find("JONES 10"), std::string::npos) << "his remembered matches";
  EXPECT_EQ(bytes_of("TEXTAR14.NEW"), his);
}

// Three users whose codes give one work file search over and over at once,
// each at a station in a process of its own: every search completes with
// the user's own matches, since a claim or a write that meets another
// user's short lock on a work file waits for it.
TEST_F(TextSearchTest, ThreeUsersSearchingAtOnceAllComplete) {
  customers(30, {3, 6, 9});
  const int rounds = test::setting("ORV_SEARCH_ROUNDS", 60);
  std::vector<std::function<int()>> users;
  for (const char* code : {"CLERK001", "CLERK010", "CLERK100"}) {
    users.push_back([this, code, rounds] {
      test::Station own(folder());
      own.files().open(test::kIndexFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
      own.files().open(test::kMasterFile, "ARCUSTS.RND", dos::FileMode::kRandom, test::kMasterLength);
      dos::HostClock clock;
      io.clock = &clock;
      block.USER_CODE = code;
      int failed = 0;
      for (int i = 0; i < rounds; ++i) {
        forget_search_values();
        const bool smith = i % 2 == 1;
        try {
          if (search(smith ? "SMITH{F10}Y" : "JONES 1{F10}Y", "", &own.files()) != (smith ? "00030 " : "00010 "))
            ++failed;
        } catch (const dos::Error&) {
          ++failed;
        }
      }
      return std::min(failed, 100);
    });
  }
  for (const int failed : test::run_in_processes(users))
    EXPECT_EQ(failed, 0) << "searches of " << rounds << " that a user could not complete (-1: ended by a signal)";
}

// What a customer work file remembers, read from its bytes alone: the
// search values, the number of matches and their codes, or "" when it
// holds no search (no signature "@TEXT" and its length at record 15).
std::string remembered_search(const std::string& bytes) {
  constexpr size_t kFields = 14;
  for (size_t length = 1; length <= 67; ++length) {
    if (bytes.size() < (kFields + 2) * length) break;
    const std::string sig = bytes.substr(kFields * length, length);
    if (!sig.starts_with("@TEXT") || std::atoi(sig.substr(5, 2).c_str()) != static_cast<int>(length)) continue;
    const int count = std::atoi(sig.substr(7, 5).c_str());
    std::string out = "owner " + bytes.substr((kFields + 1) * length, 8) + ", values";
    for (size_t r = 0; r < kFields; ++r) {
      const std::string value = bytes.substr(r * length, length);
      out += " [" + value.substr(0, value.find_last_not_of(' ') + 1) + "]";
    }
    out += ", " + std::to_string(count) + " matches:";
    for (int k = 0; k < count; ++k) {
      const size_t at = (20 + static_cast<size_t>(k)) * length;
      out += " " + (at + 5 <= bytes.size() ? bytes.substr(at, 5) : std::string("?"));
    }
    return out;
  }
  return "";
}

// A search killed at every change to its work file, over the user's
// earlier search of the same length and as the user's first: the file
// remembers the earlier search, or none, or the new one whole; never the
// new values over the earlier matches, nor a file claimed for no one. The
// new search run again lists its own matches from the user's own file.
TEST_F(TextSearchTest, AKilledSearchLeavesItsWorkFileRememberingOneWholeSearch) {
  customers(30, {3, 6, 9});
  const auto read_work = [&] {
    const auto files = test::folder_files(folder());
    const auto it = files.find("TEXTAR14.NEW");
    return it == files.end() ? std::string() : it->second;
  };
  const auto jones_1 = [&] {
    forget_search_values();
    return search("JONES 1{F10}Y") == "00010 " ? 0 : 1;
  };
  for (const bool first_search : {false, true}) {
    SCOPED_TRACE(first_search ? "the user's first search" : "over the user's earlier search");
    auto start = test::folder_files(folder());
    start.erase("TEXTAR14.NEW");
    test::restore_folder_files(folder(), start);
    if (!first_search) {
      EXPECT_EQ(search("SMITH{F10}Y"), "00030 ");
    }
    const std::string earlier = read_work();
    ASSERT_EQ(remembered_search(earlier).find("3 matches: 00030 00060 00090") != std::string::npos, !first_search)
        << remembered_search(earlier);
    const std::string claimed =
        "owner CLERK001, values [] [] [] [] [] [] [] [] [] [] [] [] [] [], 0 matches:";
    std::string after;
    start = test::folder_files(folder());
    const auto prepare = [&] { test::restore_folder_files(folder(), start); };
    const int changes = test::for_each_kill_point(prepare, jones_1, [&](int kill) {
      const std::string now = remembered_search(read_work());
      if (kill == 0) {
        after = now;
        ASSERT_NE(after.find("11 matches: 00010 00100 00110"), std::string::npos) << after;
        return;
      }
      SCOPED_TRACE("killed before change " + std::to_string(kill));
      EXPECT_TRUE(now == remembered_search(earlier) || now == after || (first_search && now == claimed)) << now;
      EXPECT_EQ(jones_1(), 0);
      EXPECT_NE(listed.find("JONES 19"), std::string::npos) << "the next run lists the search's own matches";
      EXPECT_EQ(listed.find("SMITH"), std::string::npos);
      EXPECT_EQ(remembered_search(read_work()), after) << "in the user's own file";
      EXPECT_EQ(test::folder_files(folder()).count("TEXTAR15.NEW"), 0u) << "no other file taken";
    });
    EXPECT_GT(changes, 0);
  }
}

// 20,000 customers in both runs with deletions: a wild-card search on three
// fields lists exactly the live customers that a plain filter of the stored
// bytes finds, in code order.
TEST_F(TextSearchTest, TwentyThousandCustomersMatchAFilterOfTheRawBytes) {
  const auto customers = test::write_generated_customers(files(), test::kIndexFile, test::kMasterFile, 20000);
  const IndexCounts counts = read_index_counts(files(), test::kIndexFile, ARINDEX);
  count_a = counts.run_a;
  count_b = counts.run_b;
  std::vector<std::string> expected;
  for (const auto& c : customers) {
    const size_t one_at = c.postal_code.find('1');
    const bool name = c.name.find("SMITH") != std::string::npos || c.name.find("SMYTH") != std::string::npos ||
                      c.name.find("SMOTH") != std::string::npos;
    if (c.live && name && one_at != std::string::npos && one_at >= 2 && c.phone.find("416") != std::string::npos)
      expected.push_back(c.code);
  }
  ASSERT_GT(expected.size(), 100u);
  std::vector<std::string> seen;
  // Name SM?TH, Postal Code ??1, Phone Number 416; then PgDn through every
  // page.
  keys.type("SM?TH{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}??1{DOWN}416{F10}Y");
  std::string pages;
  for (size_t p = 0; p <= expected.size() / 15 + 1; ++p) pages += "{PGDN}";
  bool typed = false;
  auto hook = [&] {
    if (!list_shown()) return;
    for (const std::string& c : list_codes())
      if (seen.empty() || c > seen.back()) seen.push_back(c);
    if (!typed) {
      typed = true;
      keys.type(pages + "{ENTER}");
    }
  };
  keys.on_read(hook);
  std::string result;
  int16_t file_no = -test::kIndexFile;
  SPTEXT(io, files(), kind, mask, "", count_a, file_no, 6, 0, count_b, test::kMasterFile, result);
  keys.on_read(nullptr);
  std::vector<std::string> trimmed;
  for (const std::string& c : seen) trimmed.push_back(c.substr(0, 6));
  EXPECT_EQ(trimmed, expected);
}

// Products: the division mask takes the record's character for each "?",
// so "0?" finds divisions 01 and 05 and an empty mask finds nothing.
TEST_F(TextSearchTest, ProductsAreFilteredByTheDivisionMask) {
  write_products({{"BOLT", "", "01", "STEEL BOLT"},
                  {"NAIL", "", "11", "STEEL NAIL"},
                  {"NUT", "", "05", "STEEL NUT"},
                  {"SCREW", "", "10", "STEEL SCREW"}});
  kind = "IN";
  count_a = 4;
  const auto find = [&](const std::string& division_mask) {
    mask = division_mask;
    forget_search_values();
    keys.type("STEEL{F10}Y");
    std::vector<std::string> found;
    keys.on_read([&] {
      if (screen.row_text(4).substr(7, 12) == "  C o d e   " && found.empty()) {
        for (int row = 6; row <= 7; ++row) found.push_back(screen.row_text(row).substr(7, 12));
        keys.type("{ENTER}");
      }
    });
    std::string result;
    int16_t file_no = -test::kIndexFile;
    SPTEXT(io, files(), kind, mask, "", count_a, file_no, 12, 2, 0, test::kMasterFile, result);
    keys.on_read(nullptr);
    return found;
  };
  EXPECT_EQ(find("0?"), (std::vector<std::string>{pad("BOLT", 12), pad("NUT", 12)}));
  EXPECT_TRUE(find("").empty());
  EXPECT_EQ(find("?0").at(0), pad("SCREW", 12));
}

}  // namespace
}  // namespace orv
