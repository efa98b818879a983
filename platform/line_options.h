// The line options of a BASIC serial device name, "COM1:9600,N,8,1,ASC,LF":
// speed, parity, data bits and stop bits by position, then any of RS, CS[ms],
// DS[ms], CD[ms], LF, PE, ASC, BIN, OP[ms], RB[n], TB[n] in any order.
// Parsed strictly, as the BASIC run time did: anything it would not take
// fails with dos::Error(kBadFileName), the error of a bad device name.
#pragma once

#include <string>
#include <string_view>

namespace dos {

enum class Parity { kNone, kEven, kOdd, kSpace, kMark };

struct LineOptions {
  int baud = 300;
  Parity parity = Parity::kEven;
  int data_bits = 7;
  // Stop bits in halves: 2 = one, 3 = one and a half, 4 = two.
  int stop_half_bits = 2;
  bool suppress_rts = false;     // RS
  int cts_timeout_ms = 1000;     // CS: wait this long for clear-to-send; 0 = not checked
  int dsr_timeout_ms = 1000;     // DS: wait for data-set-ready; 0 = not checked
  int cd_timeout_ms = 0;         // CD: wait for carrier detect; 0 = not checked
  bool line_feed_after_cr = false;  // LF: every carriage return is followed by a line feed
  bool parity_check = false;     // PE
  bool ascii = false;            // ASC (BIN, the default, is binary)
  int open_timeout_ms = -1;      // OP: -1 = not given
  int receive_buffer = 0;        // RB, 0 = not given
  int transmit_buffer = 0;       // TB, 0 = not given

  bool operator==(const LineOptions&) const = default;
};

// The speeds a serial port takes.
bool is_serial_speed(int baud);

// Parses the text after "COMn:"; "" gives the defaults.
LineOptions parse_line_options(std::string_view text);

}  // namespace dos
