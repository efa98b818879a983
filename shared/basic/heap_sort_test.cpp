#include "shared/basic/heap_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace orv {
namespace {

// A table as the programs hold it: element 0 left empty, entries from 1.
std::vector<std::string> table(std::vector<std::string> entries) {
  entries.insert(entries.begin(), "");
  return entries;
}

TEST(SpiHeaps, EqualKeysEndInTheOrderTheStepsProduce) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {{"B1", "A2", "A1"}, {"A2", "A1", "B1"}},
      {{"A1", "A2", "A3"}, {"A1", "A2", "A3"}},
  };
  for (const Case& c : cases) {
    auto items = table(c.in);
    SPIHEAPS(1, 1, static_cast<int16_t>(c.in.size()), items);
    EXPECT_EQ(items, table(c.out)) << c.in[0] << c.in[1] << c.in[2];
  }
}

TEST(SpiHeaps, CountZeroOrOneAndElementZeroAreLeftAlone) {
  std::vector<std::string> items = {"Z", "B", "A"};
  SPIHEAPS(1, 1, 0, items);
  EXPECT_EQ(items, (std::vector<std::string>{"Z", "B", "A"}));
  SPIHEAPS(1, 1, 1, items);
  EXPECT_EQ(items, (std::vector<std::string>{"Z", "B", "A"}));
  SPIHEAPS(1, 1, 2, items);
  EXPECT_EQ(items, (std::vector<std::string>{"Z", "A", "B"}));
}

TEST(SpiHeaps, ACountBeyondTheTableIsRefused) {
  std::vector<std::string> items = {"", "B", "A"};
  SPIHEAPS(1, 1, 3, items);
  EXPECT_EQ(items, (std::vector<std::string>{"", "B", "A"}));
  SPIHEAPS(1, 1, -1, items);
  EXPECT_EQ(items, (std::vector<std::string>{"", "B", "A"}));
}

TEST(SpiHeaps, SortsOnTheKeyWindowByByte) {
  // Key of two characters from character 3; "x" is shorter than the start and
  // has the empty key, "..A" a one-character key below "..AA".
  auto items = table({"11ZZrest", "22AA", "x", "33A", "44\xE9", "55a"});
  SPIHEAPS(3, 2, 6, items);
  std::vector<std::string> keys;
  for (std::size_t i = 1; i < items.size(); ++i) keys.push_back(items[i].substr(0, std::min<std::size_t>(2, items[i].size())));
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "33", "22", "11", "55", "44"}));
}

TEST(SpiHeaps, RandomTablesComeOutAscendingWithEveryEntryKept) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> entries;
    int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      entries.push_back(std::string(1, static_cast<char>('A' + random() % 5)) + std::to_string(i));
    }
    auto items = table(entries);
    SPIHEAPS(1, 1, static_cast<int16_t>(count), items);
    EXPECT_TRUE(std::is_sorted(items.begin() + 1, items.end(),
                               [](const std::string& a, const std::string& b) { return a[0] < b[0]; }))
        << "round " << round;
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> sorted(items.begin() + 1, items.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, entries) << "round " << round;
  }
}

// The steps on entries that carry their key apart (as GRAX sorts an
// invoice's product lines) put equal keys where SPIHEAPS puts texts with the
// same keys: tables of few keys, so that most keys repeat.
TEST(HeapSortSteps, EntriesWithAKeyEndWhereSpiHeapsPutsTheTexts) {
  struct Entry {
    std::string_view key;
    int index;
  };
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    const int count = static_cast<int>(random() % 30);
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back(std::string(1, static_cast<char>('A' + random() % 3)) + "x");
    std::vector<std::string> texts{""};
    std::vector<Entry> entries{{}};
    for (int i = 0; i < count; ++i) {
      texts.push_back(keys[static_cast<size_t>(i)] + std::to_string(i));
      entries.push_back({keys[static_cast<size_t>(i)], i});
    }
    SPIHEAPS(1, 2, static_cast<int16_t>(count), texts);
    heap_sort_steps(std::span(entries), count, [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (int i = 1; i <= count; ++i)
      EXPECT_EQ(texts[static_cast<size_t>(i)].substr(2), std::to_string(entries[static_cast<size_t>(i)].index))
          << "round " << round << " entry " << i;
  }
}

// Two entries, which the sales reports order without the sort: they stay as
// they stand unless the second's key is strictly before the first's (a tie
// keeps them).
TEST(HeapSortSteps, TwoEntriesChangePlacesOnlyWhenTheSecondKeyIsBefore) {
  struct Entry {
    std::string_view key;
    int index;
  };
  for (const std::string_view first : {"A", "B", "AB", ""})
    for (const std::string_view second : {"A", "B", "AB", ""}) {
      std::vector<Entry> entries{{}, {first, 1}, {second, 2}};
      heap_sort_steps(std::span(entries), 2, [](const Entry& a, const Entry& b) { return a.key < b.key; });
      const bool exchanged = second < first;
      EXPECT_EQ(entries[1].index, exchanged ? 2 : 1) << first << " " << second;
      EXPECT_EQ(entries[2].index, exchanged ? 1 : 2) << first << " " << second;
    }
}

}  // namespace
}  // namespace orv
