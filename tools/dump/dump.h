// The dump of a data file: every record, in file order, as "field = value"
// lines in its layout's names, the record kind told by the file's own rules
// (record 1's counts, the transaction walk, the index runs). Bytes no field
// names are shown too, so two dumps agree exactly when the files do. Stored
// passwords are shown as their stored bytes, never decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/record.h"
#include "shared/index/record_layout.h"

namespace orv::dump {

// The lines of one record through a layout.
std::string dump_record(const dos::Record& record, const RecordLayout& layout);

// The dump of a whole file by its name (PSBDY.RND, INDEX01.RND, ...; the
// directory and the ending are ignored, case does not matter) and its bytes.
// A name the tool does not know gives a one-line answer saying so.
std::string dump_file(std::string_view file_name, std::string_view bytes);

// The record length of a file of this name and the layout of each of its
// whole records (nullptr for a record no layout names), told by the same
// rules as the dump; a record length of 0 for a name the tool does not know.
struct FileRecords {
  int record_length = 0;
  std::vector<const RecordLayout*> layouts;
};
FileRecords file_records(std::string_view file_name, std::string_view bytes);

// True when the tool knows files of this name.
bool known_file(std::string_view file_name);

}  // namespace orv::dump
