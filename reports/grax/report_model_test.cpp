// GRAX's printed reports predicted by a model of their own and compared byte
// for byte with what the program sends to the printer or SCREEN.REP. The
// model reads the store's files as bytes at their offsets (PSCC's tenders,
// SYSPARAM's divisions, SYSPASWD's clerks, INPRLINE, the product index and
// INVENT of the location, PSBDY) and works the scan, the X/Z sections and
// the receipts detail report out with its own rounding, templates and
// printed lines (tests/support/report_model.h); nothing of reports/ or
// printing/ is used. Cases are seeded: random stores of every transaction
// type with discounts, restocking, taxes extra and included, void invoices,
// Canadian cash, account customers paid short, 0-5 cards, several divisions
// and profit centres, one cashier or all, one rep or all, periods of one day
// or more, both sections asked or not, a float, every printer type on LPT and
// COM ports and Print to Screen, page lengths, condensed or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "printing/printer.h"
#include "reports/grax/grax.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/report_model.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace test::model;

// ---- the case -----------------------------------------------------------------------

struct Case {
  bool detail = false;
  int printer = 5, port = 1;
  std::string division = "01", cashier, rep, start = "940214", end = "940215";
  std::string subtotals = "Y", hours = "Y", float_typed;
  std::string date_format = "2", company = "HARBOUR HARDWARE";
  int page_length = 66;
  int16_t wide = 0;
  bool restock_company = false;
  std::string describe() const {
    std::ostringstream o;
    o << (detail ? "receipts detail" : "X/Z") << ", printer " << printer << " port " << port << ", division "
      << division << ", cashier '" << cashier << "', rep '" << rep << "', " << start << "-" << end
      << ", subtotals " << subtotals << ", hours " << hours << ", float '" << float_typed << "', date format "
      << date_format << ", page length " << page_length << ", wide " << wide << ", company '" << company << "'";
    return o.str();
  }
};

// ---- the model ------------------------------------------------------------------------

struct Files {
  std::string pscc, sysparam, syspaswd, inprline, index, invent, psbdy;
};

struct Tenders {
  std::vector<std::string> labels{""};  // 1..count
  int charge = 0;
  bool cdn = false;
  int count() const { return static_cast<int>(labels.size()) - 1; }
};

Tenders tender_list(const std::string& pscc) {
  Tenders t;
  const int count = static_cast<int>(std::lround(pscc.size() / 80.0));
  int next = 2;
  for (const char* line :
       {"Cash    ", "Check   ", "CC1     ", "CC2     ", "CC3     ", "CC4     ", "CC5     ", "Gift    ", "Cr.Note ",
        "Coupon  ", "Charge  "}) {
    if (std::string(line).rfind("CC", 0) == 0) {
      for (int r = next; r <= count; ++r) {
        const std::string rec = record(pscc, 80, r);
        if (!blank(text(rec, 1, 30))) {
          t.labels.push_back(text(rec, 57, 7) + " ");
          next = r + 1;
        }
      }
    } else {
      t.labels.emplace_back(line);
    }
  }
  t.charge = t.count();
  const std::string one = record(pscc, 80, 1), cash = record(pscc, 80, 15);
  t.cdn = text(one, 30, 6) != "      " && text(one, 30, 6) != text(cash, 50, 6);
  if (t.cdn) t.labels.emplace_back("Cdn Cash");
  return t;
}

// A product's tax code and unit factor by the location's index (run A from
// record 202, run B from record 2) and INVENT.
std::pair<char, double> product_of(const Files& f, const std::string& code) {
  const std::string one = record(f.index, 16, 1);
  const int run_b = i16(one, 1), run_a = i16(one, 3);
  int pointer = 0;
  for (int k = 0; k < run_a && pointer == 0; ++k) {
    const std::string e = record(f.index, 16, 202 + k);
    if (text(e, 1, 12) == code) pointer = i16(e, 15);
  }
  for (int k = 0; k < run_b && pointer == 0; ++k) {
    const std::string e = record(f.index, 16, 2 + k);
    if (text(e, 1, 12) == code) pointer = i16(e, 15);
  }
  if (pointer < 1) return {'E', 1};
  const std::string p = record(f.invent, 256, pointer);
  const double factor = f64(p, 216);
  return {byte(p, 173), factor > 1 ? factor : 1};
}

const char* const kLabels[38] = {"",           "Sales     ", "Returns   ", "Pickup Lay", "DropOfRent", "Net Sales ",
                                 "          ", "City Tax ",  "State Tax",  "TotalSales", "          ",
                                 "Layaway Deposits:",         "Initial   ", "Additional", "Cancels   ", "NetDeposit",
                                 "          ", "Rental Deposits:",          "Initial   ", "Additional", "Cancels   ",
                                 "NetDeposit", "          ", "Layaways Created:",         "SalesValue", "CanclValue",
                                 "Net Value ", "          ", "Rentals Created:",          "SalesValue", "CanclValue",
                                 "Net Value ", "          ", "Gift Cert ", "          ", "Expenses  ", "          ",
                                 ""};
const char* const kHours[25] = {"",           "12am -  1am", " 1am -  2am", " 2am -  3am", " 3am -  4am", " 4am -  5am",
                                " 5am -  6am", " 6am -  7am", " 7am -  8am", " 8am -  9am", " 9am - 10am", "10am - 11am",
                                "11am - 12pm", "12pm -  1pm", " 1pm -  2pm", " 2pm -  3pm", " 3pm -  4pm", " 4pm -  5pm",
                                " 5pm -  6pm", " 6pm -  7pm", " 7pm -  8pm", " 8pm -  9pm", " 9pm - 10pm", "10pm - 11pm",
                                "11pm - 12am"};

struct Model {
  Model(const Case& c_, const Files& f_, const SharedBlock& block_, std::string clock_)
      : c(c_), f(f_), block(block_), clock(std::move(clock_)) {}
  const Case& c;
  const Files& f;
  const SharedBlock& block;  // as the program was started with it
  std::string clock;         // hh:mm:ss
  Tenders tenders = tender_list(f.pscc);
  Controls ctl;
  Printout out;

  // Accumulators.
  double counts[38] = {}, totals[38] = {}, averages[38] = {};
  std::vector<double> tender_totals = std::vector<double>(13, 0.0);
  int hour_counts[25] = {};
  double hour_totals[25] = {};
  struct PL {
    std::string code;
    double sales = 0, returns = 0;
  };
  std::vector<PL> lines;
  int file_lines = 0;
  int voids = 0;
  double previous_layaway = 0, previous_rental = 0;
  bool hours_used = false;
  // The receipts detail page.
  int page = 0, line_count = 0;
  bool first_pending = true;

  std::string cashier_name;  // "" for all

  void tab_line(const std::string& left, int col, const std::string& right) {
    out.text(left);
    out.tab(col);
    out.line(right);
  }

  void run() {
    if (i32(record(f.psbdy, 128, 1), 1) <= 0) return;  // "No transactions to print."
    const int type = c.printer == 99 ? 16 : c.printer;
    ctl = type == 16 ? Controls{{block.CONDENSED_ON, block.CONDENSED_OFF, block.EXPANDED_ON, block.EXPANDED_OFF,
                                 block.CONDEXP_ON, block.CONDEXP_OFF, block.DOUBLE_ON, block.DOUBLE_OFF,
                                 block.PITCH12_ON, block.PITCH12_OFF}}
                     : controls_of(type);
    if (type == 8) out.control(job_opening(8));
    else out.text(job_opening(type));
    // The clerk named by the typed password.
    if (!c.cashier.empty()) {
      const int n = i16(record(f.syspaswd, 62, 1), 1);
      for (int k = 1; k <= n; ++k) {
        const std::string r = record(f.syspaswd, 62, k + 1);
        if (unscrambled(text(r, 1, 12), "ORVS").substr(0, 6) == pad(c.cashier, 6)) {
          cashier_name = text(r, 13, 25);
          break;
        }
      }
    }
    if (!c.detail && c.subtotals == "Y") {
      const int n = i16(record(f.inprline, 33, 1), 1);
      for (int k = 1; k <= n; ++k) lines.push_back({text(record(f.inprline, 33, k + 1), 1, 3)});
      std::sort(lines.begin(), lines.end(), [](const PL& a, const PL& b) { return a.code < b.code; });
      file_lines = n;
    }
    scan();
    if (c.detail) {
      if (!first_pending) detail_total();
    } else {
      derived();
      heading();
      if (c.subtotals == "Y") product_lines();
      distribution();
      if (c.hours == "Y" && hours_used) time_distribution();
      reconciliation();
      out.text(ctl.condensed_off());
    }
    out.text(type == 15 ? "" : job_end(type));
  }

  bool picked(const std::string& h) const {
    if (byte(h, 1) != 'H' || text(h, 14, 2) != c.division) return false;
    if (text(h, 30, 6) < c.start || text(h, 30, 6) > c.end) return false;
    if (!c.cashier.empty() && unscrambled(text(h, 2, 12), "ORVS").substr(0, 6) != pad(c.cashier, 6)) return false;
    return c.rep.empty() || text(h, 17, 3) == c.rep;
  }

  void add_row(int n, double amount) {
    totals[n] += amount;
    counts[n] += 1;
  }

  void scan() {
    const int last = i32(record(f.psbdy, 128, 1), 1) + 1;
    for (int r = 2; r <= last; ++r) {
      const std::string h = record(f.psbdy, 128, r);
      if (picked(h)) invoice(h, r);
    }
  }

  void invoice(const std::string& h, int r) {
    const char type = byte(h, 16);
    const bool alt = byte(h, 82) == 'Y';
    const int32_t link = i32(h, 86);
    const std::string no = rjust(rtrim(text(h, 24, 6)), 6);
    const bool is_void = no == "*VOID*";
    const std::string customer = type == 'X' ? "CASH  " : text(h, 74, 6);
    char tax_on_tax = 'N';
    const int divisions = i16(record(f.sysparam, 73, 1), 1);
    for (int k = 1; k <= divisions; ++k) {
      const std::string d = record(f.sysparam, 73, 6 + k);
      if (text(d, 1, 2) == text(h, 14, 2) && text(d, 40, 2) == text(h, 71, 2)) {
        tax_on_tax = byte(d, 71);
        break;
      }
    }
    if (!c.detail && is_void) {
      ++voids;
      return;
    }
    const char city_status = byte(h, 58), state_status = byte(h, 46);
    const double city_rate = f32(h, 54), state_rate = f32(h, 20);
    struct Line {
      std::string item;
      char tax = 'E';
      double amount = 0;
    };
    std::vector<Line> items;
    const int n = i16(h, 62), payments = i16(h, 64);
    for (int k = 1; k <= n; ++k) {
      Line l{record(f.psbdy, 128, r + k)};
      const std::string product = text(l.item, 2, 12);
      double factor = 1;
      if (!blank(product)) std::tie(l.tax, factor) = product_of(f, product);
      l.amount = r2(static_cast<double>(f32(l.item, 49)) * f32(l.item, 90) * f64(l.item, 53) *
                    (1 - static_cast<double>(f32(l.item, 61)) / 100) / factor);
      items.push_back(l);
    }
    double subtotal = 0, state_taxable = 0, city_tax = 0, restock_lines = 0;
    const auto line_rule = [&](const Line& l, double a) {
      double ct = 0;
      if (l.tax == 'E' || l.tax == 'I') {
        if (city_status == 'E') {
          ct = round_to(city_rate * a / 100, 4);
          city_tax += ct;
        } else if (city_status == 'I') {
          ct = r2(city_rate / (city_rate + 100) * a);
        }
      }
      if (byte(l.item, 76) == 'E') {
        double b = a;
        if (tax_on_tax == 'Y' && city_status != 'I') b += ct;
        if (tax_on_tax != 'Y' && city_status == 'I') b -= ct;
        state_taxable += b;
        if (byte(l.item, 65) == 'R' && c.restock_company) restock_lines += b;
      }
    };
    for (const Line& l : items) {
      line_rule(l, r2(l.amount));
      subtotal += r2(l.amount);
    }
    const float discount = byte(h, 40) == 'Y' ? static_cast<float>(r2(f32(h, 36) * subtotal / 100)) : f32(h, 36);
    const float restock =
        byte(h, 45) == 'Y' ? static_cast<float>(r2((subtotal - discount) * f32(h, 41) / 100)) : f32(h, 41);
    const float reduction = discount + restock;
    const double ratio = subtotal != 0 ? reduction / subtotal : 0;
    if (std::abs(reduction) >= 0.0099999) {
      state_taxable = city_tax = restock_lines = 0;
      for (const Line& l : items) line_rule(l, r2((1 - ratio) * r2(l.amount)));
      subtotal -= reduction;
    }
    double state_tax = 0;
    if (state_status == 'E') {
      if (restock_lines < 4.00) state_taxable -= restock_lines;
      state_tax = r2(state_rate * state_taxable / 100);
    }
    city_tax = r2(city_tax);
    const int sign = type == 'R' || type == 'C' || type == 'X' ? -1 : 1;

    std::vector<double> tenders_of(static_cast<size_t>(std::max(tenders.count(), 12)) + 1, 0.0);
    const auto add = [&](int t, double amount) {
      if (t < 1 || t > tenders.count()) return;
      tenders_of[static_cast<size_t>(t)] += amount;
      if (!is_void) tender_totals[static_cast<size_t>(t)] += amount;
    };
    double tendered = 0, applied = 0;
    for (int p = 1; p <= payments; ++p) {
      const std::string pay = record(f.psbdy, 128, r + n + p);
      const int code = byte(pay, 2) - '0';
      const double amount = r2(f64(pay, 19));
      if (code == 0) {
        applied = amount;
        continue;
      }
      double cdn = code == 1 && tenders.cdn ? val(text(pay, 39, 16)) : 0;
      if (cdn != 0) {
        const double back = val(text(pay, 55, 14));
        if (back != 0) {
          add(tenders.count(), sign * (cdn - back));
        } else {
          add(tenders.count(), sign * cdn);
          if (val(text(pay, 3, 16)) > cdn) add(1, -sign * r2(f64(pay, 31)));
        }
      } else {
        add(code, sign * amount);
      }
      tendered = r2(tendered + amount);
    }
    const double total = r2(type == 'C' ? tendered - restock : subtotal + state_tax + city_tax);
    double charge = 0;
    if (tendered + applied < total && type != 'L' && type != 'G' && customer != "CASH  " && !is_void) {
      charge = r2(sign * (total - (tendered + applied)));
      add(tenders.charge, charge);
    }
    if (c.detail) {
      detail_line(no, text(h, 30, 6), type, alt, link, tenders_of);
      return;
    }
    switch (type) {
      case 'S': add_row(1, subtotal), add_row(7, city_tax), add_row(8, state_tax); break;
      case 'R':
        add_row(alt ? 37 : 2, subtotal), add_row(7, -city_tax), add_row(8, -state_tax);
        break;
      case 'P':
        (alt ? previous_rental : previous_layaway) += applied;
        add_row(alt ? 4 : 3, subtotal), add_row(7, city_tax), add_row(8, state_tax);
        break;
      case 'L':
        if (link > 0) {
          add_row(alt ? 19 : 13, tendered);
        } else {
          add_row(alt ? 29 : 24, subtotal);
          add_row(alt ? 18 : 12, tendered);
        }
        break;
      case 'C': add_row(alt ? 30 : 25, -subtotal), add_row(alt ? 20 : 14, -tendered); break;
      case 'G': add_row(33, tendered); break;
      case 'X': add_row(35, tendered); break;
      default: break;
    }
    if (c.subtotals == "Y" && (type == 'S' || type == 'R' || type == 'P')) {
      std::stable_sort(items.begin(), items.end(),
                       [](const Line& a, const Line& b) { return text(a.item, 65, 3) < text(b.item, 65, 3); });
      size_t s = 0;
      for (const Line& l : items) {
        const std::string code = text(l.item, 65, 3);
        const double v = r2(l.amount * (1 - ratio));
        size_t j = s;
        while (j < lines.size() && lines[j].code != code) ++j;
        if (j < lines.size()) {
          double& part = type == 'R' ? lines[j].returns : lines[j].sales;
          part = r2(part) + v;
          if (static_cast<int>(j) < file_lines) s = j;
        } else {
          lines.push_back({code, type == 'R' ? 0 : v, type == 'R' ? v : 0});
        }
      }
    }
    const std::string time = text(h, 90, 8);
    if (c.hours == "Y" && !blank(time)) {
      const int slot = static_cast<int>(val(time.substr(0, 2))) + 1;
      hours_used = true;
      ++hour_counts[slot];
      // The hour's amount is the invoice's own, signed as its type: what was
      // tendered and what went on account (a credit for a return).
      hour_totals[slot] += sign * tendered + charge;
    }
  }

  void derived() {
    counts[5] = counts[1] + counts[2] + counts[3] + counts[4] + counts[37];
    totals[5] = (totals[1] + totals[3]) + ((totals[4] - totals[2]) - totals[37]);
    counts[9] = counts[5];
    totals[9] = totals[5] + totals[7] + totals[8];
    totals[15] = totals[12] + totals[13] + totals[14];
    totals[21] = totals[18] + totals[19] + totals[20];
    totals[26] = totals[24] + totals[25];
    totals[31] = totals[29] + totals[30];
    for (int k = 1; k <= 37; ++k)
      if (counts[k] != 0) averages[k] = totals[k] / counts[k];
  }

  // ---- the X/Z report ----

  void centred(const std::string& t) {
    const int col = half_even(40 - static_cast<int>(t.size()));
    out.line(std::string(static_cast<size_t>(std::max(col - 1, 0)), ' ') + t);
  }
  std::string period(bool trimmed) const {
    if (c.start == c.end) return "For " + date_long(c.start);
    (void)trimmed;
    return date_long(c.start) + " to " + date_long(c.end);
  }
  std::string division_text() const { return rjust(rtrim(c.division), 3); }
  std::string rep_text() const { return c.rep.empty() ? "All" : c.rep; }
  std::string cashier_text() const { return cashier_name.empty() ? "All" : cashier_name; }

  void heading() {
    out.control(ctl.condensed_on());
    out.text(rtrim(c.company));
    out.tab(34);
    out.line("Dv: " + division_text());
    tab_line(date_shown(c.date_format, block.ACCOUNTING_DATE) + "  " + clock, 28, "Salesrep: " + rep_text());
    out.line("Cashier: " + cashier_text());
    out.line();
    centred(period(true));
  }
  void frame(const std::string& title, const std::string& head) {
    out.line();
    centred(title);
    out.line();
    out.line(head);
    out.line(std::string(40, '-'));
  }
  void product_lines() {
    frame("Sales By Product Line", "P.L.       Sales     Returns         Net");
    double ts = 0, tr = 0;
    bool printed = false;
    for (const PL& l : lines) {
      const double s = r2(l.sales), r = r2(l.returns);
      if (s == 0 && r == 0) continue;
      out.line(using_("\\ \\   ###,###.##  ###,###.##  ###,###.##", {l.code, s, r, s - r}));
      ts += s;
      tr += r;
      printed = true;
    }
    double tn = ts - tr;
    if (totals[5] != tn) {
      ts += totals[5] - tn;
      tn += totals[5] - tn;
    }
    if (printed) {
      out.line("      ----------  ----------  ----------");
      out.line("Total" + using_(" ###,###.##  ###,###.##  ###,###.##", {r2(ts), r2(tr), r2(tn)}));
    } else {
      out.line("No sales transactions.");
    }
    out.line();
  }
  void row_line(int n) {
    out.line(std::string(kLabels[n]) + using_("######## ", counts[n]) + using_("###,###.## ", r2(averages[n])) +
             using_("###,###.##", r2(totals[n])));
  }
  void amount_row(int n) {
    if (counts[n] == 0) {
      out.line(std::string(kLabels[n]) + std::string(20, ' ') + using_("###,###.##", r2(totals[n])));
    } else {
      row_line(n);
    }
  }
  void distribution() {
    frame("Sales Distribution", "TransType   Number    Average      Total");
    bool sales = false;
    for (int n = 1; n <= 5; ++n) {
      if (counts[n] <= 0) continue;
      row_line(n);
      sales = true;
      if (n == 2 && counts[37] > 0)
        out.line("Purchases " + using_("######## ", counts[37]) + using_("###,###.## ", r2(averages[37])) +
                 using_("###,###.##", r2(totals[37])));
    }
    if (sales && totals[9] != totals[5]) {
      out.line(kLabels[6]);
      for (int n = 7; n <= 9; ++n)
        if (totals[n] != 0) row_line(n);
      out.line(kLabels[10]);
    } else if (sales) {
      out.line(kLabels[6]);
    } else {
      out.line("No sales transactions.");
      out.line();
    }
    for (const int first : {12, 18, 24, 29}) {
      const int net = first == 12 ? 15 : first == 18 ? 21 : first == 24 ? 26 : 31;
      bool any = false;
      for (int k = first; k < net; ++k) any = any || counts[k] > 0;
      if (!any) continue;
      out.line(kLabels[first - 1]);
      for (int k = first; k <= net; ++k) {
        if (k == net) {
          out.line(std::string(kLabels[k]) + std::string(20, ' ') + using_("###,###.##", r2(totals[k])));
        } else {
          amount_row(k);
        }
      }
      out.line(kLabels[net + 1]);
    }
    if (previous_layaway != 0) {
      out.line("Previous Layaway Deposits     " + using_("###,###.## ", r2(previous_layaway)));
      out.line();
    }
    if (previous_rental != 0) {
      out.line("Previous Rental Deposits      " + using_("###,###.## ", r2(previous_rental)));
      out.line();
    }
    for (const int n : {33, 35}) {
      if (counts[n] <= 0) continue;
      row_line(n);
      out.line(kLabels[n + 1]);
    }
    if (voids > 0) {
      out.line(using_("Voids     ########", static_cast<double>(voids)));
      out.line();
    }
  }
  void time_distribution() {
    frame("Time Distribution", "Hour        Number    Average      Total");
    int first = 0, last = 0;
    for (int h = 1; h <= 24; ++h)
      if (hour_counts[h] > 0) {
        if (first == 0) first = h;
        last = h;
      }
    for (int h = first; h >= 1 && h <= last; ++h) {
      std::string t = kHours[h];
      if (hour_counts[h] > 0) {
        t += using_("####### ", hour_counts[h]) + using_("###,###.## ", r2(hour_totals[h] / hour_counts[h]));
      } else {
        t += std::string(19, ' ');
      }
      out.line(t + using_("###,###.## ", r2(hour_totals[h])));
    }
    out.line();
  }
  void reconciliation() {
    frame("Receipts Reconciliation", "Receipt   Reported     Actual Short/Over");
    out.line();
    const std::string write_in = "  ________   ________";
    const double float_amount = val(c.float_typed);
    out.line("Float   " + using_("###,###.## ", r2(float_amount)) + write_in);
    double total = float_amount;
    for (int t = 1; t <= tenders.count(); ++t) {
      out.line();
      out.line(using_("\\     \\ ", {tenders.labels[static_cast<size_t>(t)]}) +
               using_("###,###.## ", r2(tender_totals[static_cast<size_t>(t)])) + write_in);
      total += tender_totals[static_cast<size_t>(t)];
    }
    out.line();
    out.line("Total" + using_("   ###,###.## ", r2(total)) + write_in);
  }

  // ---- the receipts detail report ----

  std::string tender_columns(const std::vector<double>& amounts) const {
    std::string t;
    double sum = 0;
    for (int k = 1; k <= tenders.count(); ++k) {
      t += using_("#####.## ", r2(amounts[static_cast<size_t>(k)]));
      sum += r2(amounts[static_cast<size_t>(k)]);
    }
    return t + using_("#####.##", r2(sum));
  }
  static std::string type_text(char type, bool alt, int32_t link) {
    switch (type) {
      case 'S': return "Sale    ";
      case 'R': return alt ? "Purchase" : "Return  ";
      case 'P': return "Pick up ";
      case 'L': return link > 0 ? "Deposit " : "Lay/Rent";
      case 'C': return "Cancel  ";
      case 'G': return "GiftCert";
      case 'X': return "Expense ";
      default: return "        ";
    }
  }
  int page_length() const { return block.SCREEN_REPORT != 0 || c.printer == 15 ? 32000 : c.page_length; }
  bool to_screen() const { return c.printer == 15; }
  void fill_page() {
    ++page;
    if (line_count > 0 && !to_screen()) {
      for (int l = line_count + 1; l <= page_length(); ++l) out.line();
      line_count = 0;
    }
  }
  void title(const std::string& t) {
    std::string body = t;
    int n = static_cast<int>(t.size());
    const std::string& on = c.wide != 0 ? ctl.condexp_on() : ctl.expanded_on();
    const std::string& off = c.wide != 0 ? ctl.condexp_off() : ctl.expanded_off();
    if (!on.empty()) {
      body = on + t + off;
      n *= 2;
    } else {
      body.clear();
      for (char ch : t) body += std::string(body.empty() ? "" : " ") + ch;
      n = static_cast<int>(body.size());
    }
    const int col = std::max(half_even(132 - n + 2), 1);  // (132 - n) / 2 + 1, rounded
    out.line(std::string(static_cast<size_t>(col - 1), ' ') + body);
  }
  void page_heading() {
    fill_page();
    out.text(rtrim(c.company));
    out.tab(125);
    out.line("Page " + using_("###", page));
    tab_line(date_shown(c.date_format, block.ACCOUNTING_DATE) + "  " + clock, 120, "Division: " + division_text());
    tab_line("Cashier: " + cashier_text(), 120, "Salesrep: " + rep_text());
    out.line();
    title("Receipts Detail Report");
    title(period(false));
    out.line();
    std::string head = "Inv. #   Date   Transaction  Cash";
    for (int t = 2; t <= tenders.count(); ++t) head += " " + rjust(rtrim(tenders.labels[static_cast<size_t>(t)]), 8);
    out.line(head + "    Total");
    out.line(std::string(132, '-'));
    line_count = 9;
  }
  void detail_line(const std::string& no, const std::string& date, char type, bool alt, int32_t link,
                   const std::vector<double>& amounts) {
    if (first_pending) {
      if (c.wide != 0) out.control(ctl.condensed_on());
      page_heading();
      first_pending = false;
    }
    out.line(no + " " + pad(date_shown(c.date_format, date), 8) + " " + type_text(type, alt, link) + " " +
             tender_columns(amounts));
    ++line_count;
    if (line_count + 9 > page_length()) page_heading();
  }
  void detail_total() {
    out.line();
    out.line(std::string(16, ' ') + "Total" + std::string(4, ' ') + tender_columns(tender_totals));
    line_count += 2;
    const int kept = page;
    fill_page();
    page = kept;
    if (c.wide != 0) out.text(ctl.condensed_off());
  }
};

// ---- the generated store -------------------------------------------------------------

struct Generated {
  test::StoreBuilder store;
  std::vector<std::string> divisions;  // distinct codes
  std::vector<std::string> clerks{"SMITH", "JONES", "LEE"};
  std::vector<std::string> reps{"R01", "R02"};
};

const char* const kProducts[] = {"WIDGET", "GADGET", "NON", "RENT-TUX", "BOLTS", "CANDY", "SOAP", "HAMMER"};
const char* const kLines[] = {"HW1", "HW2", "R01", "FD1", "NON", "ZZZ", "AB ", "R99"};

void generate(std::mt19937& rng, Generated& g, const Case& c, int transactions) {
  using namespace psbdy;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto chance = [&](int percent) { return pick(100) < percent; };
  test::StoreBuilder& s = g.store;
  const int cards = pick(6);
  static const char* const kCards[] = {"VISA", "MasterCard", "AMEX Card", "Discover", "Diners"};
  for (int k = 0; k < cards; ++k) s.tender(k + 1, kCards[k], "45000000" + std::to_string(k), "1101" + std::to_string(k));
  s.cash_bank("101000");
  if (chance(60)) pscc::CDN_BANK_ACCOUNT.set(s.settings(), chance(80) ? "101500" : "101000");
  g.divisions = {"01"};
  if (chance(50)) g.divisions.push_back("02");
  if (chance(20)) g.divisions.push_back("A ");
  for (const std::string& d : g.divisions) {
    s.division(d, "Store " + d, 7.0f, 8.0f, "AA", "Front counter");
    if (chance(60)) sysparam::PROFIT_CENTER_FLAG.set(s.division(d, "Store " + d + " rentals", 7, 0, "BB", "Rentals"),
                                                     chance(60) ? "Y" : "N");
  }
  for (size_t k = 0; k < g.clerks.size(); ++k) s.clerk(g.clerks[k], "Clerk number " + std::to_string(k + 1));
  for (const std::string& r : g.reps) s.rep(r, "Rep " + r);
  for (const std::string& d : g.divisions) {
    s.location(d);
    for (const char* p : kProducts) {
      if (std::string_view(p) == "HAMMER" && chance(50)) continue;  // not in the index
      dos::Record& r = s.product(p, p, kLines[pick(4)], chance(50) ? test::IndexRun::kA : test::IndexRun::kB);
      invent::PRODUCT_TAX_CODE.set(r, std::string(1, "EEINE"[pick(5)]));
      invent::UNIT_FACTOR.set(r, chance(15) ? 12.0 : chance(10) ? 0.0 : 1.0);
    }
  }
  for (const char* l : kLines)
    if (chance(50)) s.product_line(l);

  static const char kTypes[] = "SSSSRRLLPPCCGXD";
  for (int i = 0; i < transactions; ++i) {
    const char type = kTypes[pick(15)];
    std::string date = "94021" + std::to_string(3 + pick(4));
    test::Transaction& t = s.transaction(type, chance(4) ? "*VOID*" : std::to_string(1000 + i), date);
    HDR_DIVISION.set(t.header, chance(80) ? g.divisions[0] : g.divisions[static_cast<size_t>(pick(static_cast<int>(g.divisions.size())))]);
    HDR_CLERK_PASSWORD.set(t.header, scramble_password(g.clerks[static_cast<size_t>(pick(3))], kDefaultPasswordKey));
    HDR_SALESREP.set(t.header, g.reps[static_cast<size_t>(pick(2))]);
    if (chance(30)) HDR_ALTERNATE.set(t.header, "Y");
    if (type == 'L' && chance(40)) HDR_LINK.set(t.header, chance(20) ? 131072 : 2 + pick(100));
    if (chance(50)) HDR_CUSTOMER.set(t.header, "C0000" + std::to_string(1 + pick(3)));
    if (chance(40)) HDR_PROFIT_CENTER.set(t.header, "BB");
    if (chance(60)) {
      HDR_CITY_TAX_RATE.set(t.header, static_cast<float>(pick(3) * 2.5));
      HDR_CITY_TAX_STATUS.set(t.header, chance(70) ? "E" : chance(50) ? "I" : "N");
    }
    if (chance(60)) {
      HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(5 + pick(4)));
      HDR_STATE_TAX_STATUS.set(t.header, chance(80) ? "E" : "Exempt");
    }
    if (chance(20)) {
      HDR_DISCOUNT.set(t.header, static_cast<float>(chance(50) ? 5 + pick(20) : pick(2000) / 100.0));
      HDR_DISCOUNT_IS_PCT.set(t.header, chance(50) ? "Y" : "N");
    }
    if (chance(15)) {
      HDR_RESTOCK.set(t.header, static_cast<float>(chance(50) ? 10 : pick(1000) / 100.0));
      HDR_RESTOCK_IS_PCT.set(t.header, chance(50) ? "Y" : "N");
    }
    if (chance(80)) {
      char time[9];
      std::snprintf(time, sizeof time, "%02d:%02d:%02d", pick(24), pick(60), pick(60));
      HDR_TIME.set(t.header, time);
    }
    const int items = chance(5) ? 0 : chance(10) ? 8 + pick(20) : 1 + pick(4);
    for (int k = 0; k < items; ++k) {
      const char* p = chance(10) ? "NOTLISTED" : kProducts[pick(8)];
      static const float kQty[] = {1, 2, 3, 0.25f, 1.5f, 12, 1.0f / 3, -1, 0};
      dos::Record& item = t.item(p, "Item", kQty[pick(9)], pick(20000) / 100.0 + (chance(5) ? 0.005 : 0));
      ITEM_PRODUCT_LINE.set(item, kLines[pick(8)]);
      if (chance(60)) ITEM_STATE_TAX_FLAG.set(item, "E");
      if (chance(15)) ITEM_DISC_PCT.set(item, static_cast<float>(chance(20) ? 100 : pick(50)));
      if (chance(10)) ITEM_MULTIPLIER.set(item, 2.0f);
    }
    const int pays = pick(4);
    for (int p = 0; p < pays; ++p) {
      const int code = pick(100) < 10 ? 0 : std::min(1 + pick(5 + cards), 9);
      dos::Record& pay = t.payment(code, pick(30000) / 100.0);
      if (code == 1 && chance(30)) {
        PAY_REFERENCE.set(pay, std::to_string(pick(100)) + ".00");
        PAY_EXPIRY.set(pay, std::to_string(pick(80)) + ".50");
        PAY_AUTH_NO.set(pay, chance(50) ? "0" : "2.25");
        PAY_CHANGE.set(pay, pick(500) / 100.0);
      }
    }
  }
  (void)c;
}

// ---- running ---------------------------------------------------------------------------

std::string typed_date(const std::string& format, const std::string& d) {
  const std::string y = d.substr(0, 2), m = d.substr(2, 2), dd = d.substr(4, 2);
  return format == "2" ? m + dd + y : format == "3" ? dd + m + y : y + m + dd;
}

std::string shown(const std::string& bytes) { return test::printed_text(bytes); }

// The first lines that differ, with a few before them.
std::string difference(const std::string& expected, const std::string& printed) {
  const auto split = [](const std::string& t) {
    std::vector<std::string> lines;
    std::istringstream in(shown(t));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  const std::vector<std::string> e = split(expected), p = split(printed);
  size_t k = 0;
  while (k < e.size() && k < p.size() && e[k] == p[k]) ++k;
  std::ostringstream o;
  o << "first difference at line " << k + 1 << " (model " << e.size() << " lines, printed " << p.size() << ")\n";
  for (size_t i = k >= 3 ? k - 3 : 0; i < k + 4; ++i) {
    if (i < e.size()) o << "  model  : " << e[i] << "\n";
    if (i < p.size()) o << "  printed: " << p[i] << "\n";
  }
  return o.str();
}

class ReportModel : public ::testing::Test {
 protected:
  // Runs one seeded case; returns false when it differed.
  bool run_case(unsigned seed, bool detail) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Case c;
    c.detail = detail;
    static const int kPrinters[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 99};
    c.printer = kPrinters[pick(16)];
    c.port = 1 + pick(8);
    c.date_format = std::string(1, "123"[pick(3)]);
    static const char* const kCompanies[] = {"HARBOUR HARDWARE", "A", "THE VERY LONG NAME OF THE COMPANY", "QUILLMEREBAXTON TOOLS",
                                             "THE EVEN LONGER NAME OF THE COMPANY"};
    c.company = kCompanies[pick(5)];
    c.restock_company = c.company.rfind("QUILLMEREBAXTON", 0) == 0;
    c.page_length = 10 + pick(90);
    c.wide = pick(2) == 0 ? 0 : -1;

    test::TestMachine tm;
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("GRAX0702.EXE", ORV_GRAX_PROGRAM);
    test::ReleasingClock clock{dos::Date{1994, 2, 15}, 17 * 3600 + 5 * 60 + 9};
    dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};

    Generated g;
    generate(rng, g, c, pick(5) == 0 ? pick(3) : 10 + pick(pick(4) == 0 ? 150 : 40));
    g.store.write(tm.files);

    std::vector<std::string> divisions = g.divisions;
    std::sort(divisions.begin(), divisions.end());
    c.division = divisions[static_cast<size_t>(pick(static_cast<int>(divisions.size())))];
    if (pick(3) == 0) c.cashier = g.clerks[static_cast<size_t>(pick(3))];
    if (pick(3) == 0) c.rep = g.reps[static_cast<size_t>(pick(2))];
    c.start = "94021" + std::to_string(3 + pick(3));
    c.end = pick(3) == 0 ? c.start : "94021" + std::to_string(std::max(c.start.back() - '0', 4 + pick(3)));
    c.subtotals = pick(4) == 0 ? "N" : "Y";
    c.hours = pick(4) == 0 ? "N" : "Y";
    if (pick(2) == 0) c.float_typed = std::to_string(pick(500)) + (pick(2) == 0 ? ".5" : "");

    SharedBlock block = default_short_block();
    block.ACCOUNTING_DATE = "940215";
    block.COMPANY_NAME = c.company;
    block.DATE_FORMAT = c.date_format;
    block.CALLER_NAME = detail ? "PIXO0702" : "MENU0702";
    block.PAGE_LENGTH = static_cast<int16_t>(c.page_length);
    block.WIDE_CONDENSED = c.wide;
    if (c.printer == 99) {
      block.CONDENSED_ON = "<c>";
      block.CONDENSED_OFF = "</c>";
      block.EXPANDED_ON = pick(2) == 0 ? "" : "<e>";
      block.EXPANDED_OFF = "</e>";
      block.CONDEXP_ON = pick(2) == 0 ? "" : "<ce>";
      block.CONDEXP_OFF = "</ce>";
    }
    set_form_printer(block, detail ? FORM_REPORTS : FORM_POS_RECEIPTS,
                     {static_cast<int16_t>(c.printer), static_cast<int16_t>(c.port)});
    const SharedBlock started = block;

    std::string keys = divisions.size() > 1 ? c.division + "{ENTER}" : "";
    keys += c.cashier + "{ENTER}" + c.rep + "{ENTER}{TAB}" + typed_date(c.date_format, c.start) + "{TAB}" +
            typed_date(c.date_format, c.end);
    if (!detail) keys += c.subtotals + c.hours + c.float_typed + "{ENTER}";
    keys += "Y";
    if (c.printer != 15) keys += "{SPACE}";
    tm.keys.type(keys);
    Grax grax(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { grax.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();

    Files f{tm.folder.read("PSCC.RND"),     tm.folder.read("SYSPARAM.RND"), tm.folder.read("SYSPASWD.RND"),
            tm.folder.exists("INPRLINE.RND") ? tm.folder.read("INPRLINE.RND") : "",
            tm.folder.read("INDEX" + c.division + ".RND"), tm.folder.read("INVENT" + c.division + ".RND"),
            tm.folder.read("PSBDY.RND")};
    Model m(c, f, started, "17:05:09");
    m.run();
    const std::string port = c.port <= 4 ? "LPT" + std::to_string(c.port) : "COM" + std::to_string(c.port - 4);
    const std::string printed = c.printer == 15 ? tm.folder.read("SCREEN.REP") : tm.devices.bytes(port);
    if (printed == m.out.bytes) return true;
    ADD_FAILURE() << "seed " << seed << ": " << c.describe() << "\n" << difference(m.out.bytes, printed);
    return false;
  }
};

TEST_F(ReportModel, TheXZReportPrintsWhatTheModelPrints) {
  int failures = 0;
  for (unsigned seed = 1; seed <= 120 && failures < 3; ++seed) failures += run_case(seed, false) ? 0 : 1;
}

TEST_F(ReportModel, TheReceiptsDetailReportPrintsWhatTheModelPrints) {
  int failures = 0;
  for (unsigned seed = 1001; seed <= 1120 && failures < 3; ++seed) failures += run_case(seed, true) ? 0 : 1;
}

}  // namespace
}  // namespace orv
