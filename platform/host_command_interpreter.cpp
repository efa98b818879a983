#include "platform/host_command_interpreter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/host_devices.h"
#include "platform/name_text.h"
#include "platform/paths.h"
#include "platform/screen.h"

extern char** environ;

namespace dos {

namespace fs = std::filesystem;

namespace {

constexpr int kMostNestedBatches = 16;
constexpr int kMostChainedBatches = 1000;  // a batch file that names itself runs this often, not forever

// The DOS messages of the commands.
constexpr const char* kSayBadCommand = "Bad command or file name";
constexpr const char* kSayFileNotFound = "File not found";
constexpr const char* kSayInvalidDirectory = "Invalid directory";
constexpr const char* kSayInvalidDrive = "Invalid drive specification";
constexpr const char* kSayRequiredParameter = "Required parameter missing";
constexpr const char* kSayInvalidParameter = "Invalid parameter";

std::string message_for(const Error& e) {
  switch (e.number()) {
    case kFileNotFound: return kSayFileNotFound;
    case kFileAlreadyExists: return "Duplicate file name or file not found";
    case kPermissionDenied:
    case kPathFileAccessError: return "Access denied";
    case kPathNotFound: return "Path not found";
    case kBadFileName: return "Invalid path or file name";
    default: return "Error " + std::to_string(e.number());
  }
}

bool has_wild_card(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The last part of a DOS path, and everything before it ("C:\DATA\" of
// "C:\DATA\PS*.RND").
std::string_view last_part(std::string_view path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}
std::string_view folder_part(std::string_view path) { return path.substr(0, path.size() - last_part(path).size()); }

bool is_drive(std::string_view word) {
  return word.size() == 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// "CD\DATA" and "CD.." are "CD \DATA" and "CD ..".
void split_glued_command(std::vector<std::string>& words) {
  for (const char* name : {"CHDIR", "CD"}) {
    const std::string first = upper_case(words[0]);
    const size_t n = std::string_view(name).size();
    if (first.size() > n && first.starts_with(name) && (first[n] == '\\' || first[n] == '.')) {
      words.insert(words.begin() + 1, words[0].substr(n));
      words[0] = name;
      return;
    }
  }
}

// %0-%9 replaced by the batch file's words, %% by %.
std::string with_parameters(std::string_view line, const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '%' && i + 1 < line.size()) {
      const char next = line[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (next >= '0' && next <= '9') {
        const size_t n = static_cast<size_t>(next - '0');
        if (n < words.size()) out += words[n];
        ++i;
        continue;
      }
    }
    out += line[i];
  }
  return out;
}

std::vector<std::string> batch_lines(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text = text.substr(0, text.find('\x1a'));  // Ctrl-Z ends a DOS text file
  std::vector<std::string> lines;
  std::istringstream split(text);
  std::string line;
  while (std::getline(split, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Starts argv in folder and waits for it to end. Its output is appended to
// output_path when one is given (its errors dropped, its input input_path or
// nothing); otherwise it has the terminal, which the screen hands over for
// the time it runs. While it runs, the keyboard's interrupt and quit signals
// are its own, not this program's. False when it could not be started.
bool spawn_and_wait(const std::vector<std::string>& argv, const std::string& folder, const std::string& output_path,
                    const std::string& input_path, Screen* screen) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (!input_path.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
  if (!output_path.empty()) {
    if (input_path.empty()) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const bool on_terminal = output_path.empty() && screen != nullptr;
  if (on_terminal) screen->suspend_display();
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  if (rc == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (on_terminal) screen->resume_display();
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

// The name a command word gives a program: "C:\DATA\DEMO.EXE" -> "DEMO".
std::string program_name(std::string_view word) {
  const std::string name = upper_case(last_part(word));
  return name.substr(0, name.find('.'));
}

}  // namespace

// Where the messages and the output of programs go: a host file (a
// redirection, already emptied when it was "> file") or the screen.
struct HostCommandInterpreter::Output {
  std::string host_path;  // "" = the screen
};

HostCommandInterpreter::HostCommandInterpreter(FileTable& files, Screen* screen, const Config& config)
    : files_(files), screen_(screen), config_(config) {}

void HostCommandInterpreter::run(std::string_view command_line) { execute(command_line, Output{}, 0); }


void HostCommandInterpreter::say(const Output& out, std::string_view message) {
  if (!out.host_path.empty()) {
    std::ofstream file(out.host_path, std::ios::binary | std::ios::app);
    file << message << "\r\n";
    if (!file) throw Error(kDiskFull, "writing " + out.host_path);
  } else if (screen_) {
    screen_->print_line(message);
  }
}

void HostCommandInterpreter::execute(std::string_view line, const Output& inherited, int depth) {
  CommandLine parsed = parse_command_line(line);
  if (parsed.words.empty()) return;
  Output out = inherited;
  if (!parsed.output_file.empty()) {
    const HostName target = files_.drives().resolve(parsed.output_file);
    std::ofstream file(target.host_path, std::ios::binary | (parsed.append_output ? std::ios::app : std::ios::trunc));
    if (!file) throw Error(kPathFileAccessError, "cannot write " + target.dos_path);
    out.host_path = target.host_path;
  }
  if (parsed.piped) return say(out, kSayBadCommand);  // pipes are not run
  execute_words(std::move(parsed.words), out, parsed.input_file, depth);
}

void HostCommandInterpreter::execute_words(std::vector<std::string> words, const Output& out,
                                           const std::string& input, int depth) {
  split_glued_command(words);
  const std::string command = upper_case(words[0]);
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (command == "CD" || command == "CHDIR") change_directory(args, out);
  else if (command == "COPY") copy(args, out);
  else if (command == "REN" || command == "RENAME") rename(args, out);
  else if (command == "DEL" || command == "ERASE") erase(args, out);
  else if (command == "ECHO" || command.starts_with("ECHO.")) echo(words, out);
  else if (command == "REM" || command == "PAUSE" || command == "EXIT" || command == "CLS") return;
  else if (command == "CALL" && !args.empty()) execute_words(args, out, input, depth);
  else if (is_drive(command)) change_drive(command[0], out);
  else run_outside(words, out, input, depth);
}

void HostCommandInterpreter::echo(const std::vector<std::string>& words, const Output& out) {
  // "ECHO." is an empty line; ECHO alone, ECHO ON and ECHO OFF show nothing
  // here, since the lines of batch files are not echoed.
  std::string text = words[0].size() > 4 ? words[0].substr(5) : "";
  const std::string first = words.size() > 1 ? upper_case(words[1]) : "";
  if (words[0].size() == 4 && (words.size() == 1 || (words.size() == 2 && (first == "ON" || first == "OFF")))) return;
  for (size_t i = 1; i < words.size(); ++i) text += (text.empty() && i == 1 ? "" : " ") + words[i];
  say(out, text);
}

void HostCommandInterpreter::change_drive(char drive, const Output& out) {
  try {
    files_.drives().change_drive(static_cast<char>(std::toupper(static_cast<unsigned char>(drive))));
  } catch (const Error&) {
    say(out, kSayInvalidDrive);
  }
}

// A program the configuration names, else a batch file, else nothing.
void HostCommandInterpreter::run_outside(const std::vector<std::string>& words, const Output& out,
                                         const std::string& input, int depth) {
  const std::string setting = config_.get("command." + program_name(words[0]));
  if (!setting.empty()) return run_program(setting, words, out, input);
  const std::string batch = batch_file_of(words[0]);
  if (batch.empty()) return say(out, kSayBadCommand);
  run_batch(batch, words, out, depth);
}

void HostCommandInterpreter::change_directory(const std::vector<std::string>& args, const Output& out) {
  Drives& drives = files_.drives();
  if (args.empty()) return say(out, drives.current_directory());
  try {
    if (is_drive(args[0])) return say(out, drives.current_directory(static_cast<char>(std::toupper(args[0][0]))));
    drives.change_directory(args[0]);
  } catch (const Error&) {
    say(out, is_drive(args[0]) ? kSayInvalidDrive : kSayInvalidDirectory);
  }
}

void HostCommandInterpreter::copy(const std::vector<std::string>& given, const Output& out) {
  std::vector<std::string> args;
  for (const auto& a : given) {
    if (!a.starts_with("/")) args.push_back(a);  // /A /B /V /Y change nothing here
  }
  if (args.empty() || args.size() > 2) return say(out, args.empty() ? kSayRequiredParameter : kSayInvalidParameter);
  Drives& drives = files_.drives();
  int copied = 0;
  try {
    const std::vector<HostName> sources = drives.matching(args[0]);
    if (sources.empty()) {
      say(out, std::string(kSayFileNotFound) + " - " + args[0]);
    }
    const std::string target = args.size() == 2 ? args[1] : drives.current_directory();
    const bool pattern = has_wild_card(last_part(target));
    const HostName whole = pattern ? HostName{} : drives.resolve(target);
    const bool into_folder = !pattern && (whole.is_directory || target.ends_with("\\") || is_drive(target));
    for (size_t i = 0; i < sources.size(); ++i) {
      const std::string name(last_part(sources[i].dos_path));
      std::string dos_target;
      if (into_folder) dos_target = whole.dos_path + (whole.dos_path.ends_with("\\") ? "" : "\\") + name;
      else if (pattern) dos_target = std::string(folder_part(target)) + rename_by_pattern(name, last_part(target));
      else dos_target = target;
      const HostName destination = drives.resolve(dos_target);
      std::error_code ec;
      if (destination.exists && fs::equivalent(sources[i].host_path, destination.host_path, ec)) {
        say(out, "File cannot be copied onto itself");
        continue;
      }
      // Several files onto one file are joined, as DOS did.
      const bool join = !into_folder && !pattern && i > 0;
      std::ifstream from(sources[i].host_path, std::ios::binary);
      std::ofstream to(destination.host_path, std::ios::binary | (join ? std::ios::app : std::ios::trunc));
      to << from.rdbuf();
      if (!from || !to) {
        say(out, "Access denied");
        continue;
      }
      ++copied;
    }
  } catch (const Error& e) {
    say(out, message_for(e));
  }
  char line[40];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  say(out, line);
}

void HostCommandInterpreter::rename(const std::vector<std::string>& args, const Output& out) {
  if (args.size() < 2) return say(out, kSayRequiredParameter);
  if (args.size() > 2 || last_part(args[1]).size() != args[1].size()) return say(out, kSayInvalidParameter);
  try {
    const std::vector<HostName> sources = files_.drives().matching(args[0]);
    if (sources.empty()) return say(out, "Duplicate file name or file not found");
    for (const HostName& source : sources) {
      const std::string name(last_part(source.dos_path));
      const std::string folder(folder_part(source.dos_path));
      try {
        files_.rename(source.dos_path, folder + rename_by_pattern(name, args[1]));
      } catch (const Error& e) {
        say(out, message_for(e));
      }
    }
  } catch (const Error& e) {
    say(out, message_for(e));
  }
}

void HostCommandInterpreter::erase(const std::vector<std::string>& args, const Output& out) {
  if (args.empty()) return say(out, kSayRequiredParameter);
  if (args.size() > 1) return say(out, kSayInvalidParameter);
  const std::string_view pattern = last_part(args[0]);
  if (pattern == "*.*" || pattern == "*") {
    // DOS asks first; no one can answer here, so the answer is no.
    return say(out, "All files in directory will be deleted!\r\nAre you sure (Y/N)?N");
  }
  try {
    files_.kill(args[0]);
  } catch (const Error& e) {
    say(out, message_for(e));
  }
}

std::string HostCommandInterpreter::batch_file_of(const std::string& word) const {
  const std::string u = upper_case(word);
  const std::string name(last_part(u));
  if (name.find('.') != std::string::npos && !name.ends_with(".BAT")) return "";
  const std::string dos_path = name.ends_with(".BAT") ? word : word + ".BAT";
  try {
    const HostName found = files_.drives().resolve(dos_path);
    return found.exists && !found.is_directory ? found.dos_path : "";
  } catch (const Error&) {
    return "";
  }
}

void HostCommandInterpreter::run_batch(const std::string& dos_path, const std::vector<std::string>& words,
                                       const Output& out, int depth) {
  if (depth >= kMostNestedBatches) return say(out, "Batch files nested too deeply");
  std::string current = dos_path;
  std::vector<std::string> current_words = words;
  for (int chained = 0; chained < kMostChainedBatches; ++chained) {
    const std::vector<std::string> lines = batch_lines(files_.drives().resolve(current).host_path);
    bool handed_on = false;
    for (const std::string& raw : lines) {
      std::string line = with_parameters(raw, current_words);
      const size_t start = line.find_first_not_of(" \t@");
      if (start == std::string::npos || line[start] == ':') continue;
      line = line.substr(start);
      // A batch file named without CALL takes over: this one ends here.
      const CommandLine parsed = parse_command_line(line);
      const std::string next = parsed.output_file.empty() && !parsed.piped ? chained_batch(parsed.words) : "";
      if (!next.empty()) {
        current = next;
        current_words = parsed.words;
        handed_on = true;
        break;
      }
      execute(line, out, depth + 1);
    }
    if (!handed_on) return;
  }
}

std::string HostCommandInterpreter::chained_batch(const std::vector<std::string>& words) const {
  if (words.empty() || upper_case(words[0]) == "CALL" || config_.has("command." + program_name(words[0]))) return "";
  return batch_file_of(words[0]);
}

std::string HostCommandInterpreter::current_host_folder() const {
  return files_.drives().resolve(files_.drives().current_directory()).host_path;
}

void HostCommandInterpreter::run_program(const std::string& setting, const std::vector<std::string>& words,
                                         const Output& out, const std::string& input) {
  std::vector<std::string> argv;
  for (const std::string& w : split_setting_words(setting)) {
    if (w == "{args}") {
      argv.insert(argv.end(), words.begin() + 1, words.end());
      continue;
    }
    const bool path = w.starts_with("{path:") && w.ends_with("}");
    const bool plain = w.size() == 3 && w[0] == '{' && w[2] == '}' && std::isdigit(static_cast<unsigned char>(w[1]));
    if (!path && !plain) {
      argv.push_back(w);
      continue;
    }
    const size_t n = static_cast<size_t>(std::atoi(w.c_str() + (path ? 6 : 1)));
    const std::string word = n < words.size() ? words[n] : "";
    if (!path) {
      argv.push_back(word);
      continue;
    }
    try {
      argv.push_back(files_.drives().resolve(word).host_path);
    } catch (const Error& e) {
      return say(out, message_for(e));
    }
  }
  if (argv.empty()) return say(out, kSayBadCommand);
  std::string input_path;
  if (!input.empty()) {
    try {
      input_path = files_.drives().resolve(input).host_path;
    } catch (const Error& e) {
      return say(out, message_for(e));
    }
  }
  if (!spawn_and_wait(argv, current_host_folder(), out.host_path, input_path, screen_)) say(out, kSayBadCommand);
}

void HostCommandInterpreter::run_interactive() {
  std::string shell = config_.get("shell.program");
  if (shell.empty()) {
    const char* from_environment = std::getenv("SHELL");
    shell = from_environment && *from_environment ? from_environment : "/bin/sh";
  }
  spawn_and_wait(split_setting_words(shell), current_host_folder(), "", "", screen_);
}

}  // namespace dos
