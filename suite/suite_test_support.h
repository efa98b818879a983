// The stand-ins' tests: the test machine with the built program of the
// stand-in as its own executable in drive C (the program directory), the
// demo-like small store in C:\DATA, program files of the programs it hands
// over to, and the block a signed-on clerk carries. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/program_control.h"
#include "shared/block/shared_block.h"
#include "suite/installation.h"
#include "tests/support/host_file.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv::test {

class StandInTest : public ::testing::Test {
 protected:
  StandInTest() {
    keys.set_poll_limit(5);
    folder.write("DATA/FIXTURE.TXT", "the data folder of the test store");
    block = installation_block(Installation{}, 3);
    block.USER_CODE = "MANAGER";
    block.USER_NAME = "Morgan Reyes";
    block.USER_LEVEL = "9";
    block.ACCOUNTING_DATE = "961206";
    fill_fiscal_years(block, 96, 12);
  }

  // The built program file name (ORVANTIS.EXE, MENU0702.EXE, ...) placed in.
  void install(const std::string& file) { folder.link(file, std::string(ORV_PROGRAM_DIR) + "/" + file); }
  // A program file of a program handed over to.
  void present(const std::string& name) { folder.write(name + ".EXE", "a program of the suite"); }
  void write_store() { store.write(folder / "DATA"); }

  SharedBlock handed_block(const dos::Ending& ending, BlockForm form) {
    return from_bytes(ending.hand_over.block, form);
  }
  std::string screen_text() const { return tm.screen_text(); }

  TestMachine tm;
  dos::TempFolder& folder = tm.folder;
  dos::ScriptedKeyboard& keys = tm.keys;
  StoreBuilder store;
  SharedBlock block;
};

}  // namespace orv::test
