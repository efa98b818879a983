#include "posting/write_set.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/formula.h"
#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv {

namespace {

// The unit a disk writes whole: a record cut off by a stop holds, in each
// sector it spans, either all of what was there or all of what was written.
constexpr int64_t kSectorBytes = 512;

// What was written to the open file, on the disk before the next step.
void keep_on_disk(dos::FileTable& files, int file_no) { files.flush(file_no); }

std::string journal_name(const SharedBlock& block) { return FNDATFIL(block, postjrnl::kName); }

void write_journal(dos::FileTable& files, const SharedBlock& block, const postjrnl::Plan& plan,
                   const CommitWatch& watch) {
  const std::string name = journal_name(block);
  files.close(kJournalFile);
  if (!files.find(name).empty()) files.kill(name);
  files.open(kJournalFile, name, dos::FileMode::kBinary);
  const std::string body = postjrnl::encode(plan);
  files.put_bytes(kJournalFile, 1, body);
  keep_on_disk(files, kJournalFile);
  if (watch) watch(CommitStep::kJournalWritten, 0);
  files.put_bytes(kJournalFile, static_cast<int64_t>(body.size()) + 1, postjrnl::kCommitMark);
  keep_on_disk(files, kJournalFile);
  if (watch) watch(CommitStep::kJournalCommitted, 0);
}

// Takes the commit back (zero bytes over the mark, kept on disk) before the
// journal goes, so that a journal whose removal a crash undoes is no plan.
void empty_journal(dos::FileTable& files, const SharedBlock& block) {
  const std::string name = journal_name(block);
  if (!files.is_open(kJournalFile)) {
    if (files.find(name).empty()) return;
    files.open(kJournalFile, name, dos::FileMode::kBinary);
  }
  const int64_t length = files.lof(kJournalFile);
  const int64_t mark = static_cast<int64_t>(postjrnl::kCommitMark.size());
  if (length >= mark) {
    files.put_bytes(kJournalFile, length - mark + 1, std::string(static_cast<size_t>(mark), '\0'));
    keep_on_disk(files, kJournalFile);
  }
  files.close(kJournalFile);
  files.kill(name);
}

// HDR_POSTED "Y" in the header. After a plan's records the mark is kept on
// disk before the journal goes, or a crash could leave the records posted,
// the journal gone and the sale unposted, to be posted twice. A transaction
// with nothing planned loses nothing if a crash takes its mark.
void mark_posted(dos::FileTable& files, int psbdy_file, int32_t record, dos::Record header, bool keep) {
  psbdy::HDR_POSTED.set(header, "Y");
  files.put(psbdy_file, record, header);
  if (keep) keep_on_disk(files, psbdy_file);
}

bool same_header(const dos::Record& r, const postjrnl::Plan& plan) {
  using namespace psbdy;
  return r.size() >= kTransactionRecordLength && RECORD_KIND.view(r)[0] == kHeaderKind &&
         HDR_INVOICE_NO.view(r) == plan.invoice_no && HDR_DATE.view(r) == plan.date &&
         HDR_TRANS_TYPE.view(r)[0] == plan.type;
}

// How a record of a committed plan stands now.
enum class Standing { kOld, kNew, kTorn, kChanged };

Standing standing(const std::string& now, const postjrnl::Entry& e) {
  if (now == e.new_image) return Standing::kNew;
  if (now == e.old_image) return Standing::kOld;
  const int64_t start = static_cast<int64_t>(e.record - 1) * e.record_length;
  int64_t at = 0;
  while (at < e.record_length) {
    const int64_t sector_end = ((start + at) / kSectorBytes + 1) * kSectorBytes - start;
    const int64_t end = std::min<int64_t>(sector_end, e.record_length);
    const size_t pos = static_cast<size_t>(at), len = static_cast<size_t>(end - at);
    const std::string_view piece = std::string_view(now).substr(pos, len);
    if (piece != std::string_view(e.old_image).substr(pos, len) &&
        piece != std::string_view(e.new_image).substr(pos, len))
      return Standing::kChanged;
    at = end;
  }
  return Standing::kTorn;
}

// The files of a plan being finished, opened from kRecoveryFile on, one
// number each, and locked; unlocked and closed however the finish ends.
class RecoveryFiles {
 public:
  RecoveryFiles(dos::FileTable& files, const SharedBlock& block, const postjrnl::Plan& plan) : files_(files) {
    try {
      for (const postjrnl::Entry& e : plan.entries) {
        if (number_of_or_0(e.file) != 0) continue;
        const int number = kRecoveryFile + static_cast<int>(names_.size());
        if (number >= kLastRecoveryFile) throw dos::Error(dos::kTooManyFiles, "the posting journal names too many files");
        open_data_file(files_, block, number, e.file, e.record_length);
        names_.push_back(e.file);
        files_.lock(number);
      }
    } catch (...) {
      release();
      throw;
    }
  }
  ~RecoveryFiles() { release(); }
  RecoveryFiles(const RecoveryFiles&) = delete;
  RecoveryFiles& operator=(const RecoveryFiles&) = delete;

  int number_of(const std::string& name) const { return number_of_or_0(name); }
  void keep_on_disk() {
    for (size_t i = 0; i < names_.size(); ++i) orv::keep_on_disk(files_, kRecoveryFile + static_cast<int>(i));
  }

 private:
  void release() {
    for (size_t i = 0; i < names_.size(); ++i) {
      const int number = kRecoveryFile + static_cast<int>(i);
      try {
        files_.unlock(number);
      } catch (...) {
        // Closing the file releases its lock too.
      }
      files_.close(number);
    }
    names_.clear();
  }
  // The file numbers a recovery may use, below those kept across programs.
  static constexpr int kLastRecoveryFile = 50;
  int number_of_or_0(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (names_[i] == name) return kRecoveryFile + static_cast<int>(i);
    return 0;
  }

  dos::FileTable& files_;
  std::vector<std::string> names_;
};

}  // namespace

WriteSet::~WriteSet() {
  try {
    release();
  } catch (...) {
    // A file that cannot be unlocked is unlocked when it is closed.
  }
}

void WriteSet::lock(int file_no, std::string_view name) {
  if (files_joined_.contains(file_no)) return;
  files_.lock(file_no);
  files_joined_[file_no] = {std::string(name), files_.record_length(file_no), true};
}

void WriteSet::join_locked(int file_no, std::string_view name) {
  if (files_joined_.contains(file_no)) return;
  files_joined_[file_no] = {std::string(name), files_.record_length(file_no), false};
}

const WriteSet::Joined& WriteSet::joined(int file_no) const {
  const auto it = files_joined_.find(file_no);
  if (it == files_joined_.end())
    throw dos::Error(dos::kInternalError, "file " + std::to_string(file_no) + " is read for posting without its lock");
  return it->second;
}

void WriteSet::read(int file_no, int32_t record, dos::Record& out) {
  const Joined& j = joined(file_no);
  const auto it = plan_.find({file_no, record});
  if (it != plan_.end()) {
    out = dos::Record(j.record_length);
    out.assign(it->second.new_image);
    return;
  }
  files_.get(file_no, record, out);
}

int32_t WriteSet::last_planned(int file_no) const {
  const auto it = plan_.lower_bound({file_no + 1, INT32_MIN});
  if (it == plan_.begin()) return 0;
  const auto last = std::prev(it);
  return last->first.first == file_no ? last->first.second : 0;
}

void WriteSet::write(int file_no, int32_t record, const dos::Record& image) {
  const Joined& j = joined(file_no);
  const auto key = std::make_pair(file_no, record);
  auto it = plan_.find(key);
  if (it == plan_.end()) {
    dos::Record old;
    files_.get(file_no, record, old);
    it = plan_.emplace(key, Planned{old.bytes(), {}}).first;
    order_.push_back(key);
  }
  std::string bytes = image.bytes();
  bytes.resize(static_cast<size_t>(j.record_length), '\0');
  it->second.new_image = std::move(bytes);
}

void WriteSet::commit(const HeaderToMark& header, const CommitWatch& watch) {
  if (!order_.empty()) {
    postjrnl::Plan plan;
    plan.header_record = header.record;
    plan.invoice_no = psbdy::HDR_INVOICE_NO.get(header.header);
    plan.date = psbdy::HDR_DATE.get(header.header);
    plan.type = psbdy::HDR_TRANS_TYPE.view(header.header)[0];
    for (const auto& key : order_) {
      const Joined& j = joined(key.first);
      const Planned& p = plan_.at(key);
      plan.entries.push_back({j.name, j.record_length, key.second, p.old_image, p.new_image});
    }
    write_journal(files_, block_, plan, watch);
    int i = 0;
    std::vector<int> touched;
    for (const auto& key : order_) {
      dos::Record image(joined(key.first).record_length);
      image.assign(plan_.at(key).new_image);
      files_.put(key.first, key.second, image);
      if (std::find(touched.begin(), touched.end(), key.first) == touched.end()) touched.push_back(key.first);
      if (watch) watch(CommitStep::kRecordWritten, i);
      ++i;
    }
    for (const int file_no : touched) keep_on_disk(files_, file_no);
  }
  mark_posted(files_, header.psbdy_file, header.record, header.header, !order_.empty());
  if (watch) watch(CommitStep::kHeaderMarked, 0);
  if (!order_.empty()) {
    empty_journal(files_, block_);
    if (watch) watch(CommitStep::kJournalEmptied, 0);
  }
  drop();
}

void WriteSet::drop() {
  plan_.clear();
  order_.clear();
  release();
}

void WriteSet::release() {
  for (auto& [file_no, j] : files_joined_)
    if (j.own_lock) files_.unlock(file_no);
  files_joined_.clear();
}

int32_t find_planned_header(dos::FileTable& files, int psbdy_file, const postjrnl::Plan& plan) {
  dos::Record r(kTransactionRecordLength);
  if (plan.header_record > 1 && files.get_held(psbdy_file, plan.header_record, r) && same_header(r, plan))
    return plan.header_record;
  TransactionWalk walk(files, psbdy_file, 1);
  TransactionExtent place;
  while (walk.next(place, r))
    if (same_header(r, plan)) return place.header_record;
  return 0;
}

JournalFinish finish_journal(dos::FileTable& files, const SharedBlock& block, int psbdy_file) {
  JournalFinish result;
  const std::string name = journal_name(block);
  if (files.find(name).empty()) return result;
  files.close(kJournalFile);  // a retry after a lock finds it open
  files.open(kJournalFile, name, dos::FileMode::kBinary);
  const int64_t length = files.lof(kJournalFile);
  const std::string bytes = length > 0 ? files.get_bytes(kJournalFile, 1, static_cast<int>(length)) : "";
  const postjrnl::Reading reading = postjrnl::decode(bytes);
  if (reading.state != postjrnl::State::kCommitted) {
    files.close(kJournalFile);
    files.kill(name);
    if (reading.state == postjrnl::State::kIncomplete) result.kind = JournalFinish::Kind::kDropped;
    return result;
  }
  const postjrnl::Plan& plan = reading.plan;
  result.invoice_no = plan.invoice_no;
  // The plan's files, each open and locked while its records are looked at
  // and written, as the run that planned them held them.
  RecoveryFiles opened(files, block, plan);
  // Every record is looked at before any is written: a plan that meets a
  // record another station has changed writes nothing.
  std::vector<bool> to_write;
  for (const postjrnl::Entry& e : plan.entries) {
    dos::Record now;
    files.get(opened.number_of(e.file), e.record, now);
    const Standing s = standing(now.bytes(), e);
    if (s == Standing::kChanged) {
      files.close(kJournalFile);
      result.kind = JournalFinish::Kind::kConflict;
      result.file = e.file;
      result.record = e.record;
      return result;
    }
    to_write.push_back(s != Standing::kNew);
  }
  for (size_t i = 0; i < plan.entries.size(); ++i) {
    if (!to_write[i]) continue;
    const postjrnl::Entry& e = plan.entries[i];
    dos::Record image(e.record_length);
    image.assign(e.new_image);
    files.put(opened.number_of(e.file), e.record, image);
  }
  opened.keep_on_disk();
  const int32_t header_record = find_planned_header(files, psbdy_file, plan);
  if (header_record > 0) {
    dos::Record header;
    files.get(psbdy_file, header_record, header);
    mark_posted(files, psbdy_file, header_record, header, true);
  }
  empty_journal(files, block);
  result.kind = JournalFinish::Kind::kFinished;
  return result;
}

}  // namespace orv
