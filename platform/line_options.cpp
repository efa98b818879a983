/*
 * Turns the option text of a serial device name into a LineOptions, or throws through bad().
 * parse_line_options splits the text at commas, gives the leading items to positional() by their
 * index until a word turns up, and hands the rest to keyword(). Both write straight into the one
 * result, whose field defaults stand for what the text leaves out. Two defaults that hang on other
 * options, the stop bits at low speeds and the clear-to-send wait under RS, are settled only after
 * the last item.
 */
#include "platform/line_options.h"

#include <vector>

#include "platform/dos_error.h"
#include "platform/name_text.h"

namespace dos {

namespace {

[[noreturn]] void bad(std::string_view text, const std::string& why) {
  throw Error(kBadFileName, "line options \"" + std::string(text) + "\": " + why);
}

std::string upper_trimmed(std::string_view s) { return upper_case(trim_blanks(s)); }

std::vector<std::string> items_of(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // With no comma left, npos - start reaches past the end and substr cuts it to what remains.
    // Empty items are kept, since the index of an item decides its meaning: "2400,,8" gives
    // "2400", "" and "8".
    items.push_back(upper_trimmed(text.substr(start, comma - start)));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A number of at most max, or the whole text is refused.
int number(std::string_view digits, long max, std::string_view text, const char* what) {
  // The length is checked before std::stol runs, so at most six digits are converted and the
  // result cannot overflow. A sign, a point or an empty string fails all_digits.
  if (!all_digits(digits) || digits.size() > 6) bad(text, std::string("bad ") + what);
  const long v = std::stol(std::string(digits));
  if (v > max) bad(text, std::string(what) + " too large");
  return static_cast<int>(v);
}

void positional(LineOptions& o, size_t index, const std::string& item, std::string_view text) {
  if (item.empty()) return;  // an empty place keeps the default
  switch (index) {
    case 0:
      o.baud = number(item, 1000000, text, "speed");
      if (!is_serial_speed(o.baud)) bad(text, "speed " + item + " not supported");
      return;
    case 1:
      if (item == "N") o.parity = Parity::kNone;
      else if (item == "E") o.parity = Parity::kEven;
      else if (item == "O") o.parity = Parity::kOdd;
      else if (item == "S") o.parity = Parity::kSpace;
      else if (item == "M") o.parity = Parity::kMark;
      else bad(text, "parity " + item);
      return;
    case 2:
      o.data_bits = number(item, 8, text, "data bits");
      if (o.data_bits < 5) bad(text, "data bits " + item);
      return;
    default:
      if (item == "1") o.stop_half_bits = 2;
      else if (item == "1.5") o.stop_half_bits = 3;
      else if (item == "2") o.stop_half_bits = 4;
      else bad(text, "stop bits " + item);
  }
}

// The value of an option with an optional number ("CS", "CS500"); -1 when
// the option is not this one.
int with_number(const std::string& item, std::string_view name, int when_bare, std::string_view text) {
  // -1 can mean "not this option" because number() never gives a negative. For "CS500" the rest is
  // "500"; for "CSX" it is "X", which is refused here and not tried as another option.
  if (!item.starts_with(name)) return -1;
  const std::string_view rest = std::string_view(item).substr(name.size());
  return rest.empty() ? when_bare : number(rest, 65535, text, "option number");
}

void keyword(LineOptions& o, const std::string& item, std::string_view text, bool& cts_given) {
  int v = 0;
  if (item == "RS") o.suppress_rts = true;
  else if (item == "LF") o.line_feed_after_cr = true;
  else if (item == "PE") o.parity_check = true;
  else if (item == "ASC") o.ascii = true;
  else if (item == "BIN") o.ascii = false;
  else if ((v = with_number(item, "CS", 0, text)) >= 0) o.cts_timeout_ms = v, cts_given = true;
  else if ((v = with_number(item, "DS", 0, text)) >= 0) o.dsr_timeout_ms = v;
  else if ((v = with_number(item, "CD", 0, text)) >= 0) o.cd_timeout_ms = v;
  else if ((v = with_number(item, "OP", 10000, text)) >= 0) o.open_timeout_ms = v;
  else if ((v = with_number(item, "RB", 512, text)) >= 0) o.receive_buffer = v;
  else if ((v = with_number(item, "TB", 512, text)) >= 0) o.transmit_buffer = v;
  else bad(text, "unknown option " + item);
}

}  // namespace

bool is_serial_speed(int baud) {
  for (const int s : {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200}) {
    if (baud == s) return true;
  }
  return false;
}

LineOptions parse_line_options(std::string_view text) {
  LineOptions o;
  if (upper_trimmed(text).empty()) return o;
  const std::vector<std::string> items = items_of(text);
  bool cts_given = false;
  bool stop_given = false;
  size_t i = 0;
  // Speed, parity, data bits and stop bits stand first, in that order (an
  // empty place keeps its default); the keywords, words of two letters or
  // more, may follow at any place.
  for (; i < items.size() && i < 4; ++i) {
    const std::string& item = items[i];
    // Two leading letters tell a word from a parity letter such as "N" or a number such as "1.5".
    // The index stays on the word, so the next loop starts with it and no later item is read by
    // position.
    const bool is_keyword = item.size() >= 2 && item[0] >= 'A' && item[0] <= 'Z' && item[1] >= 'A' && item[1] <= 'Z';
    if (is_keyword) break;
    positional(o, i, item, text);
    if (i == 3 && !item.empty()) stop_given = true;
  }
  for (; i < items.size(); ++i) {
    if (items[i].empty()) bad(text, "empty option");
    keyword(o, items[i], text, cts_given);
  }
  // 75 and 110 baud get two stop bits unless the fourth place is filled: "110" gives 4 halves,
  // "110,N,8,1" keeps 2.
  if (o.baud <= 110 && !stop_given) o.stop_half_bits = 4;
  // Settled after the loop so that RS and CS may come in either order: "CS500,RS" keeps 500. The
  // flag is needed because a given CS1000 looks the same as the default.
  if (o.suppress_rts && !cts_given) o.cts_timeout_ms = 0;  // RS: CTS not checked unless asked
  return o;
}

}  // namespace dos
