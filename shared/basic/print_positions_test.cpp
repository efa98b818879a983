/*
 * Checks the two sorts and the binary search on small tables whose entries carry integers packed
 * by dos::mki(). Entries are built with a recognisable text behind the packed keys, so the order
 * after a sort can be read from those texts or from the decoded keys. Counts of zero, one and one
 * beyond the table cover the edges.
 */
#include "shared/basic/print_positions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/record.h"

namespace orv {
namespace {

// The keys fill the first four characters, so rest starts at offset 4, where the tests cut it off
// again.
std::string heading(int16_t line, int16_t column, std::string rest) {
  return dos::mki(line) + dos::mki(column) + rest;
}

TEST(SpstHeap, UnpositionedFieldsComeFirstThenByLineAndColumn) {
  std::vector<std::string> items = {"",
                                    heading(3, 10, "a"),
                                    heading(0, 0, "b"),
                                    heading(1, 40, "c"),
                                    heading(-1, 5, "d"),
                                    heading(0, 0, "e"),
                                    heading(1, 2, "f"),
                                    heading(3, 1, "g")};
  SPSTHEAP(7, items);
  std::string order;
  for (std::size_t i = 1; i < items.size(); ++i) order += items[i].substr(4);
  // The two unpositioned fields (line 0, column 0) sit together after line -1.
  EXPECT_EQ(order.substr(0, 1), "d");
  // Lines and columns (1, 2), (1, 40), (3, 1), (3, 10). The tied "b" and "e" before them are not
  // checked for order, as the sort is not stable.
  EXPECT_EQ(order.substr(3), "fcga");
  EXPECT_EQ(items[0], "");
}

TEST(SpstHeap, TwentyNineHeadingFieldsAsPrintPreparationSortsThem) {
  // Thirty elements for 29 fields, since element 0 is unused.
  std::vector<std::string> items(30);
  for (int i = 1; i <= 29; ++i) {
    bool positioned = i % 3 != 0;
    int16_t line = positioned ? static_cast<int16_t>((i * 7) % 11 + 1) : 0;
    int16_t column = positioned ? static_cast<int16_t>((i * 13) % 40 + 1) : 0;
    items[static_cast<std::size_t>(i)] = heading(line, column, "field" + std::to_string(i));
  }
  SPSTHEAP(29, items);
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)].substr(0, 4), heading(0, 0, "")) << i;
  // Stops at 28 because each step also reads entry i + 1.
  for (int i = 10; i < 29; ++i) {
    const std::string& a = items[static_cast<std::size_t>(i)];
    const std::string& b = items[static_cast<std::size_t>(i) + 1];
    EXPECT_LE(std::make_pair(dos::cvi(a.substr(0, 2)), dos::cvi(a.substr(2, 2))),
              std::make_pair(dos::cvi(b.substr(0, 2)), dos::cvi(b.substr(2, 2))))
        << i;
  }
}

TEST(SpstHeap2, SortsOnTheFirstKeyAloneAndLeavesShortCountsAlone) {
  // The negative key shows that keys compare as signed integers: -2 must come before 7 and 30.
  std::vector<std::string> items = {"", dos::mki(30) + "x", dos::mki(-2) + "y", dos::mki(7) + "z"};
  // With a count of 1 the smaller key in entry 2 lies outside the sort, so 30 stays first.
  SPSTHEA2(1, items);
  EXPECT_EQ(items[1], dos::mki(30) + "x");
  SPSTHEA2(0, items);
  EXPECT_EQ(items[1], dos::mki(30) + "x");
  SPSTHEA2(3, items);
  EXPECT_EQ(items[1], dos::mki(-2) + "y");
  EXPECT_EQ(items[2], dos::mki(7) + "z");
  EXPECT_EQ(items[3], dos::mki(30) + "x");
  SPSTHEA2(4, items);  // beyond the table: refused
  EXPECT_EQ(items[1], dos::mki(-2) + "y");
}

TEST(SpiBinry, FindsByTheKeyWindowAndHandsBackTheRecord) {
  // A record of 300 does not fit one byte, so reading it back needs both of the last two
  // characters.
  std::vector<std::string> reps = {"", "AAAJones" + dos::mki(4), "BBBSmith" + dos::mki(9), "CCCBrown" + dos::mki(2),
                                   "DDDGreen" + dos::mki(12), "EEEWhite" + dos::mki(300)};
  struct Case {
    std::string key;
    int16_t found, position, record;
  };
  // "ABC" falls between two entries and "ZZZ" after the last. "AA" and "AAAJ" miss because the
  // whole search key must equal the three-character window "AAA"; a shared beginning is not
  // enough.
  const Case cases[] = {{"AAA", -1, 1, 4},  {"BBB", -1, 2, 9},  {"CCC", -1, 3, 2}, {"DDD", -1, 4, 12},
                        {"EEE", -1, 5, 300}, {"ABC", 0, 0, 0}, {"ZZZ", 0, 0, 0},  {"AA", 0, 0, 0},
                        {"AAAJ", 0, 0, 0}};
  for (const Case& c : cases) {
    // Starting from 9, a result of 0 proves that the search wrote it.
    int16_t found = 9, position = 9, record = 9;
    SPIBINRY(1, 3, 5, c.key, reps, found, position, record);
    EXPECT_EQ(found, c.found) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
    EXPECT_EQ(record, c.record) << c.key;
  }
}

TEST(SpiBinry, EmptyOneEntryAndOversizedTables) {
  std::vector<std::string> one = {"", "XY" + dos::mki(77)};
  int16_t found = 9, position = 9, record = 9;
  // A count of 0 passes the count check, but high starts below low, so no entry is read.
  SPIBINRY(1, 2, 0, "XY", one, found, position, record);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(record, 0);
  SPIBINRY(1, 2, 1, "XY", one, found, position, record);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(record, 77);
  // The table has two elements, so its last entry is 1 and a count of 2 is refused. The -1 and 1
  // left by the search before must be cleared.
  SPIBINRY(1, 2, 2, "XY", one, found, position, record);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(position, 0);
}

}  // namespace
}  // namespace orv
