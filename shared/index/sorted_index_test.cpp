#include "shared/index/sorted_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv {
namespace {

constexpr int kFile = 3;

struct E {
  std::string key;
  int16_t pointer;
};

// An index file written record by record by hand: 8-byte records of a
// 6-character key and a pointer, run B at records 2.., run A from 202.
class IndexTest : public ::testing::Test {
 protected:
  IndexTest() : station_(folder_.path()) {
    files().open(kFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
  }
  dos::FileTable& files() { return station_.files(); }

  void put_entry(int record, const E& e) {
    test::RawRecord raw(8);
    raw.put(1, e.key).put(7, test::le16(e.pointer));
    files().put(kFile, record, raw.record());
  }
  void write_index(const std::vector<E>& run_b, const std::vector<E>& run_a) {
    test::RawRecord head(8);
    head.put(1, test::le16(static_cast<int16_t>(run_b.size())))
        .put(3, test::le16(static_cast<int16_t>(run_a.size())));
    files().put(kFile, 1, head.record());
    for (size_t k = 0; k < run_b.size(); ++k) put_entry(2 + static_cast<int>(k), run_b[k]);
    for (size_t k = 0; k < run_a.size(); ++k) put_entry(202 + static_cast<int>(k), run_a[k]);
  }

  struct Search {
    int16_t found, position, pointer, file_no, key_len;
  };
  Search search(std::string key, int16_t count, int16_t file_no = kFile, int16_t key_len = 6) {
    int16_t data_len = 0, found = 7, position = 7, pointer = 7;
    key.resize(6, ' ');
    SPEBINRY(files(), key_len, data_len, count, file_no, key, found, position, pointer);
    return {found, position, pointer, file_no, key_len};
  }

  // A whole walk from one end: every key returned, with its pointer.
  std::vector<E> walk(bool up, int16_t count_a, int16_t count_b, int16_t file_no = -kFile) {
    int16_t key_len = 6, data_len = 0, low = 1, from_a = 0, from_b = 0, pointer = 0;
    int16_t low_b = low, ca = count_a, cb = count_b;
    float pos_a = up ? 0.0f : static_cast<float>(count_a) + 0.5f;
    float pos_b = up ? 0.0f : static_cast<float>(count_b) + 1.0f;
    std::string key = up ? "" : "      ";
    std::vector<E> out;
    for (int guard = 0; guard < 4 * (count_a + count_b) + 4; ++guard) {
      (up ? SPLOWKEY : SPHIGKEY)(files(), key_len, data_len, file_no, {}, low, low_b, ca, cb,
                                 from_a, from_b, pos_a, pos_b, pointer, key);
      EXPECT_EQ(file_no, -kFile);
      if (from_a == 0 && from_b == 0) {
        EXPECT_EQ(key, "");
        EXPECT_EQ(pointer, 0);
        return out;
      }
      if (pointer > 0) out.push_back({key, pointer});
      else ++empty_steps;
    }
    ADD_FAILURE() << "the walk did not end";
    return out;
  }

  int empty_steps = 0;  // steps of walk() that returned nothing with a run still live
  dos::TempFolder folder_;
  test::Station station_;
};

std::string keys_of(const std::vector<E>& v) {
  std::string s;
  for (const E& e : v) s += e.key + "=" + std::to_string(e.pointer) + " ";
  return s;
}

TEST_F(IndexTest, SearchFindsLiveKeysAndTheNearestLiveKeyBelowAMissingOne) {
  write_index({{"B     ", 1}, {"D     ", 2}, {"F     ", 0}, {"H     ", 4}, {"K     ", -1}}, {});
  const struct { const char* key; int found, position, pointer; } cases[] = {
      {"B", -1, 1, 1}, {"D", -1, 2, 2}, {"H", -1, 4, 4},
      {"A", 0, 0, 0},   // below every key
      {"C", 0, 1, 1},   // between B and D
      {"F", 0, 2, 2},   // equal key deleted: the nearest live below
      {"G", 0, 2, 2},   // above a deleted entry
      {"Z", 0, 4, 4},   // above every key, the last entry deleted
  };
  for (auto c : cases) {
    const Search s = search(c.key, 5);
    EXPECT_EQ(s.found, c.found) << c.key;
    EXPECT_EQ(s.position, c.position) << c.key;
    EXPECT_EQ(s.pointer, c.pointer) << c.key;
  }
}

TEST_F(IndexTest, PlainSearchStopsAtTheLastProbeWithMidRoundedHalfToEven) {
  write_index({{"B     ", 1}, {"D     ", 2}, {"F     ", 0}, {"H     ", 4}}, {});
  // 4 entries, key between F and H: probes 2 (2.5 -> 2), 4 (3.5 -> 4), then 3.
  Search s = search("G", 4, kFile, -6);
  EXPECT_EQ(s.found, 0);
  EXPECT_EQ(s.position, 3);
  EXPECT_EQ(s.pointer, 0);
  EXPECT_EQ(s.key_len, 6);  // written back positive
  s = search("F", 4, kFile, -6);  // deleted, found as it stands
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.position, 3);
  EXPECT_EQ(s.pointer, 0);
  // 2 entries, key between them: the first probe is 2 (1.5 -> 2), the last 1.
  s = search("C", 2, kFile, -6);
  EXPECT_EQ(s.position, 1);
}

TEST_F(IndexTest, SearchOfAnEmptyRunAndOfFileZero) {
  write_index({}, {});
  for (int16_t key_len : {6, -6}) {
    const Search s = search("A", 0, kFile, key_len);
    EXPECT_EQ(s.found, 0);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(s.pointer, 0);
  }
  const Search untouched = search("A", 0, 0);
  EXPECT_EQ(untouched.found, 7);
  EXPECT_EQ(untouched.position, 7);
}

TEST_F(IndexTest, NegativeFileNumberSearchesRunAAndIsHandedBack) {
  write_index({{"A     ", 1}}, {{"M     ", 9}, {"P     ", 8}});
  const Search s = search("P", 2, -kFile);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.position, 2);
  EXPECT_EQ(s.pointer, 8);
  EXPECT_EQ(s.file_no, -kFile);
}

TEST_F(IndexTest, AKeyLiveInBothRunsIsReturnedOnceFromRunAAndTheOtherRunGoesOn) {
  write_index({{"K     ", 20}, {"L     ", 21}}, {{"K     ", 10}, {"M     ", 11}});
  EXPECT_EQ(keys_of(walk(true, 2, 2)), "K     =10 L     =21 M     =11 ");
  EXPECT_EQ(keys_of(walk(false, 2, 2)), "M     =11 L     =21 K     =10 ");
}

// Customers billed to one code share their index key: every live entry is
// returned, equal keys of one run in the run's order, and a key live in run
// A hides run B's entries of that key.
TEST_F(IndexTest, AKeyStandingMoreThanOnceInARunIsReturnedEachTime) {
  struct Case {
    std::vector<E> run_b, run_a;
    const char* up;
  };
  const Case cases[] = {
      {{{"K     ", 21}, {"K     ", 22}}, {{"Z     ", 10}}, "K     =21 K     =22 Z     =10 "},
      {{{"K     ", 21}, {"K     ", 22}}, {}, "K     =21 K     =22 "},
      {{}, {{"K     ", 10}, {"K     ", 11}}, "K     =10 K     =11 "},
      {{{"K     ", 21}, {"K     ", 22}, {"L     ", 23}}, {{"K     ", 10}}, "K     =10 L     =23 "},
      {{{"K     ", 21}, {"M     ", 22}},
       {{"J     ", 10}, {"K     ", 11}, {"K     ", 12}, {"Z     ", 13}},
       "J     =10 K     =11 K     =12 M     =22 Z     =13 "},
      {{{"K     ", 21}, {"K     ", 0}, {"K     ", 22}}, {{"K     ", 0}, {"L     ", 10}},
       "K     =21 K     =22 L     =10 "},
  };
  for (const Case& c : cases) {
    write_index(c.run_b, c.run_a);
    const auto ca = static_cast<int16_t>(c.run_a.size()), cb = static_cast<int16_t>(c.run_b.size());
    std::vector<E> up = walk(true, ca, cb);
    EXPECT_EQ(keys_of(up), c.up);
    std::reverse(up.begin(), up.end());
    EXPECT_EQ(keys_of(walk(false, ca, cb)), keys_of(up)) << c.up;
    EXPECT_EQ(empty_steps, 0) << c.up;
    empty_steps = 0;
  }
}

// A key deleted and added again by the addition rule stands twice in run B,
// deleted then live: the live search finds the live one.
TEST_F(IndexTest, AKeyDeletedAndAddedAgainIsFound) {
  write_index({{"AAA   ", 5}, {"KKK   ", 0}, {"KKK   ", 9}}, {});
  Search s = search("KKK", 3);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.position, 3);
  EXPECT_EQ(s.pointer, 9);
  write_index({{"AAA   ", 5}, {"KKK   ", 9}, {"KKK   ", 0}, {"KKK   ", 0}}, {});
  s = search("KKK", 4);
  EXPECT_EQ(s.found, -1);
  EXPECT_EQ(s.pointer, 9);
  write_index({{"AAA   ", 5}, {"KKK   ", 0}, {"KKK   ", 0}, {"ZZZ   ", 7}}, {});
  s = search("KKK", 4);  // no live one: the nearest live entry below
  EXPECT_EQ(s.found, 0);
  EXPECT_EQ(s.position, 1);
  EXPECT_EQ(s.pointer, 5);
}

// Random runs with keys standing more than once and deleted entries, against
// a model: in key order, run A's live entries of a key if it has any, else
// run B's, each run's in its own order; the search finds a live entry of a
// key exactly when its run holds one.
TEST_F(IndexTest, RandomRunsWithRepeatedKeysAgainstAModel) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    int16_t next_pointer = 1;
    auto make_run = [&](int n) {
      std::vector<E> run;
      for (int k = 0; k < n; ++k) {
        std::string key(6, ' ');
        key[0] = static_cast<char>('A' + rng() % 5);
        run.push_back({key, rng() % 4 == 0 ? int16_t(0) : next_pointer++});
      }
      std::stable_sort(run.begin(), run.end(), [](const E& x, const E& y) { return x.key < y.key; });
      return run;
    };
    const std::vector<E> run_b = make_run(static_cast<int>(rng() % 12));
    const std::vector<E> run_a = make_run(static_cast<int>(rng() % 12));
    write_index(run_b, run_a);
    std::vector<E> expected;
    for (const char first : std::string("ABCDE")) {
      const std::string key = std::string(1, first) + "     ";
      auto live_of = [&](const std::vector<E>& run) {
        std::vector<E> out;
        for (const E& e : run)
          if (e.key == key && e.pointer >= 1) out.push_back(e);
        return out;
      };
      std::vector<E> of_key = live_of(run_a);
      if (of_key.empty()) of_key = live_of(run_b);
      expected.insert(expected.end(), of_key.begin(), of_key.end());
      for (const auto& [run, file_no] : {std::pair{&run_a, int16_t(-kFile)}, {&run_b, int16_t(kFile)}}) {
        const Search s = search(key, static_cast<int16_t>(run->size()), file_no);
        const std::vector<E> live = live_of(*run);
        EXPECT_EQ(s.found, live.empty() ? 0 : -1) << "seed " << seed << " key " << key;
        if (!live.empty()) {
          EXPECT_TRUE(std::any_of(live.begin(), live.end(), [&](const E& e) { return e.pointer == s.pointer; }))
              << "seed " << seed << " key " << key;
        }
      }
    }
    const auto ca = static_cast<int16_t>(run_a.size()), cb = static_cast<int16_t>(run_b.size());
    EXPECT_EQ(keys_of(walk(true, ca, cb)), keys_of(expected)) << "seed " << seed;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(keys_of(walk(false, ca, cb)), keys_of(expected)) << "seed " << seed;
    EXPECT_EQ(empty_steps, 0) << "seed " << seed;
    empty_steps = 0;
  }
}

TEST_F(IndexTest, StepDownFromTheFirstEntryReadsNothingAndBothExhaustedEndsAtLow) {
  write_index({{"B     ", 1}}, {{"A     ", 2}});
  int16_t key_len = 6, data_len = 0, file_no = -kFile, low_a = 1, low_b = 1, ca = 1, cb = 1;
  int16_t from_a = 5, from_b = 5, pointer = 5;
  float pos_a = 1, pos_b = 1;
  std::string key = "B     ";
  SPHIGKEY(files(), key_len, data_len, file_no, {}, low_a, low_b, ca, cb, from_a, from_b, pos_a,
           pos_b, pointer, key);
  EXPECT_EQ(from_a, 0);
  EXPECT_EQ(from_b, 0);
  EXPECT_EQ(pointer, 0);
  EXPECT_EQ(key, "");
  EXPECT_EQ(pos_a, 1.0f);
  EXPECT_EQ(pos_b, 1.0f);
  // Stepping up from the last entries leaves each position at its count.
  key = "B     ";
  SPLOWKEY(files(), key_len, data_len, file_no, {}, low_a, low_b, ca, cb, from_a, from_b, pos_a,
           pos_b, pointer, key);
  EXPECT_EQ(from_a + from_b, 0);
  EXPECT_EQ(pos_a, 1.0f);
  EXPECT_EQ(pos_b, 1.0f);
  // File number 0 reads nothing and returns nothing.
  file_no = 0;
  key = "B     ";
  from_a = -1;
  SPLOWKEY(files(), key_len, data_len, file_no, {}, low_a, low_b, ca, cb, from_a, from_b, pos_a,
           pos_b, pointer, key);
  EXPECT_EQ(key, "");
  EXPECT_EQ(pointer, 0);
  EXPECT_EQ(from_a, 0);
}

TEST_F(IndexTest, GarbagePositionsCountAsTheStartOfTheWalk) {
  write_index({{"B     ", 1}}, {});
  int16_t key_len = 6, data_len = 0, file_no = kFile, low_a = 1, low_b = 1, ca = 1, cb = 0;
  int16_t from_a = 0, from_b = 0, pointer = 0;
  float pos_a = -3.0f, pos_b = 2e10f;
  std::string key;
  // A single-run file walks as run "A" over run B's place with COUNT_B 0.
  SPLOWKEY(files(), key_len, data_len, file_no, {}, low_a, low_b, ca, cb, from_a, from_b, pos_a,
           pos_b, pointer, key);
  EXPECT_EQ(from_a, -1);
  EXPECT_EQ(pointer, 1);
  EXPECT_EQ(key, "B     ");
  EXPECT_EQ(pos_b, 0.0f);
}

// Random two-run indexes with deletions and keys live in both runs: the
// search finds every live key of its run and the nearest live key below a
// missing one; each stepping routine from its end returns every live entry of
// both runs once, in key order.
TEST_F(IndexTest, RandomTwoRunIndexesWalkEveryLiveEntryOnceInOrder) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    std::mt19937 rng(seed);
    auto make_run = [&](int n, int16_t first_pointer) {
      std::set<std::string> keys;
      while (static_cast<int>(keys.size()) < n) {
        std::string k(6, ' ');
        for (int i = 0; i < 2; ++i) k[static_cast<size_t>(i)] = static_cast<char>('A' + rng() % 6);
        keys.insert(k);
      }
      std::vector<E> run;
      int16_t p = first_pointer;
      for (const auto& k : keys) run.push_back({k, rng() % 4 == 0 ? int16_t(0) : p++});
      return run;
    };
    const auto run_b = make_run(static_cast<int>(rng() % 20), 1000);
    const auto run_a = make_run(static_cast<int>(rng() % 25), 1);
    write_index(run_b, run_a);
    std::map<std::string, int16_t> live;  // run A wins
    for (const auto* run : {&run_b, &run_a})
      for (const E& e : *run)
        if (e.pointer >= 1) live[e.key] = e.pointer;
    std::vector<E> expected;
    for (const auto& [k, p] : live) expected.push_back({k, p});
    const auto ca = static_cast<int16_t>(run_a.size());
    const auto cb = static_cast<int16_t>(run_b.size());
    EXPECT_EQ(keys_of(walk(true, ca, cb)), keys_of(expected)) << "seed " << seed;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(keys_of(walk(false, ca, cb)), keys_of(expected)) << "seed " << seed;

    for (const char a : std::string("ABCDEFG")) {
      const std::string key = std::string(1, a) + "C    ";
      // Nearest live entry of run A at or below the key.
      int want = 0;
      for (size_t k = 0; k < run_a.size(); ++k)
        if (run_a[k].key <= key && run_a[k].pointer >= 1) want = static_cast<int>(k) + 1;
      const Search s = search(key, ca, -kFile);
      EXPECT_EQ(s.position, want) << "seed " << seed << " key " << key;
      EXPECT_EQ(s.found, want > 0 && run_a[static_cast<size_t>(want - 1)].key == key ? -1 : 0);
      if (want > 0) {
        EXPECT_EQ(s.pointer, run_a[static_cast<size_t>(want - 1)].pointer);
      }
    }
  }
}

TEST_F(IndexTest, CountsAreCutToWhatTheRunsAndTheFileHold) {
  write_index({{"B     ", 1}, {"C     ", 2}}, {});
  test::RawRecord head(8);
  head.put(1, test::le16(500)).put(3, test::le16(40));
  files().put(kFile, 1, head.record());
  IndexCounts c = read_index_counts(files(), kFile, ARINDEX);
  EXPECT_EQ(c.run_b, 2);  // the file holds records 1-3
  EXPECT_EQ(c.run_a, 0);
  put_entry(205, {"Z     ", 3});
  c = read_index_counts(files(), kFile, ARINDEX);
  EXPECT_EQ(c.run_b, 200);
  EXPECT_EQ(c.run_a, 4);
  head.put(1, test::le16(-5));
  files().put(kFile, 1, head.record());
  EXPECT_EQ(read_index_counts(files(), kFile, ARINDEX).run_b, 0);
}

TEST_F(IndexTest, AdditionSortsRunBAndRefusesA201stEntry) {
  add_index_entry(files(), kFile, ARINDEX, "M", "", 5);
  add_index_entry(files(), kFile, ARINDEX, "C", "", 6);
  add_index_entry(files(), kFile, ARINDEX, "G", "", 7);
  EXPECT_EQ(keys_of(walk(true, 0, 3)), "C     =6 G     =7 M     =5 ");
  for (int k = 4; k <= 200; ++k)
    add_index_entry(files(), kFile, ARINDEX, "N" + std::to_string(1000 + k), "", 9);
  put_entry(202, {"ZZZZZZ", 77});
  dos::Record header;
  files().get(kFile, 1, header);
  RUN_A_COUNT.set(header, 1);
  files().put(kFile, 1, header);
  try {
    add_index_entry(files(), kFile, ARINDEX, "A", "", 8);
    FAIL() << "a 201st entry of run B was taken";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kBadRecordNumber);
  }
  dos::Record first_a;
  files().get(kFile, 202, first_a);
  EXPECT_EQ(first_a.text(1, 6), "ZZZZZZ");
  const IndexCounts c = read_index_counts(files(), kFile, ARINDEX);
  EXPECT_EQ(c.run_b, 200);
  EXPECT_EQ(c.run_a, 1);
}

// Product index keys of 12 bytes, drawn from blanks, letters and bytes above
// 127 so that keys share prefixes of every length and differ in every byte:
// a live search finds each key at its place and, for keys it does not hold
// (a byte changed, a key cut short or made longer), the nearest key below,
// as byte strings order them.
TEST(SortedIndex, ProductKeysAreOrderedAsByteStrings) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  dos::FileTable& files = station.files();
  files.open(kFile, "INDEX01.RND", dos::FileMode::kRandom, INDEX.record_length);
  const std::string alphabet = std::string(" AB\x7f\x80\xff");
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    std::set<std::string> drawn;
    const std::string stem = "P" + std::string(static_cast<size_t>(rng() % 7), 'A');
    while (drawn.size() < 150) {
      std::string key = stem;
      while (key.size() < 12) key += alphabet[rng() % alphabet.size()];
      drawn.insert(key);
    }
    const std::vector<std::string> keys(drawn.begin(), drawn.end());
    test::RawRecord head(16);
    head.put(1, test::le16(0)).put(3, test::le16(static_cast<int16_t>(keys.size())));
    files.put(kFile, 1, head.record());
    for (size_t k = 0; k < keys.size(); ++k) {
      test::RawRecord entry(16);
      entry.put(1, keys[k]).put(13, "\x01\x02").put(15, test::le16(static_cast<int16_t>(500 + k)));
      files.put(kFile, RUN_A_BASE + 1 + static_cast<int>(k), entry.record());
    }
    std::vector<std::string> searches;
    for (const std::string& key : keys) {
      searches.push_back(key);
      searches.push_back(key.substr(0, 11));
      searches.push_back(key + "A");
      std::string changed = key;
      const size_t at = rng() % 12;
      changed[at] = alphabet[rng() % alphabet.size()];
      searches.push_back(changed);
    }
    for (const std::string& search : searches) {
      int16_t key_len = 12, data_len = 2, count = static_cast<int16_t>(keys.size()), file_no = -kFile;
      int16_t found = 7, position = 7, pointer = 7;
      std::string key = search;
      SPEBINRY(files, key_len, data_len, count, file_no, key, found, position, pointer);
      const auto below = std::lower_bound(keys.begin(), keys.end(), search);
      const bool held = below != keys.end() && *below == search;
      const int expected = static_cast<int>(below - keys.begin()) + (held ? 1 : 0);
      EXPECT_EQ(found, held ? -1 : 0) << "seed " << seed << " key " << search;
      EXPECT_EQ(position, expected) << "seed " << seed << " key " << search;
      EXPECT_EQ(pointer, expected == 0 ? 0 : 499 + expected) << "seed " << seed << " key " << search;
    }
  }
}

// An entry laid out past the end of its record fails as the record read of
// the field fails, and leaves nothing read.
TEST(SortedIndex, AnEntryLayoutLongerThanTheRecordFails) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  station.files().open(kFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
  for (const auto& [key_len, data_len] : {std::pair{6, 1}, {8, 0}, {40, 0}, {100, 2}}) {
    int16_t kl = static_cast<int16_t>(key_len), dl = static_cast<int16_t>(data_len), count = 3, file_no = kFile;
    int16_t found = 0, position = 0, pointer = 0;
    std::string key = "ABCDEF";
    try {
      SPEBINRY(station.files(), kl, dl, count, file_no, key, found, position, pointer);
      ADD_FAILURE() << key_len << "+" << data_len << " did not fail";
    } catch (const dos::Error& e) {
      EXPECT_EQ(e.number(), dos::kInternalError) << key_len << "+" << data_len;
    }
  }
}

TEST(SortedIndex, SingleRunAdditionHasNo200EntryBound) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  station.files().open(4, "GLINDEX.RND", dos::FileMode::kRandom, 8);
  for (int k = 0; k < 205; ++k)
    add_index_entry(station.files(), 4, GLINDEX, std::to_string(100000 + 7 * (204 - k)), "",
                    static_cast<int16_t>(k + 1));
  const IndexCounts c = read_index_counts(station.files(), 4, GLINDEX);
  EXPECT_EQ(c.run_b, 205);
  dos::Record r;
  station.files().get(4, 2, r);
  EXPECT_EQ(r.text(1, 6), "100000");
}

}  // namespace
}  // namespace orv
