// The output devices of the DOS machine: printer ports LPT1-LPT4, serial ports
// COM1-COM4 with their BASIC line options, the printer device PRN and the
// terminal drawer device "@UPC". The file table opens them as files for
// output (OPEN "COM1:9600,N,8,1" FOR OUTPUT AS #19); the bytes written reach
// the host sink that the configuration names for the device, unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dos {

// One open device. write(), flush() and close() throw dos::Error with the
// device's error number (24 timeout, 25 fault, 27 out of paper, 57 I/O
// error, 61 disk full, 68 unavailable) when the sink fails.
//
// A sink may hold written bytes back and send them later, in order; flush()
// sends what it holds, and close() does so first. A write that fails has
// taken none of its own bytes, and bytes that could not be sent stay held,
// so a write or close tried again sends every byte once.
class DeviceSink {
 public:
  virtual ~DeviceSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // Sends text and then end as one write, with the same failure rule: a
  // PRINT's text and its line end. A sink that gathers bytes takes the two
  // straight in; by default they are joined in a buffer the sink keeps and
  // sent by write().
  virtual void write_joined(std::string_view text, std::string_view end) {
    if (end.empty()) return write(text);
    joined_.assign(text);
    joined_ += end;
    write(joined_);
  }
  // A sink that sends at once holds nothing to flush.
  virtual void flush() {}
  virtual void close() = 0;

 private:
  std::string joined_;  // write_joined()'s buffer, kept from write to write
};

class Devices {
 public:
  virtual ~Devices() = default;
  // True when name (upper-case, without the colon: "LPT1", "COM2", "PRN",
  // "@UPC") is a device rather than a file name.
  virtual bool is_device(std::string_view name) const = 0;
  // Opens the device for output. options is what followed the colon in the
  // BASIC file name ("9600,N,8,1,ASC,LF" for a COM port, "" otherwise); a bad
  // option throws dos::Error(kBadFileName) or the number the device gives.
  virtual std::unique_ptr<DeviceSink> open(std::string_view name, std::string_view options) = 0;
};

}  // namespace dos
