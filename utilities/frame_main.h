// The main() of a program on the frame, on the host: the machine built from
// the installation's settings (ORVANTIS.CFG in the program directory), the
// shared block received from the program that handed over, the program run,
// and the hand-over it ends with performed (the terminal given back first).
// A program's main.cpp is one call:
//
//   int main() { return orv::frame_main<orv::Keld>(orv::keld_frame()); }
//
// where Keld derives from ProgramFrame and is built from (Machine&,
// SharedBlock&). Exit statuses as dos::program_main gives them.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/host_console.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/machine.h"
#include "platform/program_control.h"
#include "platform/program_main.h"
#include "utilities/frame.h"

namespace orv {

template <class Program>
int frame_main(const FrameTable& table) {
  const std::string directory = dos::program_directory();
  const dos::Config config = dos::Config::load(directory + "/ORVANTIS.CFG");
  dos::HostDevices devices(config, directory);
  dos::HostFileTable files(dos::Drives::from_config(config, directory), devices);
  dos::HostClock clock;
  dos::ProgramControl control(files);
  dos::ProgramMainOptions options;
  options.program_name = table.code;
  return dos::program_main(files, options, [&](const dos::Arrival& arrival) {
    SharedBlock block = from_bytes(arrival.block, table.form);
    control.set_version_suffix(block.VERSION_SUFFIX);
    dos::HostConsole console(config, files);
    dos::Machine machine{files, console.screen(), console.keyboard(), clock, devices, console.shell(), control};
    try {
      Program(machine, block).run();
    } catch (const dos::HandOver&) {
      console.hand_over_to_next_program();
      throw;
    }
  });
}

}  // namespace orv
