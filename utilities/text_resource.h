// The reader of a program's TEXT_RESOURCE: the fixed lines appended behind
// the load image of its own executable, open as a binary file (file 98).
//
// Layout: 81-byte lines (79 characters, CR LF) from the byte after the image
// (FNEXELEN + 1); only columns 1-76 are read. A section head has its key in
// columns 1-7 ("* MESS:", or "* DET: " for a three-letter tag) and its
// ";"-separated parameters from column 8, the first the count of entries;
// the entries are the lines right after it. The line "ENDOFILE" ends the
// resource. MESS holds the program's messages, message k = field 1 of line
// k after its head; DMEN holds a menu.
//
// Failures are dos::Errors that the frame's error handler reports like any
// other unexpected failure: 62 (input past end) for a resource without its
// end line or without a section the program reads, and for a section whose
// count is not a whole number of entries that the lines between its head
// and the end line hold (no table is sized from a count before that check).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_table.h"

namespace orv {

// A menu section (DMEN): its title and, per item, the item text, the code
// of the program to hand over to ("" for a job inside the program) and the
// loading message. Elements 0 of the item arrays are unused.
struct ResourceMenu {
  std::string title;
  std::vector<std::string> items, codes, loading_messages;
};

class TextResource {
 public:
  static constexpr int kLineLength = 81;
  static constexpr int kContentColumns = 76;

  TextResource() = default;

  // Scans the resource of the executable open as file, noting where the
  // heads of tags stand (a later head of a tag replaces an earlier one).
  static TextResource scan(dos::FileTable& files, int file, const std::vector<std::string>& tags);

  // The 7-character section key of a tag.
  static std::string section_key(std::string_view tag);

  bool has(std::string_view tag) const { return heads_.count(std::string(tag)) != 0; }
  // The head's parameters: columns 8-76, trailing blanks removed.
  std::string parameters(std::string_view tag) const;
  // The numeric value of the head's first field, checked to be at least 0
  // and no more than the lines between the head and the end line.
  int count(std::string_view tag) const;
  // The lines between the head and the end line, which bound every count a
  // section's head gives.
  int lines_held(std::string_view tag) const;
  // Line k (from 1) after the head, its 76 columns untrimmed.
  std::string line(std::string_view tag, int k) const;
  // The MESS section: element k = field 1 of line k; element 0 unused.
  std::vector<std::string> messages() const;
  // The DMEN section: head field 1 the item count, field 2 the title; two
  // lines per item, the item text, then the program code and the loading
  // message.
  ResourceMenu menu() const;

 private:
  int64_t head_position(std::string_view tag) const;
  // The count of entries of lines_per_entry lines each, checked as count() is.
  int entry_count(std::string_view tag, int lines_per_entry) const;
  std::string content_at(int64_t position) const;

  dos::FileTable* files_ = nullptr;
  int file_ = 0;
  std::map<std::string, int64_t> heads_;  // tag -> 1-based byte position of its head
  int64_t end_ = 0;                       // 1-based byte position of the end line
};

}  // namespace orv
