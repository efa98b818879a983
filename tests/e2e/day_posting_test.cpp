// The day's posting held against the day's grand Z: the bookkeeper's check
// of the ledger against the totals, from the raw bytes of the entries.
#include <gtest/gtest.h>

#include "posting/jeba.h"
#include "tests/e2e/day_recount.h"

namespace orv::day {

Posted post_day(DayStore& store, int32_t record) {
  store.tm.files.close_all();
  SharedBlock b = store.block;
  // The division table the suite's top program fills from SYSPARAM before
  // the first hand-over.
  const std::string sysparam = store.tm.folder.read("SYSPARAM.RND");
  b.DIVISION_COUNT = i16(sysparam.substr(0, 73), 1);
  for (int k = 1; k <= b.DIVISION_COUNT; ++k)
    b.DIVISION_TABLE[static_cast<size_t>(k)] = sysparam.substr(static_cast<size_t>(5 + k) * 73, 73);
  b.CALLER_NAME = "MENU0702";
  b.RUN_MODE = "AUTO";
  b.GL_POST = "Y";
  b.CURRENT_PERIOD = 24;
  b.TRANSACTION_RECORD = record;
  store.tm.folder.link("JEBA0702.EXE", ORV_JEBA_PROGRAM);
  Jeba jeba(store.machine, b);
  const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
  store.tm.files.close_all();
  Posted out;
  out.posted = jeba.outcome().posted;
  for (const auto& n : jeba.outcome().not_posted) out.refused.push_back(n.reason);
  // A run that left transactions unposted ends on its message.
  if (out.refused.empty()) {
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  }
  return out;
}

namespace {

using DayPosting = DayStore;

// The day posted in parts, a third of it in real time as each sale is made
// and the rest in the evening's batch, against the grand Z of both
// divisions: the state and city taxes posted are the Z's (with the city tax
// the prices include, which posting books as tax), the sales accounts hold
// the net sales less that included tax, each card's account its tender
// total; every sale of the day is posted once.
TEST_F(DayPosting, TheDayPostedInPartsAgreesWithTheZ) {
  Day day(31, "N       ");
  day.lay_out(tm.files);
  day.ring_up(tm.files, clerks(), tm.folder.read("INVENT01.RND"), 90);
  tm.files.close_all();
  const Store s = store();
  std::vector<int> unposted;
  const Raw before{s.body};
  for (int r = 2; r <= i32(before.rec(1), 1) + 1; ++r)
    if (before.rec(r)[0] == 'H' && before.rec(r)[65] == 'N' && at(before.rec(r), 24, 6) != "*VOID*") unposted.push_back(r);
  int posted = 0, refused = 0;
  for (size_t k = 0; k < unposted.size() / 3; ++k) {
    const Posted one = post_day(*this, unposted[k]);
    posted += one.posted;
    refused += static_cast<int>(one.refused.size());
  }
  const Posted batch = post_day(*this, 0);
  posted += batch.posted;
  // The tills take what the customer hands over: a cash customer's sale
  // paid short or over does not balance, and stays unposted, named.
  for (const std::string& reason : batch.refused) EXPECT_NE(reason.find("debits and credits differ"), std::string::npos) << reason;
  EXPECT_EQ(posted + static_cast<int>(batch.refused.size()), static_cast<int>(unposted.size()));
  EXPECT_GT(posted, static_cast<int>(unposted.size()) / 2);
  EXPECT_GE(static_cast<int>(batch.refused.size()), refused) << "a sale refused in real time is refused again";
  // The Z of what was posted.
  const Raw after{tm.folder.read("PSBDY.RND")};
  std::set<int> marked;
  for (const int r : unposted)
    if (after.rec(r)[65] == 'Y') marked.insert(r);
  EXPECT_EQ(static_cast<int>(marked.size()), posted);
  Totals z[2] = {recount(s, {"", marked}, "01"), recount(s, {"", marked}, "02")};

  // The day's entries, summed by account; and each invoice's entries on
  // the state tax account, which one posting makes at most once.
  const std::string gl = tm.folder.read("GLBKET24.RND");
  ASSERT_GE(gl.size(), 160u);
  std::map<std::string, double> by_account;
  std::map<std::string, int> state_entries;
  std::map<std::string, double> state_of;
  std::set<std::string> named;  // the invoices the entries name, as document or reference
  const int entries = static_cast<int>(le(gl.substr(0, 4), 1, 4));
  for (int e = 2; e <= entries + 1 && static_cast<size_t>(e) * 160 <= gl.size(); ++e) {
    const std::string entry = gl.substr(static_cast<size_t>(e - 1) * 160, 160);
    if (at(entry, 15, 6) != kDay) continue;
    by_account[at(entry, 1, 6)] += f64(entry, 25);
    named.insert(at(entry, 81, 6));
    named.insert(at(entry, 87, 6));
    if (at(entry, 1, 6) == "220000") ++state_entries[at(entry, 81, 6)];
    if (at(entry, 1, 6) == "220000") state_of[at(entry, 81, 6)] += f64(entry, 25);
  }
  for (const auto& [invoice, n] : state_entries) EXPECT_EQ(n, 1) << "invoice " << invoice << "'s state tax";
  // Every posted invoice that took money is in the ledger; none left
  // unposted is.
  for (const int r : unposted) {
    const std::string number = at(before.rec(r), 24, 6);
    if (at(before.rec(r), 30, 6) != kDay) continue;
    if (marked.contains(r)) {
      double paid = 0;
      for (int p = 1; p <= i16(before.rec(r), 64); ++p) paid += std::fabs(f64(before.rec(r + i16(before.rec(r), 62) + p), 19));
      EXPECT_TRUE(paid == 0 || named.contains(number)) << "invoice " << number << " is in no entry";
    } else {
      EXPECT_FALSE(named.contains(number)) << "invoice " << number << " was not posted";
    }
  }
  const auto row = [&](int r) { return (z[0].rows.count(r) ? z[0].rows[r].second : 0) + (z[1].rows.count(r) ? z[1].rows[r].second : 0); };
  const double included = z[0].included_city + z[1].included_city;
  const double net_sales = (row(1) + row(3)) + ((row(4) - row(2)) - row(37));
  EXPECT_EQ(cents(-by_account["220000"]), cents(row(8))) << "state tax";
  for (int d = 0; d < 2; ++d)
    for (const Invoice& inv : z[d].invoices) {
      const double want = (inv.type == 'R' ? -1 : 1) * inv.state;
      if (cents(-state_of[inv.number]) != cents(inv.type == 'S' || inv.type == 'R' || inv.type == 'P' ? want : 0))
        ADD_FAILURE() << "invoice " << inv.number << "'s state tax: posted " << -state_of[inv.number] << ", in the Z " << want;
    }
  EXPECT_EQ(cents(-by_account["210000"]), cents(row(7) + included)) << "city tax";
  EXPECT_EQ(cents(-(by_account["400000"] + by_account["400100"] + by_account["400200"] + by_account["400300"])),
            cents(net_sales - included))
      << "sales";
  // The bank's side: cash and cheques in local money, the Canadian cash
  // among them booked at its Canadian amount with the difference apart.
  EXPECT_EQ(cents(by_account["101000"] + by_account["101500"] + by_account["540000"]),
            cents(z[0].cash_and_cheques + z[1].cash_and_cheques))
      << "cash and cheques";
  const Tenders tl = tenders_of(s.pscc);
  // The paid-outs on the expense account; and the deposits and gift
  // certificates account: what the layaways, rentals and deposits on
  // account took and the cancellations paid back (in every tender), the
  // gift certificates sold, less the deposits applied at the pick-ups and
  // the gift certificates taken in.
  EXPECT_EQ(cents(by_account["510000"]), cents(row(35))) << "paid-outs";
  const size_t gift = static_cast<size_t>(tl.charge - 3);
  double applied = 0, on_account = 0, gifts_taken = 0;
  for (int d = 0; d < 2; ++d)
    for (const Invoice& inv : z[d].invoices) {
      gifts_taken += inv.tenders[gift];
      if (inv.type == 'D') on_account += inv.tendered;
      if (inv.type != 'P') continue;
      // The deposits a pick-up applies leave the account for a cash
      // customer; for an account customer only when the pick-up, not yet
      // paid in money, takes them whole.
      const std::string h = before.rec(inv.header);
      double deposits = 0, received = 0;
      for (int p = 1; p <= i16(h, 64); ++p) {
        const std::string pay = before.rec(inv.header + i16(h, 62) + p);
        (pay[1] == '0' ? deposits : received) += pay[1] <= '5' ? rnd(f64(pay, 19), 2) : 0;
      }
      const double total = rnd(inv.subtotal + inv.city + inv.state, 2);
      if (at(h, 74, 6) == "CASH  " || (rnd(received, 2) < total && deposits > 0 && total >= deposits)) applied += deposits;
    }
  // The receivable account, invoice by invoice: what each invoice leaves
  // on its customer's account (the total less the deposits it releases and
  // what was paid, a credit when paid over), and the credit notes taken in.
  // Where the Z has a Charge on a sale, return or pick-up, that is it,
  // with the credit notes.
  std::map<std::string, double> receivable;
  for (int e = 2; e <= entries + 1 && static_cast<size_t>(e) * 160 <= gl.size(); ++e) {
    const std::string entry = gl.substr(static_cast<size_t>(e - 1) * 160, 160);
    if (at(entry, 15, 6) == kDay && at(entry, 1, 6) == "120000")
      receivable[at(entry, 81, 6) == "CREDIT" ? at(entry, 87, 6) : at(entry, 81, 6)] += f64(entry, 25);
  }
  const size_t credit_note = static_cast<size_t>(tl.charge - 2);
  int charged = 0;
  for (int d = 0; d < 2; ++d)
    for (const Invoice& inv : z[d].invoices) {
      const std::string h = before.rec(inv.header);
      const int sign = inv.type == 'R' || inv.type == 'C' || inv.type == 'X' ? -1 : 1;
      double received = 0, other = 0, credit = 0, deposits = 0;
      int applied_count = 0;
      for (int p = 1; p <= i16(h, 64); ++p) {
        const std::string pay = before.rec(inv.header + i16(h, 62) + p);
        const double a = rnd(f64(pay, 19), 2);
        (pay[1] == '0' ? deposits : pay[1] <= '5' ? received : other) += a;
        if (pay[1] == '7') credit += a;
        applied_count += pay[1] == '0';
      }
      double want = sign * credit;
      const bool released = deposits > 0 && rnd(inv.subtotal + inv.city + inv.state, 2) >= deposits;
      if (at(h, 74, 6) != "CASH  " && (inv.type == 'S' || inv.type == 'R' || inv.type == 'P')) {
        const double total = rnd(inv.subtotal + inv.city + inv.state, 2);
        // Paid with nothing but other tenders, what they cover is taken
        // off whatever their sign.
        const double covered = received == 0 ? std::fabs(other) : other;
        if (rnd(received, 2) < total) want += sign * (total - (inv.type == 'P' && released ? deposits : 0) - received - covered);
        else want += rnd(sign * (total - received - other), 2);
      }
      EXPECT_EQ(cents(receivable[inv.number]), cents(want)) << "invoice " << inv.number << " on the receivable account";
      const double charge = inv.tenders[static_cast<size_t>(tl.charge)];
      if (rnd(charge, 2) != 0 && (inv.type == 'S' || inv.type == 'R' || inv.type == 'P') && applied_count <= 1 &&
          (deposits == 0 || released)) {
        EXPECT_EQ(cents(receivable[inv.number]), cents(charge + inv.tenders[credit_note])) << "invoice " << inv.number << "'s Charge";
        ++charged;
      }
    }
  EXPECT_GT(charged, 5);
  EXPECT_EQ(cents(by_account["230000"]),
            cents(-(row(12) + row(13) + row(18) + row(19)) - (row(14) + row(20)) - row(33) - on_account + applied + gifts_taken))
      << "deposits and gift certificates";
  const char* const cards[] = {"110100", "110200", "110300"};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(cents(by_account[cards[k]]), cents(z[0].tenders[static_cast<size_t>(3 + k)] + z[1].tenders[static_cast<size_t>(3 + k)]))
        << tl.labels[static_cast<size_t>(3 + k)];
}

}  // namespace
}  // namespace orv::day
