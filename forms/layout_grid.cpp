/*
 * Asks for the size and pitch of a grid of numbered print positions, then prints it one character
 * at a time. layout_grid_job makes a GridJob for a single run: ask() fills size_, and print()
 * starts only once ask() has returned true. print() prepares the output, switches the pitch, lets
 * print_lines() send what grid_line() builds, then takes the pitch back and closes the channel. A
 * cancelled grid goes through the same closing steps. grid_line() works from its arguments alone,
 * so it needs no printer or screen.
 */
#include "forms/layout_grid.h"

#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "printing/print_job.h"
#include "printing/printer.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"

namespace orv::forms {

namespace {

// Positions in the messages list, counted from 0. A position beyond the list shows as empty text.
enum Message {
  kTitle = 11,
  kExplanation = 12,
  kExplanationTail = 13,
  kContinueQuestion = 14,
  kColumnsQuestion = 15,
  kLinesQuestion = 16,
  kPitchHint = 17,
  kPitchQuestion = 18,
  kUnusualQuestion = 19,
  kCorrectQuestion = 20,
  kPrintingMessage = 21,
  kEscHint = 22,
  kCancelledLine = 23,
};

// The grid's statements.
constexpr int kPitchOnStatement = 42010;
constexpr int kHeadCharacterStatement = 42020;  // lines 1-3
constexpr int kBodyCharacterStatement = 42030;
constexpr int kLineEndStatement = 42040;
constexpr int kCancelStatement = 42050;
constexpr int kEndStatement = 42060;
constexpr int kPitchOffStatement = 42070;
constexpr int kCloseStatement = 42080;

// A column number may have at most three digits, because the grid has three heading lines to spell
// it downwards.
constexpr int kMostColumns = 250;
constexpr int kMostLines = 150;
constexpr char kEsc[] = "\x1b";

// A place the number does not have gives a blank: digit(125, 2) is '2', digit(7, 2) is ' '.
char digit(int value, int place) {  // place 1 the first digit
  const std::string digits = std::to_string(value);
  return place >= 1 && static_cast<size_t>(place) <= digits.size() ? digits[static_cast<size_t>(place - 1)] : ' ';
}
char last_digit(int value) { return static_cast<char>('0' + value % 10); }

struct GridSize {
  int columns = 0;
  int lines = 0;
  int pitch = 0;
};

// Holds references only, so the output and the messages must outlive the job.
class GridJob {
 public:
  GridJob(PrintOutput& out, const std::vector<std::string>& messages)
      : out_(out), io_(out.io), b_(out.block), screen_(out.io.screen), messages_(messages) {}

  void run() {
    if (!ask()) return;
    print();
  }

 private:
  const std::string& message(int k) const {
    static const std::string none;
    return k >= 0 && static_cast<size_t>(k) < messages_.size() ? messages_[static_cast<size_t>(k)] : none;
  }
  void show(int row, int column, const std::string& text) {
    screen_.color(b_.COLOUR_NORMAL);
    screen_.locate(row, column);
    screen_.print(text);
  }
  void blank_row(int row) { show(row, 1, std::string(79, ' ')); }
  bool yes(int row, int k) {
    std::string answer;
    int16_t column = 10;
    SPYESNO(io_, message(k), static_cast<int16_t>(row), column, 0, answer, b_.COLOUR_NORMAL);
    return answer == "Y";
  }
  // start is both the suggested answer and the buffer the user edits, so it is taken by value and
  // read back after the call. digits limits the length of the entry.
  int number(int row, int digits, std::string start) {
    std::string key;
    int16_t exit_keys = 0;
    SPINPUT(io_, static_cast<int16_t>(row), 44, static_cast<int16_t>(digits), 0, -1, 0, 0, exit_keys,
            static_cast<int16_t>(digits), key, start);
    return basic_cint(basic_val(start));
  }

  void draw() {
    screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
    screen_.cls();
    SPBORDER(io_, 1, 20);
    show(2, 32, message(kTitle));
    std::string rule;
    for (int i = 0; i < 16; ++i) rule += b_.FRAME_CHAR_21;
    show(3, 32, rule);
    show(5, 5, message(kExplanation));
    show(6, 5, message(kExplanationTail));
  }

  // The questions; false when the user does not go on. Every answer out of
  // bounds, and N to a check, starts them again.
  bool ask() {
    for (;;) {
      draw();
      if (!yes(8, kContinueQuestion)) return false;
      show(10, 10, message(kColumnsQuestion));
      size_.columns = number(10, 3, "80");
      if (size_.columns < 1 || size_.columns > kMostColumns) continue;
      show(11, 10, message(kLinesQuestion));
      // The page length is the suggestion, trimmed and cut to the three places the entry field
      // has.
      size_.lines = number(11, 3, trim_text(str_integer(b_.PAGE_LENGTH)).substr(0, 3));
      if (size_.lines > kMostLines) continue;
      screen_.locate(24, 1);
      screen_.print(FNCENTRE(b_, screen_, message(kPitchHint)));
      show(12, 10, message(kPitchQuestion));
      // A wrong pitch repeats this question alone; the answers above it stay.
      do size_.pitch = number(12, 2, "10");
      while (size_.pitch != 10 && size_.pitch != 12 && size_.pitch != 17);
      blank_row(24);
      if ((size_.lines > 68 || size_.columns > 132) && !yes(14, kUnusualQuestion)) continue;
      if (!yes(15, kCorrectQuestion)) continue;
      return true;
    }
  }

  void send(int statement, const std::string& text) {
    out_.statements.stmt(statement, [&] { out_.machine.files.print(kPrintChannel, text); });
  }
  void line_end(int statement) {
    out_.statements.stmt(statement, [&] { out_.machine.files.print_line(kPrintChannel, ""); });
  }

  void print() {
    SPSPOOL(out_, 1, b_.SPOOL_ARGUMENT, -1);
    int16_t form = -1;
    SPREADY(out_, 1, -1, form, 23);
    blank_row(23);
    show(23, 23, message(kPrintingMessage));
    show(24, 25, message(kEscHint));
    // Pitch 10 sends no codes at all. For 12 and 17 the code sent here must have its counterpart
    // after the grid, chosen by the same size_.pitch, or later prints would keep the changed
    // pitch.
    if (size_.pitch == 12) send(kPitchOnStatement, b_.PITCH12_ON);
    if (size_.pitch == 17) send(kPitchOnStatement, b_.CONDENSED_ON);
    print_lines();
    // After a full grid this adds an empty line, as the last grid line has already been ended.
    // After a cancel it ends the line that was broken off.
    line_end(kEndStatement);
    if (size_.pitch == 12) send(kPitchOffStatement, b_.PITCH12_OFF);
    if (size_.pitch == 17) send(kPitchOffStatement, b_.CONDENSED_OFF);
    int16_t page = 0, line = 0;
    SPTOF(out_, page, line);
    SPSPOOL(out_, 1, b_.SPOOL_ARGUMENT, 0);
    // The job is over: the printer or spool gets it whole now.
    out_.statements.stmt(kCloseStatement, [&] { out_.machine.files.close(kPrintChannel); });
  }

  void print_lines() {
    const int last = size_.lines < 2 ? 1 : size_.lines;
    for (int n = 1; n <= last; ++n) {
      const std::string text = grid_line(n, size_.columns, size_.lines);
      for (const char c : text) {
        // The keyboard is polled before each body character, so the three heading lines come out
        // whole. The return leaves both loops, and print() goes on with its closing steps.
        if (n >= 4 && out_.machine.keys.inkey() == kEsc) return cancel();
        send(n >= 4 ? kBodyCharacterStatement : kHeadCharacterStatement, std::string(1, c));
      }
      line_end(kLineEndStatement);
    }
  }

  void cancel() {
    out_.statements.stmt(kCancelStatement, [&] {
      out_.machine.files.tab(kPrintChannel, 29);
      out_.machine.files.print(kPrintChannel, message(kCancelledLine));
    });
  }

  PrintOutput& out_;
  FieldIo& io_;
  const SharedBlock& b_;
  dos::Screen& screen_;
  const std::vector<std::string>& messages_;
  GridSize size_;
};

}  // namespace

std::string grid_line(int n, int columns, int lines) {
  std::string text;
  for (int c = 1; c <= columns; ++c) {
    const bool fifth = c % 5 == 0;
    char ch = ' ';
    if (n == 1) {
      ch = c >= 10 && fifth ? digit(c, 1) : last_digit(c);
    } else if (n == 2) {
      ch = c == 1 ? '2' : !fifth ? ' ' : c >= 10 ? digit(c, 2) : ':';
    } else if (n == 3) {
      ch = c == 1 ? '3' : !fifth ? ' ' : c >= 100 ? digit(c, 3) : ':';
    } else {
      const bool across = n % 5 == 0;
      if (across || n == lines) ch = '.';
      if (fifth) ch = ':';
      if (c == 1) ch = last_digit(n);
      // Overwrites the last digit set just above, and the size test keeps the '.' where the number
      // is shorter than three digits.
      if (across && c <= 3 && static_cast<int>(std::to_string(n).size()) >= c) ch = digit(n, c);
    }
    text += ch;
  }
  return text;
}

void layout_grid_job(PrintOutput& out, const std::vector<std::string>& messages) { GridJob(out, messages).run(); }

}  // namespace orv::forms
