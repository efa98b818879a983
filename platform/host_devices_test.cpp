#include "platform/host_devices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/command_interpreter.h"
#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/host_file_table.h"
#include "platform/keyboard.h"
#include "platform/line_options.h"
#include "platform/program_control.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

// Every byte value, and line ends of both kinds.
std::string all_bytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s + "\r\n\r\n";
}

int error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// A program folder with an ORVANTIS.CFG of the given text.
class HostDevicesTest : public ::testing::Test {
 protected:
  HostDevices devices(const std::string& config_text) {
    return HostDevices(Config::parse(config_text), folder_ / "suite");
  }
  void send(HostDevices& d, const std::string& name, const std::string& options, const std::string& bytes) {
    auto sink = d.open(name, options);
    const size_t half = bytes.size() / 2;  // two writes: nothing is lost between them
    sink->write(bytes.substr(0, half));
    sink->write(bytes.substr(half));
    sink->close();
  }
  TempFolder folder_;
};

TEST_F(HostDevicesTest, DefaultFileInTheOutputFolderBesideTheProgramDirectory) {
  HostDevices d = devices("");
  send(d, "LPT2", "", all_bytes());
  send(d, "lpt2", "", "more");
  EXPECT_EQ(folder_.read("output/LPT2.OUT"), all_bytes() + "more");
  send(d, "PRN", "", "prn");
  EXPECT_EQ(folder_.read("output/LPT1.OUT"), "prn");
  send(d, "@UPC", "", "DOpen(CASHDWR,1,0)");
  EXPECT_EQ(folder_.read("output/@UPC.OUT"), "DOpen(CASHDWR,1,0)");
}

TEST_F(HostDevicesTest, ConfiguredFileAndOutputFolder) {
  HostDevices d = devices("device.output = printed\ndevice.COM1 = file com1.bin\n");
  send(d, "COM1", "9600,N,8,1,BIN", all_bytes());
  send(d, "LPT1", "", "x");
  EXPECT_EQ(folder_.read("suite/com1.bin"), all_bytes());
  EXPECT_EQ(folder_.read("suite/printed/LPT1.OUT"), "x");
}

TEST_F(HostDevicesTest, ProgramReadsTheBytesOnItsStandardInput) {
  HostDevices d = devices("device.LPT1 = program tee \"" + (folder_ / "piped out") + "\"\n");
  send(d, "LPT1", "", all_bytes());
  EXPECT_EQ(folder_.read("piped out"), all_bytes());
}

TEST_F(HostDevicesTest, ProgramThatFailsIsADeviceFaultAndAMissingOneUnavailable) {
  HostDevices failing = devices("device.LPT1 = program false\n");
  auto sink = failing.open("LPT1", "");
  EXPECT_EQ(error_of([&] { sink->close(); }), kDeviceFault);
  HostDevices missing = devices("device.LPT1 = program /nonexistent/lp -o raw\n");
  EXPECT_EQ(error_of([&] { missing.open("LPT1", ""); }), kDeviceUnavailable);
}

// CLOSE of a program sink waits no longer than the time-out: a program that
// has not ended by then is ended and the close is a device fault.
TEST_F(HostDevicesTest, AProgramThatNeverEndsIsEndedAtCloseAfterTheTimeOut) {
  HostDevices d = devices("device.timeout = 1\ndevice.LPT1 = program sleep 3\n");
  auto sink = d.open("LPT1", "");
  sink->write("a few bytes the pipe holds");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([&] { sink->close(); }), kDeviceFault);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(devices("device.timeout = soon\ndevice.COM1 = sideways x\n").problems(),
            "device.timeout: \"soon\" is not a number of seconds from 1 to 3600\n"
            "device.COM1: device setting \"sideways x\": unknown kind sideways (error 68)\n");
}

// A file sink is a regular file: a FIFO with no reader, or a directory, is
// no printer file and is refused at once instead of stopping the program.
TEST_F(HostDevicesTest, AFileSinkThatIsNoRegularFileIsUnavailable) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  folder_.write("folder/.keep", "");
  HostDevices d = devices("device.LPT1 = file " + (folder_ / "fifo") + "\ndevice.LPT2 = file " + (folder_ / "folder") + "\n");
  EXPECT_EQ(error_of([&] { d.open("LPT1", ""); }), kDeviceUnavailable);
  EXPECT_EQ(error_of([&] { d.open("LPT2", ""); }), kDeviceUnavailable);
}

// A TCP listener on the loopback that collects what one client sends.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 1);
  }
  ~Listener() { ::close(fd_); }
  int port() const { return port_; }
  std::thread collect(std::string& into) {
    return std::thread([this, &into] {
      const int c = ::accept(fd_, nullptr, nullptr);
      char buffer[512];
      ssize_t n;
      while ((n = ::read(c, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(n));
      ::close(c);
    });
  }

 private:
  int fd_;
  int port_ = 0;
};

TEST_F(HostDevicesTest, RawTcpPrinterGetsTheBytes) {
  Listener printer;
  std::string received;
  std::thread t = printer.collect(received);
  HostDevices d = devices("device.LPT3 = tcp 127.0.0.1:" + std::to_string(printer.port()) + "\n");
  send(d, "LPT3", "", all_bytes());
  t.join();
  EXPECT_EQ(received, all_bytes());
}

TEST_F(HostDevicesTest, TcpPrinterNotListeningIsUnavailable) {
  int port = 0;
  {
    Listener gone;
    port = gone.port();
  }
  HostDevices d = devices("device.LPT3 = tcp 127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(error_of([&] { d.open("LPT3", ""); }), kDeviceUnavailable);
}

// A pseudo-terminal pair standing in for a serial line.
class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    slave_path_ = ::ptsname(master_);
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY);  // keeps the line up between opens
  }
  ~Pty() {
    ::close(slave_);
    ::close(master_);
  }
  const std::string& slave_path() const { return slave_path_; }
  termios line() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  // What came through the line, once count bytes are there (or after 2 s).
  std::string read(size_t count) {
    std::string out;
    char buffer[512];
    pollfd p{master_, POLLIN, 0};
    while (out.size() < count && ::poll(&p, 1, 2000) > 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string slave_path_;
};

TEST(SerialLine, TermiosHoldsSpeedParityDataAndStopBits) {
  struct Case {
    const char* options;
    speed_t speed;
    tcflag_t size, parity;
    bool two_stop_bits;
  };
  const Case cases[] = {
      {"9600,N,8,1,ASC,LF", B9600, CS8, 0, false},
      {"4800,O,7,2,RS,DS,CD", B4800, CS7, PARENB | PARODD, true},
      {"1200,E,7,1", B1200, CS7, PARENB, false},
      {"300,S,6,1.5", B300, CS6, PARENB | CMSPAR, true},
      {"19200,M,5,2", B19200, CS5, PARENB | CMSPAR | PARODD, true},
  };
  for (const auto& c : cases) {
    termios t{};
    t.c_cflag = PARENB | PARODD | CSTOPB | CS8;  // whatever the line had before
    t.c_oflag = OPOST;
    apply_line_options(t, parse_line_options(c.options));
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.options;
    EXPECT_EQ(cfgetispeed(&t), c.speed) << c.options;
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.options;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.options;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop_bits) << c.options;
    EXPECT_TRUE(t.c_cflag & CLOCAL) << c.options;
    EXPECT_FALSE(t.c_oflag & OPOST) << c.options;
  }
}

// A pseudo-terminal keeps the speed and stop bits it is given (it always
// reports 8 data bits and no parity, whatever it was told).
TEST_F(HostDevicesTest, SerialLineGetsTheOptionsAndTheBytesUnchanged) {
  Pty pty;
  HostDevices d = devices("device.COM2 = tty " + pty.slave_path() + "\n");
  auto sink = d.open("COM2", "4800,O,7,2,RS,DS,CD");
  const termios t = pty.line();
  EXPECT_EQ(cfgetospeed(&t), B4800);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_oflag & OPOST);
  sink->write(all_bytes());
  EXPECT_EQ(pty.read(all_bytes().size()), all_bytes());
  sink->close();

  auto second = d.open("COM2", "9600,N,8,1,BIN");
  const termios u = pty.line();
  EXPECT_EQ(cfgetospeed(&u), B9600);
  EXPECT_FALSE(u.c_cflag & CSTOPB);
  second->close();
}

TEST_F(HostDevicesTest, LineFeedOptionPutsALineFeedAfterEveryCarriageReturnOnce) {
  Pty pty;
  HostDevices d = devices("device.COM1 = tty " + pty.slave_path() + "\n");
  auto sink = d.open("COM1", "9600,N,8,1,ASC,LF");
  sink->write("A\rB\r\nC\r");
  sink->write("\nD\r");
  sink->close();
  EXPECT_EQ(pty.read(12), "A\r\nB\r\nC\r\nD\r\n");
}

TEST_F(HostDevicesTest, BadOptionsAndBadSettings) {
  HostDevices d = devices("device.COM3 = carrier pigeon\ndevice.COM4 = tty " + (folder_ / "not-a-tty") + "\n");
  folder_.write("not-a-tty", "");
  EXPECT_EQ(error_of([&] { d.open("COM1", "9600,N,8,1,XYZ"); }), kBadFileName);
  EXPECT_EQ(error_of([&] { d.open("LPT1", "9600"); }), kBadFileName);
  EXPECT_EQ(error_of([&] { d.open("LPT5", ""); }), kBadFileName);
  EXPECT_EQ(error_of([&] { d.open("COM3", "9600,N,8,1"); }), kDeviceUnavailable);
  EXPECT_EQ(error_of([&] { d.open("COM4", "9600,N,8,1"); }), kDeviceUnavailable);
  EXPECT_FALSE(folder_.exists("output/COM1.OUT"));
}

TEST(DeviceSetting, KindsAndArguments) {
  const auto p = parse_device_setting("program lp -d \"Front desk\" -o raw", "/prog");
  EXPECT_EQ(p.argv, (std::vector<std::string>{"lp", "-d", "Front desk", "-o", "raw"}));
  const auto t = parse_device_setting("tcp printer.local", "/prog");
  EXPECT_EQ(t.host, "printer.local");
  EXPECT_EQ(t.port, "9100");
  EXPECT_EQ(parse_device_setting("device /dev/usb/lp0", "/prog").path, "/dev/usb/lp0");
  EXPECT_EQ(parse_device_setting("file out/lpt1", "/prog").path, "/prog/out/lpt1");
  EXPECT_EQ(error_of([] { parse_device_setting("tty", "/prog"); }), kDeviceUnavailable);
}

TEST(FakeDevices, KeepsTheBytesAndFailsAsToldOnceOrNTimes) {
  FakeDevices d;
  d.fail_opens("COM1", kDeviceTimeout, 2);
  EXPECT_EQ(error_of([&] { d.open("COM1", "9600,N,8,1,BIN"); }), kDeviceTimeout);
  EXPECT_EQ(error_of([&] { d.open("COM1", "9600,N,8,1,BIN"); }), kDeviceTimeout);
  auto sink = d.open("com1", "9600,N,8,1,BIN");
  EXPECT_EQ(d.open_count("COM1"), 1);
  d.fail_writes("COM1", kOutOfPaper);
  EXPECT_EQ(error_of([&] { sink->write("lost"); }), kOutOfPaper);
  sink->write("\x07\x07");
  sink->close();
  EXPECT_EQ(d.open_count("COM1"), 0);
  EXPECT_EQ(d.bytes("COM1"), "\x07\x07");
  ASSERT_EQ(d.opens().size(), 1u);
  EXPECT_EQ(d.opens()[0].name, "COM1");
  EXPECT_EQ(d.opens()[0].options, "9600,N,8,1,BIN");
  EXPECT_EQ(error_of([&] { d.open("COM2", "9600,Q"); }), kBadFileName);
  d.open("PRN", "")->write("p");
  EXPECT_EQ(d.bytes("LPT1"), "p");
}

// --- printer files: what a program prints to a file sink is held back and
// written in one call, and is in the file wherever someone may look.

// A program's file table over drive C, its LPT1 and PRN going to
// output/LPT1.OUT.
class PrinterFileTest : public ::testing::Test {
 protected:
  std::string printed() const { return folder.exists("output/LPT1.OUT") ? folder.read("output/LPT1.OUT") : ""; }
  // Report line n: its number, so a line sent twice or lost shows.
  static std::string line(int n) { return "line " + std::to_string(n) + std::string(90, '.'); }

  TempFolder folder;
  HostDevices devices{Config::parse(""), folder / "suite"};
  HostFileTable files{Drives({{'C', folder.path()}}), devices};
};

TEST_F(PrinterFileTest, PrintedBytesReachTheFileAtAKeyWaitBeforeACommandAndAtClose) {
  files.open(1, "LPT1", FileMode::kOutput);
  files.print_line(1, "first");
  EXPECT_EQ(printed(), "");
  // The program's keys and interpreter as the host machine wraps them.
  ScriptedKeyboard script("{NONE}Y");
  RecordingCommandInterpreter recording;
  BeforeWaitKeyboard keys(script, [&] { devices.flush_held_output(); });
  BeforeRunCommandInterpreter shell(recording, [&] { devices.flush_held_output(); });
  std::vector<std::string> seen;
  script.on_read([&] { seen.push_back(printed()); });
  recording.on_run([&](std::string_view) { seen.push_back(printed()); });
  EXPECT_EQ(keys.inkey(), "");  // a scan's poll writes nothing
  EXPECT_EQ(keys.read_key(), "Y");
  files.print(1, "second");
  shell.run("COPY C:\\OUTPUT\\LPT1.OUT PRN");
  files.print(1, " third");
  files.close(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "first\r\n", "first\r\nsecond"}));
  EXPECT_EQ(printed(), "first\r\nsecond third");
}

TEST_F(PrinterFileTest, PrintedBytesReachTheFileWhenTheProgramEndsOrHandsOver) {
  {
    HostFileTable program(Drives({{'C', folder.path()}}), devices);
    program.open(1, "LPT1", FileMode::kOutput);
    program.print_line(1, "ended");
  }
  EXPECT_EQ(printed(), "ended\r\n");
  files.open(60, "LPT1", FileMode::kOutput);
  files.print_line(60, "chained");
  EXPECT_TRUE(files.keep_across_exec(50, 98).empty());  // devices are closed, not handed on
  EXPECT_EQ(printed(), "ended\r\nchained\r\n");
  folder.write("ORVANTIS.EXE", "top program");
  ProgramControl control(files);
  files.open(2, "PRN", FileMode::kOutput);
  files.print_line(2, "restarted");
  EXPECT_THROW(control.run("ORVANTIS"), HandOver);
  EXPECT_EQ(printed(), "ended\r\nchained\r\nrestarted\r\n");
}

// Two channels on one file, control bytes, a wrapped line, a TAB, and more
// than the sink holds: every byte arrives once and in the order printed.
TEST_F(PrinterFileTest, EveryByteArrivesOnceInTheOrderPrinted) {
  files.open(1, "LPT1", FileMode::kOutput);
  files.open(2, "PRN", FileMode::kOutput);
  files.print(1, "\x1b\x45");
  files.print(2, "\x0f");
  files.set_width(1, 5);
  files.print_line(1, "ABCDEFG");
  files.tab(1, 3);
  files.set_width(1, 255);
  files.set_width(2, 255);
  // The control bytes count as columns of the line.
  std::string expected = "\x1b\x45\x0f" "ABC\r\nDEFG\r\n  ";
  for (int n = 0; n < 1000; ++n) {
    files.print_line(n % 3 ? 1 : 2, line(n));
    expected += line(n) + "\r\n";
  }
  EXPECT_GE(printed().size(), 64u * 1024);  // a full buffer is written at once
  files.print(2, "\x12");
  files.close_all();
  EXPECT_EQ(printed(), expected + "\x12");
}

// Past the file-size limit, the PRINT that writes the held bytes fails as a
// write to the file fails (57), leaving the column as it was, and a CLOSE
// that cannot write them fails and keeps the channel open; once the limit
// is lifted the retried statement sends every byte once, held output too.
TEST_F(PrinterFileTest, AFailedWriteIsReportedAndItsRetrySendsEveryByteOnce) {
  constexpr int kLines = 2000;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const auto limit_file_size = [](rlim_t bytes) {
      const rlimit limit{bytes, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    limit_file_size(100000);
    files.open(1, "LPT1", FileMode::kOutput);
    files.set_width(1, 255);
    int n = 0, error = 0;
    for (; n < kLines && (error = error_of([&] { files.print_line(1, line(n)); })) == 0; ++n) {
    }
    if (error != kDeviceIoError || files.column(1) != 1) ::_exit(1);
    limit_file_size(RLIM_INFINITY);
    for (; n < kLines; ++n) files.print_line(1, line(n));
    limit_file_size(std::filesystem::file_size(folder / "output/LPT1.OUT"));  // nothing more fits
    if (error_of([&] { files.close(1); }) != kDeviceIoError || !files.is_open(1)) ::_exit(2);
    limit_file_size(RLIM_INFINITY);
    if (error_of([&] { files.close(1); }) != 0 || files.is_open(1)) ::_exit(3);
    // The same report held and sent whole: its release fails part of the
    // way through a block, and the retried release sends the rest once.
    limit_file_size(std::filesystem::file_size(folder / "output/LPT1.OUT") + 100000);
    files.open(1, "LPT1", FileMode::kOutput);
    files.set_width(1, 255);
    files.hold_output(1);
    for (n = 0; n < kLines; ++n) files.print_line(1, line(n));
    if (error_of([&] { files.release_output(1); }) != kDeviceIoError) ::_exit(4);
    limit_file_size(RLIM_INFINITY);
    if (error_of([&] { files.release_output(1); }) != 0) ::_exit(5);
    ::_exit(error_of([&] { files.close(1); }) == 0 && !files.is_open(1) ? 0 : 6);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::string expected;
  for (int n = 0; n < kLines; ++n) expected += line(n) + "\r\n";
  EXPECT_EQ(printed(), expected + expected);
}

// A held report goes to the file in writes that end on its 64 KB
// boundaries, from wherever the file ended before, and with the bytes the
// sink still held. For files of several lengths to begin with, and a disk
// that fills at several points of the release, the retried release and the
// close leave the file with what it had and the report once.
TEST_F(PrinterFileTest, AHeldReportReachesTheFileOnceFromAnyLengthAndAFailureAnywhere) {
  constexpr int kLines = 3000;  // some 290 KB, five blocks held
  std::string report;
  for (int n = 0; n < kLines; ++n) report += line(n) + "\r\n";
  constexpr size_t kBlock = 64 * 1024;
  const std::vector<size_t> starts = {0, 1, 7, kBlock - 1, kBlock, kBlock + 5000};
  // Where the disk fills, in bytes after the file's first length.
  const std::vector<size_t> fills = {0, 1, 40000, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 123, 280000};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const auto limit_file_size = [](rlim_t bytes) {
      const rlimit limit{bytes, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    int failed_case = 0;
    for (const size_t start : starts) {
      for (const size_t fill : fills) {
        ++failed_case;
        TempFolder case_folder;
        case_folder.write("output/LPT1.OUT", std::string(start, 'p'));
        HostDevices case_devices{Config::parse(""), case_folder / "suite"};
        HostFileTable table{Drives({{'C', case_folder.path()}}), case_devices};
        // A line printed before the hold, so the sink holds bytes of its own.
        table.open(1, "LPT1", FileMode::kOutput);
        table.set_width(1, 255);
        table.print_line(1, "heading");
        table.hold_output(1);
        for (int n = 0; n < kLines; ++n) table.print_line(1, line(n));
        limit_file_size(start + fill);
        if (error_of([&] { table.release_output(1); }) != kDeviceIoError &&
            error_of([&] { table.close(1); }) != kDeviceIoError)
          ::_exit(failed_case);
        limit_file_size(RLIM_INFINITY);
        if (error_of([&] { table.release_output(1); }) != 0 || error_of([&] { table.close(1); }) != 0 ||
            table.is_open(1) || case_folder.read("output/LPT1.OUT") != std::string(start, 'p') + "heading\r\n" + report)
          ::_exit(failed_case);
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the case that failed, counted from 1";
}

}  // namespace
}  // namespace dos
