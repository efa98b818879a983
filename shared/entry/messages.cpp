/*
 * Draws the standard frame and runs two simple dialogues, a message that waits for a key and a
 * yes/no question. Both dialogues set their colour, place the text by its length, show the cursor
 * while they read keys, then hide it and go back to the normal colour. The words and keys depend
 * on COUNTRY_CODE, which is looked up again on each call.
 */
#include "shared/entry/messages.h"

#include "shared/basic/basic_text.h"

namespace orv {

namespace {

void blank_row(dos::Screen& screen, int row) {
  // Stops at column 79, the width of the frame, so the cell in column 80 keeps its content.
  screen.locate(row, 1);
  screen.print(std::string(79, ' '));
}

// The foreground a message routine writes in: COLOUR when above 0.
int message_colour(const SharedBlock& block, int colour) { return colour > 0 ? colour : block.COLOUR_NORMAL; }

// Each character of yes_keys and no_keys is one accepted key. The two words of a language have the
// same width, three characters, and "No " is padded for that; SPYESNO counts on it when it erases.
struct YesNoWords {
  std::string yes_keys, yes_word, no_keys, no_word, hint;
};

YesNoWords yes_no_words(const SharedBlock& block) {
  if (block.COUNTRY_CODE == "F") return {"Oo1", "Oui", "Nn0", "Non", " (o/n)"};
  return {"Yy1", "Yes", "Nn0", "No ", " (y/n)"};
}

bool one_of(const std::string& keys, const std::string& key) {
  // Without the length test, a key string of several characters could be accepted for its first
  // character alone, and an empty one has no character to look up.
  return key.size() == 1 && keys.find(key[0]) != std::string::npos;
}

}  // namespace

std::string frame_line(const std::string& left, const std::string& piece, int times, const std::string& right) {
  std::string out = left;
  for (int i = 0; i < times; ++i) out += piece;
  return out + right;
}

void SPBORDER(FieldIo& io, int16_t TOP_ROW, int16_t INNER_LINES) {
  const SharedBlock& b = io.block;
  io.screen.color(b.COLOUR_FRAME);
  io.screen.locate(TOP_ROW, 1);
  io.screen.print_line(frame_line(b.FRAME_CHAR_01, b.FRAME_CHAR_10, 77, b.FRAME_CHAR_02));
  // With INNER_LINES 0 the loop draws nothing and the bottom line follows directly under the top
  // one. Each line is 1 + 77 + 1 = 79 columns.
  for (int i = 0; i < INNER_LINES; ++i) io.screen.print_line(frame_line(b.FRAME_CHAR_09, " ", 77, b.FRAME_CHAR_09));
  io.screen.print(frame_line(b.FRAME_CHAR_03, b.FRAME_CHAR_10, 77, b.FRAME_CHAR_04));
  io.screen.color(b.COLOUR_NORMAL);
}

void SPSPACE(FieldIo& io, const std::string& MESSAGE, int16_t ROW, int16_t COLOUR) {
  const SharedBlock& b = io.block;
  dos::Screen& screen = io.screen;
  const std::string prompt = b.COUNTRY_CODE == "F" ? " <Espace> pour continuer. " : " Press <space> to continue. ";
  screen.color(message_colour(b, COLOUR));
  const int length = static_cast<int>(MESSAGE.size());
  // The English prompt has 28 characters, so a message of 50 still fits beside it: it starts at
  // column (54 - 50) / 2 = 2 and ends at column 79.
  const bool two_rows = length > 50;
  if (two_rows) {
    const int column = round_half_even_quotient(81 - length, 2);  // (79 - N) / 2 + 1
    screen.locate(ROW, column);
    screen.print(MESSAGE);
    screen.locate(ROW + 1, column);
    screen.show_cursor(true);
    screen.print(prompt);
  } else {
    screen.locate(ROW, round_half_even_quotient(54 - length, 2));  // (52 - N) / 2 + 1
    screen.show_cursor(true);
    screen.print(MESSAGE + prompt);
  }
  // Keys other than space and Enter are dropped without a beep.
  for (std::string key = io.keys.read_key(); key != " " && key != "\r"; key = io.keys.read_key()) {
  }
  screen.show_cursor(false);
  blank_row(screen, ROW);
  // The second row is blanked only if the prompt was put there; otherwise the row below belongs to
  // the caller's screen.
  if (two_rows) blank_row(screen, ROW + 1);
  screen.color(b.COLOUR_NORMAL);
}

void SPYESNO(FieldIo& io, const std::string& PROMPT, int16_t ROW, int16_t& COL, int16_t ERASE,
             std::string& ANSWER, int16_t COLOUR) {
  const SharedBlock& b = io.block;
  dos::Screen& screen = io.screen;
  const YesNoWords words = yes_no_words(b);
  ANSWER = "";
  screen.color(message_colour(b, COLOUR));
  const int length = static_cast<int>(PROMPT.size());
  // The column goes back through the reference, so a caller who passes the same variable again
  // gets the same column and no new centring. A prompt of 4 characters gives (70 - 4) / 2 = 33.
  if (COL == 0) COL = static_cast<int16_t>(round_half_even_quotient(70 - length, 2));  // (68 - N) / 2 + 1
  screen.locate(ROW, COL);
  screen.show_cursor(true);
  screen.print(PROMPT + words.hint + "? ");
  std::string key = io.keys.read_key();
  while (!one_of(words.yes_keys, key) && !one_of(words.no_keys, key)) key = io.keys.read_key();
  // The colour changes before the echo, so the answer word appears in the normal colour even when
  // the question had its own.
  screen.color(b.COLOUR_NORMAL);
  screen.show_cursor(false);
  const bool yes = one_of(words.yes_keys, key);
  ANSWER = yes ? "Y" : "N";
  screen.print(yes ? words.yes_word : words.no_word);
  if (ERASE != 0) {
    screen.color(b.COLOUR_BACKGROUND);
    screen.locate(ROW, COL);
    // 11 is the hint (6), "? " (2) and the answer word (3).
    screen.print(std::string(static_cast<size_t>(length + 11), ' '));
  }
  screen.color(b.COLOUR_NORMAL);
}

}  // namespace orv
