// The stand-in of a set-up program of the suite's other modules (VOSK, DUML,
// FENX, GIRT, HABZ, JOLQ, KIVE): one screen that names the set-up the caller
// asked for and says that it is not part of this installation, then back to
// the caller through CALLER_NAME (to the point-of-sale menu when CALLER_NAME
// names no program here, or names the sales front end, whose set-up checks
// would only send the clerk here again), with the program's own name in
// CALLER_NAME.
//
// Resource: MESS 1 the screen title, 2 the key hint, 3 the set-up's
// sentence, 4 "Asked for by ", 5 the exit text, 6 ". Please wait ...".
#pragma once

#include "suite/stand_in.h"

namespace orv {

// The frame table of a set-up stand-in with its code.
FrameTable setup_frame(const std::string& code);

class SetupProgram : public StandIn {
 public:
  SetupProgram(dos::Machine& machine, SharedBlock& block, const std::string& code)
      : StandIn(machine, block, setup_frame(code)) {}

 protected:
  void job() override;
};

}  // namespace orv
