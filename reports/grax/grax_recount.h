// The independent recount of GRAX's tests: the fixture's PSBDY read as raw
// bytes at the stored offsets and worked with FNROUND alone, with nothing of
// reports/. It knows the tender list of the fixture (Cash, Check, the two
// cards, Gift, Cr.Note, Coupon, Charge, Cdn Cash) and takes tax codes and
// unit factors from the fixture's table. Header-only, for the tests.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "reports/grax/grax_test_store.h"
#include "tests/support/raw_bytes.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"

namespace orv::test::grax_recount {

// Tender numbers count from 1, so the tender arrays have kTenders + 1 slots and slot 0 stays
// unused.
inline constexpr int kTenders = 9, kCharge = 8, kCdn = 9;

using namespace raw;
inline double r2(double v) { return FNROUND(v, 2); }

// The summary arrays are indexed by row number, 1 to 37, with slot 0 unused. A detail recount
// fills only tenders and invoice_tenders; the rest keeps its zeros.
struct Recount {
  std::array<int32_t, 38> counts{};
  std::array<double, 38> totals{};
  std::array<double, 38> averages{};
  std::array<double, kTenders + 1> tenders{};
  std::array<int32_t, 25> hour_counts{};
  std::array<double, 25> hour_totals{};
  std::map<std::string, std::pair<double, double>> lines;  // code -> sales, returns
  int32_t voids = 0;
  double previous_layaway = 0, previous_rental = 0;
  std::vector<std::array<double, kTenders + 1>> invoice_tenders;
};

struct RecountSelection {
  std::string cashier;  // "" for all
  std::string rep = "   ";
  bool detail = false;
};

inline Recount recount(const Raw& raw, const RecountSelection& sel) {
  Recount out;
  const auto products = test::grax_product_table();
  const std::string one = raw.rec(1);
  // Record 1 stores how many records follow it: a count of 40 makes 41 the last one, or an earlier
  // one if the file is shorter.
  const int last = std::min(i32(one, 1) + 1, raw.records());
  for (int r = 2; r <= last; ++r) {
    const std::string h = raw.rec(r);
    if (h[0] != 'H' || at(h, 14, 2) != "01" || at(h, 30, 6) < "940214" || at(h, 30, 6) > "940215") continue;
    if (!sel.cashier.empty() && FNUNSCR(at(h, 2, 12), kDefaultPasswordKey).substr(0, 6) != FNPAD(sel.cashier, 6)) continue;
    if (sel.rep != "   " && at(h, 17, 3) != sel.rep) continue;
    const char type = h[15];
    const bool alt = h[81] == 'Y';
    const bool is_void = at(h, 24, 6) == "*VOID*";
    // This sign applies to tenders, the charge and the hour totals; the summary rows set their own
    // signs in the switch below.
    const int sign = (type == 'R' || type == 'C' || type == 'X') ? -1 : 1;
    // A void only raises the count here, while in detail it goes on and gets its own row of
    // tenders.
    if (!sel.detail && is_void) {
      ++out.voids;
      continue;
    }
    // Items are limited first because the payments follow them. With last = 20 and r = 18, a
    // stored 5 items becomes 2 and leaves room for 0 payments, so no read passes the last record.
    const int items = std::clamp<int>(i16(h, 62), 0, last - r);
    const int pays = std::clamp<int>(i16(h, 64), 0, std::min(5, last - r - items));
    const bool tax_on_tax = at(h, 71, 2) == "BB";  // the fixture's only flagged profit centre
    const char city = h[57];
    const double city_rate = f32(h, 54);
    struct L { double amount; char code; char state; std::string pl; };
    std::vector<L> lines;
    for (int k = 1; k <= items; ++k) {
      const std::string it = raw.rec(r + k);
      if (it[0] != 'B') break;
      auto found = products.find(at(it, 2, 12));
      const char code = found == products.end() ? 'E' : found->second.first;
      const double uf = found == products.end() ? 1 : found->second.second;
      const double amount = r2(f32(it, 49) * f32(it, 90) * f64(it, 53) * (1 - f32(it, 61) / 100) / uf);
      lines.push_back({amount, code, it[75], at(it, 65, 3)});
    }
    // Works out the state tax base and the city tax, the latter still unrounded, over all lines.
    // With reduced set, each line is first cut by ratio and rounded to cents.
    const auto taxes = [&](double ratio, bool reduced, double& sub) {
      double taxable = 0, ctax = 0;
      sub = 0;
      for (const L& l : lines) {
        const double a = reduced ? r2((1 - ratio) * l.amount) : l.amount;
        double c = 0;
        if (l.code == 'E' || l.code == 'I') {
          if (city == 'E') ctax += c = FNROUND(city_rate * a / 100, 4);
          // The tax is already inside the price: at a rate of 7, a line of 107.00 holds 7.00. It
          // never enters ctax and matters only for the state base.
          if (city == 'I') c = r2(city_rate / (city_rate + 100) * a);
        }
        // City tax on top joins the base only under tax on tax; included city tax leaves it only
        // without. The 107.00 line thus gives 107.00 or 100.00.
        if (l.state == 'E') taxable += a + (tax_on_tax && city != 'I' ? c : 0) - (!tax_on_tax && city == 'I' ? c : 0);
        sub += a;
      }
      return std::pair{taxable, ctax};
    };
    double subtotal = 0, unused = 0;
    // The first pass runs at full price, since percentage discounts and restocking need the
    // subtotal before the ratio can be known.
    auto [taxable, ctax] = taxes(0, false, subtotal);
    // A percentage restocking charge on the subtotal less the discount in cents.
    const double disc_cents = h[39] == 'Y' ? r2(f32(h, 36) * subtotal / 100) : r2(f32(h, 36));
    const float disc = h[39] == 'Y' ? static_cast<float>(disc_cents) : static_cast<float>(f32(h, 36));
    const float restock =
        h[44] == 'Y' ? static_cast<float>(r2((subtotal - disc_cents) * f32(h, 41) / 100)) : static_cast<float>(f32(h, 41));
    const float reduction = disc + restock;
    const double ratio = subtotal == 0 ? 0 : reduction / subtotal;
    if (std::fabs(reduction) >= 0.01f) {  // a cent as a 4-byte real
      // The second pass redoes only the taxes. Its sum of rounded lines is dropped because it can
      // drift: three lines of 1.00 less 0.50 give 3 x 0.83 = 2.49, while the subtotal must be
      // 2.50.
      std::tie(taxable, ctax) = taxes(ratio, true, unused);
      subtotal -= reduction;
    }
    const double stax = h[45] == 'E' ? r2(f32(h, 20) * taxable / 100) : 0;
    ctax = r2(ctax);
    std::array<double, kTenders + 1> inv{};
    // A void's amounts stay in its own row and are kept out of the overall tenders.
    const auto tender = [&](int t, double v) {
      if (t < 1 || t > kTenders) return;
      inv[static_cast<size_t>(t)] += v;
      if (!is_void) out.tenders[static_cast<size_t>(t)] += v;
    };
    double tendered = 0, applied = 0;
    for (int p = 1; p <= pays; ++p) {
      const std::string pay = raw.rec(r + items + p);
      const int code = pay[1] >= '0' && pay[1] <= '9' ? pay[1] - '0' : 0;
      const double amount = r2(f64(pay, 19));
      // Code 0, also used when the byte is no digit, is a deposit applied: it helps to cover the
      // total but is no tender and is not in tendered.
      if (code == 0) {
        applied = amount;
        continue;
      }
      const double f = code == 1 ? basic_val(at(pay, 39, 16)) : 0, f2 = basic_val(at(pay, 55, 14));
      // Two amounts give the net for Cdn Cash: 20 and 5 count as 15. With the first alone, Cdn
      // Cash gets it whole and the amount at offset 31 may come out of Cash.
      if (f != 0 && f2 != 0) {
        tender(kCdn, sign * (f - f2));
      } else if (f != 0) {
        tender(kCdn, sign * f);
        if (basic_val(at(pay, 3, 16)) > f) tender(1, -sign * r2(f64(pay, 31)));
      } else {
        tender(code, sign * amount);
      }
      tendered = r2(tendered + amount);
    }
    const double total = r2(type == 'C' ? tendered - restock : subtotal + stax + ctax);
    const std::string customer = type == 'X' ? "CASH  " : at(h, 74, 6);
    double charge = 0;
    // What payments and deposit leave open goes to Charge: a total of 50.00 with 20.00 tendered
    // and 10.00 applied charges 20.00, or -20.00 on a return.
    if (tendered + applied < total && type != 'L' && type != 'G' && customer != "CASH  " && !is_void)
      tender(kCharge, charge = r2(sign * (total - (tendered + applied))));
    if (sel.detail) {
      out.invoice_tenders.push_back(inv);
      continue;
    }
    // The count rises even for a zero amount, so an invoice without tax still weighs in the tax
    // averages.
    const auto add = [&](int n, double v) { out.totals[static_cast<size_t>(n)] += v, ++out.counts[static_cast<size_t>(n)]; };
    const bool linked = i32(h, 86) > 0;
    switch (type) {
      case 'S': add(1, subtotal), add(7, ctax), add(8, stax); break;
      case 'R': add(alt ? 37 : 2, subtotal), add(7, -ctax), add(8, -stax); break;
      case 'P':
        (alt ? out.previous_rental : out.previous_layaway) += applied;
        add(alt ? 4 : 3, subtotal), add(7, ctax), add(8, stax);
        break;
      case 'L':
        // A linked deposit is an additional one and adds no sales value; an unlinked one is the
        // initial deposit and records the value too.
        if (linked) add(alt ? 19 : 13, tendered);
        else add(alt ? 29 : 24, subtotal), add(alt ? 18 : 12, tendered);
        break;
      case 'C': add(alt ? 30 : 25, -subtotal), add(alt ? 20 : 14, -tendered); break;
      case 'G': add(33, tendered); break;
      case 'X': add(35, tendered); break;
      default: break;
    }
    // The invoice's reduction is spread over its product lines by ratio. Returns are kept as
    // positive amounts in the second figure.
    if (type == 'S' || type == 'R' || type == 'P')
      for (const L& l : lines) (type == 'R' ? out.lines[l.pl].second : out.lines[l.pl].first) += r2(l.amount * (1 - ratio));
    const std::string time = at(h, 90, 8);
    if (time != "        ") {
      const double hour = basic_val(time.substr(0, 2));
      if (hour >= 0 && hour <= 23) {
        // Slots are one past the hour, so 14:05 counts in slot 15. The charge already carries its
        // sign and must not be multiplied again.
        ++out.hour_counts[static_cast<size_t>(hour) + 1];
        out.hour_totals[static_cast<size_t>(hour) + 1] += sign * tendered + charge;
      }
    }
  }
  auto& c = out.counts;
  auto& t = out.totals;
  c[5] = c[1] + c[2] + c[3] + c[4] + c[37];
  // Rows 2 and 37 hold positive amounts and are subtracted, though their counts are added. Cancels
  // are stored negative, so the sums below simply add them.
  t[5] = t[1] + t[3] + t[4] - t[2] - t[37];
  c[9] = c[5];
  t[9] = t[5] + t[7] + t[8];
  t[15] = t[12] + t[13] + t[14];
  t[21] = t[18] + t[19] + t[20];
  t[26] = t[24] + t[25];
  t[31] = t[29] + t[30];
  // Averages come after the derived rows so that 5 and 9 get theirs; a row with no count keeps 0
  // instead of dividing by zero.
  for (int n = 1; n <= 37; ++n)
    if (c[static_cast<size_t>(n)] != 0) out.averages[static_cast<size_t>(n)] = t[static_cast<size_t>(n)] / c[static_cast<size_t>(n)];
  return out;
}

}  // namespace orv::test::grax_recount
