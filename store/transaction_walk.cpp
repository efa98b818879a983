/*
 * Steps through the transactions of PSBDY and finds the PSHDR details that belong to a header. The
 * walk takes its limit from the control record once, when it is built, and each step uses the
 * header's counts to find the next place to read. Looking up details goes through one check that
 * the detail record names the header back, applied to PSHDR.NEW first while a removal lies stopped
 * and then to PSHDR. Numbers read from the files are checked against what the files hold before
 * they are used as record positions.
 */
#include "store/transaction_walk.h"

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"

#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"

namespace orv {

BodyControl read_body_control(dos::FileTable& files, int file_no) {
  BodyControl c;
  // Record 1 holds the counts, so it is taken off the number of data records; the max keeps an
  // empty file at 0 instead of -1.
  const int64_t held = std::max<int64_t>(0, records_held(files, file_no) - 1);
  // Leaves before the read, since an empty file has no record 1 to get.
  if (files.lof(file_no) == 0) return c;
  dos::Record r;
  files.get(file_no, 1, r);
  c.body_record_count =
      static_cast<int32_t>(std::clamp<int64_t>(psbdy::BODY_RECORD_COUNT.get(r), 0, held));
  // Limited by the count already cut above, so the order of the two matters. The cast loses
  // nothing: the field is 16 bits wide and the clamp cannot raise a value above what was stored,
  // apart from lifting a negative one to 0.
  c.posted_layaway_count = static_cast<int16_t>(
      std::clamp<int32_t>(psbdy::POSTED_LAYAWAY_COUNT.get(r), 0, c.body_record_count));
  return c;
}

// Data record 1 is file record 2, hence the + 1; a start below 1 is raised so that the control
// record is never taken for a transaction. The counts are read here once, so records added later
// are not seen by this walk.
TransactionWalk::TransactionWalk(dos::FileTable& files, int file_no, int32_t first_data_record)
    : files_(files),
      file_no_(file_no),
      control_(read_body_control(files, file_no)),
      record_(std::max<int32_t>(first_data_record, 1) + 1) {}

bool TransactionWalk::next(TransactionExtent& place, dos::Record& header) {
  while (record_ <= control_.last_record()) {
    // record_ moves on only after this read has succeeded, which is why a repeated call tries the
    // same record again. The caller's header is overwritten even when the record turns out not to
    // be one, so it means something only after true.
    files_.get(file_no_, record_, header);
    if (psbdy::RECORD_KIND.get(header)[0] != psbdy::kHeaderKind) {
      ++record_;
      continue;
    }
    place = transaction_extent(header, record_, control_.last_record());
    record_ = place.next_record();
    return true;
  }
  return false;
}

int16_t read_pshdr_count(dos::FileTable& files, int file_no) {
  return static_cast<int16_t>(read_record_count(files, file_no, pshdr::PSHDR_COUNT, 2));
}

RemovalNames removal_names(const SharedBlock& block) {
  // The order must follow the members of RemovalNames. They are all strings, so two names
  // exchanged here would still compile.
  return {FNDATFIL(block, "PSBDY"), FNNEWFIL(block, "PSBDY"), FNDATFIL(block, "PSHDR"), FNNEWFIL(block, "PSHDR"),
          FNNEWFIL(block, "PSREMOVE")};
}

StoppedRemoval find_stopped_removal(dos::FileTable& files, const SharedBlock& block, int free_file) {
  const RemovalNames names = removal_names(block);
  try {
    // While PSBDY.NEW stands, the live PSBDY has not been replaced and its headers still match the
    // old PSHDR. Once PSHDR.NEW is gone too, both have been replaced. Neither state needs the
    // second look-up.
    if (files.find(names.marker).empty() || !files.find(names.new_body).empty() ||
        files.find(names.new_details).empty())
      return {};
  } catch (const dos::Error&) {
    return {};
  }
  return {names.new_details, free_file};
}

namespace {

// The detail record at record of a PSHDR open as file, when it is one the
// file counts and it names the header at header_record back.
bool names_header_back(dos::FileTable& files, int file, int16_t count, int16_t record, int32_t header_record,
                       dos::Record& details) {
  // The range is tested before the read, so a damaged number never reaches the file. With a count
  // of 2 the valid records are 2 and 3. details may be filled although the answer is false, so
  // callers must go by the result.
  return record >= 2 && record <= count + 1 && read_held_record(files, file, record, details) &&
         pshdr::PSHDR_BODY_REC.get(details) == header_record;
}

// The details at record of the stopped removal's PSHDR.NEW, opened only
// while it is there (an open would make a missing one) and closed again.
bool read_from_new_details(dos::FileTable& files, const StoppedRemoval& stopped, int16_t record,
                           int32_t header_record, dos::Record& details) {
  // Read into a record of its own, so that a miss here leaves the caller's details as they were.
  dos::Record found(kTransactionRecordLength);
  bool named = false;
  try {
    // A number already open belongs to someone else, so this returns before the close below could
    // shut that file.
    if (files.is_open(stopped.file) || files.find(stopped.new_details).empty()) return false;
    files.open(stopped.file, stopped.new_details, dos::FileMode::kRandom, kTransactionRecordLength);
    // The count comes from PSHDR.NEW itself, because its numbering differs from that of the old
    // PSHDR.
    named = names_header_back(files, stopped.file, read_pshdr_count(files, stopped.file), record, header_record,
                              found);
  } catch (const dos::Error&) {
    named = false;
  }
  // Reached after a match, a miss and an error alike, so the number is free again for the next
  // header.
  files.close(stopped.file);
  if (named) details = found;
  return named;
}

}  // namespace

bool read_cash_customer(dos::FileTable& files, int pshdr_file, int16_t pshdr_count, const StoppedRemoval& stopped,
                        const dos::Record& header, int32_t header_record, dos::Record& details) {
  const int16_t record = psbdy::HDR_PSHDR_REC.get(header);
  // 0 stands for no details and record 1 holds the count. Leaving here also spares opening
  // PSHDR.NEW for headers that cannot have any.
  if (record < 2) return false;
  if (stopped.stands() && read_from_new_details(files, stopped, record, header_record, details)) return true;
  return names_header_back(files, pshdr_file, pshdr_count, record, header_record, details);
}

std::string unprintable_invoice_report(int statement, std::string_view invoice_no) {
  std::string number = trim_text(std::string(invoice_no));
  if (number.empty()) number = "(blank)";
  return print_using("Error code ## in line #####. ", {int32_t{dos::kOverflow}, int32_t{statement}}) + "Invoice " +
         number + " has an amount that is not a number.";
}

}  // namespace orv
