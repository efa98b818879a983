// The executable of one set-up stand-in; the build compiles it once per
// program with ORV_SETUP_CODE set to the program's code.
#include "suite/setup_program.h"
#include "utilities/frame_main.h"

namespace {

class ThisSetupProgram : public orv::SetupProgram {
 public:
  ThisSetupProgram(dos::Machine& machine, orv::SharedBlock& block)
      : SetupProgram(machine, block, ORV_SETUP_CODE) {}
};

}  // namespace

int main() { return orv::frame_main<ThisSetupProgram>(orv::setup_frame(ORV_SETUP_CODE)); }
