/*
 * Cuts, spaces and pads text by plain character counts, so that it fits the row or width it is
 * given.
 */
#include "shared/entry/window_text.h"

#include <algorithm>

#include "platform/screen.h"
#include "shared/basic/basic_text.h"

namespace orv {

void print_within_row(dos::Screen& screen, int row, int column, std::string_view text) {
  if (column < 1) {
    // Text starting left of the screen loses its hidden part: at column -2 the first 3 characters
    // go.
    const size_t skip = static_cast<size_t>(1 - column);
    if (skip >= text.size()) return;
    text.remove_prefix(skip);
    column = 1;
  }
  if (column > dos::kScreenColumns || text.empty()) return;
  text = text.substr(0, static_cast<size_t>(dos::kScreenColumns - column + 1));
  screen.locate(row, column);
  screen.print(text);
}

std::string letter_spaced(std::string_view title) {
  std::string out;
  for (size_t i = 0; i < title.size(); ++i) {
    if (i > 0) out += ' ';
    out += title[i];
  }
  return out;
}

std::string centred_in(std::string_view text, int width) {
  if (width <= 0) return "";
  text = text.substr(0, static_cast<size_t>(width));
  // Width 10 with 5 characters gives 2.5, so 2 blanks; with 3 characters 3.5 gives 4.
  const int before = round_half_even_quotient(width - static_cast<int>(text.size()), 2);
  std::string out(static_cast<size_t>(before), ' ');
  out += text;
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

}  // namespace orv
