// The frame of every executable's main() on the host: receiving the
// hand-over from the program before, running the program, and performing the
// hand-over it ends with.
//
// The hand-over travels in a private file (mode 0600, owned by the user,
// never followed through a link) whose path the environment variable
// ORV_HANDOVER names; each hand-over writes a fresh one and the receiving
// program reads and deletes it. It holds the kind and target, the shared
// block's image, the current drive and directories, and the table of open
// files 50-98, whose descriptors (with their locks) survive exec. Only the
// top program ORVANTIS may start without one; any other program started so
// says that it must be started from ORVANTIS and stops. A malformed
// hand-over is reported and stops the program; nothing is guessed from it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host_file_table.h"
#include "platform/program_control.h"

namespace dos {

inline constexpr const char* kHandOverVariable = "ORV_HANDOVER";

// What a program finds at its start.
struct Arrival {
  HandOver::Kind kind = HandOver::Kind::kRun;  // how it was started
  std::string block;                           // the image handed on (CHAIN)
};

// The hand-over file's text, and its reading; parse throws dos::Error(51)
// naming the fault when the text is malformed.
struct HandOverFile {
  HandOver hand_over;
  std::string drives_state;
  std::vector<KeptFile> files;

  std::string format() const;
  static HandOverFile parse(std::string_view text);
};

// The folder of the running executable (where ORVANTIS.CFG and the program
// files live).
std::string program_directory();

// Reads (and deletes) the hand-over named by ORV_HANDOVER: the handed-on
// files join files and the current drive and directories are restored.
// Empty when there is none.
std::optional<Arrival> receive_hand_over(HostFileTable& files);

// Closes every file the next program does not get, writes the hand-over and
// replaces this process with the target (target + ".EXE" in the current
// directory). Returns only when that fails, with the reason.
std::string perform_hand_over(const HandOver& hand_over, HostFileTable& files);

struct ProgramMainOptions {
  std::string program_name;   // "GRAX0702", for messages
  bool top_program = false;   // ORVANTIS: may start without a hand-over
  // Shows a message that must stay on the screen after the program ends
  // (the failure report); by default it goes to the standard error.
  std::function<void(const std::string&)> show;
  // Called just before the process is replaced by the next program (the
  // terminal is given back), and after that failed (it is taken back).
  std::function<void()> before_exec;
  std::function<void()> after_failed_exec;
  // What is wrong with the installation's settings, one line each: when
  // there is anything, it is shown and the program does not run.
  std::string setting_problems;
};

// Runs program and performs its ending: a hand-over (never returns when it
// works), a return (exit status 0), or a failure no handler resolved, whose
// report is shown and gives exit status 1. A start without a hand-over gives
// exit status 2, a malformed hand-over 3, a failed exec 4, settings that are
// not in order (setting_problems) 6.
int program_main(HostFileTable& files, const ProgramMainOptions& options,
                 const std::function<void(const Arrival&)>& program);

}  // namespace dos
