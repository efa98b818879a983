// The line options a serial device is opened with when the installation
// keeps them in a port file: COM1PORT.BAT .. COM4PORT.BAT in the current
// directory, whose first item is the speed, parity, data and stop bits of
// the port ("9600,N,8,1"). The printer, the cash drawer and the pole display
// each append the options their device needs (",ASC,LF", ",BIN",
// ",RS,DS,CD"). The file's text is outside input: it is taken only when it
// names no device or path and the whole option text is one the serial
// driver takes, so a damaged port file can never redirect the output.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_table.h"

namespace orv {

// The options of port ("COM1" .. "COM4"): the first item of port +
// "PORT.BAT", read through file_no (opened for input and closed again on
// every way out), followed by suffix. A missing file fails with 53, an empty
// one with 62, an item holding ":", "\" or "/" or options the driver would
// refuse with 64; each as dos::Error.
std::string read_port_file_options(dos::FileTable& files, int file_no, std::string_view port,
                                   std::string_view suffix);

}  // namespace orv
