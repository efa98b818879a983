// What the outside recounts of the printed and posted figures share, read
// from a store's raw bytes with nothing of the programs' code: the rounding
// of money (halves away from zero, with the system's two constants), a
// product found through its location's index by walking the entries, and
// the tax-on-tax flag of a division and profit centre from SYSPARAM's
// division records. Header-only, for the tests.
#pragma once

#include <cmath>
#include <string>
#include <utility>

#include "tests/support/raw_bytes.h"

namespace orv::test::outside {

// To p places: a value under the tiny one is 0; else SGN x FIX(|x| x 10^p +
// the half) / 10^p.
inline double rnd(double x, int p) {
  if (std::fabs(x) < 9.999999974752427E-07) return 0;
  const double scale = std::pow(10.0, p);
  const double q = std::floor(std::fabs(x) * scale + 0.5000010132789612) / scale;
  return x < 0 ? -q : q;
}

inline std::string rtrim(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
inline std::string trim(const std::string& s) {
  const size_t from = s.find_first_not_of(' ');
  return from == std::string::npos ? "" : rtrim(s.substr(from));
}

// A product's tax code and unit factor: the live entry of the code in run A
// of the index (records 202 on), else in run B (records 2 on), and the
// INVENT record it points to; the factor is the larger of the stored one
// and 1 (a stored factor that is no number is 1). Not found: "E" and 1.
inline std::pair<char, double> product_of(const std::string& index, const std::string& invent, const std::string& code) {
  using namespace raw;
  if (index.size() < 16) return {'E', 1};
  const auto entry = [&](int record) { return index.substr(static_cast<size_t>(record - 1) * 16, 16); };
  const int run_b = i16(entry(1), 1), run_a = i16(entry(1), 3);
  int pointer = 0;
  for (int k = 1; k <= run_a && pointer == 0 && static_cast<size_t>(201 + k) * 16 <= index.size(); ++k)
    if (at(entry(201 + k), 1, 12) == code && i16(entry(201 + k), 15) > 0) pointer = i16(entry(201 + k), 15);
  for (int k = 1; k <= run_b && pointer == 0 && static_cast<size_t>(1 + k) * 16 <= index.size(); ++k)
    if (at(entry(1 + k), 1, 12) == code && i16(entry(1 + k), 15) > 0) pointer = i16(entry(1 + k), 15);
  if (pointer == 0 || static_cast<size_t>(pointer) * 256 > invent.size()) return {'E', 1};
  const std::string master = invent.substr(static_cast<size_t>(pointer - 1) * 256, 256);
  const double stored = f64(master, 216);
  return {master[172], stored > 1 ? stored : 1};
}

// True when the first SYSPARAM division record (records 7 .. 6 + the count
// of record 1) of the division and profit centre has its flag (byte 71) "Y".
inline bool tax_on_tax(const std::string& sysparam, const std::string& division, const std::string& centre) {
  using namespace raw;
  if (sysparam.size() < 73) return false;
  const int count = i16(sysparam.substr(0, 73), 1);
  for (int r = 7; r <= 6 + count && static_cast<size_t>(r) * 73 <= sysparam.size(); ++r) {
    const std::string d = sysparam.substr(static_cast<size_t>(r - 1) * 73, 73);
    if (at(d, 1, 2) == division && at(d, 40, 2) == centre) return d[70] == 'Y';
  }
  return false;
}

}  // namespace orv::test::outside
