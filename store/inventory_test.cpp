#include "store/inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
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
