/*
 * Reads a port file's first item and checks it before the caller opens a device with it.
 */
#include "printing/port_options.h"

#include "platform/dos_error.h"
#include "platform/line_options.h"

namespace orv {

std::string read_port_file_options(dos::FileTable& files, int file_no, std::string_view port,
                                   std::string_view suffix) {
  files.open(file_no, std::string(port) + "PORT.BAT", dos::FileMode::kInput);
  std::string item;
  try {
    item = files.input_item(file_no);
  } catch (const dos::Error&) {
    // Closed before the error goes on, so the file number is free again.
    files.close(file_no);
    throw;
  }
  files.close(file_no);
  const std::string options = item + std::string(suffix);
  // Tested on the item alone, before the suffix and the parser.
  if (item.find_first_of(":\\/") != std::string::npos) throw dos::Error(dos::kBadFileName, "port options " + item);
  dos::parse_line_options(options);
  return options;
}

}  // namespace orv
