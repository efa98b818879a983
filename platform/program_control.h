// CHAIN and RUN: how a program ends by starting the next one.
//
// chain(name, block) starts the named program and hands it the shared
// block's image and the files still open (SPCLOSE has left files 50-98);
// run(name) starts a program afresh with every file closed and no block (used
// for the top program ORVANTIS). Both check the name first: a program name is
// its four-letter code followed by the installation's version suffix, or the
// plain name ORVANTIS; anything else is refused with 64 (bad file name), and
// a program whose name + ".EXE" is not in the current directory fails with 53
// at the calling statement. Otherwise they throw HandOver, which unwinds to
// the program's main: on the host, main writes the hand-over and replaces the
// process with the target (platform/program_main.h); in tests,
// run_in_process returns it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dos {

class FileTable;

struct HandOver {
  enum class Kind { kChain, kRun };
  Kind kind = Kind::kChain;
  std::string target;  // upper case: "GRAX0702", "ORVANTIS"
  std::string block;   // the shared block's image, byte for byte (empty for RUN)
};

class ProgramControl {
 public:
  static constexpr std::string_view kTopProgram = "ORVANTIS";

  explicit ProgramControl(FileTable& files, std::string version_suffix = "0702");

  // The suffix that program names carry (the shared block's VERSION_SUFFIX).
  void set_version_suffix(std::string suffix) { suffix_ = std::move(suffix); }
  const std::string& version_suffix() const { return suffix_; }

  // True when name is a program this machine may start: a four-letter code
  // plus the version suffix, or ORVANTIS (blanks around it and case aside).
  bool is_program_name(std::string_view name) const;

  [[noreturn]] void chain(std::string_view name, std::string block_image);
  [[noreturn]] void run(std::string_view name);

 private:
  std::string checked(std::string_view name) const;

  FileTable& files_;
  std::string suffix_;
};

// How a program run in-process ended.
struct Ending {
  enum class Kind { kHandOver, kReturned, kFailed };
  Kind kind = Kind::kReturned;
  HandOver hand_over;   // kHandOver
  std::string failure;  // kFailed: the report of the failure that ended it
  int error_number = 0;
  int statement = 0;
};

// The harness of tests: runs program to its end and returns the hand-over it
// ended with (or its failure); the files it left open stay open in its table.
Ending run_in_process(const std::function<void()>& program);

}  // namespace dos
