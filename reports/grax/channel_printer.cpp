/*
 * Drives a report's printer channel directly: opening the job closes and reopens the channel,
 * after which titles and page ends go out on it as ordinary lines. The shared block carries the
 * screen-report flag and page length from the opening to the page ends, so the job must be opened
 * before the first page end.
 */
#include "reports/grax/channel_printer.h"

#include <string>

#include "shared/basic_text.h"

namespace orv {

void ChannelPrinter::SPSPOOL(int16_t) {}

void ChannelPrinter::SPREADY(int16_t, int16_t) {
  const std::string port = block_.PRINTER_PORT.empty() ? "LPT1" : block_.PRINTER_PORT;
  files_.close(kPrintChannel);
  files_.open(kPrintChannel, port + ":", dos::FileMode::kOutput);
  files_.set_width(kPrintChannel, 255);
  block_.SCREEN_REPORT = 0;
  if (block_.PAGE_LENGTH <= 0) block_.PAGE_LENGTH = 66;
}

void ChannelPrinter::SPTITLE(const std::string& TITLE, int16_t WIDTH, int16_t CONDENSED) {
  // Wide reports print their titles enlarged: condensed-expanded on a
  // condensed report, expanded otherwise, letter-spaced where the printer
  // has no such string. The control strings take no columns.
  std::string text = TITLE, on, off;
  int printed_width = static_cast<int>(TITLE.size());
  if (WIDTH > 80) {
    on = CONDENSED != 0 ? block_.CONDEXP_ON : block_.EXPANDED_ON;
    off = CONDENSED != 0 ? block_.CONDEXP_OFF : block_.EXPANDED_OFF;
    if (on.empty()) {
      text.clear();
      for (char c : TITLE) text += std::string(1, c) + " ";
      if (!text.empty()) text.pop_back();
      off.clear();
      printed_width = static_cast<int>(text.size());
    } else {
      printed_width *= 2;
    }
  }
  // A 30 character title enlarged on a width of 132 takes 60 columns: column 37, so 36 blanks.
  // They precede the control string and keep normal width.
  const int column = round_half_even_quotient(WIDTH - printed_width, 2) + 1;
  files_.print_line(kPrintChannel, std::string(static_cast<size_t>(column > 1 ? column - 1 : 0), ' ') + on + text + off);
}

void ChannelPrinter::SPTOF(int16_t& PAGE, int16_t& LINE) {
  ++PAGE;
  if (LINE <= 0 || block_.SCREEN_REPORT != 0) return;
  for (int line = LINE + 1; line <= block_.PAGE_LENGTH; ++line) files_.print_line(kPrintChannel, "");
  LINE = 0;
}

}  // namespace orv
