// The resource builder: turns the readable source of a program's text
// resource (resources/<CODE>.res.txt) into the fixed lines that are appended
// to the program's executable, and appends them.
//
// Source form: one resource line per source line, written as the program
// reads it (columns 1-76; trailing blanks of a source line are dropped, the
// texts that need blanks keep them inside their quotes). Lines starting with
// "#" and empty lines are left out. A section head is "* TAG: params" (a
// three-letter tag is followed by ": ", so its key is still 7 characters);
// its first parameter is the count of the entries that follow. The last line
// is "ENDOFILE".
//
// Built form: 81-byte lines, columns 1-76 the content padded with blanks,
// columns 77-78 the message number right-aligned on the lines of the MESS
// section and blank elsewhere, column 79 "*" on heads and on the end line and
// "|" on every other line, then CR LF.
//
// Build faults (each reported with its source line): a line longer than 76
// columns or holding a byte outside printable ASCII, a malformed or repeated
// head, content before the first head or after the end line, a count that
// does not match the lines that follow, more than 99 messages (their numbers
// fill columns 77-78), a required section that is missing, no end line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::resource {

inline constexpr int kLineLength = 81;
inline constexpr int kContentColumns = 76;
inline constexpr std::string_view kEndLine = "ENDOFILE";

// Every fault found in one source, one per line of what().
class BuildError : public std::runtime_error {
 public:
  explicit BuildError(const std::string& faults) : std::runtime_error(faults) {}
};

// Builds the resource. required_tags are the section tags the program reads
// ("MESS", "DMEN", ...); source_name prefixes the fault lines. Throws
// BuildError.
std::string build_text_resource(std::string_view source, const std::vector<std::string>& required_tags,
                                std::string_view source_name = "resource");

// The program file executable with resource behind its ELF image; a resource
// appended earlier is replaced. Throws BuildError when executable is not an
// ELF file or is shorter than its image.
std::string append_text_resource(std::string_view executable, std::string_view resource);

}  // namespace orv::resource
