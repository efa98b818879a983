// The DOS command interpreter, as far as the programs use it (SHELL): the
// commands CD, a drive change ("D:"), COPY, REN and DEL with DOS wild cards,
// ECHO and REM, batch files run line by line with %0-%9, output redirection
// ("> PS.BAT", ">> LOG"), outside programs mapped by the configuration to
// host programs, and the interactive DOS prompt of the shell pop-up.
//
// A command line is never handed to a host shell: it is split into words
// here and each word stays one name or one argument, whatever characters it
// holds. A failing command, as under DOS, reports in its output ("File not
// found", "Bad command or file name") rather than failing the SHELL
// statement; only a redirection that cannot be opened or written (a file open
// at another station: 75, a full disk: 61) throws dos::Error. Batch files
// and CALLs nest at most 16 deep, and one command line runs at most 100,000
// batch lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  // SHELL command_line: runs it and waits until it has ended.
  virtual void run(std::string_view command_line) = 0;
  // SHELL with no command: the user's prompt, until the user leaves it.
  virtual void run_interactive() = 0;
};

// An interpreter that does something first whenever a command line or the
// prompt runs, then runs it as the given one does. The host machine sends
// the printer output held back there, since what runs may read the files.
class BeforeRunCommandInterpreter : public CommandInterpreter {
 public:
  BeforeRunCommandInterpreter(CommandInterpreter& shell, std::function<void()> before_run)
      : shell_(shell), before_run_(std::move(before_run)) {}
  void run(std::string_view command_line) override {
    before_run_();
    shell_.run(command_line);
  }
  void run_interactive() override {
    before_run_();
    shell_.run_interactive();
  }

 private:
  CommandInterpreter& shell_;
  std::function<void()> before_run_;
};

// One command line split as the interpreter reads it: words at blanks and
// tabs (double quotes keep blanks inside a word and are dropped), and the
// redirections "> file", ">> file", "< file" taken out wherever they stand.
struct CommandLine {
  std::vector<std::string> words;
  std::string output_file;  // "" = none
  bool append_output = false;
  std::string input_file;
  bool piped = false;  // a "|" stood in the line (pipes are not run)
};
CommandLine parse_command_line(std::string_view line);

// The interpreter of the tests: records every command line and prompt and
// runs the test's stand-in for them, if any.
class RecordingCommandInterpreter : public CommandInterpreter {
 public:
  void run(std::string_view command_line) override;
  void run_interactive() override;

  const std::vector<std::string>& lines() const { return lines_; }
  int prompts() const { return prompts_; }
  void on_run(std::function<void(std::string_view)> stand_in) { stand_in_ = std::move(stand_in); }

 private:
  std::vector<std::string> lines_;
  int prompts_ = 0;
  std::function<void(std::string_view)> stand_in_;
};

}  // namespace dos
