// A whole Machine of test doubles for program tests: a private temporary
// folder that is drive C (the program directory and, by the default shared
// block, the data directory), the host file table over it (the file fake of
// tests), a headless screen, a scripted keyboard, the fake clock, fake
// devices that keep what they were sent, a recording command interpreter
// and CHAIN / RUN over the file table. A second station over the same folder
// plays another computer sharing the data files. Header-only.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "platform/temp_folder.h"
#include "tests/support/station.h"

namespace orv::test {

class TestMachine {
 public:
  // The polls in a row that find no key before a program is taken to be
  // polling for a key that never comes: more than any scan of a test makes.
  static constexpr int64_t kPollLimit = 5'000'000;

  TestMachine() {
    screen.attach(&presenter);
    keys.set_poll_limit(kPollLimit);
  }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Another station's file table over the same folder.
  std::unique_ptr<Station> second_station() const { return std::make_unique<Station>(folder.path()); }
  // The screen as UTF-8 text, one line a row.
  std::string screen_text() const { return dos::screen_text(screen); }
  std::string row_text(int row) const { return dos::screen_row_text(screen, row); }

  dos::TempFolder folder;
  dos::FakeDevices devices;
  dos::HostFileTable files{dos::Drives({{'C', folder.path()}}), devices};
  dos::Screen screen;
  dos::HeadlessPresenter presenter;
  dos::ScriptedKeyboard keys;
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control{files};
  dos::Machine machine{files, screen, keys, clock, devices, shell, control};
};

}  // namespace orv::test
