/*
 * Starts a program with what the one before it left, and replaces the process with the next
 * program when it ends by throwing a HandOver. On the way in, receive_hand_over parses the whole
 * text before it changes the file table or the drives. On the way out, perform_hand_over closes
 * what is not handed on, collects the kept files, writes the text and calls execv. The text that
 * format writes is read back by parse through Reader, so lines and fields must keep the same order
 * in both. program_main turns failures into a message and an exit status.
 */
#include "platform/program_main.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dos_error.h"
#include "platform/host_errors.h"
#include "platform/statement.h"

namespace dos {

namespace {

// Compared as a whole line, so a text with any other first line is refused; format and parse share
// this constant.
constexpr std::string_view kMagic = "ORVANTIS HAND-OVER 1";
// These bounds choose the files kept for a chain and are also the range parse accepts, so the
// sending and receiving programs must agree on them.
constexpr int kFirstKept = 50;
constexpr int kLastKept = 98;
// Far more than the block, its texts and a line for every file handed on.
constexpr size_t kMostHandOverBytes = 1 << 20;

[[noreturn]] void malformed(const std::string& what) {
  throw Error(kInternalError, "malformed hand-over: " + what);
}

// Reads the hand-over text piece by piece; every fault is malformed().
class Reader {
 public:
  // Only a view is held: the text must outlive the Reader.
  explicit Reader(std::string_view text) : text_(text) {}

  std::string line() {
    const size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) malformed("missing line end");
    std::string out(text_.substr(at_, end - at_));
    at_ = end + 1;
    return out;
  }
  // A line "key <fields...>": the fields after the key.
  std::vector<long long> numbers(const std::string& key, size_t count) {
    // The line is kept in a local because p points into it until the last check. For "drives 5x"
    // strtoll skips the blank and yields 5, then p rests on 'x' and the line is refused.
    const std::string l = line();
    if (l.rfind(key + " ", 0) != 0) malformed("expected " + key);
    std::vector<long long> out;
    const char* p = l.c_str() + key.size();
    for (size_t i = 0; i < count; ++i) {
      char* end = nullptr;
      // strtoll reports overflow only through errno, which it never clears itself.
      errno = 0;
      const long long v = std::strtoll(p, &end, 10);
      if (end == p || errno != 0) malformed("bad number in " + key);
      out.push_back(v);
      p = end;
    }
    if (*p != '\0') malformed("extra text in " + key);
    return out;
  }
  std::string bytes(long long count) {
    // The comparison is >= because a line end must follow the data: with "ab\n" left, a count of 2
    // passes and 3 is refused. at_ never exceeds the text's size, so the subtraction cannot wrap.
    if (count < 0 || static_cast<size_t>(count) >= text_.size() - at_) malformed("short data");
    std::string out(text_.substr(at_, static_cast<size_t>(count)));
    at_ += static_cast<size_t>(count);
    if (text_[at_++] != '\n') malformed("data without its line end");
    return out;
  }
  bool at_end() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

void check_range(long long value, long long low, long long high, const char* what) {
  if (value < low || value > high) malformed(std::string(what) + " out of range");
}

std::string hand_over_folder() {
  // An unset, empty or relative value is passed over and the next choice is tried.
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* dir = getenv(variable);
    if (dir != nullptr && *dir == '/') return dir;
  }
  return "/tmp";
}

// Writes text to a fresh private file and returns its path.
std::string write_private_file(const std::string& text) {
  // mkstemp replaces the six X in place, so path holds the real name afterwards, and it creates
  // the file readable and writable by its owner only.
  std::string path = hand_over_folder() + "/orv-handover-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) throw_host_error(errno, "hand-over file");
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
  // simply repeated.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close and unlink may change errno.
      const int e = errno;
      ::close(fd);
      unlink(path.c_str());
      throw_host_error(e, "hand-over file");
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

// found tells a missing file, which is no error here, from one that was read; every refusal throws
// instead.
std::string read_private_file(const std::string& path, bool* found) {
  *found = false;
  // Without blocking: a FIFO under the name must not stop the start.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return "";
  if (fd < 0) throw Error(kInternalError, "cannot read the hand-over " + path + ": " + std::strerror(errno));
  struct stat st {};
  // The checks use the open descriptor, so they concern the very file that is read, whatever
  // happens to its name meanwhile. Any permission bit for group or others refuses it: 0600 & 077
  // is 0, but 0640 & 077 is 040.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    throw Error(kInternalError, "the hand-over " + path + " is not a private file of this user");
  }
  // The variable may name a file of the user's own that is no hand-over (a
  // name left from another session, a mistake): it is refused and left as
  // it is; only a hand-over is deleted once read.
  if (static_cast<size_t>(st.st_size) > kMostHandOverBytes) {
    ::close(fd);
    throw Error(kInternalError, "the hand-over " + path + " is too long to be one");
  }
  std::string text;
  char buffer[65536];
  ssize_t n;
  while (text.size() <= kMostHandOverBytes && (n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  // Checked again after reading because the file can have grown since fstat; the loop stops at
  // most one buffer past the limit.
  if (text.size() > kMostHandOverBytes) throw Error(kInternalError, "the hand-over " + path + " is too long to be one");
  if (!text.starts_with(std::string(kMagic) + "\n")) malformed("not a hand-over");
  unlink(path.c_str());
  *found = true;
  return text;
}

void close_quietly(HostFileTable& files, int number) {
  try {
    files.close(number);
  } catch (const Error&) {
    // A device failing as the program leaves cannot stop the hand-over.
  }
}

void show_on_standard_error(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace

// The block, the drive state and each DOS name are preceded by their byte count, so they may
// contain line ends or zero bytes. The target has no count and ends at its line end.
std::string HandOverFile::format() const {
  std::string out(kMagic);
  out += "\nkind ";
  out += hand_over.kind == HandOver::Kind::kChain ? "chain" : "run";
  out += "\ntarget " + hand_over.target + "\n";
  out += "block " + std::to_string(hand_over.block.size()) + "\n" + hand_over.block + "\n";
  out += "drives " + std::to_string(drives_state.size()) + "\n" + drives_state + "\n";
  for (const KeptFile& f : files) {
    // Ten numbers, in the order parse indexes them as v[0] to v[9]. The sixth joins two flags:
    // locked gives 1, alone gives 2, both give 3. The tenth is the length of the name on the next
    // line, 14 for DATA\OTHER.RND.
    out += "file " + std::to_string(f.number) + " " + std::to_string(f.descriptor) + " " +
           std::to_string(static_cast<int>(f.mode)) + " " + std::to_string(f.record_length) + " " +
           std::to_string(f.position) + " " + std::to_string((f.locked ? 1 : 0) | (f.alone ? 2 : 0)) + " " + std::to_string(f.column) + " " +
           std::to_string(f.width) + " " + std::to_string(f.presence_map) + " " + std::to_string(f.dos_name.size()) + "\n" + f.dos_name + "\n";
  }
  return out + "end\n";
}

HandOverFile HandOverFile::parse(std::string_view text) {
  Reader in(text);
  HandOverFile f;
  if (in.line() != kMagic) malformed("not a hand-over");
  const std::string kind = in.line();
  if (kind == "kind chain") {
    f.hand_over.kind = HandOver::Kind::kChain;
  } else if (kind == "kind run") {
    f.hand_over.kind = HandOver::Kind::kRun;
  } else {
    malformed("unknown kind");
  }
  const std::string target = in.line();
  if (target.rfind("target ", 0) != 0) malformed("expected target");
  f.hand_over.target = target.substr(7);
  // The inner call reads the count line first, then bytes takes that many bytes: "block 5" is
  // followed by five bytes and a line end.
  f.hand_over.block = in.bytes(in.numbers("block", 1)[0]);
  f.drives_state = in.bytes(in.numbers("drives", 1)[0]);
  // Each round takes one file line and its name. A text without "end" cannot loop for ever,
  // because line() throws once no line end is left.
  for (;;) {
    const std::string next = in.line();
    if (next == "end") break;
    // Reader needs a line end, which line() has removed, and the string must be a named one since
    // Reader only views it. The name's bytes still come from in, not from fields.
    const std::string file_line = next + "\n";
    Reader fields(file_line);
    const std::vector<long long> v = fields.numbers("file", 10);
    // The ranges are checked before the casts below, so narrowing to int or FileMode loses
    // nothing. Descriptors start at 3 to keep clear of standard input, output and error. v[9]
    // needs no check here: bytes() refuses a bad count.
    check_range(v[0], kFirstKept, kLastKept, "file number");
    check_range(v[1], 3, INT_MAX, "descriptor");
    check_range(v[2], 0, static_cast<int>(FileMode::kAppend), "mode");
    check_range(v[3], 1, 32767, "record length");
    check_range(v[4], 0, LLONG_MAX, "position");
    check_range(v[5], 0, 3, "lock mark");  // 1 locked, 2 held alone
    check_range(v[6], 1, INT_MAX, "column");
    check_range(v[7], 1, 255, "width");
    check_range(v[8], -1, INT_MAX, "lock presence map");
    KeptFile k;
    k.number = static_cast<int>(v[0]);
    k.descriptor = static_cast<int>(v[1]);
    k.mode = static_cast<FileMode>(v[2]);
    k.record_length = static_cast<int>(v[3]);
    k.position = v[4];
    k.locked = (v[5] & 1) != 0;
    k.alone = (v[5] & 2) != 0;
    k.column = static_cast<int>(v[6]);
    k.width = static_cast<int>(v[7]);
    k.presence_map = static_cast<int>(v[8]);
    k.dos_name = in.bytes(v[9]);
    f.files.push_back(k);
  }
  if (!in.at_end()) malformed("text after the end");
  return f;
}

std::string program_directory() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the current directory stands in.
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

std::optional<Arrival> receive_hand_over(HostFileTable& files) {
  const char* variable = getenv(kHandOverVariable);
  if (variable == nullptr || *variable == '\0') return std::nullopt;
  // Copied before unsetenv, which may invalidate the pointer from getenv. The variable is removed
  // so that processes started later do not inherit it.
  const std::string path = variable;
  unsetenv(kHandOverVariable);
  bool found = false;
  const std::string text = read_private_file(path, &found);
  // A name whose file is gone counts as no hand-over, not as a malformed one.
  if (!found) return std::nullopt;
  const HandOverFile f = HandOverFile::parse(text);
  files.adopt(f.files);
  files.drives().restore_state(f.drives_state);
  return Arrival{f.hand_over.kind, f.hand_over.block};
}

std::string perform_hand_over(const HandOver& hand_over, HostFileTable& files) {
  try {
    const HostName exe = files.drives().resolve(hand_over.target + ".EXE");
    // Tested before any file is closed, so a missing program leaves the file table as it was.
    if (!exe.exists) return "program file not found: " + exe.dos_path;
    HandOverFile f{hand_over, files.drives().state(), {}};
    for (int number = FileTable::kFirst; number <= FileTable::kLast; ++number) {
      // Only a chain keeps files, and only numbers 50 to 98; a run closes the whole range.
      const bool kept = hand_over.kind == HandOver::Kind::kChain && number >= kFirstKept && number <= kLastKept;
      if (!kept) close_quietly(files, number);
    }
    f.files = files.keep_across_exec(kFirstKept, kLastKept);
    const std::string path = write_private_file(f.format());
    // Must precede execv, which passes on the environment as it stands at the call.
    setenv(kHandOverVariable, path.c_str(), 1);
    std::string name = hand_over.target;
    char* argv[] = {name.data(), nullptr};
    execv(exe.host_path.c_str(), argv);
    // Reached only when execv failed, as it does not return otherwise. The file and the variable
    // are then taken back, with errno saved before those calls can change it.
    const int e = errno;
    unlink(path.c_str());
    unsetenv(kHandOverVariable);
    return "cannot start " + exe.dos_path + ": " + std::strerror(e);
  } catch (const Error& e) {
    return e.what();
  }
}

int program_main(HostFileTable& files, const ProgramMainOptions& options,
                 const std::function<void(const Arrival&)>& program) {
  const auto show = options.show ? options.show : show_on_standard_error;
  std::optional<Arrival> arrival;
  try {
    // Comes before the settings check, so a hand-over is read and deleted even when the settings
    // then stop the program.
    arrival = receive_hand_over(files);
  } catch (const Error& e) {
    show(options.program_name + " cannot start: " + e.what());
    return 3;
  }
  if (!options.setting_problems.empty()) {
    show(options.program_name + " cannot start: the settings in ORVANTIS.CFG are not in order:\n" +
         options.setting_problems);
    return 6;
  }
  if (!arrival) {
    if (!options.top_program) {
      show(options.program_name + " must be started from ORVANTIS: no hand-over from another program was found.");
      return 2;
    }
    // The top program started on its own gets kind kRun and an empty block.
    arrival = Arrival{};
  }
  try {
    program(*arrival);
    // By the time a handler below runs, the program's own locals have been destroyed; execv itself
    // would run no destructors.
    return 0;
  } catch (const HandOver& hand_over) {
    if (options.before_exec) options.before_exec();
    const std::string why = perform_hand_over(hand_over, files);
    // Called before show, so the message appears after the terminal is taken back.
    if (options.after_failed_exec) options.after_failed_exec();
    show(options.program_name + " cannot hand over to " + hand_over.target + ": " + why);
    return 4;
  } catch (const ProgramFailure& failure) {
    show(options.program_name + " ended: " + failure.what());
  } catch (const Error& error) {
    show(options.program_name + " ended: " + error.what());
  } catch (const std::exception& e) {
    show(options.program_name + " ended by an unexpected failure: " + e.what());
  }
  return 1;
}

}  // namespace dos
