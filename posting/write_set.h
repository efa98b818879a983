// The write set of one transaction being posted: every record the
// transaction changes is read through it, first under its file's whole-file
// lock (taken where the posting loop takes it, and held until the
// transaction is written or dropped), and every later read of the record
// sees the image planned for it. Nothing reaches a file before the
// transaction is complete; then commit() writes the plan to the journal
// POSTJRNL and keeps it on disk, writes the records, marks the header posted
// and empties the journal. A run cut off anywhere leaves either no plan (the
// files as they were) or a committed plan, which finish_journal() completes
// at the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/record.h"
#include "store/posting_journal.h"

namespace dos {
class FileTable;
}

namespace orv {

struct SharedBlock;

// The file number of the journal, and the first of those a recovery opens
// the plan's files with (one each, below 50).
inline constexpr int kJournalFile = 23;
inline constexpr int kRecoveryFile = 24;

// The points of a commit, for a test that cuts it off there.
enum class CommitStep {
  kJournalWritten,    // the plan in the journal, without its commit mark
  kJournalCommitted,  // the commit mark on disk
  kRecordWritten,     // one record of the plan in its file (index given)
  kHeaderMarked,      // HDR_POSTED "Y" in the header
  kJournalEmptied,
};
using CommitWatch = std::function<void(CommitStep, int)>;

// The header a commit marks: its record in the open PSBDY and the copy of it
// kept at its reading.
struct HeaderToMark {
  int psbdy_file = 0;
  int32_t record = 0;
  dos::Record header;
};

class WriteSet {
 public:
  WriteSet(dos::FileTable& files, const SharedBlock& block) : files_(files), block_(block) {}
  ~WriteSet();
  WriteSet(const WriteSet&) = delete;
  WriteSet& operator=(const WriteSet&) = delete;

  // The open data file file_no, named as FNDATFIL takes name, joins the
  // transaction: its whole-file lock is taken now and held until commit()
  // or drop(). A lock held by another station throws dos::Error(70) before
  // anything is planned; the caller's statement retries.
  void lock(int file_no, std::string_view name);
  // A file the run holds locked itself (PSBDY): its records may be planned,
  // its lock is left to the run.
  void join_locked(int file_no, std::string_view name);

  // The record as the transaction sees it: its planned image, else the
  // file's. REQUIRES: the file joined (else dos::Error(kInternalError)).
  void read(int file_no, int32_t record, dos::Record& out);
  // Plans image for the record; the file is not touched.
  void write(int file_no, int32_t record, const dos::Record& image);

  size_t planned() const { return order_.size(); }
  // True when the file has joined the transaction (locked or taken in).
  bool has(int file_no) const { return files_joined_.contains(file_no); }
  // The last record of the file that the plan writes, 0 when none.
  int32_t last_planned(int file_no) const;

  // Writes the plan whole: the journal (kept on disk, then its commit mark),
  // each record, the header's HDR_POSTED "Y", the journal emptied; then the
  // transaction's locks are released. watch is called after each step.
  void commit(const HeaderToMark& header, const CommitWatch& watch = {});
  // Forgets the plan and releases the transaction's locks; nothing written.
  void drop();

 private:
  struct Joined {
    std::string name;
    int record_length = 0;
    bool own_lock = false;
  };
  struct Planned {
    std::string old_image, new_image;
  };
  const Joined& joined(int file_no) const;
  void release();

  dos::FileTable& files_;
  const SharedBlock& block_;
  std::map<int, Joined> files_joined_;
  std::map<std::pair<int, int32_t>, Planned> plan_;
  std::vector<std::pair<int, int32_t>> order_;
};

// What the start of a run found in the journal.
struct JournalFinish {
  enum class Kind {
    kNothing,   // no plan
    kDropped,   // a plan cut off before it was complete: dropped, the files untouched
    kFinished,  // a committed plan: its records and the header's mark completed
    kConflict,  // a record of the plan changed since by another station: nothing written
  };
  Kind kind = Kind::kNothing;
  std::string invoice_no;
  std::string file;    // kConflict: the file and record found changed
  int32_t record = 0;
};

// Finishes or drops the journal left by a run that was cut off, under the
// run's PSBDY lock (psbdy_file open and locked). A committed plan's record
// that holds its old image, or a mix of old and new cut at a sector
// boundary, gets its new image; one holding its new image is left; any
// other content was written since by another station and is never
// overwritten: the plan stays in the journal and the answer names the file
// and record. The header is found by its record, or by invoice, date and
// type after a removal, and only its HDR_POSTED byte changes.
JournalFinish finish_journal(dos::FileTable& files, const SharedBlock& block, int psbdy_file);

// A plan's header as the journal names it, found in the open PSBDY: at its
// record when that is the same header, else the first header of that
// invoice, date and type; 0 when there is none.
int32_t find_planned_header(dos::FileTable& files, int psbdy_file, const postjrnl::Plan& plan);

}  // namespace orv
