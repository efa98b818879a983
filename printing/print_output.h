// What the printer output library works on while a program runs: the
// program's machine, its field routines over its shared block, its numbered
// statements (SPREADY arms a handler of its own on them while it runs; the
// job routines run their statements under whatever handler is armed) and the
// form of the block the program hands on when the library leaves it. A
// program builds one PrintOutput for its lifetime and passes it to every
// library routine; it also keeps the one state the library carries from call
// to call, the start of a file-in-use wait.
//
// Print channel 99 is the file number of every job's output. The library's
// statements are numbered 61000-61999; the caller's handler sees these
// numbers only for failures of SPSPOOL, SPTITLE, SPTOF and the report job,
// which run under it (see print_job.h).
#pragma once

#include "platform/machine.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"

namespace orv {

inline constexpr int kPrintChannel = 99;

// The silent retry window of a file locked by another station. It opens at
// the first failure, lasts FILE_WAIT_SECONDS (seconds since midnight, so a
// window across midnight still lasts its length) and closes when it runs
// out or when a statement completes.
struct FileWaitWindow {
  bool open = false;
  double opened_at = 0;  // seconds since midnight
};

struct PrintOutput {
  PrintOutput(dos::Machine& machine_, FieldIo& io_, dos::Statements& statements_, BlockForm form_)
      : machine(machine_), io(io_), block(io_.block), statements(statements_), form(form_) {}

  dos::Machine& machine;
  FieldIo& io;                  // screen, keys and the program's SHARED_BLOCK
  SharedBlock& block;           // io.block
  dos::Statements& statements;  // the program's statements
  BlockForm form;               // the form of the block the hand-overs carry
  FileWaitWindow wait;
  // Set by SPREADY once it has chosen a destination in this program's run.
  // SCREEN_REPORT speaks of this run's job only then: left over from a job
  // of an earlier program, it would send this one to the screen-report
  // viewer with nothing new to show (and the viewer back to it, and so on).
  bool destination_chosen = false;

  // True when this run's job went to the screen-report file, so the program
  // hands over to the viewer.
  bool to_screen_report() const { return destination_chosen && block.SCREEN_REPORT != 0; }
};

}  // namespace orv
