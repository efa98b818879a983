#include "shared/basic/print_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "shared/basic/formula.h"

namespace orv {
namespace {

struct Case {
  const char* print_template;
  std::vector<TemplateValue> values;
  const char* printed;
};

void expect_printed(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string values;
    for (const TemplateValue& v : c.values)
      values += (v.is_text() ? std::string(v.text()) : std::to_string(v.number())) + "; ";
    EXPECT_EQ(print_using(c.print_template, c.values), c.printed)
        << "PRINT USING \"" << c.print_template << "\"; " << values;
  }
}

TEST(PrintTemplate, AmountFields) {
  expect_printed({
      {"###,###.##", {1234.5}, "  1,234.50"},
      {"###,###.##", {0.0}, "      0.00"},
      {"###,###.##", {-1234.5}, " -1,234.50"},
      {"###,###.##", {999999.994}, "999,999.99"},
      {"###,###.##", {999999.995}, "%1,000,000.00"},
      {"###,###.##", {123456789.0}, "%123,456,789.00"},
      {"###,###.##", {-999999.99}, "%-999,999.99"},
      {"###,###.##", {0.005}, "      0.01"},
      {"###,###.##", {1.005}, "      1.01"},
      {"###,###.##", {12.345}, "     12.35"},
      {"###,###.##", {-12.345}, "    -12.35"},
      {"###,###.##", {-0.001}, "     -0.00"},
      {"###,###.##", {100.0}, "    100.00"},
      {"#####,###.##", {1234567.891}, "1,234,567.89"},
      {"#####,###.##", {12.0}, "       12.00"},
      {"########.##", {0.125}, "       0.13"},
      {"########.##", {-0.125}, "      -0.13"},
      {"########.##", {12345678.9}, "12345678.90"},
      {"########.##", {-12345678.9}, "%-12345678.90"},
      {"TOTAL           ###,###.##", {98765.4}, "TOTAL            98,765.40"},
      {"###,###.##cr", {5.0}, "      5.00cr"},
      {"(########.##)", {1234.56}, "(    1234.56)"},
      {"(########.##)", {-1234.56}, "(   -1234.56)"},
      {".##", {0.5}, ".50"},
      {".##", {0.0}, ".00"},
      {"#.##", {0.5}, "0.50"},
      {"#.##", {-0.5}, "-.50"},
      {"#.##", {10.0}, "%10.00"},
      {"#.", {-0.4}, "%-0."},
      {"##.", {0.4}, " 0."},
      {".##", {-0.5}, "%-.50"},
      {"+.##", {0.5}, "+.50"},
  });
}

// Counts, record numbers and whole amounts, on both sides of the sizes that
// a double (10^15) and a single (10^7) hold as their own digits.
TEST(PrintTemplate, WholeNumbers) {
  expect_printed({
      {"######", {int32_t{123456}}, "123456"},
      {"######", {int32_t{1234567}}, "%1234567"},
      {"######", {int32_t{0}}, "     0"},
      {"###", {int32_t{-12}}, "-12"},
      {"##", {int32_t{-12}}, "%-12"},
      {"#####.##", {-0.0}, "    0.00"},
      {"#####.##", {-40.0}, "  -40.00"},
      {".#", {0.0}, ".0"},
      {"#.#", {-0.0}, "0.0"},
      {"################", {999999999999999.0}, " 999999999999999"},
      {"################", {1e15}, "1000000000000000"},
      {"##################", {12345678901234567.0}, " 12345678901234570"},
      {"########", {9999999.0f}, " 9999999"},
      {"########", {16777216.0f}, "16777220"},
      {"########", {-9999999.0f}, "-9999999"},
      {"Rec ######  of ######", {int32_t{42}, int32_t{100000}}, "Rec     42  of 100000"},
  });
}

TEST(PrintTemplate, DollarAndPercentFields) {
  expect_printed({
      {"$$####.##", {12.34}, "   $12.34"},
      {"$$####.##", {-12.34}, "  -$12.34"},
      {"$$####.##", {1234.5}, " $1234.50"},
      {"$$####.##", {12345.5}, "$12345.50"},
      {"$$####.##", {123456.78}, "%$123456.78"},
      {"$$####.##", {0.5}, "    $0.50"},
      {"$$####.##", {0.0}, "    $0.00"},
      {"$$####.##", {-0.5}, "   -$0.50"},
      {"$$.##", {0.5}, "$0.50"},
      {"$$.##", {-0.5}, "-$.50"},
      {"$$##", {5.0}, "  $5"},
      {"$$,###", {1234.0}, "$1,234"},
      {"**,###", {1234.0}, "*1,234"},
      {"##.#%", {7.25}, " 7.3%"},
      {"##.#%", {12.5}, "12.5%"},
      {"##.#%", {-5.5}, "-5.5%"},
      {"##.#%", {-5.55}, "-5.6%"},
      {"##.#%", {-10.0}, "%-10.0%"},
      {"##.#%", {100.0}, "%100.0%"},
      {"##.#%", {0.04}, " 0.0%"},
      {"##.#%", {0.05}, " 0.1%"},
  });
}

TEST(PrintTemplate, WholeNumberFields) {
  expect_printed({
      {"[######]", {42}, "[    42]"},
      {"[######]", {-7}, "[    -7]"},
      {"[######]", {1234567}, "[%1234567]"},
      {"[######]", {2.5}, "[     3]"},
      {"[######]", {-2.5}, "[    -3]"},
      {"[######]", {0.4}, "[     0]"},
      {"[       ] of [#######]", {17}, "[       ] of [     17]"},
      {"Page ##", {3}, "Page  3"},
      {"Page ##", {123}, "Page %123"},
      {"File is in use at line #####. ", {31200}, "File is in use at line 31200. "},
      {"File is in use at line #####. ", {500}, "File is in use at line   500. "},
      {"##,###", {12345}, "12,345"},
      {"#,###", {-1}, "   -1"},
  });
}

// A template of digit positions only, as every progress line shows its
// record count: right-aligned digits, the minus sign in a position of its
// own, "%" for what does not fit, halves of a double rounded away from zero,
// and the template again for a further value.
TEST(PrintTemplate, DigitPositionsOnly) {
  expect_printed({
      {"######", {123456}, "123456"},
      {"######", {1234567}, "%1234567"},
      {"######", {-12345}, "-12345"},
      {"######", {-123456}, "%-123456"},
      {"######", {0}, "     0"},
      {"#", {9}, "9"},
      {"#", {-1}, "%-1"},
      {"#", {10}, "%10"},
      {"###", {1, 2}, "  1  2"},
      {"######", {int32_t{2147483647}}, "%2147483647"},
      {"######", {int32_t{-2147483647 - 1}}, "%-2147483648"},
      {"######", {4294967295.0}, "%4294967295"},
      {"######", {4294967296.0}, "%4294967296"},
      {"######", {-0.0}, "     0"},
      {"######", {12.5}, "    13"},
      {"######", {-0.5}, "    -1"},
      {"######", {1e20}, "%100000000000000000000"},
      {"######", {12345.0f}, " 12345"},
      {"##########", {16777217.0f}, "  16777220"},
  });
}

// append_using() adds to the text it is given what print_using() returns.
TEST(PrintTemplate, AppendUsingAddsToTheText) {
  std::string line = "TOTAL ";
  append_using(line, "#####.## ", {12.5});
  append_using(line, "######", {42});
  append_using(line, "#####.##", {-0.5});
  EXPECT_EQ(line, "TOTAL    12.50     42   -0.50");
  EXPECT_THROW(append_using(line, "######", {"x"}), dos::Error);
}

TEST(PrintTemplate, SinglesShowSevenDigits) {
  expect_printed({
      {"######.##", {123456.789f}, "123456.80"},
      {"######.##", {123456.789}, "123456.79"},
      {"#.######", {0.1f}, "0.100000"},
      {"###.##", {2.675f}, "  2.68"},
      {"#####.##", {12345.125f}, "12345.13"},
      {"#######", {1234566.5f}, "1234567"},
  });
}

TEST(PrintTemplate, TextFields) {
  expect_printed({
      {"\\  \\", {"ABCDEF"}, "ABCD"},
      {"\\  \\", {"AB"}, "AB  "},
      {"\\\\", {"XYZ"}, "XY"},
      {"Name: \\        \\|", {"SMITH"}, "Name: SMITH     |"},
      {"!", {"Hello"}, "H"},
      {"!", {""}, " "},
      {"<&>", {"Hello"}, "<Hello>"},
      {"\\ x", {"A"}, "\\ x"},  // no closing backslash: printed as it stands
  });
}

TEST(PrintTemplate, SeveralFieldsAndSigns) {
  expect_printed({
      {"### ###", {1, 2}, "  1   2"},
      {"## ", {1, 2, 3}, " 1  2  3 "},
      {"## and ##", {5}, " 5 and "},
      {"\\   \\ ###.##", {"ABC", 1.5}, "ABC     1.50"},
      {"Item ##: \\  \\;", {1, "AB", 2, "CDEFG"}, "Item  1: AB  ;Item  2: CDEF;"},
      {"+##.##", {1.5}, " +1.50"},
      {"+##.##", {-1.5}, " -1.50"},
      {"##.##-", {-1.5}, " 1.50-"},
      {"##.##-", {1.5}, " 1.50 "},
      {"##.##+", {1.5}, " 1.50+"},
      {"**##.##", {1.5}, "***1.50"},
      {"**$##.##", {1.5}, "***$1.50"},
      {"_###", {5}, "# 5"},
      {"100_%: ##", {7}, "100%:  7"},
      {"TOTAL", {}, "TOTAL"},
      {"Page ##", {}, ""},
      {"a.b #", {1}, "a.b 1"},
  });
}

// print_using() fills the common fields with whole numbers and amounts by
// integer conversion; the text must be the general conversion's to the byte,
// at the edges (halves, the zero before the point, overflow, the sizes a
// double and a single hold as their own digits) and over random values.
TEST(PrintTemplate, FastFieldsMatchTheGeneralConversion) {
  const char* templates[] = {"######", "[######]", "#####.## ", "###,###.##", "###,###.## ", "#####,###.##",
                             "#.##", ".##", "##.", "#.", "########.##", "##.#%", "#,###", "#.######", "###.###",
                             "#########.#########", "#.##########", "################", "+##.##", "$$####.##"};
  std::vector<double> doubles = {0.0, -0.0, 0.005, -0.005, 0.004999, 0.5, -0.5, 1.005, 2.5, -2.5, 0.125, -0.125,
                                 12.345, 999999.995, 999999.994, 9999.995, 1e15, 1e15 - 1, -1e15 + 1, 1e15 + 2,
                                 999999999999999.5, 1e-7, 1e300, -1e300, 123456789.0, 0.1 + 0.2, 4.25 * 1.07,
                                 99999999999999.99, 9999999999999.99, -9999999999999.99, 999999999999.999, 0.99, 1.99, 0.000000001, 1234567.891, 7.0, -40.0, 100000.0};
  std::vector<float> singles = {2.675f, 0.1f, 16777216.0f, 12345.125f, 9999999.0f, -9999999.0f, 1234566.5f, 0.005f, 4.25f};
  std::mt19937_64 random(1996);
  for (int i = 0; i < 2000; ++i) {
    const double cents = static_cast<double>(random() % 100000000000);
    const double sign = i % 3 == 0 ? -1 : 1;
    doubles.push_back(sign * cents / 100);
    doubles.push_back(sign * cents / 1000);
    doubles.push_back(sign * std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 73));
    singles.push_back(static_cast<float>(sign * cents / 100000));
  }
  for (const char* t : templates) {
    for (double v : doubles) {
      const TemplateValue value[] = {v};
      EXPECT_EQ(print_using(t, value), print_using_general(t, value)) << t << " with " << v;
    }
    for (float v : singles) {
      const TemplateValue value[] = {v};
      EXPECT_EQ(print_using(t, value), print_using_general(t, value)) << t << " with the single " << v;
    }
  }
  for (const char* t : {"#", "####", "######", "##########"}) {
    for (const int32_t v : {0, 1, -1, 9, 10, 99, -99, 100, 9999, -9999, 12345, 123456, -123456, 999999, 1000000,
                            INT32_MAX, INT32_MIN}) {
      const TemplateValue value[] = {v};
      EXPECT_EQ(print_using(t, value), print_using_general(t, value)) << t << " with " << v;
    }
  }
  const TemplateValue row[] = {"HW1", 1234.5, -0.01, 1e15, int32_t{7}};
  const char* row_template = "\\ \\ ###,###.## ##.## ######## ##";
  EXPECT_EQ(print_using(row_template, row), print_using_general(row_template, row));
  // A template run again for each of many values: a text longer than the
  // fill gathers at once, fields that overflow among them.
  // Values again and again in a row (a line's many zero amounts), and the
  // same bits as a single and as a double.
  std::vector<TemplateValue> many;
  for (int i = 0; i < 60; ++i) many.push_back(i % 7 == 0 ? 1e9 + i : (i % 2 ? -1 : 1) * i * 1.25);
  for (int i = 0; i < 40; ++i) many.push_back(i % 5 == 3 ? 13.0 : i % 11 == 4 ? -0.0 : 0.0);
  for (const double v : {2.5, 123456792.0, 0.1000000014901161, 1e15, 1e15})
    for (int twice = 0; twice < 2; ++twice) {
      many.push_back(v);
      many.push_back(static_cast<float>(v));
    }
  for (const char* t : {"#####.## ", "\\ \\#.##|", "##", "###,###.##", "##########"}) {
    const std::vector<TemplateValue> values = std::string_view(t).front() == '\\'
                                                  ? std::vector<TemplateValue>{"AB", 1.5, "CD", 1e9, "EF", -2.0}
                                                  : many;
    std::string added = "kept ";
    append_using(added, t, values);
    EXPECT_EQ(added, "kept " + print_using_general(t, values)) << t;
  }
}

// A template of number fields only is filled in place, pass by pass, and a
// line of doubles through append_using_numbers(): the same text as the
// general conversion of the same values, for lines of many amounts with
// literals before, between and after the fields, fields that overflow, and
// numbers the integer conversion leaves to the general one (1e15 and more,
// decimals beyond nine, values not exactly a count of their last decimal).
TEST(PrintTemplate, LinesOfNumbersMatchTheGeneralConversion) {
  std::string long_line;  // more fields than one pass is filled in place for
  for (int i = 0; i < 30; ++i) long_line += "#####.## ";
  const std::string templates[] = {"#####.## #####.## #####.## #####.##", "#####.## ", "[##.##]_#", "Total: ###,###.## ",
                                   "<#.########## ##>", "######", "## and ##", "#.## ##,###.##%", long_line};
  std::mt19937_64 random(2026);
  std::vector<double> amounts = {0.0, -0.0, 13.0, -13.0, 0.01, -0.01, 99999.99, 100000.0, -99999.99, 1e15, 1e300,
                                 -1e300, 0.1 + 0.2, 1e-7, 4.25 * 1.07, 0.5, -0.5, 12.345, 999.995};
  for (int i = 0; i < 3000; ++i) {
    const double cents = static_cast<double>(random() % (i % 4 == 0 ? 100000000000 : 10000000));
    amounts.push_back((i % 3 == 0 ? -1 : 1) * (i % 5 == 0 ? cents : cents / 100));
    if (i % 7 == 0) amounts.push_back(amounts.back());  // the same amount again, as a line's columns
  }
  for (const std::string& t : templates) {
    for (size_t count : {size_t{1}, size_t{3}, size_t{4}, size_t{9}, size_t{40}}) {
      for (size_t first = 0; first + count <= amounts.size(); first += count * 7 + 1) {
        const std::span<const double> line(amounts.data() + first, count);
        const std::vector<TemplateValue> values(line.begin(), line.end());
        std::string added = "kept ";
        append_using_numbers(added, t, line);
        ASSERT_EQ(added, "kept " + print_using_general(t, values)) << t << " from value " << first;
        ASSERT_EQ(print_using(t, values), print_using_general(t, values)) << t << " from value " << first;
      }
    }
  }
}

// A line of amounts in cents shows FNROUND(amount, 2) of each, as the
// general conversion shows the rounded values: at and about every half
// cent, negatives that round to no cent, amounts of 10^12 and more (shown
// from the rounded value), below ROUND_TINY, in fields of two decimals and
// others, and through a template with a text field.
TEST(PrintTemplate, AmountsInCentsMatchTheRoundedValuesInTheGeneralConversion) {
  std::mt19937_64 random(1994);
  std::vector<double> amounts = {0.0, -0.0, 0.004, -0.004, 0.005, -0.005, 0.0049999, 1e-7, -1e-7, 9.9e-7, 13.0,
                                 -13.0, 0.015, 2.675, 1.005, -1.005, 99999.995, 999999999.995, 1e12 - 0.005,
                                 1e12, -1e12 - 0.5, 1e13, 1e14, 1e300, 0.1 + 0.2, 4.25 * 1.07 * 3};
  for (int i = 0; i < 4000; ++i) {
    const double cents = static_cast<double>(random() % (i % 3 == 0 ? 100000000000000 : 1000000));
    const double sign = i % 4 == 1 ? -1 : 1;
    amounts.push_back(sign * cents / 100);
    amounts.push_back(sign * (cents + 0.5) / 100);  // a half cent, and the doubles about it
    amounts.push_back(std::nextafter(amounts.back(), 0.0));
    amounts.push_back(sign * std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 60) - 60));
  }
  // The amounts about each power of ten, where a field of so many positions
  // stops holding them, each with its sign.
  for (int k = 0; k <= 14; ++k) {
    const double power = std::pow(10.0, k);
    for (const double amount : {power - 0.005, std::nextafter(power - 0.005, 0.0), power - 0.01, power}) {
      amounts.push_back(amount);
      amounts.push_back(-amount);
    }
  }
  // Amounts that are no number, among ordinary ones.
  for (const double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    amounts.insert(amounts.begin() + static_cast<std::ptrdiff_t>(amounts.size() / 2), odd);
    amounts.push_back(odd);
  }
  std::string long_line;
  for (int i = 0; i < 30; ++i) long_line += "#####.## ";
  // Fields of two decimals of every width from 3 to 17 positions, and
  // literals before, between and after them, short and long.
  const std::string templates[] = {"#####.## #####.## #####.## #####.##", "#####.## ", "###,###.##", "##.##|",
                                   "#.### #####.##", "######", "Total ####,###.##:", long_line, ".## #.##",
                                   "###.##  ####.##", "######.##x#######.##", "#############.##",
                                   "##############.##", "#.##", "Sum of the day: ####.## and then  #####.## .",
                                   "  ###.##_#"};
  for (const std::string& t : templates) {
    // The template parsed once, as a report keeps it.
    const CentsTemplate kept(t);
    for (size_t count : {size_t{1}, size_t{2}, size_t{9}}) {
      for (size_t first = 0; first + count <= amounts.size(); first += count) {
        const std::span<const double> line(amounts.data() + first, count);
        std::vector<TemplateValue> rounded;
        for (const double amount : line) rounded.push_back(FNROUND(amount, 2));
        // What a fill leaves on the text, and the error it ends with (a
        // number too large to print): what came before the failing field
        // stays, except from print_using_general(), which returns nothing.
        const auto outcome = [](const auto& fill) {
          std::string text = "kept ";
          try {
            fill(text);
          } catch (const dos::Error& e) {
            return std::pair(text, e.number());
          }
          return std::pair(text, 0);
        };
        const auto general = outcome([&](std::string& text) { text += print_using_general(t, rounded); });
        const auto added = outcome([&](std::string& text) { append_cents_using(text, t, line); });
        ASSERT_EQ(added.second, general.second) << t << " from amount " << first << ": " << line[0];
        if (general.second == 0) {
          ASSERT_EQ(added.first, general.first) << t << " from amount " << first << ": " << line[0];
        }
        ASSERT_EQ(outcome([&](std::string& text) { kept.append(text, line); }), added)
            << t << " parsed once, from amount " << first << ": " << line[0];
        // With their total after them: the rounded amounts added, a zero
        // adding nothing.
        std::vector<double> with_total(line.begin(), line.end());
        double total = 0;
        for (const double amount : line)
          if (amount != 0) total += FNROUND(amount, 2);
        with_total.push_back(total);
        const auto read_all = outcome([&](std::string& text) { kept.append_with_total(text, line); });
        ASSERT_EQ(read_all, outcome([&](std::string& text) { kept.append(text, with_total); }))
            << t << " with the total, from amount " << first << ": " << line[0];
        // Told which amounts may be other than a zero (just those, or all
        // and more), it fills the same.
        uint64_t nonzero = 0;
        for (size_t n = 0; n < line.size(); ++n)
          if (line[n] != 0) nonzero |= uint64_t{1} << n;
        for (const uint64_t maybe : {nonzero, ~uint64_t{0}})
          ASSERT_EQ(outcome([&](std::string& text) { kept.append_with_total(text, line, maybe); }), read_all)
              << t << " told of " << maybe << ", from amount " << first << ": " << line[0];
      }
    }
  }
  const double line[] = {12.345, -0.001};
  std::string text;
  EXPECT_THROW(append_cents_using(text, "##.## \\ \\", line), dos::Error);
  EXPECT_EQ(text, "12.35 ");
}

// Templates a program uses in turn, more of them than are kept parsed at
// once, of one length and alike but for a character in the middle: each
// fills as written, whichever was used before it.
TEST(PrintTemplate, TemplatesAlikeButForOneCharacterAreToldApart) {
  for (int round = 0; round < 3; ++round) {
    for (const char middle : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn")) {
      const std::string t = std::string("######## ") + middle + " ########";
      const std::string number = std::to_string(round * 100);
      const std::string expected = std::string("      12 ") + middle + " " + std::string(8 - number.size(), ' ') + number;
      ASSERT_EQ(print_using(t, {12, round * 100}), expected) << t << ", round " << round;
    }
  }
}

TEST(PrintTemplate, WrongTypeIsTypeMismatch) {
  for (const auto& [t, v] : {std::pair<const char*, TemplateValue>{"###", "x"}, {"\\ \\", 5}}) {
    try {
      print_using(t, {v});
      ADD_FAILURE() << t;
    } catch (const dos::Error& e) {
      EXPECT_EQ(e.number(), 13) << t;
    }
  }
  // The fields before the one of the wrong type are added, as each field is
  // added in turn.
  std::string text = "line:";
  EXPECT_THROW(append_using(text, "## \\ \\ ##", {5, "ab", "cd"}), dos::Error);
  EXPECT_EQ(text, "line: 5 ab  ");
  text = "line:";
  EXPECT_THROW(append_using(text, "##.## ##|", {5, 6, 7, "x"}), dos::Error);
  EXPECT_EQ(text, "line: 5.00  6| 7.00 ");
  // A line of numbers for a template with a text field.
  text = "line:";
  const double numbers[] = {5, 6};
  EXPECT_THROW(append_using_numbers(text, "## \\ \\", numbers), dos::Error);
  EXPECT_EQ(text, "line: 5 ");
}

}  // namespace
}  // namespace orv
