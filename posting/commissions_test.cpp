/*
 * Checks how a representative's rule is chosen and what commission it yields, without touching a
 * file. Records come from rule(), which fills in the rates and limits a case gives; the first test
 * passes a list of them to FIND_COMMISSION_RULE, the second passes one at a time to
 * apply_commission. Both run tables of cases, each named by SCOPED_TRACE when it fails.
 */
#include "posting/commissions.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

dos::Record rule(const char* pattern, const char* method, std::vector<std::pair<float, float>> tiers) {
  // Each tier is a pair of rate and limit, in that order; t counts from 0, so tiers[0] becomes the
  // first rate and limit.
  test::StoreBuilder store;
  dos::Record r = store.rep("R01", "Ann Rivers", method, pattern);
  for (size_t t = 0; t < tiers.size(); ++t) {
    arsalrep::kCommissionRates[t].set(r, tiers[t].first);
    arsalrep::kCommissionLimits[t].set(r, tiers[t].second);
  }
  return r;
}

TEST(CommissionRule, TheFittingPatternWithFewestWildCardsIsTaken) {
  struct Case {
    std::vector<const char*> patterns;
    const char* product_line;
    int taken;  // index into patterns, -1 for none
  };
  // In the second case both patterns have one "?", so the later one, index 1, wins the tie.
  for (const Case& c : {Case{{"???", "AB?"}, "ABC", 1}, Case{{"AB?", "A?C"}, "ABC", 1},
                        Case{{"ABC", "AB?"}, "ABC", 0}, Case{{"AB?", "X??"}, "XYZ", 1},
                        Case{{"AB?"}, "ACC", -1}}) {
    std::vector<dos::Record> reps;
    for (size_t i = 0; i < c.patterns.size(); ++i) {
      // The first rate is the index plus 1, so the rate of the record found tells which pattern
      // was taken.
      reps.push_back(rule(c.patterns[i], "2", {{static_cast<float>(i + 1), 0}}));
    }
    // This pattern fits every three-character line, so the case expecting no rule would fail if
    // the code were not compared.
    reps.push_back(rule("???", "2", {{99, 0}}));
    arsalrep::REP_CODE.set(reps.back(), "R02");  // another representative's rule
    const auto found = FIND_COMMISSION_RULE(reps, "R01", c.product_line);
    SCOPED_TRACE(c.product_line);
    if (c.taken < 0) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(arsalrep::commission_rate(*found, 1), c.taken + 1);
    EXPECT_EQ(arsalrep::PRODUCT_LINE_PATTERN.get(*found), c.product_line);  // its "?" replaced
  }
}

TEST(CommissionRule, TiersByDiscountAndMethods) {
  const std::vector<std::pair<float, float>> tiers = {{5, 10}, {4, 20}, {3, 30}, {2, 40}};
  struct Case {
    const char* method;
    std::vector<std::pair<float, float>> tiers;
    double discount_pct, sales, cost, so_far, commission;
  };
  // The margin case takes 10 % of 100 - 60, which is 4.00. In the 7 % case 0.07 * 100 comes out
  // slightly above 7 in floating point, so a bare comparison with the limit would give the second
  // rate.
  for (const Case& c : {
           Case{"2", tiers, 10, 100, 0, 0, 5.00},    // at the first limit: the first rate
           Case{"2", tiers, 20, 100, 0, 0, 3.00},    // 20 is not below 20
           Case{"2", tiers, 45, 100, 0, 1, 1.00},    // beyond the last limit: nothing
           Case{"2", {{5, 10}, {4, 20}, {3, 30}, {2, 0}}, 35, 100, 0, 0, 5.00},  // no last limit: rate 1
           Case{"3", {{5, 7}, {4, 20}}, 0.07 * 100, 100, 0, 0, 5.00},  // 7 % is at a limit of 7
           Case{"4", {{10, 50}}, 0, 100, 60, 0, 4.00},   // on the margin
           Case{"6", {{25, 50}}, 0, 100, 60, 25, 25.00},  // a fixed amount, not added up
           Case{"9", {{25, 50}}, 0, 100, 60, 2, 2.00},    // no method: nothing
       }) {
    SCOPED_TRACE(std::string(c.method) + " at " + std::to_string(c.discount_pct));
    const dos::Record r = rule("???", c.method, c.tiers);
    EXPECT_NEAR(apply_commission(r, c.discount_pct, c.sales, c.cost, c.so_far), c.commission, 1e-6);
  }
}

}  // namespace
}  // namespace orv
