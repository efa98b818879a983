#include "platform/host_devices.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/line_options.h"
#include "platform/name_text.h"

extern char** environ;

namespace dos {

namespace {

using Kind = DeviceSinkSetting::Kind;

constexpr const char* kDeviceNames[] = {"LPT1", "LPT2", "LPT3", "LPT4", "COM1",
                                        "COM2", "COM3", "COM4", "PRN",  "@UPC"};
constexpr int kConnectTimeoutMs = 10000;
constexpr int kWriteTimeoutMs = 30000;  // a sink that takes nothing this long has timed out
constexpr int kEndGraceMs = 2000;       // a program told to end (SIGTERM) gets this long before SIGKILL

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::string host_path(const std::string& path, const std::string& program_dir) {
  return std::filesystem::path(path).is_absolute() ? path : program_dir + "/" + path;
}

[[noreturn]] void fail(int host_errno, Kind kind, const std::string& doing) {
  throw Error(device_error_number(host_errno, kind), doing + ": " + std::strerror(host_errno));
}

// Writes every byte to a descriptor that may take them slowly; a sink that
// takes nothing for timeout_ms has timed out.
void write_all(int fd, std::string_view bytes, int timeout_ms, Kind kind, bool is_socket) {
  while (!bytes.empty()) {
    const ssize_t n = is_socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                : ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) fail(errno, kind, "writing to the device");
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready == 0) throw Error(kDeviceTimeout, "the device took no data");
    if (ready < 0 && errno != EINTR) fail(errno, kind, "waiting for the device");
  }
}

// A sink over one descriptor: files, device files, serial lines, sockets.
class DescriptorSink : public DeviceSink {
 public:
  DescriptorSink(int fd, Kind kind, int write_timeout_ms)
      : fd_(fd), kind_(kind), write_timeout_ms_(write_timeout_ms) {}
  ~DescriptorSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Error(kBadFileNumber, "the device is closed");
    write_all(fd_, bytes, write_timeout_ms_, kind_, kind_ == Kind::kTcp);
  }
  void close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (kind_ == Kind::kTty) ::tcdrain(fd);
    if (::close(fd) != 0 && errno != EINTR) fail(errno, kind_, "closing the device");
  }

 protected:
  int fd_;
  Kind kind_;
  int write_timeout_ms_;
};

// The LF option of a serial line: a line feed follows every carriage return
// (one already there is not doubled, so a CR LF line end stays CR LF). The
// state moves on only once the inner sink took the bytes, so a write tried
// again comes out as the first would have.
class LineFeedSink : public DeviceSink {
 public:
  explicit LineFeedSink(std::unique_ptr<DeviceSink> inner) : inner_(std::move(inner)) {}
  void write(std::string_view bytes) override {
    out_.clear();
    bool after_cr = after_cr_;
    for (const char c : bytes) {
      if (after_cr && c != '\n') out_ += '\n';
      out_ += c;
      after_cr = c == '\r';
    }
    inner_->write(out_);
    after_cr_ = after_cr;
  }
  void flush() override { inner_->flush(); }
  void close() override {
    if (after_cr_) inner_->write("\n");
    after_cr_ = false;
    inner_->close();
  }

 private:
  std::unique_ptr<DeviceSink> inner_;
  bool after_cr_ = false;
  std::string out_;  // reused from write to write
};

// --- files and device files

class FileSink;

}  // namespace

// The one file sink of a machine that holds bytes back, if any. Before
// another file sink takes bytes the one holding writes its own, so that
// channels printing to one file (LPT1 and PRN) reach it in the order printed.
struct HostDevices::HeldOutput {
  FileSink* holder = nullptr;
};

namespace {

constexpr size_t kHoldBytes = 64 * 1024;  // what a file sink gathers before it writes

// A file that receives the raw byte stream. It only records what it is
// sent, so when the bytes land changes nothing a printer does; what it
// changes is that a report line is not one system call of its own (each
// write of a file also updates the file's times). So the sink gathers bytes
// and writes them in one call once kHoldBytes are held, and before anyone
// can look at the file (see HostDevices). A program sink, by contrast,
// writes at once, as device files, serial lines and TCP printers do: the
// program may drive a printer or a drawer that acts on each byte as it
// comes.
//
// A write whose held bytes cannot be written fails before it takes its own;
// the bytes not yet written stay held and go first on the next try.
class FileSink : public DeviceSink {
 public:
  FileSink(int fd, int64_t size, std::shared_ptr<HostDevices::HeldOutput> held)
      : fd_(fd), file_end_(static_cast<uint64_t>(size)), held_(std::move(held)) {
    bytes_.reserve(kHoldBytes);
  }
  ~FileSink() override {
    try {
      flush();
    } catch (const Error&) {
      // Dropped with the channel: the program's error path no longer runs.
    }
    if (held_->holder == this) held_->holder = nullptr;
    if (fd_ >= 0) ::close(fd_);
  }
  // A piece as large as what the sink gathers (a block of a held report)
  // goes to the file from where it stands, not copied first, in writes that
  // end where the file's kHoldBytes do: the held bytes with the piece's head
  // up to the next such boundary in one write, then the piece to each
  // boundary in turn, and the rest held to go with what comes next. The
  // page cache takes 64 KB that fill their own place in it in some three
  // fifths of the time of 64 KB that straddle two. A failure of the held bytes fails
  // the write before it takes its piece; once the piece is being written,
  // a part the file does not take is held as a gathered piece is, and goes
  // first on the next try, which reports the failure.
  void write(std::string_view bytes) override {
    if (bytes.size() < kHoldBytes) return write_joined(bytes, {});
    if (fd_ < 0) throw Error(kBadFileNumber, "the device is closed");
    if (held_->holder != nullptr && held_->holder != this) held_->holder->flush();
    if (failed_) flush();
    if (written_ < bytes_.size()) write_held_with(bytes);
    while (!bytes.empty()) {
      const size_t to_boundary = kHoldBytes - file_end_ % kHoldBytes;
      if (bytes.size() < to_boundary) break;
      const ssize_t n = ::write(fd_, bytes.data(), to_boundary);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        file_end_ += static_cast<uint64_t>(n);
      } else if (n == 0 || errno != EINTR) {
        failed_ = true;
        break;
      }
    }
    bytes_.assign(bytes);
    if (bytes_.empty()) {
      if (held_->holder == this) held_->holder = nullptr;
    } else {
      held_->holder = this;
    }
  }
  // A printed line and its line end go straight onto the held bytes.
  void write_joined(std::string_view text, std::string_view end) override {
    if (fd_ < 0) throw Error(kBadFileNumber, "the device is closed");
    if (held_->holder != nullptr && held_->holder != this) held_->holder->flush();
    if (failed_ || bytes_.size() - written_ >= kHoldBytes) flush();
    bytes_.append(text);
    bytes_.append(end);
    held_->holder = this;
  }
  void flush() override {
    while (written_ < bytes_.size()) {
      const ssize_t n = ::write(fd_, bytes_.data() + written_, bytes_.size() - written_);
      if (n > 0) {
        written_ += static_cast<size_t>(n);
        file_end_ += static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      failed_ = true;
      fail(n < 0 ? errno : ENOSPC, Kind::kFile, "writing to the device");
    }
    bytes_.clear();
    written_ = 0;
    failed_ = false;
    if (held_->holder == this) held_->holder = nullptr;
  }
  void close() override {
    if (fd_ < 0) return;
    flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(errno, Kind::kFile, "closing the device");
  }

 private:
  // The held bytes, and as much of the piece after them as reaches the
  // file's next boundary, in one write; the piece's bytes it takes are
  // taken off it. A failure before any of the piece is written fails the
  // write, the piece not taken.
  void write_held_with(std::string_view& piece) {
    const uint64_t held_end = file_end_ + (bytes_.size() - written_);
    size_t head = std::min(piece.size(), static_cast<size_t>((kHoldBytes - held_end % kHoldBytes) % kHoldBytes));
    while (written_ < bytes_.size()) {
      iovec parts[2] = {{bytes_.data() + written_, bytes_.size() - written_},
                        {const_cast<char*>(piece.data()), head}};
      const ssize_t n = ::writev(fd_, parts, head != 0 ? 2 : 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed_ = true;
        fail(n < 0 ? errno : ENOSPC, Kind::kFile, "writing to the device");
      }
      const auto took = static_cast<size_t>(n);
      file_end_ += took;
      const size_t of_held = std::min(took, bytes_.size() - written_);
      written_ += of_held;
      piece.remove_prefix(took - of_held);
      head -= took - of_held;
    }
    bytes_.clear();
    written_ = 0;
  }

  int fd_;
  uint64_t file_end_;  // where the file ends after what was written (it is opened to append)
  std::shared_ptr<HostDevices::HeldOutput> held_;
  std::string bytes_;   // held bytes; the first written_ of them are in the file
  size_t written_ = 0;
  bool failed_ = false;  // the last write of the held bytes failed
};

std::unique_ptr<DeviceSink> open_file(const DeviceSinkSetting& s, int write_timeout_ms,
                                      const std::shared_ptr<HostDevices::HeldOutput>& held) {
  std::error_code ignored;
  if (s.kind == Kind::kFile) std::filesystem::create_directories(std::filesystem::path(s.path).parent_path(), ignored);
  // A device file is written without blocking, so that a printer that takes
  // nothing runs into the write time-out instead of stopping the program. A
  // file sink is opened without blocking too and must be a regular file: a
  // FIFO with no reader or a device under its name is unavailable (68).
  const int flags = s.kind == Kind::kFile ? O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
                                          : O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(s.path.c_str(), flags, 0644);
  if (fd < 0) fail(errno == EISDIR ? ENODEV : errno, s.kind, "opening " + s.path);
  if (s.kind == Kind::kDeviceFile) return std::make_unique<DescriptorSink>(fd, s.kind, write_timeout_ms);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(kDeviceUnavailable, s.path + " is not a regular file");
  }
  return std::make_unique<FileSink>(fd, static_cast<int64_t>(st.st_size), held);
}

// --- serial lines

speed_t termios_speed(int baud) {
  switch (baud) {
    case 75: return B75;
    case 110: return B110;
    case 150: return B150;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 1800: return B1800;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    default: return B19200;
  }
}

// Waits up to timeout_ms for the modem status line (TIOCM_DSR, _CD, _CTS).
// A line that cannot report its status (a pseudo-terminal) is not waited for.
void wait_for_line(int fd, int line, int timeout_ms, const char* what) {
  if (timeout_ms <= 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    if (::ioctl(fd, TIOCMGET, &status) != 0) return;
    if (status & line) return;
    if (std::chrono::steady_clock::now() >= until) throw Error(kDeviceTimeout, std::string("no ") + what);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void set_modem_lines(int fd, const LineOptions& o) {
  int raise = TIOCM_DTR, lower = 0;
  (o.suppress_rts ? lower : raise) |= TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &raise);  // a line without modem lines ignores both
  if (lower) ::ioctl(fd, TIOCMBIC, &lower);
}

std::unique_ptr<DeviceSink> open_tty(const DeviceSinkSetting& s, const LineOptions& o) {
  const int fd = ::open(s.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail(errno, s.kind, "opening " + s.path);
  auto sink = std::make_unique<DescriptorSink>(fd, s.kind, o.cts_timeout_ms > 0 ? o.cts_timeout_ms : kWriteTimeoutMs);
  termios t{};
  if (::tcgetattr(fd, &t) != 0) fail(errno, s.kind, s.path + " is not a serial line");
  apply_line_options(t, o);
  if (::tcsetattr(fd, TCSANOW, &t) != 0) fail(errno, s.kind, "setting up " + s.path);
  set_modem_lines(fd, o);
  wait_for_line(fd, TIOCM_DSR, o.dsr_timeout_ms, "data-set-ready");
  wait_for_line(fd, TIOCM_CD, o.cd_timeout_ms, "carrier");
  wait_for_line(fd, TIOCM_CTS, o.cts_timeout_ms, "clear-to-send");
  return sink;
}

// --- programs

// Waits up to timeout_ms for the program to end; true when it has (status
// set). Waits on a descriptor of the process, so no time is spent polling.
bool wait_for_end(pid_t pid, int timeout_ms, int& status) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, timeout_ms)) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    if (ready == 0) return false;
  }
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

class ProgramSink : public DeviceSink {
 public:
  ProgramSink(int fd, pid_t pid, std::string name, int timeout_ms)
      : fd_(fd), pid_(pid), name_(std::move(name)), timeout_ms_(timeout_ms) {}
  ~ProgramSink() override {
    if (fd_ >= 0) {
      try {
        close();
      } catch (const Error&) {
        // Dropped on the way out: the program's error path no longer runs.
      }
    }
  }
  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Error(kBadFileNumber, "the device is closed");
    write_all(fd_, bytes, timeout_ms_, Kind::kProgram, false);
  }
  // The program has the write time-out to take the rest and end; one that
  // has not ended by then is told to (SIGTERM, then SIGKILL) and the close
  // is a device fault.
  void close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    if (!wait_for_end(pid_, timeout_ms_, status)) {
      ::kill(pid_, SIGTERM);
      if (!wait_for_end(pid_, kEndGraceMs, status)) {
        ::kill(pid_, SIGKILL);
        wait_for_end(pid_, -1, status);
      }
      throw Error(kDeviceFault, name_ + " did not end");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw Error(kDeviceFault, name_ + " did not take the output");
    }
  }

 private:
  int fd_;
  pid_t pid_;
  std::string name_;
  int timeout_ms_;
};

std::unique_ptr<DeviceSink> open_program(const DeviceSinkSetting& s, int timeout_ms) {
  if (s.argv.empty()) throw Error(kDeviceUnavailable, "no program named");
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early is a device fault, not the end
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) fail(errno, s.kind, "making a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : s.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    fail(rc, s.kind, "starting " + s.argv[0]);
  }
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);  // a program that reads nothing times out
  return std::make_unique<ProgramSink>(pipe_fds[1], pid, s.argv[0], timeout_ms);
}

// --- raw TCP printers

int connect_with_timeout(const addrinfo& a) {
  const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kConnectTimeoutMs);
    int error = 0;
    socklen_t len = sizeof error;
    if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) return fd;
    errno = ready == 0 ? ETIMEDOUT : error;
  }
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return -1;
}

std::unique_ptr<DeviceSink> open_tcp(const DeviceSinkSetting& s, int write_timeout_ms) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(s.host.c_str(), s.port.c_str(), &hints, &found) != 0) {
    throw Error(kDeviceUnavailable, "printer host " + s.host + " not found");
  }
  int fd = -1, last_errno = ECONNREFUSED;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = connect_with_timeout(*a);
    if (fd < 0) last_errno = errno;
  }
  ::freeaddrinfo(found);
  if (fd < 0) fail(last_errno, s.kind, "connecting to " + s.host + ":" + s.port);
  return std::make_unique<DescriptorSink>(fd, s.kind, write_timeout_ms);
}

}  // namespace

void apply_line_options(termios& t, const LineOptions& o) {
  cfmakeraw(&t);
  cfsetispeed(&t, termios_speed(o.baud));
  cfsetospeed(&t, termios_speed(o.baud));
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[o.data_bits - 5] | CREAD;
  if (o.cd_timeout_ms == 0) t.c_cflag |= CLOCAL;
  switch (o.parity) {
    case Parity::kNone: break;
    case Parity::kEven: t.c_cflag |= PARENB; break;
    case Parity::kOdd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::kSpace: t.c_cflag |= PARENB | CMSPAR; break;
    case Parity::kMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
  }
  if (o.stop_half_bits > 2) t.c_cflag |= CSTOPB;
  if (o.parity_check) t.c_iflag |= INPCK;
}

std::vector<std::string> split_setting_words(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, any = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(current);
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) args.push_back(current);
  return args;
}

DeviceSinkSetting parse_device_setting(std::string_view setting, const std::string& program_dir) {
  const std::string text = trimmed(setting);
  const size_t blank = text.find_first_of(" \t");
  const std::string kind = text.substr(0, blank);
  const std::string target = blank == std::string::npos ? "" : trimmed(std::string_view(text).substr(blank));
  if (target.empty()) throw Error(kDeviceUnavailable, "device setting \"" + text + "\" names no target");
  DeviceSinkSetting s;
  if (kind == "file" || kind == "device" || kind == "tty") {
    s.kind = kind == "file" ? Kind::kFile : kind == "device" ? Kind::kDeviceFile : Kind::kTty;
    s.path = host_path(target, program_dir);
  } else if (kind == "program") {
    s.kind = Kind::kProgram;
    s.argv = split_setting_words(target);
  } else if (kind == "tcp") {
    s.kind = Kind::kTcp;
    const size_t colon = target.rfind(':');
    s.host = colon == std::string::npos ? target : target.substr(0, colon);
    s.port = colon == std::string::npos ? "9100" : target.substr(colon + 1);
    if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') s.host = s.host.substr(1, s.host.size() - 2);
  } else {
    throw Error(kDeviceUnavailable, "device setting \"" + text + "\": unknown kind " + kind);
  }
  return s;
}

int device_error_number(int host_errno, Kind kind) {
  switch (host_errno) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EADDRNOTAVAIL:
    case EBUSY: return kDeviceUnavailable;
    case ETIMEDOUT:
    case EAGAIN: return kDeviceTimeout;
    case ENOSPC: return kind == Kind::kFile ? kDiskFull : kOutOfPaper;  // a printer's "no paper"
    case EPIPE:
    case ECONNRESET:
    case EIO: return kDeviceFault;
    case ENOTTY:
    case EINVAL: return kind == Kind::kTty ? kDeviceUnavailable : kDeviceIoError;
    default: return kDeviceIoError;
  }
}

bool is_dos_device(std::string_view name) {
  const std::string u = upper_case(name);
  for (const char* d : kDeviceNames) {
    if (u == d) return true;
  }
  return false;
}

void check_device_options(std::string_view name, std::string_view options) {
  const std::string u = upper_case(name);
  if (u.starts_with("COM")) {
    parse_line_options(options);
    return;
  }
  const std::string o = upper_case(trimmed(options));
  if (!o.empty() && o != "BIN") throw Error(kBadFileName, u + " takes no options \"" + std::string(options) + "\"");
}

HostDevices::HostDevices(const Config& config, std::string program_dir)
    : held_(std::make_shared<HeldOutput>()), program_dir_(std::move(program_dir)) {
  while (program_dir_.size() > 1 && program_dir_.back() == '/') program_dir_.pop_back();
  const std::string output = config.get("device.output");
  output_folder_ = output.empty() ? std::filesystem::path(program_dir_).parent_path().string() + "/output"
                                  : host_path(output, program_dir_);
  for (const char* d : kDeviceNames) {
    if (config.has(std::string("device.") + d)) settings_[d] = config.get(std::string("device.") + d);
  }
  const std::string timeout = config.get("device.timeout");
  if (!timeout.empty()) {
    char* end = nullptr;
    const long seconds = std::strtol(timeout.c_str(), &end, 10);
    if (*end == '\0' && seconds >= 1 && seconds <= 3600) write_timeout_ms_ = static_cast<int>(seconds * 1000);
    else problems_ += "device.timeout: \"" + timeout + "\" is not a number of seconds from 1 to 3600\n";
  }
  for (const auto& [device, setting] : settings_) {
    try {
      parse_device_setting(setting, program_dir_);
    } catch (const Error& e) {
      problems_ += "device." + device + ": " + e.what() + "\n";
    }
  }
}

DeviceSinkSetting HostDevices::setting_of(std::string_view name) const {
  std::string u = upper_case(name);
  if (u == "PRN" && !settings_.count(u)) u = "LPT1";
  const auto it = settings_.find(u);
  if (it != settings_.end()) return parse_device_setting(it->second, program_dir_);
  DeviceSinkSetting s;
  s.kind = Kind::kFile;
  s.path = output_folder_ + "/" + u + ".OUT";
  return s;
}

void HostDevices::flush_held_output() {
  if (held_->holder == nullptr) return;
  try {
    held_->holder->flush();
  } catch (const Error&) {
    // Kept with the bytes for their channel's next PRINT or CLOSE.
  }
}

std::unique_ptr<DeviceSink> HostDevices::open(std::string_view name, std::string_view options) {
  if (!is_dos_device(name)) throw Error(kBadFileName, std::string(name) + " is no device");
  check_device_options(name, options);
  const DeviceSinkSetting s = setting_of(name);
  const bool serial = upper_case(name).starts_with("COM");
  const LineOptions line = serial ? parse_line_options(options) : LineOptions{};
  std::unique_ptr<DeviceSink> sink;
  switch (s.kind) {
    case Kind::kFile:
    case Kind::kDeviceFile: sink = open_file(s, write_timeout_ms_, held_); break;
    case Kind::kTty: sink = open_tty(s, line); break;
    case Kind::kProgram: sink = open_program(s, write_timeout_ms_); break;
    case Kind::kTcp: sink = open_tcp(s, write_timeout_ms_); break;
  }
  if (serial && line.line_feed_after_cr) sink = std::make_unique<LineFeedSink>(std::move(sink));
  return sink;
}

}  // namespace dos
