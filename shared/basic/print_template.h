// The print templates (PRINT USING) with which every program formats numbers
// and fixed-width texts for the screen and the printer. print_using() fills
// the fields of a template in order with the values that follow it, as the
// compiled BASIC's PRINT USING does, and returns the text it would print.
//
// Fields:
//   "#"       a digit position; the number is right-aligned in its field.
//   "."       the decimal point; as many decimals as "#" follow it, extra
//             decimals rounded half away from zero. A value below 1 gets a
//             "0" before the point when the field has room for it.
//   ","       before the point: the integer part grouped by threes with
//             commas; counts as one position.
//   "$$"      at the start: a dollar sign directly before the first digit;
//             counts as two positions, one taken by the sign.
//   "**"      at the start: the field filled with "*" instead of blanks
//             ("**$" with a dollar sign as well).
//   "+"       before or after the field: the sign of the number shown there
//             ("+" or "-"); "-" after the field: "-" there for a negative
//             number, a blank otherwise.
//   "\  \"    a text field of as many characters as the backslashes span:
//             the text left-aligned, cut or padded with blanks; "!" the
//             first character of the text; "&" the whole text.
//   "_"       the next character of the template printed as it stands.
// Any other character is printed as it stands. A negative number without a
// "+" or "-" sign position gets its minus sign directly before its first
// digit (before the dollar sign with "$$"); the sign takes one position. A
// number that does not fit in its field is printed whole behind a "%".
// When values remain after the last field the template starts again; the
// output stops at the first field that has no value left. A template without
// fields is returned as it stands.
//
// Errors: a text for a number field or a number for a text field throws
// dos::Error(13), BASIC's type mismatch.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// One value for a template field: a double, a single (float, shown with at
// most 7 significant digits), an integer or long, or a text. A text value
// holds a view of the caller's text, so it is built for the one call.
class TemplateValue {
 public:
  TemplateValue(double value) : number_(value) {}                          // NOLINT
  TemplateValue(float value) : number_(value), single_(true) {}            // NOLINT
  TemplateValue(int32_t value) : number_(value) {}                         // NOLINT
  TemplateValue(std::string_view text) : text_(text), is_text_(true) {}    // NOLINT
  TemplateValue(const char* text) : TemplateValue(std::string_view(text)) {}        // NOLINT
  TemplateValue(const std::string& text) : TemplateValue(std::string_view(text)) {}  // NOLINT

  bool is_text() const { return is_text_; }
  double number() const { return number_; }
  bool single() const { return single_; }
  std::string_view text() const { return text_; }

 private:
  double number_ = 0;
  bool single_ = false;
  std::string_view text_;
  bool is_text_ = false;
};

std::string print_using(std::string_view print_template, std::span<const TemplateValue> values);
std::string print_using(std::string_view print_template, std::initializer_list<TemplateValue> values);

// The text print_using() returns, appended to to: a line built of several
// templates is built in one buffer, which a caller may keep from line to
// line. On a type mismatch what went onto to before the failing field stays.
void append_using(std::string& to, std::string_view print_template, std::span<const TemplateValue> values);
void append_using(std::string& to, std::string_view print_template, std::initializer_list<TemplateValue> values);
// The same with a double for each value (a line of amounts), no
// TemplateValue made for them.
void append_using_numbers(std::string& to, std::string_view print_template, std::span<const double> values);
// The same for FNROUND(amount, 2) of each amount (a line of amounts in
// cents): a field of two decimals shows the rounded amount from its count
// of cents, with no rounded number made for it.
void append_cents_using(std::string& to, std::string_view print_template, std::span<const double> amounts);

// A template of amounts in cents parsed once, for a report that fills it
// on every line: append() appends what append_cents_using() does. For a
// template of fields of two decimals without commas ("#####.## "), whose
// text for no cent is blanks and "0.00", a pass is that text for all its
// fields, copied, with the digits of each amount of a cent or more written
// over its field; any other template, and a line with an amount such a
// field cannot show behind blanks, goes the general way.
class CentsTemplate {
 public:
  explicit CentsTemplate(std::string_view print_template);

  void append(std::string& to, std::span<const double> amounts) const;
  // A line of amounts and their total: append() of the amounts followed by
  // the sum of those rounded to cents (a zero adds nothing), each rounded
  // as rounded_cents() counts it only once.
  void append_with_total(std::string& to, std::span<const double> amounts) const;
  // The same of amounts of which only those whose bits MAYBE_NONZERO holds
  // (bit n for amounts[n]) can be other than a zero: the others are passed
  // over unread. A line of more than 64 amounts reads them all.
  void append_with_total(std::string& to, std::span<const double> amounts, uint64_t maybe_nonzero) const;

 private:
  template <class Candidates>
  void append_with_total_of(std::string& to, std::span<const double> amounts, Candidates each_candidate) const;
  struct Column {
    size_t end = 0;        // where the field ends in a pass
    size_t pass_end = 0;   // where the literal after it ends
    std::array<uint64_t, 2> below{};  // the counts of cents that fit, positive and negative
  };
  std::string source_;
  std::string zero_pass_;        // a pass with no cent in any field
  std::vector<Column> columns_;  // empty: every line goes the general way
};

// The same text as print_using(), built by the general digit conversion for
// every number field: print_using() fills the common fields with whole
// numbers and amounts by a faster integer conversion, and the tests hold
// the two against each other.
std::string print_using_general(std::string_view print_template, std::span<const TemplateValue> values);

}  // namespace orv
