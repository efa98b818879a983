#include "shared/print_template.h"

#include <charconv>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/dos_error.h"
#include "shared/basic_number.h"

namespace orv {

namespace {

constexpr int kTypeMismatch = 13;

char at(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// A number field as the template spells it.
struct NumberField {
  size_t length = 0;  // characters of the template it spans
  int decimals = 0;
  bool dot = false;
  bool comma = false;
  bool dollar = false;
  bool asterisk = false;
  bool leading_plus = false;
  char trailing_sign = '\0';  // '+', '-' or none
  bool common = false;        // one append_common_number() may fill
};

constexpr size_t kMostPositions = 40;  // of a field append_common_number() fills

// The fields append_common_number() fills: no sign position, no dollar sign
// or asterisks, of a size its buffer holds. Decided once, when the template
// is parsed.
bool is_common(const NumberField& f) {
  return !f.leading_plus && f.trailing_sign == '\0' && !f.dollar && !f.asterisk && f.decimals <= 16 &&
         f.length <= kMostPositions;
}

std::optional<NumberField> number_field(std::string_view t, size_t pos) {
  NumberField f;
  int digits = 0;
  size_t i = pos;
  if (at(t, i) == '+') {
    f.leading_plus = true;
    ++i;
  }
  const char lead = at(t, i);
  if (lead == '$' || lead == '*') {
    if (at(t, i + 1) != lead) return std::nullopt;
    i += 2;
    digits += lead == '*' ? 2 : 1;
    f.asterisk = lead == '*';
    f.dollar = lead == '$' || at(t, i) == '$';
    if (lead == '*' && f.dollar) ++i;
  }
  const bool prefix = digits > 0;  // "$$" or "**" already counts as digit positions
  const char first = at(t, i);
  if (first == '.') {
    f.dot = true;
    ++i;
  }
  if (first == '.' || first == '#' || (prefix && first == ',')) {
    for (;; ++i) {
      const char c = at(t, i);
      if (c == '.' && !f.dot) {
        f.dot = true;
      } else if (c == '#' || (c == ',' && !f.dot)) {
        f.dot ? ++f.decimals : ++digits;
        f.comma = f.comma || c == ',';
      } else {
        break;
      }
    }
  }
  if (digits + f.decimals == 0) return std::nullopt;
  if (!f.leading_plus && (at(t, i) == '+' || at(t, i) == '-')) f.trailing_sign = t[i++];
  f.length = i - pos;
  f.common = is_common(f);
  return f;
}

// A text field: its width in characters, 0 for "&" (the whole text).
struct TextField {
  size_t length = 0;
  size_t width = 0;
};

std::optional<TextField> text_field(std::string_view t, size_t pos) {
  const char c = t[pos];
  if (c == '!') return TextField{1, 1};
  if (c == '&') return TextField{1, 0};
  if (c != '\\') return std::nullopt;
  size_t i = pos + 1;
  while (at(t, i) == ' ') ++i;
  if (at(t, i) != '\\') return std::nullopt;
  return TextField{i + 1 - pos, i + 1 - pos};
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// |value| as whole units of 10^-decimals, rounded half away from zero from
// the digits the run time holds.
std::string scaled_digits(const TemplateValue& v, int decimals) {
  const DecimalDigits d = decimal_digits(v.number(), v.single());
  if (d.digits == "0") return "0";
  const long keep = long{d.exponent} + 1 + decimals;  // digits left of the cut
  const long count = static_cast<long>(d.digits.size());
  if (keep <= 0) return keep == 0 && d.digits[0] >= '5' ? "1" : "0";
  if (keep >= count) return d.digits + std::string(keep - count, '0');
  std::string out = d.digits.substr(0, keep);
  if (d.digits[keep] >= '5') increment(out);
  return out;
}

std::string group_by_threes(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A whole number below 10^15 (10^7 for a single), which the value holds
// exactly and shows as its own digits.
bool is_exact_whole(const TemplateValue& v) {
  const double magnitude = std::fabs(v.number());
  return magnitude < (v.single() ? 1e7 : 1e15) && magnitude == std::floor(magnitude);
}

// The number without sign: integer part ("0" when below 1), then the point
// and the decimals.
std::string fixed_digits(const TemplateValue& v, const NumberField& f) {
  std::string n;
  if (is_exact_whole(v)) {  // its own digits, the decimals all zeros
    char buf[24];
    n.assign(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(std::fabs(v.number()))).ptr - buf));
    n.append(static_cast<size_t>(f.decimals), '0');
  } else {
    n = scaled_digits(v, f.decimals);
  }
  if (n.size() <= static_cast<size_t>(f.decimals)) n.insert(0, f.decimals + 1 - n.size(), '0');
  const size_t whole = n.size() - static_cast<size_t>(f.decimals);
  if (!f.comma && f.dot) {
    n.insert(whole, 1, '.');
    return n;
  }
  std::string out = f.comma ? group_by_threes(n.substr(0, whole)) : n.substr(0, whole);
  if (f.dot) {
    out += '.';
    out.append(n, whole);
  }
  return out;
}

// A number that does not fit its field loses the zero before its point when
// a digit follows the point: sign and dollar sign, if any, then "0.d".
void drop_zero_before_point(std::string& out) {
  size_t i = 0;
  if (at(out, i) == '+' || at(out, i) == '-') ++i;
  if (at(out, i) == '$') ++i;
  if (at(out, i) == '0' && at(out, i + 1) == '.' && at(out, i + 2) >= '0' && at(out, i + 2) <= '9')
    out.erase(i, 1);
}

// |v| in whole units of its field's last decimal, when v is exactly such a
// count as the run time shows it: a whole number below 10^15 (10^7 for a
// single), or a double such as an amount in cents whose units number below
// 10^15 and come back to v when divided by 10^decimals. A decimal of at most
// 15 digits that comes back to a double is that double's shortest form, so
// these units are the digits the general conversion rounds to. Whole numbers
// are held as the whole part and zero decimals.
struct Units {
  uint64_t whole = 0;
  uint64_t decimals = 0;  // the digits after the point, as a number
};

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

bool exact_units(const TemplateValue& v, int decimals, Units& units) {
  const double magnitude = std::fabs(v.number());
  if (!(magnitude < 1e15)) return false;
  // Below 10^15 the integer conversion cuts exactly as std::floor does.
  const auto whole = static_cast<uint64_t>(magnitude);
  if (static_cast<double>(whole) == magnitude && (!v.single() || magnitude < 1e7)) {
    units.whole = whole;
    return true;
  }
  if (v.single() || decimals == 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
  // The count nearest |v| * 10^decimals; the test below proves it or sends
  // the number to the general conversion.
  const double scale = kPowersOfTen[decimals];
  const double scaled = magnitude * scale + 0.5;
  if (!(scaled < 1e15)) return false;
  const auto count = static_cast<uint64_t>(scaled), per_unit = static_cast<uint64_t>(scale);
  if (static_cast<double>(count) / scale != magnitude) return false;
  units = {count / per_unit, count % per_unit};
  return true;
}

// Writes n in decimal digits leftwards, ending before end; returns where
// its first digit went. Counts that fit 32 bits, such as record numbers,
// take the cheaper 32-bit division.
template <typename Count>
char* put_digits(char* end, Count n, bool comma) {
  int digits = 0;
  do {
    if (comma && digits > 0 && digits % 3 == 0) *--end = ',';
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
    ++digits;
  } while (n > 0);
  return end;
}

char* put_digits(char* end, uint64_t n, bool comma) {
  if (n <= UINT32_MAX) return comma ? put_digits<uint32_t>(end, static_cast<uint32_t>(n), true)
                                    : put_digits<uint32_t>(end, static_cast<uint32_t>(n), false);
  return put_digits<uint64_t>(end, n, comma);
}

// The common field ("######", "#####.##", "###,###.##") with a number that
// exact_units() holds: the text built on the stack, from the right, by
// integer conversion, blanks included, and appended at once. False, with
// nothing appended, for any other field or number, which the general
// conversion shows; the output is the same.
bool append_common_number(std::string& to, const TemplateValue& v, const NumberField& f) {
  Units units;
  if (!f.common || !exact_units(v, f.decimals, units)) return false;
  char buf[64];  // the field's positions, or a number of up to 15 digits with commas and 16 decimals behind a "%"
  char* const end = buf + sizeof buf;
  char* start = end;
  for (int i = 0; i < f.decimals; ++i, units.decimals /= 10) *--start = static_cast<char>('0' + units.decimals % 10);
  if (f.dot) *--start = '.';
  start = put_digits(start, units.whole, f.comma);
  if (v.number() < 0) *--start = '-';
  size_t size = static_cast<size_t>(end - start);
  if (size > f.length) {  // as drop_zero_before_point(): "-0.50" becomes "-.50"
    char* zero = start + (*start == '-');
    if (*zero == '0' && f.decimals > 0) {
      std::copy_backward(start, zero, zero + 1);
      ++start;
      --size;
    }
  }
  if (size > f.length) {
    *--start = '%';
  } else {
    while (start != end - f.length) *--start = ' ';  // the blanks before the number
  }
  to.append(start, static_cast<size_t>(end - start));
  return true;
}

// Appends the number as its field shows it.
// Kept out of line, so that the common fields, filled for every record,
// run in a small frame.
[[gnu::noinline]] void append_general_number(std::string& to, const TemplateValue& v, const NumberField& f) {
  const bool negative = v.number() < 0;
  std::string out;
  const char* after = "";
  if (f.leading_plus)
    out += negative ? '-' : '+';
  else if (f.trailing_sign == '+')
    after = negative ? "-" : "+";
  else if (f.trailing_sign == '-')
    after = negative ? "-" : " ";
  else if (negative)
    out += '-';
  if (f.dollar) out += '$';
  out += fixed_digits(v, f);
  out += after;
  if (out.size() > f.length) drop_zero_before_point(out);
  if (out.size() > f.length) {
    to += '%';
  } else {
    to.append(f.length - out.size(), f.asterisk ? '*' : ' ');
  }
  to += out;
}

void append_number(std::string& to, const TemplateValue& v, const NumberField& f, bool common_fast) {
  if (v.is_text()) throw dos::Error(kTypeMismatch, "text for a number field of a print template");
  if (common_fast && append_common_number(to, v, f)) return;
  append_general_number(to, v, f);
}

// Appends the text as its field shows it.
void append_text(std::string& to, const TemplateValue& v, const TextField& f) {
  if (!v.is_text()) throw dos::Error(kTypeMismatch, "number for a text field of a print template");
  if (f.width == 0) {
    to += v.text();
    return;
  }
  const std::string_view text = v.text().substr(0, f.width);
  to += text;
  to.append(f.width - text.size(), ' ');
}

// A template split once into its pieces: runs of literal text (escapes
// resolved) and fields, in order, so that a template used for every record
// is not read character by character again on each call.
struct Piece {
  enum class Kind : uint8_t { kLiteral, kNumber, kText };
  Kind kind = Kind::kLiteral;
  size_t literal_start = 0, literal_size = 0;  // kLiteral: a range of ParsedTemplate::literals
  NumberField number;                          // kNumber
  TextField text;                              // kText
};

struct ParsedTemplate {
  std::string source;    // the template as written
  std::string literals;  // the literal text of every literal piece, in order
  std::vector<Piece> pieces;
  bool any_field = false;
};

void add_literal(ParsedTemplate& p, char c) {
  if (p.pieces.empty() || p.pieces.back().kind != Piece::Kind::kLiteral)
    p.pieces.push_back({Piece::Kind::kLiteral, p.literals.size(), 0, {}, {}});
  p.literals += c;
  ++p.pieces.back().literal_size;
}

void parse(std::string_view t, ParsedTemplate& p) {
  p.source.assign(t);
  p.literals.clear();
  p.pieces.clear();
  p.any_field = false;
  for (size_t pos = 0; pos < t.size();) {
    if (const auto text = text_field(t, pos)) {
      p.pieces.push_back({Piece::Kind::kText, 0, 0, {}, *text});
      p.any_field = true;
      pos += text->length;
    } else if (const auto number = number_field(t, pos)) {
      p.pieces.push_back({Piece::Kind::kNumber, 0, 0, *number, {}});
      p.any_field = true;
      pos += number->length;
    } else if (t[pos] == '_') {
      add_literal(p, pos + 1 < t.size() ? t[pos + 1] : '_');
      pos += 2;
    } else {
      add_literal(p, t[pos++]);
    }
  }
}

// The templates parsed last, per thread: a program uses a few dozen at most,
// the same few on every record. Bounded; the oldest entry makes room. The
// entry found last is tried first, in line: a loop over records mostly
// formats with one template again and again.
struct TemplateCache {
  static constexpr size_t kEntries = 32;
  std::array<ParsedTemplate, kEntries> entries;
  size_t used = 0, next_victim = 0, last = 0;

  const ParsedTemplate& find(std::string_view t) {
    if (last < used && entries[last].source == t) return entries[last];
    return search_or_parse(t);
  }

  [[gnu::noinline]] const ParsedTemplate& search_or_parse(std::string_view t) {
    for (size_t i = 0; i < used; ++i)
      if (entries[i].source == t) return entries[last = i];
    last = used < kEntries ? used++ : next_victim++ % kEntries;
    parse(t, entries[last]);
    return entries[last];
  }
};

const ParsedTemplate& parsed(std::string_view t) {
  thread_local TemplateCache cache;
  return cache.find(t);
}

// Fills the template; common_fast lets the common number fields take their
// integer conversion (see append_common_number()). Each pass of the template
// starts only while a value is left, so the literal text before the first
// field is printed only when that field has its value, and the output stops
// at the first field without one.
std::string fill_template(std::string_view t, std::span<const TemplateValue> values, bool common_fast) {
  const ParsedTemplate& p = parsed(t);
  std::string out;  // the one text every return gives back, so it is built in place
  if (!p.any_field) {
    out = p.literals;
    return out;
  }
  out.reserve(t.size());
  for (size_t next_value = 0; next_value < values.size();) {
    for (const Piece& piece : p.pieces) {
      if (piece.kind == Piece::Kind::kLiteral) {
        out.append(p.literals, piece.literal_start, piece.literal_size);
        continue;
      }
      if (next_value == values.size()) return out;
      const TemplateValue& v = values[next_value++];
      if (piece.kind == Piece::Kind::kText)
        append_text(out, v, piece.text);
      else
        append_number(out, v, piece.number, common_fast);
    }
  }
  return out;
}

}  // namespace

std::string print_using(std::string_view t, std::span<const TemplateValue> values) {
  return fill_template(t, values, true);
}

std::string print_using_general(std::string_view t, std::span<const TemplateValue> values) {
  return fill_template(t, values, false);
}

std::string print_using(std::string_view t, std::initializer_list<TemplateValue> values) {
  return print_using(t, std::span<const TemplateValue>(values.begin(), values.size()));
}

}  // namespace orv
