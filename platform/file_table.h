// The numbered files of a BASIC program, 1-255, in the modes of its OPEN
// statement: random (fixed records of a record length), binary (bytes at
// positions), input, output and append (sequential text). Output may also go
// to a device ("LPT1:", "COM1:9600,N,8,1", "PRN", "@UPC"), which the table
// opens through Devices.
//
// Guarantees, each failure a dos::Error with its DOS number:
// - numbers outside 1-255 or not open: 52; a number already open: 55; an
//   operation the file's mode does not allow: 54; a record number below 1: 63.
// - a random or binary open of a missing file creates it empty (named in upper
//   case); an input open of a missing file fails with 53.
// - a record, or bytes, past the end of the file read as zero bytes; writing
//   past the end extends the file (the gap reads as zero bytes). A write that
//   the disk or the host's file-size limit cannot take fails with 61 and
//   leaves no part of itself past the old end.
// - DOS's device names (NUL, CON, PRN, LPT1-4, COM1-4) open as devices in any
//   directory and with any extension; AUX and CLOCK$ fail with 64.
// - DOS file sharing between stations (other processes, or other FileTables):
//   a whole-file lock is held by the open file and dies with it or with its
//   process; while another station holds one, lock, record read and record
//   write fail with 70; an output or append open is exclusive, so it fails
//   with 75 while another station has the file open, and any open fails with
//   75 while another station has it open for output; deleting or renaming a
//   file that any station has open fails with 75. A station never conflicts
//   with itself: the numbers of one table that open the same file share it.
// - an exclusive open of a random or binary file (DOS's deny-all sharing)
//   fails with 75 while another station has the file open in any mode; while
//   it is held, every other station's open of the file fails with 75. The
//   station's own numbers may open the file beside it.
// - a flush returns only once what was written to the file (its bytes and
//   its length, and the file's name when this station created it) is on the
//   disk; it fails with 61 (full disk) or 57 (device error) as a failed write
//   does, and what could not be kept may then be lost at a crash.
// - a replace puts a file of a folder in the place of another file of the
//   same folder, in one step: every station opening the name afterwards, and
//   the name after a crash at any moment, finds the whole old file or the
//   whole new one, never a mix nor nothing (the new file reaches the disk
//   before the folder that names it). It fails with 75 while another station
//   has either file open; this station may hold either open, the target
//   exclusively too, and its numbers open on the new file then name the
//   target, while those open on the old target keep the old file, nameless,
//   until they are closed.
// - sequential output channels keep their current column (1-based, for TAB
//   and POS; a backspace moves it back one) and a line width after which a
//   line end (CR LF) is inserted;
//   255 means no wrap. LPT channels and PRN start at 80, all others at 255.
//
// - a file shortened by another program while it is open reads as its new
//   length says: what lies past the new end reads as zero bytes, as past
//   any end.
//
// Record and byte reads of a file that no station holds locked cost no
// system call, so scans over hundreds of thousands of records stay near the
// speed of the page cache.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/lock_counter.h"
#include "platform/mapped_copy.h"
#include "platform/record.h"

namespace dos {

class Drives;

enum class FileMode { kRandom, kBinary, kInput, kOutput, kAppend };

class FileTable;

// What a table that reads its random files straight out of memory maps
// (HostFileTable) shows of an open file and of an open number, so that a
// look at records (FileTable::look_at_records) is made where its caller
// stands in the common case of a scan: the records inside the map, and no
// station able to take or give up the whole-file lock while the look looks.
// The table alone changes them.
struct InPlaceFile {
  const char* map = nullptr;  // byte 0 of the file
  size_t capacity = 0;        // length of the mapping, which may reach past the end of the file
  size_t known = 0;           // bytes of the file known to exist (all inside the mapping)
  // The counter a read out of the map watches (lock_counter.h): one that
  // tells of a lock another station may hold or take, or always raised,
  // for a read the host must be asked about, or never raised nor changed
  // while this table holds the lock. A read that found it free counts if
  // it is unchanged after the read.
  const std::atomic<uint32_t>* read_watch = nullptr;

  // Gives the mapping up: the next read maps the file again, for what the
  // host then says it holds (after a page of it was found gone).
  void unmap();
};

struct InPlaceChannel {
  FileMode mode = FileMode::kRandom;
  int record_length = 128;
  int64_t position = 0;  // 0-based offset of the next byte
  bool past_end = false;
  InPlaceFile* in_place = nullptr;  // the open file; null for a device
  int column = 1;  // POS / LPOS
  // A held report on a device without a width (hold_output): where its
  // next bytes go in the block the table holds them in, and where that
  // block's room ends, so that a line that fits is copied there where the
  // caller stands; both null for any other channel.
  char* held_at = nullptr;
  char* held_end = nullptr;
};

// The look of look_at_records: a reference to a callable that takes the
// records' bytes and answers a record number, neither copied nor owned, so
// that a search makes no allocation for it.
class FileTableRecordsLook {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FileTableRecordsLook>>>
  FileTableRecordsLook(F&& f)  // NOLINT(google-explicit-constructor): lambdas pass straight in
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, const char* records) -> int64_t {
          return (*static_cast<std::remove_reference_t<F>*>(object))(records);
        }) {}
  int64_t operator()(const char* records) const { return call_(object_, records); }

 private:
  void* object_;
  int64_t (*call_)(void*, const char*);
};

class FileTable {
 public:
  static constexpr int kFirst = 1;
  static constexpr int kLast = 255;

  virtual ~FileTable() = default;

  // OPEN name FOR mode AS #number LEN = record_length. name is a DOS path
  // (relative to the current drive and directory) or a device name.
  virtual void open(int number, std::string_view name, FileMode mode, int record_length = 128) = 0;
  // OPEN name FOR RANDOM (or BINARY) ... LOCK READ WRITE: the file held by
  // this station alone while the number is open (other modes: 54).
  virtual void open_exclusive(int number, std::string_view name, FileMode mode, int record_length = 128) = 0;
  // OPEN name FOR RANDOM of a file the program only reads: one that is not
  // there reads as an empty file (LOF 0) and is not created, for as long as
  // the number is open; a PUT through it fails as on a read-only file.
  virtual void open_to_read(int number, std::string_view name, int record_length = 128);
  // CLOSE #number; a number that is not open is no error.
  virtual void close(int number) = 0;
  virtual void close_all() = 0;
  virtual bool is_open(int number) const = 0;

  // Random files: GET and PUT of record (1-based). get resizes buffer to the
  // record length; put writes the buffer cut or zero-padded to it.
  virtual void get(int number, int64_t record, Record& buffer) = 0;
  virtual void put(int number, int64_t record, const Record& buffer) = 0;
  // GET of records first .. first + out.size() - 1 into out, at one look
  // where the table gives one (look_at_records), so that a save another
  // station makes meanwhile is read whole or not at all; otherwise one GET
  // after another.
  void get_records(int number, int64_t first, std::span<Record> out);
  // LEN of the open number (one load for a number the table shows in
  // place).
  int record_length(int number) const {
    const InPlaceChannel* const c = number >= kFirst && number <= kLast ? in_place_[number] : nullptr;
    return c != nullptr ? c->record_length : record_length_otherwise(number);
  }
  // PUT of records first, first + 1, ... from bytes, a whole number of
  // records, in one write: a save of a file's records that belong together
  // (a new file, a form's layout), which a kill of the program leaves all
  // written or none. Fails as put does (a short last record: 63).
  virtual void put_records(int number, int64_t first, std::string_view bytes);
  // GET of a record the file holds whole, as LOF would tell: false, and
  // buffer left as it was, when the file ends before the record does (or
  // record is below 1).
  virtual bool get_held(int number, int64_t record, Record& buffer);

  // GET of a record's first bytes straight into out, for a search that
  // looks at a few bytes of many records and needs no Record: get's checks,
  // errors, zero bytes past the end, EOF and position, only the bytes land
  // in out. Copies the first min(out.size(), record length) bytes of the
  // record and returns the record length.
  virtual int get_leading(int number, int64_t record, std::span<char> out);

  // A look at records first .. first + count - 1 of an open random file
  // where they lie, for a search that probes many of them: look(records) is
  // called with the bytes of record first at records and every next record
  // record-length bytes on, all count of them inside the file, good only
  // during the call (which the table may make more than once: look must set
  // everything it changes), and answers the last record it looked at, where
  // GET of it would leave the position. The same checks and lock failures
  // as GET of every record of the range. False, and whatever look found not
  // to be used, where the table has no such view of the file, the file does
  // not hold all count records, or it was shortened while look looked: the
  // caller then reads the records one by one. A template, inline: on a
  // table that shows the file in place (InPlaceChannel), with the records
  // inside what it knows of the file, no lock held by this table and none
  // announced by any station, look is called straight on the map and
  // nothing else is; every other case goes to look_at_records_otherwise,
  // which makes the same look with the same results (the base table has
  // no such view: false).
  using RecordsLook = FileTableRecordsLook;
  template <class Look>
  bool look_at_records(int number, int64_t first, int64_t count, Look&& look);
  // The in-place part of look_at_records for one record: true when look
  // was called straight on the map, as look_at_records calls it, with the
  // position and EOF set as GET of the record sets them; false, nothing
  // used or changed but a mapping given up, in every other case, which the
  // caller then reads by GET (a lock announced, a record beyond what the
  // table knows, a number not shown in place, a page found gone). page_gone
  // (when given) tells the last case: the record lay inside what the table
  // knew of the file, which get_held takes as held, reading it as the
  // shortened file now has it (get).
  template <class Look>
  bool look_at_record_in_place(int number, int64_t record, Look&& look, bool* page_gone = nullptr);

  // LOF: the length of the file in bytes (0 for a device).
  virtual int64_t lof(int number) = 0;
  // EOF: input at the end of the data; random or binary when the last read
  // went past the end.
  virtual bool eof(int number) = 0;
  // Whole-file LOCK and UNLOCK (unlocking a file not locked is no error).
  virtual void lock(int number) = 0;
  virtual void unlock(int number) = 0;

  // Binary (also input and random) files: count bytes at the 1-based byte
  // position, or at the current position, which then moves past them.
  virtual std::string get_bytes(int number, int64_t position, int count) = 0;
  virtual std::string read_bytes(int number, int count) = 0;
  virtual void put_bytes(int number, int64_t position, std::string_view bytes) = 0;
  // SEEK: the 1-based position of the next byte read or written (of the
  // next record for a random file).
  virtual void seek(int number, int64_t position) = 0;
  virtual int64_t position(int number) const = 0;

  // Sequential input. LINE INPUT #: the next line without its CR LF. INPUT #
  // of one text item: leading blanks skipped, a quoted item up to its closing
  // quote, else up to a comma or the line end with trailing blanks removed.
  // Both fail with 62 at the end of the file.
  virtual std::string line_input(int number) = 0;
  virtual std::string input_item(int number) = 0;

  // Sequential output to files and devices: PRINT # text with no line end;
  // print_line adds CR LF, and sends the line with its end in one piece.
  virtual void print(int number, std::string_view text) = 0;
  void print_line(int number, std::string_view text);
  // POS / LPOS: the current column (1-based).
  virtual int column(int number) const = 0;
  // TAB(n): blanks up to column n; from past it, a line end first.
  virtual void tab(int number, int column) = 0;
  // WIDTH #number, width (255 = no wrap).
  virtual void set_width(int number, int width) = 0;
  // Output held back, for a report that goes out whole or not at all: from
  // hold_output on, what is printed or tabbed on the output channel stays
  // with the table, in order, and its column moves as though it had gone
  // out. release_output sends it in order, in pieces a device takes at
  // once, and ends the hold; a release that fails keeps what it has not
  // sent, and a retried release goes on from there, so every byte is sent
  // once. drop_held_output forgets it, ends the hold and sets the column
  // back to where the hold began. A CLOSE of a held channel sends what it
  // holds first (and fails as the release does, the channel still open).
  // FLUSH and LOF speak of what has gone out. A second hold goes on with the
  // first; a release or drop of a channel not held does nothing. A channel
  // not open for output or append: 54.
  virtual void hold_output(int number) = 0;
  virtual void release_output(int number) = 0;
  virtual void drop_held_output(int number) = 0;

  // Whole files by DOS name. KILL (wild cards allowed; nothing matching: 53);
  // NAME from AS to (missing: 53; to exists: 58; other drive: 74).
  virtual void kill(std::string_view name) = 0;
  virtual void rename(std::string_view from, std::string_view to) = 0;
  // The bytes and length written to the open file, on the disk (a device:
  // what it holds back, sent).
  virtual void flush(int number) = 0;
  // from (PSBDY.NEW) in the place of onto (PSBDY.RND) of the same folder, in
  // one step that a crash cannot split; onto need not exist. from missing:
  // 53; another drive or folder: 74; either a directory: 75.
  virtual void replace(std::string_view from, std::string_view onto) = 0;
  // DIR$: the first file name matching the pattern (upper case, without its
  // directory), or "" when none does.
  virtual std::string find(std::string_view pattern) = 0;

  // The drives and current directories that names are resolved against.
  virtual Drives& drives() = 0;

 protected:
  // record_length of a number the table does not show in place.
  virtual int record_length_otherwise(int number) const = 0;
  // look_at_records of every case its in-place look does not take.
  virtual bool look_at_records_otherwise(int number, int64_t first, int64_t count, RecordsLook look);
  // print_line of every line the room of a held report does not take.
  virtual void print_line_otherwise(int number, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line += text;
    line += "\r\n";
    print(number, line);
  }

  // What the in-place look of look_at_records did.
  enum class InPlace { kMade, kNotMade, kPageGone };
  template <class Look>
  InPlace look_in_place(int number, int64_t first, int64_t count, Look&& look);

  // The open numbers a table shows in place, by number (null for a number
  // not shown so, or not open): set by the table, read by the in-place
  // looks.
  InPlaceChannel* in_place_[kLast + 1] = {};
};

template <class Look>
inline FileTable::InPlace FileTable::look_in_place(int number, int64_t first, int64_t count, Look&& look) {
  InPlaceChannel* const c = number >= kFirst && number <= kLast ? in_place_[number] : nullptr;
  if (c != nullptr && c->mode == FileMode::kRandom && first >= 1 && count >= 1) {
    InPlaceFile& f = *c->in_place;
    const int64_t length = c->record_length;
    const int64_t start = (first - 1) * length, end = start + count * length;
    if (end <= static_cast<int64_t>(f.known)) {
      const std::atomic<uint32_t>& watched = *f.read_watch;
      const uint32_t seen = watched.load(std::memory_order_acquire);
      if (!announces_lock(seen)) {
        int64_t last = 0;
        if (!look_in_mapping([&] { last = look(f.map + start); })) {
          // A page gone from under the map: the file was shortened while
          // the look looked.
          f.unmap();
          return InPlace::kPageGone;
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if (watched.load(std::memory_order_relaxed) == seen) {
          c->past_end = false;
          c->position = last * length;
          return InPlace::kMade;
        }
        // A lock taken or given up meanwhile: the general look, again.
      }
    }
  }
  return InPlace::kNotMade;
}

template <class Look>
inline bool FileTable::look_at_records(int number, int64_t first, int64_t count, Look&& look) {
  const InPlace made = look_in_place(number, first, count, look);
  if (made != InPlace::kNotMade) return made == InPlace::kMade;
  return look_at_records_otherwise(number, first, count, look);
}

// A line of a held report that fits the room the table shows goes onto it
// with its line end: the column is then 1. Nothing else is asked, since the
// table shows room only on a channel open for output, holding, to a device
// without a width.
inline void FileTable::print_line(int number, std::string_view text) {
  InPlaceChannel* const c = number >= kFirst && number <= kLast ? in_place_[number] : nullptr;
  if (c != nullptr && static_cast<size_t>(c->held_end - c->held_at) >= text.size() + 2) {
    char* const at = c->held_at;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    c->held_at = at + text.size() + 2;
    c->column = 1;
    return;
  }
  print_line_otherwise(number, text);
}

inline void FileTable::get_records(int number, int64_t first, std::span<Record> out) {
  if (out.empty()) return;
  const auto count = static_cast<int64_t>(out.size());
  const auto length = static_cast<size_t>(record_length(number));
  const bool looked = look_at_records(number, first, count, [&](const char* records) {
    for (size_t k = 0; k < out.size(); ++k) out[k].bytes().assign(records + k * length, length);
    return first + count - 1;
  });
  if (!looked)
    for (int64_t k = 0; k < count; ++k) get(number, first + k, out[static_cast<size_t>(k)]);
}

template <class Look>
inline bool FileTable::look_at_record_in_place(int number, int64_t record, Look&& look, bool* page_gone) {
  const InPlace made = look_in_place(number, record, 1, look);
  if (page_gone != nullptr) *page_gone = made == InPlace::kPageGone;
  return made == InPlace::kMade;
}

}  // namespace dos
