#include "store/inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "shared/index/sorted_index.h"
#include "shared/index/data_files.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

TEST(InventoryLocation, OnlyTwoLettersDigitsOrBlanksNameAFile) {
  struct Case {
    std::string loc;
    bool names_a_file;
  };
  for (const Case& c : {Case{"01", true}, Case{"AB", true}, Case{"b2", true}, Case{"  ", true},
                        Case{"0", false}, Case{"012", false}, Case{"", false}, Case{"0/", false},
                        Case{"..", false}, Case{std::string("0\0", 2), false}, Case{"\xC9" "1", false}})
    EXPECT_EQ(location_names_a_file(c.loc), c.names_a_file) << "location \"" << c.loc << "\"";
}

TEST(InventoryLocation, SharedInventoryOrTheTransactionsDivision) {
  SharedBlock block;
  const dos::Record header = test::RawRecord(128).put(1, "H").put(71, "02").record();
  EXPECT_EQ(inventory_location(block, header), psbdy::HDR_DIVISION.get(header));
  block.SHARED_INVENTORY_FLAG = "Y";
  block.INVENTORY_OPTIONS = "YN07";
  EXPECT_EQ(inventory_location(block, header), "07");
}

TEST(ProductSearch, FindsRunAThenRunBAndNothingForABlankOrUnknownCode) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  test::StoreBuilder store;
  store.product("A-ONE", "In run A", "100", test::IndexRun::kA);
  store.product("B-ONE", "In run B", "100", test::IndexRun::kB);
  store.write(station.files());
  dos::FileTable& files = station.files();
  files.open(3, "INDEX01.RND", dos::FileMode::kRandom, INDEX.record_length);
  const IndexCounts counts = read_index_counts(files, 3, INDEX);
  ProductSearch search(files, 3, counts.run_a, counts.run_b);
  EXPECT_GT(search.find("A-ONE       "), 0);
  EXPECT_GT(search.find("B-ONE       "), 0);
  EXPECT_NE(search.find("A-ONE       "), search.find("B-ONE       "));
  EXPECT_EQ(search.find("NOT-THERE   "), 0);
  EXPECT_EQ(search.find("            "), 0);
}

// The product look-up against SPEBINRY's search of run A and then run B,
// one call each, as every reader made it: over random product indexes with
// deleted entries, equal keys, keys that are prefixes of others, bytes above
// 127 and blanks, unsorted runs, counts beyond the file and empty runs,
// files shortened or rewritten by another program between searches, for
// every code the index holds and as many it does not: the same results,
// the same position and EOF of the index file afterwards, and the same
// INVENT record read.
class ProductLookUpModel : public ::testing::Test {
 protected:
  static constexpr int kIndex = 3, kInvent = 4;

  ProductLookUpModel() : station_(folder_.path()), other_(folder_.path()) {}
  dos::FileTable& files() { return station_.files(); }

  struct Answer {
    RunsFound found;
    int64_t position = 0;
    bool eof = false;
    bool held = false;
    std::string master;
    int error = 0;
    bool operator==(const Answer&) const = default;
  };

  // A key of 0 to 12 bytes from a few letters, often after a common stem,
  // blank-padded, so that keys repeat, stand as prefixes of one another and
  // share their first eight bytes.
  std::string random_key() {
    static const char kLetters[] = {'A', 'B', ' ', '0', '\xC9', '\x80', '\xFF', '\x01'};
    static const char* const kStems[] = {"", "", "P1", "P1000000", "\xC9\xC9\xC9\xC9\xC9\xC9\xC9\xC9", "AB  AB  "};
    std::string key = kStems[std::uniform_int_distribution<int>(0, 5)(random_)];
    const int more = std::uniform_int_distribution<int>(0, 12 - static_cast<int>(key.size()))(random_);
    for (int k = 0; k < more; ++k) key += kLetters[std::uniform_int_distribution<int>(0, 7)(random_)];
    key.resize(12, ' ');
    return key;
  }
  int chance() { return std::uniform_int_distribution<int>(0, 99)(random_); }

  std::vector<std::string> random_run(int entries) {
    std::vector<std::string> keys;
    for (int k = 0; k < entries; ++k) {
      keys.push_back(chance() < 15 && !keys.empty() ? keys.back() : random_key());  // equal keys
    }
    if (chance() < 90) std::sort(keys.begin(), keys.end());  // else a damaged, unsorted run
    return keys;
  }
  static std::string entry(const std::string& key, int16_t pointer) {
    return test::RawRecord(16).put(1, key).put(13, "\x07\x09").put(15, test::le16(pointer)).bytes();
  }
  int16_t random_pointer() {
    const int c = chance();
    if (c < 12) return static_cast<int16_t>(-(c % 3));  // deleted: 0, -1, -2
    return static_cast<int16_t>(std::uniform_int_distribution<int>(1, 60)(random_));
  }

  // The index's bytes: record 1's counts, run B from record 2 (the slots
  // past its count holding what an earlier entry left), run A from 202.
  std::string random_index(const std::vector<std::string>& run_b, const std::vector<std::string>& run_a,
                           int16_t stored_b, int16_t stored_a) {
    std::string bytes = test::RawRecord(16).put(1, test::le16(stored_b)).put(3, test::le16(stored_a)).bytes();
    for (int k = 1; k <= 200; ++k) {
      if (k <= static_cast<int>(run_b.size())) bytes += entry(run_b[static_cast<size_t>(k - 1)], random_pointer());
      else if (!run_a.empty() || chance() < 30) bytes += chance() < 50 ? std::string(16, '\0') : entry(random_key(), random_pointer());
      else break;
    }
    if (!run_a.empty() && bytes.size() < 201 * 16) bytes.resize(201 * 16, '\0');
    for (const std::string& key : run_a) bytes += entry(key, random_pointer());
    if (chance() < 10) bytes.resize(bytes.size() - std::min(bytes.size(), static_cast<size_t>(chance() % 40)));  // short last records
    return bytes;
  }

  // What a reader asks: SPEBINRY of run A, then of run B when run A finds
  // nothing, the found product's INVENT record read.
  Answer general(std::string key, int16_t count_a, int16_t count_b) {
    return answer([&](RunsFound& r) {
      int16_t key_len = 12, data_len = 2, count = count_a, file_no = -kIndex;
      int16_t found = 0, position = 0, pointer = 0;
      SPEBINRY(files(), key_len, data_len, count, file_no, key, found, position, pointer);
      if (found == 0) {
        key_len = 12, data_len = 2, count = count_b, file_no = kIndex;
        pointer = 0;
        SPEBINRY(files(), key_len, data_len, count, file_no, key, found, position, pointer);
      }
      r = {found, position, pointer};
    });
  }
  Answer look_up(std::string key, int16_t count_a, int16_t count_b) {
    return answer([&](RunsFound& r) { r = search_runs(files(), kIndex, INDEX, count_a, count_b, key); });
  }
  template <class Search>
  Answer answer(Search&& search) {
    // The index's channel as a read before the look-up left it: at record
    // 1, or past the end (EOF); as it was, where another station's lock
    // refuses the read.
    dos::Record before;
    try {
      files().get(kIndex, past_end_before_ ? 100000 : 1, before);
    } catch (const dos::Error&) {
    }
    Answer a;
    a.master = "as it was";
    dos::Record master(7);
    master.assign(a.master);
    try {
      search(a.found);
      if (a.found.found != 0) a.held = read_held_record(files(), kInvent, a.found.pointer, master);
    } catch (const dos::Error& e) {
      a.error = e.number();
    }
    a.master = master.bytes();
    a.position = files().position(kIndex);
    a.eof = files().eof(kIndex);
    return a;
  }

  // The index opened with the length of its entries, or (index_length)
  // with another, as a program that names the wrong length opens it.
  void open_files(int index_length = 16) {
    files().open(kIndex, "INDEX01.RND", dos::FileMode::kRandom, index_length);
    files().open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, 256);
  }

  std::mt19937 random_{20260104};
  bool past_end_before_ = false;
  dos::TempFolder folder_;
  test::Station station_;
  test::Station other_;  // another station at the same files
};

TEST_F(ProductLookUpModel, AnswersAsSpebinryOfRunAThenRunBForEveryCode) {
  std::string invent;
  for (int k = 0; k < 50 * 256; ++k) invent += static_cast<char>(random_() & 0xff);
  folder_.write("INVENT01.RND", invent);  // products 1-50: the pointers past them are not held
  int compared = 0, found = 0;
  for (int round = 0; round < 160; ++round) {
    const int size_b = chance() < 15 ? 0 : chance() < 10 ? 200 : chance() % 120;
    const int size_a = chance() < 15 ? 0 : chance() % 300;
    const std::vector<std::string> run_b = random_run(size_b), run_a = random_run(size_a);
    folder_.write("INDEX01.RND", random_index(run_b, run_a, static_cast<int16_t>(size_b), static_cast<int16_t>(size_a)));
    open_files(chance() < 10 ? 14 : chance() < 10 ? 32 : 16);
    // The counts a report keeps from its start: as stored, or beyond what
    // the runs or the file hold, or below 0.
    int16_t count_a = static_cast<int16_t>(size_a), count_b = static_cast<int16_t>(size_b);
    if (chance() < 20) count_a = static_cast<int16_t>(count_a + 1 + chance() % 30);
    if (chance() < 15) count_b = static_cast<int16_t>(std::min(250, count_b + 1 + chance() % 60));
    if (chance() < 5) count_a = -3;
    if (chance() < 5) count_b = -1;
    std::vector<std::string> codes = run_a;
    codes.insert(codes.end(), run_b.begin(), run_b.end());
    for (int k = 0; k < 60; ++k) codes.push_back(random_key());
    codes.push_back(std::string(12, ' '));
    codes.push_back(std::string(12, '\0'));
    codes.push_back(std::string(12, '\xFF'));
    for (size_t c = 0; c < codes.size(); ++c) {
      if (chance() < 2) {
        // Another program rewrites or shortens the index meanwhile.
        const std::vector<std::string> new_a = random_run(chance() % 200);
        folder_.write("INDEX01.RND", chance() < 30 ? std::string(static_cast<size_t>(chance() * 16), 'Z')
                                                   : random_index(run_b, new_a, count_b, count_a));
      }
      past_end_before_ = chance() < 30;
      // Either goes first, so that either may meet a page gone missing.
      const bool look_first = chance() < 50;
      const Answer first = look_first ? look_up(codes[c], count_a, count_b) : general(codes[c], count_a, count_b);
      const Answer second = look_first ? general(codes[c], count_a, count_b) : look_up(codes[c], count_a, count_b);
      const Answer& fast = look_first ? first : second;
      const Answer& model = look_first ? second : first;
      ASSERT_EQ(fast, model) << "round " << round << ", code \"" << codes[c] << "\", counts " << count_a << "/"
                             << count_b << ": found " << fast.found.found << "/" << model.found.found << ", position "
                             << fast.found.position << "/" << model.found.position << ", pointer "
                             << fast.found.pointer << "/" << model.found.pointer << ", file at " << fast.position
                             << "/" << model.position << ", EOF " << fast.eof << "/" << model.eof;
      ++compared;
      found += model.found.found != 0;
    }
    files().close(kIndex);
    files().close(kInvent);
  }
  // The model reached found and missing codes alike.
  EXPECT_GT(found, compared / 5);
  EXPECT_LT(found, compared);
}

TEST_F(ProductLookUpModel, ALockHeldByAnotherStationFailsBothAlike) {
  const std::vector<std::string> run_b = random_run(30), run_a = random_run(80);
  folder_.write("INDEX01.RND", random_index(run_b, run_a, 30, 80));
  folder_.write("INVENT01.RND", std::string(60 * 256, 'I'));
  open_files();
  other_.files().open(kIndex, "INDEX01.RND", dos::FileMode::kRandom, 16);
  other_.files().lock(kIndex);
  for (const std::string& code : {run_a[40], run_b[3], std::string("NOT THERE   ")}) {
    const Answer fast = look_up(code, 80, 30), model = general(code, 80, 30);
    EXPECT_EQ(fast.error, dos::kPermissionDenied) << code;
    EXPECT_EQ(fast, model) << code;
  }
  other_.files().unlock(kIndex);
  const Answer fast = look_up(run_a[40], 80, 30);
  EXPECT_EQ(fast.error, 0);
  EXPECT_EQ(fast, general(run_a[40], 80, 30));
}

// The last entry of the longer run where the file holds it only in part,
// or not at all: the look-up reads it as SPEBINRY does (zero bytes past
// the end, EOF set), whichever run ends the file and whatever the code.
TEST_F(ProductLookUpModel, AnEntryTheFileEndsInIsReadAsSpebinryReadsIt) {
  folder_.write("INVENT01.RND", std::string(60 * 256, 'I'));
  for (const bool run_a_ends : {true, false}) {
    for (const int cut : {1, 8, 14, 15, 16, 17}) {
      const std::vector<std::string> run_b = random_run(run_a_ends ? 20 : 40), run_a = random_run(run_a_ends ? 40 : 0);
      std::string bytes = random_index(run_b, run_a, static_cast<int16_t>(run_b.size()), static_cast<int16_t>(run_a.size()));
      const size_t last = run_a_ends ? (201 + run_a.size()) * 16 : (1 + run_b.size()) * 16;
      bytes.resize(last - static_cast<size_t>(cut));
      folder_.write("INDEX01.RND", bytes);
      open_files();
      const int16_t count_a = static_cast<int16_t>(run_a.size()), count_b = static_cast<int16_t>(run_b.size());
      std::vector<std::string> codes = run_a;
      codes.insert(codes.end(), run_b.begin(), run_b.end());
      codes.push_back(std::string(12, '\xFF'));  // above every key: the probes go to the last entry
      for (const std::string& code : codes) {
        const Answer fast = look_up(code, count_a, count_b), model = general(code, count_a, count_b);
        EXPECT_EQ(fast, model) << "cut " << cut << (run_a_ends ? " into run A" : " into run B") << ", code \""
                               << code << "\": pointer " << fast.found.pointer << "/" << model.found.pointer
                               << ", EOF " << fast.eof << "/" << model.eof;
      }
      files().close(kIndex);
      files().close(kInvent);
    }
  }
}

// Look-ups that take the path their code's last search took, while the
// index changes between them as other stations and programs change it:
// entries added to run B by the addition rule, run A rewritten, counts
// changed, entries deleted, a key moved by one place, the file shortened.
// Every answer, the index file's position and EOF, the error and the
// INVENT record read must be those of SPEBINRY of run A, then run B, read
// fresh at that look-up.
TEST_F(ProductLookUpModel, ARememberedPathAnswersAsSpebinryWhileTheIndexChanges) {
  folder_.write("INVENT01.RND", std::string(60 * 256, 'I'));
  int looked_up = 0, with_a_path = 0, found = 0;
  for (int round = 0; round < 8; ++round) {
    const std::vector<std::string> run_b = random_run(chance() % 40);
    std::vector<std::string> run_a = random_run(chance() < 50 ? 5 + chance() % 30 : 40 + chance() % 200);
    std::string bytes =
        random_index(run_b, run_a, static_cast<int16_t>(run_b.size()), static_cast<int16_t>(run_a.size()));
    folder_.write("INDEX01.RND", bytes);
    open_files();
    other_.files().open(kIndex, "INDEX01.RND", dos::FileMode::kRandom, 16);
    IndexCounts counts = read_index_counts(files(), kIndex, INDEX);
    ProductProbePaths paths;
    const auto entries = [&] { return static_cast<int>(bytes.size() / 16); };
    const auto entry_at = [](int record) { return static_cast<size_t>(record - 1) * 16; };
    // The codes looked up at every step, most of them where the index holds
    // them, and the records they were taken from, near which the changes
    // mostly fall (where the last probes of their searches lie).
    struct Code {
      std::string key;
      int record = 0;
    };
    std::vector<Code> codes;
    const auto take_code = [&] {
      const bool from_a = counts.run_a > 0 && (counts.run_b == 0 || chance() < 50);
      const int in_run = from_a ? counts.run_a : counts.run_b;
      const int record = (from_a ? 202 : 2) + (in_run > 0 ? chance() * 13 % in_run : 0);
      if (chance() < 15 || in_run == 0 || record > entries()) return Code{random_key(), 0};
      return Code{bytes.substr(entry_at(record), 12), record};
    };
    for (int k = 0; k < 10; ++k) codes.push_back(take_code());
    for (int step = 0; step < 300; ++step) {
      const int change = chance();
      // The record changed: a code's own, or one beside it, or where the
      // first probes of a run fall (its half and quarters).
      const Code& aimed = codes[static_cast<size_t>(step) % codes.size()];
      const int near = aimed.record;
      const int aim = chance();
      const bool in_a = chance() < 60;
      const int run_count = std::max<int>(1, in_a ? counts.run_a : counts.run_b);
      const int record = std::clamp(near > 0 && aim < 40   ? near
                                    : near > 0 && aim < 65 ? near + (aim % 2 == 0 ? 1 : -1)
                                                           : (in_a ? 201 : 1) + (run_count + 1) * (1 + aim % 3) / 4,
                                    2, std::max(2, entries() - 1));
      if (change < 3 && counts.run_b < 200) {
        // Another station adds a product by the addition rule.
        add_index_entry(other_.files(), kIndex, INDEX, chance() < 50 ? random_key() : aimed.key, "\x07\x09",
                        random_pointer());
        bytes = folder_.read("INDEX01.RND");
        if (chance() < 70) counts = read_index_counts(files(), kIndex, INDEX);
      } else if (change < 5) {
        // Another program writes run A again, its count kept or not.
        run_a = random_run(chance() % 250);
        bytes = random_index(run_b, run_a, counts.run_b, static_cast<int16_t>(run_a.size()));
        folder_.write("INDEX01.RND", bytes);
        if (chance() < 60) counts = read_index_counts(files(), kIndex, INDEX);
      } else if (change < 6) {
        // The counts kept from the start no longer those of the file.
        counts.run_a = static_cast<int16_t>(std::max(0, counts.run_a + chance() % 7 - 3));
        counts.run_b = static_cast<int16_t>(std::clamp(counts.run_b + chance() % 5 - 2, 0, 200));
      } else if (change < 34 && record + 1 <= entries()) {
        // An entry deleted or given back, a code changed where it stands,
        // or a key moved one place (written over its neighbour's, or the
        // two swapped).
        if (change < 14) {
          bytes.replace(entry_at(record) + 14, 2, test::le16(chance() < 60 ? static_cast<int16_t>(-(chance() % 3)) : 7));
        } else if (change < 24) {
          // Another code, or the aimed one, or one that differs from it
          // only in its last four bytes.
          const int which = chance();
          bytes.replace(entry_at(record), 12,
                        which < 30   ? random_key()
                        : which < 70 ? aimed.key
                                     : aimed.key.substr(0, 8) + random_key().substr(0, 4));
        } else {
          const std::string moved = bytes.substr(entry_at(record), 16);
          if (change >= 29) bytes.replace(entry_at(record), 16, bytes.substr(entry_at(record + 1), 16));
          bytes.replace(entry_at(record + 1), 16, moved);
        }
        folder_.write("INDEX01.RND", bytes);
      } else if (change < 35) {
        // Another program shortens the index.
        bytes.resize(bytes.size() - std::min(bytes.size(), static_cast<size_t>(1 + chance() * 17)));
        folder_.write("INDEX01.RND", bytes);
      } else if (change < 38) {
        codes[static_cast<size_t>(change) % codes.size()] = take_code();
      }
      for (const Code& code : codes) {
        past_end_before_ = chance() < 30;
        with_a_path += paths.find(code.key) != nullptr;
        const ProductRuns runs(kIndex, counts.run_a, counts.run_b);
        const Answer by_path = answer([&](RunsFound& r) { r = search_product_runs(files(), runs, code.key, &paths); });
        const Answer model = general(code.key, counts.run_a, counts.run_b);
        ASSERT_EQ(by_path, model) << "round " << round << ", step " << step << ", code \"" << code.key << "\", counts "
                                  << counts.run_a << "/" << counts.run_b << ": found " << by_path.found.found << "/"
                                  << model.found.found << ", position " << by_path.found.position << "/"
                                  << model.found.position << ", pointer " << by_path.found.pointer << "/"
                                  << model.found.pointer << ", file at " << by_path.position << "/" << model.position
                                  << ", EOF " << by_path.eof << "/" << model.eof;
        ++looked_up;
        found += model.found.found != 0;
      }
    }
    other_.files().close(kIndex);
    files().close(kIndex);
    files().close(kInvent);
  }
  // The paths were taken for most look-ups, and the codes found and missed.
  EXPECT_GT(with_a_path, looked_up / 4);
  EXPECT_GT(found, looked_up / 4);
  EXPECT_LT(found, looked_up);
}

// Each entry of both runs changed in turn under the paths remembered from
// the index as it stood: the entry deleted, its code made the looked-up
// code, one just above it or just below it, or one that shares its first
// eight bytes; each code's look-up right after must be SPEBINRY's, whichever
// of its probes the change falls on.
TEST_F(ProductLookUpModel, EachEntryChangedUnderARememberedPathIsSeen) {
  folder_.write("INVENT01.RND", std::string(60 * 256, 'I'));
  const auto code_of = [](int n) {
    std::string key = "P100" + std::to_string(1000 + n);
    key.resize(12, ' ');
    return key;
  };
  // Run A holds the odd codes 1-61 (31 entries: every search that finds
  // nothing makes the most probes), run B the multiples of four up to 40.
  std::vector<std::string> run_a, run_b;
  for (int n = 1; n <= 61; n += 2) run_a.push_back(code_of(n));
  for (int n = 4; n <= 40; n += 4) run_b.push_back(code_of(n));
  std::string pristine = test::RawRecord(16).put(1, test::le16(10)).put(3, test::le16(31)).bytes();
  for (int k = 1; k <= 200; ++k) pristine += k <= 10 ? entry(run_b[static_cast<size_t>(k - 1)], static_cast<int16_t>(k)) : std::string(16, '\0');
  for (size_t k = 0; k < run_a.size(); ++k) pristine += entry(run_a[k], static_cast<int16_t>(20 + k));
  const auto just = [](std::string key, int by) {
    key[6] = static_cast<char>(key[6] + by);
    return key;
  };
  std::vector<int> records;
  for (int r = 2; r <= 11; ++r) records.push_back(r);
  for (int r = 202; r <= 232; ++r) records.push_back(r);
  std::vector<std::string> codes = {code_of(17), code_of(33), code_of(61), code_of(12), code_of(40), code_of(20)};
  ProductProbePaths paths;
  const ProductRuns runs(kIndex, 31, 10);
  folder_.write("INDEX01.RND", pristine);
  open_files();
  for (const int record : records) {
    for (const std::string& code : codes) {
      for (int change = 0; change < 5; ++change) {
        folder_.write("INDEX01.RND", pristine);
        // Its path as it stood, or the search after a change undone.
        ASSERT_EQ(answer([&](RunsFound& r) { r = search_product_runs(files(), runs, code, &paths); }),
                  general(code, 31, 10))
            << code;
        std::string bytes = pristine;
        const size_t at = static_cast<size_t>(record - 1) * 16;
        const std::string changed = change == 1 ? code : change == 2 ? just(code, 1) : change == 3 ? just(code, -1)
                                                                                                : code.substr(0, 8) + "9999";
        if (change == 0) bytes.replace(at + 14, 2, test::le16(0));
        else bytes.replace(at, 12, changed);
        folder_.write("INDEX01.RND", bytes);
        for (const std::string& looked_up : {code, changed}) {
          const Answer by_path = answer([&](RunsFound& r) { r = search_product_runs(files(), runs, looked_up, &paths); });
          const Answer model = general(looked_up, 31, 10);
          ASSERT_EQ(by_path, model) << "record " << record << " changed (" << change << "), code \"" << code
                                    << "\" looked up as \"" << looked_up << "\": found " << by_path.found.found << "/"
                                    << model.found.found << ", position " << by_path.found.position << "/"
                                    << model.found.position << ", pointer " << by_path.found.pointer << "/"
                                    << model.found.pointer;
        }
      }
    }
  }
}

// What the paths keep of the probed entries follows every change another
// program makes, a change and its undoing included: a path made while an
// entry stood changed must not be taken once the entry stands as before,
// when the search goes the other way there. Run A holds the odd codes 1-61,
// run B 101-103; each step of a case writes a few entries over the index as
// it stood before (the first before any look-up) and looks the codes up,
// against SPEBINRY.
TEST_F(ProductLookUpModel, APathMadeWhileAnEntryStoodChangedIsNotTakenOnceItStandsAsBefore) {
  folder_.write("INVENT01.RND", std::string(60 * 256, 'I'));
  const auto code_of = [](int n) {
    std::string key = "P100" + std::to_string(1000 + n);
    key.resize(12, ' ');
    return key;
  };
  std::string pristine = test::RawRecord(16).put(1, test::le16(3)).put(3, test::le16(31)).bytes();
  for (int k = 1; k <= 200; ++k)
    pristine += k <= 3 ? entry(code_of(100 + k), static_cast<int16_t>(k)) : std::string(16, '\0');
  for (int k = 1; k <= 31; ++k) pristine += entry(code_of(2 * k - 1), static_cast<int16_t>(20 + k));
  // Run A's entry k, and the code of entry k as it stands in pristine.
  const auto record_a = [](int k) { return 201 + k; };
  struct Write {
    int record;
    std::string key;  // "" for the entry as pristine holds it
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Write>> steps;
  };
  const std::string x = code_of(45);  // entry 23, above the first probe (entry 16)
  const Case cases[] = {
      {"the code put below the first probe, the probe raised above it, then put back",
       {{{record_a(8), x}}, {{record_a(16), code_of(47)}}, {{record_a(16), ""}}, {{record_a(8), ""}}}},
      {"the same with run B's first probe, for a code of run B",
       {{{2, code_of(103)}}, {{2 + 1, code_of(150)}}, {{2 + 1, ""}}, {{2, ""}}}},
      {"the first probe made the code itself and put back", {{}, {{record_a(16), x}}, {{record_a(16), ""}}}},
      {"two probes swapped and swapped back",
       {{}, {{record_a(16), code_of(15)}, {record_a(8), code_of(31)}}, {{record_a(16), ""}, {record_a(8), ""}}}},
  };
  const std::vector<std::string> codes = {x, code_of(15), code_of(31), code_of(47), code_of(102), code_of(103),
                                          code_of(5)};
  for (const Case& c : cases) {
    folder_.write("INDEX01.RND", pristine);
    open_files();
    ProductProbePaths paths;
    const ProductRuns runs(kIndex, 31, 3);
    std::string bytes = pristine;
    for (size_t step = 0; step < c.steps.size(); ++step) {
      for (const Write& w : c.steps[step]) {
        const size_t at = static_cast<size_t>(w.record - 1) * 16;
        bytes.replace(at, 12, w.key.empty() ? pristine.substr(at, 12) : w.key);
      }
      folder_.write("INDEX01.RND", bytes);
      for (int pass = 0; pass < 2; ++pass) {  // the second by the paths the first made
        for (const std::string& code : codes) {
          const Answer by_path = answer([&](RunsFound& r) { r = search_product_runs(files(), runs, code, &paths); });
          const Answer model = general(code, 31, 3);
          ASSERT_EQ(by_path, model) << c.what << ", step " << step << ", pass " << pass << ", code \"" << code
                                    << "\": found " << by_path.found.found << "/" << model.found.found
                                    << ", position " << by_path.found.position << "/" << model.found.position;
        }
      }
    }
    files().close(kIndex);
    files().close(kInvent);
  }
}

// A product's tax code and unit factor read where the record lies answer
// as GET of the held record did, with the INVENT channel's position and
// EOF, the error and whether it is held: every factor, records at and past
// the end of a file whose last record is short, the channel left past the
// end before, another station's lock, and the file shortened, grown or
// opened with another length meanwhile.
TEST_F(ProductLookUpModel, AProductsTermsReadInPlaceAnswerAsGetOfItsRecord) {
  struct Terms {
    bool held = false;
    char tax_code = '?';
    uint64_t factor_bits = 0;
    int64_t position = 0;
    bool eof = false;
    int error = 0;
    bool operator==(const Terms&) const = default;
  };
  // The read in place at this station, GET at its twin, whose table has
  // seen all that this one has: a file shortened since a table last looked
  // reads as that table saw it.
  test::Station twin(folder_.path());
  const auto read = [&](int64_t record, bool in_place) {
    dos::FileTable& table = in_place ? files() : twin.files();
    Terms t;
    dos::Record before;
    try {
      table.get(kInvent, past_end_before_ ? 100000 : 1, before);
    } catch (const dos::Error&) {
    }
    double factor = -7;
    dos::Record buffer(3);
    try {
      if (in_place) {
        t.held = read_product_terms(table, kInvent, record, buffer, t.tax_code, factor);
      } else if (read_held_record(table, kInvent, record, buffer)) {
        const std::string_view code = invent::PRODUCT_TAX_CODE.view(buffer);
        const char tax_code = code.empty() ? ' ' : code[0];
        factor = invent::unit_factor(buffer);
        t.tax_code = tax_code;
        t.held = true;
      }
    } catch (const dos::Error& e) {
      t.error = e.number();
    }
    t.factor_bits = std::bit_cast<uint64_t>(factor);
    t.position = table.position(kInvent);
    t.eof = table.eof(kInvent);
    return t;
  };
  const double factors[] = {0, 0.5, 1, -2, std::numeric_limits<double>::quiet_NaN(), 1e-300, 3,
                            std::numeric_limits<double>::infinity()};
  const auto invent = [&](int records, int cut) {
    std::string bytes;
    for (int k = 0; k < records; ++k) {
      std::string r(256, static_cast<char>('a' + k));
      r[172] = "TENX \x01\xC9"[k % 7];
      r.replace(215, 8, test::le_double(factors[k % 8]));
      bytes += r;
    }
    bytes.resize(bytes.size() - std::min(bytes.size(), static_cast<size_t>(cut)));
    return bytes;
  };
  int held = 0, refused = 0;
  for (int round = 0; round < 40; ++round) {
    const int records = 1 + chance() % 12;
    folder_.write("INVENT01.RND", invent(records, chance() < 30 ? 1 + chance() % 200 : 0));
    const int length = chance() < 10 ? 128 : 256;
    files().open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, length);
    twin.files().open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, length);
    const bool locked = round % 8 == 3;
    if (locked) {
      other_.files().open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, 256);
      other_.files().lock(kInvent);
    }
    for (int k = 0; k < 30; ++k) {
      if (chance() < 8) {
        // Another program shortens or grows the file meanwhile.
        folder_.write("INVENT01.RND", invent(chance() % 14, chance() < 50 ? chance() % 256 : 0));
      }
      const int64_t record = chance() % 16 - 1;
      past_end_before_ = chance() < 30;
      // Either goes first: each table meets a page gone missing on its own.
      const bool in_place_first = chance() < 50;
      const Terms first = read(record, in_place_first), second = read(record, !in_place_first);
      const Terms& in_place = in_place_first ? first : second;
      const Terms& model = in_place_first ? second : first;
      ASSERT_EQ(in_place, model) << "round " << round << ", record " << record << ": held " << in_place.held << "/"
                                 << model.held << ", code " << in_place.tax_code << "/" << model.tax_code
                                 << ", at " << in_place.position << "/" << model.position << ", EOF "
                                 << in_place.eof << "/" << model.eof << ", error " << in_place.error << "/"
                                 << model.error;
      held += model.held;
      refused += model.error == dos::kPermissionDenied;
    }
    if (locked) other_.files().close(kInvent);
    files().close(kInvent);
    twin.files().close(kInvent);
  }
  EXPECT_GT(held, 200);
  EXPECT_GT(refused, 20);
}

// INVENT cut short by another program after two stations' tables saw all
// of it, down to a page or past the page of the record read: the terms
// read at one answer as GET of the held record at the other, held or not,
// the tax code, the factor, the position and EOF. A record inside what a
// table saw of the file is held, and reads as the shortened file has it.
TEST_F(ProductLookUpModel, AProductsTermsOfARecordCutOffAnswerAsGetOfIt) {
  std::string invent;
  for (int k = 0; k < 20; ++k) {  // 20 records: two pages
    std::string r(256, static_cast<char>('a' + k));
    r[172] = 'T';
    r.replace(215, 8, test::le_double(3));
    invent += r;
  }
  struct Terms {
    bool held = false;
    char tax_code = '?';
    double factor = -7;
    int64_t position = 0;
    bool eof = false;
    bool operator==(const Terms&) const = default;
  };
  for (const size_t left : {0, 1000, 4096, 4200}) {
    for (const int record : {2, 17, 20}) {
      folder_.write("INVENT01.RND", invent);
      for (test::Station* station : {&station_, &other_}) {
        station->files().open(kInvent, "INVENT01.RND", dos::FileMode::kRandom, 256);
        dos::Record seen;
        station->files().get(kInvent, 20, seen);
        station->files().get(kInvent, 1, seen);
      }
      folder_.write("INVENT01.RND", invent.substr(0, left));
      Terms in_place, model;
      dos::Record buffer(invent::kRecordLength), held(invent::kRecordLength);
      in_place.held = read_product_terms(files(), kInvent, record, buffer, in_place.tax_code, in_place.factor);
      if (read_held_record(other_.files(), kInvent, record, held)) {
        model.held = true;
        model.tax_code = invent::PRODUCT_TAX_CODE.view(held)[0];
        model.factor = invent::unit_factor(held);
      }
      for (auto [terms, station] : {std::pair{&in_place, &station_}, std::pair{&model, &other_}}) {
        terms->position = station->files().position(kInvent);
        terms->eof = station->files().eof(kInvent);
        station->files().close(kInvent);
      }
      EXPECT_EQ(in_place, model) << left << " bytes left, record " << record << ": held " << in_place.held << "/"
                                 << model.held << ", code " << int{in_place.tax_code} << "/" << int{model.tax_code}
                                 << ", at " << in_place.position << "/" << model.position << ", EOF " << in_place.eof
                                 << "/" << model.eof;
    }
  }
}

TEST(TaxOnTax, TheFlagOfTheTransactionsOwnDivisionEntry) {
  SharedBlock block;
  const auto entry = [](std::string code, std::string pc, char flag) {
    std::string e(73, ' ');
    e.replace(0, 2, code);
    e.replace(39, 2, pc);
    e[70] = flag;
    return e;
  };
  block.DIVISION_TABLE[1] = entry("01", "AA", 'N');
  block.DIVISION_TABLE[2] = entry("01", "BB", 'Y');
  block.DIVISION_TABLE[3] = entry("01", "BB", 'N');  // only the first entry counts
  block.DIVISION_TABLE[4] = entry("02", "CC", 'Y');  // past DIVISION_COUNT
  block.DIVISION_COUNT = 3;
  // The sale the block last carried says nothing of another transaction.
  block.SALE_CENTER_FLAG = "Y";
  struct Case {
    const char* division;
    const char* profit_center;
    bool tax_on_tax;
  };
  for (const Case& c : {Case{"01", "AA", false}, Case{"01", "BB", true}, Case{"02", "CC", false},
                        Case{"01", "ZZ", false}})
    EXPECT_EQ(sysparam::tax_on_tax(block, c.division, c.profit_center), c.tax_on_tax)
        << c.division << "/" << c.profit_center;
}

}  // namespace
}  // namespace orv
