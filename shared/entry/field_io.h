// What the field routines (SPINPUT, SPDATE, SPISCROL, SPOPTWIN, the messages)
// work on: the program's screen and keyboard, its shared block (key strings,
// colours, date format, fiscal years), and the DOS shell pop-up that F6 opens
// from every field. Tests build one over a headless screen and a scripted
// keyboard; programs build one over their Machine.
#pragma once

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "shared/block/shared_block.h"

namespace orv {

struct FieldIo {
  dos::Screen& screen;
  dos::Keyboard& keys;
  SharedBlock& block;
  // SPSHELL: the F6 pop-up; puts screen, colours and cursor back as they were.
  std::function<void()> dos_shell;
  // The computer's clock: today's date for a calendar that has no date of
  // its own to open on (none in tests that do not need it).
  dos::Clock* clock = nullptr;
};

// Waits for one key, as every field, list, calendar and question does (the
// keyboard sleeps meanwhile), with Esc already turned into KEY_F10.
std::string wait_key(FieldIo& io);
// Reads one key without waiting, as a scan checks for Esc between records:
// "" when nothing was typed, Esc turned into KEY_F10.
std::string poll_key(FieldIo& io);

// The keys every field, list and calendar answers alike: F6 opens the DOS
// shell pop-up, F11 calls the hook DYMEMO and F12 the hook A. True when key
// was one of them; the caller then drops it and goes on where it was.
bool take_pop_up_key(FieldIo& io, const std::string& key);

}  // namespace orv
