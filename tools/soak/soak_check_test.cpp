// The checks on a small store built byte by byte: a whole, posted store
// passes every one; each kind of damage fails the check that names it (a
// torn record also leaves its sale not whole), and what a kill or a removal
// may rightly leave fails none.
#include "tools/soak/soak_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace orv::soak {
namespace {

// Fields a test does not set stay spaces, and spaces in a binary field still read as a number: two
// of them as an int16 give 8224. The builders that start from this record therefore write their
// zeros out.
std::string record(char kind) {
  std::string r(128, ' ');
  r[0] = kind;
  return r;
}
// Copies the value's bytes at pos, counted from 1 as in the record layouts, while operator[] and
// replace() in this file count from 0. The type of value sets the width, so a bare 0 would go in
// as a four-byte int; hence the explicit put<float>, put<double> and put<int16_t>. There is no
// bounds check: pos - 1 + sizeof value must stay within r.
template <typename T>
void put(std::string& r, size_t pos, T value) {
  std::memcpy(r.data() + pos - 1, &value, sizeof value);
}
// The invoice must be exactly six characters: replace() swaps six bytes for the whole text, so a
// shorter or longer one would change the record's length and shift the fields behind it. The
// counts must match the item and payment records the caller puts after the header. The posted flag
// at index 65 follows directly on the payment count, which fills indexes 63 and 64.
std::string header(const char* invoice, int16_t items, int16_t payments, char posted) {
  std::string h = record('H');
  h[15] = 'S';
  h.replace(23, 6, invoice);
  put<float>(h, 20, 0), put<float>(h, 36, 0), put<float>(h, 41, 0), put<float>(h, 54, 0);
  put(h, 62, items), put(h, 64, payments);
  h[65] = posted;
  put<int16_t>(h, 69, 0);
  put<int32_t>(h, 86, 0);
  return h;
}
// Quantity 1 at a price with no cost; a test that needs other figures writes over them. A NaN
// price makes the record one whose amount is no number.
std::string item(double price) {
  std::string r = record('B');
  put<float>(r, 49, 1), put(r, 53, price), put<float>(r, 61, 0), put<double>(r, 68, 0);
  return r;
}
std::string payment(double amount) {
  std::string r = record(' ');
  r[1] = '1';
  put(r, 19, amount), put<double>(r, 31, 0);
  return r;
}
// The first record of the transaction files. The count is of the records after it, so a file of n
// records in all carries n - 1 here.
std::string control(int32_t count) {
  std::string r(128, '\0');
  put(r, 1, count);
  return r;
}
// The sign picks the account: a positive amount goes to 1010000101, a negative one to 4000000101.
// An invoice balances when it has one of each with the same size, as 9.5 and -9.5.
std::string entry(const char* invoice, double amount) {
  std::string r(160, ' ');
  r.replace(0, 10, amount > 0 ? "1010000101" : "4000000101");
  r.replace(80, 6, invoice);
  put(r, 25, amount);
  return r;
}

// Two sales of 9.50 that were logged, written, posted and entered in the ledger, with evidence and
// store in agreement. Tests change one side and see which checks notice. The store's files map
// stays empty, so the recounts of receivables, history and commissions do not run here.
struct Fixture {
  Store store;
  Evidence evidence;
  Fixture() {
    for (const char* invoice : {"100001", "100002"}) {
      // The logged header carries 'N', as a till writes it before posting; rebuild() puts 'Y' in
      // the file's copy. The sale check must therefore accept this difference between log and
      // file.
      TillSale sale{invoice, {header(invoice, 1, 1, 'N'), item(9.5), payment(9.5)}, "", true};
      evidence.sales.push_back(sale);
    }
    // Gives record 0 the count 6, then header, item and payment of 100001 as records 1 to 3 and
    // those of 100002 as records 4 to 6. The damage offsets below rely on this: 128 + 65 is the
    // first header's posted flag, 2 * 128 + 53 the first item's price.
    rebuild({0, 1});
    store.details = control(0);
    std::string glbket(160, '\0');
    // Four entries follow this control record, two for each invoice, so the first entry starts at
    // byte 160 and its amount is at 160 + 25.
    put<int32_t>(glbket, 1, 4);
    for (const char* invoice : {"100001", "100002"}) glbket += entry(invoice, 9.5) + entry(invoice, -9.5);
    store.entries["GLBKET24.RND"] = glbket;
    // Each account's balance is the sum of its entries: 9.5 twice gives 19.0 on one and -19.0 on
    // the other, 0.00 together.
    for (const auto& [account, balance] : {std::pair{"1010000101", 19.0}, std::pair{"4000000101", -19.0}}) {
      std::string budget(800, '\0');
      budget.replace(0, 10, account);
      // Period 24 has its balance at 219 + 11 * 24 = 483 in the 800-byte account record. The
      // period must be that of GLBKET24, or the entries and the balances would not meet.
      put(budget, 219 + (24 - 13) * 24, balance);
      store.balances += budget;
    }
  }
  // PSBDY holding the logged sales at these indexes, posted.
  void rebuild(std::vector<size_t> order) {
    // An index may be repeated or left out, which is how the tests make a sale appear twice or go
    // missing. The control count is worked out from the result, so such a file still has whole
    // records and a true count.
    std::string data;
    for (size_t k : order) {
      std::vector<std::string> body = evidence.sales[k].body;
      body[0][65] = 'Y';
      for (const std::string& r : body) data += r;
    }
    store.body = control(static_cast<int32_t>(data.size() / 128)) + data;
  }
  // Names come in the order check_store runs its checks, and the tests compare whole lists. A
  // damage that trips a further check therefore fails the test just as one that goes unnoticed
  // does.
  std::vector<std::string> failed() const {
    std::vector<std::string> names;
    for (const Result& r : check_store(store, evidence))
      if (!r.passed) names.push_back(r.check);
    return names;
  }
};

TEST(SoakCheck, AWholePostedStorePassesEveryCheck) {
  Fixture f;
  // Five checks on the transactions, journal and event lines plus two on the ledger, which run
  // because the store holds a GLBKET file.
  EXPECT_EQ(check_store(f.store, f.evidence).size(), 7u);
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
}

TEST(SoakCheck, EachDamageFailsTheCheckThatNamesIt) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> damage;
    std::vector<std::string> checks;
  };
  const std::vector<std::string> torn = {"no torn record", "every sale once and whole"};
  const std::vector<std::string> ledger = {"ledger entries once per invoice and balanced",
                                           "GLBUDGET balances equal the entries and add up to 0.00"};
  const Case cases[] = {
      {"a sale twice", [](Fixture& f) { f.rebuild({0, 1, 0}); }, {"every sale once and whole"}},
      {"a sale done but gone, never posted",
       [](Fixture& f) {
         // The ledger has to go too: its entries for 100002 would show that the sale had been
         // posted, and that would explain its absence. Without a GLBKET file the two ledger checks
         // do not run, so they add no failure.
         f.rebuild({0});
         f.store.entries.clear();
         f.store.balances.clear();
       }, {"every sale once and whole"}},
      {"an open layaway gone, though a run posted it",
       [](Fixture& f) {
         // Type 'L' with 'Y' at index 67 makes the logged sale an open layaway. Having been posted
         // explains why an ordinary sale is gone, but not why this one is.
         f.evidence.sales[1].body[0][15] = 'L', f.evidence.sales[1].body[0][67] = 'Y';
         f.evidence.posted.insert("100002");
         f.rebuild({0});
       }, {"every sale once and whole"}},
      {"an item's byte changed", [](Fixture& f) { f.store.body[3 * 128 + 60] ^= 1; }, {"every sale once and whole"}},
      {"a sale no till wrote",
       [](Fixture& f) { f.store.body += header("999999", 0, 0, 'Y'), put<int32_t>(f.store.body, 1, 7); },
       {"every sale once and whole"}},
      {"a header left unposted", [](Fixture& f) { f.store.body[128 + 65] = 'N'; }, {"every header posted"}},
      {"a transaction to be left unposted, posted",
       [](Fixture& f) {
         // The header keeps its 'Y', which is the fault. The event line names the invoice and its
         // text is among those meant, so nothing but the flag can fail; 43 characters and 37
         // spaces make the 80-byte line.
         f.evidence.left_unposted.insert("100001");
         f.store.events = "12.06.96 10:00 AM Invoice 100001 not posted" + std::string(37, ' ');
         f.evidence.events_meant = {"not posted"};
       },
       {"every header posted"}},
      {"a transaction left unposted that no event line names",
       [](Fixture& f) {
         // Here the flag is 'N' as it should be, and what is missing is the PSERRORS line naming
         // the invoice.
         f.evidence.left_unposted.insert("100001");
         f.store.body[128 + 65] = 'N';
       },
       {"every header posted"}},
      {"a record cut short", [](Fixture& f) { f.store.body.resize(f.store.body.size() - 5); }, torn},
      {"an amount that is no number",
       [](Fixture& f) { put<double>(f.store.body, 2 * 128 + 53, 0.0 / 0.0); }, torn},
      {"a journal left", [](Fixture& f) { f.store.journal = "POSTJRNL"; }, {"POSTJRNL empty"}},
      {"an event line no run meant", [](Fixture& f) { f.store.events = std::string(80, 'x'); },
       {"PSERRORS only lines meant"}},
      {"an invoice whose entries do not balance",
       [](Fixture& f) { put<double>(f.store.entries["GLBKET24.RND"], 160 + 25, 9.49); }, ledger},
      {"an invoice's entries twice",
       [](Fixture& f) {
         // Both added entries balance between themselves, so the invoice still comes to 0.00 and
         // it is the repetition that is caught. The accounts then add up to 28.5 and -28.5 against
         // balances of 19.0 and -19.0, which fails the second check as well.
         std::string& g = f.store.entries["GLBKET24.RND"];
         g += entry("100002", 9.5) + entry("100002", -9.5);
         put<int32_t>(g, 1, 6);
       },
       ledger},
      {"a balance its entries do not explain",
       [](Fixture& f) { put<double>(f.store.balances, 800 + 219 + 11 * 24, -19.5); },
       {"GLBUDGET balances equal the entries and add up to 0.00"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.damage(f);
    EXPECT_EQ(f.failed(), c.checks) << c.what;
  }
}

TEST(SoakCheck, WhatAKillOrARemovalMayLeaveIsNoFault) {
  Fixture f;
  // A sale begun but not done may be missing; one removed after a run posted it too.
  f.evidence.sales.push_back({"100003", {header("100003", 0, 0, 'N')}, "", false});
  f.evidence.sales[1].done = true;
  // Leaves 100002 and 100003 out of the file. The first was done, so its absence needs a posting
  // to explain it; the second was only begun and needs nothing.
  f.rebuild({0});
  f.evidence.posted.insert("100002");
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  // Or the ledger names it: posted by a run whose words were not kept.
  f.evidence.posted.clear();
  // A rental brought back moves no money: gone after a removal, it was posted.
  f.evidence.sales.push_back({"100004", {header("100004", 1, 0, 'N'), item(0)}, "", true});
  // 100004 was done, is not in the file, and neither a posting run nor the ledger names it. A
  // removal having been run is what accounts for it, and setting the count back to 0 below makes
  // the same store fail.
  f.evidence.removals = 1;
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  f.evidence.removals = 0;
  EXPECT_EQ(f.failed(), std::vector<std::string>{"every sale once and whole"});
  f.evidence.removals = 1;
  // A line a run means to write; a fresh store's own lines.
  f.store.events_at_start = std::string(80, 'a');
  // The first 80 bytes match no text in events_meant and pass because the fresh store already held
  // them. The added line passes because it contains "not posted".
  f.store.events = f.store.events_at_start + "12.06.96 10:00 AM Invoice 100009 not posted" + std::string(37, ' ');
  f.evidence.events_meant = {"not posted"};
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  // Its reason going on in the record after it.
  f.store.events += std::string(18, ' ') + "range" + std::string(57, ' ');
  // The 18 + 5 + 57 = 80 bytes just added hold no meant text themselves; they are accepted as the
  // rest of the line before them.
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  // A transaction posting leaves alone, its amount no number: unposted and
  // named in the log, it is neither torn nor missing from the postings.
  f.evidence.left_unposted = {"100009"};
  // The invoice is the one the event line above already names, so the header can stay 'N' and the
  // NaN price is not taken for a torn record.
  f.evidence.sales.push_back({"100009", {header("100009", 1, 0, 'N'), item(0.0 / 0.0)}, "", true});
  f.store.body += f.evidence.sales.back().body[0] + f.evidence.sales.back().body[1];
  // The size now covers the control record, three records of 100001 and two of 100009; less the
  // control record that is 5.
  put<int32_t>(f.store.body, 1, static_cast<int32_t>(f.store.body.size() / 128 - 1));
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
}

TEST(SoakCheck, ATillLogsLastLineCutByAKillIsLeftOut) {
  const std::string body(256, 'a');
  std::string hex;
  for (unsigned char c : body) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  // A "-" stands where a sale has no details record. The last line stops after nine hex digits
  // with no newline, as a killed till would leave it, so 100003 must not come back as a sale,
  // while 100002, whole but without its "D" line, must come back as not done.
  const std::string log = "B 100001 " + hex + " -\nD 100001 2 0\nB 100002 " + hex + " -\nB 100003 " + hex.substr(0, 9);
  const std::vector<TillSale> sales = read_till_log(log);
  ASSERT_EQ(sales.size(), 2u);
  EXPECT_TRUE(sales[0].done);
  EXPECT_FALSE(sales[1].done);
  EXPECT_EQ(sales[0].body.size(), 2u);
  EXPECT_EQ(sales[0].body[1], std::string(128, 'a'));
}

}  // namespace
}  // namespace orv::soak

namespace orv::soak {
namespace {

TEST(SoakCheck, TheGrandZsCountsAndPaymentsByKindAreRecountedFromTheTransactions) {
  // Two records, a header and one payment, for division 01 on 961206. Invoice numbers are padded
  // to six characters for header().
  auto sale = [](const char* invoice, char type, double paid) {
    std::string h = header(invoice, 0, 1, 'Y');
    h[15] = type;
    h.replace(13, 2, "01");
    h.replace(29, 6, "961206");
    return h + payment(paid);
  };
  std::string other_day = sale("  1004", 'S', 1);
  other_day.replace(29, 6, "961205");
  // Ten records: two sales of 5 and 7, a void, an expense of 18 and a sale of the day before. The
  // report below must show 2 sales of 12.00 in all, 6.00 on average, 1 void and 1 expense; the
  // void's 3 and the other day's 1 belong in neither sales figure.
  const std::string data = sale("  1001", 'S', 5) + sale("  1002", 'S', 7) + sale("*VOID*", 'S', 3) +
                           sale("  1003", 'X', 18) + other_day;
  const std::string body = control(static_cast<int32_t>(data.size() / 128)) + data;
  const std::string report =
      "\x1b!\x01Sales            2       6.00      12.00\r\n"
      "Net Sales        2       6.00      12.00\r\n          \r\n"
      "Layaway Deposits:\r\nInitial                             0.00\r\nCancels                             0.00\r\n"
      "          \r\nExpenses         1      18.00      18.00\r\nVoids            1\r\n\x1b!\x00";
  EXPECT_TRUE(grand_z_recount(report, body, "01", "961206").passed);
  // Each pair changes one figure and keeps the text's length, so the columns stay in place and the
  // figure itself is what differs. A count, a void count and a payment total one cent off must
  // each be caught.
  for (const auto& [printed, recounted] :
       {std::pair{"Sales            2", "Sales            3"}, std::pair{"Voids            1", "Voids            2"},
        std::pair{"18.00      18.00", "18.00      18.01"}}) {
    std::string changed = report;
    changed.replace(changed.find(printed), std::string(printed).size(), recounted);
    EXPECT_FALSE(grand_z_recount(changed, body, "01", "961206").passed) << recounted;
  }
  // An empty printout lacks the figures the transactions call for, and that counts as a failure
  // rather than as nothing to compare.
  EXPECT_FALSE(grand_z_recount("", body, "01", "961206").passed);
  // A purchase has no line without returns, but counts in Net Sales.
  std::string purchase = sale("  1005", 'R', 4);
  // Type 'R' with 'Y' at index 81 is a purchase, not a return. Net Sales then counts 2 sales and 1
  // purchase, 3.
  purchase[81] = 'Y';
  std::string with_purchase = body + purchase;
  put<int32_t>(with_purchase, 1, static_cast<int32_t>(with_purchase.size() / 128 - 1));
  std::string net_three = report;
  net_three.replace(net_three.find("Net Sales        2"), 18, "Net Sales        3");
  EXPECT_TRUE(grand_z_recount(net_three, with_purchase, "01", "961206").passed);
  // A layaway linked to an earlier one is an additional deposit, not a new
  // layaway with its initial one.
  std::string added = sale("  1006", 'L', 40);
  // A link other than 0 ties the layaway to an earlier one; header() writes 0 there. Its 40.00
  // must then be printed as an additional deposit, so the report without that line fails below.
  put<int32_t>(added, 86, 2);
  std::string with_added = body + added;
  put<int32_t>(with_added, 1, static_cast<int32_t>(with_added.size() / 128 - 1));
  std::string additional = report;
  additional.replace(additional.find("Cancels"), 0, "Additional       1      40.00      40.00\r\n");
  EXPECT_TRUE(grand_z_recount(additional, with_added, "01", "961206").passed);
  EXPECT_FALSE(grand_z_recount(report, with_added, "01", "961206").passed);
}

}  // namespace
}  // namespace orv::soak

#include "tools/soak/posting_recount.h"

namespace orv::soak {
namespace {

// A small store after posting two transactions: an account customer's sale
// of two widgets at 10.05 (cost 6.00 each, city tax 5% and state tax 7% on
// top, nothing paid, rep R01 on 10% of sales) and a cash customer's layaway
// with 5.00 down, both dated 961206, period 24. Every file posting writes
// besides the ledger is written out by hand, as the record layouts have it.
struct Posted {
  std::vector<PostedTransaction> posted;
  std::map<std::string, std::string> files, at_start;
  PostingSettings settings;

  static std::string blank(size_t length) { return std::string(length, ' '); }
  // These files begin with a two-byte count in a record of their own length, unlike the four-byte
  // count of control(). That record is number 1, so the first data record is number 2, and record
  // n starts at (n - 1) * length.
  static std::string count_record(size_t length, int16_t count) {
    std::string r = blank(length);
    put(r, 1, count);
    return r;
  }
  Posted() {
    // Expected figures: 2 * 10.05 = 20.10, city tax 1.005 rounded to 1.01, state tax 1.407 rounded
    // to 1.41, total 22.52. Cost is 2 * 6.00 = 12.00 and the commission 10% of 20.10, 2.01.
    std::string sale = header("100001", 1, 0, 'Y');
    sale.replace(13, 2, "01"), sale.replace(16, 3, "R01"), sale.replace(29, 6, "961206");
    sale.replace(73, 6, "C00001"), sale.replace(70, 2, "AA");
    sale.replace(45, 8, "E       "), sale.replace(57, 4, "E   ");
    put<float>(sale, 20, 7), put<float>(sale, 54, 5);
    std::string widget = item(10.05);
    widget.replace(1, 12, "WIDGET      "), widget.replace(64, 3, "HW1");
    put<float>(widget, 49, 2), put<double>(widget, 68, 6.0), put<int16_t>(widget, 79, 1), put<float>(widget, 90, 1);
    widget[75] = 'E';
    posted.push_back({sale, {widget}, {}, "", {}, false});
    std::string layaway = header("100002", 0, 1, 'Y');
    layaway[15] = 'L';
    layaway.replace(13, 2, "01"), layaway.replace(29, 6, "961206"), layaway.replace(73, 6, "CASH  ");
    posted.push_back({layaway, {}, {payment(5.0)}, "", {}, false});

    // Maps a customer code to its record in ARCUSTS. The loop below writes CASH first and C00001
    // second, so they are records 2 and 3, at bytes 350 and 700.
    std::string index = count_record(8, 2);
    for (const auto& [code, record] : {std::pair{"C00001", 3}, std::pair{"CASH  ", 2}}) {
      std::string e = std::string(code) + "  ";
      put<int16_t>(e, 7, static_cast<int16_t>(record));
      index += e;
    }
    files["ARINDEX.RND"] = index;
    std::string customers = count_record(350, 2);
    for (const char* code : {"CASH  ", "C00001"}) {
      std::string c = blank(350);
      c.replace(0, 6, code), c.replace(6, 6, code), c.replace(12, 13, "Northwind Ltd");
      put<double>(c, 294, 0), put<int16_t>(c, 306, 0);
      for (size_t p = 314; p <= 318; p += 2) put<int16_t>(c, p, 0);
      customers += c;
    }
    std::string product = blank(256);
    product.replace(0, 14, "WIDGET      01");
    product[172] = 'E';
    put<double>(product, 216, 1.0);
    for (size_t p = 224; p <= 228; p += 2) put<int16_t>(product, p, 0);
    std::string rep = blank(64);
    rep.replace(0, 3, "R01"), rep[28] = '2', rep.replace(29, 3, "???");
    for (size_t p = 33; p <= 61; p += 4) put<float>(rep, p, 0);
    put<float>(rep, 33, 10);
    files["ARSALREP.RND"] = count_record(64, 1) + rep;
    // Taken before posting's changes are applied. The customer and product records are added in
    // their fresh state, and the local strings are then altered and stored in files; moving this
    // copy further down would hide those changes from the recount.
    at_start = files;
    at_start["ARCUSTS.RND"] = customers;
    at_start["INVENT01.RND"] = product;

    // What posting wrote: the sale's charge and the layaway's credit, the
    // balances and chain heads, the sales of this year and last year's
    // figures of the next, the widget's history and the profit record.
    std::string items = count_record(103, 2);
    // The charge becomes record 2 and the credit record 3, the numbers that the customers' chain
    // heads at 306 point to.
    items += open_item("C00001", 1, "100001", "      ", 22.52, "POS Sale  100001");
    items += open_item("CASH  ", 7, "CREDIT", "100002", -5.00, "              POS Layaway  CRE");
    files["ARBKET.RND"] = items;
    put<double>(customers, 350 + 294, -5.0), put<int16_t>(customers, 350 + 306, 3);
    put<double>(customers, 700 + 294, 22.52), put<int16_t>(customers, 700 + 306, 2);
    // Both links name record 2, the first data record of ARSALE96 and of ARSALE97.
    put<int16_t>(customers, 700 + 316, 2), put<int16_t>(customers, 700 + 318, 2);
    files["ARCUSTS.RND"] = customers;
    // A sales record holds 13 pairs of sales and cost from position 13: last year's figures first,
    // then twelve months. December is at 29 + 11 * 16 = 205, and the same amounts stand at 13 in
    // the next year's file.
    files["ARSALE96.RND"] = count_record(220, 1) + sales_record(29 + 11 * 16, 20.10, 12.0);
    files["ARSALE97.RND"] = count_record(220, 1) + sales_record(13, 20.10, 12.0);
    put<int16_t>(product, 226, 2);
    files["INVENT01.RND"] = product;
    std::string history = blank(400);
    history.replace(0, 14, "WIDGET      01");
    // Forty-eight doubles in four runs of twelve months: quantity from 15, sales from 111, cost
    // from 207, and one left at zero. 11 * 8 reaches December in each.
    for (size_t p = 15; p < 399; p += 8) put<double>(history, p, 0);
    put<double>(history, 15 + 11 * 8, 2.0), put<double>(history, 111 + 11 * 8, 20.10), put<double>(history, 207 + 11 * 8, 12.0);
    files["INSA0196.RND"] = count_record(400, 1) + history;
    files["ARPROF24.RND"] = count_record(106, 1) + profit("100001", 22.52, 1.41, 1.01, 12.0, 2.01);
  }
  // The description may take at most 30 bytes, from 60 up to the rep at 90; the layaway's text
  // fills them exactly and so ends in "CRE". The last field, at 102, links to the customer's next
  // item, 0 ending the chain.
  static std::string open_item(const char* customer, int16_t kind, const char* document, const char* reference,
                               double amount, const std::string& description) {
    std::string r = blank(103);
    r.replace(0, 6, customer), r.replace(6, 6, customer), r.replace(12, 2, "01"), r.replace(17, 6, "961206");
    put(r, 24, kind), r.replace(25, 6, document), r.replace(38, 6, reference);
    put(r, 45, amount), put(r, 53, 1.0), put(r, 94, amount), put<int16_t>(r, 102, 0);
    r.replace(60, description.size(), description);
    r.replace(90, 3, customer[0] == 'C' && customer[1] == '0' ? "R01" : "   ");
    return r;
  }
  static std::string sales_record(size_t at, double sales, double cost) {
    std::string r = blank(220);
    r.replace(0, 12, "C00001C00001");
    for (size_t p = 13; p < 220; p += 8) put<double>(r, p, 0);
    put(r, at, sales), put(r, at + 8, cost);
    return r;
  }
  // state and city must stay float: put() takes the width from the type, and a double at 75 would
  // run into the city tax at 79.
  static std::string profit(const char* invoice, double total, float state, float city, double cost,
                            double commission) {
    std::string r = blank(106);
    r.replace(0, 16, "C00001C0000101AA"), r.replace(16, 6, invoice), r.replace(22, 13, "Northwind Ltd");
    r.replace(57, 9, "961206R01");
    put(r, 67, total), put(r, 75, state), put(r, 79, city), put(r, 83, cost), put(r, 91, commission);
    put<double>(r, 99, 0);
    return r;
  }
  // Reports every fault's text as a test failure of its own, so this is for stores expected to
  // pass; the damage cases call recount_posting directly.
  std::vector<std::string> failed() const {
    std::vector<std::string> names;
    for (const Result& r : recount_posting(posted, files, at_start, settings)) {
      if (!r.passed) names.push_back(r.check);
      for (const std::string& f : r.faults) ADD_FAILURE() << "fault reported: " << f;
    }
    return names;
  }
};

TEST(SoakCheck, WhatPostingWritesBesidesTheLedgerIsRecountedFromTheTransactions) {
  struct Case {
    const char* what;
    std::function<void(Posted&)> damage;
    std::vector<std::string> checks;
  };
  const std::string items = "open items (ARBKET) equal the recount", sales = "customer sales (ARSALE) equal the recount",
                    history = "product history (INSA) equals the recount",
                    profits = "commissions (ARPROF) equal the recount";
  const Case cases[] = {
      {"the whole store", [](Posted&) {}, {}},
      {"an open item twice",
       [](Posted& p) {
         std::string& f = p.files["ARBKET.RND"];
         // The copy of the charge becomes record 4, the count goes to 3 and the first charge links
         // to it. The chain is sound, so the repeated item can be told only against the
         // transactions.
         f += f.substr(103, 103);
         put<int16_t>(f, 1, 3), put<int16_t>(f, 103 + 102, 4);
       },
       {items}},
      {"an open item missing",
       [](Posted& p) {
         // Drops the credit, record 3, and clears the cash customer's chain head with it, so no
         // link points past the end of the file.
         p.files["ARBKET.RND"].resize(2 * 103);
         put<int16_t>(p.files["ARBKET.RND"], 1, 1);
         put<int16_t>(p.files["ARCUSTS.RND"], 350 + 306, 0);
       },
       {items}},
      {"an open item's description cut short",
       [](Posted& p) { p.files["ARBKET.RND"].replace(103 + 60, 30, "              POS Sale    1000"); }, {items}},
      {"an open item a cent off", [](Posted& p) { put<double>(p.files["ARBKET.RND"], 103 + 45, 22.53); }, {items}},
      {"a balance a cent off", [](Posted& p) { put<double>(p.files["ARCUSTS.RND"], 700 + 294, 22.51); }, {items}},
      {"a customer's address written over", [](Posted& p) { p.files["ARCUSTS.RND"][700 + 50] = 'X'; }, {items}},
      {"an open item of another customer's class",
       [](Posted& p) { p.files["ARBKET.RND"].replace(103 + 14, 2, "ZZ"); }, {items}},
      {"a chain that misses an item", [](Posted& p) { put<int16_t>(p.files["ARCUSTS.RND"], 350 + 306, 0); },
       {items}},
      {"a customer's sales twice", [](Posted& p) { put<double>(p.files["ARSALE96.RND"], 220 + 29 + 11 * 16, 40.20); },
       {sales}},
      {"the year before missing", [](Posted& p) { put<int16_t>(p.files["ARCUSTS.RND"], 700 + 318, 0); }, {sales}},
      {"a customer's cost a cent off",
       [](Posted& p) { put<double>(p.files["ARSALE97.RND"], 220 + 21, 12.01); }, {sales}},
      {"a product's quantity twice",
       [](Posted& p) { put<double>(p.files["INSA0196.RND"], 400 + 15 + 11 * 8, 4.0); }, {history}},
      {"a product's description written over", [](Posted& p) { p.files["INVENT01.RND"][20] = 'X'; }, {history}},
      {"a product's history missing", [](Posted& p) { put<int16_t>(p.files["INVENT01.RND"], 226, 0); }, {history}},
      {"a product's sales a cent off",
       [](Posted& p) { put<double>(p.files["INSA0196.RND"], 400 + 111 + 11 * 8, 20.11); }, {history}},
      {"a profit record twice",
       [](Posted& p) {
         std::string& f = p.files["ARPROF24.RND"];
         f += f.substr(106);
         put<int16_t>(f, 1, 2);
       },
       {profits}},
      {"a profit record missing", [](Posted& p) { p.files.erase("ARPROF24.RND"); }, {profits}},
      {"a total a cent off", [](Posted& p) { put<double>(p.files["ARPROF24.RND"], 106 + 67, 22.51); }, {profits}},
      {"a commission off", [](Posted& p) { put<double>(p.files["ARPROF24.RND"], 106 + 91, 0.0); }, {profits}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Posted p;
    c.damage(p);
    std::vector<std::string> names;
    for (const Result& r : recount_posting(p.posted, p.files, p.at_start, p.settings))
      if (!r.passed) names.push_back(r.check);
    EXPECT_EQ(names, c.checks);
  }
}

TEST(SoakCheck, AnUndecidedSalesPostingMayBeThereWholeOrNotAtAll) {
  // The account sale perhaps never in the file: posted or not, either passes.
  Posted p;
  p.posted[0].undecided = true;
  EXPECT_EQ(p.failed(), std::vector<std::string>{});
  Posted none;
  none.posted[0].undecided = true;
  std::string& items = none.files["ARBKET.RND"];
  // Takes the account sale's posting back by hand. With its charge gone the layaway's credit moves
  // from record 3 to record 2, so the count and both customers' chain heads must follow.
  items.erase(103, 103);
  put<int16_t>(items, 1, 1);
  put<double>(none.files["ARCUSTS.RND"], 700 + 294, 0), put<int16_t>(none.files["ARCUSTS.RND"], 700 + 306, 0);
  put<int16_t>(none.files["ARCUSTS.RND"], 350 + 306, 2);
  none.files.erase("ARSALE96.RND"), none.files.erase("ARSALE97.RND"), none.files.erase("ARPROF24.RND");
  put<int16_t>(none.files["ARCUSTS.RND"], 700 + 316, 0), put<int16_t>(none.files["ARCUSTS.RND"], 700 + 318, 0);
  // The history record stays, with zeros for quantity, sales and cost, and the product still links
  // to it; that too counts as not posted.
  put<double>(none.files["INSA0196.RND"], 400 + 15 + 11 * 8, 0.0), put<double>(none.files["INSA0196.RND"], 400 + 111 + 11 * 8, 0.0);
  put<double>(none.files["INSA0196.RND"], 400 + 207 + 11 * 8, 0.0);
  EXPECT_EQ(none.failed(), std::vector<std::string>{});
  // Half of it, or all of it a cent off, is no posting of it.
  put<double>(p.files["INSA0196.RND"], 400 + 111 + 11 * 8, 20.11);
  // This store now has the sale's profit record and nothing else of it, while p has the whole
  // posting with sales of 20.11 instead of 20.10. Being undecided excuses neither, and one check
  // must fail in each.
  none.files["ARPROF24.RND"] = Posted::count_record(106, 1) + Posted::profit("100001", 22.52, 1.41, 1.01, 12.0, 2.01);
  for (Posted* damaged : {&p, &none}) {
    std::vector<std::string> names;
    for (const Result& r : recount_posting(damaged->posted, damaged->files, damaged->at_start, damaged->settings))
      if (!r.passed) names.push_back(r.check);
    EXPECT_EQ(names.size(), 1u);
  }
}

}  // namespace
}  // namespace orv::soak
