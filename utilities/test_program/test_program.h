// The frame's test program: a program on the frame that does nothing of its
// own but record how it was started, so that the tests (in-process, with its
// built executable as its own program file) see the start-up order, the
// resource appended by the build and the exit. Its code and the frame table
// are given by the test, so that it can also stand for a program of the
// rights table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "utilities/frame.h"

namespace orv {

class TestProgram : public ProgramFrame {
 public:
  TestProgram(dos::Machine& machine, SharedBlock& block, FrameTable table)
      : ProgramFrame(machine, block, std::move(table)) {}

  // What happened, in order: "armed", "rights checked", "job".
  std::vector<std::string> steps;
  // Whether the key line was shown at each hook.
  std::vector<bool> key_line_at_step;
  // The job; by default the orderly exit to MENU with messages 1 and 2.
  std::function<void(TestProgram&)> work = [](TestProgram& p) { p.exit_to_menu(); };
  // The program's own error cases.
  std::function<std::optional<dos::Resume>(const dos::Error&, int)> own_cases;

  void exit_to_menu() { orderly_exit({message(1) + message(2), program_name("MENU")}); }

  using ProgramFrame::block;
  using ProgramFrame::chain;
  using ProgramFrame::machine;
  using ProgramFrame::message;
  using ProgramFrame::orderly_exit;
  using ProgramFrame::program_name;
  using ProgramFrame::statements;
  using ProgramFrame::stmt;

 protected:
  void after_arming() override { note("armed"); }
  void after_rights_check() override { note("rights checked"); }
  void job() override {
    note("job");
    work(*this);
  }
  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override {
    return own_cases ? own_cases(error, statement) : std::nullopt;
  }

 private:
  void note(const std::string& step) {
    steps.push_back(step);
    key_line_at_step.push_back(machine().screen.key_line_shown());
  }
};

}  // namespace orv
