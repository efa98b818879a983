// A large customer file for the look-up tests and benchmarks: n customers
// in ARCUSTS (350-byte records, customer k at record k + 1) with names,
// addresses and phone numbers drawn from small word lists, and their ARINDEX
// entries in both runs: every 100th customer in run B (at most 200), the
// others in run A, some deleted, some live in both runs, some deleted in run
// A and added again in run B. Header-only; written through a file table.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_table.h"
#include "platform/record.h"

namespace orv::test {

struct GeneratedCustomer {
  std::string code, name, address, postal_code, phone;
  bool live = true;
};

inline std::string generated_code(int k) {
  std::string digits = std::to_string(k * 3);
  return std::string(6 - std::min<size_t>(6, digits.size()), '0') + digits;
}

// Writes the files into the open file numbers and returns every customer,
// live or not, in code order.
inline std::vector<GeneratedCustomer> write_generated_customers(dos::FileTable& files, int index_file,
                                                                int master_file, int n) {
  static const char* const kSurnames[] = {"SMITH", "SMYTH", "JONES", "BROWN", "SMOTH", "TREMBLAY", "WONG"};
  static const char* const kFirst[] = {"ANNE", "JOHN", "MARIE", "PAUL", "LUC"};
  static const char* const kStreets[] = {"MAIN ST", "OAK AVE", "ELM RD", "MAIN"};
  static const char* const kAreas[] = {"416", "905", "519", "613"};
  std::vector<GeneratedCustomer> customers;
  std::vector<std::pair<std::string, int16_t>> run_a, run_b;
  for (int k = 1; k <= n; ++k) {
    GeneratedCustomer c;
    c.code = generated_code(k);
    c.name = std::string(kSurnames[k % 7]) + " " + kFirst[k % 5];
    const int number = (k * 37) % 1200;
    c.address = (k % 6 == 0 ? std::string() : std::to_string(number) + " ") + kStreets[(k / 3) % 4];
    static const char* const kPostal[] = {"M4B 1B3", "L5N 2X1", "K1A 0B1", "1AB 2C3", "N2L 3G1"};
    c.postal_code = kPostal[(k / 5) % 5];
    c.phone = std::string("(") + kAreas[(k / 2) % 4] + ") 555-" + std::to_string(1000 + k % 9000);
    const int16_t record = static_cast<int16_t>(k + 1);
    const bool deleted = k % 29 == 0;
    if (k % 100 == 50) {
      // Run B: also live in run A every third time, deleted in run A and
      // added again in run B every third time.
      run_b.push_back({c.code, deleted ? int16_t{0} : record});
      if (k % 300 == 50) run_a.push_back({c.code, record});
      if (k % 300 == 150) run_a.push_back({c.code, 0});
    } else {
      run_a.push_back({c.code, deleted ? int16_t{0} : record});
    }
    c.live = !deleted || k % 300 == 50;
    dos::Record r(350);
    r.set_text(1, 350, "");
    r.set_text(1, 6, c.code);
    r.set_text(7, 6, c.code);
    r.set_text(13, 30, c.name);
    r.set_text(43, 30, c.address);
    r.set_text(133, 14, c.postal_code);
    r.set_text(147, 14, c.phone);
    files.put(master_file, record, r);
    customers.push_back(std::move(c));
  }
  auto put_entry = [&](int64_t at, const std::pair<std::string, int16_t>& e) {
    dos::Record r(8);
    r.set_text(1, 6, e.first);
    r.set_i16(7, e.second);
    files.put(index_file, at, r);
  };
  dos::Record head(8);
  head.set_text(1, 8, "");
  head.set_i16(1, static_cast<int16_t>(run_b.size()));
  head.set_i16(3, static_cast<int16_t>(run_a.size()));
  files.put(index_file, 1, head);
  for (size_t i = 0; i < run_b.size(); ++i) put_entry(2 + static_cast<int64_t>(i), run_b[i]);
  for (size_t i = 0; i < run_a.size(); ++i) put_entry(202 + static_cast<int64_t>(i), run_a[i]);
  return customers;
}

}  // namespace orv::test
