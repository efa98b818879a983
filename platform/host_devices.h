// The devices of the DOS machine on the host. The configuration maps each
// device to a sink that receives the bytes the program writes, unchanged:
//
//   device.LPT1 = file PATH            append to a file (the default: NAME.OUT
//                                      in the output folder)
//   device.LPT2 = device /dev/usb/lp0  write to an existing device file
//   device.COM1 = tty /dev/ttyUSB0     a serial line, set up by the BASIC line
//                                      options of the OPEN through termios
//   device.LPT3 = program lp -d Q -o raw   start the program (an argument
//                                      vector, never a shell) and feed the
//                                      bytes to its standard input
//   device.LPT4 = tcp HOST:9100        a raw TCP printer
//   device.output = FOLDER             the output folder of the default files
//                                      (default: "output" beside the program
//                                      directory)
//   device.timeout = 30                seconds a sink may take no data, and a
//                                      program sink may take to end at CLOSE
//                                      (then it is ended and CLOSE gives 25)
//
// PRN goes where LPT1 goes unless it has its own setting. Relative paths count
// from the program directory. The only change to the byte stream is the LF
// line option of a serial port (a line feed after every carriage return that
// has none). Host failures become the device errors of the DOS machine in
// device_error_number().
//
// A file sink holds what is printed to it back, up to 64 KiB, and writes it
// in one call; it writes sooner wherever someone may look at the file: at
// CLOSE, before the program waits for a key or runs an outside program
// (flush_held_output()), and when the program ends or hands over (its file
// table closes the channel). Every other kind of sink writes at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"

struct termios;

namespace dos {

class Config;
struct LineOptions;

// Where one device's bytes go.
struct DeviceSinkSetting {
  enum class Kind { kFile, kDeviceFile, kTty, kProgram, kTcp };
  Kind kind = Kind::kFile;
  std::string path;                // kFile, kDeviceFile, kTty: host path
  std::vector<std::string> argv;   // kProgram: program and its arguments
  std::string host, port;          // kTcp
};

// The words of a program setting (device.NAME = program ..., command.NAME):
// split at blanks and tabs; double quotes keep blanks inside one word.
std::vector<std::string> split_setting_words(std::string_view text);

// Parses a "device.NAME" setting; an unknown kind or a missing target throws
// dos::Error(kDeviceUnavailable). Program arguments are split at blanks;
// double quotes keep blanks inside one argument.
DeviceSinkSetting parse_device_setting(std::string_view setting, const std::string& program_dir);

// The DOS error number of a host errno met by a device of the given kind.
int device_error_number(int host_errno, DeviceSinkSetting::Kind kind);

// Sets up a serial line's termios for the line options: raw bytes, the
// speed, parity, data bits and stop bits; the modem lines are ignored unless
// a carrier wait (CD) is asked for.
void apply_line_options(termios& t, const LineOptions& o);

// The device names of the DOS machine: LPT1-LPT4, COM1-COM4, PRN, "@UPC",
// compared without regard to case.
bool is_dos_device(std::string_view name);

// Applies the device option checks shared by the host and the fake: COM
// options by parse_line_options(), the other devices take none (or BIN).
// Throws dos::Error(kBadFileName) on a bad option.
void check_device_options(std::string_view name, std::string_view options);

class HostDevices : public Devices {
 public:
  HostDevices(const Config& config, std::string program_dir);

  bool is_device(std::string_view name) const override { return is_dos_device(name); }
  std::unique_ptr<DeviceSink> open(std::string_view name, std::string_view options) override;

  // What the configuration maps a device to.
  DeviceSinkSetting setting_of(std::string_view name) const;
  // The device settings that cannot be used, one line each ("" when none).
  const std::string& problems() const { return problems_; }

  // Writes what the file sinks hold back. A failure stays with the bytes,
  // which the next PRINT or CLOSE of their channel sends again and reports.
  void flush_held_output();

  struct HeldOutput;  // which of the open file sinks holds bytes back

 private:
  std::shared_ptr<HeldOutput> held_;
  std::map<std::string, std::string> settings_;  // device name -> its setting text
  std::string program_dir_;
  std::string output_folder_;
  int write_timeout_ms_ = 30000;
  std::string problems_;
};

}  // namespace dos
