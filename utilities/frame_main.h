// The main() of a program on the frame, on the host: the host machine (from
// the installation's settings), the shared block received from the program
// that handed over, the program run, and the hand-over it ends with. A
// program's main.cpp is one call:
//
//   int main() { return orv::frame_main<orv::Keld>(orv::keld_frame()); }
//
// where Keld derives from ProgramFrame and is built from (Machine&,
// SharedBlock&). Exit statuses as dos::program_main gives them; 5 when
// its terminal cannot be used (with no terminal at all it runs headless).
#pragma once

#include "platform/host_machine.h"
#include "utilities/frame.h"

namespace orv {

template <class Program>
int frame_main(const FrameTable& table) {
  dos::ProgramMainOptions options;
  options.program_name = table.code;
  return dos::run_on_host(options, [&](dos::Machine& machine, const dos::Arrival& arrival) {
    SharedBlock block = from_bytes(arrival.block, table.form);
    machine.control.set_version_suffix(block.VERSION_SUFFIX);
    Program(machine, block).run();
  });
}

}  // namespace orv
