// PSERRORS, the printing program's event log: a dated line appended each
// time the program has to correct a setting. Records of 80 bytes, numbered
// from 1, no control record; each is one line of text, blank-padded and cut
// at 80 characters: the accounting date in its display form, a blank, the
// time of day as "h:mm AM", a blank and the text. Nothing in the system reads
// it back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

inline constexpr int kEventLogFile = 22;
inline constexpr int kEventLogRecordLength = 80;

// The record of text logged at time_of_day ("HH:MM" or "HH:MM:SS").
std::string event_log_line(const SharedBlock& block, std::string_view time_of_day,
                           std::string_view text);

// The records of a text that may not fit one: the first as event_log_line
// gives it, and what did not fit on records of their own, each starting
// under the first one's text (blanks in place of the date and time), broken
// at a blank where one stands; so a reader joining each continued record
// to the one before with a blank reads the whole text.
std::vector<std::string> event_log_lines(const SharedBlock& block, std::string_view time_of_day,
                                         std::string_view text);

// Appends line as the next record of PSERRORS, open as file_no with record
// length 80. The record number (the length over 80, plus 1, rounded) is taken
// under the file's whole-file lock and the line written before it is
// released, so two stations logging at once each keep their line. A lock held
// by another station throws dos::Error(kPermissionDenied) before anything is
// written; the caller's statement retries.
void append_event_line(dos::FileTable& files, int file_no, std::string_view line);
// The lines as consecutive records, all under one hold of the lock.
void append_event_lines(dos::FileTable& files, int file_no, const std::vector<std::string>& lines);

}  // namespace orv
