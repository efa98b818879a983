// The command interpreter on the host. The DOS commands work on the file
// table's drives and current directory, through its delete and rename, so
// they keep DOS file sharing (a file another station has open is not
// deleted). Outside programs are started only when the configuration names
// them, as an argument vector:
//
//   command.PKUNZIP = unzip -o -qq {path:2} -d {path:3}
//   command.DROVAL  = /opt/faxond/droval
//   shell.program   = /bin/bash        (the DOS prompt; default $SHELL, /bin/sh)
//
// In a command setting {N} stands for the Nth word after the command as
// typed, {path:N} for the host path of that word as a DOS path, {args} for
// all the words; nothing else of the command line reaches the program. The
// program runs in the host folder of the current directory. Its output goes
// where the command line redirects it; without a redirection it gets the
// terminal, handed over by the screen for the time it runs (as does the
// prompt). The messages of the DOS commands go to the redirection file, or
// else onto the screen.
//
// Every file is reached beneath its drive's folder (platform/beneath.h). A
// redirection to a file, and the target of a COPY, are held alone under the
// file table's sharing for as long as they are written (HostFileTable::
// hold_alone), so a file that any station has open is refused ("Access
// denied", or dos::Error 75 for a redirection) and nothing is written; a
// redirection to a DOS device name goes to that device. A write that fails
// (a full disk: 61) fails the SHELL statement for a redirection, and a COPY,
// written beside its target first, leaves the target as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/config.h"

namespace dos {

class DeviceSink;
class HostFileTable;
class Screen;
struct HostName;

class HostCommandInterpreter : public CommandInterpreter {
 public:
  // screen may be nullptr (then messages without a redirection are dropped).
  HostCommandInterpreter(HostFileTable& files, Screen* screen, const Config& config);

  void run(std::string_view command_line) override;
  void run_interactive() override;

 private:
  struct Output;
  // Runs one line; its redirection, if any, replaces the inherited one.
  void execute(std::string_view line, const Output& inherited, int depth);
  void execute_words(std::vector<std::string> words, const Output& out, const std::string& input, int depth);
  void echo(const std::vector<std::string>& words, const Output& out);
  void change_drive(char drive, const Output& out);
  void run_outside(const std::vector<std::string>& words, const Output& out, const std::string& input, int depth);
  void change_directory(const std::vector<std::string>& args, const Output& out);
  void call(const std::vector<std::string>& words, const Output& out, const std::string& input, int depth);
  void copy(const std::vector<std::string>& args, const Output& out);
  int copy_files(const std::vector<HostName>& sources, const std::string& dos_target, const Output& out);
  void replace_file(const HostName& target, const std::string& bytes);
  void rename(const std::vector<std::string>& args, const Output& out);
  void erase(const std::vector<std::string>& args, const Output& out);
  void run_batch(const std::string& dos_path, const std::vector<std::string>& words, const Output& out, int depth);
  void run_program(const std::string& setting, const std::vector<std::string>& words, const Output& out,
                   const std::string& input);
  // The batch file that a batch line hands control to ("" for none).
  std::string chained_batch(const std::vector<std::string>& words) const;
  // The batch file a command word names, "" when there is none.
  std::string batch_file_of(const std::string& word) const;
  void say(const Output& out, std::string_view message);
  // The current directory, opened beneath its drive's folder (-1 on failure).
  int open_current_folder() const;

  HostFileTable& files_;
  Screen* screen_;
  Config config_;
  long lines_run_ = 0;  // batch lines run by the current command line
};

}  // namespace dos
