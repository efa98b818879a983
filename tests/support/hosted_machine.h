// A machine for running a program in process over a host data folder, for
// tests: the folder is drive C of a host file table, the devices are fakes,
// the screen draws to no one, the keys are scripted and the clock stands
// where the test puts it. Header-only.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/fake_devices.h"
#include "platform/headless_screen.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_control.h"
#include "platform/screen.h"

namespace orv::test {

struct HostedMachine {
  explicit HostedMachine(const std::string& folder, dos::Date today = dos::Date{2026, 1, 15},
                         double seconds_since_midnight = 9 * 3600.0)
      : files(dos::Drives({{'C', folder}}), devices), clock(today, seconds_since_midnight) {
    screen.attach(&presenter);
  }
  dos::FakeDevices devices;
  dos::HostFileTable files;
  dos::HeadlessPresenter presenter;
  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control{files};
  dos::Machine machine{files, screen, keys, clock, devices, shell, control};
};

}  // namespace orv::test
