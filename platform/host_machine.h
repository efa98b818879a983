// The Machine of a program run by a person at a terminal: the settings file
// ORVANTIS.CFG of the program directory, the drives it names, the devices,
// the file table, the terminal's screen and keys, the host command
// interpreter, the host clock and CHAIN / RUN. A program's main() makes one
// and runs its driver through run():
//
//   int main() {
//     dos::HostMachine host;
//     return host.run({"GRAX0702"}, [&](const dos::Arrival& arrival) { ... });
//   }
//
// run() receives the hand-over of the program before, runs the program and
// performs the hand-over it ends with (the terminal handed on across exec).
// A failure no handler resolved gives the terminal back and leaves its report
// on the terminal below the program's last screen, exit status 1.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/host_console.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/program_control.h"
#include "platform/program_main.h"

namespace dos {

class HostMachine {
 public:
  // Reads the settings of program_dir (the folder of the running executable
  // when empty). Throws dos::Error(kIllegalFunctionCall) naming a setting
  // that cannot work (a PASSWORD_KEY not 4 characters long), and
  // dos::Error(kDeviceUnavailable) with a terminal the screen cannot use
  // (without any terminal the console runs headless).
  explicit HostMachine(std::string program_dir = {});
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;

  Machine& machine() { return machine_; }
  const Config& config() const { return config_; }
  HostFileTable& files() { return files_; }

  int run(ProgramMainOptions options, const std::function<void(const Arrival&)>& program);

 private:
  std::string program_dir_;
  Config config_;
  HostDevices devices_;
  HostFileTable files_;
  HostClock clock_;
  std::unique_ptr<HostConsole> console_;
  // The console's keys and interpreter, which first send the printer output
  // held back (HostDevices::flush_held_output) before a wait for a key and
  // before a command runs.
  BeforeWaitKeyboard keys_;
  BeforeRunCommandInterpreter shell_;
  ProgramControl control_;
  Machine machine_;
};

// Builds the host machine and runs program on it as HostMachine::run does.
// A machine that cannot be built (a terminal it cannot draw on) is reported on the
// standard error with exit status 5, rather than aborting the process.
int run_on_host(const ProgramMainOptions& options,
                const std::function<void(Machine&, const Arrival&)>& program);

}  // namespace dos
