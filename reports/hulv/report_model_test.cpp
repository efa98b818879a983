// HULV's printed reports predicted by a model of their own and compared byte
// for byte with what the program sends to the printer or SCREEN.REP. The
// model reads the store's files as bytes at their offsets (PSCC's tenders,
// SYSPARAM's divisions, SYSPASWD's clerks, the product index and INVENT of
// the location, PSBDY and PSHDR) and works each picked transaction and the
// pages out with its own rounding, number texts, templates and printed lines
// (tests/support/report_model.h); nothing of reports/ or printing/ is used.
// Cases are seeded: the layaway, rental and transactions reports, every
// report type, with and without cost and margin, random stores (every
// transaction type, outstanding and settled layaways, discounts and
// restocking as percentages or amounts, taxes extra, included and exempt,
// up to seven payments of every tender with second-currency cash, charges to
// account, cash customers' details, long and empty lists, comment lines and
// numbers too wide for their columns), one cashier or all, one rep or all,
// periods of one day or more, every printer type on LPT and COM ports and
// Print to Screen, page lengths, condensed or not, countries U and C.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "printing/printer.h"
#include "reports/hulv/hulv.h"
#include "reports/hulv/hulv_test_store.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/report_model_store.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace test::model;

struct Case : Choices {
  std::string caller = "MENU0702";  // QUAM0702 layaways, RYDO0702 rentals
  int type = 4;
  bool cost = false;
  std::string country = "U";
  bool layaways() const { return caller == "QUAM0702"; }
  bool rentals() const { return caller == "RYDO0702"; }
  bool summary() const { return type == 2; }
  bool dated() const { return type == 3 || type == 5; }
};

// STR$ of v right-justified in width; a text too wide loses decimals,
// rounded, until it fits, and a whole part too wide prints whole. Without
// sign_blank the blank STR$ keeps for a positive number's sign is dropped.
std::string fitted(double v, int width, bool single, bool sign_blank) {
  const auto number = [&](double x) {
    std::string t = str_number(x, single);
    if (!sign_blank && !t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
  };
  std::string t = number(v);
  const size_t point = t.find('.');
  for (int d = point == std::string::npos ? -1 : static_cast<int>(t.size() - point) - 2;
       static_cast<int>(t.size()) > width && d >= 0; --d)
    t = number(round_to(v, d));
  return static_cast<int>(t.size()) >= width ? t : rjust(t, static_cast<size_t>(width));
}

std::string masked(const std::string& reference) {
  std::string t = trim(reference);
  for (size_t i = 0; i + 4 < t.size(); ++i) t[i] = '*';
  return t;
}

struct Model {
  Model(const Case& c_, Files f_, const SharedBlock& block_) : c(c_), f(std::move(f_)), block(block_) {}
  const Case& c;
  const Files f;
  const SharedBlock& block;
  std::vector<std::string> labels = tender_labels(f.pscc);
  Controls ctl;
  Printout out;
  int page = 0, page_line = 0;
  bool first_page = true;
  double invoiced = 0, received_total = 0;
  std::string cashier_name;  // of the typed password

  int cards() const { return static_cast<int>(labels.size()) - 7; }
  bool to_screen() const { return c.printer == 15; }
  int page_length() const { return c.page_length_printed(); }
  std::string kind() const { return c.layaways() ? "Layaway" : "Rental"; }
  std::string title_text() const {
    if (c.type == 1) return "Detailed Outstanding " + kind() + "s";
    if (c.type == 2) return "Summarized Outstanding " + kind() + "s";
    if (c.layaways()) return "Layaway Transactions Report";
    if (c.rentals()) return "Rental Transactions Report";
    return "Transactions Detail Report";
  }

  void run() {
    if (i32(record(f.psbdy, 128, 1), 1) <= 0) return;  // "No transactions to print."
    const int type = c.printer == 99 ? 16 : c.printer;
    ctl = controls_for(type, block);
    if (type == 8) out.control(job_opening(8));
    else out.text(job_opening(type));
    cashier_name = clerk_named(c.cashier);
    const int last = i32(record(f.psbdy, 128, 1), 1) + 1;
    int polls = 0;
    for (int r = 2; r <= last;) {
      // One poll for each record the walk reads; Esc stops the report where
      // it is: what was printed stays, a condensed printer is set back.
      if (++polls == c.cancel_at) {
        if (!first_page && c.wide != 0) out.text(ctl.condensed_off());
        out.text(type == 15 ? "" : job_end(type));
        return;
      }
      const std::string h = record(f.psbdy, 128, r);
      if (byte(h, 1) != 'H') {
        ++r;
        continue;
      }
      if (picked(h)) transaction(h, r);
      // The walk goes on past the items and the payments it reads (five at
      // most): a sixth and seventh payment are met as records of their own.
      // Where a record inside the items is not one, the transaction ends
      // there and that record (the next header, say) is met by the walk.
      const int items = std::min(std::clamp(i16(h, 62), 0, 999), last - r);
      int held = 0;
      while (held < items && byte(record(f.psbdy, 128, r + 1 + held), 1) == 'B') ++held;
      r += held < items ? 1 + held : 1 + items + std::min(std::clamp(i16(h, 64), 0, 5), last - r - items);
    }
    if (!first_page) end();
    if (type != 15) out.text(job_end(type));
  }

  // The name of the first clerk whose password's first six characters are
  // those of password; "" when none is.
  std::string clerk_named(const std::string& password) const {
    if (blank(password)) return "";
    const int n = i16(record(f.syspaswd, 62, 1), 1);
    for (int k = 1; k <= n; ++k) {
      const std::string r = record(f.syspaswd, 62, k + 1);
      if (unscrambled(text(r, 1, 12), "ORVS").substr(0, 6) == pad(password, 6)) return text(r, 13, 25);
    }
    return "";
  }

  bool picked(const std::string& h) const {
    if (text(h, 14, 2) != c.division) return false;
    const bool alt = byte(h, 82) == 'Y';
    if (!((c.layaways() && !alt) || (c.rentals() && alt) || c.type > 3)) return false;
    const char t = byte(h, 16);
    if (c.type <= 2 && (t != 'L' || byte(h, 68) != 'Y')) return false;
    if (c.type == 3 && t != 'C' && t != 'L' && t != 'P') return false;
    if (c.dated() && (text(h, 30, 6) < c.start || text(h, 30, 6) > c.end)) return false;
    if (!c.cashier.empty() && unscrambled(text(h, 2, 12), "ORVS").substr(0, 6) != pad(c.cashier, 6)) return false;
    return c.rep.empty() || text(h, 17, 3) == c.rep;
  }

  // ---- one transaction ----

  struct Line {
    std::string item;
    double amount = 0, cost = 0;
    char tax = 'E';  // the product's tax code
  };
  struct PayLine {
    std::string text;
    double amount = 0;
  };

  void transaction(const std::string& h, int r) {
    const char t = byte(h, 16);
    const bool alt = byte(h, 82) == 'Y', gx = t == 'G' || t == 'X';
    const int sign = t == 'R' || t == 'C' || t == 'X' ? -1 : 1;
    const std::string no = rjust(rtrim(text(h, 24, 6)), 6);
    const std::string customer = t == 'X' ? "CASH  " : text(h, 74, 6);
    const std::string cashier = !cashier_name.empty() ? cashier_name
                                                      : clerk_named(unscrambled(text(h, 2, 12), "ORVS").substr(0, 6));
    std::string label = "        ";
    switch (t) {
      case 'S': label = customer == "CASH  " ? "CashSale" : "CustSale"; break;
      case 'R': label = "Return  "; break;
      case 'P': label = alt ? "Dropoff " : "Pickup  "; break;
      case 'L': label = i32(h, 86) > 0 && c.type > 2 ? "Deposit " : alt ? "Rental  " : "Layaway "; break;
      case 'C': label = alt ? "CnclRtl " : "CnclLwy "; break;
      case 'G': label = "Gift    "; break;
      case 'X': label = "Expense "; break;
      default: break;
    }
    // The cash customer's details: a PSHDR record that names this header.
    std::string name, address1, address2, phone;
    const int details = i16(h, 69);
    if (details > 0 && details <= i16(record(f.pshdr, 128, 1), 1) + 1) {
      const std::string d = record(f.pshdr, 128, details);
      if (i32(d, 123) == r) {
        name = text(d, 16, 23), address1 = text(d, 39, 24), address2 = text(d, 63, 29), phone = text(d, 92, 14);
      }
    }
    std::string city_status = rtrim(text(h, 58, 4));
    if (city_status == "Incl") city_status = "I";
    const std::string state_status = rtrim(text(h, 46, 8));
    const double city_rate = f32(h, 54), state_rate = f32(h, 20);
    char tax_on_tax = 'N';
    const int divisions = i16(record(f.sysparam, 73, 1), 1);
    for (int k = 1; k <= divisions; ++k) {
      const std::string d = record(f.sysparam, 73, 6 + k);
      if (text(d, 1, 2) == text(h, 14, 2) && text(d, 40, 2) == text(h, 71, 2)) {
        tax_on_tax = byte(d, 71);
        break;
      }
    }
    // The counts as the file holds them: at most 999 items and 5 payments,
    // none past the last record.
    const int last = i32(record(f.psbdy, 128, 1), 1) + 1;
    const int n = std::min(std::clamp(i16(h, 62), 0, 999), std::max(0, last - r));
    const int payments = std::min(std::clamp(i16(h, 64), 0, 5), std::max(0, last - r) - n);
    std::vector<Line> items;
    double subtotal = 0, cost = 0, city_tax = 0, state_taxable = 0, restock_lines = 0;
    for (int k = 1; k <= n; ++k) {
      Line l{record(f.psbdy, 128, r + k)};
      if (byte(l.item, 1) != 'B') break;  // the lines read are the transaction's
      const std::string product = text(l.item, 2, 12);
      char tax = 'E';
      double factor = 1;
      if (!blank(product)) std::tie(tax, factor) = product_of(f, product);
      l.tax = tax;
      const double qty = f32(l.item, 49), mult = f32(l.item, 90);
      l.cost = f64(l.item, 68) * qty * mult;
      l.amount = r2(qty * mult * (1 - static_cast<double>(f32(l.item, 61)) / 100) * f64(l.item, 53) / factor);
      double ct = 0;
      if (tax == 'E' || tax == 'I') {
        if (city_status == "E") {
          ct = round_to(city_rate * l.amount / 100, 4);
          city_tax += ct;
        } else if (city_status == "I") {
          ct = r2(city_rate / (city_rate + 100) * l.amount);
        }
      }
      if (byte(l.item, 76) == 'E') {
        double b = l.amount;
        if (tax_on_tax == 'Y' && city_status != "I") b += ct;
        if (tax_on_tax != 'Y' && city_status == "I") b -= ct;
        state_taxable += b;
        if (byte(l.item, 65) == 'R' && c.company.rfind("QUILLMEREBAXTON", 0) == 0) restock_lines += b;
      }
      subtotal += l.amount;
      cost += l.cost;
      items.push_back(l);
    }
    const std::string city_text = city_status == "E" ? "Extra   " : city_status == "I" ? "Included" : "Exempt  " + city_status;
    std::string state_text = "Exempt  " + state_status;
    double state_tax = 0;
    if (state_status == "E") {
      state_text = "Extra   ";
      if (restock_lines < 4.00) state_taxable -= restock_lines;
      state_tax = state_rate * state_taxable / 100;
    }
    // Payments.
    std::vector<PayLine> pays{{"H"}};
    double tendered = 0, received = 0;
    for (int p = 1; p <= payments; ++p) {
      const std::string pay = record(f.psbdy, 128, r + n + p);
      const int code = byte(pay, 2) - '0';
      double amount = r2(f64(pay, 19));
      if (code == 0 && t == 'C') amount = -amount;
      const double element = sign * amount;
      received += element;
      tendered += amount;
      std::string ref = text(pay, 3, 16);
      if (code >= 3 && code < 3 + cards()) {
        ref = pad(masked(ref), 16);
      } else if (code == 1 && val(ref) > 0) {
        const std::string expiry = text(pay, 39, 16);
        ref = pad("( " + trim(val(expiry) < val(ref) ? expiry : ref) + (c.country == "C" ? " U.S.)" : " Cdn)"), 16);
      }
      pays.push_back({(code < static_cast<int>(labels.size()) ? labels[static_cast<size_t>(code)] : "") + " " + ref,
                      element});
    }
    if (received != 0) pays.push_back({"Total Received", received});
    // Discount and restocking, and the taxes after them.
    const double s = subtotal;
    float discount = 0, restock = 0;
    if (!gx) {
      // Percentages to the cent, then held as singles; a percentage
      // restocking charge on the subtotal less the discount in cents.
      const double discount_cents = byte(h, 40) == 'Y' ? r2(f32(h, 36) * s / 100) : r2(f32(h, 36));
      discount = byte(h, 40) == 'Y' ? static_cast<float>(discount_cents) : f32(h, 36);
      restock = byte(h, 45) == 'Y' ? static_cast<float>(r2((s - discount_cents) * f32(h, 41) / 100)) : f32(h, 41);
      const double reduction = r2(discount) + r2(restock);
      subtotal = s - reduction;
      // The taxes of the lines, each less the share ratio of the reductions.
      const auto taxes = [&](double ratio) {
        double city = 0, base = 0, r_base = 0;
        for (const Line& l : items) {
          const double a = r2((1 - ratio) * l.amount);
          double ct = 0;
          if (l.tax == 'E' || l.tax == 'I') {
            if (city_status == "E") city += ct = round_to(city_rate * a / 100, 4);
            if (city_status == "I") ct = r2(city_rate / (city_rate + 100) * a);
          }
          if (byte(l.item, 76) != 'E') continue;
          double b = a;
          if (tax_on_tax == 'Y' && city_status != "I") b += ct;
          if (tax_on_tax != 'Y' && city_status == "I") b -= ct;
          base += b;
          if (byte(l.item, 65) == 'R' && c.company.rfind("QUILLMEREBAXTON", 0) == 0) r_base += b;
        }
        if (round_to(r_base, 4) < 4.00) base -= r_base;
        return std::pair{r2(city), state_status == "E" ? r2(state_rate * base / 100) : 0.0};
      };
      const auto [city_before, state_before] = taxes(0);
      const auto [city_after, state_after] =
          std::fabs(reduction) >= static_cast<double>(0.01f) ? taxes(s != 0 ? reduction / s : 0) : taxes(0);
      // A tax the reduction turns negative becomes 0; one negative before
      // it stays.
      city_tax = city_before >= 0 && city_after < 0 ? 0.0 : city_after;
      state_tax = state_before >= 0 && state_after < 0 ? 0.0 : state_after;
    }
    // A gift certificate or a paid-out carries no tax.
    if (gx) city_tax = state_tax = 0;
    const double total = subtotal + city_tax + state_tax;
    const double charged = t == 'C' ? tendered - restock : total;
    if (r2(charged - tendered) > 0 && t != 'L' && t != 'G' && customer != "CASH  ") {
      if (pays.size() < 6) pays.resize(6);
      pays.push_back({"Charged to " + customer, sign * (charged - tendered)});
    }
    pays.resize(std::max<size_t>(pays.size(), 7));
    double balance = 0;
    if (t == 'L') {
      balance = subtotal + city_tax + (state_tax - tendered);
      if (r2(balance) == 0) balance = 0;
    }

    if (c.summary()) {
      if (first_page) first_heading();
      out.text(no);
      out.tab(12);
      out.text(date_shown(c.date_format, text(h, 30, 6)));
      out.tab(24);
      out.text(customer);
      out.tab(34);
      out.text(name);
      out.tab(68);
      out.text(phone);
      out.tab(87);
      out.text(using_("#####,###.##", r2(sign * total)));
      out.tab(104);
      out.text(using_("#####,###.##", r2(sign * tendered)));
      out.tab(121);
      out.line(using_("#####,###.##", r2(sign * balance)));
      ++page_line;
      if (page_line + 9 > page_length()) heading();
    } else {
      const int lines = (gx ? n + 10 : n == 0 ? 9 : n + 9) + (pays.size() > 7 ? 1 : 0);
      if (first_page) {
        first_heading();
      } else if (page_line + lines + 9 > page_length()) {
        heading();
      }
      page_line += lines;
      // The block.
      out.text(label + no + " " + date_shown(c.date_format, text(h, 30, 6)) + " ");
      if (t == 'X') out.line(text(h, 73, 6));
      if (t == 'G') out.line();
      for (const Line& l : items) item_line(l, sign);
      for (size_t k = items.size(); k < static_cast<size_t>(n); ++k) out.line();  // items the file does not hold
      if (!gx) {
        out.tab(107);
        out.text(std::string(11, '-'));
        if (c.cost) {
          out.tab(119);
          out.text("------- ------");
        }
      }
      out.line();
      const auto at = [&](int col, const std::string& what, const std::string& tmpl, double amount) {
        out.tab(87);
        out.text(what);
        out.tab(col);
        out.text(using_(tmpl, r2(amount)));
      };
      const auto percent = [&](const std::string& what, char is_pct, float v) {
        return is_pct == 'Y' ? what + " @" + fitted(v, 4, true, true) + "%" : what;
      };
      const auto rate = [&](const std::string& what, double v) {
        const double r4 = round_to(v, 4);
        return what + " @" + (r4 == 0 ? std::string(" 0.00") : fitted(r4, 5, false, false)) + "%";
      };
      const std::string left[8] = {"",
                                   "Cashier: " + std::string(" ") + cashier + " ",
                                   "Salesrep: " + text(h, 17, 3),
                                   "Customer: " + customer,
                                   std::string(10, ' ') + name,
                                   std::string(10, ' ') + address1,
                                   std::string(10, ' ') + address2,
                                   std::string(10, ' ') + phone};
      for (int k = 1; k <= 7; ++k) {
        out.text(left[k]);
        pay_line(pays[static_cast<size_t>(k - 1)]);
        if (t == 'L' && k == 7) at(107, "Balance Due", "########.##", balance);
        if (!gx) {
          switch (k) {
            case 1:
              at(107, c.cost ? "Sub-Totals" : " Sub-Total", "########.##", sign * s);
              if (c.cost) {
                out.text(using_("#####.## ", r2(sign * cost)));
                margin(s, cost);
              }
              break;
            case 2: at(106, percent("Discount", byte(h, 40), f32(h, 36)), "(########.##)", sign * static_cast<double>(discount)); break;
            case 3: at(106, percent("Restocking ", byte(h, 45), f32(h, 41)), "(########.##)", sign * static_cast<double>(restock)); break;
            case 4:
              at(107, rate("City Tax", city_rate), "########.## ", sign * city_tax);
              out.text(city_text);
              break;
            case 5:
              at(107, rate("StateTax", state_rate), "########.## ", sign * state_tax);
              out.text(state_text);
              break;
            case 6: at(107, "Total Invoice", "########.##", sign * total); break;
            default: break;
          }
        }
        out.line();
      }
      if (pays.size() > 7) {
        pay_line(pays[7]);
        out.line();
      }
      out.line(std::string(132, '-'));
    }
    if (!(t == 'C' || (t == 'L' && byte(h, 68) != 'Y') || no == "*VOID*")) {
      invoiced += sign * total;
      received_total += sign * tendered;
    }
  }

  void pay_line(const PayLine& p) {
    if (p.text.empty()) return;
    if (p.text == "H") {
      out.tab(61);
      out.text("PAYMENTS");
      return;
    }
    out.tab(46);
    out.text(p.text);
    out.tab(72);
    out.text(using_("########.##", r2(p.amount)));
  }

  void margin(double amount, double cost) {
    if (amount == 0) {
      out.text("N/A ");
      return;
    }
    out.text(fitted(round_to((amount - cost) / amount * 100, 1), 5, false, true) + "%");
  }

  void item_line(const Line& l, int sign) {
    out.tab(25);
    const std::string product = text(l.item, 2, 12);
    if (blank(product)) {
      out.line(pad("Comments", 13) + text(l.item, 14, 35));
      return;
    }
    const double price = f64(l.item, 53);
    const float disc = f32(l.item, 61);
    std::string t = product + " " + text(l.item, 14, 35) + " " + text(l.item, 65, 3) + " " +
                    fitted(f32(l.item, 49), 5, true, false) + " " + text(l.item, 77, 2);
    t += round_to(price, 5) == round_to(price, 2) ? using_("#####.##", price) : fitted(round_to(price, 5), 8, false, false);
    t += fitted(f32(l.item, 90), 6, true, true) + " " + fitted(disc, 4, true, true) + "% ";
    t += l.amount == 0 ? rjust("Included", 11) : disc > 99.9f ? rjust("N/C", 11) : using_("########.##", sign * l.amount);
    t += byte(l.item, 76) == 'E' ? ' ' : 'X';
    out.text(t);
    if (c.cost) {
      out.text(using_("####.## ", r2(sign * l.cost)));
      margin(l.amount, l.cost);
    }
    out.line();
  }

  // ---- pages ----

  void title(const std::string& t) { out.line(title_line(t, 132, c.wide != 0, ctl)); }
  void first_heading() {
    if (c.wide != 0) out.control(ctl.condensed_on());
    heading();
    first_page = false;
  }
  void heading() {
    out.end_page(page, page_line, page_length(), to_screen());
    out.text(rtrim(c.company));
    out.tab(125);
    out.line("Page " + using_("###", page));
    out.text(date_shown(c.date_format, block.ACCOUNTING_DATE));
    out.tab(120);
    out.line("Division: " + rjust(rtrim(c.division), 3));
    out.text("Cashier: " + (cashier_name.empty() ? std::string("All") : cashier_name));
    out.tab(120);
    out.line("Salesrep: " + (c.rep.empty() ? std::string("All") : c.rep));
    out.line();
    title(title_text());
    if (c.dated()) title(c.start == c.end ? "For " + date_long(c.start) : date_long(c.start) + " to " + date_long(c.end));
    out.line();
    if (c.summary()) {
      out.line("Invoice                Customer  " + std::string(60, ' ') + "Total            Total            Total");
      out.line(" Number      Date      Code      Name                              Telephone                 "
               " Sale          Deposit      Outstanding");
    } else {
      out.line("Trans.  Inv. #   Date   Product Code Description                        Line   Qty U/M  Price "
               "Multi Disc.      Amount    Cost Margin");
    }
    out.line(std::string(132, '-'));
    page_line = c.type == 1 || c.type == 4 ? 8 : 9;
  }
  void end() {
    const double outstanding = r2(invoiced - received_total);
    if (c.summary()) {
      out.text("Totals");
      out.tab(87);
      out.text(using_("#####,###.##", r2(invoiced)));
      out.tab(104);
      out.text(using_("#####,###.##", r2(received_total)));
      out.tab(121);
      out.line(using_("#####,###.##", outstanding));
      page_line += 1;
    } else {
      out.line("Total Invoice" + using_("  #####,###.##", r2(invoiced)));
      out.line("Total Received" + using_(" #####,###.##", r2(received_total)));
      out.line("Total Due      " + using_("#####,###.##", outstanding));
      page_line += 3;
    }
    int one = 1;
    out.end_page(one, page_line, page_length(), to_screen());
    if (c.wide != 0) out.text(ctl.condensed_off());
  }
};

class HulvReportModel : public ::testing::Test {
 protected:
  // at_ready: the report printer is an Epson on LPT1 and the printer, its
  // port, the page length and condensed are chosen with the change-printer
  // key at the "Ready" prompt.
  bool run_case(unsigned seed, bool at_ready = false) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Case c;
    static const char* const kCallers[] = {"QUAM0702", "RYDO0702", "MENU0702"};
    c.caller = kCallers[pick(3)];
    const int choice = c.caller == "MENU0702" ? 1 + pick(2) : 1 + pick(3);
    c.type = c.caller == "MENU0702" ? choice + 3 : choice;
    c.cost = c.type != 2 && pick(2) == 0;
    static const char* const kCompanies[] = {"HARBOUR HARDWARE", "A", "QUILLMEREBAXTON TOOLS",
                                             "A COMPANY NAME OF A HUNDRED AND TWENTY-FOUR CHARACTERS, WHICH IS "
                                             "LONGER THAN ANY HEADING HAS ROOM FOR BEFORE THE PAGE NUMBER."};
    draw_printer(rng, c, kCompanies);
    c.country = pick(2) == 0 ? "C" : "U";
    if (at_ready) {
      c.printer = 1 + pick(15);
      c.after_screen_report = false;
    }

    ReportRun run("HULV0702.EXE", ORV_HULV_PROGRAM);
    Generated g;
    generate(rng, g, pick(5) == 0 ? pick(3) : 10 + pick(pick(4) == 0 ? 150 : 40), 7);
    g.store.write(run.tm.files);
    draw_selection(rng, g, c, static_cast<int>(run.tm.folder.read("PSBDY.RND").size() / 128 / 3));

    SharedBlock block = run.block(rng, c, c.caller, FORM_REPORTS);
    block.COUNTRY_CODE = c.country;
    const SharedBlock started = block;
    std::string keys = ReportRun::selection_keys(g, c) + std::to_string(choice);
    if (c.dated()) keys += "{TAB}" + typed_date(c.date_format, c.start) + "{TAB}" + typed_date(c.date_format, c.end);
    if (c.type != 2) keys += c.cost ? "Y" : "N";
    if (at_ready) {
      set_form_printer(block, FORM_REPORTS, {PRN_EPSON, 1});
      block.PAGE_LENGTH = static_cast<int16_t>(3 + pick(97));
      block.WIDE_CONDENSED = static_cast<int16_t>(pick(2) == 0 ? 0 : -1);
      // F9, the printer; then, but for Print to Screen, condensed, the
      // length, a switch to the port, no test, save; the prompt again.
      const auto letter = [](int item) { return std::string(1, static_cast<char>('A' + item - 1)); };
      std::string window = "{F9}" + letter(c.printer);
      if (c.printer != PRN_SCREEN)
        window += std::string(c.wide != 0 ? "Y" : "N") + "{TAB}" + std::to_string(c.page_length) + "{ENTER}Y" +
                  letter(c.port) + (c.port >= 9 ? " " : "") + "NY";
      std::string ready = ReportRun::ready_keys(c);
      run.tm.keys.type(keys + "Y" + window + ready);
    } else {
      run.tm.keys.type(keys + "Y" + ReportRun::ready_keys(c));
    }
    Hulv hulv(run.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { hulv.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << run.tm.screen_text();

    Model m(c, run.files(c.division), started);
    m.run();
    const std::string printed = run.printed(c);
    if (printed == m.out.bytes) return true;
    ADD_FAILURE() << "seed " << seed << ": " << c.caller << " type " << c.type
                  << (c.cost ? " with" : " without") << " cost and margin, country " << c.country << ", "
                  << c.describe() << "\n" << difference(m.out.bytes, printed);
    return false;
  }
};

TEST_F(HulvReportModel, EveryReportTypePrintsWhatTheModelPrints) {
  int failures = 0;
  for (unsigned seed = 1; seed <= 150 && failures < 3; ++seed) failures += run_case(seed) ? 0 : 1;
}

// The printer, port, page length and condensed chosen at the "Ready" prompt
// are the report's.
TEST_F(HulvReportModel, APrinterChosenAtTheReadyPromptPrintsWhatTheModelPrints) {
  int failures = 0;
  for (unsigned seed = 1; seed <= 40 && failures < 3; ++seed) failures += run_case(seed, true) ? 0 : 1;
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The goldens of HULV's own tests, made from its fixture store, are what
// the model prints for the same choices.
TEST(HulvReportModelGoldens, TheGoldenReportsAreWhatTheModelPrints) {
  struct Golden {
    const char* name;
    const char* caller;
    int type;
    bool cost;
    bool condensed;
    const char* start;
    const char* end;
  };
  const Golden goldens[] = {
      {"hulv_layaway_detail_outstanding.txt", "QUAM0702", 1, true, false, "940215", "940215"},
      {"hulv_layaway_summary.txt", "QUAM0702", 2, false, false, "940215", "940215"},
      {"hulv_layaway_all.txt", "QUAM0702", 3, false, false, "940214", "940215"},
      {"hulv_rental_all.txt", "RYDO0702", 3, true, false, "940215", "940215"},
      {"hulv_transactions_all_condensed.txt", "MENU0702", 4, true, true, "940215", "940215"},
      {"hulv_transactions_selected.txt", "MENU0702", 5, false, false, "940214", "940215"},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.name);
    ReportRun run("HULV0702.EXE", ORV_HULV_PROGRAM);
    test::StoreBuilder store;
    test::hulv_test_store(store);
    store.write(run.tm.files);
    Case c;
    c.caller = g.caller, c.type = g.type, c.cost = g.cost, c.start = g.start, c.end = g.end;
    c.wide = g.condensed ? -1 : 0;
    SharedBlock block = default_short_block();
    block.ACCOUNTING_DATE = "940215";
    Model m(c, run.files("01"), block);
    m.run();
    EXPECT_EQ(test::printed_text(m.out.bytes), test::golden_text(g.name));
  }
}

}  // namespace
}  // namespace orv
