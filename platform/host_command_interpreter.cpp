#include "platform/host_command_interpreter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/beneath.h"
#include "platform/dos_error.h"
#include "platform/host_devices.h"
#include "platform/host_file_table.h"
#include "platform/name_text.h"
#include "platform/paths.h"
#include "platform/screen.h"

extern char** environ;

namespace dos {

namespace {

constexpr int kMostNestedBatches = 16;     // batch files and CALLs within one another
constexpr int kMostChainedBatches = 1000;  // a batch file that names itself runs this often, not forever
// The batch lines one command line may run in all: nesting and chaining
// multiply, so without a bound of the whole a few lines could run for days.
constexpr long kMostBatchLines = 100000;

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
    case kDiskFull: return "Insufficient disk space";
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

std::vector<std::string> batch_lines(const HostName& file) {
  std::string text;
  if (!read_beneath(file.root, file.relative, text)) return {};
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

// Passes what a program writes into a pipe on to a device until the
// program closes its end; a device failure is kept for after the program has
// ended (its output is drained meanwhile, so it can end).
void feed_device(int pipe_fd, DeviceSink& device, std::optional<Error>& failure) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    if (failure) continue;
    try {
      device.write(std::string_view(buffer, static_cast<size_t>(n)));
    } catch (const Error& e) {
      failure = e;
    }
  }
}

// Starts argv in folder (a descriptor of it) and waits for it to end. Its
// output goes to output_fd when one is given, or through a pipe to device
// (its errors dropped, its input input_fd or nothing); otherwise it has the
// terminal, which the screen hands over for the time it runs. While it runs,
// the keyboard's interrupt and quit signals are its own, not this program's.
// False when it could not be started; a failing device throws once the
// program has ended.
bool spawn_and_wait(const std::vector<std::string>& argv, int folder_fd, int output_fd, int input_fd,
                    Screen* screen, DeviceSink* device = nullptr,
                    const std::vector<std::string>& added_environment = {}) {
  ScopedDescriptor pipe_in, pipe_out;
  if (device) {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    pipe_in.reset(pipe_fds[0]);
    pipe_out.reset(pipe_fds[1]);
    output_fd = pipe_fds[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addfchdir_np(&actions, folder_fd);
  if (input_fd >= 0) posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
  if (output_fd >= 0) {
    if (input_fd < 0) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const bool on_terminal = output_fd < 0 && screen != nullptr;
  if (on_terminal) screen->suspend_display();
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = 0;
  std::vector<char*> environment;
  for (char** e = environ; *e; ++e) environment.push_back(*e);
  for (const auto& e : added_environment) environment.push_back(const_cast<char*>(e.c_str()));
  environment.push_back(nullptr);
  const int rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environment.data());
  std::optional<Error> device_failure;
  if (rc == 0) {
    if (device) {
      pipe_out.reset();
      feed_device(pipe_in.get(), *device, device_failure);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (on_terminal) screen->resume_display();
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (device_failure) throw *device_failure;
  return rc == 0;
}

// The name a command word gives a program: "C:\DATA\DEMO.EXE" -> "DEMO".
std::string program_name(std::string_view word) {
  const std::string name = upper_case(last_part(word));
  return name.substr(0, name.find('.'));
}

}  // namespace

// Where the messages and the output of programs go: a file held alone for
// the command line (a redirection, already emptied when it was "> file"), a
// device (a redirection to NUL, PRN, LPT1, ...), or the screen.
struct HostCommandInterpreter::Output {
  HostFileTable::HeldFile* file = nullptr;
  DeviceSink* device = nullptr;
  bool redirected() const { return file != nullptr || device != nullptr; }
};

HostCommandInterpreter::HostCommandInterpreter(HostFileTable& files, Screen* screen, const Config& config)
    : files_(files), screen_(screen), config_(config) {}

void HostCommandInterpreter::run(std::string_view command_line) {
  lines_run_ = 0;
  execute(command_line, Output{}, 0);
}

void HostCommandInterpreter::say(const Output& out, std::string_view message) {
  const std::string line = std::string(message) + "\r\n";
  if (out.file) out.file->write(line);
  else if (out.device) out.device->write(line);
  else if (screen_) screen_->print_line(message);
}

void HostCommandInterpreter::execute(std::string_view line, const Output& inherited, int depth) {
  if (lines_run_ > kMostBatchLines) return;
  CommandLine parsed = parse_command_line(line);
  if (parsed.words.empty()) return;
  Output out = inherited;
  std::unique_ptr<HostFileTable::HeldFile> file;
  std::unique_ptr<DeviceSink> device;
  if (!parsed.output_file.empty()) {
    const std::string device_name = dos_device_of(parsed.output_file);
    if (!device_name.empty()) {
      device = files_.open_dos_device(device_name);
      out = Output{nullptr, device.get()};
    } else {
      const HostName target = files_.drives().resolve(parsed.output_file);
      using Hold = HostFileTable::Hold;
      file = files_.hold_alone(target, parsed.append_output ? Hold::kAppend : Hold::kEmpty);
      out = Output{file.get(), nullptr};
    }
  }
  if (parsed.piped) say(out, kSayBadCommand);  // pipes are not run
  else execute_words(std::move(parsed.words), out, parsed.input_file, depth);
  // Every byte of a redirection reaches its file, or the statement fails.
  if (file) file->finish();
  if (device) device->close();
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
  else if (command == "CALL" && !args.empty()) call(words, out, input, depth);
  else if (is_drive(command)) change_drive(command[0], out);
  else run_outside(words, out, input, depth);
}

// CALL runs its command as one more level of nesting; "CALL CALL ... X"
// counts every CALL, so a long line of them ends at the nesting limit
// instead of at the end of the stack.
void HostCommandInterpreter::call(const std::vector<std::string>& words, const Output& out, const std::string& input,
                                  int depth) {
  size_t first = 0;
  while (first + 1 < words.size() && upper_case(words[first]) == "CALL") {
    if (++depth > kMostNestedBatches) return say(out, "Batch files nested too deeply");
    ++first;
  }
  execute_words(std::vector<std::string>(words.begin() + static_cast<long>(first), words.end()), out, input, depth);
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
    const std::string device = dos_device_of(target);
    const bool pattern = device.empty() && has_wild_card(last_part(target));
    const HostName whole = pattern || !device.empty() ? HostName{} : drives.resolve(target);
    const bool into_folder = !pattern && device.empty() &&
                             (whole.is_directory || target.ends_with("\\") || is_drive(target));
    // Several files onto one file (or one device) are joined, as DOS did.
    std::vector<HostName> joined;
    for (const HostName& source : sources) {
      const std::string name(last_part(source.dos_path));
      if (!into_folder && !pattern) {
        joined.push_back(source);
        continue;
      }
      const std::string dos_target = into_folder
          ? whole.dos_path + (whole.dos_path.ends_with("\\") ? "" : "\\") + name
          : std::string(folder_part(target)) + rename_by_pattern(name, last_part(target));
      copied += copy_files({source}, dos_target, out);
    }
    if (!joined.empty()) copied += copy_files(joined, target, out);
  } catch (const Error& e) {
    say(out, message_for(e));
  }
  char line[40];
  std::snprintf(line, sizeof line, "%9d file(s) copied", copied);
  say(out, line);
}

// Copies sources, joined, onto the file or device dos_target and returns how
// many were copied. A file target is replaced only once the whole copy is
// written beside it, so a copy that fails (a full disk, a target open at
// another station) leaves the target as it was and says why.
int HostCommandInterpreter::copy_files(const std::vector<HostName>& sources, const std::string& dos_target,
                                       const Output& out) {
  std::string bytes;
  int count = 0;
  const std::string device = dos_device_of(dos_target);
  const HostName target = device.empty() ? files_.drives().resolve(dos_target) : HostName{};
  struct stat target_st {};
  const bool target_found = target.exists && ::stat(target.host_path.c_str(), &target_st) == 0;
  for (const HostName& source : sources) {
    std::string one;
    if (!read_beneath(source.root, source.relative, one)) {
      say(out, "Access denied");
      continue;
    }
    struct stat source_st {};
    if (target_found && ::stat(source.host_path.c_str(), &source_st) == 0 && source_st.st_dev == target_st.st_dev &&
        source_st.st_ino == target_st.st_ino) {
      say(out, "File cannot be copied onto itself");
      continue;
    }
    bytes += one;
    ++count;
  }
  if (count == 0) return 0;
  try {
    if (!device.empty()) {
      std::unique_ptr<DeviceSink> sink = files_.open_dos_device(device);
      sink->write(bytes);
      sink->close();
      return count;
    }
    replace_file(target, bytes);
  } catch (const Error& e) {
    say(out, message_for(e));
    return 0;
  }
  return count;
}

// Writes bytes as the new content of target: into a new file beside it,
// then put in its place, while the target is held alone.
void HostCommandInterpreter::replace_file(const HostName& target, const std::string& bytes) {
  using Hold = HostFileTable::Hold;
  std::unique_ptr<HostFileTable::HeldFile> held;
  if (target.exists) held = files_.hold_alone(target, Hold::kKeep);
  else if (target.blocked) throw Error(kPathNotFound, "path not found: " + target.dos_path);
  HostName beside = target;
  const size_t slash = target.relative.rfind('/');
  beside.relative = target.relative.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".~COPY" +
                    std::to_string(::getpid()) + ".TMP";
  beside.exists = false;
  beside.dos_path = target.dos_path + " (copy)";
  std::unique_ptr<HostFileTable::HeldFile> copy = files_.hold_alone(beside, Hold::kCreateNew);
  try {
    copy->write(bytes);
    copy->finish();
    if (rename_beneath(target.root, beside.relative, target.relative, !target.exists) != 0)
      throw Error(kPathFileAccessError, "replace " + target.dos_path);
  } catch (const Error&) {
    copy.reset();
    unlink_beneath(beside.root, beside.relative);
    throw;
  }
  if (held) held->finish();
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
    const std::vector<std::string> lines = batch_lines(files_.drives().resolve(current));
    bool handed_on = false;
    for (const std::string& raw : lines) {
      if (lines_run_ > kMostBatchLines) return;
      if (++lines_run_ > kMostBatchLines) return say(out, "Batch file stopped: too many lines run");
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

int HostCommandInterpreter::open_current_folder() const {
  const HostName folder = files_.drives().resolve(files_.drives().current_directory());
  return open_beneath(folder.root, folder.relative, O_PATH | O_DIRECTORY);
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
      // The program gets a host path only to a place inside the drive.
      const HostName name = files_.drives().resolve(word);
      if (name.blocked) throw Error(kPathNotFound, "path not found: " + name.dos_path);
      argv.push_back(name.host_path);
    } catch (const Error& e) {
      return say(out, message_for(e));
    }
  }
  if (argv.empty()) return say(out, kSayBadCommand);
  ScopedDescriptor input_fd;
  if (!input.empty()) {
    try {
      const HostName name = files_.drives().resolve(input);
      input_fd.reset(open_beneath(name.root, name.relative, O_RDONLY | O_NONBLOCK));
      if (input_fd.get() < 0) throw Error(kFileNotFound, "file not found: " + name.dos_path);
      ::fcntl(input_fd.get(), F_SETFL, 0);
    } catch (const Error& e) {
      return say(out, message_for(e));
    }
  }
  ScopedDescriptor folder(open_current_folder());
  if (folder.get() < 0) return say(out, kSayInvalidDirectory);
  if (!spawn_and_wait(argv, folder.get(), out.file ? out.file->descriptor() : -1, input_fd.get(), screen_, out.device))
    say(out, kSayBadCommand);
}

void HostCommandInterpreter::run_interactive() {
  std::string shell = config_.get("shell.program");
  if (shell.empty()) {
    const char* from_environment = std::getenv("SHELL");
    shell = from_environment && *from_environment ? from_environment : "/bin/sh";
  }
  ScopedDescriptor folder(open_current_folder());
  // The pop-up tells the user to type EXIT, as at the DOS prompt, whose
  // commands take any case: bash is given an EXIT command that leaves it
  // (other shells ignore the setting and take their own exit).
  spawn_and_wait(split_setting_words(shell), folder.get(), -1, -1, screen_, nullptr,
                 {"BASH_FUNC_EXIT%%=() { builtin exit \"$@\"; }"});
}

}  // namespace dos
