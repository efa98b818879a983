/*
 * Brackets a set-up job with one read and one save of the settings record, each opening and
 * closing PSCC itself, so nothing stays open between them while the user answers.
 */
#include "utilities/keld/set_up_job.h"

#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

void open_settings(SetUpJob& job) {
  // A statement run again after a wait may find the number still open from its first try, so it is
  // closed before opening.
  job.files.close(kTenderFile);
  open_data_file(job.files, job.io.block, kTenderFile, "PSCC", pscc::kRecordLength);
}

}  // namespace

dos::Record read_job_settings(SetUpJob& job, int statement) {
  // These defaults are what the caller gets if the statement is given up before the read.
  dos::Record settings = pscc::default_settings();
  job.statements.stmt(statement, [&] {
    open_settings(job);
    settings = pscc::read_settings(job.files, kTenderFile);
    job.files.close(kTenderFile);
  });
  return settings;
}

bool save_job_settings(SetUpJob& job, int statement, const std::function<void(dos::Record&)>& replace_own_bytes) {
  const bool saved = job.statements.stmt(statement, [&] {
    open_settings(job);
    pscc::update_settings(job.files, kTenderFile, replace_own_bytes);
    job.files.close(kTenderFile);
  });
  // A save cut short never reached its own close.
  if (!saved) job.files.close(kTenderFile);
  return saved;
}

void clear_row(SetUpJob& job, int row) {
  job.io.screen.locate(row, 1);
  job.io.screen.print(std::string(79, ' '));
}

void centred_on_row(SetUpJob& job, int row, const std::string& text) {
  clear_row(job, row);
  // Blanking the row moved the cursor, so it is set back before the text is printed.
  job.io.screen.locate(row, 1);
  job.io.screen.print(FNCENTRE(job.io.block, job.io.screen, text));
}

}  // namespace orv
