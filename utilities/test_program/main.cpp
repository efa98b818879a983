// The executable of the frame's test program: a linked program with its text
// resource appended by the build, which the frame's tests open as the
// program's own executable. Started by a program that hands over to it, it
// runs the frame and returns to the point-of-sale menu.
#include "utilities/frame_main.h"
#include "utilities/test_program/test_program.h"

namespace {

orv::FrameTable test_table() {
  return {"TEST", orv::BlockForm::kShort, orv::KeyLineHiding::kNotHidden, orv::RightsCheck::kNone,
          {"MESS", "DMEN", "DET"}};
}

class StartedTestProgram : public orv::TestProgram {
 public:
  StartedTestProgram(dos::Machine& machine, orv::SharedBlock& block) : TestProgram(machine, block, test_table()) {}
};

}  // namespace

int main() { return orv::frame_main<StartedTestProgram>(test_table()); }
