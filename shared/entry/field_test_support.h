// Test support for the field routines: a headless screen, a scripted
// keyboard whose dry script fails the test quickly, the default shared block,
// and a FieldIo over them whose DOS shell pop-up only counts its calls.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_screen.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"

namespace orv {

class FieldTest : public ::testing::Test {
 protected:
  FieldTest() { keys.set_poll_limit(50); }

  std::string row_text(int row) const { return dos::screen_row_text(screen, row); }

  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  SharedBlock block = default_short_block();
  int shells = 0;
  FieldIo io{screen, keys, block, [this] { ++shells; }};
};

}  // namespace orv
