/*
 * Trims and converts rows one by one, then joins them into the text that each present call stores
 * over the last.
 */
#include "platform/headless_screen.h"

#include "platform/cp437.h"

namespace dos {

std::string screen_row_text(const Screen& screen, int row) {
  std::string bytes = screen.row_text(row);
  // On an all-blank row, npos + 1 wraps to 0, so the whole row is erased.
  bytes.erase(bytes.find_last_not_of(' ') + 1);
  return cp437_to_utf8(bytes);
}

std::string screen_text(const Screen& screen) {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) out += screen_row_text(screen, r) + "\n";
  return out;
}

void HeadlessPresenter::present(const Screen& screen) {
  last_text_ = screen_text(screen);
  ++presents_;
}

}  // namespace dos
