// The machine a benchmark runs a program on in process: host files over a
// folder that is drive C, the devices of the host with LPT1 (and every other
// device's default file) in the folder's "output" folder, a screen that
// nobody looks at, keys that never run dry, and a clock standing at the
// store's business day. Header-only.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/program_control.h"
#include "platform/screen.h"

namespace orv::bench {

inline dos::Config output_in(const std::string& folder) {
  dos::Config config;
  config.set("device.output", folder + "/output");
  return config;
}

struct BenchMachine {
  BenchMachine(const std::string& folder, dos::Date today, double seconds_since_midnight)
      : devices(output_in(folder), folder),
        files(dos::Drives({{'C', folder}}), devices),
        clock(today, seconds_since_midnight) {
    keys.set_poll_limit(1 << 30);
  }
  dos::HostDevices devices;
  dos::HostFileTable files;
  dos::Screen screen;
  dos::ScriptedKeyboard keys;
  dos::FakeClock clock;
  dos::RecordingCommandInterpreter shell;
  dos::ProgramControl control{files};
  dos::Machine machine{files, screen, keys, clock, devices, shell, control};
};

}  // namespace orv::bench
