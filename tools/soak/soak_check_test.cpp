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

std::string record(char kind) {
  std::string r(128, ' ');
  r[0] = kind;
  return r;
}
template <typename T>
void put(std::string& r, size_t pos, T value) {
  std::memcpy(r.data() + pos - 1, &value, sizeof value);
}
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
std::string control(int32_t count) {
  std::string r(128, '\0');
  put(r, 1, count);
  return r;
}
std::string entry(const char* invoice, double amount) {
  std::string r(160, ' ');
  r.replace(0, 10, amount > 0 ? "1010000101" : "4000000101");
  r.replace(80, 6, invoice);
  put(r, 25, amount);
  return r;
}

struct Fixture {
  Store store;
  Evidence evidence;
  Fixture() {
    for (const char* invoice : {"100001", "100002"}) {
      TillSale sale{invoice, {header(invoice, 1, 1, 'N'), item(9.5), payment(9.5)}, "", true};
      evidence.sales.push_back(sale);
    }
    rebuild({0, 1});
    store.details = control(0);
    std::string glbket(160, '\0');
    put<int32_t>(glbket, 1, 4);
    for (const char* invoice : {"100001", "100002"}) glbket += entry(invoice, 9.5) + entry(invoice, -9.5);
    store.entries["GLBKET24.RND"] = glbket;
    for (const auto& [account, balance] : {std::pair{"1010000101", 19.0}, std::pair{"4000000101", -19.0}}) {
      std::string budget(800, '\0');
      budget.replace(0, 10, account);
      put(budget, 219 + (24 - 13) * 24, balance);
      store.balances += budget;
    }
  }
  // PSBDY holding the logged sales at these indexes, posted.
  void rebuild(std::vector<size_t> order) {
    std::string data;
    for (size_t k : order) {
      std::vector<std::string> body = evidence.sales[k].body;
      body[0][65] = 'Y';
      for (const std::string& r : body) data += r;
    }
    store.body = control(static_cast<int32_t>(data.size() / 128)) + data;
  }
  std::vector<std::string> failed() const {
    std::vector<std::string> names;
    for (const Result& r : check_store(store, evidence))
      if (!r.passed) names.push_back(r.check);
    return names;
  }
};

TEST(SoakCheck, AWholePostedStorePassesEveryCheck) {
  Fixture f;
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
         f.rebuild({0});
         f.store.entries.clear();
         f.store.balances.clear();
       }, {"every sale once and whole"}},
      {"an item's byte changed", [](Fixture& f) { f.store.body[3 * 128 + 60] ^= 1; }, {"every sale once and whole"}},
      {"a sale no till wrote",
       [](Fixture& f) { f.store.body += header("999999", 0, 0, 'Y'), put<int32_t>(f.store.body, 1, 7); },
       {"every sale once and whole"}},
      {"a header left unposted", [](Fixture& f) { f.store.body[128 + 65] = 'N'; }, {"every header posted"}},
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
  f.rebuild({0});
  f.evidence.posted.insert("100002");
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  // Or the ledger names it: posted by a run whose words were not kept.
  f.evidence.posted.clear();
  // A rental brought back moves no money: gone after a removal, it was posted.
  f.evidence.sales.push_back({"100004", {header("100004", 1, 0, 'N'), item(0)}, "", true});
  f.evidence.removals = 1;
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
  f.evidence.removals = 0;
  EXPECT_EQ(f.failed(), std::vector<std::string>{"every sale once and whole"});
  f.evidence.removals = 1;
  // A line a run means to write; a fresh store's own lines.
  f.store.events_at_start = std::string(80, 'a');
  f.store.events = f.store.events_at_start + "12.06.96 10:00 AM Invoice 100009 not posted" + std::string(37, ' ');
  f.evidence.events_meant = {"not posted"};
  EXPECT_EQ(f.failed(), std::vector<std::string>{});
}

TEST(SoakCheck, ATillLogsLastLineCutByAKillIsLeftOut) {
  const std::string body(256, 'a');
  std::string hex;
  for (unsigned char c : body) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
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
  auto sale = [](const char* invoice, char type, double paid) {
    std::string h = header(invoice, 0, 1, 'Y');
    h[15] = type;
    h.replace(13, 2, "01");
    h.replace(29, 6, "961206");
    return h + payment(paid);
  };
  std::string other_day = sale("  1004", 'S', 1);
  other_day.replace(29, 6, "961205");
  const std::string data = sale("  1001", 'S', 5) + sale("  1002", 'S', 7) + sale("*VOID*", 'S', 3) +
                           sale("  1003", 'X', 18) + other_day;
  const std::string body = control(static_cast<int32_t>(data.size() / 128)) + data;
  const std::string report =
      "\x1b!\x01Sales            2       6.00      12.00\r\n"
      "Net Sales        2       6.00      12.00\r\n          \r\n"
      "Layaway Deposits:\r\nInitial                             0.00\r\nCancels                             0.00\r\n"
      "          \r\nExpenses         1      18.00      18.00\r\nVoids            1\r\n\x1b!\x00";
  EXPECT_TRUE(grand_z_recount(report, body, "01", "961206").passed);
  for (const auto& [printed, recounted] :
       {std::pair{"Sales            2", "Sales            3"}, std::pair{"Voids            1", "Voids            2"},
        std::pair{"18.00      18.00", "18.00      18.01"}}) {
    std::string changed = report;
    changed.replace(changed.find(printed), std::string(printed).size(), recounted);
    EXPECT_FALSE(grand_z_recount(changed, body, "01", "961206").passed) << recounted;
  }
  EXPECT_FALSE(grand_z_recount("", body, "01", "961206").passed);
  // A purchase has no line without returns, but counts in Net Sales.
  std::string purchase = sale("  1005", 'R', 4);
  purchase[81] = 'Y';
  std::string with_purchase = body + purchase;
  put<int32_t>(with_purchase, 1, static_cast<int32_t>(with_purchase.size() / 128 - 1));
  std::string net_three = report;
  net_three.replace(net_three.find("Net Sales        2"), 18, "Net Sales        3");
  EXPECT_TRUE(grand_z_recount(net_three, with_purchase, "01", "961206").passed);
}

}  // namespace
}  // namespace orv::soak
