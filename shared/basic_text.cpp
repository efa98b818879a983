/*
 * Cuts text by 1-based position and rounds integer quotients.
 */
#include "shared/basic_text.h"

#include <cmath>

namespace orv {

std::string_view mid_text(std::string_view text, int start, int len) {
  if (start < 1 || len <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  // substr clips a len that runs past the end.
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len));
}

int round_half_even_quotient(int numerator, int denominator) {
  // In the default rounding mode 5/2 gives 2, 7/2 gives 4.
  return static_cast<int>(std::nearbyint(static_cast<double>(numerator) / denominator));
}

}  // namespace orv
