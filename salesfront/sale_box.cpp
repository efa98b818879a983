#include "salesfront/sale_box.h"

#include <string>

namespace orv {

namespace {

constexpr int16_t kWidestBox = 78;

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

void SPBOX(FieldIo& io, int16_t& TOP_ROW, int16_t& INNER_LINES, int16_t& WIDTH) {
  dos::Screen& screen = io.screen;
  const SharedBlock& b = io.block;
  screen.color(b.COLOUR_FRAME);
  const int row = screen.row();
  const int column = screen.column();
  if (WIDTH < 1 || WIDTH > kWidestBox) WIDTH = kWidestBox;
  // Each line is placed on its row (a line of the full 80 columns followed
  // by a line end would leave an empty row under it); lines that would fall
  // off the screen are not drawn.
  int at = TOP_ROW;
  auto line = [&](const std::string& text) {
    if (at >= 1 && at <= dos::kScreenRows) {
      screen.locate(at, 1);
      screen.print(text);
    }
    ++at;
  };
  line(b.FRAME_CHAR_01 + repeated(b.FRAME_CHAR_10, WIDTH) + b.FRAME_CHAR_02);
  for (int k = 0; k < INNER_LINES; ++k)
    line(b.FRAME_CHAR_09 + std::string(static_cast<size_t>(WIDTH), ' ') + b.FRAME_CHAR_09);
  line(b.FRAME_CHAR_03 + repeated(b.FRAME_CHAR_10, WIDTH) + b.FRAME_CHAR_04);
  screen.locate(row, column);
  screen.color(b.COLOUR_NORMAL);
}

}  // namespace orv
