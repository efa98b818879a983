#include "shared/entry/dos_shell.h"

#include <vector>

#include "platform/dos_error.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

constexpr char kShade = static_cast<char>(176);
const std::string kDosPrompt = "Go to DOS prompt";
const std::string kExecute = "Execute ORVSHEL";
const std::string kCancel = "Cancel this operation";
// Where the output of a command goes; deleted after the command.
const std::string kCommandOutput = "PS.BAT";

std::string batch_file(char digit) { return "ORVSHEL" + std::string(1, digit) + ".BAT"; }

// True when the batch file holds at least one byte; an empty one is deleted.
// A file that cannot be looked at is not offered.
bool offered(dos::FileTable& files, const std::string& name) {
  try {
    if (files.find(name).empty()) return false;
    const int number = free_file_number(files);
    files.open(number, name, dos::FileMode::kBinary);
    const bool filled = files.lof(number) > 0;
    files.close(number);
    if (!filled) files.kill(name);
    return filled;
  } catch (const dos::Error&) {
    return false;
  }
}

std::vector<std::string> shell_choices(dos::FileTable& files) {
  std::vector<std::string> items{"", kDosPrompt};
  bool any = false;
  try {
    any = !files.find("ORVSHEL?.BAT").empty();
  } catch (const dos::Error&) {
  }
  for (char digit = '1'; any && digit <= '9'; ++digit) {
    if (offered(files, batch_file(digit))) items.push_back(kExecute + digit);
  }
  items.push_back(kCancel);
  return items;
}

void draw_message_box(FieldIo& io) {
  const SharedBlock& b = io.block;
  dos::Screen& screen = io.screen;
  static const std::string kLines[] = {"You have pressed the F6 key. This function takes you to DOS.",
                                       "You can return to this position and continue working in Orvantis",
                                       "by typing 'EXIT' at the DOS prompt."};
  screen.show_cursor(false);
  screen.color(b.COLOUR_MESSAGE, b.COLOUR_BACKGROUND);
  screen.locate(3, 5);
  screen.print(frame_line(b.FRAME_CHAR_01, b.FRAME_CHAR_10, 70, b.FRAME_CHAR_02));
  for (int i = 0; i < 3; ++i) {
    std::string text = "  " + kLines[i];
    text.resize(70, ' ');
    screen.locate(4 + i, 5);
    screen.print(b.FRAME_CHAR_09 + text + b.FRAME_CHAR_09);
  }
  screen.locate(7, 5);
  screen.print(frame_line(b.FRAME_CHAR_03, b.FRAME_CHAR_10, 70, b.FRAME_CHAR_04));
  for (int row = 4; row <= 7; ++row) {
    screen.locate(row, 77);
    screen.print(std::string(1, kShade));
  }
  screen.locate(8, 6);
  screen.print(std::string(72, kShade));
}

// The interpreter hands the terminal to the prompt or to the programs a
// batch file starts, and takes it back. A batch file's output goes into
// PS.BAT, which is deleted afterwards.
void run_choice(FieldIo& io, dos::FileTable& files, dos::CommandInterpreter& shell, const std::string& choice) {
  const bool batch = choice.starts_with(kExecute);
  try {
    if (choice == kDosPrompt) {
      io.screen.cls();
      shell.run_interactive();
    } else if (batch) {
      shell.run(batch_file(choice.back()) + " > " + kCommandOutput);
    }
  } catch (const dos::Error&) {
    // what the interpreter or the batch file ran into is theirs to show
  }
  try {
    if (batch && !files.find(kCommandOutput).empty()) files.kill(kCommandOutput);
  } catch (const dos::Error&) {
  }
}

}  // namespace

void SPSHELL(FieldIo& io, dos::FileTable& files, dos::CommandInterpreter& shell) {
  const SharedBlock& b = io.block;
  dos::Screen& screen = io.screen;
  const int row = screen.row(), column = screen.column();
  std::string saved;
  SPGETBKG(screen, 1, 1, dos::kScreenRows, dos::kScreenColumns, saved);

  std::vector<std::string> items = shell_choices(files);
  draw_message_box(io);
  // F6 in the list opens the pop-up once more, as in every pick window.
  int16_t top = 10, left = 40, count = static_cast<int16_t>(items.size() - 1), choice = 1;
  std::string style;
  SPOPTWIN(io, top, left, "DOS Shell Operations", count, items, style, choice);
  if (choice >= 1 && choice <= count) run_choice(io, files, shell, items[static_cast<size_t>(choice)]);

  SPPUTBKG(screen, 1, 1, saved);
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND, b.COLOUR_BORDER);
  screen.locate(row, column);
  screen.show_cursor(true);
}

}  // namespace orv
