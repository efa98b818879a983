/*
 * Copies rectangles between the screen memory and a string that carries its own size. SPGETBKG
 * checks the rectangle and sizes the string before VIDSAVE fills it; SPPUTBKG checks only the
 * corner and leaves the clipping to VIDREST.
 */
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

// Byte offset of a cell (rows and columns from 1) in the screen memory.
size_t cell_offset(int row, int column) {
  // Two bytes a cell: row 3, column 5 lies at 2 * (2 * 80 + 4) = 328.
  return static_cast<size_t>(2 * ((row - 1) * dos::kScreenColumns + (column - 1)));
}

bool on_screen(int row, int column) {
  return row >= 1 && row <= dos::kScreenRows && column >= 1 && column <= dos::kScreenColumns;
}

}  // namespace

void VIDSAVE(dos::Screen& screen, int16_t TOP, int16_t LEFT, int16_t BOTTOM, int16_t RIGHT, std::string& BUFFER) {
  // The screen memory is looked up at every call: B000h in video mode 7,
  // B800h otherwise; both name this screen's cells.
  const auto memory = screen.memory();
  if (!BUFFER.empty()) BUFFER[0] = static_cast<char>(RIGHT - LEFT);
  if (BUFFER.size() > 1) BUFFER[1] = static_cast<char>(BOTTOM - TOP);
  size_t at = 2;
  for (int row = TOP; row <= BOTTOM; ++row) {
    for (int column = LEFT; column <= RIGHT; ++column, at += 2) {
      // Both bytes of a cell must fit, so half a cell is never copied.
      if (at + 1 >= BUFFER.size()) return;
      // The loop still moves at on by 2, so the cells after a skipped one keep their places in the
      // buffer.
      if (!on_screen(row, column)) continue;
      BUFFER[at] = static_cast<char>(memory[cell_offset(row, column)]);
      BUFFER[at + 1] = static_cast<char>(memory[cell_offset(row, column) + 1]);
    }
  }
}

void VIDREST(dos::Screen& screen, int16_t TOP, int16_t LEFT, const std::string& BUFFER) {
  if (BUFFER.size() < 2) return;
  const auto memory = screen.memory();
  // Without the cast a stored value above 127 would turn negative where char is signed.
  const int width = static_cast<unsigned char>(BUFFER[0]) + 1;
  const int height = static_cast<unsigned char>(BUFFER[1]) + 1;
  size_t at = 2;
  for (int row = TOP; row < TOP + height; ++row) {
    for (int column = LEFT; column < LEFT + width; ++column, at += 2) {
      if (at + 1 >= BUFFER.size()) return;
      if (!on_screen(row, column)) continue;
      memory[cell_offset(row, column)] = static_cast<unsigned char>(BUFFER[at]);
      memory[cell_offset(row, column) + 1] = static_cast<unsigned char>(BUFFER[at + 1]);
    }
  }
}

void SPGETBKG(dos::Screen& screen, int16_t TOP, int16_t LEFT, int16_t BOTTOM, int16_t RIGHT, std::string& BUFFER) {
  if (TOP < 1 || BOTTOM > dos::kScreenRows || LEFT < 1 || RIGHT > dos::kScreenColumns) return;
  if (BOTTOM < TOP || RIGHT < LEFT) return;
  const int width = RIGHT - LEFT + 1;
  const int height = BOTTOM - TOP + 1;
  // Resized only after the checks, so a refused call leaves the caller's buffer as it was. A
  // rectangle of 3 columns and 2 rows takes 16 bytes.
  BUFFER.assign(static_cast<size_t>(2 * width * height + 4), ' ');
  VIDSAVE(screen, TOP, LEFT, BOTTOM, RIGHT, BUFFER);
}

void SPPUTBKG(dos::Screen& screen, int16_t TOP, int16_t LEFT, const std::string& BUFFER) {
  if (!on_screen(TOP, LEFT)) return;
  VIDREST(screen, TOP, LEFT, BUFFER);
}

}  // namespace orv
