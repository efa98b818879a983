// MOTZ, the stand-in of the screen-report viewer: SCREEN.REP of the current
// directory shown page by page (PgDn, PgUp, Home, End; Left and Right move
// across a report wider than the screen), Esc or F10 back to the program
// named by CALLER_NAME (the point-of-sale menu when it names none), which
// is left as it came, so that the sale cycle's LURF gets its sale back.
// Printer control bytes are shown as blanks and a form feed starts a new
// line.
//
// Resource: MESS 1 the title, 2 the key hint, 3 "There is no screen report
// to show.", 4 the exit text, 5 ". Please wait ...", 6 "Page ", 7 " of ".
#pragma once

#include <string>
#include <vector>

#include "suite/stand_in.h"

namespace orv {

FrameTable motz_frame();

// The lines of a screen report as the viewer shows them.
std::vector<std::string> report_lines(const std::string& text);

class ReportViewer : public StandIn {
 public:
  ReportViewer(dos::Machine& machine, SharedBlock& block) : StandIn(machine, block, motz_frame()) {}

 protected:
  void job() override;

 private:
  static constexpr int kPageRows = kLastBodyRow - kFirstBodyRow + 1;
  static constexpr int kShownColumns = 76;
  bool read_report();
  void show_page(size_t first_line, size_t first_column);

  std::vector<std::string> lines_;
};

}  // namespace orv
