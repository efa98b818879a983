// What the field routines (SPINPUT, SPDATE, SPISCROL) work on: the program's
// screen and keyboard, its shared block (key strings, colours, date format,
// fiscal years), and the screen routines they call: the DOS shell pop-up that
// F6 opens from every field, the press-space message and the saving and
// restoring of screen rectangles. Tests build one over a headless screen and
// a scripted keyboard; programs get one from their Machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/shared_block.h"

namespace orv {

struct FieldIo {
  dos::Screen& screen;
  dos::Keyboard& keys;
  SharedBlock& block;
  // SPSHELL: the F6 pop-up; puts screen, colours and cursor back as they were.
  std::function<void()> dos_shell;
  // SPSPACE(MESSAGE, ROW, COLOUR): the message with the press-space prompt,
  // waiting for the space bar, then erased.
  std::function<void(const std::string& message, int16_t row, int16_t colour)> space_message;
  // SPGETBKG(TOP, LEFT, BOTTOM, RIGHT, BUFFER) and SPPUTBKG(TOP, LEFT, BUFFER):
  // a screen rectangle saved into BUFFER and put back at a corner.
  std::function<void(int16_t top, int16_t left, int16_t bottom, int16_t right, std::string& buffer)> save_background;
  std::function<void(int16_t top, int16_t left, const std::string& buffer)> put_background;
};

// Reads one key without waiting, as the field routines poll: "" when nothing
// was typed, and Esc already turned into KEY_F10.
std::string poll_key(FieldIo& io);

}  // namespace orv
