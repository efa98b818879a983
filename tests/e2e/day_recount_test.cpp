// A bookkeeper's recount of a day rung up at three tills: the clerk X and
// grand Z totals and the receipts detail report printed by GRAX as a
// bookkeeper asks for them, read back from the printed lines and held
// against the recount of the raw bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/grax/grax.h"
#include "reports/hulv/hulv.h"
#include "utilities/keld/keld.h"
#include "tests/e2e/day_recount.h"

namespace orv::day {
namespace {

constexpr const char* kHours[] = {"12am -  1am", " 1am -  2am", " 2am -  3am", " 3am -  4am", " 4am -  5am",
                                  " 5am -  6am", " 6am -  7am", " 7am -  8am", " 8am -  9am", " 9am - 10am",
                                  "10am - 11am", "11am - 12pm", "12pm -  1pm", " 1pm -  2pm", " 2pm -  3pm",
                                  " 3pm -  4pm", " 4pm -  5pm", " 5pm -  6pm", " 6pm -  7pm", " 7pm -  8pm",
                                  " 8pm -  9pm", " 9pm - 10pm", "10pm - 11pm", "11pm - 12am"};

// The grand Z or clerk X as printed: each row line by its section and
// label, the tenders, product lines and hours.
struct Printed {
  std::map<int, std::string> rows;  // row -> line
  std::map<std::string, std::string> tenders, lines, hours;
  std::string purchases, voids, previous_layaway, previous_rental, line_total, tender_total;
};

Printed read_z(const std::vector<std::string>& lines, const Tenders& tl) {
  Printed p;
  static const std::pair<const char*, int> kDistribution[] = {
      {"Sales     ", 1}, {"Returns   ", 2}, {"Pickup Lay", 3}, {"DropOfRent", 4}, {"Net Sales ", 5},
      {"City Tax ", 7},  {"State Tax", 8},  {"TotalSales", 9}, {"Gift Cert ", 33}, {"Expenses  ", 35}};
  std::string section;
  int block = 0;  // 11 layaway deposits, 17 rental deposits, 23 layaways created, 28 rentals created
  for (const std::string& line : lines) {
    const std::string t = trim(line);
    if (t == "Sales By Product Line" || t == "Sales Distribution" || t == "Time Distribution" ||
        t == "Receipts Reconciliation") {
      section = t;
      continue;
    }
    if (line.starts_with("Layaway Deposits:")) block = 11;
    if (line.starts_with("Rental Deposits:")) block = 17;
    if (line.starts_with("Layaways Created:")) block = 23;
    if (line.starts_with("Rentals Created:")) block = 28;
    if (section == "Sales By Product Line") {
      if (line.starts_with("Total")) p.line_total = line;
      else if (line.size() >= 40 && line[3] == ' ' && line.substr(0, 4) != "P.L." && line[0] != '-' && line[0] != ' ')
        p.lines[line.substr(0, 3)] = line;
    } else if (section == "Sales Distribution") {
      for (const auto& [label, row] : kDistribution)
        if (line.starts_with(label)) p.rows[row] = line;
      if (line.starts_with("Purchases ")) p.purchases = line;
      if (line.starts_with("Voids")) p.voids = line;
      if (line.starts_with("Previous Layaway Deposits")) p.previous_layaway = line;
      if (line.starts_with("Previous Rental Deposits")) p.previous_rental = line;
      const std::pair<const char*, int> kBlocks[] = {{"Initial   ", 1}, {"Additional", 2}, {"Cancels   ", 3},
                                                     {"NetDeposit", 4}, {"SalesValue", 1}, {"CanclValue", 2},
                                                     {"Net Value ", 3}};
      for (const auto& [label, offset] : kBlocks)
        if (block != 0 && line.starts_with(label)) p.rows[block + offset] = line;
    } else if (section == "Time Distribution") {
      for (const char* h : kHours)
        if (line.starts_with(h)) p.hours[h] = line;
    } else if (section == "Receipts Reconciliation") {
      if (line.starts_with("Total")) p.tender_total = line;
      for (int k = 1; k <= tender_count(tl); ++k)
        if (line.starts_with(tl.labels[static_cast<size_t>(k)].substr(0, 7) + " ")) p.tenders[tl.labels[static_cast<size_t>(k)]] = line;
    }
  }
  return p;
}

// Every printed figure of the Z (or X) against the recount.
void expect_z(const Printed& p, const Totals& want, const Tenders& tl, const std::string& what) {
  SCOPED_TRACE(what);
  std::map<int, std::pair<int, double>> rows = want.rows;
  const auto count = [&](int r) { return rows.count(r) ? rows[r].first : 0; };
  const auto total = [&](int r) { return rows.count(r) ? rows[r].second : 0.0; };
  // The derived rows.
  rows[5] = {count(1) + count(2) + count(3) + count(4) + count(37), (total(1) + total(3)) + ((total(4) - total(2)) - total(37))};
  rows[9] = {rows[5].first, total(5) + total(7) + total(8)};
  const std::pair<int, std::vector<int>> kSums[] = {{15, {12, 13, 14}}, {21, {18, 19, 20}}, {26, {24, 25}}, {31, {29, 30}}};
  for (const auto& [row, parts] : kSums) {
    double sum = 0;
    for (int part : parts) sum += total(part);
    rows[row] = {0, sum};
  }
  const auto row_line = [&](int r, const std::string& line) {
    EXPECT_EQ(field(line, 30, 10), cents(total(r))) << "row " << r << ": " << line;
    if (count(r) == 0) return;
    EXPECT_EQ(field(line, 10, 8), std::to_string(count(r))) << "row " << r << ": " << line;
    EXPECT_EQ(field(line, 19, 10), cents(total(r) / count(r))) << "row " << r << ": " << line;
  };
  for (int r : {1, 2, 3, 4, 5}) {
    if (count(r) == 0) {
      EXPECT_EQ(p.rows.count(r), 0u) << "row " << r;
      continue;
    }
    ASSERT_EQ(p.rows.count(r), 1u) << "row " << r;
    row_line(r, p.rows.at(r));
  }
  if (count(37) > 0 && count(2) > 0) row_line(37, p.purchases);
  for (int r : {7, 8, 9})
    if (p.rows.count(r)) row_line(r, p.rows.at(r));
  for (int r = 12; r <= 31; ++r) {
    if (r == 16 || r == 17 || r == 22 || r == 23 || r == 27 || r == 28) continue;
    const int first = r <= 15 ? 12 : r <= 21 ? 18 : r <= 26 ? 24 : 29;
    const int last = r <= 15 ? 14 : r <= 21 ? 20 : r <= 26 ? 25 : 30;
    bool shown = false;
    for (int k = first; k <= last; ++k) shown = shown || count(k) > 0;
    if (!shown) continue;
    ASSERT_EQ(p.rows.count(r), 1u) << "row " << r;
    row_line(r, p.rows.at(r));
  }
  for (int r : {33, 35}) {
    EXPECT_EQ(p.rows.count(r), count(r) > 0 ? 1u : 0u) << "row " << r;
    if (p.rows.count(r)) row_line(r, p.rows.at(r));
  }
  EXPECT_EQ(field(p.voids, 10, 8), want.voids > 0 ? std::to_string(want.voids) : "");
  EXPECT_EQ(field(p.previous_layaway, 30, 10), rnd(want.previous_layaway, 2) != 0 ? cents(want.previous_layaway) : "");
  EXPECT_EQ(field(p.previous_rental, 30, 10), rnd(want.previous_rental, 2) != 0 ? cents(want.previous_rental) : "");
  // The drawer: every tender and their sum.
  double all = 0;
  for (int k = 1; k <= tender_count(tl); ++k) {
    const std::string& label = tl.labels[static_cast<size_t>(k)];
    ASSERT_EQ(p.tenders.count(label), 1u) << label;
    EXPECT_EQ(field(p.tenders.at(label), 8, 10), cents(want.tenders[static_cast<size_t>(k)])) << p.tenders.at(label);
    all += want.tenders[static_cast<size_t>(k)];
  }
  EXPECT_EQ(field(p.tender_total, 5, 14), cents(all)) << p.tender_total;
  // Product lines: each one's sales and returns, and the total line whose
  // net is the net sales.
  double sales = 0, returns = 0;
  for (const auto& [code, amounts] : want.lines) {
    if (rnd(amounts.first, 2) == 0 && rnd(amounts.second, 2) == 0) {
      EXPECT_EQ(p.lines.count(code), 0u) << code;
      continue;
    }
    ASSERT_EQ(p.lines.count(code), 1u) << code;
    const std::string& line = p.lines.at(code);
    EXPECT_EQ(field(line, 6, 10), cents(amounts.first)) << line;
    EXPECT_EQ(field(line, 18, 10), cents(amounts.second)) << line;
    EXPECT_EQ(field(line, 30, 10), cents(rnd(amounts.first, 2) - rnd(amounts.second, 2))) << line;
    sales += rnd(amounts.first, 2);
    returns += rnd(amounts.second, 2);
  }
  if (!want.lines.empty()) {
    EXPECT_EQ(field(p.line_total, 5, 11), cents(sales + (total(5) - (sales - returns)))) << p.line_total;
    EXPECT_EQ(field(p.line_total, 17, 11), cents(returns)) << p.line_total;
    EXPECT_EQ(field(p.line_total, 29, 11), cents(total(5))) << p.line_total;
  }
  for (const auto& [slot, figures] : want.hours) {
    const std::string label = kHours[slot - 1];
    ASSERT_EQ(p.hours.count(label), 1u) << label;
    EXPECT_EQ(field(p.hours.at(label), 11, 7), std::to_string(figures.first)) << p.hours.at(label);
    EXPECT_EQ(field(p.hours.at(label), 30, 10), cents(figures.second)) << p.hours.at(label);
  }
}

// The type text of a receipts detail line.
std::string type_text(const Invoice& inv) {
  switch (inv.type) {
    case 'S': return "Sale    ";
    case 'R': return inv.alternate ? "Purchase" : "Return  ";
    case 'P': return "Pick up ";
    case 'L': return inv.link > 0 ? "Deposit " : "Lay/Rent";
    case 'C': return "Cancel  ";
    case 'G': return "GiftCert";
    case 'X': return "Expense ";
    default: return "        ";
  }
}

// One transaction's block of HULV's detail report, read back: its type
// text and number from the first line, and the amounts of its payments and
// totals.
struct Block {
  std::string type_text, number, received, total, balance, charged;
};
std::vector<Block> blocks_of(const std::vector<std::string>& lines) {
  std::vector<Block> out;
  bool in_block = false;
  for (const std::string& line : lines) {
    if (line == std::string(132, '-')) {
      in_block = false;
      continue;
    }
    if (!in_block && line.size() > 24 && line[14] == ' ' && trim(line.substr(8, 6)) != "" && line[0] != ' ' &&
        !line.starts_with("Trans.") && !line.starts_with("Cashier") && !line.starts_with("Total")) {
      out.push_back({line.substr(0, 8), trim(line.substr(8, 6)), "", "", "", ""});
      in_block = true;
      continue;
    }
    if (!in_block) continue;
    Block& b = out.back();
    if (line.size() > 72 && line.substr(45, 14) == "Total Received") b.received = field(line, 71, 11);
    if (line.size() > 72 && line.substr(45, 11) == "Charged to ") b.charged = field(line, 71, 11);
    if (line.size() > 100 && line.substr(86, 13) == "Total Invoice") b.total = field(line, 106, 11);
    if (line.size() > 100 && line.substr(86, 11) == "Balance Due") b.balance = field(line, 106, 11);
  }
  return out;
}

// The report's three closing totals of a detail report, or the one line of
// the summary's, read back: invoiced, received, due.
std::vector<std::string> closing_totals(const std::vector<std::string>& lines) {
  std::vector<std::string> out(3);
  for (const std::string& line : lines) {
    if (line.starts_with("Totals")) return {field(line, 86, 12), field(line, 103, 12), field(line, 120, 12)};
    if (line.starts_with("Total Invoice")) out[0] = field(line, 14, 13);
    if (line.starts_with("Total Received")) out[1] = field(line, 14, 13);
    if (line.starts_with("Total Due")) out[2] = field(line, 14, 13);
  }
  return out;
}

// The transactions of a PSBDY's bytes: header record -> its records.
std::map<int, std::string> transactions_of(const std::string& body) {
  std::map<int, std::string> out;
  const Raw raw{body};
  const int last = std::min(i32(raw.rec(1), 1) + 1, raw.records());
  for (int r = 2; r <= last; ++r) {
    const std::string h = raw.rec(r);
    if (h[0] != 'H') continue;
    const int length = 1 + i16(h, 62) + i16(h, 64);
    out[r] = body.substr(static_cast<size_t>(r - 1) * 128, static_cast<size_t>(length) * 128);
  }
  return out;
}

class DayRecount : public DayStore {
 protected:
  DayRecount() {
    tm.folder.link("GRAX0702.EXE", ORV_GRAX_PROGRAM);
    tm.folder.link("KELD0702.EXE", ORV_KELD_PROGRAM);
    tm.folder.link("HULV0702.EXE", ORV_HULV_PROGRAM);
  }

  // GRAX run with keys; what it printed on LPT1.
  std::vector<std::string> print(const std::string& caller, const std::string& keys) {
    tm.files.close_all();
    tm.devices = dos::FakeDevices{};
    block.CALLER_NAME = caller;
    tm.keys.type(keys);
    Grax grax(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { grax.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
    tm.files.close_all();
    return lines_of(tm.devices.bytes("LPT1"));
  }
  // The receipts detail report of the day: every picked invoice once, in
  // the file's order, with its tender columns and their sum; the total
  // line holds every tender but the voids'.
  // Of another division, or from one day (mmddyy) to another, when asked.
  // Of one clerk (the typed password; sel the recount's selection) or one
  // representative, when asked.
  void expect_detail(const std::string& division = "01", const std::string& from = "120696", const std::string& to = "120696",
                     const std::string& password = "", const Selection& sel = {}) {
    Store s = store();
    if (division != "01") {
      s.index = tm.folder.read("INDEX" + division + ".RND");
      s.invent = tm.folder.read("INVENT" + division + ".RND");
    }
    const Tenders tl = tenders_of(s.pscc);
    const int nt = tender_count(tl);
    const auto yymmdd = [](const std::string& mmddyy) { return mmddyy.substr(4, 2) + mmddyy.substr(0, 4); };
    const Totals want = recount(s, sel, division, yymmdd(from), yymmdd(to));
    ASSERT_GT(want.invoices.size(), 3u);
    const std::vector<std::string> lines = print("PIXO0702", division + "{ENTER}" + password + "{ENTER}" + (sel.rep == "   " ? "" : sel.rep) +
                                                                 "{ENTER}{TAB}" + from + "{TAB}" + to + "Y{SPACE}");
    const size_t width = static_cast<size_t>(25 + 9 * nt + 8);
    std::vector<std::string> invoices;
    std::string total_line;
    for (const std::string& line : lines) {
      if (line.starts_with(std::string(16, ' ') + "Total")) total_line = line;
      else if (line.size() == width && line[6] == ' ' && line[15] == ' ' && line[24] == ' ') invoices.push_back(line);
    }
    ASSERT_EQ(invoices.size(), want.invoices.size());
    std::vector<double> sum(static_cast<size_t>(nt) + 1, 0);
    for (size_t k = 0; k < invoices.size(); ++k) {
      const Invoice& inv = want.invoices[k];
      const std::string& line = invoices[k];
      EXPECT_EQ(line.substr(0, 6), std::string(6 - trim(inv.number).size(), ' ') + trim(inv.number)) << line;
      EXPECT_EQ(line.substr(16, 8), type_text(inv)) << line;
      double all = 0;
      for (int t = 1; t <= nt; ++t) {
        EXPECT_EQ(field(line, static_cast<size_t>(25 + 9 * (t - 1)), 9), cents(inv.tenders[static_cast<size_t>(t)]))
            << tl.labels[static_cast<size_t>(t)] << ": " << line;
        all += inv.tenders[static_cast<size_t>(t)];
      }
      EXPECT_EQ(field(line, static_cast<size_t>(25 + 9 * nt), 8), cents(all)) << line;
    }
    double all = 0;
    for (int t = 1; t <= nt; ++t) {
      EXPECT_EQ(field(total_line, static_cast<size_t>(25 + 9 * (t - 1)), 9), cents(want.tenders[static_cast<size_t>(t)]))
          << tl.labels[static_cast<size_t>(t)] << ": " << total_line;
      all += want.tenders[static_cast<size_t>(t)];
    }
    EXPECT_EQ(field(total_line, static_cast<size_t>(25 + 9 * nt), 8), cents(all)) << total_line;
  }
  // HULV's transactions report of division 01, every transaction in
  // detail.
  std::vector<std::string> transactions_report(const std::string& keys = "01{ENTER}{ENTER}{ENTER}1NY{SPACE}") {
    tm.files.close_all();
    tm.devices = dos::FakeDevices{};
    block.CALLER_NAME = "MENU0702";
    tm.keys.type(keys);
    Hulv hulv(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { hulv.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
    tm.files.close_all();
    return lines_of(tm.devices.bytes("LPT1"));
  }
  // HULV's layaway (QUAM) or rental (RYDO) report of division 01, all
  // cashiers and reps, of the report type and dates the keys give.
  std::vector<std::string> kind_report(const std::string& caller, const std::string& keys) {
    tm.files.close_all();
    tm.devices = dos::FakeDevices{};
    block.CALLER_NAME = caller;
    tm.keys.type("01{ENTER}{ENTER}{ENTER}" + keys);
    Hulv hulv(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { hulv.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
    tm.files.close_all();
    return lines_of(tm.devices.bytes("LPT1"));
  }
  // HULV's layaway and rental reports of division 01, each of its three
  // types (what is still out in detail and in summary, and every layaway,
  // deposit, pick-up and cancellation of the day), against the recount of
  // the store as it is; each report holds at least at_least transactions.
  void expect_kind_reports(size_t at_least) {
    const Store s = store();
    const Totals all = recount(s, {}, "01", "");
    // What the report takes an invoice for: it taxes the state only for a
    // status that is "E" as a whole, where the day's totals look at its
    // first character.
    const auto owed_of = [&](const Invoice& inv) {
      const bool extra = trim(at(s.body.substr(static_cast<size_t>(inv.header - 1) * 128, 128), 46, 8)) == "E";
      return inv.subtotal + inv.city + (extra ? inv.state : 0);
    };
    for (const bool rental : {false, true}) {
      const std::string caller = rental ? "RYDO0702" : "QUAM0702";
      struct Case {
        const char* what;
        std::string keys;
        bool summary, of_the_day;
      };
      const Case cases[] = {{"detail outstanding", "1{ENTER}Y{SPACE}", false, false},
                            {"summary outstanding", "2Y{SPACE}", true, false},
                            {"all of the day", "3{TAB}120696{TAB}120696NY{SPACE}", false, true}};
      for (const Case& c : cases) {
        SCOPED_TRACE(caller + " " + c.what);
        std::vector<const Invoice*> want;
        for (const Invoice& inv : all.invoices) {
          if (inv.alternate != rental) continue;
          if (c.of_the_day ? (inv.date == kDay && (inv.type == 'C' || inv.type == 'L' || inv.type == 'P'))
                           : (inv.type == 'L' && inv.outstanding))
            want.push_back(&inv);
        }
        ASSERT_GE(want.size(), at_least);
        const std::vector<std::string> lines = kind_report(caller, c.keys);
        double invoiced = 0, received = 0;
        const auto expect_one = [&](const Invoice& inv, const std::string& total, const std::string& paid, const std::string& balance) {
          const int sign = inv.type == 'C' ? -1 : 1;
          const double owed = owed_of(inv);
          // A discount larger than the sale: the report makes 0 of a tax the
          // discount turns negative, the receipt and the day's totals keep it.
          if (inv.ratio <= 1) {
            EXPECT_EQ(total, cents(sign * owed)) << "invoice " << inv.number;
          }
          EXPECT_EQ(paid, rnd(inv.paid_in, 2) != 0 || c.summary ? cents(sign * inv.paid_in) : "") << "invoice " << inv.number;
          if (inv.type == 'L' && inv.ratio <= 1) {
            EXPECT_EQ(balance, cents(owed - inv.paid_in)) << "invoice " << inv.number;
          }
          if (inv.type == 'C' || (inv.type == 'L' && !inv.outstanding) || inv.is_void) return;
          invoiced += inv.ratio <= 1 ? sign * owed : value_of(total);
          received += sign * inv.paid_in;
        };
        if (c.summary) {
          std::vector<std::string> rows;
          for (const std::string& line : lines)
            if (line.size() > 120 && trim(line.substr(0, 6)) != "" && line[13] == '.' && line[16] == '.')
              rows.push_back(line);
          ASSERT_EQ(rows.size(), want.size());
          for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(trim(rows[k].substr(0, 6)), trim(want[k]->number)) << rows[k];
            expect_one(*want[k], field(rows[k], 86, 12), field(rows[k], 103, 12), field(rows[k], 120, 12));
          }
        } else {
          const std::vector<Block> blocks = blocks_of(lines);
          ASSERT_EQ(blocks.size(), want.size());
          for (size_t k = 0; k < blocks.size(); ++k) {
            const Invoice& inv = *want[k];
            EXPECT_EQ(blocks[k].number, trim(inv.number));
            const char* text = inv.type == 'C' ? (rental ? "CnclRtl " : "CnclLwy ")
                               : inv.type == 'P' ? (rental ? "Dropoff " : "Pickup  ")
                               : inv.link > 0 && c.of_the_day ? "Deposit "
                               : rental ? "Rental  " : "Layaway ";
            EXPECT_EQ(blocks[k].type_text, text) << "invoice " << inv.number;
            expect_one(inv, blocks[k].total, blocks[k].received, blocks[k].balance);
            // What an account customer's pick-up leaves unpaid goes on
            // account; so does a cancellation's restocking charge below 0.
            const bool account = at(s.body.substr(static_cast<size_t>(inv.header - 1) * 128, 128), 74, 6) != "CASH  ";
            const double unpaid = inv.type == 'C' ? rnd(inv.total - inv.tendered, 2) : rnd(owed_of(inv) - inv.paid_in, 2);
            if (inv.ratio <= 1) {
              EXPECT_EQ(blocks[k].charged, inv.type != 'L' && account && unpaid > 0 ? cents((inv.type == 'C' ? -1 : 1) * unpaid) : "")
                  << "invoice " << inv.number;
            }
          }
        }
        EXPECT_EQ(closing_totals(lines), (std::vector<std::string>{cents(invoiced), cents(received), cents(rnd(invoiced - received, 2))}));
      }
    }
  }
  // HULV's transactions report of division 01 of the selection (every
  // transaction, or from one day to another, yymmdd), against the recount:
  // each block's Total Invoice is the invoice's total as its receipt and the
  // day's totals have it, to the cent; and the report's totals.
  void expect_transactions_report(const Selection& sel = {}, const std::string& from = "", const std::string& to = "") {
    const Totals want = recount(store(), sel, "01", from, to);
    ASSERT_GT(want.invoices.size(), 10u);
    const auto mmddyy = [](const std::string& yymmdd) { return yymmdd.substr(2, 4) + yymmdd.substr(0, 2); };
    const std::vector<std::string> lines = transactions_report(
        "01{ENTER}{ENTER}" + (sel.rep == "   " ? "" : sel.rep) + "{ENTER}" + (from.empty() ? "1" : "2{TAB}" + mmddyy(from) + "{TAB}" + mmddyy(to)) + "NY{SPACE}");
    std::vector<std::string> totals_printed;
    for (const std::string& line : lines)
      if (line.size() > 100 && line.substr(86, 13) == "Total Invoice") totals_printed.push_back(field(line, 106, 11));
    // Gift certificates and paid-outs print no total.
    std::vector<const Invoice*> blocks;
    for (const Invoice& inv : want.invoices)
      if (inv.type != 'G' && inv.type != 'X') blocks.push_back(&inv);
    ASSERT_EQ(totals_printed.size(), blocks.size());
    std::map<int, double> printed_of;  // header record -> its printed total, for the case below
    for (size_t k = 0; k < blocks.size(); ++k) {
      const Invoice& inv = *blocks[k];
      // A discount larger than the sale: the report makes 0 of a tax the
      // discount turns negative, the receipt and the day's totals keep it.
      printed_of[inv.header] = value_of(totals_printed[k]);
      if (inv.ratio > 1) continue;
      const int sign = inv.type == 'R' || inv.type == 'C' ? -1 : 1;
      EXPECT_EQ(totals_printed[k], cents(sign * (inv.subtotal + inv.city + inv.state))) << "invoice " << inv.number;
    }
    // The report's totals: what was invoiced (a gift certificate or a
    // paid-out for its lines alone, as no tax is charged on it and it takes no
    // discount), what was received,
    // and what is due; a cancellation, a layaway no longer out and a void
    // count in none.
    double invoiced = 0, received = 0;
    for (const Invoice& inv : want.invoices) {
      if (inv.type == 'C' || (inv.type == 'L' && !inv.outstanding) || inv.is_void) continue;
      const int sign = inv.type == 'R' || inv.type == 'C' || inv.type == 'X' ? -1 : 1;
      invoiced += inv.type == 'G' || inv.type == 'X' ? sign * inv.gross
                  : inv.ratio > 1                    ? printed_of[inv.header]
                                                     : sign * (inv.subtotal + inv.city + inv.state);
      received += sign * inv.paid_in;
    }
    std::map<std::string, std::string> report_totals;
    for (const std::string& line : lines)
      for (const char* label : {"Total Invoice", "Total Received", "Total Due"})
        if (line.starts_with(label)) report_totals[label] = field(line, 14, 13);
    EXPECT_EQ(report_totals["Total Invoice"], cents(invoiced));
    EXPECT_EQ(report_totals["Total Received"], cents(received));
    EXPECT_EQ(report_totals["Total Due"], cents(rnd(invoiced - received, 2)));
  }
  // The removal of the invoices posted up to cutoff (yymmdd) from the
  // menu: what stays is every transaction not removed, every layaway and
  // rental still out with the earlier transactions of its chain, each once,
  // in its order, its link leading to the same transaction as before; the
  // grand Z of the day after it is the Z of what stays, counted from the
  // file as it was; the reports of the layaways and rentals agree.
  void expect_removal(const std::string& cutoff) {
    const Store was = store();
    const std::map<int, std::string> before = transactions_of(was.body);
    std::set<int> kept;
    for (const auto& [r, t] : before) {
      const bool removed = t[65] == 'Y' && at(t, 30, 6) <= cutoff && !(t[15] == 'L' && t[67] == 'Y');
      if (!removed) kept.insert(r);
    }
    // A kept transaction keeps the earlier ones its link leads to.
    for (std::vector<int> follow(kept.begin(), kept.end()); !follow.empty();) {
      const int r = follow.back();
      follow.pop_back();
      const int link = i32(before.at(r), 86);
      if (link < r && before.count(link) && kept.insert(link).second) follow.push_back(link);
    }
    ASSERT_LT(kept.size(), before.size());

    const std::vector<std::string> out_before = layaways_out();
    ASSERT_TRUE(std::any_of(out_before.begin(), out_before.end(), [](const std::string& l) { return l.starts_with("Totals"); }));
    block.CALLER_NAME = "SALK0702";
    tm.keys.type(cutoff == kDay ? "{ENTER}Y" : "{TAB}" + cutoff.substr(2, 4) + cutoff.substr(0, 2) + "Y");
    {
      Keld keld(machine, block);
      const dos::Ending ending = dos::run_in_process([&] { keld.run(); });
      ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    }
    tm.files.close_all();
    const Store now = store();
    const std::map<int, std::string> after = transactions_of(now.body);
    ASSERT_EQ(after.size(), kept.size());
    std::map<int, int> moved;  // old header record -> new
    auto k = kept.begin();
    for (const auto& [r, t] : after) moved[*k++] = r;
    for (const auto& [old_record, new_record] : moved) {
      const std::string& a = before.at(old_record);
      const std::string& b = after.at(new_record);
      ASSERT_EQ(a.size(), b.size()) << "invoice " << at(a, 24, 6);
      // Byte for byte, but for the two links the removal renumbers.
      EXPECT_EQ(a.substr(0, 68) + a.substr(70, 15) + a.substr(89), b.substr(0, 68) + b.substr(70, 15) + b.substr(89))
          << "invoice " << at(a, 24, 6);
      const int link = i32(a, 86);
      EXPECT_EQ(i32(b, 86), moved.count(link) ? moved.at(link) : 0) << "invoice " << at(a, 24, 6) << "'s link";
    }
    EXPECT_EQ(layaways_out(), out_before) << "the layaways still out are the same";
    expect_kind_reports(1);
    const Tenders tl = tenders_of(now.pscc);
    const Totals z = recount(now, {});
    expect_z(read_z(totals(""), tl), z, tl, "grand Z after the removal");
    const Totals same = recount(was, {"", kept});
    ASSERT_EQ(z.invoices.size(), same.invoices.size());
    for (size_t t = 1; t < z.tenders.size(); ++t) EXPECT_EQ(cents(z.tenders[t]), cents(same.tenders[t])) << tl.labels[t];
    for (const auto& [row, figures] : same.rows) {
      ASSERT_EQ(z.rows.count(row), 1u) << "row " << row;
      EXPECT_EQ(z.rows.at(row).first, figures.first) << "row " << row;
      EXPECT_EQ(cents(z.rows.at(row).second), cents(figures.second)) << "row " << row;
    }
  }
  // HULV's layaway report of division 01, all cashiers and reps, one line
  // per layaway still out (the summary).
  std::vector<std::string> layaways_out() {
    tm.files.close_all();
    tm.devices = dos::FakeDevices{};
    block.CALLER_NAME = "QUAM0702";
    tm.keys.type("01{ENTER}{ENTER}{ENTER}2Y{SPACE}");
    Hulv hulv(machine, block);
    const dos::Ending ending = dos::run_in_process([&] { hulv.run(); });
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
    tm.files.close_all();
    return lines_of(tm.devices.bytes("LPT1"));
  }
  // The X of a cashier (typed password) or, with "", the grand Z, of
  // division 01 on the day, with product lines and hours.
  std::vector<std::string> totals(const std::string& password, const std::string& division = "01",
                                  const std::string& from = "120696", const std::string& to = "120696",
                                  const std::string& rep = "") {
    return print("MENU0702", division + "{ENTER}" + password + "{ENTER}" + rep + "{ENTER}{TAB}" + from + "{TAB}" + to +
                                 "{ENTER}{ENTER}{ENTER}Y{SPACE}");
  }
};

TEST_F(DayRecount, TheZAndEachClerksXOfADayAtThreeTills) {
  for (const uint64_t seed : {uint64_t{11}, uint64_t{2027}}) {
    SCOPED_TRACE(seed);
    Day day(seed);
    day.lay_out(tm.files);
    day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 150);
    tm.files.close_all();
    const Store s = store();
    const Tenders tl = tenders_of(s.pscc);
    ASSERT_TRUE(tl.canadian);
    const Totals z = recount(s, {});
    ASSERT_GT(z.invoices.size(), 100u);
    expect_z(read_z(totals(""), tl), z, tl, "grand Z");
    // The harbour store's, from its own stock files.
    const Store harbour{s.body, s.pscc, s.sysparam, tm.folder.read("INDEX02.RND"), tm.folder.read("INVENT02.RND")};
    expect_z(read_z(totals("", "02"), tl), recount(harbour, {}, "02"), tl, "grand Z of 02");
    std::vector<double> sum(z.tenders.size(), 0);
    int picked = 0;
    for (int k = 1; k <= 3; ++k) {
      const Totals x = recount(s, {clerk(k), {}});
      expect_z(read_z(totals(demo::kClerks[k - 1].password), tl), x, tl, std::string("X of ") + demo::kClerks[k - 1].code);
      for (size_t t = 1; t < sum.size(); ++t) sum[t] += x.tenders[t];
      picked += static_cast<int>(x.invoices.size());
    }
    EXPECT_EQ(picked, static_cast<int>(z.invoices.size())) << "every invoice is some clerk's";
    for (size_t t = 1; t < sum.size(); ++t) EXPECT_EQ(cents(sum[t]), cents(z.tenders[t])) << tl.labels[t];
  }
}

// A clerk's X, more sales, the grand Z, then the clerk's X again: each holds
// what the file held when it was asked for, the Z changes nothing in the
// file, and the second X starts from the day's first sale, not from the Z.
TEST_F(DayRecount, AnXThenMoreSalesThenTheZThenAnotherX) {
  Day day(77);
  day.lay_out(tm.files);
  const std::string invent = tm.folder.read("INVENT01.RND");
  day.ring_up(tm.files, clerks(), invent, 60);
  tm.files.close_all();
  const Tenders tl = tenders_of(tm.folder.read("PSCC.RND"));
  const Totals first = recount(store(), {clerk(2), {}});
  expect_z(read_z(totals("FLOOR5"), tl), first, tl, "first X");
  day.ring_up(tm.files, clerks(), invent, 45);
  tm.files.close_all();
  const std::string before_z = tm.folder.read("PSBDY.RND");
  expect_z(read_z(totals(""), tl), recount(store(), {}), tl, "grand Z");
  EXPECT_EQ(tm.folder.read("PSBDY.RND"), before_z) << "a Z resets nothing";
  const Totals second = recount(store(), {clerk(2), {}});
  ASSERT_GT(second.invoices.size(), first.invoices.size());
  expect_z(read_z(totals("FLOOR5"), tl), second, tl, "second X");
}

// Five cards and the Canadian cash: the Z's twelve tenders, and the
// receipts detail's twelve columns (a line of 141 characters).
TEST_F(DayRecount, FiveCardsAndCanadianCash) {
  Day day(41);
  day.lay_out(tm.files, true);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 100);
  tm.files.close_all();
  const Store s = store();
  const Tenders tl = tenders_of(s.pscc);
  ASSERT_EQ(tender_count(tl), 12);
  const Totals z = recount(s, {});
  expect_z(read_z(totals(""), tl), z, tl, "grand Z");
  expect_detail();
}


// The receipts detail report of the day: every picked invoice once, in the
// file's order, with its tender columns and their sum; the total line holds
// every tender but the voids'.
TEST_F(DayRecount, TheReceiptsDetailHoldsEveryInvoiceOnce) {
  Day day(5);
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 150);
  tm.files.close_all();
  expect_detail();
}

// Totals over more than one day: the grand Z and a clerk's X of the day
// before and the day, of both divisions, and of the whole week the file
// holds (the demo's posted days too); the harbour store's receipts detail
// of the two days; and the totals and a clerk's receipts detail of one
// sales representative.
TEST_F(DayRecount, TheTotalsOfSeveralDaysAndOfTheHarbourStore) {
  Day day(61);
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 150);
  tm.files.close_all();
  const Store s = store();
  const Store harbour{s.body, s.pscc, s.sysparam, tm.folder.read("INDEX02.RND"), tm.folder.read("INVENT02.RND")};
  const Tenders tl = tenders_of(s.pscc);
  const Totals two_days = recount(s, {}, "01", "961205", "961206");
  ASSERT_GT(two_days.invoices.size(), recount(s, {}).invoices.size());
  expect_z(read_z(totals("", "01", "120596", "120696"), tl), two_days, tl, "grand Z of two days");
  expect_z(read_z(totals("", "02", "120596", "120696"), tl), recount(harbour, {}, "02", "961205", "961206"), tl,
           "grand Z of 02, two days");
  expect_z(read_z(totals("", "01", "120196", "120796"), tl), recount(s, {}, "01", ""), tl, "grand Z of the week");
  expect_z(read_z(totals(demo::kClerks[0].password, "02", "120196", "120796"), tl), recount(harbour, {clerk(1), {}}, "02", ""), tl,
           std::string("X of 02 of the week, ") + demo::kClerks[0].code);
  expect_detail("02", "120596", "120696");
  expect_detail("01", "120196", "120796");
  // One sales representative's Z, and a clerk's X of one representative.
  for (const char* rep : {"R01", "R03"}) {
    ASSERT_LT(recount(s, {"", {}, rep}).invoices.size(), recount(s, {}).invoices.size() / 2);
    ASSERT_GT(recount(s, {clerk(2), {}, rep}).invoices.size(), 3u);
    expect_z(read_z(totals("", "01", "120196", "120796", rep), tl), recount(s, {"", {}, rep}, "01", ""), tl,
             std::string("grand Z of the week for ") + rep);
    expect_z(read_z(totals(demo::kClerks[1].password, "01", "120696", "120696", rep), tl), recount(s, {clerk(2), {}, rep}), tl,
             std::string("X of the day for ") + rep + ", " + demo::kClerks[1].code);
    expect_detail("01", "120596", "120696", demo::kClerks[2].password, {clerk(3), {}, rep});
  }
}


// The day posted, then the removal of the invoices posted up to the day
// from the menu: what stays is every transaction not posted, every
// layaway and rental still out with the earlier transactions of its chain,
// each once, in its order, its link leading to the same transaction as
// before; and the grand Z of the day after the removal is the Z of what
// stays, counted from the file as it was; the report of the layaways
// still out is the same.
TEST_F(DayRecount, TheDayAfterTheRemovalOfPostedInvoices) {
  Day day(8);
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 120);
  const Posted posted = post_day(*this, 0);
  ASSERT_GT(posted.posted, 50);
  expect_removal(kDay);
}

// A removal up to the day before: the day's own transactions all stay, and
// its grand Z is the same.
TEST_F(DayRecount, TheDayAfterARemovalUpToTheDayBefore) {
  Day day(9);
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 120);
  const Posted posted = post_day(*this, 0);
  ASSERT_GT(posted.posted, 50);
  const std::vector<std::string> z_before = totals("");
  expect_removal("961205");
  const std::vector<std::string> z_after = totals("");
  ASSERT_EQ(z_after.size(), z_before.size());
  // Line by line but for the time of day it was printed at.
  for (size_t k = 0; k < z_before.size(); ++k) {
    if (z_before[k].find(':') == std::string::npos) {
      EXPECT_EQ(z_after[k], z_before[k]);
    }
  }
}

// HULV's transactions report of the day's division: each block's Total
// Invoice is the invoice's total as its receipt and the day's totals have
// it, to the cent.
TEST_F(DayRecount, TheTransactionsReportAgreesWithTheDaysTotals) {
  // A tax-exempt customer's status is "N": the report takes the state
  // status by its whole text, the day's totals by its first character.
  Day day(23, "N       ");
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 120);
  tm.files.close_all();
  // The whole of the division's file, every date and representative.
  expect_transactions_report();
  // One representative's, of the day before and the day.
  expect_transactions_report({"", {}, "R01"}, "961205", "961206");
}


// HULV's layaway and rental reports of the day, each of its three types,
// against the recount: the detail of what is still out, the summary of it,
// and every layaway, deposit, pick-up and cancellation of the day; each
// transaction of the kind once, in the file's order, with its total, what
// it took and what is left to pay; and the report's totals, in which a
// cancellation, a layaway no longer out and a void count for nothing.
TEST_F(DayRecount, TheLayawayAndRentalReportsAgreeWithTheDaysTotals) {
  Day day(19);
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 240);
  tm.files.close_all();
  expect_kind_reports(3);
}


// A percentage restocking charge after a percentage discount: taken on the
// subtotal less the discount in cents, as the receipt and posting take it.
// 100.06 less 15 % (15.01) is 85.05, and 10 % of it 8.505, so 8.51; less
// the discount held as a single (15.0100002) it would be 8.50. The grand Z,
// the transactions report and the ledger each hold the sale at the
// receipt's 76.54. An amount discount of 15.01 is taken in cents too: the
// ledger's 8.51, where the single would give 8.50.
TEST_F(DayRecount, ARestockingChargeAfterADiscountIsTheReceiptsToTheCent) {
  Day day(3);
  day.lay_out(tm.files);
  struct Case {
    const char* number;
    double price;
    float discount;
    bool discount_is_pct;
    float restock;
    double net;  // the receipt's: price less the discount less the charge
  };
  const Case cases[] = {{"900001", 100.06, 15, true, 10, 100.06 - 15.01 - 8.51},
                        {"900002", 100.16, 5, true, 10, 100.16 - 5.01 - 9.52},
                        {"900003", 100.06, 15.01f, false, 10, 100.06 - 15.01 - 8.51}};
  for (const Case& c : cases) {
    std::string h = rec128(), item = rec128(), pay = rec128();
    h[0] = 'H';
    h.replace(1, 12, clerk(1));
    h.replace(13, 3, "01S");
    h.replace(19, 4, test::le_single(7));
    h.replace(29, 6, kDay);
    h.replace(35, 4, test::le_single(c.discount));
    h[39] = c.discount_is_pct ? 'Y' : 'N';
    h.replace(40, 4, test::le_single(c.restock));
    h[44] = 'Y';
    h.replace(45, 8, "N       ");
    h.replace(53, 4, test::le_single(5));
    h.replace(57, 4, "N   ");
    h.replace(61, 4, test::le16(1) + test::le16(1));
    h.replace(65, 3, "N  ");
    h.replace(68, 4, test::le16(0) + "AA");
    h.replace(73, 6, "CASH  ");
    h.replace(85, 4, test::le32(0));
    h.replace(89, 8, "10:15:00");
    item[0] = 'B';
    item.replace(1, 12, "NOT-IN-STOCK");
    item.replace(48, 4, test::le_single(1));
    item.replace(52, 8, test::le_double(c.price));
    item.replace(60, 4, test::le_single(0));
    item.replace(64, 3, "HW1");
    item.replace(67, 8, test::le_double(1));
    item[75] = 'E';
    item.replace(89, 4, test::le_single(1));
    pay[1] = '1';
    pay.replace(18, 8, test::le_double(rnd(c.net, 2)));
    pay.replace(26, 4, test::le_single(0));
    pay.replace(30, 8, test::le_double(0));
    till::append_sale(tm.files, "PSBDY.RND", "PSHDR.RND", till::new_sale({{h, item, pay}, ""}, c.number), [] {}, 1);
  }
  tm.files.close_all();
  const Store s = store();
  const Tenders tl = tenders_of(s.pscc);
  const Totals z = recount(s, {});
  for (const Case& c : cases) {
    const auto inv = std::find_if(z.invoices.begin(), z.invoices.end(), [&](const Invoice& i) { return i.number == c.number; });
    ASSERT_NE(inv, z.invoices.end());
    EXPECT_EQ(cents(inv->total), cents(c.net)) << c.number;
  }
  expect_z(read_z(totals(""), tl), z, tl, "grand Z");
  std::map<std::string, std::string> report;
  for (const Block& b : blocks_of(transactions_report())) report[b.number] = b.total;
  for (const Case& c : cases) EXPECT_EQ(report[c.number], cents(c.net)) << c.number;
  post_day(*this, 0);
  const std::string gl = tm.folder.read("GLBKET24.RND");
  std::map<std::string, double> sales;
  for (int e = 2; e <= static_cast<int>(le(gl.substr(0, 4), 1, 4)) + 1 && static_cast<size_t>(e) * 160 <= gl.size(); ++e) {
    const std::string entry = gl.substr(static_cast<size_t>(e - 1) * 160, 160);
    if (at(entry, 1, 6) == "400100") sales[at(entry, 81, 6)] -= f64(entry, 25);
  }
  for (const Case& c : cases) EXPECT_EQ(cents(sales[c.number]), cents(c.net)) << c.number << " on the sales account";
}

}  // namespace
}  // namespace orv::day
