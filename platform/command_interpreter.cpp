/*
 * Splits a command line into words and redirections in one pass, and keeps the record of the
 * tests' interpreter. The parser gathers characters into one pending word; the last redirection
 * sign decides whether that word, once ended, is an argument or a file name.
 */
#include "platform/command_interpreter.h"

namespace dos {

namespace {

enum class Target { kWord, kOutput, kInput };

}  // namespace

CommandLine parse_command_line(std::string_view line) {
  CommandLine out;
  std::string word;
  bool in_word = false, quoted = false;
  Target target = Target::kWord;
  const auto finish_word = [&] {
    if (!in_word) return;
    if (target == Target::kOutput) out.output_file = word;
    else if (target == Target::kInput) out.input_file = word;
    else out.words.push_back(word);
    word.clear();
    in_word = false;
    // A redirection takes one word only; the next is an argument again.
    target = Target::kWord;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      // A quote alone starts a word, so "" gives an empty argument rather than none.
      in_word = true;
    } else if (quoted) {
      word += c;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      finish_word();
    } else if (c == '>' || c == '<') {
      finish_word();
      target = c == '<' ? Target::kInput : Target::kOutput;
      if (c == '>') out.append_output = i + 1 < line.size() && line[i + 1] == '>';
      // Skips the second sign of ">>", which would otherwise count as a new redirection and reset
      // append_output.
      if (out.append_output && c == '>') ++i;
    } else if (c == '|') {
      finish_word();
      out.piped = true;
      break;
    } else {
      word += c;
      in_word = true;
    }
  }
  finish_word();
  return out;
}

void RecordingCommandInterpreter::run(std::string_view command_line) {
  lines_.emplace_back(command_line);
  if (stand_in_) stand_in_(command_line);
}

void RecordingCommandInterpreter::run_interactive() { ++prompts_; }

}  // namespace dos
