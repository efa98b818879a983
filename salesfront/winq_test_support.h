// What WINQ's tests start it from: the data folder with the suite's other
// programs as stand-ins and WINQ's own program file, and the shared block as
// the menu hands it over.
#pragma once

#include "shared/block/shared_block.h"
#include "tests/support/test_machine.h"

namespace orv::test {

// The programs WINQ hands over to, as stand-ins, and WINQ itself.
inline void install_winq_programs(TestMachine& tm) {
  for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "KELD0702.EXE", "FARN0702.EXE",
                           "VOSK0702.EXE", "GIRT0702.EXE", "HABZ0702.EXE", "KIVE0702.EXE"})
    tm.folder.write(name, "stand-in");
  tm.folder.link("WINQ0702.EXE", ORV_WINQ_PROGRAM);
}

// As the menu hands it over: the short part filled, the long part empty.
inline SharedBlock menu_handed_block() {
  SharedBlock block = from_bytes(to_bytes(default_short_block(), BlockForm::kShort), BlockForm::kLong);
  block.CALLER_NAME = "MENU0702";
  return block;
}

}  // namespace orv::test
