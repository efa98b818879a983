// The removal of posted invoices from the transaction files PSBDY and PSHDR:
// every transaction posted on or before a cut-off date goes, except open
// layaways, and the links between the two files are renumbered.
//
// It never loses a transaction. The live files are held exclusively and only
// read; the new files are built whole in memory, written as PSBDY.NEW and
// PSHDR.NEW and flushed to the disk; then a marker is written and each new
// file replaces its live file in one step, PSBDY first. A stop between the
// two replacements leaves the marker, and the next start finishes the second
// (finish_interrupted_removal). A failure before the replacements (a full
// disk, 61) leaves both live files as they were.
//
// The rules, on the records in memory:
// - a header is removed when HDR_POSTED is "Y" and HDR_DATE is on or before
//   the cut-off (yymmdd texts), unless it is an outstanding layaway, and
//   unless the chain of a kept header reaches it through HDR_LINK;
// - a header takes its items and payments with it (a payment whose first
//   byte is "H" is no header); a header whose counts lie outside 0-999 and
//   0-5 is kept with the records up to the next header;
// - records that belong to no header are not copied;
// - HDR_LINK and HDR_PSHDR_REC of every kept header are renumbered (a link
//   that names no kept header becomes 0), and a PSHDR detail is kept when a
//   kept header links to it, with PSHDR_BODY_REC naming that header;
// - POSTED_LAYAWAY_COUNT counts the kept layaways that are posted.
// A control count that disagrees with its file (below the records the file
// holds, or negative) refuses the removal, changing nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/statement.h"
#include "store/transaction_walk.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

namespace removal {

inline constexpr int kRecordLength = 128;

// The file numbers of the job.
inline constexpr int kBodyFile = 2;
inline constexpr int kNewBodyFile = 3;
inline constexpr int kDetailsFile = 4;
inline constexpr int kNewDetailsFile = 5;
inline constexpr int kMarkerFile = 6;

// The count of a control record checked against the file's byte length: the
// count, cut to the records the file holds after record 1 (records past it
// are not the file's); nullopt when it is negative. An empty file counts 0.
std::optional<int32_t> agreed_count(int64_t byte_length, int64_t count);

// What the removal makes of the data records of the two files (each a run of
// 128-byte records, record 1 left out).
struct Plan {
  std::string body;     // the new PSBDY data records
  std::string details;  // the new PSHDR detail records
  int32_t body_count = 0;
  int16_t posted_layaways = 0;
  int16_t detail_count = 0;
  std::vector<std::string> removed_invoices;  // HDR_INVOICE_NO of each removed header, in file order
  std::vector<std::string> dropped_details;   // PSHDR_INVOICE_NO of each detail not kept
};

// What the removal shows while it works: the pass begun (1 the body pass, 2
// the header pass; total = the data records of both files), and the data
// record just passed (the body's records first, then the details' after
// them) with, when it was a removed header or a dropped detail, its invoice
// number.
struct Screen {
  std::function<void(int pass, int64_t total)> pass;
  std::function<void(int64_t record, const std::string* removed_invoice)> progress;
};

Plan plan_removal(std::string_view body, std::string_view details, std::string_view cut_off,
                  const Screen& screen = {});

// The control records of the new files: the counts, then blanks.
std::string body_control(const Plan& plan);
std::string details_control(const Plan& plan);

// The DOS names of the job's files, as the stations' readers know them too.
using Names = RemovalNames;
Names names(const SharedBlock& block);

enum class Outcome { kDone, kBodyCountDisagrees, kDetailsCountDisagrees };

// The whole removal over the files named, each step one statement of
// statements (36000-36999), so that a file another station holds meets the
// program's waits. Files kBodyFile .. kMarkerFile are closed on return.
Outcome remove_posted_invoices(dos::FileTable& files, dos::Statements& statements, const Names& names,
                               std::string_view cut_off, const Screen& screen = {});

// True when a removal stopped between its two replacements; then finishes it.
bool finish_interrupted_removal(dos::FileTable& files, dos::Statements& statements, const Names& names);

}  // namespace removal
}  // namespace orv
