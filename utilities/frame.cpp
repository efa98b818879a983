#include "utilities/frame.h"

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/entry/dos_shell.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/entry/rights.h"

namespace orv {

ProgramFrame::ProgramFrame(dos::Machine& machine, SharedBlock& block, FrameTable table)
    : machine_(machine),
      block_(block),
      table_(std::move(table)),
      policy_(machine.screen, machine.keys, machine.clock, machine.control, block),
      io_{machine.screen, machine.keys, block, {}, &machine.clock} {
  io_.dos_shell = [this] { SPSHELL(io_, machine_.files, machine_.shell); };
}

void ProgramFrame::run() {
  if (table_.key_line == KeyLineHiding::kBeforeArming) machine_.screen.show_key_line(false);
  const dos::ScopedHandler armed(statements_, this);
  if (table_.key_line == KeyLineHiding::kAfterArming) machine_.screen.show_key_line(false);
  after_arming();
  if (rights_refused()) restart_top_program();
  after_rights_check();
  stmt(kOpenOwnExecutableStatement, [this] {
    machine_.files.close(kExecutableFile);
    // A name the block makes up (a damaged VERSION_SUFFIX) is not found,
    // rather than created empty and then read for a resource it lacks.
    const std::string own_file = own_name() + ".EXE";
    if (machine_.files.find(own_file).empty()) throw dos::Error(dos::kFileNotFound, own_file + " not found");
    machine_.files.open(kExecutableFile, own_file, dos::FileMode::kBinary);
  });
  stmt(kLoadResourceStatement, [this] { load_resource(); });
  job();
}

// Every statement run under the program's handler, the library routines' on
// the program's statements too, ends a wait for a locked file when it
// completes, so that the next lock gets its full silent wait.
void ProgramFrame::completed(int) { policy_.statement_completed(); }

bool ProgramFrame::rights_refused() {
  const bool check = table_.rights == RightsCheck::kAlways ||
                     (table_.rights == RightsCheck::kWhenNoTransaction && block_.TRANSACTION_RECORD == 0);
  if (!check) return false;
  std::string rights;
  SPPSPASS(io_, table_.code, rights);
  return rights == kRefused;
}

void ProgramFrame::load_resource() {
  resource_ = TextResource::scan(machine_.files, kExecutableFile, table_.sections);
  for (const auto& tag : table_.sections) resource_.parameters(tag);  // a missing section fails here
  messages_ = resource_.has("MESS") ? resource_.messages() : std::vector<std::string>(1);
}

const std::string& ProgramFrame::message(int k) const {
  static const std::string kNone;
  return k >= 1 && k < static_cast<int>(messages_.size()) ? messages_[static_cast<size_t>(k)] : kNone;
}

std::optional<dos::Resume> ProgramFrame::own_error_case(const dos::Error&, int) { return std::nullopt; }

dos::Resume ProgramFrame::on_error(const dos::Error& error, int statement) {
  if (const std::optional<dos::Resume> own = own_error_case(error, statement)) return *own;
  return policy_.on_error(error, statement);
}

void ProgramFrame::orderly_exit(const Exit& exit) {
  prepare_exit(exit);
  chain(exit.target);
}

void ProgramFrame::prepare_exit(const Exit& exit) {
  dos::Screen& screen = machine_.screen;
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  if (exit.clear_row_25) {
    screen.locate(25, 1);
    screen.print(std::string(79, ' '));
  }
  screen.show_cursor(true);
  screen.locate(24, 1);
  screen.print(FNCENTRE(block_, screen, exit.text));
  if (!exit.keep_caller_name) block_.CALLER_NAME = own_name();
  SPCLOSE(machine_.files, block_);
}

void ProgramFrame::chain(const std::string& name) {
  stmt(kHandOverStatement, [&] { machine_.control.chain(name, to_bytes(block_, table_.form)); });
  // The handler let the program go on past a failed hand-over: nothing is
  // left to go on with, so the program ends as after an unexpected failure.
  throw dos::ProgramFailure(dos::kFileNotFound, kHandOverStatement, "no program to hand over to: " + name);
}

void ProgramFrame::restart_top_program() {
  machine_.files.close_all();
  stmt(kHandOverStatement, [&] { machine_.control.run(dos::ProgramControl::kTopProgram); });
  throw dos::ProgramFailure(dos::kFileNotFound, kHandOverStatement, "the top program ORVANTIS is missing");
}

bool program_file_present(dos::FileTable& files, std::string_view name) {
  const std::string file = std::string(name) + ".EXE";
  if (files.find(file).empty()) return false;
  const int probe = free_file_number(files);
  files.open(probe, file, dos::FileMode::kBinary);
  const bool filled = files.lof(probe) > 0;
  files.close(probe);
  return filled;
}

}  // namespace orv
