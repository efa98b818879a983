#include "posting/posting_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/transaction_layouts.h"

namespace orv {
namespace {

using namespace psbdy;

// An item copy as the posting loop leaves it after its first pass: one unit
// at price, factor 1, the product's tax code and the line's state-tax flag.
dos::Record line(double price, char tax_code = 'E', std::string_view state_flag = "E",
                 std::string_view product_line = "100", std::string_view product = "WIDGET") {
  dos::Record r(kTransactionRecordLength);
  r.bytes().assign(static_cast<size_t>(kTransactionRecordLength), ' ');
  RECORD_KIND.set(r, "B");
  ITEM_PRODUCT.set(r, product);
  ITEM_QTY.set(r, 1);
  ITEM_PRICE.set(r, price);
  ITEM_DISC_PCT.set(r, 0);
  ITEM_MULTIPLIER.set(r, 1);
  ITEM_PRODUCT_LINE.set(r, product_line);
  ITEM_STATE_TAX_FLAG.set(r, state_flag);
  COPY_UNIT_FACTOR.set(r, 1);
  COPY_TAX_CODE.set(r, std::string(1, tax_code));
  return r;
}

double gross(const std::vector<dos::Record>& lines) {
  double g = 0;
  for (const dos::Record& l : lines) g += gross_line_amount(l, 1);
  return g;
}

struct TotalsCase {
  std::string name;
  std::vector<dos::Record> lines;
  TotalsHeader header;
  double line_total, city_tax, state_tax, discount_rate;
};

TotalsHeader taxed(CityTaxStatus city, double city_rate, bool state_extra, double state_rate) {
  TotalsHeader h;
  h.city = city;
  h.city_rate = city_rate;
  h.state_extra = state_extra;
  h.state_rate = state_rate;
  return h;
}

TEST(ComputeTotals, CasesOfTheLedger) {
  TotalsHeader ten_pct = taxed(CityTaxStatus::kExtra, 7, true, 6);
  ten_pct.discount = 10;
  ten_pct.discount_is_pct = true;
  TotalsHeader ten_pct_on_tax = ten_pct;
  ten_pct_on_tax.tax_on_tax = true;
  TotalsHeader included = taxed(CityTaxStatus::kIncluded, 7, true, 10);
  TotalsHeader included_on_tax = included;
  included_on_tax.tax_on_tax = true;
  TotalsHeader restocked = taxed(CityTaxStatus::kNone, 0, false, 0);
  restocked.restock = 5;
  TotalsHeader firm = taxed(CityTaxStatus::kNone, 0, true, 10);
  firm.restock_firm = true;
  TotalsHeader none = taxed(CityTaxStatus::kNone, 0, false, 0);
  const std::vector<TotalsCase> cases = {
      // 60 + 40 less 10 %: nets 54 and 36, city 3.78 + 2.52, state 6 % of 90.
      {"discounted", {line(60), line(40)}, ten_pct, 90.00, 6.30, 5.40, 0.1},
      // The sale centre taxes the city tax too: state 6 % of 96.30.
      {"discounted, tax on tax", {line(60), line(40)}, ten_pct_on_tax, 90.00, 6.30, 5.78, 0.1},
      // 107.00 holding 7 % city tax: 100.00 net; state 10 % of 100.00 ...
      {"included", {line(107)}, included, 100.00, 7.00, 10.00, 0},
      // ... or of 107.00 when the sale centre taxes the tax.
      {"included, tax on tax", {line(107)}, included_on_tax, 100.00, 7.00, 10.70, 0},
      // A restocking charge of 5.00 on a return of 50.00.
      {"restocking", {line(50)}, restocked, 45.00, 0, 0, 0.1},
      // The firm's "R" lines: free under 4.00 in all, taxed whole from 4.00.
      {"R lines under 4.00", {line(1.99, 'E', "E", "R10"), line(2.00, 'E', "E", "R20"), line(10)}, firm,
       13.99, 0, 1.00, 0},
      {"R lines at 4.00", {line(2.00, 'E', "E", "R10"), line(2.00, 'E', "E", "R20"), line(10)}, firm,
       14.00, 0, 1.40, 0},
      // A nothing sale divides by nothing.
      {"zero gross", {line(0)}, ten_pct, 0, 0, 0, 0},
      // A line whose product is not city-taxable pays no city tax.
      {"product tax code X", {line(100, 'X')}, taxed(CityTaxStatus::kExtra, 7, false, 0), 100.00, 0, 0, 0},
      {"untaxed", {line(12.34)}, none, 12.34, 0, 0, 0},
  };
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PostingTotals t = COMPUTE_TOTALS(c.lines, c.header, gross(c.lines));
    EXPECT_NEAR(t.POST_LINE_TOTAL, c.line_total, 1e-9);
    EXPECT_NEAR(t.POST_CITY_TAX, c.city_tax, 1e-9);
    EXPECT_NEAR(t.POST_STATE_TAX, c.state_tax, 1e-9);
    EXPECT_NEAR(t.POST_TAX_TOTAL, c.city_tax + c.state_tax, 1e-9);
    EXPECT_NEAR(t.POST_DISCOUNT_RATE, c.discount_rate, 1e-12);
  }
}

TEST(ComputeTotals, StatusesAreDecidedOnTheWholeText) {
  const std::vector<std::pair<std::string, CityTaxStatus>> city = {
      {"E   ", CityTaxStatus::kExtra}, {"I   ", CityTaxStatus::kIncluded}, {"Incl", CityTaxStatus::kIncluded},
      {"Ex  ", CityTaxStatus::kNone},  {"    ", CityTaxStatus::kNone},      {" E  ", CityTaxStatus::kNone}};
  for (const auto& [text, status] : city) EXPECT_EQ(posting_city_status(text), status) << '"' << text << '"';
  EXPECT_TRUE(posting_state_extra("E       "));
  EXPECT_FALSE(posting_state_extra("Extra   "));
  EXPECT_FALSE(posting_state_extra("X       "));
}

TEST(ComputeTotals, PositiveNetCountsStockLinesWithAPositiveQuantity) {
  std::vector<dos::Record> lines = {line(30), line(20), line(15, 'E', "E", "100", "NON")};
  psbdy::ITEM_QTY.set(lines[1], -1);
  const PostingTotals t = COMPUTE_TOTALS(lines, taxed(CityTaxStatus::kNone, 0, false, 0), gross(lines));
  EXPECT_NEAR(t.POST_POSITIVE_NET, 30.00, 1e-9);
  EXPECT_NEAR(t.POST_LINE_TOTAL, 25.00, 1e-9);
}

}  // namespace
}  // namespace orv
