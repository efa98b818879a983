// What KELD's device and option set-ups (cash drawer, pole display, posting
// options, card-authorization package) work with, and their one way with
// the settings record of PSCC: read at the job's start with no lock held,
// so that other stations read PSCC (a sale's start among them) while the
// user answers or a device is tested; saved at the end under the whole-file
// lock, replacing only the bytes the job owns.
#pragma once

#include <functional>
#include <string>

#include "platform/record.h"
#include "platform/statement.h"
#include "shared/entry/field_io.h"

namespace dos {
class CommandInterpreter;
class FileTable;
}

namespace orv {

class DeviceAnswers;

struct SetUpJob {
  FieldIo& io;
  dos::FileTable& files;
  dos::Statements& statements;
  dos::CommandInterpreter& shell;
  std::function<const std::string&(int)> message;
  DeviceAnswers& answers;
};

// Record 1 of PSCC as the job starts with it (the defaults of a new file
// when it holds none): opened, read and closed as statement.
dos::Record read_job_settings(SetUpJob& job, int statement);

// PSCC opened, its record 1 read and written back under the whole-file lock
// with the job's bytes replaced, and closed, as statement; false when the
// error handler let the job go on without it.
bool save_job_settings(SetUpJob& job, int statement, const std::function<void(dos::Record&)>& replace_own_bytes);

// Blanks row (79 columns from column 1).
void clear_row(SetUpJob& job, int row);
// Text centred on row by FNCENTRE (in the hint colour), the row blanked first.
void centred_on_row(SetUpJob& job, int row, const std::string& text);

}  // namespace orv
