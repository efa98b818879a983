#include "reports/grax/totals_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "platform/file_table.h"
#include "reports/grax/grax_test_store.h"
#include "reprint/files/transaction_walk.h"
#include "shared/basic_text.h"
#include "shared/data_files.h"
#include "shared/formula.h"
#include "tests/support/test_machine.h"
#include "utilities/files/system_files.h"

namespace orv {
namespace {

using namespace psbdy;

// ---------------------------------------------------------------------------
// The independent recount: the fixture's PSBDY read as raw bytes at the
// stored offsets, worked with FNROUND alone. It knows the tender list of the
// fixture (Cash, Check, the two cards, Gift, Cr.Note, Coupon, Charge, Cdn
// Cash) and takes tax codes and unit factors from the fixture's table.

constexpr int kTenders = 9, kCharge = 8, kCdn = 9;

struct Raw {
  std::string bytes;
  std::string rec(int r) const { return bytes.substr(static_cast<size_t>(r - 1) * 128, 128); }
  int records() const { return static_cast<int>(bytes.size() / 128); }
};
uint64_t le(const std::string& rec, int pos, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(rec[static_cast<size_t>(pos - 1 + i)]);
  return v;
}
int16_t i16(const std::string& rec, int pos) { return static_cast<int16_t>(le(rec, pos, 2)); }
int32_t i32(const std::string& rec, int pos) { return static_cast<int32_t>(le(rec, pos, 4)); }
double f32(const std::string& rec, int pos) { return std::bit_cast<float>(static_cast<uint32_t>(le(rec, pos, 4))); }
double f64(const std::string& rec, int pos) { return std::bit_cast<double>(le(rec, pos, 8)); }
std::string at(const std::string& rec, int pos, int len) { return rec.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)); }
double r2(double v) { return FNROUND(v, 2); }

struct Recount {
  std::array<int32_t, 38> counts{};
  std::array<double, 38> totals{};
  std::array<double, 38> averages{};
  std::array<double, kTenders + 1> tenders{};
  std::array<int32_t, 25> hour_counts{};
  std::array<double, 25> hour_totals{};
  std::map<std::string, std::pair<double, double>> lines;  // code -> sales, returns
  int32_t voids = 0;
  double previous_layaway = 0, previous_rental = 0;
  std::vector<std::array<double, kTenders + 1>> invoice_tenders;
};

struct RecountSelection {
  std::string cashier;  // "" for all
  std::string rep = "   ";
  bool detail = false;
};

Recount recount(const Raw& raw, const RecountSelection& sel) {
  Recount out;
  const auto products = test::grax_product_table();
  const std::string one = raw.rec(1);
  const int last = std::min(i32(one, 1) + 1, raw.records());
  for (int r = 2; r <= last; ++r) {
    const std::string h = raw.rec(r);
    if (h[0] != 'H' || at(h, 14, 2) != "01" || at(h, 30, 6) < "940214" || at(h, 30, 6) > "940215") continue;
    if (!sel.cashier.empty() && FNUNSCR(at(h, 2, 12), kDefaultPasswordKey).substr(0, 6) != FNPAD(sel.cashier, 6)) continue;
    if (sel.rep != "   " && at(h, 17, 3) != sel.rep) continue;
    const char type = h[15];
    const bool alt = h[81] == 'Y';
    const bool is_void = at(h, 24, 6) == "*VOID*";
    const int sign = (type == 'R' || type == 'C' || type == 'X') ? -1 : 1;
    if (!sel.detail && is_void) {
      ++out.voids;
      continue;
    }
    const int items = std::clamp<int>(i16(h, 62), 0, last - r);
    const int pays = std::clamp<int>(i16(h, 64), 0, std::min(5, last - r - items));
    const bool tax_on_tax = at(h, 71, 2) == "BB";  // the fixture's only flagged profit centre
    const char city = h[57];
    const double city_rate = f32(h, 54);
    struct L { double amount; char code; char state; std::string pl; };
    std::vector<L> lines;
    for (int k = 1; k <= items; ++k) {
      const std::string it = raw.rec(r + k);
      if (it[0] != 'B') break;
      auto found = products.find(at(it, 2, 12));
      const char code = found == products.end() ? 'E' : found->second.first;
      const double uf = found == products.end() ? 1 : found->second.second;
      const double amount = r2(f32(it, 49) * f32(it, 90) * f64(it, 53) * (1 - f32(it, 61) / 100) / uf);
      lines.push_back({amount, code, it[75], at(it, 65, 3)});
    }
    const auto taxes = [&](double ratio, bool reduced, double& sub) {
      double taxable = 0, ctax = 0;
      sub = 0;
      for (const L& l : lines) {
        const double a = reduced ? r2((1 - ratio) * l.amount) : l.amount;
        double c = 0;
        if (l.code == 'E' || l.code == 'I') {
          if (city == 'E') ctax += c = FNROUND(city_rate * a / 100, 4);
          if (city == 'I') c = r2(city_rate / (city_rate + 100) * a);
        }
        if (l.state == 'E') taxable += a + (tax_on_tax && city != 'I' ? c : 0) - (!tax_on_tax && city == 'I' ? c : 0);
        sub += a;
      }
      return std::pair{taxable, ctax};
    };
    double subtotal = 0, unused = 0;
    auto [taxable, ctax] = taxes(0, false, subtotal);
    const float disc = h[39] == 'Y' ? static_cast<float>(r2(f32(h, 36) * subtotal / 100)) : static_cast<float>(f32(h, 36));
    const float restock =
        h[44] == 'Y' ? static_cast<float>(r2((subtotal - disc) * f32(h, 41) / 100)) : static_cast<float>(f32(h, 41));
    const float reduction = disc + restock;
    const double ratio = subtotal == 0 ? 0 : reduction / subtotal;
    if (std::fabs(reduction) >= 0.01) {
      std::tie(taxable, ctax) = taxes(ratio, true, unused);
      subtotal -= reduction;
    }
    const double stax = h[45] == 'E' ? r2(f32(h, 20) * taxable / 100) : 0;
    ctax = r2(ctax);
    std::array<double, kTenders + 1> inv{};
    const auto tender = [&](int t, double v) {
      if (t < 1 || t > kTenders) return;
      inv[static_cast<size_t>(t)] += v;
      if (!is_void) out.tenders[static_cast<size_t>(t)] += v;
    };
    double tendered = 0, applied = 0;
    for (int p = 1; p <= pays; ++p) {
      const std::string pay = raw.rec(r + items + p);
      const int code = pay[1] >= '0' && pay[1] <= '9' ? pay[1] - '0' : 0;
      const double amount = r2(f64(pay, 19));
      if (code == 0) {
        applied = amount;
        continue;
      }
      const double f = code == 1 ? basic_val(at(pay, 39, 16)) : 0, f2 = basic_val(at(pay, 55, 14));
      if (f != 0 && f2 != 0) {
        tender(kCdn, sign * (f - f2));
      } else if (f != 0) {
        tender(kCdn, sign * f);
        if (basic_val(at(pay, 3, 16)) > f) tender(1, -sign * r2(f64(pay, 31)));
      } else {
        tender(code, sign * amount);
      }
      tendered = r2(tendered + amount);
    }
    const double total = r2(type == 'C' ? tendered - restock : subtotal + stax + ctax);
    const std::string customer = type == 'X' ? "CASH  " : at(h, 74, 6);
    double charge = 0;
    if (tendered + applied < total && type != 'L' && type != 'G' && customer != "CASH  " && !is_void)
      tender(kCharge, charge = r2(sign * (total - (tendered + applied))));
    if (sel.detail) {
      out.invoice_tenders.push_back(inv);
      continue;
    }
    const auto add = [&](int n, double v) { out.totals[static_cast<size_t>(n)] += v, ++out.counts[static_cast<size_t>(n)]; };
    const bool linked = i32(h, 86) > 0;
    switch (type) {
      case 'S': add(1, subtotal), add(7, ctax), add(8, stax); break;
      case 'R': add(alt ? 37 : 2, subtotal), add(7, -ctax), add(8, -stax); break;
      case 'P':
        (alt ? out.previous_rental : out.previous_layaway) += applied;
        add(alt ? 4 : 3, subtotal), add(7, ctax), add(8, stax);
        break;
      case 'L':
        if (linked) add(alt ? 19 : 13, tendered);
        else add(alt ? 29 : 24, subtotal), add(alt ? 18 : 12, tendered);
        break;
      case 'C': add(alt ? 30 : 25, -subtotal), add(alt ? 20 : 14, -tendered); break;
      case 'G': add(33, tendered); break;
      case 'X': add(35, tendered); break;
      default: break;
    }
    if (type == 'S' || type == 'R' || type == 'P')
      for (const L& l : lines) (type == 'R' ? out.lines[l.pl].second : out.lines[l.pl].first) += r2(l.amount * (1 - ratio));
    const std::string time = at(h, 90, 8);
    if (time != "        ") {
      const double hour = basic_val(time.substr(0, 2));
      if (hour >= 0 && hour <= 23) {
        ++out.hour_counts[static_cast<size_t>(hour) + 1];
        out.hour_totals[static_cast<size_t>(hour) + 1] += sign * tendered + charge;
      }
    }
  }
  auto& c = out.counts;
  auto& t = out.totals;
  c[5] = c[1] + c[2] + c[3] + c[4] + c[37];
  t[5] = t[1] + t[3] + t[4] - t[2] - t[37];
  c[9] = c[5];
  t[9] = t[5] + t[7] + t[8];
  t[15] = t[12] + t[13] + t[14];
  t[21] = t[18] + t[19] + t[20];
  t[26] = t[24] + t[25];
  t[31] = t[29] + t[30];
  for (int n = 1; n <= 37; ++n)
    if (c[static_cast<size_t>(n)] != 0) out.averages[static_cast<size_t>(n)] = t[static_cast<size_t>(n)] / c[static_cast<size_t>(n)];
  return out;
}

// ---------------------------------------------------------------------------

class TotalsScanTest : public ::testing::Test {
 protected:
  TotalsScanTest() {
    test::grax_test_store(store);
    tm.keys.set_idle_polls(1000000);
  }

  // Opens the store as the selection leaves it and runs the scan.
  void scan(const RecountSelection& sel, const std::string& division = "01", const std::string& start = "940214",
            const std::string& end = "940215") {
    tm.files.close_all();
    totals = ReportTotals{};
    details.clear();
    store.write(tm.files);
    dos::FileTable& files = tm.files;
    open_data_file(files, block, 2, "SYSPARAM", 73);
    sysparam::load_division_table(files, 2, block);
    files.close(2);
    open_data_file(files, block, 2, "PSBDY", 128);
    open_data_file(files, block, 3, "INDEX01", 16);
    open_data_file(files, block, 4, "INVENT01", 256);
    const IndexCounts counts = read_index_counts(files, 3, INDEX);
    selection.REPORT_DIVISION = division;
    selection.REPORT_START_DATE = start;
    selection.REPORT_END_DATE = end;
    selection.REPORT_CASHIER = sel.cashier.empty() ? std::string(6, ' ') : FNPAD(sel.cashier, 6);
    selection.REPORT_REP = sel.rep;
    selection.RUN_A_COUNT = counts.run_a;
    selection.RUN_B_COUNT = counts.run_b;
    selection.product_line_subtotals = !sel.detail;
    selection.time_distribution = !sel.detail;
    selection.receipts_detail = sel.detail;
    selection.password_key = std::string(kDefaultPasswordKey);
    tenders.TENDER_LABELS = {"", "Cash", "Check", "VISA ", "MasterC ", "Gift", "Cr.Note", "Coupon", "Charge", "Cdn Cash"};
    tenders.CHARGE_TENDER = kCharge;
    tenders.CANADIAN_CASH_ACTIVE = true;
    TotalsScan scan(tm.machine, block, {[](int, const std::function<void()>& op) { op(); return true; },
                                        [this](int k) -> const std::string& { return messages[static_cast<size_t>(k)]; }},
                    selection, tenders, totals);
    scan.detail_line = [this](const DetailInvoice& invoice) { details.push_back(invoice); };
    scan.run(read_body_control(files, 2).body_record_count);
    raw.bytes = tm.folder.read("PSBDY.RND");
  }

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
    std::map<std::string, std::pair<double, double>> lines;
    for (const ProductLineTotal& e : totals.PRODUCT_LINE_TOTALS)
      if (e.sales != 0 || e.returns != 0) lines[e.code] = {e.sales, e.returns};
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
  std::vector<std::string> messages = [] {
    std::vector<std::string> m(51, "");
    m[28] = "Reading record [      ] of ";
    m[30] = "Assert failure";
    return m;
  }();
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
    for (size_t t = 1; t <= kTenders; ++t)
      EXPECT_NEAR(details[i].INVOICE_TENDERS[t], want.invoice_tenders[i][t], 1e-9) << details[i].invoice_no << " " << t;
  for (size_t t = 1; t <= kTenders; ++t) EXPECT_NEAR(totals.TENDER_TOTALS[t], want.tenders[t], 1e-9);
}

// Invoices worked out by hand, each showing one rule of the totals.
TEST_F(TotalsScanTest, InvoicesWorkedOutByHand) {
  scan({"", "   ", true});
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

// One invoice per case, alone in division 09 on a day of its own.
TEST_F(TotalsScanTest, DiscountsRestockingAndTheRestockingCompany) {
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
         HDR_DISCOUNT.set(t.header, 0.004f);
         line(t, "WIDGET", 100.00, "HW1");
       },
       100.00, 5.00, 0},
      {"a discount on an invoice without lines: no ratio, no taxes", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 5, "E", 7);
         HDR_DISCOUNT.set(t.header, 5);
       },
       -5.00, 0, 0},
      {"restocking lines of 3.99 are not state-taxed", "QUILLMEREBAXTON SUPPLY",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         line(t, "NOTLISTED", 3.99, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       13.99, 0, 1.00},
      {"restocking lines of 4.00 are", "QUILLMEREBAXTON SUPPLY",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         line(t, "NOTLISTED", 4.00, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       14.00, 0, 1.40},
      {"another company's R lines are always taxed", "HARBOUR HARDWARE",
       [&](test::Transaction& t) {
         taxes(t, 0, "E", 10);
         line(t, "NOTLISTED", 3.99, "R01");
         line(t, "WIDGET", 10.00, "HW1");
       },
       13.99, 0, 1.40},
  };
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
    block.COMPANY_NAME = c.company;
    scan({}, "09", date, date);
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::SALES], c.sales, 1e-6) << c.why;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::CITY_TAX], c.city_tax, 1e-9) << c.why;
    EXPECT_NEAR(totals.SUMMARY_TOTALS[row::STATE_TAX], c.state_tax, 1e-9) << c.why;
    ++day;
  }
}

TEST_F(TotalsScanTest, HoursCountOnlyTheirOwnSlots) {
  scan({});
  EXPECT_EQ(totals.HOUR_COUNTS[10], 2) << "09:15 and 09:40 in the 9am slot";
  EXPECT_TRUE(totals.HOURS_USED);
  int32_t counted = 0;
  for (int32_t c : totals.HOUR_COUNTS) counted += c;
  EXPECT_EQ(counted, 16) << "the void, a blank time and hour 25 count in no slot";
  // The account return of 100.00 refunded 30.00 counts -30.00 - 70.00.
  EXPECT_NEAR(totals.HOUR_TOTALS[12], -100.00 - 40.00, 1e-9);
}

TEST_F(TotalsScanTest, EscStopsTheScanAtOnce) {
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
  HDR_CUSTOMER.set(broken.header, "C00001");
  broken.item("WIDGET", "Widget", 1, 10.00);
  broken.keep_header_counts = true;
  HDR_ITEM_COUNT.set(broken.header, 3);
  HDR_PAYMENT_COUNT.set(broken.header, 0);
  test::Transaction& next = store.transaction('S', "3002", "940215");
  next.item("WIDGET", "Widget", 1, 99.00);
  next.payment(TENDER_CODE::CASH, 99.00);
  scan({"", "   ", true});
  ASSERT_GE(details.size(), 2u);
  EXPECT_NE(tm.screen_text().find("Assert failure"), std::string::npos);
  const DetailInvoice& charged = details[details.size() - 2];
  ASSERT_EQ(charged.invoice_no, "  3001");
  EXPECT_NEAR(charged.INVOICE_TENDERS[kCharge], 10.00, 1e-9) << "only its own line read is owed";
  EXPECT_EQ(details.back().invoice_no, "  3002") << "the scan goes on";
}

}  // namespace
}  // namespace orv
