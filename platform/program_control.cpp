/*
 * Checks the name of the next program and ends the present one by throwing a HandOver with the
 * target and, for a chain, the block. The name passes through checked() before a file is closed or
 * the HandOver is thrown, so a refused name surfaces as an Error with the files still open.
 * run_in_process catches these endings and turns them into an Ending.
 */
#include "platform/program_control.h"

#include <cctype>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/name_text.h"
#include "platform/paths.h"
#include "platform/statement.h"

namespace dos {

ProgramControl::ProgramControl(FileTable& files, std::string version_suffix)
    : files_(files), suffix_(std::move(version_suffix)) {}

bool ProgramControl::is_program_name(std::string_view name) const {
  const std::string n = upper_case(trim_blanks(name));
  if (n == kTopProgram) return true;
  // The length is compared first because substr(4) throws on a name shorter than four characters.
  // With the suffix "0702" a name must have 8.
  if (n.size() != 4 + suffix_.size() || n.substr(4) != upper_case(suffix_)) return false;
  for (int i = 0; i < 4; ++i) {
    if (n[i] < 'A' || n[i] > 'Z') return false;
  }
  return true;
}

std::string ProgramControl::checked(std::string_view name) const {
  if (!is_program_name(name)) throw Error(kBadFileName, "\"" + std::string(name) + "\" is not a program name");
  const std::string n = upper_case(trim_blanks(name));
  const HostName exe = files_.drives().resolve(n + ".EXE");
  if (!exe.exists || exe.is_directory) throw Error(kFileNotFound, "program file not found: " + exe.dos_path);
  return n;
}

void ProgramControl::chain(std::string_view name, std::string block_image) {
  throw HandOver{HandOver::Kind::kChain, checked(name), std::move(block_image)};
}

void ProgramControl::run(std::string_view name) {
  HandOver hand_over{HandOver::Kind::kRun, checked(name), ""};
  try {
    files_.close_all();
  } catch (const Error&) {
    // A device that fails as it closes must not keep the top program from starting.
  }
  throw hand_over;
}

// A plain return leaves kind at kReturned. A ProgramFailure also brings its statement number; a
// bare Error leaves statement at 0.
Ending run_in_process(const std::function<void()>& program) {
  Ending ending;
  try {
    program();
  } catch (const HandOver& hand_over) {
    ending.kind = Ending::Kind::kHandOver;
    ending.hand_over = hand_over;
  } catch (const ProgramFailure& failure) {
    ending.kind = Ending::Kind::kFailed;
    ending.failure = failure.what();
    ending.error_number = failure.error_number();
    ending.statement = failure.statement();
  } catch (const Error& error) {
    ending.kind = Ending::Kind::kFailed;
    ending.failure = error.what();
    ending.error_number = error.number();
  }
  return ending;
}

}  // namespace dos
