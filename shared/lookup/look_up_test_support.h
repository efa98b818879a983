// Test support for the look-up routines: a data folder with an index of
// customer codes in two runs (or one) written entry by entry, with deleted
// and repeated entries where a test wants them, and a 350-byte customer
// master behind it; and the list of live codes the index holds, merged from
// the raw bytes, that every walk must give.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_table.h"
#include "platform/record.h"
#include "platform/temp_folder.h"
#include "shared/entry/field_test_support.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv::test {

inline constexpr int kIndexFile = 3;
inline constexpr int kMasterFile = 4;
inline constexpr int kMasterLength = 350;
// Where the customers of these tests keep a 2-character division code.
inline constexpr int kDivisionOffset = 160;

struct IndexEntry {
  std::string key;
  int16_t pointer;  // below 1: deleted
};

struct Product {
  std::string code, data, division, description;
};

struct Customer {
  std::string code, name, division = "01";
};

class LookUpTest : public FieldTest {
 protected:
  LookUpTest() : station_(folder_.path()) {
    files().open(kIndexFile, "ARINDEX.RND", dos::FileMode::kRandom, 8);
    files().open(kMasterFile, "ARCUSTS.RND", dos::FileMode::kRandom, kMasterLength);
  }
  dos::FileTable& files() { return station_.files(); }
  const std::string& folder() const { return folder_.path(); }

  // A product index of one location in run A (16-byte entries: code 12,
  // data part 2) over a 256-byte product master (code, division at 13-14,
  // description at 15-49) in place of the customer files; product k is
  // master record k + 1.
  void write_products(const std::vector<Product>& products) {
    files().close(kIndexFile);
    files().close(kMasterFile);
    files().open(kIndexFile, "INDEX01.RND", dos::FileMode::kRandom, 16);
    files().open(kMasterFile, "INVENT01.RND", dos::FileMode::kRandom, 256);
    RawRecord head(16);
    head.put(1, le16(0)).put(3, le16(static_cast<int16_t>(products.size())));
    files().put(kIndexFile, 1, head.record());
    for (size_t k = 0; k < products.size(); ++k) {
      const Product& p = products[k];
      const int16_t record = static_cast<int16_t>(k + 2);
      RawRecord entry(16);
      entry.put(1, pad(p.code, 12)).put(13, pad(p.data, 2)).put(15, le16(record));
      files().put(kIndexFile, static_cast<int>(202 + k), entry.record());
      RawRecord product(256);
      product.put(1, pad(p.code, 12)).put(13, pad(p.division, 2)).put(15, pad(p.description, 35));
      files().put(kMasterFile, record, product.record());
    }
  }

  // Customer k is master record k + 1.
  void write_customers(const std::vector<Customer>& customers) {
    for (size_t k = 0; k < customers.size(); ++k) {
      const Customer& c = customers[k];
      RawRecord r(kMasterLength);
      r.put(1, pad(c.code, 6)).put(7, pad(c.code, 6)).put(13, pad(c.name, 30)).put(kDivisionOffset + 1, pad(c.division, 2));
      files().put(kMasterFile, static_cast<int64_t>(k) + 2, r.record());
    }
  }

  void write_index(const std::vector<IndexEntry>& run_b, const std::vector<IndexEntry>& run_a) {
    RawRecord head(8);
    head.put(1, le16(static_cast<int16_t>(run_b.size()))).put(3, le16(static_cast<int16_t>(run_a.size())));
    files().put(kIndexFile, 1, head.record());
    for (size_t k = 0; k < run_b.size(); ++k) put_entry(2 + static_cast<int>(k), run_b[k]);
    for (size_t k = 0; k < run_a.size(); ++k) put_entry(202 + static_cast<int>(k), run_a[k]);
    run_a_ = run_a;
    run_b_ = run_b;
  }

  // The live codes in key order as the raw runs give them: every live entry,
  // a key live in both runs once; with a division, only the customers whose
  // division matches it ("?" any character).
  std::vector<std::string> live_codes(const std::string& division = "") {
    std::vector<std::string> codes;
    for (const auto* run : {&run_a_, &run_b_})
      for (const IndexEntry& e : *run)
        if (e.pointer >= 1 && division_matches(e.pointer, division)) codes.push_back(pad(e.key, 6));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
  }

  static std::string pad(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
  }

  // A two-run index (counts 12 and 9): run A of 12 with deletions at both ends and in the
  // middle, run B of 9 sharing two keys with run A (one of them deleted in
  // run A), a deleted key re-added live in run B.
  void write_two_runs() {
    std::vector<IndexEntry> run_a, run_b;
    std::vector<Customer> customers;
    int record = 2;
    auto live = [&](std::vector<IndexEntry>& run, const std::string& k, const std::string& division = "01") {
      customers.push_back({k, "CUSTOMER " + k, division});
      run.push_back({k, static_cast<int16_t>(record++)});
    };
    run_a.push_back({"A00000", 0});
    live(run_a, "A10000");
    live(run_a, "A20000", "02");
    live(run_a, "A30000");
    run_a.push_back({"A35000", -1});
    live(run_a, "A40000", "15");
    live(run_a, "A50000");
    live(run_a, "A60000");
    run_a.push_back({"A65000", 0});
    live(run_a, "A70000", "03");
    live(run_a, "A80000");
    run_a.push_back({"A90000", 0});
    live(run_b, "A05000");
    live(run_b, "A10000");
    live(run_b, "A35000", "02");
    live(run_b, "A45000");
    run_b.push_back({"A55000", 0});
    live(run_b, "A65000", "09");
    live(run_b, "A75000");
    live(run_b, "A85000", "14");
    live(run_b, "A95000");
    write_customers(customers);
    write_index(run_b, run_a);
  }

 private:
  bool division_matches(int16_t pointer, const std::string& division) {
    if (division.empty()) return true;
    dos::Record r;
    files().get(kMasterFile, pointer, r);
    const std::string stored = r.text(kDivisionOffset + 1, 2);
    for (size_t i = 0; i < 2; ++i)
      if (division[i] != '?' && division[i] != stored[i]) return false;
    return true;
  }
  void put_entry(int record, const IndexEntry& e) {
    RawRecord raw(8);
    raw.put(1, pad(e.key, 6)).put(7, le16(e.pointer));
    files().put(kIndexFile, record, raw.record());
  }

  dos::TempFolder folder_;
  Station station_;
  std::vector<IndexEntry> run_a_, run_b_;
};

}  // namespace orv::test
