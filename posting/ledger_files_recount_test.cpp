// An outside recount of what JEBA's batch run writes into the receivables
// (open items, balances, chains, customer sales), the product history, the
// commission files, the pointers of the masters and the posted marks: an
// edge store (every transaction type, account and cash customers, a layaway
// chain picked up and one cancelled, gift certificates, credit notes and
// coupons, one-cent amounts held as singles, unit factors 0, 0.5, -2 and
// NaN, representatives with and without commission, products in no run, a
// customer the index does not hold, three fiscal years) and random stores,
// posted and held record by record against tests/support/ledger_recount.h,
// which reads the bytes as they stood before the run. Then posted twice,
// and killed at random moments.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "platform/program_control.h"
#include "posting/jeba.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/hosted_machine.h"
#include "tests/support/kill_points.h"
#include "tests/support/ledger_recount.h"
#include "tests/support/memory_folder.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

using test::ledger::Files;
using test::ledger::Recount;
using test::ledger::RunSettings;

constexpr const char* kInvoiceDate = "940315";  // period 15

class LedgerFilesRecount : public ::testing::Test {
 protected:
  LedgerFilesRecount() {
    store.cash_bank("100000");
    store.tender(1, "VISA", "4410001", "110000");
    for (const char* no : {"100000", "110000", "120000", "130000", "210000", "220000", "230000", "400000", "400300",
                           "500000", "500300", "530000", "540000", "550000"}) {
      dos::Record& account = store.account(no, no);
      budget_of[no] = store.budget_cell(account, "01  ");
      // The sales and costs of hardware start each year afresh.
      if (no[0] == '4' || no[0] == '5') glaccts::YEAR_END_CLASS.set(account, no[3] == '0' ? "I" : " ");
    }
    for (const auto& [k, no] : {std::pair{6, "120000"}, {7, "530000"}, {8, "220000"}, {9, "210000"}, {12, "130000"},
                                {13, "230000"}, {14, "100000"}, {15, "550000"}})
      store.special_account(k, no);
    store.distribution_rule("HW?", "400000", "500000");
    store.distribution_rule("R??", "400300", "500300");
    customers["CASH  "] = &store.customer("CASH  ", "Cash customer");
    customers["C00001"] = &store.customer("C00001", "Customer One");
    customers["C00002"] = &store.customer("C00002", "Customer Two (run B)", test::IndexRun::kB);
    customers["C00003"] = &store.customer("C00003", "Customer Three");
    // Representatives: tiers by discount, a wider pattern that loses, a
    // commission on margin, a fixed one, one of no method, one of no rule.
    dos::Record& r01 = store.rep("R01", "Ann Rivers", "2", "HW?");
    const float rates[] = {5, 4, 3, 2}, limits[] = {10, 20, 30, 40};
    for (int t = 0; t < arsalrep::kTierCount; ++t) {
      arsalrep::kCommissionRates[t].set(r01, rates[t]);
      arsalrep::kCommissionLimits[t].set(r01, limits[t]);
    }
    arsalrep::COMMISSION_RATE_1.set(store.rep("R01", "Ann Rivers", "2", "???"), 1);
    arsalrep::COMMISSION_RATE_1.set(store.rep("R02", "Bo Marsh", "4", "???"), 10);
    arsalrep::COMMISSION_RATE_1.set(store.rep("R03", "Cy Lowe", "6", "???"), 25);
    arsalrep::COMMISSION_RATE_1.set(store.rep("R05", "Di Fell", "9", "???"), 50);
    const std::pair<const char*, double> factors[] = {{"P-ONE", 1},     {"F-ZERO", 0},  {"F-HALF", 0.5},
                                                      {"F-MINUS2", -2}, {"F-TWELVE", 12},
                                                      {"F-NAN", std::numeric_limits<double>::quiet_NaN()}};
    for (const auto& [code, factor] : factors) add_product(code, 'E', factor, "HW1");
    add_product("T-INCL", 'I', 1, "HW2");
    add_product("R-LINE", 'N', 1, "R01");
    add_product("NON", 'E', 1, "HW1");
    add_product("B-ONLY", 'E', 1, "HW3", test::IndexRun::kB);
    // Found in run B past a deleted entry of its code in run A.
    add_product("P-MOVED", 'E', 1, "HW1", test::IndexRun::kB);
    store.product_index_entry("P-MOVED", 0, test::IndexRun::kA);
  }
  void add_product(const std::string& code, char tax, double factor, const char* line, test::IndexRun run = test::IndexRun::kA) {
    dos::Record& p = store.product(code, code, line, run);
    products[code] = &p;
    invent::PRODUCT_TAX_CODE.set(p, std::string(1, tax));
    invent::UNIT_FACTOR.set(p, factor);
    records[code] = static_cast<int16_t>(records.size() + 1);
  }
  dos::Record& line(test::Transaction& t, const std::string& code, float qty, double price, const char* product_line = "HW1") {
    return t.stocked_item(code, qty, price, product_line, records.contains(code) ? records[code] : int16_t{0});
  }
  test::Transaction& txn(char type, const std::string& invoice, const std::string& customer, const char* date = kInvoiceDate) {
    test::Transaction& t = store.transaction(type, invoice, date);
    psbdy::HDR_CUSTOMER.set(t.header, customer);
    psbdy::HDR_SALESREP.set(t.header, "R01");
    psbdy::HDR_CITY_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_CITY_TAX_RATE.set(t.header, 5);
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_STATE_TAX_RATE.set(t.header, 7);
    return t;
  }
  void link(test::Transaction& later, const test::Transaction& earlier) {
    psbdy::HDR_LINK.set(later.header, store.header_record_of(earlier));
  }

  // Bytes no field of posting names, given values no writer would make up:
  // every writer must carry them as they are.
  void mark_unnamed_bytes() {
    const auto mark = [&](const std::string& name, size_t len, const std::vector<std::pair<int, int>>& spans, bool from_two) {
      std::string bytes = folder.read(name);
      for (size_t r = from_two ? 1 : 0; (r + 1) * len <= bytes.size(); ++r)
        for (const auto& [pos, width] : spans)
          for (int k = 0; k < width; ++k) bytes[r * len + static_cast<size_t>(pos - 1 + k)] = static_cast<char>(0x80 + ((r * 7 + static_cast<size_t>(k)) % 64));
      folder.write(name, bytes);
    };
    mark("ARCUSTS.RND", 350, {{199, 2}, {201, 8}, {225, 5}, {231, 3}, {302, 4}, {308, 6}, {320, 14}, {334, 17}}, true);
    mark("INVENT01.RND", 256, {{55, 4}, {71, 8}, {165, 8}, {188, 4}, {192, 8}, {200, 4}, {230, 9}, {255, 2}}, false);
    mark("ARBKET.RND", 103, {{7, 97}}, false);
    // A first balance of more than two decimals.
    std::string custs = folder.read("ARCUSTS.RND");
    const double balance = 12.345678;
    std::memcpy(custs.data() + 350 + 293, &balance, 8);
    folder.write("ARCUSTS.RND", custs);
  }

  void write_store() {
    store.write(folder.path());
    mark_unnamed_bytes();
    if (after_write) after_write();
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"}) folder.write(name, "stand-in");
    folder.write("JEBA0702.EXE",
                 test::dos_image() + resource::build_text_resource(test::resource_source("JEBA"), {"MESS"}, "JEBA"));
    before = test::folder_files(folder.path());
  }

  SharedBlock block_of_run(int32_t record = 0) const {
    SharedBlock block = default_short_block();
    block.CURRENT_PERIOD = current_period;
    block.COMPANY_NAME = "HARBOUR HARDWARE";
    block.CALLER_NAME = "MENU0702";
    block.RUN_MODE = "AUTO";
    block.GL_POST = "Y";
    block.TRANSACTION_RECORD = record;
    return block;
  }
  RunSettings settings() const {
    const SharedBlock b = default_short_block();
    return {b.FISCAL_LAST_YEAR, b.FISCAL_THIS_YEAR, b.FISCAL_NEXT_YEAR, b.COUNTRY_CODE.substr(0, 1), b.DIVISION_CODE,
            single ? current_period : 0};
  }

  PostingOutcome run(int32_t record = 0) {
    SharedBlock block = block_of_run(record);
    test::HostedMachine m(folder.path());
    Jeba jeba(m.machine, block);
    ending = dos::run_in_process([&] { jeba.run(); });
    m.files.close_all();
    return jeba.outcome();
  }

  // The headers of the store as written that a run posts, as the recount
  // of its raw bytes finds them: those to post but the ones left unposted.
  std::set<int> to_be_posted() const {
    const Recount recount(before, settings());
    std::set<int> out;
    for (const int r : recount.headers_to_post())
      if (!recount.left_unposted(r)) out.insert(r);
    return out;
  }

  // The marks JEBA left: headers marked posted that the store held unposted.
  std::set<int> marked_since(const Files& start) const {
    std::set<int> out;
    const std::string was = start.at("PSBDY.RND"), now = folder.read("PSBDY.RND");
    for (size_t r = 2; r * 128 <= now.size() && r * 128 <= was.size(); ++r)
      if (was[(r - 1) * 128] == 'H' && was[(r - 1) * 128 + 65] == 'N' && now[(r - 1) * 128 + 65] == 'Y')
        out.insert(static_cast<int>(r));
    return out;
  }

  // Every file of the folder against the recount of the transactions marked
  // posted; the general-ledger files (held by the other recount) and the
  // event log aside.
  void expect_as_recounted(const std::set<int>& posted) {
    Recount recount(before, settings());
    recount.post(posted);
    const Files now = test::folder_files(folder.path());
    const auto aside = [](const std::string& name) {
      return name.starts_with("GLBKET") || name == "GLBUDGET.RND" || name == "PSERRORS.RND";
    };
    for (const auto& [name, want] : recount.files()) {
      if (aside(name)) continue;
      const auto it = now.find(name);
      if (it == now.end()) {
        ADD_FAILURE() << name << " is not there";
        continue;
      }
      const std::string diff = test::ledger::differences(name, want, it->second);
      EXPECT_TRUE(diff.empty()) << diff;
    }
    // A file the run opened is made empty by the opening, as every
    // program's are; one made with anything in it is the run's fault.
    for (const auto& [name, bytes] : now)
      EXPECT_TRUE(aside(name) || recount.files().contains(name) || bytes.empty()) << name << " made by the run";
    const std::string ledger = test::ledger::ledger_differences(before, now, recount, posted);
    EXPECT_TRUE(ledger.empty()) << ledger.substr(0, 3000);
  }

  // One batch run over the store as written: the transactions the recount
  // expects left unposted are, every other is marked, and the files are as
  // recounted.
  void post_and_recount() {
    write_store();
    const Recount fresh(before, settings());
    std::set<int> expected, unposted;
    for (const int r : fresh.headers_to_post()) (fresh.left_unposted(r) ? unposted : expected).insert(r);
    const PostingOutcome outcome = run();
    EXPECT_EQ(outcome.not_posted.size(), unposted.size());
    for (const NotPosted& n : outcome.not_posted) EXPECT_NE(n.reason.find("not in ARINDEX"), std::string::npos) << n.invoice_no << ": " << n.reason;
    EXPECT_EQ(marked_since(before), expected);
    expect_as_recounted(marked_since(before));
  }

  // Random transactions of every type: account customers' sales, returns
  // and pick-ups (what is not paid goes on account), layaways, deposits,
  // cancellations, gift certificates and paid-outs of any customer, chains
  // to earlier layaways, every tender, four fiscal places.
  void random_store(unsigned seed, int count) {
    // Every other store takes a second currency into its own bank account.
    const bool second_currency = seed % 2 == 1;
    if (second_currency) {
      pscc::CDN_BANK_ACCOUNT.set(store.settings(), "560000");
      store.budget_cell(store.account("560000", "560000"), "01  ");
    }
  using namespace psbdy;
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const codes[] = {"P-ONE", "F-HALF", "F-TWELVE", "F-ZERO", "T-INCL", "R-LINE", "B-ONLY", "NON", "NOTLISTED"};
  const char* const lines[] = {"HW1", "HW2", "R01", "ABC"};
  const char* const cities[] = {"E", "I", "Incl", "N"};
  const char* const states[] = {"E", "Extra", "N"};
  const char* const account[] = {"C00001", "C00002", "C00003"};
  const char* const anyone[] = {"C00001", "C00002", "C00003", "CASH  ", "CASH  ", "C00404"};
  const char* const reps[] = {"R01", "R02", "R03", "R05", "R09"};
  const char* const dates[] = {"940315", "940315", "940315", "930615", "950915", "940105"};
  std::vector<test::Transaction*> layaways;
  for (int k = 0; k < count; ++k) {
    const char type = "SSSSRRLLDPPCGX"[pick(14)];
    const bool sells = type == 'S' || type == 'R' || type == 'P';
    test::Transaction& t = txn(type, std::to_string(2000 + k), sells ? (pick(12) == 0 ? "C00404" : account[pick(3)]) : anyone[pick(6)],
                               dates[pick(6)]);
    HDR_SALESREP.set(t.header, reps[pick(5)]);
    HDR_CITY_TAX_STATUS.set(t.header, cities[pick(4)]);
    HDR_CITY_TAX_RATE.set(t.header, static_cast<float>(pick(1000)) / 100);
    HDR_STATE_TAX_STATUS.set(t.header, states[pick(3)]);
    HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(pick(900)) / 100);
    if (pick(3) == 0) {
      HDR_DISCOUNT.set(t.header, static_cast<float>(pick(2000)) / 100);
      HDR_DISCOUNT_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    if (pick(5) == 0) {
      HDR_RESTOCK.set(t.header, static_cast<float>(pick(1500)) / 100);
      HDR_RESTOCK_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    if (type == 'X') HDR_EXPENSE_ACCOUNT.set(t.header, "540000");
    if ((type == 'P' || type == 'C' || type == 'D') && !layaways.empty() && pick(3) != 0)
      link(t, *layaways[static_cast<size_t>(pick(static_cast<int>(layaways.size())))]);
    if (type != 'D' && type != 'G' && type != 'X')
      for (int i = 1 + pick(4); i > 0; --i) {
        dos::Record& item = line(t, codes[pick(9)], static_cast<float>(1 + pick(12)) / 4,
                                 static_cast<double>(pick(50000)) / 100, lines[pick(4)]);
        ITEM_UNIT_COST.set(item, static_cast<double>(pick(30000)) / 100);
        if (pick(4) == 0) ITEM_DISC_PCT.set(item, static_cast<float>(pick(5000)) / 100);
        if (pick(6) == 0) ITEM_MULTIPLIER.set(item, static_cast<float>(1 + pick(300)) / 100);
        if (pick(4) == 0) ITEM_STATE_TAX_FLAG.set(item, "N");
      }
    // Cash, cheques, the card, gift certificates, credit notes, coupons;
    // deposits applied at a pick-up or a cancellation.
    for (int p = pick(3); p > 0; --p) {
      const int code = (type == 'P' || type == 'C') && pick(2) == 0 ? 0 : 1 + pick(6);
      dos::Record& pay = t.payment(code, static_cast<double>(pick(30000)) / 100);
      if (code == 3) PAY_DISC_PCT.set(pay, static_cast<float>(pick(500)) / 100);
      // Cash taken in the second currency: its amount as text, tendered
      // and (for the smaller) in the reference.
      if (code == 1 && second_currency && pick(2) == 0) {
        PAY_REFERENCE.set(pay, std::to_string(pick(30000) / 100.0).substr(0, 7));
        PAY_EXPIRY.set(pay, std::to_string(pick(30000) / 100.0).substr(0, 7));
      }
      if (code == 4 || code == 5) PAY_REFERENCE.set(pay, pick(2) ? "GC" + std::to_string(pick(100)) : "");
    }
    if (type == 'L' || type == 'D') layaways.push_back(&t);
  }
  }

  bool single = false;           // the recount of single runs
  int16_t current_period = 16;  // April 1994, a single run's period
  dos::Ending ending;
  test::MemoryFolder folder;
  test::StoreBuilder store;
  std::map<std::string, int16_t> records;
  std::map<std::string, dos::Record*> customers, products;
  std::map<std::string, int16_t> budget_of;  // an account's GLBUDGET record
  std::function<void()> after_write;         // bytes put into the files once written
  Files before;
};

TEST_F(LedgerFilesRecount, EdgeStore) {
  using namespace psbdy;
  // C00003's open items 1000, 1200 and a credit of reference 900, chained
  // in document order (numbers sort before "CREDIT").
  const char* const docs[][2] = {{"  1000", "      "}, {"  1200", "      "}, {"CREDIT", "   900"}};
  dos::Record* items[3] = {};
  int16_t numbers[3] = {};
  for (int k = 0; k < 3; ++k) {
    test::StoreBuilder::Added a = store.open_item("C00003");
    arbket::ARB_DOCUMENT.set(a.record, docs[k][0]);
    arbket::ARB_REFERENCE.set(a.record, docs[k][1]);
    arbket::ARB_KIND.set(a.record, int16_t{k == 2 ? int16_t{7} : int16_t{1}});
    arbket::ARB_AMOUNT.set(a.record, k == 2 ? -10.0 : 10.0);
    items[k] = &a.record;
    numbers[k] = a.number;
    store.open_item("ZZZZZZ");  // another customer's, in between
  }
  arbket::ARBKET_ITEM_LINK.set(*items[0], numbers[1]);
  arbket::ARBKET_ITEM_LINK.set(*items[1], numbers[2]);
  arcusts::ARBKET_HEAD.set(*customers["C00003"], numbers[0]);
  // The period's entry file holds an earlier entry of the sales account,
  // and its record 1 bytes no writer names.
  glbudget::set_period_cell(store.budget(budget_of["400000"]), 15, {-5.0, 2, 2});
  after_write = [&] {
    std::string header(160, '\0'), entry(160, ' ');
    for (size_t k = 8; k < 160; ++k) header[k] = static_cast<char>(0x41 + k % 26);
    const int32_t one = 1;
    const float batch = 41, sales_no = 7, cash_no = 9;
    std::memcpy(header.data(), &one, 4);
    std::memcpy(header.data() + 4, &batch, 4);
    std::memcpy(header.data() + 12, &sales_no, 4);
    std::memcpy(header.data() + 16, &cash_no, 4);
    entry.replace(0, 10, "40000001  ");
    const double amount = -5;
    std::memcpy(entry.data() + 24, &amount, 8);
    entry.replace(150, 4, std::string(4, '\0'));
    folder.write("GLBKET15.RND", header + entry);
  };
  // C00001 has sales this year already.
  test::StoreBuilder::Added sales = store.customer_sales("94", "C00001");
  arsale::ARS_PERIOD_SALES.set(sales.record, 3, 100.0);
  arcusts::SALES_HISTORY_POINTERS.set(*customers["C00001"], 2, sales.number);
  // P-ONE has history this year already.
  test::StoreBuilder::Added hist = store.product_history("94", "P-ONE");
  insa::INSA_SALES.set(hist.record, 3, 7.125);
  insa::INSA_QUANTITY.set(hist.record, 3, 1.0 / 3);
  invent::SALES_HISTORY_POINTERS.set(*products["P-ONE"], 2, hist.number);

  // Sales: cash; on account unpaid (between 1000 and 1200), part paid by
  // card, paid in full; one-cent amounts held as singles; the unit factors.
  test::Transaction& cash = txn('S', "100", "CASH  ");
  line(cash, "P-ONE", 1, 10.00);
  cash.payment(TENDER_CODE::CASH, 11.20);
  line(txn('S', "1100", "C00003"), "P-ONE", 2, 15.00);
  test::Transaction& by_card = txn('S', "102", "C00001");
  line(by_card, "P-ONE", 3, 20.00);
  PAY_DISC_PCT.set(by_card.payment(TENDER_CODE::FIRST_CARD, 25.00), 2);
  test::Transaction& full = txn('S', "103", "C00002");
  line(full, "F-HALF", 1, 10.00);
  line(full, "F-ZERO", 1, 10.00);
  line(full, "F-MINUS2", 1, 10.00);
  line(full, "F-NAN", 1, 10.00);
  line(full, "F-TWELVE", 1, 10.00);
  full.payment(TENDER_CODE::CASH, 60.00);
  test::Transaction& cents = txn('S', "104", "C00001");
  HDR_DISCOUNT.set(cents.header, 0.01f);
  HDR_RESTOCK.set(cents.header, 0.01f);
  line(cents, "P-ONE", 1, 0.01);
  line(cents, "P-ONE", 1, 0.01);
  line(cents, "T-INCL", 1, 0.03, "HW2");
  cents.payment(TENDER_CODE::CASH, 0.01);
  // A package: one priced line, two components at 0.
  test::Transaction& package = txn('S', "105", "CASH  ");
  ITEM_UNIT_COST.set(line(package, "P-ONE", 1, 100.00), 40.0);
  ITEM_UNIT_COST.set(line(package, "F-HALF", 1, 0), 30.0);
  ITEM_UNIT_COST.set(line(package, "B-ONLY", 1, 0, "HW3"), 10.0);
  package.payment(TENDER_CODE::CASH, 112.00);
  // Representatives: margin, fixed, no method, none; line discounts at the
  // tiers' limits; a 20 % header discount.
  const char* const reps[] = {"R02", "R03", "R05", "R09", "   "};
  for (int k = 0; k < 5; ++k) {
    test::Transaction& t = txn('S', std::to_string(110 + k), "C00002");
    HDR_SALESREP.set(t.header, reps[k]);
    line(t, "P-ONE", 1, 40.00);
    line(t, "P-ONE", 2, 12.50);
  }
  test::Transaction& tiers = txn('S', "116", "C00001");
  for (const float pct : {10.0f, 20.0f, 35.0f, 45.0f, 0.0f}) ITEM_DISC_PCT.set(line(tiers, "P-ONE", 1, 30.00), pct);
  test::Transaction& header_discount = txn('S', "117", "C00001");
  HDR_DISCOUNT.set(header_discount.header, 20);
  HDR_DISCOUNT_IS_PCT.set(header_discount.header, "Y");
  line(header_discount, "P-ONE", 1, 30.00);
  line(header_discount, "R-LINE", 1, 5.00, "R01");
  // A cache naming another product (found again through the index), a
  // product in no run with a cache, "NON" with a master record, a text line.
  test::Transaction& cache = txn('S', "118", "C00001");
  ITEM_INVENT_REC.set(line(cache, "B-ONLY", 1, 5.00, "HW3"), records["P-ONE"]);
  ITEM_INVENT_REC.set(line(cache, "NOTLISTED", 1, 5.00), records["P-ONE"]);
  line(cache, "NON", 1, 5.00);
  cache.item("            ", "Thank you", 0, 0);
  // Returns: on account refunded in cash (kind 2 of a credit: 3), cash.
  test::Transaction& back = txn('R', "120", "C00001");
  line(back, "P-ONE", 1, 10.00);
  back.payment(TENDER_CODE::CASH, 10.70);
  test::Transaction& cash_back = txn('R', "121", "CASH  ");
  line(cash_back, "P-ONE", 2, 10.00);
  cash_back.payment(TENDER_CODE::CASH, 22.40);
  // Other tenders: gift certificate and coupon; credit note on account.
  test::Transaction& gift_paid = txn('S', "130", "C00001");
  line(gift_paid, "P-ONE", 1, 50.00);
  PAY_REFERENCE.set(gift_paid.payment(TENDER_CODE::FIRST_CARD + 1, 30.00), "GC42");
  gift_paid.payment(TENDER_CODE::FIRST_CARD + 3, 5.00);
  gift_paid.payment(TENDER_CODE::CASH, 18.50);
  test::Transaction& note_paid = txn('S', "131", "C00002");
  line(note_paid, "P-ONE", 1, 20.00);
  note_paid.payment(TENDER_CODE::FIRST_CARD + 2, 21.40);
  // A layaway, its deposit and its pick-up on account: the two deposit
  // credits join the pick-up's invoice.
  test::Transaction& lay = txn('L', "700", "C00001");
  line(lay, "P-ONE", 1, 50.00);
  lay.payment(TENDER_CODE::CASH, 20.00);
  test::Transaction& deposit = txn('D', "701", "C00001");
  link(deposit, lay);
  deposit.payment(TENDER_CODE::CHEQUE, 15.00);
  test::Transaction& pick = txn('P', "702", "C00001");
  link(pick, deposit);
  line(pick, "P-ONE", 1, 50.00);
  pick.payment(TENDER_CODE::DEPOSIT_APPLIED, 35.00);
  pick.payment(TENDER_CODE::CASH, 18.50);
  // The cash customer's layaway with typed details, and its pick-up.
  test::Transaction& cash_lay = txn('L', "710", "CASH  ");
  pshdr::PSHDR_PHONE.set(cash_lay.details("Walk-in Buyer"), "555-0100");
  HDR_ALTERNATE.set(cash_lay.header, "Y");
  line(cash_lay, "P-ONE", 1, 40.00);
  cash_lay.payment(TENDER_CODE::CASH, 10.00);
  test::Transaction& cash_pick = txn('P', "711", "CASH  ");
  link(cash_pick, cash_lay);
  line(cash_pick, "P-ONE", 1, 40.00);
  cash_pick.payment(TENDER_CODE::DEPOSIT_APPLIED, 10.00);
  cash_pick.payment(TENDER_CODE::CASH, 34.80);
  // A layaway cancelled keeping part of its deposit, one paid back whole.
  test::Transaction& lay2 = txn('L', "715", "C00002");
  line(lay2, "P-ONE", 1, 60.00);
  lay2.payment(TENDER_CODE::CASH, 30.00);
  test::Transaction& cancel = txn('C', "720", "C00002");
  link(cancel, lay2);
  line(cancel, "P-ONE", 1, 60.00);
  cancel.payment(TENDER_CODE::DEPOSIT_APPLIED, 30.00);
  cancel.payment(TENDER_CODE::CASH, 20.00);
  test::Transaction& lay3 = txn('L', "716", "CASH  ");
  line(lay3, "P-ONE", 1, 0.07);
  lay3.payment(TENDER_CODE::CASH, 0.07);
  test::Transaction& cancel_all = txn('C', "721", "CASH  ");
  link(cancel_all, lay3);
  line(cancel_all, "P-ONE", 1, 0.07);
  cancel_all.payment(TENDER_CODE::DEPOSIT_APPLIED, 0.07);
  cancel_all.payment(TENDER_CODE::CASH, 0.01);
  cancel_all.payment(TENDER_CODE::CASH, 0.06);
  // A gift certificate sold, a paid-out.
  txn('G', "730", "CASH  ").payment(TENDER_CODE::CASH, 25.00);
  test::Transaction& paid_out = txn('X', "740", "CASH  ");
  HDR_EXPENSE_ACCOUNT.set(paid_out.header, "540000");
  paid_out.payment(TENDER_CODE::CASH, 12.00);
  // Other years: last year's period 6, next year's period 9; one outside
  // the calendar (marked, nothing else).
  line(txn('S', "760", "C00001", "930615"), "P-ONE", 1, 8.00);
  line(txn('S', "761", "C00002", "950915"), "P-ONE", 1, 9.00);
  line(txn('S', "762", "C00001", "960115"), "P-ONE", 1, 9.00);
  // Period 1 of last year in its own month, and in a month before it
  // (marked only).
  line(txn('S', "767", "C00002", "930105"), "P-ONE", 1, 3.00);
  line(txn('S', "768", "C00002", "921215"), "P-ONE", 1, 3.00);
  // A line whose cache names another product, found past a deleted entry.
  ITEM_INVENT_REC.set(line(txn('S', "769", "C00001"), "P-MOVED", 1, 4.00), records["F-HALF"]);
  // A customer billed under another code than its own: the sales record
  // carries both.
  dos::Record& shipped = store.customer("C00005", "Shipped Five");
  arcusts::CUSTOMER_CODE.set(shipped, "SHIP05");
  line(txn('S', "770", "C00005"), "P-ONE", 1, 6.00);
  // Not to be posted: void, already posted; all zero on account; and a
  // customer the index does not hold (left unposted, named).
  line(txn('S', "*VOID*", "C00001"), "P-ONE", 1, 5.00);
  test::Transaction& done = txn('S', "764", "C00001");
  HDR_POSTED.set(done.header, "Y");
  line(done, "P-ONE", 1, 5.00);
  line(txn('S', "765", "C00001"), "P-ONE", 1, 0);
  line(txn('S', "766", "C00404"), "P-ONE", 1, 5.00);
  post_and_recount();
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Posted again, the store changes no more: every transaction is marked or
// left unposted for good, and a second run writes nothing but its log.
TEST_F(LedgerFilesRecount, ASecondRunPostsNothingAgain) {
  using namespace psbdy;
  test::Transaction& sale = txn('S', "100", "C00001");
  line(sale, "P-ONE", 1, 10.00);
  sale.payment(TENDER_CODE::CASH, 5.00);
  test::Transaction& lay = txn('L', "101", "CASH  ");
  line(lay, "P-ONE", 1, 10.00);
  lay.payment(TENDER_CODE::CASH, 5.00);
  line(txn('S', "102", "C00404"), "P-ONE", 1, 5.00);
  post_and_recount();
  const Files once = test::folder_files(folder.path());
  const PostingOutcome again = run();
  EXPECT_EQ(again.posted, 0);
  EXPECT_EQ(again.not_posted.size(), 1u) << "the sale of a customer the index does not hold, still";
  const Files twice = test::folder_files(folder.path());
  for (const auto& [name, bytes] : twice)
    EXPECT_TRUE(name == "PSERRORS.RND" || (once.contains(name) && once.at(name) == bytes)) << name << " changed";
  EXPECT_EQ(once.size(), twice.size());
}

class RandomStores : public LedgerFilesRecount, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomStores, PostAsRecounted) {
  random_store(GetParam(), 60);
  post_and_recount();
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomStores, ::testing::Values(1994u, 7u, 31337u));

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A batch run killed at random moments (and every other time the next
// start too): after a start has finished or dropped what the killed runs
// left (a single run of a void invoice, which posts nothing), the files
// hold exactly the transactions marked posted, whole, and nothing of the
// others; a run to the end then posts the rest as one uninterrupted run
// would.
TEST_F(LedgerFilesRecount, AKilledRunLeavesExactlyWhatItMarkedPosted) {
  random_store(2027, 24);
  test::Transaction& voided = txn('S', "*VOID*", "C00001");
  line(voided, "P-ONE", 1, 5.00);
  const int32_t void_record = store.header_record_of(voided);
  write_store();
  const Files fresh = before;
  const std::set<int> all = to_be_posted();
  const int changes = test::run_killed_at(0, [&] { return run().posted; }).changes;
  ASSERT_GT(changes, 50);
  std::mt19937 random(2027);
  for (int round = 0; round < 10; ++round) {
    const int k = 1 + static_cast<int>(random() % static_cast<unsigned>(changes));
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    test::restore_folder_files(folder.path(), fresh);
    ASSERT_TRUE(test::run_killed_at(k, [&] { return run().posted; }).killed);
    // Every other time the next start is killed too, amid finishing what
    // the first left or posting on.
    bool ran_to_its_end = false;
    if (round % 2 == 1)
      ran_to_its_end = !test::run_killed_at(1 + static_cast<int>(random() % 40u), [&] { return run().posted; }).killed;
    run(void_record);
    const std::set<int> marked = marked_since(fresh);
    EXPECT_TRUE(ran_to_its_end || marked.size() < all.size());
    expect_as_recounted(marked);
    run();
    EXPECT_EQ(marked_since(fresh), all);
    expect_as_recounted(all);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// An index entry that leads to a master record of another code (an index
// the module left stale): a customer's open items and balance, or an
// account's balances and entries, would go to the record of whoever holds
// it now. The sale stays unposted, named in the log, and no file changes.
class StaleIndex : public LedgerFilesRecount {
 protected:
  // An account customer's sale, part paid, posted with the master record of
  // code (at byte at, and at byte 7 of a customer) holding now_there.
  void expect_nothing_posted(const char* file, size_t record_length, const char* code, const char* now_there) {
    test::Transaction& sale = txn('S', "100", "C00003");
    line(sale, "P-ONE", 1, 10.00);
    sale.payment(TENDER_CODE::CASH, 5.00);
    write_store();
    const bool customer = record_length == 350;
    std::string master = folder.read(file);
    size_t at = 0;
    while (at + record_length <= master.size() && master.compare(at + (customer ? 6 : 0), 6, code) != 0) at += record_length;
    ASSERT_LT(at, master.size());
    master.replace(at, 6, now_there);
    if (customer) master.replace(at + 6, 6, now_there);
    folder.write(file, master);
    const Files start = test::folder_files(folder.path());
    const PostingOutcome outcome = run();
    EXPECT_EQ(outcome.posted, 0);
    ASSERT_EQ(outcome.not_posted.size(), 1u);
    EXPECT_NE(outcome.not_posted[0].reason.find(code), std::string::npos) << outcome.not_posted[0].reason;
    for (const auto& [name, bytes] : test::folder_files(folder.path()))
      EXPECT_TRUE(name == "PSERRORS.RND" || (start.contains(name) && start.at(name) == bytes) || bytes.empty())
          << name << " changed";
  }
};

// An index entry that leads to a master record of another code (an index
// the module left stale): the customer's open items and balance, or the
// account's balances and entries, would go to the record of whoever holds
// it now. The sale stays unposted, named in the log, and no file changes.
TEST_F(StaleIndex, ACustomersEntryLeadingToAnotherCustomerPostsNothingThere) {
  expect_nothing_posted("ARCUSTS.RND", 350, "C00003", "C00009");
}
TEST_F(StaleIndex, AnAccountsEntryLeadingToAnotherAccountPostsNothingThere) {
  expect_nothing_posted("GLACCTS.RND", 253, "400000", "499999");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Real-time posting of one sale killed at every change: once the next start
// has finished or dropped what the killed run left (a single run of a void
// invoice, which posts nothing), the sale is posted whole or not at all; the
// sales program handing it over again then posts it once, never twice.
TEST_F(LedgerFilesRecount, AKilledSingleRunPostsItsSaleOnceWholeOrNotAtAll) {
  random_store(7, 8);
  test::Transaction& voided = txn('S', "*VOID*", "C00001");
  line(voided, "P-ONE", 1, 5.00);
  const int32_t void_record = store.header_record_of(voided);
  write_store();
  single = true;
  const Files fresh = before;
  const auto prepare = [&] { test::restore_folder_files(folder.path(), fresh); };
  // The sale whose posting changes the most.
  const Recount recount(before, settings());
  int sale = 0, most = 0;
  for (const int r : recount.headers_to_post()) {
    if (recount.left_unposted(r)) continue;
    prepare();
    const int changes = test::run_killed_at(0, [&] { return run(r).posted; }).changes;
    if (changes > most) std::tie(sale, most) = std::tuple(r, changes);
  }
  ASSERT_GT(most, 10);
  const int changes = test::for_each_kill_point(
      prepare, [&] { return run(sale).posted == 1 ? 0 : 1; },
      [&](int kill) {
        SCOPED_TRACE("killed before change " + std::to_string(kill));
        if (kill > 0) {
          run(void_record);
          const std::set<int> marked = marked_since(fresh);
          EXPECT_TRUE(marked.empty() || marked == std::set<int>{sale});
          expect_as_recounted(marked);
        }
        run(sale);
        EXPECT_EQ(marked_since(fresh), std::set<int>{sale});
        expect_as_recounted({sale});
      });
  EXPECT_EQ(changes, most);
}

// Real-time posting: each transaction of a random store posted by a single
// run, in the order of the file, goes whole into the period the block
// names, whatever its date.
TEST_F(LedgerFilesRecount, SingleRunsPostEachIntoTheBlocksPeriod) {
  random_store(1996, 40);
  write_store();
  single = true;
  const Recount recount(before, settings());
  std::set<int> expected;
  for (const int r : recount.headers_to_post()) {
    const PostingOutcome outcome = run(r);
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    if (recount.left_unposted(r)) {
      EXPECT_EQ(outcome.posted, 0) << r;
    } else {
      EXPECT_EQ(outcome.posted, 1) << r;
      expected.insert(r);
    }
  }
  EXPECT_EQ(marked_since(before), expected);
  expect_as_recounted(expected);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A line's product found through an index entry that leads to the master
// record of another product: that product's history would take the line.
// The sale stays unposted, named in the log, and no file changes.
TEST_F(StaleIndex, AProductsEntryLeadingToAnotherProductPostsNothingThere) {
  test::Transaction& sale = txn('S', "100", "C00003");
  // The cache names another product, so the index is searched.
  psbdy::ITEM_INVENT_REC.set(line(sale, "F-TWELVE", 1, 10.00), records["P-ONE"]);
  sale.payment(TENDER_CODE::CASH, 5.00);
  write_store();
  std::string invent = folder.read("INVENT01.RND");
  invent.replace(static_cast<size_t>(records["F-TWELVE"] - 1) * 256, 12, "P-OTHER     ");
  folder.write("INVENT01.RND", invent);
  const Files start = test::folder_files(folder.path());
  const PostingOutcome outcome = run();
  EXPECT_EQ(outcome.posted, 0);
  ASSERT_EQ(outcome.not_posted.size(), 1u);
  EXPECT_EQ(outcome.not_posted[0].reason, "INDEX leads F-TWELVE to P-OTHER's record");
  for (const auto& [name, bytes] : test::folder_files(folder.path()))
    EXPECT_TRUE(name == "PSERRORS.RND" || (start.contains(name) && start.at(name) == bytes) || bytes.empty())
        << name << " changed";
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// An account customer's sale paid wholly by gift certificates or credit
// notes leaves nothing on the account, and counts in the customer's sales
// as a sale paid in cash or left on account does.
class PaidByOtherTenders : public LedgerFilesRecount {
 protected:
  void expect_in_the_customers_sales(int tender) {
    test::Transaction& t = txn('S', "100", "C00001");
    psbdy::HDR_CITY_TAX_STATUS.set(t.header, "N");
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, "N");
    psbdy::ITEM_UNIT_COST.set(line(t, "P-ONE", 2, 10.00), 4.0);
    t.payment(tender, 20.00);
    write_store();
    const PostingOutcome outcome = run();
    EXPECT_EQ(outcome.posted, 1);
    // C00001's record of this year (its second pointer), period 3.
    const std::string custs = folder.read("ARCUSTS.RND"), sales = folder.read("ARSALE94.RND");
    const int16_t at = test::raw::i16(custs.substr(2 * 350, 350), 316);
    ASSERT_GT(at, 1) << "no sales record of the customer";
    ASSERT_GE(sales.size(), static_cast<size_t>(at) * 220);
    const std::string r = sales.substr(static_cast<size_t>(at - 1) * 220, 220);
    EXPECT_EQ(test::raw::f64(r, 29 + 2 * 16), 20.00);
    EXPECT_EQ(test::raw::f64(r, 37 + 2 * 16), 8.00);
  }
};
TEST_F(PaidByOtherTenders, AGiftCertificate) { expect_in_the_customers_sales(TENDER_CODE::FIRST_CARD + 1); }
TEST_F(PaidByOtherTenders, ACreditNote) { expect_in_the_customers_sales(TENDER_CODE::FIRST_CARD + 2); }

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A batch run from the menu (its question answered Y) killed before every
// change it makes, then a run from the menu to its end: every file but the
// event log is byte for byte as one uninterrupted run leaves it, no file is
// made that it does not make, and the files hold the transactions it
// posted as the recount of their raw bytes finds them.
TEST_F(LedgerFilesRecount, AMenuBatchKilledAtEveryChangeThenRunAgainEndsAsAnUninterruptedRun) {
  random_store(1996, 6);
  write_store();
  const Files fresh = before;
  const std::set<int> all = to_be_posted();
  ASSERT_FALSE(all.empty());
  const auto from_menu = [&] {
    SharedBlock block = block_of_run();
    block.RUN_MODE = "";
    test::HostedMachine m(folder.path());
    m.keys.type("Y");
    // The space bar at a message that waits for it.
    m.keys.on_read([&] {
      if (m.keys.keys_left() == 0 && (m.screen.row_text(24) + m.screen.row_text(25)).find("Press") != std::string::npos)
        m.keys.type(" ");
    });
    Jeba jeba(m.machine, block);
    dos::run_in_process([&] { jeba.run(); });
    m.files.close_all();
    return jeba.outcome().posted;
  };
  Files whole;
  const auto run_again = [&](int kill) {
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    if (kill > 0) test::run_killed_at(0, from_menu);
    const Files now = test::folder_files(folder.path());
    if (kill == 0) whole = now;
    for (const auto& [name, bytes] : whole) {
      if (name == "PSERRORS.RND") continue;
      const auto it = now.find(name);
      EXPECT_TRUE(it != now.end() && it->second == bytes) << name << " is not as the uninterrupted run left it";
    }
    for (const auto& [name, bytes] : now) EXPECT_TRUE(whole.count(name)) << name << " made by the runs";
    EXPECT_EQ(marked_since(fresh), all);
    expect_as_recounted(all);
  };
  const int changes =
      test::for_each_kill_point([&] { test::restore_folder_files(folder.path(), fresh); }, from_menu, run_again);
  EXPECT_GT(changes, 20);
}

}  // namespace
}  // namespace orv
