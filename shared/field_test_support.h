// Test support for the field routines: a headless screen, a scripted
// keyboard whose dry script fails the test quickly, the default shared block,
// and a FieldIo over them whose DOS shell pop-up only counts its calls. Until
// the screen routines it hands in are built, the press-space message and the
// rectangle save and restore are played here: the message is printed, kept
// and waits for the space bar or Enter; a rectangle is copied cell by cell.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/field_io.h"
#include "shared/shared_block.h"

namespace orv {

class FieldTest : public ::testing::Test {
 protected:
  FieldTest() { keys.set_idle_polls(50); }

  std::string row_text(int row) const { return dos::screen_row_text(screen, row); }

  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  SharedBlock block = default_short_block();
  int shells = 0;
  std::vector<std::string> messages;
  FieldIo io{screen, keys, block, [this] { ++shells; },
             [this](const std::string& message, int16_t row, int16_t colour) { show_message(message, row, colour); },
             [this](int16_t top, int16_t left, int16_t bottom, int16_t right, std::string& buffer) {
               save_cells(top, left, bottom, right, buffer);
             },
             [this](int16_t top, int16_t left, const std::string& buffer) { put_cells(top, left, buffer); }};

 private:
  void show_message(const std::string& message, int row, int colour) {
    messages.push_back(message);
    screen.color(colour);
    screen.locate(row, 1);
    screen.print(message);
    for (std::string key = keys.read_key(); key != " " && key != "\r"; key = keys.read_key()) {
    }
  }
  void save_cells(int top, int left, int bottom, int right, std::string& buffer) {
    buffer = {static_cast<char>(right - left), static_cast<char>(bottom - top)};
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        buffer += static_cast<char>(screen.character_at(r, c));
        buffer += static_cast<char>(screen.attribute_at(r, c));
      }
    }
  }
  void put_cells(int top, int left, const std::string& buffer) {
    int width = static_cast<unsigned char>(buffer[0]) + 1, height = static_cast<unsigned char>(buffer[1]) + 1;
    auto memory = screen.memory();
    for (int i = 0; i < width * height; ++i) {
      std::size_t at = static_cast<std::size_t>(160 * (top - 1 + i / width) + 2 * (left - 1 + i % width));
      memory[at] = static_cast<unsigned char>(buffer[2 + 2 * static_cast<std::size_t>(i)]);
      memory[at + 1] = static_cast<unsigned char>(buffer[3 + 2 * static_cast<std::size_t>(i)]);
    }
  }
};

}  // namespace orv
