/*
 * Builds a small store on disk, runs TotalsScan over it and checks the accumulators and the detail
 * invoices it leaves. Two kinds of proof are used: a recount made separately from the raw bytes of
 * PSBDY, and invoices whose figures are worked out by hand. A test first adds its own transactions
 * to the store and sets the switches, then calls scan(), which writes the store, opens the files,
 * runs the report and keeps the results in the fixture. Tests that need invoices of their own
 * mostly give them a division or dates apart from the fixture's, so that the selection picks them
 * alone.
 */
#include "reports/grax/totals_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "platform/file_table.h"
#include "reports/grax/grax_recount.h"
#include "reports/grax/grax_test_store.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/transaction_walk.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace psbdy;
using test::grax_recount::kCdn;
using test::grax_recount::kCharge;
using test::grax_recount::kTenders;
using test::grax_recount::Raw;
using test::grax_recount::Recount;
using test::grax_recount::RecountSelection;
using test::grax_recount::recount;

// The shared state of the tests. gtest makes a new fixture for each test, so invoices added by one
// are not seen by another. Within a test the store, the block and the switches last from one
// scan() to the next, while totals and details start afresh. The scan object holds references to
// the block, selection, tenders and totals, so these have to be members that outlive it.
class TotalsScanTest : public ::testing::Test {
 protected:
  TotalsScanTest() {
    test::grax_test_store(store);
    tm.keys.set_poll_limit(1000000);
  }

  // Opens the store as the selection leaves it and runs the scan.
  void scan(const RecountSelection& sel, const std::string& division = "01", const std::string& start = "940214",
            const std::string& end = "940215") {
    // A test may scan several times, and the run before leaves files 2, 3 and 4 open; they are
    // closed before the store is written again.
    tm.files.close_all();
    // The scan adds to what it is given, so without a fresh set of totals a second run would count
    // on top of the first.
    totals = ReportTotals{};
    details.clear();
    store.write(tm.files);
    dos::FileTable& files = tm.files;
    open_data_file(files, block, 2, "SYSPARAM", 73);
    sysparam::load_division_table(files, 2, block);
    // Number 2 is used twice, first for the parameters and then for the transactions, so it has to
    // be closed in between.
    files.close(2);
    open_data_file(files, block, 2, "PSBDY", 128);
    open_data_file(files, block, 3, "INDEX01", 16);
    open_data_file(files, block, 4, "INVENT01", 256);
    const IndexCounts counts = read_index_counts(files, 3, INDEX);
    selection.REPORT_DIVISION = division;
    selection.REPORT_START_DATE = start;
    selection.REPORT_END_DATE = end;
    // Six blanks are how the selection says "no cashier". The representative is passed on as it
    // is, which is why tests that name their selection write three blanks for none.
    selection.REPORT_CASHIER = sel.cashier.empty() ? std::string(6, ' ') : FNPAD(sel.cashier, 6);
    selection.REPORT_REP = sel.rep;
    selection.RUN_A_COUNT = counts.run_a;
    selection.RUN_B_COUNT = counts.run_b;
    // The two modes exclude each other here: product lines and hours are asked for only when the
    // receipts detail is not.
    selection.product_line_subtotals = !sel.detail;
    selection.time_distribution = !sel.detail;
    selection.receipts_detail = sel.detail;
    selection.password_key = std::string(kDefaultPasswordKey);
    // The position in this list is the tender code. Slot 0 is a filler, cash is 1, and the Charge
    // is the last entry at slot 8 until cards are added.
    tenders.TENDER_LABELS = {"", "Cash", "Check", "VISA ", "MasterC ", "Gift", "Cr.Note", "Coupon", "Charge"};
    // Added cards go in just before the last entry, so they push the Charge up: with 61 of them it
    // moves from slot 8 to 69. With none, nothing is inserted.
    tenders.TENDER_LABELS.insert(tenders.TENDER_LABELS.end() - 1, static_cast<size_t>(more_cards), "Card");
    // This has to follow the insertion above, which finds the Charge by its being last. Canadian
    // cash thus takes the slot right after the Charge.
    if (canadian) tenders.TENDER_LABELS.push_back("Cdn Cash");
    tenders.CHARGE_TENDER = kCharge + more_cards;
    tenders.CANADIAN_CASH_ACTIVE = canadian;
    TotalsScan scan(tm.machine, block, {statements, [this](int k) -> const std::string& { return messages[static_cast<size_t>(k)]; }},
                    selection, tenders, totals);
    // A copy is kept of each invoice, because the scan works all of them in one buffer that the
    // next invoice overwrites.
    scan.detail_line = [this](const DetailInvoice& invoice) { details.push_back(invoice); };
    scan.run(read_body_control(files, 2).body_record_count);
    // The recount reads these bytes. They are fetched only when the run returns, so after a scan
    // that ended in a failure they are still those of an earlier run, or empty.
    raw.bytes = tm.folder.read("PSBDY.RND");
  }

  // Call it after a scan with the same selection. The recount is told neither division nor dates,
  // so the callers keep the defaults of scan(). Counts must match exactly; amounts may differ by
  // 1e-9, since sums of doubles depend on the order of adding.
  void expect_equal_to_recount(const RecountSelection& sel) {
    const Recount want = recount(raw, sel);
    for (size_t n = 1; n <= 37; ++n) {
      EXPECT_EQ(totals.SUMMARY_COUNTS[n], want.counts[n]) << "row " << n;
      EXPECT_NEAR(totals.SUMMARY_TOTALS[n], want.totals[n], 1e-9) << "row " << n;
      EXPECT_NEAR(totals.SUMMARY_AVERAGES[n], want.averages[n], 1e-9) << "row " << n;
    }
    for (size_t t = 1; t <= kTenders; ++t) EXPECT_NEAR(totals.TENDER_TOTALS[t], want.tenders[t], 1e-9) << "tender " << t;
    for (size_t h = 1; h <= 24; ++h) {
      EXPECT_EQ(totals.HOUR_COUNTS[h], want.hour_counts[h]) << "slot " << h;
      EXPECT_NEAR(totals.HOUR_TOTALS[h], want.hour_totals[h], 1e-9) << "slot " << h;
    }
    // The scan lists product lines that sold nothing too; those are dropped here, so that both
    // sides hold only lines with an amount.
    std::map<std::string, std::pair<double, double>> lines;
    for (const ProductLineTotal& e : totals.PRODUCT_LINE_TOTALS)
      if (e.sales != 0 || e.returns != 0) lines[e.code] = {e.sales, e.returns};
    // The sizes are compared before the loop because lines[code] below adds a missing code with
    // zeros, which would hide the difference in number.
    ASSERT_EQ(lines.size(), want.lines.size());
    for (const auto& [code, amounts] : want.lines) {
      EXPECT_NEAR(lines[code].first, amounts.first, 1e-9) << code;
      EXPECT_NEAR(lines[code].second, amounts.second, 1e-9) << code;
    }
    EXPECT_EQ(totals.VOID_COUNT, want.voids);
    EXPECT_NEAR(totals.PREVIOUS_LAYAWAY_DEPOSITS, want.previous_layaway, 1e-9);
    EXPECT_NEAR(totals.PREVIOUS_RENTAL_DEPOSITS, want.previous_rental, 1e-9);
  }

  test::TestMachine tm;
  test::StoreBuilder store;
  SharedBlock block = default_short_block();
  dos::Statements statements;  // no handler armed: a failure ends the test's scan
  // Messages are looked up by number, so the list has 51 entries (0 to 50) with only two filled
  // in. Number 30 is the text one test looks for on the screen.
  std::vector<std::string> messages = [] {
    std::vector<std::string> m(51, "");
    m[28] = "Reading record [      ] of ";
    m[30] = "Assert failure";
    return m;
  }();
  bool canadian = true;  // the Canadian cash tender set up
  int more_cards = 0;    // cards set up before the Charge, beyond the fixture's
  ScanSelection selection;
  TenderList tenders;
  ReportTotals totals;
  std::vector<DetailInvoice> details;
  Raw raw;
};

TEST_F(TotalsScanTest, GrandTotalsEqualTheRecountFromTheRawBytes) {
  scan({});
  expect_equal_to_recount({});
  // The figures a bookkeeper checks by hand, from the fixture's invoices.
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::SALES], 5);
  EXPECT_EQ(totals.VOID_COUNT, 1);
  EXPECT_NEAR(totals.PREVIOUS_LAYAWAY_DEPOSITS, 30.00, 1e-9);
  EXPECT_NEAR(totals.PREVIOUS_RENTAL_DEPOSITS, 80.00, 1e-9);
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::RENT_ADDITIONAL], 1);  // linked past 65535
}

// Only the cashier is chosen here, the three blanks leaving the representative open. The sales
// fall from the 5 of the grand totals to 4, so the filter did leave one out.
TEST_F(TotalsScanTest, OneClerkAndOneRepEqualTheRecount) {
  scan({"SMITH", "   ", false});
  expect_equal_to_recount({"SMITH", "   ", false});
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::SALES], 4);
}

TEST_F(TotalsScanTest, OneRepEqualsTheRecount) {
  scan({"", "R01", false});
  expect_equal_to_recount({"", "R01", false});
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::SALES], 1);
}

TEST_F(TotalsScanTest, ReceiptsDetailTendersEqualTheRecountInvoiceByInvoice) {
  scan({"", "   ", true});
  const Recount want = recount(raw, {"", "   ", true});
  ASSERT_EQ(details.size(), want.invoice_tenders.size());
  for (size_t i = 0; i < details.size(); ++i)
    for (size_t t = 1; t <= kTenders; ++t) {
      // Slot t of an invoice is compared with slot t of the recount's invoice at the same
      // position, which also proves that the invoices come in file order on both sides.
      EXPECT_NEAR(details[i].INVOICE_TENDERS[t], want.invoice_tenders[i][t], 1e-9) << details[i].invoice_no << " " << t;
      // The line prints only the tenders the invoice is marked as paying.
      const uint64_t paid = details[i].tenders_added;
      // Only one direction is a rule: an amount other than 0 must be marked, while a marked slot
      // may hold 0. Bit 0 marks all slots at once, otherwise bit t speaks for slot t.
      if (details[i].INVOICE_TENDERS[t] != 0) {
        EXPECT_TRUE((paid & 1) != 0 || (paid >> t & 1) != 0) << details[i].invoice_no << " " << t;
      }
    }
  // The report's own tender totals are kept up in the detail mode as well, not only the figures of
  // each invoice.
  for (size_t t = 1; t <= kTenders; ++t) EXPECT_NEAR(totals.TENDER_TOTALS[t], want.tenders[t], 1e-9);
}

// Invoices worked out by hand, each showing one rule of the totals.
TEST_F(TotalsScanTest, InvoicesWorkedOutByHand) {
  scan({"", "   ", true});
  // Finds an invoice by its printed number, right-justified in 6. All voids print as "*VOID*", so
  // asking for that gives the first one.
  const auto invoice = [&](const char* no) {
    for (const DetailInvoice& d : details)
      if (d.invoice_no == FNRJUST(no, 6)) return d;
    ADD_FAILURE() << "no invoice " << no;
    return DetailInvoice{};
  };
  struct Case {
    const char* invoice;
    int tender;
    double amount;
    const char* why;
  };
  // A return counts with the sign turned: for 1003 the -30.00 in cash and the -70.00 on the Charge
  // make up the -100.00 of the invoice.
  const Case cases[] = {
      // 99.90 + 43.23 = 143.13, less 10 % (14.31) = 128.82; city 5 % of
      // 128.82 = 6.44 and state 7 % on it plus the city tax (tax on tax):
      // 9.47; 144.73 - 50.00 paid.
      {"1002", kCharge, 94.73, "an account sale paid short"},
      {"1003", kCharge, -70.00, "an account return refunded 30.00 of 100.00"},
      {"1003", 1, -30.00, "the refund"},
      {"1017", kCdn, 70.00, "Canadian cash"},
      {"1017", 1, -6.43, "its change given in local money"},
      {"1018", kCdn, 26.75, "Canadian cash exchanged"},
      {"1005", kCharge, 0.00, "a layaway never charges"},
      {"1001", kCharge, 0.00, "a cash customer paid short charges nothing"},
      {"*VOID*", 1, 9.99, "a void keeps its own amounts"},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(invoice(c.invoice).INVOICE_TENDERS[static_cast<size_t>(c.tender)], c.amount, 1e-9) << c.why;
}

// Without the Canadian cash tender a cash payment is local cash, whatever
// its number texts hold: the whole amount, and no change taken off. The
// code that would be Canadian cash is then past the list and counts in no
// tender.
TEST_F(TotalsScanTest, WithoutCanadianCashACashPaymentIsLocalCash) {
  // Must be set before scan(), which builds the tender list from it.
  canadian = false;
  test::Transaction& past = store.transaction('S', "3101", "940215");
  past.payment(kCdn, 5.00);
  scan({"", "   ", true});
  ASSERT_EQ(tenders.count(), kCharge);
  // With Canadian cash set up, 1017 shows 70.00 in that slot and -6.43 in cash; without it the
  // same payment record is 53.50 of local cash.
  const std::pair<const char*, double> cases[] = {{"1017", 53.50}, {"1018", 20.00}, {"3101", 0.00}};
  for (const auto& [no, cash] : cases) {
    const auto found = std::find_if(details.begin(), details.end(),
                                    [&](const DetailInvoice& d) { return d.invoice_no == FNRJUST(no, 6); });
    ASSERT_NE(found, details.end()) << no;
    // One more than the tender count, for the unused slot 0. The code of the payment on 3101 is
    // therefore one past the end, and its 5.00 must land nowhere.
    ASSERT_EQ(found->INVOICE_TENDERS.size(), static_cast<size_t>(kCharge) + 1);
    EXPECT_NEAR(found->INVOICE_TENDERS[1], cash, 1e-9) << no;
    if (std::string_view(no) != "3101") continue;
    for (double amount : found->INVOICE_TENDERS) EXPECT_EQ(amount, 0.0) << "a code past the list";
  }
}

// Each invoice's tenders are its own, whichever slots the invoices before
// it paid into: with 61 more cards the Charge is slot 69 and Canadian cash
// slot 70, past the first 64.
TEST_F(TotalsScanTest, EachInvoiceShowsOnlyItsOwnTenders) {
  more_cards = 61;
  struct Case {
    const char* no;
    int tender;  // the payment's code
    const char* canadian_cash;
    bool account;
  };
  // The order matters. Each invoice that pays into slot 69, slot 70 or both (8001, 8003, 8005) is
  // followed by one that uses neither, so an amount left in the shared buffer would show up there.
  const Case cases[] = {
      {"8001", TENDER_CODE::CHEQUE, "", true},  // part paid: the rest is a Charge
      {"8002", TENDER_CODE::CASH, "", false},
      {"8003", TENDER_CODE::CASH, "30.00", false},
      {"8004", TENDER_CODE::CHEQUE, "", false},
      {"8005", TENDER_CODE::CASH, "30.00", true},
      {"8006", TENDER_CODE::CASH, "", false},
  };
  for (const Case& c : cases) {
    test::Transaction& t = store.transaction('S', c.no, "940401");
    HDR_DIVISION.set(t.header, "09");
    if (c.account) HDR_CUSTOMER.set(t.header, "C00001");
    t.item("WIDGET", "Widget", 1, 100.00);
    // For a cash payment this text field carries the Canadian amount. With "30.00" in it the
    // invoice shows 30.00 in the Canadian slot and nothing in cash, although the payment record
    // says 40.00.
    PAY_EXPIRY.set(t.payment(c.tender, 40.00), c.canadian_cash);
  }
  scan({"", "   ", true}, "09", "940401", "940401");
  const size_t charge = static_cast<size_t>(kCharge + more_cards), cdn = charge + 1;
  ASSERT_EQ(tenders.count(), static_cast<int>(cdn));
  ASSERT_EQ(details.size(), std::size(cases));
  for (size_t i = 0; i < details.size(); ++i) {
    const Case& c = cases[i];
    const DetailInvoice& d = details[i];
    ASSERT_EQ(d.invoice_no, FNRJUST(c.no, 6));
    ASSERT_EQ(d.INVOICE_TENDERS.size(), cdn + 1);
    const size_t paid = *c.canadian_cash != 0 ? cdn : static_cast<size_t>(c.tender);
    for (size_t slot = 0; slot < d.INVOICE_TENDERS.size(); ++slot) {
      const double amount = d.INVOICE_TENDERS[slot];
      if (slot == paid) {
        EXPECT_EQ(amount, *c.canadian_cash != 0 ? 30.00 : 40.00) << c.no;
      } else if (slot == charge && c.account) {
        // Only the sign is checked, as the size of the debt is not the point here: 100.00 of goods
        // was paid in part, so something must be owed.
        EXPECT_GT(amount, 0.0) << c.no;
      } else {
        EXPECT_EQ(amount, 0.0) << c.no << " slot " << slot;
      }
    }
  }
}

// A discount of 3.33 is held as a 4-byte real a little below 3.33, so the
// total is 96.67 and a few ten-millionths: paid 96.67, an account customer
// owes nothing, and no fraction of a cent reaches the Charge.
TEST_F(TotalsScanTest, AnInvoicePaidToTheCentLeavesNoCharge) {
  test::Transaction& t = store.transaction('S', "3201", "940301");
  HDR_DIVISION.set(t.header, "09");
  HDR_CUSTOMER.set(t.header, "C00001");
  HDR_DISCOUNT.set(t.header, 3.33f);
  t.item("WIDGET", "Widget", 1, 100.00);
  t.payment(TENDER_CODE::CASH, 96.67);
  scan({"", "   ", true}, "09", "940301", "940301");
  ASSERT_EQ(details.size(), 1u);
  // Compared exactly. 3.33 as a 4-byte real is about 3.32999992, so the unrounded total would
  // leave some 0.00000008 owing after the 96.67 paid.
  EXPECT_EQ(details[0].INVOICE_TENDERS[kCharge], 0.0);
  EXPECT_EQ(totals.TENDER_TOTALS[kCharge], 0.0);
}

// The tax-on-tax flag is the one of the invoice's own division and profit
// center: division 02's "BB" desk, listed here without the flag, taxes
// 100.00 at 7 % on the price alone (7.00), while division 01's flagged "BB"
// desk taxes the 5.00 city tax too (7.35).
TEST_F(TotalsScanTest, TaxOnTaxIsTheFlagOfTheInvoicesOwnDivision) {
  store.division("02", "Harbour Store", 6.0f, 5.0f, "BB", "Rental desk");
  for (const char* division : {"01", "02"}) {
    test::Transaction& t = store.transaction('S', std::string("33") + division, "940302");
    HDR_DIVISION.set(t.header, division);
    // Both invoices name the same desk, so an answer looked up by profit center alone would give
    // them the same state tax.
    HDR_PROFIT_CENTER.set(t.header, "BB");
    HDR_CITY_TAX_RATE.set(t.header, 5);
    HDR_CITY_TAX_STATUS.set(t.header, "E");
    HDR_STATE_TAX_RATE.set(t.header, 7);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
    ITEM_STATE_TAX_FLAG.set(t.item("WIDGET", "Widget", 1, 100.00), "E");
    t.payment(TENDER_CODE::CASH, 105.00);
  }
  const std::pair<const char*, double> cases[] = {{"01", 7.35}, {"02", 7.00}};
  for (const auto& [division, state_tax] : cases) {
    scan({}, division, "940302", "940302");
    EXPECT_EQ(totals.SUMMARY_COUNTS[row::SALES], 1) << division;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::CITY_TAX], 5.00, 1e-9) << division;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::STATE_TAX], state_tax, 1e-9) << division;
  }
}

// One invoice per case, alone in division 09 on a day of its own.
TEST_F(TotalsScanTest, DiscountsRestockingAndTheRestockingCompany) {
  // The invoice member fills in a transaction that already has its number, date and division;
  // company is the name the block holds while that case is scanned.
  struct Case {
    const char* why;
    const char* company;
    std::function<void(test::Transaction&)> invoice;
    double sales, city_tax, state_tax;
  };
  const auto line = [](test::Transaction& t, const char* product, double price, const char* product_line) {
    dos::Record& item = t.item(product, "Line", 1, price);
    ITEM_STATE_TAX_FLAG.set(item, "E");
    ITEM_PRODUCT_LINE.set(item, product_line);
  };
  const auto taxes = [](test::Transaction& t, float city, const char* city_status, float state) {
    HDR_CITY_TAX_RATE.set(t.header, city);
    HDR_CITY_TAX_STATUS.set(t.header, city_status);
    HDR_STATE_TAX_RATE.set(t.header, state);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
  };
  const Case cases[] = {
      {"10 % off one line of 100.00: the city tax on 90.00", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 5, "E", 0);
         HDR_DISCOUNT.set(t.header, 10);
         HDR_DISCOUNT_IS_PCT.set(t.header, "Y");
         line(t, "WIDGET", 100.00, "HW1");
       },
       90.00, 4.50, 0},
      {"a reduction below a cent changes nothing", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 5, "E", 0);
         // Taken off, it would give 99.996; being under a cent it is ignored, so the sale stays
         // 100.00 and the tax 5.00.
         HDR_DISCOUNT.set(t.header, 0.004f);
         line(t, "WIDGET", 100.00, "HW1");
       },
       100.00, 5.00, 0},
      {"a discount on an invoice without lines: no ratio, no taxes", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 5, "E", 7);
         // The subtotal is 0, so the discount alone makes the sale -5.00. The reduction ratio
         // cannot be formed and counts as 0, which keeps both taxes at 0 despite their rates.
         HDR_DISCOUNT.set(t.header, 5);
       },
       -5.00, 0, 0},
      {"restocking lines of 3.99 are not state-taxed", "QUILLMEREBAXTON SUPPLY",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         // The R line stays in the sale, 3.99 + 10.00 = 13.99, but the 10 % is taken on the 10.00
         // alone: 1.00.
         line(t, "NOTLISTED", 3.99, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       13.99, 0, 1.00},
      {"restocking lines of 4.00 are", "QUILLMEREBAXTON SUPPLY",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         // At 4.00 the line is past the limit and taxed with the rest: 10 % of 14.00 is 1.40.
         line(t, "NOTLISTED", 4.00, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       14.00, 0, 1.40},
      {"another company's R lines are always taxed", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         // The same lines as in the 3.99 case under another company name: 10 % of 13.99 is 1.399,
         // rounded to 1.40.
         line(t, "NOTLISTED", 3.99, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       13.99, 0, 1.40},
  };
  // The day ties a case to its invoice. Both loops count it up in the same order, so the second
  // one finds each case's invoice by date.
  int day = 1;
  for (const Case& c : cases) {
    const std::string date = "9403" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    test::Transaction& t = store.transaction('S', std::to_string(5000 + day), date);
    HDR_DIVISION.set(t.header, "09");
    c.invoice(t);
    ++day;
  }
  day = 1;
  for (const Case& c : cases) {
    const std::string date = "9403" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    // Set before the scan is made, because whether the restocking rule applies is worked out once,
    // at preparation.
    block.COMPANY_NAME = c.company;
    scan({}, "09", date, date);
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::SALES], c.sales, 1e-6) << c.why;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::CITY_TAX], c.city_tax, 1e-9) << c.why;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::STATE_TAX], c.state_tax, 1e-9) << c.why;
    ++day;
  }
}

// The unit factor is the larger of the stored value and 1, whatever the
// bytes hold: an account sale of one 10.00 line paid 10.00 counts 10.00 and
// owes nothing, unless a factor above 1 divides the line.
TEST_F(TotalsScanTest, TheUnitFactorIsTheLargerOfTheStoredOneAndOne) {
  // Stored values of 0, 0.5, -2, 1e-300 and NaN all lose to 1 and leave the line at 10.00. Only
  // the 4 wins: 10.00 / 4 = 2.50.
  const struct {
    const char* product;
    double stored;
    double sales;
  } cases[] = {{"F-ZERO", 0, 10.00},     {"F-HALF", 0.5, 10.00}, {"F-ONE", 1, 10.00},         {"F-MINUS-TWO", -2, 10.00},
               {"F-NAN", std::nan(""), 10.00}, {"F-TINY", 1e-300, 10.00}, {"F-FOUR", 4, 2.50}};
  const auto date_of = [](int day) { return "9404" + std::string(day < 10 ? "0" : "") + std::to_string(day); };
  int day = 1;
  for (const auto& c : cases) {
    invent::UNIT_FACTOR.set(store.product(c.product, c.product, "HW1", test::IndexRun::kA), c.stored);
    test::Transaction& t = store.transaction('S', std::to_string(6000 + day), date_of(day));
    HDR_DIVISION.set(t.header, "09");
    HDR_CUSTOMER.set(t.header, "C00001");
    ITEM_PRODUCT_LINE.set(t.item(c.product, "Line", 1, 10.00), "HW1");
    // Paid with exactly the expected sale, so a wrong factor would also show as a Charge on the
    // account.
    t.payment(TENDER_CODE::CASH, c.sales);
    ++day;
  }
  day = 1;
  for (const auto& c : cases) {
    scan({}, "09", date_of(day), date_of(day));
    ++day;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::SALES], c.sales, 1e-9) << c.product;
    EXPECT_EQ(totals.TENDER_TOTALS[kCharge], 0.0) << c.product;
    ASSERT_EQ(totals.PRODUCT_LINE_TOTALS.size(), 3u) << c.product;
    EXPECT_NEAR(totals.PRODUCT_LINE_TOTALS[0].sales, c.sales, 1e-9) << c.product;  // HW1
    // A factor that is no number is replaced by 1 and does not count as damage, unlike a price or
    // a quantity that is none.
    EXPECT_FALSE(totals.INVOICE_DAMAGED) << c.product;
  }
}

// A reduction of one cent held as a 4-byte real is a cent: the lines are
// reduced and taxed again, and an invoice paid to the cent owes nothing.
TEST_F(TotalsScanTest, AOneCentDiscountOrRestockingChargeCounts) {
  // As a double, 0.01f is about 0.0099999998, a little under 0.01, so a plain comparison with 0.01
  // would take it for less than a cent and drop it.
  const struct {
    char type;
    bool restock;
    double paid;
    int row;
    double amount, city_tax;
  } cases[] = {
      // 100.00 less 0.01 = 99.99; city tax 5 % of it 5.00 (4.9995): 104.99.
      {'S', false, 104.99, row::SALES, 99.99, 5.00},
      // A return of 100.00 with 0.01 restocking: 99.99 refunded.
      {'R', true, 99.99, row::RETURNS, 99.99, 0},
  };
  int day = 1;
  for (const auto& c : cases) {
    test::Transaction& t = store.transaction(c.type, std::to_string(6100 + day), "94050" + std::to_string(day));
    HDR_DIVISION.set(t.header, "09");
    HDR_CUSTOMER.set(t.header, "C00001");
    if (c.city_tax != 0) {
      HDR_CITY_TAX_RATE.set(t.header, 5);
      HDR_CITY_TAX_STATUS.set(t.header, "E");
    }
    (c.restock ? HDR_RESTOCK : HDR_DISCOUNT).set(t.header, 0.01f);
    ITEM_PRODUCT_LINE.set(t.item("WIDGET", "Widget", 1, 100.00), "HW1");
    t.payment(TENDER_CODE::CASH, c.paid);
    ++day;
  }
  day = 1;
  for (const auto& c : cases) {
    const std::string date = "94050" + std::to_string(day++);
    scan({}, "09", date, date);
    EXPECT_NEAR(totals.SUMMARY_TOTALS[static_cast<size_t>(c.row)], c.amount, 1e-9) << c.type;
    // The returns row holds the refund as a positive amount, while a return's tax is taken away
    // from the tax row.
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::CITY_TAX], c.type == 'R' ? -c.city_tax : c.city_tax, 1e-9) << c.type;
    EXPECT_EQ(totals.TENDER_TOTALS[kCharge], 0.0) << c.type << ": no phantom Charge";
    // The same invoice is scanned again in the receipts detail mode, where the Charge is read from
    // the invoice itself and not from the report's totals.
    scan({"", "   ", true}, "09", date, date);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].INVOICE_TENDERS[kCharge], 0.0) << c.type;
  }
}

// An amount whose bytes are no number stops the scan at its invoice, through
// the handler (none is armed here: the failure ends the scan and names the
// invoice), before the invoice reaches the detail line or any total.
TEST_F(TotalsScanTest, AnAmountThatIsNotANumberStopsTheScanAtItsInvoice) {
  const struct {
    const char* why;
    std::function<void(test::Transaction&)> damage;
  } cases[] = {
      {"a price", [](test::Transaction& t) { ITEM_PRICE.set(t.item("WIDGET", "Widget", 1, 1.00), std::nan("")); }},
      {"a quantity", [](test::Transaction& t) { ITEM_QTY.set(t.item("WIDGET", "Widget", 1, 1.00), std::nanf("")); }},
      {"a discount", [](test::Transaction& t) { HDR_DISCOUNT.set(t.header, std::nanf("")); }},
      {"a tax rate", [](test::Transaction& t) {
         // The rate is infinite rather than NaN, and the line added below gives it an amount to be
         // taken on.
         HDR_CITY_TAX_RATE.set(t.header, std::numeric_limits<float>::infinity());
         HDR_CITY_TAX_STATUS.set(t.header, "E");
         t.item("WIDGET", "Widget", 1, 1.00);
       }},
      {"a payment", [](test::Transaction& t) { t.payment(TENDER_CODE::CHEQUE, std::numeric_limits<double>::infinity()); }},
      {"a Canadian cash amount", [](test::Transaction& t) { PAY_EXPIRY.set(t.payment(TENDER_CODE::CASH, 1.00), "1E999"); }},
      {"an applied deposit", [](test::Transaction& t) { t.payment(TENDER_CODE::DEPOSIT_APPLIED, std::nan("")); }},
  };
  int day = 1;
  for (const auto& c : cases) {
    const std::string date = "94060" + std::to_string(day++);
    // The damaged invoice stands between two good ones: 7001 must be worked before the stop, and
    // 7003 must not be reached.
    test::Transaction& good = store.transaction('S', "7001", date);
    good.item("WIDGET", "Widget", 1, 5.00);
    good.payment(TENDER_CODE::CASH, 5.00);
    c.damage(store.transaction('S', "7002", date));
    store.transaction('S', "7003", date).item("WIDGET", "Widget", 1, 5.00);
  }
  day = 1;
  for (const auto& c : cases) {
    const std::string date = "94060" + std::to_string(day++);
    // The stop comes before the two modes part, so every kind of damage is tried in both.
    for (bool detail : {false, true}) {
      try {
        scan({"", "   ", detail}, "01", date, date);
        ADD_FAILURE() << c.why << ": the scan went on";
      } catch (const dos::ProgramFailure& failure) {
        EXPECT_EQ(failure.error_number(), dos::kOverflow) << c.why;
        EXPECT_EQ(failure.statement(), kDamagedInvoiceStatement) << c.why;
        EXPECT_NE(std::string(failure.what()).find("Invoice 7002 has an amount that is not a number."), std::string::npos)
            << c.why << ": " << failure.what();
      }
      // The totals belong to the fixture, so the number noted there can still be read after the
      // failure has ended the scan. It has no blanks around it, unlike the right-justified number
      // of a detail line.
      EXPECT_EQ(totals.DAMAGED_INVOICE, "7002") << c.why;
      // The invoice before the damaged one was printed and the damaged one was not; in the X/Z
      // mode no detail line is called at all.
      ASSERT_EQ(details.size(), detail ? 1u : 0u) << c.why;
      if (detail) {
        EXPECT_EQ(details[0].invoice_no, "  7001") << c.why;
      }
    }
  }
}

TEST_F(TotalsScanTest, HoursCountOnlyTheirOwnSlots) {
  scan({});
  // The slot is the hour plus 1, so 00 to 23 fill slots 1 to 24 and the 9am hour is slot 10.
  EXPECT_EQ(totals.HOUR_COUNTS[10], 2) << "09:15 and 09:40 in the 9am slot";
  EXPECT_TRUE(totals.HOURS_USED);
  int32_t counted = 0;
  // The sum runs over slot 0 too, so an invoice counted there by mistake would be noticed.
  for (int32_t c : totals.HOUR_COUNTS) counted += c;
  EXPECT_EQ(counted, 16) << "the void, a blank time and hour 25 count in no slot";
  // The account return of 100.00 refunded 30.00 counts -30.00 - 70.00.
  EXPECT_NEAR(totals.HOUR_TOTALS[12], -100.00 - 40.00, 1e-9);
}

TEST_F(TotalsScanTest, EscStopsTheScanAtOnce) {
  // The polls are given another key, then no key, then Esc. Neither of the first two may stop the
  // scan, which is why the first invoice is still counted.
  tm.keys.type("x{NONE}{ESC}");
  scan({});
  EXPECT_TRUE(totals.REPORT_CANCELLED);
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::NET_SALES], 0) << "no derived rows after a cancelled scan";
  EXPECT_EQ(totals.SUMMARY_COUNTS[row::SALES], 1) << "only the first invoice was read";
}

TEST_F(TotalsScanTest, AnItemRecordOutOfPlaceTotalsOnlyTheLinesRead) {
  // An account sale whose header counts three items where one follows: its
  // second item is the next invoice's header.
  test::Transaction& broken = store.transaction('S', "3001", "940215");
  // An account customer is needed for the check at the end: only then does the unpaid rest of the
  // invoice become a Charge.
  HDR_CUSTOMER.set(broken.header, "C00001");
  broken.item("WIDGET", "Widget", 1, 10.00);
  broken.keep_header_counts = true;
  HDR_ITEM_COUNT.set(broken.header, 3);
  HDR_PAYMENT_COUNT.set(broken.header, 0);
  // Stored right after the one line of 3001, so its header is the record the scan reads as that
  // invoice's second item.
  test::Transaction& next = store.transaction('S', "3002", "940215");
  next.item("WIDGET", "Widget", 1, 99.00);
  next.payment(TENDER_CODE::CASH, 99.00);
  scan({"", "   ", true});
  // Makes sure there is a last but one entry to look at below. The two invoices were added last,
  // so they are the last two details.
  ASSERT_GE(details.size(), 2u);
  EXPECT_NE(tm.screen_text().find("Assert failure"), std::string::npos);
  const DetailInvoice& charged = details[details.size() - 2];
  ASSERT_EQ(charged.invoice_no, "  3001");
  EXPECT_NEAR(charged.INVOICE_TENDERS[kCharge], 10.00, 1e-9) << "only its own line read is owed";
  // The header that was misread as an item of 3001 is still worked as an invoice of its own.
  EXPECT_EQ(details.back().invoice_no, "  3002") << "the scan goes on";
}

}  // namespace
}  // namespace orv
