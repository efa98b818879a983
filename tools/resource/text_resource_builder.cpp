/*
 * Turns the source form of a text resource into fixed-width lines, and puts a finished resource
 * behind an ELF image. For a build, one Builder reads the source into sections, then checks the
 * required tags and the line counts. Each step adds its faults to one string instead of stopping,
 * so a single run reports them together. throw_faults must come before built, which formats the
 * sections without checking them again.
 */
#include "tools/resource/text_resource_builder.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/dos_error.h"
#include "shared/basic/formula.h"

namespace orv::resource {

namespace {

// How many lines a section's count asks for. Most sections hold one line per
// entry, some more; where a section may carry lines beyond its count (GRAX's
// tender labels keep a twelfth line behind a count of 11) only the least
// number is known.
struct LineRule {
  int lines_per_entry = 1;
  // When false, lines_per_entry gives only a lower limit and further lines are accepted.
  bool exact = false;
};

LineRule line_rule(std::string_view tag) {
  if (tag == "MESS") return {1, true};
  if (tag == "DMEN") return {2, true};  // item text, then program code and loading message
  return {1, false};
}

// The head is kept whole because it goes into the output too; count is what the head claims, and
// lines is what was really found under it.
struct Section {
  std::string tag;
  int head_line = 0;  // source line of the head
  std::string head;   // the head line as written
  int count = 0;
  std::vector<std::string> lines;
};

class Builder {
 public:
  explicit Builder(std::string_view name) : name_(name) {}

  void read(std::string_view source) {
    int number = 0;
    size_t at = 0;
    // The <= lets a last line without a line feed be read. A source that ends in a line feed gives
    // one more, empty line, which take_line drops.
    while (at <= source.size()) {
      size_t end = source.find('\n', at);
      if (end == std::string_view::npos) end = source.size();
      take_line(++number, source.substr(at, end - at));
      at = end + 1;
    }
    if (!ended_) fault(0, "no " + std::string(kEndLine) + " line");
  }

  void require(const std::vector<std::string>& tags) {
    for (const auto& tag : tags) {
      const bool present = std::any_of(sections_.begin(), sections_.end(),
                                       [&](const Section& s) { return s.tag == tag; });
      if (!present) fault(0, "section " + tag + " is missing");
    }
  }

  void check_counts() {
    for (const auto& s : sections_) {
      // Columns 77-78 hold a message's number: two digits at most.
      if (s.tag == "MESS" && s.count > 99)
        fault(s.head_line, "section MESS holds " + std::to_string(s.count) + " messages (at most 99)");
      // DMEN with a count of 5 needs exactly 10 lines. GRAX with a count of 11 passes with 12
      // lines but is at fault with 10.
      const LineRule rule = line_rule(s.tag);
      const int wanted = s.count * rule.lines_per_entry;
      const int found = static_cast<int>(s.lines.size());
      if (found == wanted || (!rule.exact && found > wanted)) continue;
      fault(s.head_line, "section " + s.tag + " counts " + std::to_string(s.count) + " but " +
                             std::to_string(found) + " lines follow (" + (rule.exact ? "" : "at least ") +
                             std::to_string(wanted) + " expected)");
    }
  }

  std::string built() const {
    std::string out;
    for (const auto& s : sections_) {
      out += line(s.head, "  ", '*');
      int message = 0;
      for (const auto& content : s.lines) {
        std::string number = "  ";
        if (s.tag == "MESS") {
          // Messages are numbered by their order from 1, right-aligned in two columns: 7 becomes "
          // 7". A third digit would make the line a byte too long, hence the limit of 99 in
          // check_counts.
          number = std::to_string(++message);
          if (number.size() < 2) number.insert(0, 1, ' ');
        }
        out += line(content, number, '|');
      }
    }
    // The end line is not stored in any section, so it is written here.
    out += line(std::string(kEndLine), "  ", '*');
    return out;
  }

  void throw_faults() const {
    if (!faults_.empty()) throw BuildError(faults_);
  }

 private:
  // Pads content to 76 columns; with the two number columns, the mark and CR LF that makes 81
  // bytes. resize would also cut longer text without a word, so take_line refuses such lines
  // first.
  static std::string line(const std::string& content, const std::string& columns_77_78, char column_79) {
    std::string out = content;
    out.resize(kContentColumns, ' ');
    return out + columns_77_78 + column_79 + "\r\n";
  }

  void take_line(int number, std::string_view raw) {
    // Trimming the carriage return lets sources with either line ending through, and trailing
    // blanks do not count towards the width.
    std::string text(raw);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) text.pop_back();
    // Blank lines and lines with # in column 1 are skipped before all other checks. They never
    // count as section content and may also follow the end line.
    if (text.empty() || text[0] == '#') return;
    if (ended_) return fault(number, "text after the " + std::string(kEndLine) + " line");
    if (static_cast<int>(text.size()) > kContentColumns)
      return fault(number, "longer than " + std::to_string(kContentColumns) + " columns (" +
                               std::to_string(text.size()) + ")");
    // A byte above 127 is caught whether char is signed or not: it is either negative, so below
    // the blank, or above the tilde. A tab inside the line is refused too.
    if (std::any_of(text.begin(), text.end(), [](char c) { return c < ' ' || c > '~'; }))
      return fault(number, "a character outside printable ASCII");
    // Tested before the section heads, so the end line is never parsed as one.
    if (text == kEndLine) {
      ended_ = true;
      return;
    }
    if (text.starts_with("* ")) return take_head(number, text);
    if (sections_.empty()) return fault(number, "content before the first section head");
    sections_.back().lines.push_back(text);
  }

  void take_head(int number, const std::string& text) {
    const std::optional<std::string> tag = head_tag(text);
    if (!tag) return fault(number, "malformed section head \"" + text + "\" (\"* TAG:\" or \"* TAG: \" in columns 1-7)");
    for (const auto& s : sections_)
      if (s.tag == *tag) return fault(number, "section " + *tag + " given twice");
    const std::optional<int> count = head_count(text);
    if (!count) return fault(number, "section " + *tag + ": the count is not a number");
    sections_.push_back(Section{*tag, number, text, *count, {}});
  }

  // The tag of a head whose key fills columns 1-7: "* " + four characters +
  // ":", or "* " + three characters + ": ".
  static std::optional<std::string> head_tag(const std::string& text) {
    // The size tests below run before this is called, so the range stays inside the text. The
    // unsigned char matters because isalnum is undefined for negative values.
    auto tag_chars = [&](size_t from, size_t n) {
      return std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + n),
                         [](unsigned char c) { return std::isalnum(c) != 0; });
    };
    // Trailing blanks are already gone, so "* MESS:" still has its 7 characters and fails later
    // for want of a count, while a bare three-character head such as "* ABC:" has only 6 and is
    // malformed.
    if (text.size() >= 7 && tag_chars(2, 4) && text[6] == ':') return text.substr(2, 4);
    if (text.size() >= 7 && tag_chars(2, 3) && text[5] == ':' && text[6] == ' ') return text.substr(2, 3);
    return std::nullopt;
  }

  // Field 1 of the parameters in columns 8 on, as a whole number.
  static std::optional<int> head_count(const std::string& text) {
    // For "* MESS: 12;5" this takes " 12;5", cuts it at the semicolon and trims it to "12". An
    // empty field gives no count, but 0 is a valid one.
    std::string field = text.size() > 7 ? text.substr(7) : std::string();
    field = field.substr(0, field.find(';'));
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    field = field.substr(first, field.find_last_not_of(' ') - first + 1);
    // Four digits at most keep stoi from throwing and the doubled count within an int (9999 * 2 =
    // 19998). A sign is refused, so a count is never negative.
    if (field.size() > 4 || !std::all_of(field.begin(), field.end(), [](unsigned char c) { return std::isdigit(c); }))
      return std::nullopt;
    return std::stoi(field);
  }

  // Number 0 stands for a fault of the whole source and leaves the line number out. Each fault
  // ends in a line feed, so they can be joined as they are.
  void fault(int number, const std::string& what) {
    faults_ += name_ + (number > 0 ? ":" + std::to_string(number) : std::string()) + ": " + what + "\n";
  }

  std::string name_;
  std::vector<Section> sections_;
  bool ended_ = false;
  std::string faults_;
};

}  // namespace

std::string build_text_resource(std::string_view source, const std::vector<std::string>& required_tags,
                                std::string_view source_name) {
  Builder builder(source_name);
  builder.read(source);
  builder.require(required_tags);
  builder.check_counts();
  builder.throw_faults();
  return builder.built();
}

std::string append_text_resource(std::string_view executable, std::string_view resource) {
  // The literal is in two pieces because E is a hex digit and would otherwise be read as part of
  // the \x escape.
  if (!executable.starts_with("\x7f" "ELF")) throw BuildError("the program file is not an ELF executable");
  int64_t image = 0;
  try {
    image = FNEXELEN(executable.substr(0, kExecutableHeaderBytes));
  } catch (const dos::Error& e) {
    throw BuildError(std::string("the program file's header is not usable: ") + e.what());
  }
  // substr would quietly stop at the end of a short file, and the resource would then start before
  // the offset the header gives.
  if (image > static_cast<int64_t>(executable.size())) throw BuildError("the program file is shorter than its ELF image");
  // Only the image is kept, so anything already behind it is replaced. With an image of 1000 bytes
  // and an old resource of 810, the new one again starts at offset 1000, and the step can be
  // repeated.
  std::string out(executable.substr(0, static_cast<size_t>(image)));
  out += resource;
  return out;
}

}  // namespace orv::resource
