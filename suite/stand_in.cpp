/*
 * Draws the common screen, shows messages that wait for a key, and starts other programs, with
 * colours, company name and caller taken from the shared block. A start runs as a numbered
 * statement: when the file is not found, own_error_case recognises the number, tells the clerk and
 * resumes after the chain, so start_program returns to its caller.
 */
#include "suite/stand_in.h"

#include <algorithm>

#include "platform/program_control.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/entry/messages.h"

namespace orv {

namespace {

// Links the chain in start_program to own_error_case; both must use the same number, or a missing
// program is no longer answered with the message.
constexpr int kStartProgramStatement = 40;

}  // namespace

void StandIn::draw_screen(const std::string& title, const std::string& hint, ScreenShape shape) {
  dos::Screen& screen = machine().screen;
  const SharedBlock& b = block();
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  screen.cls();
  SPBORDER(io(), 1, static_cast<int16_t>(shape.last_frame_row - 2));
  const int title_column = 40 - static_cast<int>(title.size()) / 2;
  // A title of 20 characters starts at column 30 and leaves 26 for the name: columns 3 to 28, with
  // 29 blank. The max keeps a very long title from giving a negative room, which would turn into a
  // huge size_t.
  const size_t name_room = static_cast<size_t>(std::max(0, title_column - 4));
  show(kHeadingRow, 3, b.COMPANY_NAME.substr(0, std::min<size_t>(30, name_room)));
  show(kHeadingRow, title_column, title);
  if (!b.ACCOUNTING_DATE.empty()) {
    const std::string date = FNDATFMT(b, b.ACCOUNTING_DATE);
    // An eight-character date starts at column 70 and so ends at 77.
    show(kHeadingRow, 78 - static_cast<int>(date.size()), date);
  }
  if (shape.rule_under_heading) {
    screen.color(b.COLOUR_FRAME);
    screen.locate(kHeadingRow + 1, 1);
    screen.print(frame_line(b.FRAME_CHAR_26, b.FRAME_CHAR_21, 77, b.FRAME_CHAR_24));
  }
  show_hint(hint);
  screen.show_cursor(false);
}

void StandIn::show_hint(const std::string& hint) {
  dos::Screen& screen = machine().screen;
  clear_row(25);
  screen.locate(25, 1);
  screen.print(FNCENTRE(block(), screen, hint));
  screen.color(block().COLOUR_NORMAL);
}

void StandIn::show(int row, int column, const std::string& text) {
  dos::Screen& screen = machine().screen;
  screen.color(block().COLOUR_NORMAL, block().COLOUR_BACKGROUND);
  screen.locate(row, column);
  screen.print(text);
}

void StandIn::clear_row(int row) { show(row, 1, std::string(79, ' ')); }

void StandIn::clear_screen() {
  machine().screen.color(block().COLOUR_NORMAL, block().COLOUR_BACKGROUND);
  machine().screen.cls();
}

void StandIn::tell(const std::string& message) {
  clear_row(kPromptRow);
  clear_row(25);
  SPSPACE(io(), message, kPromptRow, block().COLOUR_MESSAGE);
}

std::string StandIn::caller_or_menu() {
  const std::string& caller = block().CALLER_NAME;
  if (machine().control.is_program_name(caller) && program_file_present(machine().files, caller)) return caller;
  return program_name("MENU");
}

}  // namespace orv

namespace orv {

void StandIn::start_program(const Exit& exit, const std::string& not_installed) {
  SharedBlock& b = block();
  const std::string came_as = b.CALLER_NAME;
  starting_ = exit.target;
  not_installed_ = not_installed;
  // The screen is cleared only when the file is there; otherwise the caller's screen has to stay
  // under the message.
  if (program_file_present(machine().files, starting_)) clear_screen();
  prepare_exit(exit);
  stmt(kStartProgramStatement, [&] { machine().control.chain(starting_, to_bytes(b, table().form)); });
  machine().screen.show_cursor(false);
  // Reached only when the chain did not take place; it undoes any change the exit preparation made
  // to CALLER_NAME.
  b.CALLER_NAME = came_as;
}

std::optional<dos::Resume> StandIn::own_error_case(const dos::Error& error, int statement) {
  if (statement != kStartProgramStatement || error.number() != dos::kFileNotFound) return std::nullopt;
  tell(starting_ + ".EXE" + not_installed_);
  return dos::Resume::kNext;
}

}  // namespace orv
