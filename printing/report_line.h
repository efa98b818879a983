// What the printed reports and forms share about a printed line: a card's
// reference shown by its last four characters only, and a line of a report
// on print channel 99 that reaches its columns past the control strings
// sent on it. The channel counts a control string's bytes as columns, so a
// TAB to a column of the printed line goes that many further; a text that
// already reaches the column moves on to the next line, where no control
// bytes stand. Each print is one statement of the program's, so a refused
// write is retried alone.
#pragma once

#include <string>

#include "platform/file_table.h"
#include "platform/statement.h"

namespace orv {

// A card's reference, trimmed, with every character but the last four
// turned into "*".
std::string masked(const std::string& reference);

class ReportLine {
 public:
  // statement: the number the program gives its print statements.
  ReportLine(dos::FileTable& files, dos::Statements& statements, int statement)
      : files_(files), statements_(statements), statement_(statement) {}

  // Text alone, or text and a line end.
  void print_text(const std::string& text);
  void print_line(const std::string& text);
  // A control string sent on the current line. It takes no column on
  // paper, whatever the channel counts for it (a line feed inside it sets
  // the channel's count back to 1 where the head stays in its column).
  void send_control(const std::string& control);
  // The job's destination has just been opened: what the channel holds on
  // its line so far (the printer's opening bytes) is control bytes.
  void job_opened();
  // Column `column` of the printed line reached by TAB.
  void tab_to(int column);
  // A report that prints while it scans goes out whole or not at all: its
  // lines wait with the file table from hold() until the report is complete,
  // then send_held() sends them (one statement, retried alone like any
  // print; nothing when nothing is held), or drop_held() forgets them when
  // the scan stopped at a transaction it cannot print; the column is then
  // where the hold began.
  void hold();
  void send_held();
  void drop_held();

 private:
  dos::FileTable& files_;
  dos::Statements& statements_;
  int statement_;
  int control_bytes_ = 0;  // the channel's column less the column on paper
  int held_control_bytes_ = 0;  // control_bytes_ when the hold began
};

}  // namespace orv
