#include "shared/basic/print_template.h"

#include <charconv>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/dos_error.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/formula.h"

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
  bool common = false;        // one put_common_number() may fill
};

constexpr size_t kMostPositions = 40;  // of a field put_common_number() fills

// The fields put_common_number() fills: no sign position, no dollar sign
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
  uint32_t decimals = 0;  // the digits after the point, as a number (below 10^9)
};

// The most decimals whose units below one whole (under 10^9) a Units holds.
constexpr int kMostUnitDecimals = 9;

[[gnu::always_inline]] inline bool exact_units(double number, bool single, int decimals, Units& units) {
  const double magnitude = std::fabs(number);
  if (!(magnitude < 1e15)) return false;
  // Below 10^15 the integer conversion cuts exactly as std::floor does.
  const auto whole = static_cast<uint64_t>(magnitude);
  if (static_cast<double>(whole) == magnitude && (!single || magnitude < 1e7)) {
    units = {whole, 0};
    return true;
  }
  if (single || decimals == 0 || decimals > kMostUnitDecimals) return false;
  // The count nearest |v| * 10^decimals; the test below proves it or sends
  // the number to the general conversion.
  const double scale = kExactPowersOfTen[decimals];
  const double scaled = magnitude * scale + 0.5;
  if (!(scaled < 1e15)) return false;
  const auto count = static_cast<uint64_t>(scaled), per_unit = static_cast<uint64_t>(scale);
  if (static_cast<double>(count) / scale != magnitude) return false;
  // |v| is count / 10^decimals rounded once to a double, and below 10^15
  // units a double is finer than one unit, so the rounding never reaches
  // the next whole number: |v|'s whole part is the count's whole units, and
  // the decimals are what is left, without a division.
  units = {whole, static_cast<uint32_t>(count - whole * per_unit)};
  return true;
}

// The hundred pairs of decimal digits, "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes n in decimal digits leftwards, ending before end; returns where
// its first digit went. Without commas the digits go two at a time, from
// the table of pairs, which halves the divisions; counts that fit 32 bits,
// such as record numbers, take the cheaper 32-bit division.
template <typename Count>
char* put_digits(char* end, Count n, bool comma) {
  if (!comma) {
    for (; n >= 100; n /= 100) {
      const size_t pair = static_cast<size_t>(2 * (n % 100));
      *--end = kDigitPairs[pair + 1];
      *--end = kDigitPairs[pair];
    }
    if (n >= 10) {
      *--end = kDigitPairs[static_cast<size_t>(2 * n + 1)];
      *--end = kDigitPairs[static_cast<size_t>(2 * n)];
    } else {
      *--end = static_cast<char>('0' + n);
    }
    return end;
  }
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) *--end = ',';
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
    ++digits;
  } while (n > 0);
  return end;
}

// Writes the count digits after the point, n with its leading zeros,
// leftwards before end, two at a time as put_digits() does.
[[gnu::always_inline]] inline char* put_decimals(char* end, uint32_t n, int count) {
  if (count == 2) {  // an amount's cents, one pair
    const size_t pair = 2 * (n % 100);
    end[-1] = kDigitPairs[pair + 1];
    end[-2] = kDigitPairs[pair];
    return end - 2;
  }
  for (; count >= 2; count -= 2, n /= 100) {
    const size_t pair = 2 * (n % 100);
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (count == 1) *--end = static_cast<char>('0' + n % 10);
  return end;
}

[[gnu::always_inline]] inline char* put_digits(char* end, uint64_t n, bool comma) {
  if (n < 10) {  // one digit (a zero before the point among them), with no call
    *--end = static_cast<char>('0' + n);
    return end;
  }
  if (n < 100) {  // two, one pair (no comma comes before a thousand)
    end[-1] = kDigitPairs[static_cast<size_t>(2 * n + 1)];
    end[-2] = kDigitPairs[static_cast<size_t>(2 * n)];
    return end - 2;
  }
  if (n <= UINT32_MAX) return comma ? put_digits<uint32_t>(end, static_cast<uint32_t>(n), true)
                                    : put_digits<uint32_t>(end, static_cast<uint32_t>(n), false);
  return put_digits<uint64_t>(end, n, comma);
}

// A buffer in which a number's text is built from the right, blank to
// begin with, so that the blanks before a number that fits its field are
// already in place (a fixed size is blanked in a few stores).
template <size_t kSize>
struct FieldBuffer {
  std::array<char, kSize> chars;
  FieldBuffer() { chars.fill(' '); }
  char* end() { return chars.data() + kSize; }
};

// The first and the last sizeof(Word) of n bytes, which together cover
// them. REQUIRES: sizeof(Word) <= n <= 2 * sizeof(Word).
template <class Word>
[[gnu::always_inline]] inline void copy_ends(char* to, const char* from, size_t n) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// n bytes, most of them a field's few characters: up to 16 by two moves
// of 8 (or 4, or byte by byte) that may overlap, with no call.
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, size_t n) {
  if (n == 1) {
    *to = *from;
  } else if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy_ends<uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_ends<uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// The text of one fill of a template, gathered in a buffer on the stack and
// added to the output in one piece: a line of many fields (a receipts
// detail line has nine) is then one addition to its string, not two per
// field. What a general number appends goes to the output itself, after
// what was gathered before it.
class Gathered {
 public:
  explicit Gathered(std::string& out) : out_(out) {}
  Gathered(const Gathered&) = delete;
  Gathered& operator=(const Gathered&) = delete;

  [[gnu::always_inline]] void append(const char* text, size_t n) {
    if (n > kRoom - used_) {
      flush();
      if (n > kRoom) {
        out_.append(text, n);
        return;
      }
    }
    copy_short(chars_.data() + used_, text, n);
    used_ += n;
  }
  void append(size_t n, char c) {
    if (n > kRoom - used_) {
      flush();
      if (n > kRoom) {
        out_.append(n, c);
        return;
      }
    }
    std::fill_n(chars_.data() + used_, n, c);
    used_ += n;
  }
  // Room for n characters at the place returned, which the caller writes
  // and then counts in with advance(). REQUIRES: n <= kRoom.
  [[gnu::always_inline]] char* room(size_t n) {
    if (n > kRoom - used_) flush();
    return chars_.data() + used_;
  }
  [[gnu::always_inline]] void advance(size_t n) { used_ += n; }
  // n blanks at at, inside room made: in moves of eight, the last of which
  // may reach up to 7 bytes past them (into the room after, which is
  // written later).
  [[gnu::always_inline]] static void blank(char* at, size_t n) {
    for (size_t i = 0; i < n; i += 8) std::memcpy(at + i, "        ", 8);
  }
  // The output with everything gathered so far in it.
  std::string& output() {
    flush();
    return out_;
  }
  void flush() {
    out_.append(chars_.data(), used_);
    used_ = 0;
  }

 private:
  static constexpr size_t kRoom = 256;
  std::string& out_;
  std::array<char, kRoom> chars_;  // the first used_ are gathered
  size_t used_ = 0;
};

// Appends the number's text, [start, end) of a blank buffer with room
// before it, in a field of length positions: behind the blanks that
// right-align it, or whole behind a "%" when it does not fit.
void append_in_field(std::string& to, char* start, char* const end, size_t length) {
  if (static_cast<size_t>(end - start) > length)
    *--start = '%';
  else
    start = end - length;
  to.append(start, static_cast<size_t>(end - start));
}

// The longest text of a common field: its positions (at most
// kMostPositions), or a number below 10^15 that does not fit them, whole
// behind "%" (15 digits, 4 commas, the point, 16 decimals and the sign).
constexpr size_t kMostCommonText = kMostPositions;
// The room a common field's text is written in: its text, and the 8 bytes
// that the last move of its blanks may reach past them.
constexpr size_t kCommonRoom = kMostCommonText + 8;

// The text a common field gave its last number, kept with the field of a
// parsed template: a template run again for each of a line's values
// (a receipts detail line's tender columns, most of them 0.00) gives the
// same number the same text, which is then copied instead of made again.
// The text is a function of the number's bits and precision alone, so it
// is the one the conversion would make. It is copied whole, in moves of a
// fixed length, into room that holds the longest text.
struct NumberMemo {
  // What bits hold: a double's bits, a single's (widened), or a count of
  // cents with the sign of its amount in the top bit.
  enum class Kind : uint8_t { kDouble, kSingle, kCents };
  uint64_t bits = 0;
  Kind kind = Kind::kDouble;
  uint8_t size = 0;  // 0: nothing kept
  std::array<char, kMostCommonText> text{};

  // The text kept for these bits, copied to place; 0 when none is.
  [[gnu::always_inline]] size_t copy_to(char* place, uint64_t key, Kind of) const {
    if (size == 0 || bits != key || kind != of) return 0;
    std::memcpy(place, text.data(), kMostCommonText);
    return size;
  }
  [[gnu::always_inline]] void keep(uint64_t key, Kind of, const char* place, size_t length) {
    bits = key;
    kind = of;
    size = static_cast<uint8_t>(length);
    std::memcpy(text.data(), place, kMostCommonText);
  }
};

// The texts a pass of a template made for its fields' memos, kept once the
// pass is written: a copy of a text just stored byte by byte would wait for
// those stores, where a little later it finds them done. Kept at once when
// there is no pass to wait for (a fill field by field).
class PendingMemos {
 public:
  void add(NumberMemo& memo, uint64_t key, NumberMemo::Kind kind, const char* place, size_t length) {
    if (count_ == entries_.size()) keep_all();
    entries_[count_++] = {&memo, key, kind, place, length};
  }
  // REQUIRES: the places of the texts still hold them.
  void keep_all() {
    for (size_t i = 0; i < count_; ++i) {
      const Entry& e = entries_[i];
      e.memo->keep(e.key, e.kind, e.place, e.length);
    }
    count_ = 0;
  }

 private:
  struct Entry {
    NumberMemo* memo;
    uint64_t key;
    NumberMemo::Kind kind;
    const char* place;
    size_t length;
  };
  std::array<Entry, 16> entries_;
  size_t count_ = 0;
};

[[gnu::always_inline]] inline void keep_text(PendingMemos* pending, NumberMemo& memo, uint64_t key,
                                             NumberMemo::Kind kind, const char* place, size_t length) {
  if (pending != nullptr)
    pending->add(memo, key, kind, place, length);
  else
    memo.keep(key, kind, place, length);
}

// The number of decimal digits of n (1 for 0).
int digit_count(uint64_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// The common field ("######", "#####.##", "###,###.##") with a number of
// units, by integer conversion: the length of its text worked out first, so
// that the text is written from the right straight into its place, blanks
// before it, and never copied again (a copy of bytes stored one by one a
// moment before waits for the stores). place has kCommonRoom bytes; the
// text's length is returned.
[[gnu::always_inline]] inline size_t put_units(char* const place, const Units& units, bool negative,
                                               const NumberField& f) {
  const int whole_digits = digit_count(units.whole);
  size_t size = static_cast<size_t>(whole_digits + (f.comma ? (whole_digits - 1) / 3 : 0) + (f.dot ? 1 : 0) +
                                    f.decimals + (negative ? 1 : 0));
  // As drop_zero_before_point(): a number that does not fit loses the zero
  // before its point ("-0.50" becomes "-.50").
  const bool zero_dropped = size > f.length && units.whole == 0 && f.decimals > 0;
  if (zero_dropped) --size;
  // In its field behind the blanks that right-align it, or whole behind a
  // "%" when it does not fit.
  const bool fits = size <= f.length;
  const size_t total = fits ? f.length : size + 1;
  char* const end = place + total;
  if (fits) {
    Gathered::blank(place, total - size);
  } else {
    *place = '%';
  }
  char* start = put_decimals(end, units.decimals, f.decimals);
  if (f.dot) *--start = '.';
  if (!zero_dropped) start = put_digits(start, units.whole, f.comma);
  if (negative) *--start = '-';
  return total;
}

// The common field with a number that exact_units() holds, written by
// put_units(), or copied as the field's memo keeps it. 0, with nothing of
// meaning written, for any other field or number, which the general
// conversion shows; the output is the same.
[[gnu::always_inline]] inline size_t put_common_number(char* const place, double number, bool single,
                                                       const NumberField& f, NumberMemo& memo,
                                                       PendingMemos* pending) {
  const uint64_t bits = std::bit_cast<uint64_t>(number);
  const NumberMemo::Kind kind = single ? NumberMemo::Kind::kSingle : NumberMemo::Kind::kDouble;
  if (const size_t kept = memo.copy_to(place, bits, kind)) return kept;
  Units units;
  if (!f.common || !exact_units(number, single, f.decimals, units)) return 0;
  const size_t total = put_units(place, units, number < 0, f);
  keep_text(pending, memo, bits, kind, place, total);
  return total;
}

// FNROUND(amount, 2) in a common field of two decimals, from its count of
// cents: FNROUND's value is that count over 100 rounded once, which
// exact_units() takes back to the same count below 10^14 (the value times
// 100 lies within a hundredth of it), so the text is the one the value
// would get, made without the value. A negative amount that rounds to no
// cent is a zero, shown without its sign. 0 for another field or an amount
// rounded_cents() does not count, which the caller fills from FNROUND's
// value.
[[gnu::always_inline]] inline size_t put_cents(char* const place, double amount, const NumberField& f,
                                               NumberMemo& memo, PendingMemos* pending) {
  uint64_t cents = 0;
  if (!f.common || f.decimals != 2 || !rounded_cents(amount, cents)) return 0;
  const bool negative = amount < 0 && cents != 0;
  const uint64_t key = cents | (negative ? uint64_t{1} << 63 : 0);
  if (const size_t kept = memo.copy_to(place, key, NumberMemo::Kind::kCents)) return kept;
  const size_t total = put_units(place, {cents / 100, static_cast<uint32_t>(cents % 100)}, negative, f);
  keep_text(pending, memo, key, NumberMemo::Kind::kCents, place, total);
  return total;
}

// A field of two decimals without commas, of at most kShortCentsField
// positions ("#####.##"), holds an amount of so many cents that its text
// fits, with no "%", behind blanks: such a field of a line of amounts in
// cents (most of them no cent at all) is written here straight from its
// count, with no memo, in one move of blanks or of its text for no cent.
constexpr size_t kShortCentsField = 16;

struct ShortCents {
  // The counts of cents below which a positive and a negative amount fit
  // (0: none does, and the general path fills the field).
  std::array<uint64_t, 2> below{};
  std::array<char, kShortCentsField> zero{};  // the field's text for no cent
};

// FNROUND(amount, 2) in a field that ShortCents describes, written in its
// kShortCentsField bytes at place; 0, with nothing of meaning written, for
// an amount too large for it or one rounded_cents() does not count, which
// the caller shows another way. A negative amount that rounds to no cent
// shows no sign, as put_cents() shows it.
[[gnu::always_inline]] inline size_t put_short_cents(char* const place, double amount, const ShortCents& field,
                                                     size_t length) {
  // A zero of either sign (most columns of a line) is told from its bits
  // before it is rounded; it rounds to no cent.
  uint64_t cents = 0;
  if ((std::bit_cast<uint64_t>(amount) << 1) != 0 && !rounded_cents(amount, cents)) return 0;
  if (cents == 0) {
    std::memcpy(place, field.zero.data(), kShortCentsField);
    return length;
  }
  const bool negative = amount < 0;
  if (cents >= field.below[negative ? 1 : 0]) return 0;
  Gathered::blank(place, kShortCentsField);
  char* start = put_decimals(place + length, static_cast<uint32_t>(cents % 100), 2);
  *--start = '.';
  start = put_digits(start, cents / 100, false);
  if (negative) start[-1] = '-';
  return length;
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

[[gnu::always_inline]] inline void append_number(Gathered& to, const TemplateValue& v, const NumberField& f, bool common_fast, NumberMemo& memo) {
  if (v.is_text()) throw dos::Error(kTypeMismatch, "text for a number field of a print template");
  if (common_fast) {
    char* const place = to.room(kCommonRoom);
    if (const size_t length = put_common_number(place, v.number(), v.single(), f, memo, nullptr)) {
      to.advance(length);
      return;
    }
  }
  append_general_number(to.output(), v, f);
}

// Appends the text as its field shows it.
void append_text(Gathered& to, const TemplateValue& v, const TextField& f) {
  if (!v.is_text()) throw dos::Error(kTypeMismatch, "number for a text field of a print template");
  if (f.width == 0) {
    to.append(v.text().data(), v.text().size());
    return;
  }
  const std::string_view text = v.text().substr(0, f.width);
  to.append(text.data(), text.size());
  to.append(f.width - text.size(), ' ');
}

// The literals of a template that a fill copies in one move of this many.
constexpr size_t kShortLiteral = 8;

// A template split once into its fields, each with the literal text that
// follows it (escapes resolved), and the literal text before the first
// field, so that a template used for every record is not read character by
// character again on each call, and a fill goes from field to field.
struct Field {
  enum class Kind : uint8_t { kNumber, kText };
  Kind kind = Kind::kNumber;
  NumberField number;                       // kNumber
  TextField text;                           // kText
  size_t after_start = 0, after_size = 0;  // the literal after it: a range of ParsedTemplate::literals
  mutable NumberMemo memo;                  // kNumber: its last common number
  ShortCents short_cents;                   // kNumber of two decimals: what put_short_cents() takes
  std::array<char, kShortLiteral> after_short{};  // the literal after it, its first kShortLiteral
};

struct ParsedTemplate {
  std::string source;    // the template as written
  std::string literals;  // the literal text of the template, in order
  size_t lead_size = 0;  // the first lead_size literals come before the first field
  std::array<char, kShortLiteral> lead_short{};  // the first kShortLiteral of those
  std::vector<Field> fields;
  // Every field a common number field (a line of amounts or counts), and
  // the room one pass of it takes at most: its literals, and kCommonRoom
  // for each field.
  bool numbers_only = false;
  size_t pass_room = 0;
};

void add_literal(ParsedTemplate& p, char c) {
  p.literals += c;
  if (p.fields.empty())
    ++p.lead_size;
  else
    ++p.fields.back().after_size;
}

// The counts of cents that fit a short field of two decimals, and its text
// for no cent as put_units() writes it.
ShortCents short_cents_of(const NumberField& f) {
  ShortCents cents;
  if (!f.common || f.decimals != 2 || f.comma || f.length > kShortCentsField) return cents;
  for (const bool negative : {false, true}) {
    // Whole digits the field has room for beside the point, its decimals
    // and the sign: the counts below 10^(those + 2) fit.
    const int whole = static_cast<int>(f.length) - 3 - (negative ? 1 : 0);
    if (whole >= 1) cents.below[negative ? 1 : 0] = static_cast<uint64_t>(kExactPowersOfTen[whole + 2]);
  }
  std::array<char, kCommonRoom> text;
  const size_t size = put_units(text.data(), {0, 0}, false, f);
  if (size != f.length) cents.below = {0, 0};
  std::memcpy(cents.zero.data(), text.data(), std::min(size, kShortCentsField));
  return cents;
}

void add_field(ParsedTemplate& p, Field field) {
  field.after_start = p.literals.size();
  if (field.kind == Field::Kind::kNumber) field.short_cents = short_cents_of(field.number);
  p.fields.push_back(field);
}

void parse(std::string_view t, ParsedTemplate& p) {
  p.source.assign(t);
  p.literals.clear();
  p.lead_size = 0;
  p.fields.clear();
  for (size_t pos = 0; pos < t.size();) {
    if (const auto text = text_field(t, pos)) {
      add_field(p, {Field::Kind::kText, {}, *text, 0, 0, {}, {}, {}});
      pos += text->length;
    } else if (const auto number = number_field(t, pos)) {
      add_field(p, {Field::Kind::kNumber, *number, {}, 0, 0, {}, {}, {}});
      pos += number->length;
    } else if (t[pos] == '_') {
      add_literal(p, pos + 1 < t.size() ? t[pos + 1] : '_');
      pos += 2;
    } else {
      add_literal(p, t[pos++]);
    }
  }
  const auto short_copy = [&](std::array<char, kShortLiteral>& to, size_t start, size_t size) {
    to.fill(' ');
    p.literals.copy(to.data(), std::min(size, kShortLiteral), start);
  };
  short_copy(p.lead_short, 0, p.lead_size);
  for (Field& field : p.fields) short_copy(field.after_short, field.after_start, field.after_size);
  p.numbers_only = !p.fields.empty();
  for (const Field& field : p.fields)
    p.numbers_only = p.numbers_only && field.kind == Field::Kind::kNumber && field.number.common;
  p.pass_room = p.literals.size() + p.fields.size() * kCommonRoom;
}

// The templates parsed last, per thread: a program uses a few dozen at most,
// the same few on every record. Bounded; the oldest entry makes room. The
// two entries found last are tried first, in line: a loop over records
// mostly formats with one template again and again, or with two in turn
// (the amounts of a line and their sum).
struct TemplateCache {
  static constexpr size_t kEntries = 32;
  std::array<ParsedTemplate, kEntries> entries;
  size_t used = 0, next_victim = 0, last = 0, before_last = 0;

  const ParsedTemplate& find(std::string_view t) {
    if (last < used && entries[last].source == t) return entries[last];
    if (before_last < used && entries[before_last].source == t) {
      std::swap(last, before_last);
      return entries[last];
    }
    return search_or_parse(t);
  }

  [[gnu::noinline]] const ParsedTemplate& search_or_parse(std::string_view t) {
    before_last = last;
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

// A value as a field takes it: a TemplateValue, or a double of a line of
// numbers, read as it stands with no TemplateValue made for it.
TemplateValue template_value(double number) { return TemplateValue(number); }
const TemplateValue& template_value(const TemplateValue& value) { return value; }
bool is_text(double) { return false; }
bool is_text(const TemplateValue& value) { return value.is_text(); }
double number_of(double number) { return number; }
double number_of(const TemplateValue& value) { return value.number(); }
bool is_single(double) { return false; }
bool is_single(const TemplateValue& value) { return value.single(); }

// An amount of a line of amounts in cents, shown as FNROUND(amount, 2),
// and the line's amounts as such.
struct CentsAmount {
  double amount;
};
struct CentsAmounts {
  std::span<const double> amounts;
  size_t size() const { return amounts.size(); }
  CentsAmount operator[](size_t i) const { return {amounts[i]}; }
};
TemplateValue template_value(CentsAmount value) { return TemplateValue(FNROUND(value.amount, 2)); }
bool is_text(CentsAmount) { return false; }

// The text of a number value in a common field: put_common_number(), or
// for an amount in cents put_cents() (FNROUND's value put_common_number()
// where put_cents() does not count it). 0 where the general conversion
// shows it.
template <class Value>
[[gnu::always_inline]] inline size_t put_number_value(char* const place, const Value& v, const Field& field,
                                                      PendingMemos& pending) {
  return put_common_number(place, number_of(v), is_single(v), field.number, field.memo, &pending);
}
[[gnu::always_inline]] inline size_t put_number_value(char* const place, CentsAmount v, const Field& field,
                                                      PendingMemos& pending) {
  if (field.short_cents.below[0] != 0) {
    if (const size_t length = put_short_cents(place, v.amount, field.short_cents, field.number.length)) return length;
  }
  if (const size_t length = put_cents(place, v.amount, field.number, field.memo, &pending)) return length;
  return put_common_number(place, FNROUND(v.amount, 2), false, field.number, field.memo, &pending);
}

// Fills the template onto out; common_fast lets the common number fields
// take their integer conversion (see put_common_number()). Each pass of
// the template starts only while a value is left, so the literal text before
// the first field is printed only when that field has its value, and the
// output stops at the first field without one; the literal after a field
// goes with it.
// A value of the wrong kind for its field fails the fill with what came
// before it appended, as it was appended field by field.
template <class Value>
void fill_fields(Gathered& out, const ParsedTemplate& p, std::span<const Value> values, bool common_fast) {
  const char* const literals = p.literals.data();
  for (size_t next_value = 0; next_value < values.size();) {
    if (p.lead_size != 0) out.append(literals, p.lead_size);
    for (const Field& field : p.fields) {
      if (next_value == values.size()) return;
      const auto& v = template_value(values[next_value++]);
      if (field.kind == Field::Kind::kText)
        append_text(out, v, field.text);
      else
        append_number(out, v, field.number, common_fast, field.memo);
      if (field.after_size != 0) out.append(literals + field.after_start, field.after_size);
    }
  }
}

// The most one pass of a template of number fields only may take to be
// filled in place (a line of nine amounts takes some 450); a longer one is
// filled field by field.
constexpr size_t kMostPassRoom = 1024;

// fill_fields() of a template whose fields are all common number fields:
// each pass is written in place on the stack, in room for the most it can
// take (so no field is checked for room), and added to the output in one
// piece. A number the integer conversion does not take is appended by the
// general conversion after what the pass wrote before it.
template <class Values>
void fill_numbers_in_place(std::string& out, const ParsedTemplate& p, const Values& values) {
  const char* const literals = p.literals.data();
  std::array<char, kMostPassRoom> room;  // written before it is read
  char* const begin = room.data();
  PendingMemos pending;
  // What the pass wrote so far goes to the output, its memos kept first.
  const auto add_written = [&](const char* at) {
    pending.keep_all();
    out.append(begin, static_cast<size_t>(at - begin));
  };
  // A literal of a few characters (a line of amounts has a blank between
  // two) is one move of kShortLiteral from its copy with the field, which
  // the room after it takes.
  const auto add_literal = [&](char*& at, const std::array<char, kShortLiteral>& short_copy, size_t start,
                               size_t size) {
    if (size <= kShortLiteral)
      std::memcpy(at, short_copy.data(), kShortLiteral);
    else
      copy_short(at, literals + start, size);
    at += size;
  };
  for (size_t next_value = 0; next_value < values.size();) {
    char* at = begin;
    add_literal(at, p.lead_short, 0, p.lead_size);
    // The fields this pass fills: all of them, or those the values left reach.
    const size_t filled = std::min(p.fields.size(), values.size() - next_value);
    for (const Field& field : std::span<const Field>(p.fields.data(), filled)) {
      decltype(auto) v = values[next_value++];
      if (is_text(v)) {
        add_written(at);
        throw dos::Error(kTypeMismatch, "text for a number field of a print template");
      }
      if (const size_t length = put_number_value(at, v, field, pending)) {
        at += length;
      } else {
        add_written(at);
        append_general_number(out, template_value(v), field.number);
        at = begin;
      }
      add_literal(at, field.after_short, field.after_start, field.after_size);
    }
    add_written(at);
  }
}

template <class Value>
void fill_template(std::string& out, std::string_view t, std::span<const Value> values, bool common_fast) {
  const ParsedTemplate& p = parsed(t);
  if (p.fields.empty()) {
    out += p.literals;
    return;
  }
  if (common_fast && p.numbers_only && p.pass_room <= kMostPassRoom) return fill_numbers_in_place(out, p, values);
  Gathered gathered(out);
  try {
    fill_fields(gathered, p, values, common_fast);
  } catch (...) {
    gathered.flush();
    throw;
  }
  gathered.flush();
}

// A template of digit positions only ("######"), the field of every record
// count a scan shows as it goes. Read as it stands, without the cache: it
// parses as one number field of its own length and nothing else.
bool is_digit_positions(std::string_view t) {
  static constexpr std::string_view kPositions = "########################################";
  static_assert(kPositions.size() == kMostPositions);
  // The last character first: most other templates end in a blank or a
  // text and are told from a count without comparing the rest.
  return !t.empty() && t.size() <= kMostPositions && t.back() == '#' && t == kPositions.substr(0, t.size());
}

// The template's text for one whole number in a field of digit positions,
// the text put_common_number() builds for that field: the digits, and a
// minus sign before them, right-aligned in the field or whole behind "%".
// A number up to 2^32 - 1 (10^7 - 1 for a single, which shows no more
// digits) takes the 32-bit digits; false, with nothing appended, for any
// other template or value, which the general path fills.
bool append_whole_number(std::string& out, std::string_view t, std::span<const TemplateValue> values) {
  if (values.size() != 1 || values[0].is_text() || !is_digit_positions(t)) return false;
  const TemplateValue& v = values[0];
  const double magnitude = std::fabs(v.number());
  if (!(magnitude < (v.single() ? 1e7 : 4294967296.0))) return false;
  const auto whole = static_cast<uint32_t>(magnitude);
  if (static_cast<double>(whole) != magnitude) return false;
  FieldBuffer<kMostPositions> buf;  // the field's positions, or "%-" and ten digits
  char* const end = buf.end();
  char* start = put_digits<uint32_t>(end, whole, false);
  if (v.number() < 0) *--start = '-';
  append_in_field(out, start, end, t.size());
  return true;
}

}  // namespace

void append_using(std::string& to, std::string_view t, std::span<const TemplateValue> values) {
  if (!append_whole_number(to, t, values)) fill_template(to, t, values, true);
}

void append_using_numbers(std::string& to, std::string_view t, std::span<const double> values) {
  fill_template(to, t, values, true);
}

void append_cents_using(std::string& to, std::string_view t, std::span<const double> amounts) {
  const ParsedTemplate& p = parsed(t);
  if (p.numbers_only && p.pass_room <= kMostPassRoom) {
    return fill_numbers_in_place(to, p, CentsAmounts{amounts});
  }
  std::vector<double> rounded(amounts.begin(), amounts.end());
  for (double& amount : rounded) amount = FNROUND(amount, 2);
  fill_template(to, t, std::span<const double>(rounded), true);
}

CentsTemplate::CentsTemplate(std::string_view t) : source_(t) {
  ParsedTemplate p;
  parse(t, p);
  if (!p.numbers_only) return;
  std::string pass = p.literals.substr(0, p.lead_size);
  std::vector<Column> columns;
  for (const Field& field : p.fields) {
    // The text for no cent must be blanks and "0.00": every amount of a
    // cent or more then covers its "0.00", and the blanks before it are
    // already those of the field.
    const size_t length = field.number.length;
    const std::string_view zero(field.short_cents.zero.data(), std::min(length, kShortCentsField));
    if (field.short_cents.below[0] == 0 || length < 4 || !zero.ends_with("0.00") ||
        zero.find_first_not_of(' ') != length - 4)
      return;
    pass += zero;
    const size_t end = pass.size();
    pass.append(p.literals, field.after_start, field.after_size);
    columns.push_back({end, pass.size(), field.short_cents.below});
  }
  zero_pass_ = std::move(pass);
  columns_ = std::move(columns);
}

// The count of cents of FNROUND(amount, 2), a cent or more, written
// leftwards before end over the text for no cent: true when it fits, or
// when the amount rounds to no cent (a negative one shows no sign).
// A count of cents, a cent or more, written so: true when it fits.
[[gnu::always_inline]] inline bool put_count_over_zero(char* const end, uint64_t cents, bool negative,
                                                       const std::array<uint64_t, 2>& below) {
  if (cents >= below[negative ? 1 : 0]) return false;
  char* start = put_decimals(end, static_cast<uint32_t>(cents % 100), 2);
  *--start = '.';
  start = put_digits(start, cents / 100, false);
  if (negative) start[-1] = '-';
  return true;
}

[[gnu::always_inline]] inline bool put_cents_over_zero(char* const end, double amount,
                                                       const std::array<uint64_t, 2>& below) {
  uint64_t cents = 0;
  if (!rounded_cents(amount, cents)) return false;
  if (cents == 0) return true;
  return put_count_over_zero(end, cents, amount < 0, below);
}

// Each pass is the text for no cent as far as the values reach, with the
// amounts of a cent or more written over it. A pass that meets an amount
// its field does not show behind blanks gives the whole line back to the
// general fill, which shows it as the template does.
void CentsTemplate::append(std::string& to, std::span<const double> amounts) const {
  if (columns_.empty()) return append_cents_using(to, source_, amounts);
  const size_t start = to.size();
  for (size_t next = 0; next < amounts.size();) {
    const size_t filled = std::min(columns_.size(), amounts.size() - next);
    const size_t pass_at = to.size();
    to.append(zero_pass_.data(), columns_[filled - 1].pass_end);
    char* const pass = to.data() + pass_at;
    for (const Column& column : std::span<const Column>(columns_.data(), filled)) {
      const double amount = amounts[next++];
      // A zero of either sign (most columns of a line) is told from its
      // bits and left as it stands.
      if ((std::bit_cast<uint64_t>(amount) << 1) == 0) continue;
      if (!put_cents_over_zero(pass + column.end, amount, column.below)) [[unlikely]] {
        to.resize(start);
        return append_cents_using(to, source_, amounts);
      }
    }
  }
}

// One pass, when the amounts and their total fill no more fields than a
// pass has: each amount of a cent or more is counted once, for its field
// and for the total, which is FNROUND(amount, 2) of that count (its whole
// over 100, with the amount's sign); any other line is filled by append().
// EACH_CANDIDATE(visit) calls visit(n) for, in ascending order, every n
// whose amount may not be a zero.
template <class Candidates>
[[gnu::always_inline]] inline void CentsTemplate::append_with_total_of(std::string& to, std::span<const double> amounts,
                                                                       Candidates each_candidate) const {
  const size_t count = amounts.size();
  if (!columns_.empty() && count < columns_.size()) {
    const size_t start = to.size();
    to.append(zero_pass_.data(), columns_[count].pass_end);
    char* const pass = to.data() + start;
    double total = 0;
    const bool shown = each_candidate([&](size_t n) {
      const double amount = amounts[n];
      if ((std::bit_cast<uint64_t>(amount) << 1) == 0) return true;  // a zero of either sign
      uint64_t cents = 0;
      if (!rounded_cents(amount, cents)) [[unlikely]]
        return false;
      if (cents == 0) return true;  // adds a zero and shows none
      const bool negative = amount < 0;
      const double rounded = static_cast<double>(cents) / rounding_scale(2);
      total += negative ? -rounded : rounded;
      return put_count_over_zero(pass + columns_[n].end, cents, negative, columns_[n].below);
    });
    if (shown && put_cents_over_zero(pass + columns_[count].end, total, columns_[count].below)) [[likely]] return;
    to.resize(start);
  }
  std::vector<double> line(amounts.begin(), amounts.end());
  double total = 0;
  for (const double amount : amounts)
    if (amount != 0) total += FNROUND(amount, 2);
  line.push_back(total);
  append(to, line);
}

void CentsTemplate::append_with_total(std::string& to, std::span<const double> amounts) const {
  append_with_total_of(to, amounts, [&](auto&& visit) {
    for (size_t n = 0; n < amounts.size(); ++n)
      if (!visit(n)) return false;
    return true;
  });
}

void CentsTemplate::append_with_total(std::string& to, std::span<const double> amounts,
                                      uint64_t maybe_nonzero) const {
  if (amounts.size() > 64) return append_with_total(to, amounts);
  // The bits of amounts that are there; the total adds in field order, so
  // the same amounts are added in the same order as when every one is read.
  if (amounts.size() < 64) maybe_nonzero &= (uint64_t{1} << amounts.size()) - 1;
  append_with_total_of(to, amounts, [&](auto&& visit) {
    for (uint64_t m = maybe_nonzero; m != 0; m &= m - 1)
      if (!visit(static_cast<size_t>(std::countr_zero(m)))) return false;
    return true;
  });
}

void append_using(std::string& to, std::string_view t, std::initializer_list<TemplateValue> values) {
  append_using(to, t, std::span<const TemplateValue>(values.begin(), values.size()));
}

std::string print_using(std::string_view t, std::span<const TemplateValue> values) {
  std::string out;  // the one text every return gives back, so it is built in place
  append_using(out, t, values);
  return out;
}

std::string print_using_general(std::string_view t, std::span<const TemplateValue> values) {
  std::string out;
  fill_template(out, t, values, false);
  return out;
}

std::string print_using(std::string_view t, std::initializer_list<TemplateValue> values) {
  return print_using(t, std::span<const TemplateValue>(values.begin(), values.size()));
}

}  // namespace orv
