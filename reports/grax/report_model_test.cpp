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
#include "reports/grax/grax_test_store.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/releasing_clock.h"
#include "tests/support/report_model_store.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace test::model;

// ---- the case -----------------------------------------------------------------------

struct Case : Choices {
  // Chooses between the two reports: false is the X/Z report, whose sections are printed after the
  // scan from the accumulators; true is the receipts detail report, which prints a line as soon as
  // an invoice has been worked out.
  bool detail = false;
  // The answers as typed at the form, "Y" or "N" for the two sections, and the float as text,
  // which may be empty. The receipts detail report does not ask for them.
  std::string subtotals = "Y", hours = "Y", float_typed;
  // Turns on the rule in invoice() that takes lines whose product line begins with R out of the
  // state tax base when together they come to less than 4.00.
  bool restock_company = false;
};

// ---- the model ------------------------------------------------------------------------

struct Tenders {
  // Entry 0 is a filler, so that a payment's tender code can be used as the index directly.
  std::vector<std::string> labels{""};  // 1..count
  // Index of the "Charge" column, which takes what an account customer leaves unpaid. It moves
  // with the number of cards: 6 with no cards, 8 with two.
  int charge = 0;
  // When set, "Cdn Cash" is the last label, so count() is its index.
  bool cdn = false;
  int count() const { return static_cast<int>(labels.size()) - 1; }
};

// Builds the receipt columns in the order of the tender codes: cash, cheque, the cards named in
// PSCC, then the fixed ones. A card record with a blank name gets no column, so later cards close
// up: names in records 2 and 4 but not 3 give codes 3 and 4.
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
          // Seven characters and a space give the same width of 8 as the fixed labels.
          t.labels.push_back(text(rec, 57, 7) + " ");
          next = r + 1;
        }
      }
    } else {
      t.labels.emplace_back(line);
    }
  }
  // Has to be read before "Cdn Cash" is appended, while "Charge" is still the last label.
  t.charge = t.count();
  const std::string one = record(pscc, 80, 1), cash = record(pscc, 80, 15);
  // Canadian cash gets its own column only if record 1 names an account for it and that account
  // differs from the one in record 15. Otherwise such payments are counted as plain cash.
  t.cdn = text(one, 30, 6) != "      " && text(one, 30, 6) != text(cash, 50, 6);
  if (t.cdn) t.labels.emplace_back("Cdn Cash");
  return t;
}

// Indexed by the same row numbers as counts, totals and averages, with the headings and blank
// separator lines of the report in between. A block can therefore be printed by arithmetic on its
// first row: rows 12-14 have their heading at 11, their net at 15 and a blank line at 16. Row 37,
// the purchases, has no label here because distribution() writes its own.
const char* const kLabels[38] = {"",           "Sales     ", "Returns   ", "Pickup Lay", "DropOfRent", "Net Sales ",
                                 "          ", "City Tax ",  "State Tax",  "TotalSales", "          ",
                                 "Layaway Deposits:",         "Initial   ", "Additional", "Cancels   ", "NetDeposit",
                                 "          ", "Rental Deposits:",          "Initial   ", "Additional", "Cancels   ",
                                 "NetDeposit", "          ", "Layaways Created:",         "SalesValue", "CanclValue",
                                 "Net Value ", "          ", "Rentals Created:",          "SalesValue", "CanclValue",
                                 "Net Value ", "          ", "Gift Cert ", "          ", "Expenses  ", "          ",
                                 ""};
// Indexed by hour + 1, so 09:15 falls in slot 10, " 9am - 10am".
const char* const kHours[25] = {"",           "12am -  1am", " 1am -  2am", " 2am -  3am", " 3am -  4am", " 4am -  5am",
                                " 5am -  6am", " 6am -  7am", " 7am -  8am", " 8am -  9am", " 9am - 10am", "10am - 11am",
                                "11am - 12pm", "12pm -  1pm", " 1pm -  2pm", " 2pm -  3pm", " 3pm -  4pm", " 4pm -  5pm",
                                " 5pm -  6pm", " 6pm -  7pm", " 7pm -  8pm", " 8pm -  9pm", " 9pm - 10pm", "10pm - 11pm",
                                "11pm - 12am"};

// Works in two stages. scan() passes the picked invoices to invoice(), which either prints a
// detail line at once or adds to the accumulators; for the X/Z report derived() then fills the net
// rows and the sections are printed from them. A Model serves one run(), since nothing resets the
// accumulators. The case and the block are held by reference, so the caller must keep both alive
// until run() is over.
struct Model {
  Model(const Case& c_, Files f_, const SharedBlock& block_, std::string clock_)
      : c(c_), f(std::move(f_)), block(block_), clock(std::move(clock_)) {}
  const Case& c;
  const Files f;
  const SharedBlock& block;  // as the program was started with it
  std::string clock;         // hh:mm:ss
  // Must stay declared after f: members are initialised in the order of declaration, and this one
  // reads f.pscc.
  Tenders tenders = tender_list(f.pscc);
  Controls ctl;
  Printout out;

  // Accumulators.
  double counts[38] = {}, totals[38] = {}, averages[38] = {};
  // Thirteen places cover the unused 0, eleven tenders with five cards, and Canadian cash. Void
  // invoices are left out of these sums.
  std::vector<double> tender_totals = std::vector<double>(13, 0.0);
  int hour_counts[25] = {};
  double hour_totals[25] = {};
  struct PL {
    std::string code;
    double sales = 0, returns = 0;
  };
  // First the lines of INPRLINE in order of code, then those met on invoices but not in the file,
  // in the order they turn up.
  std::vector<PL> lines;
  // How many entries at the front of lines came from INPRLINE and are sorted. invoice() relies on
  // this border when it shortens its search.
  int file_lines = 0;
  int voids = 0;
  // Deposits applied on pick-ups and drop-offs. They were received earlier, so they are shown
  // apart and do not enter the net deposit rows.
  double previous_layaway = 0, previous_rental = 0;
  // Set by the first invoice with a usable time; without one the time section is left out even
  // when it was asked for.
  bool hours_used = false;
  // The receipts detail page.
  int page = 0, line_count = 0;
  // True until the first detail line is printed. Because the heading waits for that line, a
  // selection with no invoices prints no heading, no total and no condensed codes.
  bool first_pending = true;

  std::string cashier_name;  // "" for all

  void tab_line(const std::string& left, int col, const std::string& right) {
    out.text(left);
    out.tab(col);
    out.line(right);
  }

  // Follows the program from the start of the print job to its end. Control leaves early only for
  // an empty PSBDY, before a single byte is sent; after Esc the closing codes of the job are still
  // sent.
  void run() {
    if (i32(record(f.psbdy, 128, 1), 1) <= 0) return;  // "No transactions to print."
    const int type = c.printer == 99 ? 16 : c.printer;
    ctl = controls_for(type, block);
    if (type == 8) out.control(job_opening(8));
    else out.text(job_opening(type));
    // The clerk named by the typed password.
    if (!c.cashier.empty()) {
      // Record 1 holds the number of clerks and the clerks start at record 2, hence k + 1 below.
      // Only the first six characters are compared, and the first match wins.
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
      // Sorted because invoice() walks this list alongside the invoice's items, which it sorts by
      // the same code.
      std::sort(lines.begin(), lines.end(), [](const PL& a, const PL& b) { return a.code < b.code; });
      file_lines = n;
    }
    // For the X/Z report nothing but the job opening has been printed at this point, so an Esc
    // leaves just the opening and the end of the job.
    if (!scan()) {
      // Esc: what was printed stays, and a condensed printer is set back.
      if (c.detail && !first_pending && c.wide != 0) out.text(ctl.condensed_off());
    } else if (c.detail) {
      if (!first_pending) detail_total();
    } else {
      // Has to come before the sections, which print the net rows and averages it fills in.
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

  // Only header records, marked H, can pass, so the item and payment records that scan() also
  // walks over fall out here. Dates are yymmdd text, which compares in date order within a
  // century: "940214" is before "940215". An empty cashier or rep in the case means no
  // restriction.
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

  // False when Esc stopped it.
  bool scan() {
    // Record 1 holds the count, so the transactions run from record 2 to count + 1: a count of 5
    // means records 2 to 6.
    const int last = i32(record(f.psbdy, 128, 1), 1) + 1;
    for (int r = 2; r <= last; ++r) {
      // The Esc point counts records and not invoices: 3 stops before record 4 is looked at,
      // whatever kind of record it is.
      if (r - 1 == c.cancel_at) return false;
      const std::string h = record(f.psbdy, 128, r);
      if (picked(h)) invoice(h, r);
    }
    return true;
  }

  // Recomputes one invoice from its header at record r, the n items after it and the payments
  // after those. The order matters: the line amounts give the subtotal, the subtotal gives
  // discount and restocking, these change the tax bases, and only the resulting total shows
  // whether something went on account. The result goes to one detail line or to the X/Z
  // accumulators.
  void invoice(const std::string& h, int r) {
    const char type = byte(h, 16);
    const bool alt = byte(h, 82) == 'Y';
    // Read as 32 bits: a link such as 131072, whose low 16 bits are 0, must still count as a link.
    const int32_t link = i32(h, 86);
    const std::string no = rjust(rtrim(text(h, 24, 6)), 6);
    const bool is_void = no == "*VOID*";
    // An expense is treated as a cash customer's, so it cannot leave an amount on account.
    const std::string customer = type == 'X' ? "CASH  " : text(h, 74, 6);
    char tax_on_tax = 'N';
    // Divisions start at record 7 of SYSPARAM. A header must match on both the division and the
    // profit centre; if no record does, tax on tax stays off.
    const int divisions = i16(record(f.sysparam, 73, 1), 1);
    for (int k = 1; k <= divisions; ++k) {
      const std::string d = record(f.sysparam, 73, 6 + k);
      if (text(d, 1, 2) == text(h, 14, 2) && text(d, 40, 2) == text(h, 71, 2)) {
        tax_on_tax = byte(d, 71);
        break;
      }
    }
    // The X/Z report only counts a void. The detail report goes on and prints its line, but add()
    // keeps the amounts out of the totals.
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
    // The counts as the file holds them: at most 999 items and 5 payments,
    // none past the last record; the lines are those read before a record
    // that is not one ("Assert failure").
    const int last = i32(record(f.psbdy, 128, 1), 1) + 1;
    const int n = std::min(std::clamp(i16(h, 62), 0, 999), std::max(0, last - r));
    // Items have first claim on the records that are left. With the header in record 8 and the
    // last record 10, a header claiming 3 items and 1 payment gets 2 items and no payment.
    const int payments = std::min(std::clamp(i16(h, 64), 0, 5), std::max(0, last - r) - n);
    for (int k = 1; k <= n; ++k) {
      Line l{record(f.psbdy, 128, r + k)};
      // Ends the items but leaves n as it was, so the payments are still looked for after the n
      // records the header claims.
      if (byte(l.item, 1) != 'B') break;
      const std::string product = text(l.item, 2, 12);
      double factor = 1;
      // A line with a blank product code is not looked up and keeps tax code E and factor 1.
      if (!blank(product)) std::tie(l.tax, factor) = product_of(f, product);
      // The first factor is widened so that the whole product is worked out in double and not in
      // single precision. The unit factor turns a price per pack into one per piece: 24 x 1 x 3.00
      // with no discount and a factor of 12 gives 6.00.
      l.amount = r2(static_cast<double>(f32(l.item, 49)) * f32(l.item, 90) * f64(l.item, 53) *
                    (1 - static_cast<double>(f32(l.item, 61)) / 100) / factor);
      items.push_back(l);
    }
    double subtotal = 0, state_taxable = 0, city_tax = 0, restock_lines = 0;
    // Adds one line's share, for the amount a, to the tax sums. It is a lambda because it may run
    // twice over the lines: first on the full amounts, then on the amounts after discount and
    // restocking.
    const auto line_rule = [&](const Line& l, double a) {
      double ct = 0;
      if (l.tax == 'E' || l.tax == 'I') {
        if (city_status == 'E') {
          // Kept to four decimals and rounded to cents only after the last line. At 5 % four lines
          // of 0.25 give 4 x 0.0125 = 0.05, where rounding them singly would give 0.04.
          ct = round_to(city_rate * a / 100, 4);
          city_tax += ct;
        } else if (city_status == 'I') {
          // An included tax is worked back out of the amount: at 5 % a line of 42.00 contains
          // 2.00. It is not added to city_tax, as the customer already pays it in the price.
          ct = r2(city_rate / (city_rate + 100) * a);
        }
      }
      if (byte(l.item, 76) == 'E') {
        double b = a;
        // The state tax base depends on tax on tax. When it is on, an extra city tax is added to
        // the base and an included one is left in; when it is off, an included one is taken out,
        // so the 42.00 above is taxed on 40.00.
        if (tax_on_tax == 'Y' && city_status != 'I') b += ct;
        if (tax_on_tax != 'Y' && city_status == 'I') b -= ct;
        state_taxable += b;
        if (byte(l.item, 65) == 'R' && c.restock_company) restock_lines += b;
      }
    };
    // First pass, on the full amounts. Its tax sums stand only if there is no discount or
    // restocking charge.
    for (const Line& l : items) {
      line_rule(l, r2(l.amount));
      subtotal += r2(l.amount);
    }
    // A percentage restocking charge on the subtotal less the discount in cents.
    const double discount_cents = byte(h, 40) == 'Y' ? r2(f32(h, 36) * subtotal / 100) : r2(f32(h, 36));
    const float discount = byte(h, 40) == 'Y' ? static_cast<float>(discount_cents) : f32(h, 36);
    // With a subtotal of 200.00, 10 % off and 10 % restocking, the charge is 10 % of 180.00, or
    // 18.00. Discount and charge are both held in single precision, and that decides the
    // comparison with one cent below.
    const float restock =
        byte(h, 45) == 'Y' ? static_cast<float>(r2((subtotal - discount_cents) * f32(h, 41) / 100)) : f32(h, 41);
    const float reduction = discount + restock;
    // The part of the subtotal taken off, spread evenly over the lines. A zero subtotal would
    // divide by zero, so it gives 0.
    const double ratio = subtotal != 0 ? reduction / subtotal : 0;
    // The limit is a little under 0.01 because 0.01 in single precision is slightly less than 0.01
    // in double; a reduction of exactly one cent must still count.
    if (std::abs(reduction) >= 0.0099999) {
      // The sums of the first pass are dropped and taken again from the reduced lines. With 10.00
      // off 100.00 the ratio is 0.1, and a line of 60.00 is taxed as 54.00.
      state_taxable = city_tax = restock_lines = 0;
      for (const Line& l : items) line_rule(l, r2((1 - ratio) * r2(l.amount)));
      subtotal -= reduction;
    }
    double state_tax = 0;
    if (state_status == 'E') {
      // The lines beginning with R leave the base together or not at all: 3.50 in total is not
      // taxed, while 4.00 is taxed in full.
      if (restock_lines < 4.00) state_taxable -= restock_lines;
      state_tax = r2(state_rate * state_taxable / 100);
    }
    city_tax = r2(city_tax);
    // Returns, cancellations and expenses pay money out, so their tenders count as negative.
    const int sign = type == 'R' || type == 'C' || type == 'X' ? -1 : 1;

    std::vector<double> tenders_of(static_cast<size_t>(std::max(tenders.count(), 12)) + 1, 0.0);
    // A code without a column is dropped here, though the payment still counts as tendered. Void
    // invoices reach their own detail line but not the totals.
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
        // Code 0 is an applied deposit and no new money. A second one replaces the first: 20.00
        // and then 30.00 leave 30.00.
        applied = amount;
        continue;
      }
      double cdn = code == 1 && tenders.cdn ? val(text(pay, 39, 16)) : 0;
      if (cdn != 0) {
        const double back = val(text(pay, 55, 14));
        // Change given back in Canadian money comes off the Canadian column: 30.00 taken and 3.25
        // returned count as 26.75.
        if (back != 0) {
          add(tenders.count(), sign * (cdn - back));
        } else {
          // Without Canadian change the full sum goes to the Canadian column, and change paid in
          // local money comes off plain cash. With 70.00 due, 80.00 handed over and 6.43 in bytes
          // 31-38, the Canadian column gets 70.00 and cash gets -6.43.
          add(tenders.count(), sign * cdn);
          if (val(text(pay, 3, 16)) > cdn) add(1, -sign * r2(f64(pay, 31)));
        }
      } else {
        add(code, sign * amount);
      }
      // Takes the payment's amount in local money even for Canadian cash, since it is compared
      // with the invoice total.
      tendered = r2(tendered + amount);
    }
    // A cancellation has no sale to settle, so its total is what was tendered less the restocking
    // charge: 25.00 and 5.00 give 20.00.
    const double total = r2(type == 'C' ? tendered - restock : subtotal + state_tax + city_tax);
    double charge = 0;
    // What is still open goes on account, but not for cash customers, deposits, gift certificates
    // or voids. It carries the sign of the type: a return of 100.00 with 30.00 refunded gives a
    // credit of -70.00.
    if (tendered + applied < total && type != 'L' && type != 'G' && customer != "CASH  " && !is_void) {
      charge = r2(sign * (total - (tendered + applied)));
      add(tenders.charge, charge);
    }
    if (c.detail) {
      detail_line(no, text(h, 30, 6), type, alt, link, tenders_of);
      return;
    }
    // Rows 2 and 37 keep returns and purchases as positive amounts, which derived() subtracts,
    // while taxes on returns and the cancellation rows are stored negative and simply added. A
    // type without a case, such as D, gets no row, yet its tenders have already been counted
    // above.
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
        // A deposit with a link adds to an existing layaway or rental, so only the money is
        // counted. Without a link it is a new one, and the value of the goods is counted as well.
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
      // With the items in order of code, the search for the next one can start at s, where the
      // last one was found, as the lines from the file are in the same order.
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
          // Moves the starting point only for lines from the file. The added ones stand behind
          // them in no order, and starting there would skip file lines that later items need.
          if (static_cast<int>(j) < file_lines) s = j;
        } else {
          lines.push_back({code, type == 'R' ? 0 : v, type == 'R' ? v : 0});
        }
      }
    }
    const std::string time = text(h, 90, 8);
    // An hour past 00-23 has no slot to count in.
    const double hour = val(time.substr(0, 2));
    if (c.hours == "Y" && !blank(time) && hour >= 0 && hour <= 23 && hour == std::floor(hour)) {
      // "09:15:00" gives slot 10; 0 stays free, so the slots match kHours.
      const int slot = static_cast<int>(hour) + 1;
      hours_used = true;
      ++hour_counts[slot];
      // The hour's amount is the invoice's own, signed as its type: what was
      // tendered and what went on account (a credit for a return).
      hour_totals[slot] += sign * tendered + charge;
    }
  }

  // Fills the rows that are sums of others. It must run once, after the scan and before any
  // section is printed. The net deposit and net value rows get a total but no count, so they have
  // no average.
  void derived() {
    counts[5] = counts[1] + counts[2] + counts[3] + counts[4] + counts[37];
    // Keep the grouping of the additions: in floating point another order can change the last
    // bits, and product_lines() compares this total exactly.
    totals[5] = (totals[1] + totals[3]) + ((totals[4] - totals[2]) - totals[37]);
    counts[9] = counts[5];
    totals[9] = totals[5] + totals[7] + totals[8];
    totals[15] = totals[12] + totals[13] + totals[14];
    totals[21] = totals[18] + totals[19] + totals[20];
    totals[26] = totals[24] + totals[25];
    totals[31] = totals[29] + totals[30];
    // A row without entries keeps the average 0 and is not divided by its zero count.
    for (int k = 1; k <= 37; ++k)
      if (counts[k] != 0) averages[k] = totals[k] / counts[k];
  }

  // ---- the X/Z report ----

  void centred(const std::string& t) {
    // Columns count from 1, so column 1 means no spaces in front; a text too long for the 40
    // columns starts at the left edge.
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
  // Also says "All" when a cashier was typed but no clerk in SYSPASWD matched, as the name then
  // stays empty.
  std::string cashier_text() const { return cashier_name.empty() ? "All" : cashier_name; }

  void heading() {
    // The X/Z report is condensed whatever the case's wide setting says, and run() turns it off
    // again. The detail report follows the setting.
    out.control(ctl.condensed_on());
    out.text(rtrim(c.company));
    out.tab(34);
    out.line("Dv: " + division_text());
    // Column 28 puts the 13 characters of the label and a three-letter rep flush with column 40.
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
      // A line whose sales and returns both round to zero is left out, so an untouched line of
      // INPRLINE does not appear.
      if (s == 0 && r == 0) continue;
      out.line(using_("\\ \\   ###,###.##  ###,###.##  ###,###.##", {l.code, s, r, s - r}));
      ts += s;
      tr += r;
      printed = true;
    }
    double tn = ts - tr;
    if (totals[5] != tn) {
      // Lines are rounded one by one, so their net can differ from net sales by cents. The
      // difference goes into sales and net, and returns stay as they are: a net of 100.00 against
      // 99.99 lowers both by 0.01. Sales must be changed first, as it needs the old net.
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
  // Label, number, average and total take 10, 9, 11 and 10 characters, which fills the 40 columns.
  void row_line(int n) {
    out.line(std::string(kLabels[n]) + using_("######## ", counts[n]) + using_("###,###.## ", r2(averages[n])) +
             using_("###,###.##", r2(totals[n])));
  }
  void amount_row(int n) {
    if (counts[n] == 0) {
      // The 20 spaces stand in for the number and average columns, so the total stays in line.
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
    // The tax rows and total sales appear only when tax changed the total; otherwise net sales
    // already says it. A tax that is zero is skipped.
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
    // Four blocks of the same shape, told apart by their first row: heading at first - 1, then the
    // rows, the net, and a blank line at net + 1. A block in which nothing was counted is left out
    // as a whole.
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
    // Prints from the first busy hour to the last. Quiet hours in between are kept, with number
    // and average blank and a total of 0.00.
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
  // Lists the tenders even when they are zero, because the blanks beside them are for writing in
  // the counted money. The float is part of the total, as it lies in the drawer too.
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
      // The same test of the link as in the X/Z rows tells a later deposit from a new layaway or
      // rental.
      case 'L': return link > 0 ? "Deposit " : "Lay/Rent";
      case 'C': return "Cancel  ";
      case 'G': return "GiftCert";
      case 'X': return "Expense ";
      default: return "        ";
    }
  }
  int page_length() const { return c.page_length_printed(); }
  bool to_screen() const { return c.printer == 15; }
  void title(const std::string& t) { out.line(title_line(t, 132, c.wide != 0, ctl)); }
  void page_heading() {
    // Comes before the page number is printed, because nothing else here moves page on from 0.
    out.end_page(page, line_count, page_length(), to_screen());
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
    // The nine lines just printed, from the company name to the dashes.
    line_count = 9;
  }
  void detail_line(const std::string& no, const std::string& date, char type, bool alt, int32_t link,
                   const std::vector<double>& amounts) {
    // Condensed has to be on before the heading, which is already 132 columns wide.
    if (first_pending) {
      if (c.wide != 0) out.control(ctl.condensed_on());
      page_heading();
      first_pending = false;
    }
    out.line(no + " " + pad(date_shown(c.date_format, date), 8) + " " + type_text(type, alt, link) + " " +
             tender_columns(amounts));
    ++line_count;
    // Checked after the line, so the last invoice can open a new page that holds just the total.
    // At a length of 66 a page takes 49 invoices: 9 + 49 + 9 is 67, which is over.
    if (line_count + 9 > page_length()) page_heading();
  }
  void detail_total() {
    out.line();
    // 16 + 5 + 4 makes 25 characters, the width of number, date and type with their spaces, so the
    // sums stand under their columns.
    out.line(std::string(16, ' ') + "Total" + std::string(4, ' ') + tender_columns(tender_totals));
    line_count += 2;
    int one = 1;
    out.end_page(one, line_count, page_length(), to_screen());
    if (c.wide != 0) out.text(ctl.condensed_off());
  }
};

class ReportModel : public ::testing::Test {
 protected:
  // Runs one seeded case; returns false when it differed.
  // at_ready: the form's printer is an Epson on LPT1 and the printer and its
  // port (for the receipts detail report also the page length and
  // condensed) are chosen with the change-printer key at the "Ready" prompt.
  // declined: the receipts detail report's settings are then not saved, and
  // the report prints on the Epson, its port, length and condensed as they
  // were.
  bool run_case(unsigned seed, bool detail, bool at_ready = false, bool declined = false) {
    // The draws below share this one stream, so a draw added, removed or moved changes what
    // follows it for the same seed.
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Case c;
    c.detail = detail;
    static const char* const kCompanies[] = {"HARBOUR HARDWARE", "A", "THE VERY LONG NAME OF THE COMPANY",
                                             "QUILLMEREBAXTON TOOLS", "THE EVEN LONGER NAME OF THE COMPANY",
                                             "A COMPANY NAME OF A HUNDRED AND TWENTY-FIVE CHARACTERS, WHICH IS "
                                             "LONGER THAN ANY HEADING HAS ROOM FOR BEFORE THE PAGE NUMBER.."};
    draw_printer(rng, c, kCompanies);
    if (at_ready) {
      c.printer = 1 + pick(15);
      c.after_screen_report = false;
    }
    c.restock_company = c.company.rfind("QUILLMEREBAXTON", 0) == 0;

    ReportRun run("GRAX0702.EXE", ORV_GRAX_PROGRAM);
    Generated g;
    // About one store in five is tiny, with a size of 0 to 2, to reach the empty reports; the
    // others draw 10 to 49, or now and then up to 159.
    generate(rng, g, pick(5) == 0 ? pick(3) : 10 + pick(pick(4) == 0 ? 150 : 40));
    // Must be written before the selection is drawn, since that needs the number of records, taken
    // from the size of PSBDY.RND.
    g.store.write(run.tm.files);
    draw_selection(rng, g, c, static_cast<int>(run.tm.folder.read("PSBDY.RND").size() / 128));
    c.subtotals = pick(4) == 0 ? "N" : "Y";
    c.hours = pick(4) == 0 ? "N" : "Y";
    if (pick(2) == 0) c.float_typed = std::to_string(pick(500)) + (pick(2) == 0 ? ".5" : "");

    SharedBlock block = run.block(rng, c, detail ? "PIXO0702" : "MENU0702", detail ? FORM_REPORTS : FORM_POS_RECEIPTS);
    // Copied before the block is changed below and handed to the program, so the model works from
    // the values at the start.
    const SharedBlock started = block;
    std::string keys = ReportRun::selection_keys(g, c) + "{TAB}" + typed_date(c.date_format, c.start) + "{TAB}" +
                       typed_date(c.date_format, c.end);
    if (!detail) keys += c.subtotals + c.hours + c.float_typed + "{ENTER}";
    if (at_ready) {
      const int16_t form = detail ? FORM_REPORTS : FORM_POS_RECEIPTS;
      // The form begins with the Epson on LPT1, so the printer drawn for the case can only be
      // reached through the keys typed at the prompt.
      set_form_printer(block, form, {PRN_EPSON, 1});
      // F9, the printer; then, but for Print to Screen, for the report
      // printer condensed and the length and a switch to the port, no test,
      // save; for the receipt printer its port; the prompt again.
      const auto letter = [](int item) { return std::string(1, static_cast<char>('A' + item - 1)); };
      // Menu items are chosen by letter: item 1 is A, item 3 is C.
      std::string window = "{F9}" + letter(c.printer);
      const std::string port = letter(c.port) + (c.port >= 9 ? " " : "");
      if (c.printer != PRN_SCREEN && detail) {
        // The block gets a length and condensed setting drawn apart from the case's, so the output
        // shows which of the two the program used.
        block.PAGE_LENGTH = static_cast<int16_t>(3 + pick(97));
        block.WIDE_CONDENSED = static_cast<int16_t>(pick(2) == 0 ? 0 : -1);
        window += std::string(c.wide != 0 ? "Y" : "N") + "{TAB}" + std::to_string(c.page_length) + "{ENTER}Y" + port + "N" +
                  (declined ? "N" : "Y");
        if (declined) {
          // The keys above were built from the drawn choices. Only now may the case be turned back
          // to the settings of the form and the block, which are what the model must expect.
          c.printer = PRN_EPSON;
          c.port = 1;
          c.page_length = block.PAGE_LENGTH;
          c.wide = block.WIDE_CONDENSED;
        }
      } else if (c.printer != PRN_SCREEN) {
        window += port;
      }
      keys += "Y" + window;
    } else {
      keys += "Y";
    }
    run.tm.keys.type(keys + ReportRun::ready_keys(c));
    Grax grax(run.machine, block);
    const dos::Ending ending = dos::run_in_process([&] { grax.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << run.tm.screen_text();

    // The time is printed in the headings and compared with the rest, so it has to be the one the
    // program reads from its clock.
    Model m(c, run.files(c.division), started, "17:05:09");
    m.run();
    const std::string printed = run.printed(c);
    if (declined) {
      // LPT1 is missing from the list because the report itself goes there.
      for (const char* other : {"LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"}) {
        EXPECT_EQ(run.tm.devices.bytes(other), "") << "seed " << seed << ": printed on " << other;
      }
    }
    if (printed == m.out.bytes) return true;
    ADD_FAILURE() << "seed " << seed << ": " << (detail ? "receipts detail, " : "X/Z, ") << c.describe()
                  << ", subtotals " << c.subtotals << ", hours " << c.hours << ", float '" << c.float_typed << "'\n"
                  << difference(m.out.bytes, printed);
    return false;
  }
};

TEST_F(ReportModel, TheXZReportPrintsWhatTheModelPrints) {
  // Stops after three differing seeds to keep the output readable. The count needs no check of its
  // own, as run_case() has already reported the failure.
  int failures = 0;
  for (unsigned seed = 1; seed <= 120 && failures < 3; ++seed) failures += run_case(seed, false) ? 0 : 1;
}

TEST_F(ReportModel, TheReceiptsDetailReportPrintsWhatTheModelPrints) {
  int failures = 0;
  // Seeds from 1001 keep these cases apart from those of the X/Z test.
  for (unsigned seed = 1001; seed <= 1120 && failures < 3; ++seed) failures += run_case(seed, true) ? 0 : 1;
}

// The printer and port (and, for the report printer, the page length and
// condensed) chosen at the "Ready" prompt are the report's.
TEST_F(ReportModel, APrinterChosenAtTheReadyPromptPrintsWhatTheModelPrints) {
  int failures = 0;
  // Even seeds run the receipts detail report and odd ones the X/Z report, since the prompt's
  // printer window takes different keys for the two.
  for (unsigned seed = 2001; seed <= 2040 && failures < 3; ++seed) failures += run_case(seed, seed % 2 == 0, true) ? 0 : 1;
}

// The report settings changed at the "Ready" prompt (printer, condensed,
// length, a switch to another port) and then not saved: the report prints
// on the printer and port of the form, at the length and condensed of the
// block, and nothing reaches the port switched to.
TEST_F(ReportModel, SettingsNotSavedAtTheReadyPromptLeaveThePrinterAsItWas) {
  int failures = 0;
  for (unsigned seed = 3001; seed <= 3030 && failures < 3; ++seed) failures += run_case(seed, true, true, true) ? 0 : 1;
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The goldens of GRAX's own tests, made from its fixture store, are what
// the model prints for the same choices.
TEST(ReportModelGoldens, TheGoldenReportsAreWhatTheModelPrints) {
  struct Golden {
    const char* name;
    bool detail;
    const char* cashier;
    const char* start;
    const char* end;
    const char* subtotals;
    const char* hours;
    const char* float_typed;
  };
  const Golden goldens[] = {
      {"grax_z_report.txt", false, "", "940214", "940215", "Y", "Y", "100"},
      {"grax_x_report.txt", false, "SMITH", "940214", "940215", "Y", "Y", ""},
      {"grax_z_no_sections.txt", false, "", "940214", "940215", "N", "N", ""},
      {"grax_z_empty_period.txt", false, "", "940213", "940213", "Y", "Y", "25.5"},
      {"grax_receipts_detail.txt", true, "", "940214", "940215", "Y", "Y", ""},
  };
  for (const Golden& g : goldens) {
    SCOPED_TRACE(g.name);
    // Used here only for its folder and files. The program is not run: the model alone is held
    // against the stored text.
    ReportRun run("GRAX0702.EXE", ORV_GRAX_PROGRAM);
    test::StoreBuilder store;
    test::grax_test_store(store);
    // The receipts detail golden's further sales, which fill a second page.
    for (int k = 1; g.detail && k <= 35; ++k) {
      // Sale k is k pieces at 1.00 paid in full, by cheque when k is even and in cash when it is
      // odd, so nothing goes on account.
      test::Transaction& t = store.transaction('S', std::to_string(4000 + k), "940215");
      t.item("WIDGET", "Widget", static_cast<float>(k), 1.00);
      t.payment(k % 2 == 0 ? TENDER_CODE::CHEQUE : TENDER_CODE::CASH, k);
    }
    store.write(run.tm.files);
    Case c;
    c.detail = g.detail;
    c.printer = g.detail ? 5 : 6;
    c.cashier = g.cashier, c.start = g.start, c.end = g.end;
    c.subtotals = g.subtotals, c.hours = g.hours, c.float_typed = g.float_typed;
    c.wide = g.detail ? -1 : 0;
    SharedBlock block = default_short_block();
    block.ACCOUNTING_DATE = "940215";
    Model m(c, run.files("01"), block, "17:05:09");
    m.run();
    EXPECT_EQ(test::printed_text(m.out.bytes), test::golden_text(g.name));
  }
}

}  // namespace
}  // namespace orv
