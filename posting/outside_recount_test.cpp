// An outside recount of what a batch posting books in the general ledger:
// edge transactions (unit factors 0, 0.5, -2, 1e-300, NaN and infinite,
// one-cent lines, discounts and restocking charges held as 4-byte reals,
// the firm's "R" lines adding up to 4.00, city tax included and extra,
// lines taken back, product codes with odd bytes) and random sales and
// returns, posted by JEBA, and each invoice's sales, state tax, city tax and
// bank entries of the GLBKET files held against the figures worked out afresh
// from the bytes of PSBDY and INVENT01: its own byte reader and rounding,
// nothing of the posting code or the shared tax rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/program_control.h"
#include "posting/jeba.h"
#include "store/ledger_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/hosted_machine.h"
#include "tests/support/memory_folder.h"
#include "tests/support/program_resource.h"
#include "tests/support/outside_recount.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

using namespace test::raw;

using test::outside::rnd;
using test::outside::rtrim;
using test::outside::trim;

// What a transaction books: its net sales and its two taxes, signed as the
// entries carry them (a sale's are credits, negative).
struct Booked {
  double sales = 0, state = 0, city = 0, bank = 0;  // bank: the cash and cheques taken (a debit)
  bool operator==(const Booked&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Booked& b) {
  return o << "sales " << b.sales << " state " << b.state << " city " << b.city << " bank " << b.bank;
}

// The transaction at header record r, from its records and the INVENT
// record each line's cache names (when it names the line's product).
Booked recount(const Raw& body, int r, const std::string& invent, bool restock_firm) {
  const std::string h = body.rec(r);
  const char t = h[15];
  const int sign = t == 'R' || t == 'C' || t == 'X' ? -1 : 1;
  const int items = i16(h, 62);
  double bank = 0;
  for (int p = 1; p <= i16(h, 64); ++p) {
    const std::string pay = body.rec(r + items + p);
    if (pay[1] == '1' || pay[1] == '2') bank += rnd(f64(pay, 19), 2);
  }
  // Only sales, returns and pick-ups book sales and taxes.
  if (t != 'S' && t != 'R' && t != 'P') return {0, 0, 0, rnd(sign * bank, 2)};
  std::string city = rtrim(at(h, 58, 4));
  if (city == "Incl") city = "I";
  const bool state_extra = rtrim(at(h, 46, 8)) == "E";
  const double city_rate = f32(h, 54);
  struct Line {
    std::string item;
    double factor = 1;
    char code = 'E';
  };
  std::vector<Line> lines;
  double gross1 = 0;
  for (int k = 1; k <= items; ++k) {
    Line l{body.rec(r + k)};
    const int cached = i16(l.item, 79);
    if (cached > 0 && static_cast<size_t>(cached) * 256 <= invent.size()) {
      const std::string master = invent.substr(static_cast<size_t>(cached - 1) * 256, 256);
      if (at(master, 1, 12) == at(l.item, 2, 12)) {
        const double stored = f64(master, 216);
        l.factor = stored > 1 ? stored : 1;
        l.code = master[172];
      }
    }
    gross1 += rnd(f32(l.item, 49) * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / l.factor, 2);
    lines.push_back(l);
  }
  const double disc = h[39] == 'Y' ? rnd(f32(h, 36) * gross1 / 100, 2) : rnd(f32(h, 36), 2);
  const double restock = h[44] == 'Y' ? rnd((gross1 - disc) * f32(h, 41) / 100, 2) : rnd(f32(h, 41), 2);
  const double rate = gross1 == 0 ? 0 : (disc + restock) / gross1;
  double gross = 0, extra = 0, included = 0, base = 0, r_base = 0;
  for (const Line& l : lines) {
    double factor = rnd(l.factor, 2);
    if (factor == 0) factor = 1;
    const double g = rnd(f32(l.item, 49) * f64(l.item, 53) * (1 - f32(l.item, 61) / 100) * f32(l.item, 90) / factor, 2);
    gross += g;
    const double net = rnd((1 - rate) * g, 2);
    double tax = 0;
    if (l.code == 'E' || l.code == 'I') {
      if (city == "E") extra += tax = rnd(city_rate * net / 100, 4);
      if (city == "I") included += tax = rnd(city_rate / (city_rate + 100) * net, 2);
    }
    if (l.item[75] == 'E') {
      const double b = city == "I" ? net - tax : net;  // no sale centre taxes the tax in these stores
      base += b;
      if (restock_firm && l.item[64] == 'R') r_base += b;
    }
  }
  double state = 0;
  if (state_extra) {
    if (std::llround(r_base * 10000) < 40000) base -= r_base;  // under 4.00, in cents
    state = rnd(f32(h, 20) * base / 100, 2);
  }
  const double line_total = gross - disc - restock - included;
  return {rnd(-sign * line_total, 2), rnd(-sign * state, 2), rnd(-sign * (rnd(extra, 2) + included), 2),
          rnd(sign * bank, 2)};
}

constexpr const char* kSales[] = {"400000", "400300"};
constexpr const char* kStateTax = "220000";
constexpr const char* kCityTax = "210000";
constexpr const char* kBank = "100000";  // the cash bank, and special account 14 (a cancellation's cheques)

class JebaOutsideRecount : public ::testing::Test {
 protected:
  JebaOutsideRecount() {
    store.cash_bank("100000");
    for (const char* no : {"100000", "120000", "130000", "210000", "220000", "230000", "400000", "400300", "500000",
                           "500300", "510000", "530000"})
      store.budget_cell(store.account(no, no), "01  ");
    for (const auto& [k, no] : {std::pair{6, "120000"}, {7, "530000"}, {8, "220000"}, {9, "210000"}, {12, "130000"},
                                {13, "230000"}, {14, "100000"}})
      store.special_account(k, no);
    store.distribution_rule("HW?", "400000", "500000");
    store.distribution_rule("R??", "400300", "500300");
    store.customer("CASH  ", "Cash customer");
    store.customer("C00001", "Customer 1");
    store.rep("R01", "Ann Rivers", "2", "HW?");
    const std::pair<const char*, double> factors[] = {
        {"P-ONE", 1},    {"F-ZERO", 0},  {"F-HALF", 0.5},  {"F-MINUS2", -2}, {"F-TINY", 1e-300},
        {"F-NAN", std::numeric_limits<double>::quiet_NaN()}, {"F-TWELVE", 12}, {"F-INF", HUGE_VAL}};
    for (const auto& [code, factor] : factors) add_product(code, 'E', factor);
    add_product("T-INCL", 'I', 1);
    add_product("T-NONE", 'N', 1);
  }
  void add_product(const std::string& code, char tax_code, double factor) {
    dos::Record& p = store.product(code, code, "HW1");
    invent::PRODUCT_TAX_CODE.set(p, std::string(1, tax_code));
    invent::UNIT_FACTOR.set(p, factor);
    records[code] = static_cast<int16_t>(records.size() + 1);
  }
  // A line of a known product (its INVENT record cached), state-taxable.
  dos::Record& line(test::Transaction& t, const std::string& code, float qty, double price, const char* product_line = "HW1") {
    return t.stocked_item(code, qty, price, product_line, records.contains(code) ? records[code] : int16_t{0});
  }
  test::Transaction& sale(char type, const std::string& invoice) {
    test::Transaction& t = store.transaction(type, invoice, "940315");
    psbdy::HDR_CUSTOMER.set(t.header, "C00001");  // what is not paid goes on account
    psbdy::HDR_CITY_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_CITY_TAX_RATE.set(t.header, 5);
    psbdy::HDR_STATE_TAX_STATUS.set(t.header, "E");
    psbdy::HDR_STATE_TAX_RATE.set(t.header, 7);
    invoices.push_back(invoice);
    return t;
  }

  // What the bookkeeper reads of a transaction left unposted: row 23 shows
  // the line whole, and PSERRORS keeps it whole, each record that goes on
  // (starting with a blank) read after the one before it.
  void shown_whole(const NotPosted& n) {
    const std::string line = "Invoice " + n.invoice_no + " not posted: " + n.reason;
    EXPECT_LE(line.size(), 79u) << "row 23 cuts it: " << line;
    const std::string log = folder.read("PSERRORS.RND");
    std::string joined;
    for (size_t at_byte = 0; at_byte + 80 <= log.size(); at_byte += 80) {
      const std::string record = trim(log.substr(at_byte, 80));
      joined += (log[at_byte] == ' ' ? " " : "\n") + record;
    }
    EXPECT_NE(joined.find(line), std::string::npos) << "the log cuts it: " << joined;
  }

  // Posts the store in one batch run and holds each invoice's entries
  // against the recount.
  void post_and_recount(const std::string& company) {
    const PostingOutcome outcome = post(company);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    for (const NotPosted& n : outcome.not_posted) ADD_FAILURE() << n.invoice_no << ": " << n.reason;
    ASSERT_EQ(outcome.posted, static_cast<int>(invoices.size()));
    recount_entries(company);
  }

  PostingOutcome post(const std::string& company, const std::function<void(SharedBlock&)>& damage = {}) {
    store.write(folder.path());
    if (cut > 0) {
      const std::string body = folder.read("PSBDY.RND");
      folder.write("PSBDY.RND", body.substr(0, body.size() - cut));
    }
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      folder.write(name, "stand-in");
    folder.write("JEBA0702.EXE",
                 test::dos_image() + resource::build_text_resource(test::resource_source("JEBA"), {"MESS"}, "JEBA"));
    SharedBlock block = default_short_block();
    block.COMPANY_NAME = company;
    block.CALLER_NAME = "MENU0702";
    block.RUN_MODE = "AUTO";
    block.GL_POST = "Y";
    if (damage) damage(block);
    test::HostedMachine m(folder.path());
    Jeba jeba(m.machine, block);
    ending = dos::run_in_process([&] { jeba.run(); });
    return jeba.outcome();
  }

  void recount_entries(const std::string& company) {
    const Raw body{folder.read("PSBDY.RND")};
    const std::string invent = folder.read("INVENT01.RND");
    // The entries of period 15 (March 1994), by invoice.
    const std::string entries = folder.read("GLBKET15.RND");
    std::map<std::string, Booked> got;
    for (size_t at_byte = 160; at_byte + 160 <= entries.size(); at_byte += 160) {
      const std::string e = entries.substr(at_byte, 160);
      Booked& b = got[trim(at(e, 81, 6))];
      const std::string account = at(e, 1, 6);
      const double amount = f64(e, 25);
      if (account == kSales[0] || account == kSales[1]) b.sales += amount;
      if (account == kStateTax) b.state += amount;
      if (account == kCityTax) b.city += amount;
      if (account == kBank) b.bank += amount;
    }
    int booked = 0;
    for (const std::string& invoice : invoices) {
      Booked& g = got[invoice];
      if (g.sales != 0 && g.state != 0 && g.city != 0) ++booked;
      g = {rnd(g.sales, 2), rnd(g.state, 2), rnd(g.city, 2), rnd(g.bank, 2)};
      int r = 2;
      while (r <= body.records() && !(body.rec(r)[0] == 'H' && trim(at(body.rec(r), 24, 6)) == invoice)) ++r;
      EXPECT_EQ(g, recount(body, r, invent, company.starts_with("QUILLMEREBAXTON"))) << "invoice " << invoice;
    }
    EXPECT_GE(booked, static_cast<int>(invoices.size()) / 5) << "many invoices book sales and both taxes";
  }

  dos::Ending ending;  // of the last run
  size_t cut = 0;      // bytes taken off the end of PSBDY once it is written
  test::MemoryFolder folder;
  test::StoreBuilder store;
  std::map<std::string, int16_t> records;  // a product's INVENT record
  std::vector<std::string> invoices;
};

TEST_F(JebaOutsideRecount, EdgeTransactions) {
  using namespace psbdy;
  int n = 100;
  for (const char* code : {"F-ZERO", "F-HALF", "F-MINUS2", "F-TINY", "F-NAN", "F-TWELVE", "F-INF", "T-INCL", "T-NONE"}) {
    test::Transaction& t = sale('S', std::to_string(n++));
    line(t, code, 1, 10.00);
    t.payment(TENDER_CODE::CASH, 10.00);
  }
  for (const char type : {'S', 'R'}) {  // a cent off and a cent of restocking, held as singles
    test::Transaction& t = sale(type, std::to_string(n++));
    HDR_DISCOUNT.set(t.header, 0.01f);
    HDR_RESTOCK.set(t.header, 0.01f);
    line(t, "P-ONE", 1, 100.00);
    line(t, "P-ONE", 1, 0.01);
    t.payment(TENDER_CODE::CASH, 104.99);
  }
  test::Transaction& cent_pct = sale('S', std::to_string(n++));
  HDR_DISCOUNT.set(cent_pct.header, 0.01f);
  HDR_DISCOUNT_IS_PCT.set(cent_pct.header, "Y");
  line(cent_pct, "P-ONE", 1, 100.00);
  test::Transaction& included = sale('S', std::to_string(n++));
  HDR_CITY_TAX_STATUS.set(included.header, "Incl");
  HDR_CITY_TAX_RATE.set(included.header, 7);
  line(included, "P-ONE", 1, 107.00);
  test::Transaction& r_lines = sale('S', std::to_string(n++));
  HDR_CITY_TAX_STATUS.set(r_lines.header, "N");
  for (const double price : {0.01, 2.01, 1.98}) line(r_lines, "P-ONE", 1, price, "R01");
  test::Transaction& back = sale('S', std::to_string(n++));
  line(back, "P-ONE", -1, 20.00);
  line(sale('S', std::to_string(n++)), "\xff\x01P-ONE", 2, 3.50);
  post_and_recount("QUILLMEREBAXTON SUPPLY");
}

TEST_F(JebaOutsideRecount, RandomSalesAndReturns) {
  using namespace psbdy;
  std::mt19937 random(1994);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const products[] = {"P-ONE", "F-HALF", "F-TWELVE", "T-INCL", "T-NONE", "NOTLISTED"};
  const char* const cities[] = {"E", "I", "Incl", "N"};
  const char* const states[] = {"E", "Extra", "N"};
  for (int k = 0; k < 150; ++k) {
    test::Transaction& t = sale(pick(4) == 0 ? 'R' : 'S', std::to_string(1000 + k));
    HDR_CITY_TAX_STATUS.set(t.header, cities[pick(4)]);
    HDR_CITY_TAX_RATE.set(t.header, static_cast<float>(pick(1000)) / 100);
    HDR_STATE_TAX_STATUS.set(t.header, states[pick(3)]);
    HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(pick(900)) / 100);
    if (pick(3) == 0) {
      HDR_DISCOUNT.set(t.header, static_cast<float>(pick(2000)) / 100);
      HDR_DISCOUNT_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    if (pick(4) == 0) {
      HDR_RESTOCK.set(t.header, static_cast<float>(pick(1500)) / 100);
      HDR_RESTOCK_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
    }
    for (int i = 1 + pick(4); i > 0; --i) {
      dos::Record& item = line(t, products[pick(6)], static_cast<float>(1 + pick(12)) / 4,
                               static_cast<double>(pick(50000)) / 100, pick(4) == 0 ? "R01" : "HW1");
      if (pick(4) == 0) ITEM_DISC_PCT.set(item, static_cast<float>(pick(5000)) / 100);
      if (pick(6) == 0) ITEM_MULTIPLIER.set(item, static_cast<float>(1 + pick(300)) / 100);
      if (pick(4) == 0) ITEM_STATE_TAX_FLAG.set(item, "N");
    }
    t.payment(TENDER_CODE::CASH, static_cast<double>(pick(20000)) / 100);
  }
  post_and_recount(pick(2) ? "QUILLMEREBAXTON SUPPLY" : "HARBOUR HARDWARE");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A fiscal calendar whose year (characters 68-69 of a year's period ends)
// is no two digits: the transactions of that year stay unposted, named in
// the log, and no history or sales file of an odd name is made; the run
// ends as any run that leaves a transaction unposted.
TEST_F(JebaOutsideRecount, AYearThatIsNoTwoDigitsNamesNoFile) {
  struct Case {
    const char* what;
    std::string FISCAL_THIS_YEAR_end, FISCAL_NEXT_YEAR_end;
  };
  const Case cases[] = {{"this year", "\xff\xfe", ""}, {"this year", "9/", ""}, {"the next", "", "\x01 "}};
  test::Transaction& t = sale('S', "200");
  line(t, "P-ONE", 1, 10.00);
  t.payment(TENDER_CODE::CASH, 5.00);  // the rest on account
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PostingOutcome outcome = post("HARBOUR HARDWARE", [&](SharedBlock& b) {
      if (!c.FISCAL_THIS_YEAR_end.empty()) b.FISCAL_THIS_YEAR.replace(67, 2, c.FISCAL_THIS_YEAR_end);
      if (!c.FISCAL_NEXT_YEAR_end.empty()) b.FISCAL_NEXT_YEAR.replace(67, 2, c.FISCAL_NEXT_YEAR_end);
    });
    // The unattended run's own ending for a transaction left unposted.
    EXPECT_EQ(ending.failure, "1 transactions not posted: see PSERRORS.");
    EXPECT_EQ(outcome.posted, 0);
    ASSERT_EQ(outcome.not_posted.size(), 1u);
    EXPECT_NE(outcome.not_posted[0].reason.find("is no 2 digits"), std::string::npos) << outcome.not_posted[0].reason;
    shown_whole(outcome.not_posted[0]);
    for (const std::string& name : folder.file_names())
      EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.'; }))
          << name;
    EXPECT_EQ(folder.read("PSBDY.RND").substr(static_cast<size_t>(store.header_record_of(t) - 1) * 128 + 65, 1), "N");
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A pick-up on account whose deposits applied pay it to the cent: lines of
// 0.01 and 0.06 against deposits of 0.07 (whose 8-byte sum falls a hair
// short of 0.07). The deposits go to the layaway account (special 13) and
// nothing is left on the receivable (special 6).
TEST_F(JebaOutsideRecount, APickUpPaidByItsDepositsToTheCentLeavesNothingOnAccount) {
  test::Transaction& t = sale('P', "300");
  psbdy::HDR_CITY_TAX_STATUS.set(t.header, "N");
  psbdy::HDR_STATE_TAX_STATUS.set(t.header, "N");
  line(t, "P-ONE", 1, 0.01);
  line(t, "P-ONE", 1, 0.06);
  ASSERT_LT(0.01 + 0.06, 0.07);
  t.payment(TENDER_CODE::DEPOSIT_APPLIED, 0.07);
  post_and_recount("HARBOUR HARDWARE");
  std::map<std::string, double> by_account;
  const std::string entries = folder.read("GLBKET15.RND");
  for (size_t at_byte = 160; at_byte + 160 <= entries.size(); at_byte += 160)
    by_account[at(entries.substr(at_byte, 160), 1, 6)] += f64(entries.substr(at_byte, 160), 25);
  EXPECT_EQ(rnd(by_account["230000"], 2), 0.07) << "the deposits applied";
  EXPECT_FALSE(by_account.contains("120000")) << "nothing on the receivable: " << by_account["120000"];
}

// A cancellation that pays back its deposits of 0.07 in full, as 0.01 and
// 0.06 in cash: no deposit is kept, and no entry goes to the account of
// kept deposits (special 7).
TEST_F(JebaOutsideRecount, ACancellationPayingBackItsDepositsToTheCentKeepsNone) {
  test::Transaction& t = sale('C', "301");
  psbdy::HDR_CUSTOMER.set(t.header, "CASH  ");
  line(t, "P-ONE", 1, 0.07);
  t.payment(TENDER_CODE::DEPOSIT_APPLIED, 0.07);
  t.payment(TENDER_CODE::CASH, 0.01);
  t.payment(TENDER_CODE::CASH, 0.06);
  post_and_recount("HARBOUR HARDWARE");
  std::map<std::string, double> by_account;
  const std::string entries = folder.read("GLBKET15.RND");
  for (size_t at_byte = 160; at_byte + 160 <= entries.size(); at_byte += 160)
    by_account[at(entries.substr(at_byte, 160), 1, 6)] += f64(entries.substr(at_byte, 160), 25);
  EXPECT_FALSE(by_account.contains("530000")) << "a deposit kept: " << by_account["530000"];
  EXPECT_EQ(rnd(by_account["230000"], 2), 0.07) << "the deposits taken out of the layaway's credit";
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A representative's commission rate whose bytes are no number: the sale
// stays unposted, named in the log, and nothing of it is written (its
// commission record would carry the NaN); the run goes on with the next.
TEST_F(JebaOutsideRecount, ACommissionRateThatIsNoNumberLeavesTheSaleUnposted) {
  arsalrep::COMMISSION_RATE_1.set(store.rep("R09", "Lee Marsh", "3", "???"), std::nanf(""));
  test::Transaction& t = sale('S', "400");
  psbdy::HDR_SALESREP.set(t.header, "R09");
  line(t, "P-ONE", 1, 10.00);
  t.payment(TENDER_CODE::CASH, 10.70);
  line(sale('S', "401"), "P-ONE", 1, 5.00);
  const PostingOutcome outcome = post("HARBOUR HARDWARE");
  EXPECT_EQ(outcome.posted, 1);
  ASSERT_EQ(outcome.not_posted.size(), 1u);
  EXPECT_EQ(outcome.not_posted[0].invoice_no, "   400");
  EXPECT_NE(outcome.not_posted[0].reason.find("commission is not a number"), std::string::npos)
      << outcome.not_posted[0].reason;
  shown_whole(outcome.not_posted[0]);
  const std::string entries = folder.read("GLBKET15.RND");
  for (size_t at_byte = 160; at_byte + 160 <= entries.size(); at_byte += 160)
    EXPECT_EQ(trim(at(entries.substr(at_byte, 160), 81, 6)), "401");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A transaction file cut short inside its last transaction's records (its
// last payment, or that and an item): the transaction is not there whole,
// and nothing of it is posted (an account customer's would have had the
// payment the file lost charged to the account); the one before it posts.
TEST_F(JebaOutsideRecount, ATransactionCutShortIsNotPosted) {
  test::Transaction& whole = sale('S', "500");
  line(whole, "P-ONE", 1, 10.00);
  whole.payment(TENDER_CODE::CASH, 10.70);
  test::Transaction& last = sale('S', "501");  // on account
  line(last, "P-ONE", 1, 20.00);
  line(last, "P-ONE", 1, 30.00);
  last.payment(TENDER_CODE::CASH, 53.50);
  for (const size_t bytes : {size_t{60}, size_t{128 + 60}}) {
    SCOPED_TRACE(bytes);
    cut = bytes;
    const PostingOutcome outcome = post("HARBOUR HARDWARE");
    EXPECT_EQ(outcome.posted, 1);
    ASSERT_EQ(outcome.not_posted.size(), 1u);
    EXPECT_EQ(outcome.not_posted[0].invoice_no, "   501");
    EXPECT_NE(outcome.not_posted[0].reason.find("past the end"), std::string::npos) << outcome.not_posted[0].reason;
    EXPECT_NE(folder.read("ARBKET.RND").find("   500"), std::string::npos) << "the open item of the one before it";
    EXPECT_EQ(folder.read("ARBKET.RND").find("   501"), std::string::npos) << "no open item of it";
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Counts no sale is written with: seven payments (the file holds five at
// most), or -1 items. The transaction is not posted, rather than posted
// with five of its payments and the other two charged to the account.
TEST_F(JebaOutsideRecount, CountsOutsideTheirRangesAreNotPosted) {
  test::Transaction& seven = sale('S', "600");  // on account
  line(seven, "P-ONE", 1, 70.00);
  for (int p = 0; p < 7; ++p) seven.payment(TENDER_CODE::CASH, 10.70);
  test::Transaction& negative = sale('S', "601");
  negative.payment(TENDER_CODE::CASH, 1.00);
  negative.keep_header_counts = true;
  psbdy::HDR_ITEM_COUNT.set(negative.header, -1);
  psbdy::HDR_PAYMENT_COUNT.set(negative.header, 1);
  line(sale('S', "602"), "P-ONE", 1, 5.00);
  const PostingOutcome outcome = post("HARBOUR HARDWARE");
  EXPECT_EQ(outcome.posted, 1);
  ASSERT_EQ(outcome.not_posted.size(), 2u);
  for (const NotPosted& n : outcome.not_posted) {
    EXPECT_NE(n.reason.find("out of range"), std::string::npos) << n.invoice_no << ": " << n.reason;
    shown_whole(n);
  }
  EXPECT_EQ(folder.read("ARBKET.RND").find("   600"), std::string::npos) << "no open item of it";
}

}  // namespace
}  // namespace orv
