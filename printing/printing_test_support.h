// The set-up of the printer output library's tests: a test machine with the
// suite's top program and menu present, a short shared block whose forms
// all print on an Epson compatible printer on LPT1, the program's statements
// under a caller's handler that records what reached it, and SPREADY run
// in-process with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_control.h"
#include "platform/statement.h"
#include "printing/print_output.h"
#include "printing/printer.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"
#include "tests/support/test_machine.h"

namespace orv::test {

// The calling program's own handler: records each failure it is asked about
// and answers as told (by default it ends the program).
class CallerHandler : public dos::ErrorHandler {
 public:
  dos::Resume on_error(const dos::Error& error, int statement) override {
    failures.emplace_back(error.number(), statement);
    return answer;
  }
  std::vector<std::pair<int, int>> failures;  // error number, statement
  dos::Resume answer = dos::Resume::kLeave;
};

class PrintingTest : public ::testing::Test {
 protected:
  PrintingTest() {
    m.folder.write("ORVANTIS.EXE", "top program");
    m.folder.write("MENU0702.EXE", "menu program");
    statements.arm(&caller);
    // The tees and cross of the pop-up windows' frame: 16 down, 17 from the
    // right side, 18 up, 19 from the left side.
    block.FRAME_CHAR_16 = "\xC2";
    block.FRAME_CHAR_17 = "\xB4";
    block.FRAME_CHAR_18 = "\xC1";
    block.FRAME_CHAR_19 = "\xC3";
    for (int form = 1; form <= kFormCount; ++form) set_form_printer(block, form, {PRN_EPSON, 1});
  }

  // SPREADY(1, mode, form, row) with keys typed; the hand-over it ended with,
  // or kReturned. form_no holds the caller's variable afterwards.
  dos::Ending spready(int16_t mode, int16_t form, std::string_view keys = "", int16_t row = 23) {
    m.keys.type(keys);
    form_no = form;
    return dos::run_in_process([&] { SPREADY(out, 1, mode, form_no, row); });
  }
  std::string sent(std::string_view device = "LPT1") const { return m.devices.bytes(device); }

  TestMachine m;
  SharedBlock block = default_short_block();
  FieldIo io{m.screen, m.keys, block, {}};
  dos::Statements statements;
  CallerHandler caller;
  PrintOutput out{m.machine, io, statements, BlockForm::kShort};
  int16_t form_no = 0;
};

}  // namespace orv::test
