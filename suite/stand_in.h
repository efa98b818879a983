// What the stand-ins of the suite's outside programs (ORVANTIS, MENU, LURF,
// MOTZ and the set-up programs of the other modules) share on top of the
// program frame: their screen (a frame with the company name, the screen's
// title and the accounting date on row 2), a message that waits for the
// space bar, and the way back to the program that asked for them.
#pragma once

#include <string>

#include "utilities/frame.h"

namespace orv {

// The rows of a stand-in's screen: the frame from row 1 to kLastFrameRow,
// its heading on row 2 and a rule under it on row 3; rows 23-25 hold
// prompts and messages.
inline constexpr int kHeadingRow = 2;
inline constexpr int kFirstBodyRow = 4;
inline constexpr int kLastBodyRow = 21;
inline constexpr int kLastFrameRow = 22;
inline constexpr int kPromptRow = 24;

// The frame of a stand-in's screen: its last row and whether a rule runs
// under the heading. A screen that needs more rows than the body (the
// point-of-sale menu's job window) drops the rule and takes row 23 into the
// frame.
struct ScreenShape {
  int last_frame_row = kLastFrameRow;
  bool rule_under_heading = true;
};

class StandIn : public ProgramFrame {
 public:
  using ProgramFrame::ProgramFrame;

 protected:
  // A cleared screen with the frame and its heading: COMPANY_NAME from
  // column 3, cut where the title begins (a blank between them), the title
  // centred, the accounting date (when set) ending at column 77; the key
  // hint centred on row 25.
  void draw_screen(const std::string& title, const std::string& hint, ScreenShape shape = {});
  // Row 25 holding only this hint, centred (an empty hint leaves it blank).
  void show_hint(const std::string& hint);
  // Text at a row and column in COLOUR_NORMAL.
  void show(int row, int column, const std::string& text);
  // Row 23, 24 or 25 blanked.
  void clear_row(int row);
  // The whole screen blanked in COLOUR_NORMAL on COLOUR_BACKGROUND, as a
  // stand-in leaves it for the next program (see start_program).
  void clear_screen();
  // The message on row 24 in COLOUR_MESSAGE until the space bar is pressed;
  // row 25 is blank meanwhile, since the screen's key hint does not hold.
  void tell(const std::string& message);

  // The orderly exit to exit.target, except that a program whose file is
  // not in the program directory is answered with its name and
  // not_installed (" is not installed.") on row 24 until the space bar is
  // pressed; then this returns with CALLER_NAME as it was, and the caller
  // goes on with its own screen. The program started finds the screen as
  // it is left, so a stand-in leaves it cleared but for the exit text on
  // row 24: its menus and lists are no part of the next program's screen.
  void start_program(const Exit& exit, const std::string& not_installed);

  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override;

  // The program to go back to: CALLER_NAME when it names a program whose
  // file is here, otherwise the point-of-sale menu (an entry code such as
  // PIXO + suffix names a job, not a program).
  std::string caller_or_menu();

 private:
  std::string starting_, not_installed_;  // the program being started
};

}  // namespace orv
