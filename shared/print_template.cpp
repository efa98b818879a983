#include "shared/print_template.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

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
};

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

// Appends the number as its field shows it.
// The plain field ("###", "##.##") with a whole number that fits: blanks,
// the minus sign, the digits and zero decimals. False, with nothing
// appended, for any other field or number.
bool append_plain_whole(std::string& to, const TemplateValue& v, const NumberField& f) {
  if (f.leading_plus || f.trailing_sign != '\0' || f.dollar || f.comma || f.asterisk || f.decimals > 16 ||
      !is_exact_whole(v))
    return false;
  char buf[48];
  char* end = buf;
  if (v.number() < 0) *end++ = '-';
  end = std::to_chars(end, buf + 24, static_cast<uint64_t>(std::fabs(v.number()))).ptr;
  if (f.dot) {
    *end++ = '.';
    for (int i = 0; i < f.decimals; ++i) *end++ = '0';
  }
  const size_t size = static_cast<size_t>(end - buf);
  if (size > f.length) return false;
  to.append(f.length - size, ' ');
  to.append(buf, size);
  return true;
}

void append_number(std::string& to, const TemplateValue& v, const NumberField& f) {
  if (v.is_text()) throw dos::Error(kTypeMismatch, "text for a number field of a print template");
  if (append_plain_whole(to, v, f)) return;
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

}  // namespace

std::string print_using(std::string_view t, std::span<const TemplateValue> values) {
  std::string out;
  std::string held;  // literal text before the first field of a pass
  bool first_of_pass = true, any_field = false;
  size_t next_value = 0;
  out.reserve(t.size());
  for (size_t pos = 0;;) {
    if (pos >= t.size()) {
      if (!any_field) return out + held;
      pos = 0;
      held.clear();
      first_of_pass = true;
      continue;
    }
    const auto text = text_field(t, pos);
    const auto number = text ? std::nullopt : number_field(t, pos);
    if (text || number) {
      if (next_value == values.size()) return out;
      const TemplateValue& v = values[next_value++];
      if (first_of_pass) out += held;
      first_of_pass = false;
      any_field = true;
      if (text) {
        append_text(out, v, *text);
        pos += text->length;
      } else {
        append_number(out, v, *number);
        pos += number->length;
      }
      continue;
    }
    std::string& to = first_of_pass ? held : out;
    if (t[pos] == '_') {
      to += pos + 1 < t.size() ? t[pos + 1] : '_';
      pos += 2;
    } else {
      to += t[pos];
      ++pos;
    }
  }
}

std::string print_using(std::string_view t, std::initializer_list<TemplateValue> values) {
  return print_using(t, std::span<const TemplateValue>(values.begin(), values.size()));
}

}  // namespace orv
