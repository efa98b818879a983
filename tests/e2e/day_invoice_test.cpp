// The day's invoices as TOVY prints them, of both stores, held against the
// same recount as the day's totals: every invoice's total (but a gift
// certificate's or a paid-out's, which print none), what an account
// customer's sale paid short leaves on charge (the Charge of the receipts
// detail), and what a new layaway or rental leaves to pay; and the
// reprints leave the transactions and the tenders as they were.
#include <gtest/gtest.h>

#include <algorithm>

#include "reprint/print/print_test_support.h"
#include "store/system_files.h"
#include "tests/e2e/day_recount.h"

namespace orv::day {
namespace {

void print_the_day(uint64_t seed, const std::string& exempt);

TEST(DayInvoices, EachInvoicePrintedAgreesWithTheDaysTotals) {
  // A tax-exempt customer's state status is "N", or a longer text whose
  // first character is all the receipt and the day's totals look at.
  for (const auto& [seed, exempt] : {std::pair<uint64_t, const char*>{23, "N       "}, {16, "Exempt  "}}) {
    SCOPED_TRACE(exempt);
    print_the_day(seed, exempt);
  }
}

void print_the_day(uint64_t seed, const std::string& exempt) {
  reprint::test::PrintFixture f(false);
  Day day(seed, exempt);
  day.lay_out(f.m.files);
  day.ring_up(f.m.files, f.m.folder.read("SYSPASWD.RND"), f.m.folder.read("INVENT01.RND"), 120);
  f.m.files.close_all();
  f.m.files.open(reprint::kSysparamFile, "SYSPARAM.RND", dos::FileMode::kRandom, 73);
  sysparam::load_division_table(f.m.files, reprint::kSysparamFile, f.block);
  f.m.files.close(reprint::kSysparamFile);
  f.open_driver_files();
  const Store s{f.m.folder.read("PSBDY.RND"), f.m.folder.read("PSCC.RND"), f.m.folder.read("SYSPARAM.RND"),
                f.m.folder.read("INDEX01.RND"), f.m.folder.read("INVENT01.RND")};
  const Tenders tl = tenders_of(s.pscc);
  // The harbour store's invoices take its own stock files.
  const Store harbour{s.body, s.pscc, s.sysparam, f.m.folder.read("INDEX02.RND"), f.m.folder.read("INVENT02.RND")};
  std::vector<Invoice> invoices = recount(s, {}).invoices;
  const size_t main_store = invoices.size();
  for (const Invoice& inv : recount(harbour, {}, "02").invoices) invoices.push_back(inv);
  ASSERT_GT(invoices.size(), main_store + 5);
  int checked = 0;
  for (const Invoice& inv : invoices) {
    // A gift certificate and a paid-out print no total.
    if (inv.type == 'G' || inv.type == 'X') continue;
    SCOPED_TRACE("invoice " + inv.number);
    f.m.keys.type("{SPACE}");
    const std::string out = f.print_record(inv.header, 20);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(out.substr(at, end - at));
    size_t from = 0;
    while (from < lines.size() && !trim(lines[from]).starts_with("Total ")) ++from;
    // A cancellation's total is what its lines come to, as for the other
    // kinds; the day's totals take what it paid back.
    const double total = inv.type == 'C' ? inv.subtotal + inv.city + inv.state : inv.total;
    EXPECT_EQ(cents(reprint::test::amount_after(lines, "Total ", from)), cents(total)) << out;
    ++checked;
    // Cash handed over with change back prints the change in place of
    // what is left to pay.
    const bool change = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return trim(l).starts_with("Change"); });
    const double charge = inv.tenders[static_cast<size_t>(tl.charge)];
    if (change) continue;
    if (inv.type == 'S' && rnd(charge, 2) > 0) {
      from = 0;
      EXPECT_EQ(cents(reprint::test::amount_after(lines, "On Charge", from)), cents(charge)) << out;
    }
    if (inv.type == 'L' && rnd(inv.total - inv.tendered, 2) > 0) {
      from = 0;
      EXPECT_EQ(cents(reprint::test::amount_after(lines, "Balance Due", from)), cents(inv.total - inv.tendered)) << out;
    }
  }
  EXPECT_GT(checked, 60);
  // Reprinting changes nothing the day's totals read.
  f.m.files.close_all();
  EXPECT_EQ(f.m.folder.read("PSBDY.RND"), s.body);
  EXPECT_EQ(f.m.folder.read("PSCC.RND"), s.pscc);
}

}  // namespace
}  // namespace orv::day
