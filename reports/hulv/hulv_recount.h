// The independent recount of HULV's tests: the fixture's PSBDY read as raw
// bytes at the stored offsets and worked with FNROUND alone, with nothing of
// reports/. It walks the transactions of division 01 from header to header,
// takes tax codes and unit factors from the fixture's table, and gives each
// transaction's invoice total and layaway balance and the report's totals.
// Header-only, for the tests.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "reports/hulv/hulv_test_store.h"
#include "tests/support/raw_bytes.h"
#include "shared/basic/formula.h"

namespace orv::test::hulv_recount {

using namespace raw;
inline std::string rtrim(std::string s) { return s.erase(s.find_last_not_of(' ') + 1); }
inline double r2(double v) { return FNROUND(v, 2); }

struct Invoice {
  char type = ' ';
  double total = 0;    // as printed: signed
  double balance = 0;  // type L
};
struct Recount {
  std::vector<Invoice> invoices;
  double invoiced = 0, received = 0;
};

// pick: which headers the report takes (type letter, alternate, outstanding).
template <class Pick>
Recount recount(const Raw& raw, Pick pick, const std::string& company = "") {
  Recount out;
  const auto products = hulv_product_table();
  const int last = std::min(i32(raw.rec(1), 1) + 1, raw.records());
  for (int r = 2; r <= last;) {
    const std::string h = raw.rec(r);
    if (h[0] != 'H') {
      ++r;
      continue;
    }
    const int items = std::clamp<int>(i16(h, 62), 0, std::min(999, last - r));
    const int pays = std::clamp<int>(i16(h, 64), 0, std::min(5, last - r - items));
    const int next = r + 1 + items + pays;
    const char type = h[15];
    if (at(h, 14, 2) != "01" || !pick(type, h[81] == 'Y', h[67] == 'Y', at(h, 30, 6))) {
      r = next;
      continue;
    }
    const int sign = (type == 'R' || type == 'C' || type == 'X') ? -1 : 1;
    const bool tax_on_tax = at(h, 71, 2) == "BB";  // the fixture's only flagged profit centre
    std::string city = rtrim(at(h, 58, 4));
    if (city == "Incl") city = "I";
    const double city_rate = f32(h, 54);
    // Each line's amount and how it is taxed; the taxes of the lines, each
    // less the share ratio of the reductions.
    struct Line {
      double a;
      char code, state_flag, product_line;
    };
    std::vector<Line> lines;
    double sub = 0;
    for (int k = 1; k <= items; ++k) {
      const std::string it = raw.rec(r + k);
      if (it[0] != 'B') break;
      const auto found = products.find(at(it, 2, 12));
      const char code = found == products.end() ? 'E' : found->second.first;
      const double uf = found == products.end() ? 1 : found->second.second;
      const double a = r2(f32(it, 49) * f32(it, 90) * (1 - f32(it, 61) / 100) * f64(it, 53) / uf);
      lines.push_back({a, code, it[75], it[64]});
      sub += a;
    }
    const bool state_taxed = rtrim(at(h, 46, 8)) == "E";
    const auto taxes = [&](double ratio) {
      double ctax = 0, taxable = 0, r_lines = 0;
      for (const Line& l : lines) {
        const double a = r2((1 - ratio) * l.a);
        double c = 0;
        if (l.code == 'E' || l.code == 'I') {
          if (city == "E") ctax += c = FNROUND(city_rate * a / 100, 4);
          if (city == "I") c = r2(city_rate / (city_rate + 100) * a);
        }
        if (l.state_flag == 'E') {
          const double b = a + (tax_on_tax && city != "I" ? c : 0) - (!tax_on_tax && city == "I" ? c : 0);
          taxable += b;
          if (company.substr(0, 15) == "QUILLMEREBAXTON" && l.product_line == 'R') r_lines += b;
        }
      }
      if (FNROUND(r_lines, 4) < 4) taxable -= r_lines;  // the sum in cents, not its 8-byte image
      const double stax = state_taxed ? f32(h, 20) * taxable / 100 : 0;
      return std::pair{r2(ctax), r2(stax)};
    };
    // A gift certificate or a paid-out carries no tax.
    double ctax = 0, stax = 0;
    double tendered = 0;
    for (int p = 1; p <= pays; ++p) {
      const std::string pay = raw.rec(r + items + p);
      double amount = r2(f64(pay, 19));
      if (pay[1] == '0' && type == 'C') amount = -amount;
      tendered += amount;
    }
    if (type != 'G' && type != 'X') {
      // Percentages to the cent, then held as singles; a percentage
      // restocking charge on the subtotal less the discount in cents.
      const double disc_cents = h[39] == 'Y' ? r2(f32(h, 36) * sub / 100) : r2(f32(h, 36));
      const float disc = h[39] == 'Y' ? static_cast<float>(disc_cents) : static_cast<float>(f32(h, 36));
      const float restock =
          h[44] == 'Y' ? static_cast<float>(r2((sub - disc_cents) * f32(h, 41) / 100)) : static_cast<float>(f32(h, 41));
      const double s = sub;
      const double cut = r2(disc) + r2(restock);
      sub = s - cut;
      const auto [city_before, state_before] = taxes(0);
      const auto [city_after, state_after] = std::fabs(cut) >= static_cast<double>(0.01f) ? taxes(s != 0 ? cut / s : 0) : taxes(0);
      // A tax the reduction turns negative becomes 0; one negative before
      // it stays.
      ctax = city_before >= 0 && city_after < 0 ? 0.0 : city_after;
      stax = state_before >= 0 && state_after < 0 ? 0.0 : state_after;
    }
    Invoice invoice;
    invoice.type = type;
    invoice.total = sign * (sub + ctax + stax);
    if (type == 'L') {
      invoice.balance = sub + ctax + (stax - tendered);
      if (r2(invoice.balance) == 0) invoice.balance = 0;
    }
    out.invoices.push_back(invoice);
    if (!(type == 'C' || (type == 'L' && h[67] != 'Y') || at(h, 24, 6) == "*VOID*")) {
      out.invoiced += sign * (sub + ctax + stax);
      out.received += sign * tendered;
    }
    r = next;
  }
  return out;
}

}  // namespace orv::test::hulv_recount
