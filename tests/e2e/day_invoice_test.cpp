// The day's invoices as TOVY prints them, held against the same recount as
// the day's totals: every invoice's total, what an account customer's sale
// paid short leaves on charge (the Charge of the receipts detail), and what
// a new layaway or rental leaves to pay; and the reprints leave the
// transactions and the tenders as they were.
#include <gtest/gtest.h>

#include "reprint/print/print_test_support.h"
#include "store/system_files.h"
#include "tests/e2e/day_recount.h"

namespace orv::day {
namespace {

TEST(DayInvoices, EachInvoicePrintedAgreesWithTheDaysTotals) {
  reprint::test::PrintFixture f(false);
  Day day(23, "N       ");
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
  const Totals z = recount(s, {});
  int checked = 0;
  for (const Invoice& inv : z.invoices) {
    if (inv.is_void || !(inv.type == 'S' || inv.type == 'R' || inv.type == 'P' || (inv.type == 'L' && inv.link == 0))) continue;
    SCOPED_TRACE("invoice " + inv.number);
    f.m.keys.type("{SPACE}");
    const std::string out = f.print_record(inv.header, 20);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(out.substr(at, end - at));
    size_t from = 0;
    while (from < lines.size() && !trim(lines[from]).starts_with("Total ")) ++from;
    EXPECT_EQ(cents(reprint::test::amount_after(lines, "Total ", from)), cents(inv.total)) << out;
    const double charge = inv.tenders[static_cast<size_t>(tl.charge)];
    if (inv.type == 'S' && rnd(charge, 2) > 0) {
      from = 0;
      EXPECT_EQ(cents(reprint::test::amount_after(lines, "On Charge", from)), cents(charge)) << out;
    }
    if (inv.type == 'L' && rnd(inv.total - inv.tendered, 2) > 0) {
      from = 0;
      EXPECT_EQ(cents(reprint::test::amount_after(lines, "Balance Due", from)), cents(inv.total - inv.tendered)) << out;
    }
    ++checked;
  }
  EXPECT_GT(checked, 60);
  // Reprinting changes nothing the day's totals read.
  f.m.files.close_all();
  EXPECT_EQ(f.m.folder.read("PSBDY.RND"), s.body);
  EXPECT_EQ(f.m.folder.read("PSCC.RND"), s.pscc);
}

}  // namespace
}  // namespace orv::day
