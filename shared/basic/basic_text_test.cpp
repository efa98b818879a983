#include "shared/basic/basic_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_error.h"

namespace orv {
namespace {

// The byte-by-byte comparisons of short codes answer as the library's
// comparison of texts does: bytes above 127 after the others, a text
// before the longer texts it begins.
TEST(BasicText, ShortCodesCompareAsTexts) {
  std::vector<std::string> texts = {"", "A", "AB", "ABC", "ABD", "AB ", "B", "a", "\x7f", "\x80", "\xff", "A\x80",
                                    "A\xff", std::string("\0", 1), std::string("A\0", 2)};
  std::mt19937 random(26);
  for (int k = 0; k < 40; ++k) {
    std::string t(random() % 4, ' ');
    for (char& c : t) c = "A \x80\xff"[random() % 4];
    texts.push_back(t);
  }
  // Longer codes, each beside copies with one byte changed at every place.
  for (int k = 0; k < 12; ++k) {
    std::string t(1 + random() % 12, ' ');
    for (char& c : t) c = "AB \x80\xff"[random() % 5];
    texts.push_back(t);
    for (size_t i = 0; i < t.size(); ++i) {
      std::string changed = t;
      changed[i] = changed[i] == 'A' ? 'B' : 'A';
      texts.push_back(changed);
    }
  }
  for (const std::string& a : texts)
    for (const std::string& b : texts) {
      EXPECT_EQ(same_text(a, b), std::string_view(a) == std::string_view(b)) << '"' << a << "\" \"" << b << '"';
      EXPECT_EQ(text_before(a, b), std::string_view(a) < std::string_view(b)) << '"' << a << "\" \"" << b << '"';
    }
  // Dates, as texts of 6 bytes and of any other length.
  std::vector<std::string> dates = {"940201", "940228", "940131", "931231", "      ", "94022", "9402281", "",
                                    "9402\xff" "1", "9402\x80" "1", "940201"};
  for (int k = 0; k < 200; ++k) {
    std::string d(random() % 3 == 0 ? random() % 8 : 6, '0');
    for (char& c : d) c = "09 \x80\xff"[random() % 5];
    dates.push_back(d);
  }
  for (const std::string& a : dates)
    for (const std::string& b : dates)
      EXPECT_EQ(date_text_before(a, b), std::string_view(a) < std::string_view(b)) << '"' << a << "\" \"" << b << '"';
  // A period holds a date as the two comparisons do, whatever the lengths.
  for (size_t f = 0; f < dates.size(); f += 3)
    for (size_t l = 0; l < dates.size(); l += 2) {
      const DatePeriod period(dates[f], dates[l]);
      for (const std::string& d : dates)
        EXPECT_EQ(period.holds(d), !(std::string_view(d) < dates[f]) && !(std::string_view(dates[l]) < d))
            << '"' << dates[f] << "\" \"" << dates[l] << "\" \"" << d << '"';
    }
}

TEST(BasicText, Val) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"", 0},      {"abc", 0},     {"0.00", 0},  {"  12", 12}, {"1 2", 12},
                        {"-3.5x", -3.5}, {".5", 0.5}, {"1E2", 100}, {"2e", 2},    {"--1", 0},
                        {"1.2.3", 1.2}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(basic_val(c.text), c.value) << '"' << c.text << '"';
}

// VAL of a plain number is the double strtod reads from it, to the bit:
// halfway and long digit strings, the edges of the range (overflow to
// infinity, underflow to subnormals and zero), and random numbers.
TEST(BasicText, ValReadsNumbersAsStrtod) {
  std::vector<std::string> texts = {"0.1", "+.5", "-0", "5.", "9007199254740993", "2.2250738585072011e-308",
                                    "4.9e-324", "2e-324", "1e-400", "-1e-400", "1e308", "1.8e308", "1e400", "-1E+400",
                                    "123456789012345678901234567890.123456789", "0.000000000000000000000000001",
                                    "1.00000000000000011102230246251565404236316680908203125"};
  std::mt19937_64 random(1996);
  const auto digits = [&](size_t most) {
    std::string d(random() % (most + 1), '0');
    for (char& c : d) c = static_cast<char>('0' + random() % 10);
    return d;
  };
  for (int i = 0; i < 5000; ++i) {
    std::string t = i % 3 == 0 ? "-" : i % 7 == 0 ? "+" : "";
    t += "1" + digits(i % 2 ? 6 : 24);
    if (i % 4 != 0) t += "." + digits(i % 2 ? 3 : 20);
    if (i % 5 == 0) t += (i % 10 == 0 ? "E-" : "E") + std::to_string(random() % 330);
    texts.push_back(t);
  }
  for (const std::string& t : texts)
    EXPECT_EQ(std::bit_cast<uint64_t>(basic_val(t)), std::bit_cast<uint64_t>(std::strtod(t.c_str(), nullptr))) << t;
}

// VAL's rule over texts of every kind, short numbers with blanks, signs,
// points and letters among their characters, against the rule as it reads:
// the characters of the longest leading number gathered, then strtod.
TEST(BasicText, ValTakesTheLongestLeadingNumberOfAnyText) {
  const auto by_rule = [](const std::string& text) {
    std::string number;
    bool digits = false, point = false, exponent = false;
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\n') continue;
      const bool after_e = !number.empty() && number.back() == 'E';
      if (c >= '0' && c <= '9') {
        digits = true;
      } else if (c == '+' || c == '-') {
        if (!number.empty() && !after_e) break;
      } else if (c == '.' && !point && !exponent) {
        point = true;
      } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits && !exponent) {
        c = 'E';
        exponent = true;
      } else {
        break;
      }
      number += c;
    }
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
  };
  std::vector<std::string> texts = {"",          " ",          "-",          "+",         ".",         "-.",
                                    "-0",        "-0.0",       "0",          "00012",     "  -12.50",  "1 2 . 5",
                                    "12:15:00",  "7:",         "24",         "-.5",       "+-5",       "-+5",
                                    "5-",        "1.2.3",      "1e",         "1E+",       "1d2",       "e5",
                                    ".e5",       "1.5E-3",     "999999999999999", "9999999999999999", "0.1234567890123456",
                                    "0.0000000000000000000001", "0.00000000000000000000001", "123456789012345.5",
                                    "4503599627370497", "\t3\n4", "12x34"};
  std::mt19937_64 random(1994);
  const std::string alphabet = "0123456789012345678901234567890123456789 ..+-eEdDx:";
  // Every text of two bytes, the hours and minutes of stored clock times
  // among them.
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) texts.push_back({static_cast<char>(first), static_cast<char>(second)});
  for (int i = 0; i < 20000; ++i) {
    std::string t(random() % 20, ' ');
    for (char& c : t) c = alphabet[random() % alphabet.size()];
    texts.push_back(t);
  }
  for (const std::string& t : texts)
    EXPECT_EQ(std::bit_cast<uint64_t>(basic_val(t)), std::bit_cast<uint64_t>(by_rule(t))) << '"' << t << '"';
}

TEST(BasicText, MidAndRounding) {
  EXPECT_EQ(mid_text("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(mid_text("ABC", 3, 5), "C");
  EXPECT_EQ(mid_text("ABC", 4, 1), "");
  EXPECT_EQ(mid_text("ABC", 0, 1), "");
  EXPECT_EQ(round_half_even_quotient(3, 2), 2);
  EXPECT_EQ(round_half_even_quotient(5, 2), 2);
  EXPECT_EQ(round_half_even_quotient(7, 2), 4);
  EXPECT_EQ(round_half_even_quotient(13, 2), 6);
}

// A typed number assigned to a 2-byte integer: halves to the even one, and
// past the integer's range an overflow.
TEST(BasicText, CintOfADouble) {
  const struct {
    double value;
    int16_t want;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.49, 0}, {9.9, 10}, {32767.4, 32767}, {-32768.5, -32768}};
  for (const auto& c : cases) EXPECT_EQ(basic_cint(c.value), c.want) << c.value;
  for (double v : {32767.5, -32768.6, 1e10, std::nan("")}) {
    try {
      basic_cint(v);
      ADD_FAILURE() << v << " gives no overflow";
    } catch (const dos::Error& e) {
      EXPECT_EQ(e.number(), dos::kOverflow) << v;
    }
  }
}

TEST(BasicText, TrimAndUpperCase) {
  EXPECT_EQ(trim_text("  a b  "), "a b");
  EXPECT_EQ(trim_text("   "), "");
  EXPECT_EQ(rtrim_text("  a b  "), "  a b");
  EXPECT_EQ(rtrim_text(""), "");
  EXPECT_EQ(ucase_text("Extra 7%"), "EXTRA 7%");
}

}  // namespace
}  // namespace orv
