/*
 * Searches, walks and extends index files whose entries lead from a key to a master record, kept
 * in one or two key-sorted runs. SPEBINRY bisects one run, and find_master_record applies it to
 * run A, then run B. SPHIGKEY and SPLOWKEY share step(), which merges both runs by one entry a
 * call; the caller keeps the positions and last key and passes them back each time.
 * add_index_entry rewrites run B and leaves run A's entries alone.
 */
#include "shared/sorted_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic_text.h"
#include "shared/data_files.h"

namespace orv {

namespace {

// An entry with a pointer below 1 is not live: it keeps its place in the key order, so a bisection
// can still compare against it, but the walks pass over it.
struct Entry {
  std::string key;
  int16_t pointer = 0;
  bool live() const { return pointer >= 1; }
};

Entry read_entry(dos::FileTable& files, int file, int64_t record, int key_len, int data_len) {
  dos::Record r;
  files.get(file, record, r);
  return {r.text(1, key_len), r.i16(key_len + data_len + 1)};
}

// The run A base and the file number of a signed FILE_NO.
struct Target {
  int file;
  int base_a;
};
// The sign picks the run: -5 means run A of file 5, and 5 means its run B. File 0 makes the
// callers return early.
Target target_of(int16_t file_no) {
  return file_no < 0 ? Target{-file_no, RUN_A_BASE} : Target{file_no, kRunBBase};
}

enum class Direction { kDown, kUp };

// Steps 3 and 4 of a step: garbage positions to 0, the position held to its
// run, then rounded to an entry (half up going down, half down going up).
int whole_position(float pos, Direction d, int low, int count) {
  double p = pos;
  if (p < 1e-9 || p > 1e9) p = 0;
  if (d == Direction::kDown && p > count) p = count + 1;
  if (d == Direction::kUp && p < low) p = low - 1;
  if (std::fabs(p) < 1e-6) p = 0;
  // A position between two entries rounds so that the next one in the direction of travel is read
  // first: 2.5 becomes 3 going down, which reads entry 2, and 2 going up, which reads entry 3.
  const double half = d == Direction::kDown ? 0.51 : 0.49;
  return static_cast<int>(std::copysign(std::floor(std::fabs(p) + half), p));
}

// One run's walk to its candidate: the first live entry read (or the last
// entry read, not live) before the walk reaches the run's bound.
struct RunWalk {
  int pos = 0;
  Entry candidate;
  bool live = false;
};

RunWalk walk_run(dos::FileTable& files, int file, int base, Direction d, int pos, int low,
                 int count, int key_len, int data_len) {
  RunWalk w;
  w.pos = pos;
  // pos is the entry already passed, so it moves before each read: going down from count + 1 reads
  // count first, and low itself is still read.
  while (!w.live && (d == Direction::kDown ? w.pos > low : w.pos < count)) {
    if (d == Direction::kDown) {
      --w.pos;
      // Entries start at 1, so with low 0 the walk ends at position 0 without a read there.
      if (w.pos <= 0) continue;
    } else {
      w.pos = std::max(w.pos + 1, 1);
    }
    w.candidate = read_entry(files, file, base + w.pos, key_len, data_len);
    w.live = w.candidate.live();
  }
  return w;
}

// The decision table: which run's candidate is taken when both are live.
bool take_b_of_both(Direction d, const std::string& key_a, const std::string& key_b,
                    const std::string& search) {
  // Run A is the default and also wins on equal keys. Going down from "M" with "C" in A and "K" in
  // B, B is taken, as the higher key still below "M". A blank search key sets no upper limit;
  // going up needs no such case, since an empty key sorts below the others.
  if (d == Direction::kDown) return key_a < key_b && (search > key_b || is_blank(search));
  return key_a > key_b && search < key_b;
}

// When only one run is live: whether its candidate is taken.
bool take_only(Direction d, const std::string& key, const std::string& search, int other_count) {
  if (other_count == 0) return true;
  if (d == Direction::kDown) return search > key || is_blank(search);
  return search < key;
}

void step(Direction d, dos::FileTable& files, int key_len, int data_len, int16_t file_no,
          int low_a, int low_b, int count_a, int count_b, int16_t& FROM_A, int16_t& FROM_B,
          float& POS_A, float& POS_B, int16_t& POINTER, std::string& SEARCH_KEY) {
  FROM_A = FROM_B = 0;
  POINTER = 0;
  const Target t = target_of(file_no);
  if (t.file == 0) {
    SEARCH_KEY = "";
    return;
  }
  RunWalk a = walk_run(files, t.file, t.base_a, d, whole_position(POS_A, d, low_a, count_a),
                       low_a, count_a, key_len, data_len);
  RunWalk b = walk_run(files, t.file, kRunBBase, d, whole_position(POS_B, d, low_b, count_b),
                       low_b, count_b, key_len, data_len);
  // Undoes one move of the walk: if the run not taken offered entry 7 going down, its position
  // goes back to 8 and the next call reads 7 again.
  const int back = d == Direction::kDown ? 1 : -1;
  const RunWalk* taken = nullptr;
  if (a.live && b.live) {
    const bool take_b = take_b_of_both(d, a.candidate.key, b.candidate.key, SEARCH_KEY);
    RunWalk& other = take_b ? a : b;
    taken = take_b ? &b : &a;
    (take_b ? FROM_B : FROM_A) = -1;
    // The other run offers its candidate again at the next call, unless it
    // is the very key taken now: then it moves past it, so a key live in
    // both runs is returned once and the other run's later entries follow.
    if (!is_blank(other.candidate.key) && other.candidate.key != taken->candidate.key)
      other.pos += back;
  } else if (a.live || b.live) {
    const RunWalk& only = a.live ? a : b;
    (a.live ? FROM_A : FROM_B) = -1;
    // A candidate turned down here leaves POINTER at 0 and SEARCH_KEY unchanged although its FROM
    // flag is set, so POINTER tells whether an entry was returned.
    if (take_only(d, only.candidate.key, SEARCH_KEY, a.live ? count_b : count_a)) taken = &only;
  } else {
    SEARCH_KEY = "";
  }
  if (taken) {
    SEARCH_KEY = taken->candidate.key;
    POINTER = taken->candidate.pointer;
  }
  auto settle = [&](int pos, int low, int count) {
    if (d == Direction::kDown && pos > count) pos = count + 1;
    if (d == Direction::kUp && pos < low) pos = low - 1;
    return static_cast<float>(pos);
  };
  POS_A = settle(a.pos, low_a, count_a);
  POS_B = settle(b.pos, low_b, count_b);
}

}  // namespace

IndexCounts read_index_counts(dos::FileTable& files, int file_no, const IndexKind& kind) {
  IndexCounts c;
  // Only a file with two runs passes run B's fixed capacity; a single run gets the largest count
  // an int16_t holds.
  c.run_b = static_cast<int16_t>(read_record_count(files, file_no, RUN_B_COUNT, kRunBBase + 1,
                                                   kind.two_runs ? kRunBCapacity : INT16_MAX));
  if (kind.two_runs)
    c.run_a = static_cast<int16_t>(read_record_count(files, file_no, RUN_A_COUNT, RUN_A_BASE + 1));
  return c;
}

void SPEBINRY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& COUNT,
              int16_t& FILE_NO, std::string& SEARCH_KEY, int16_t& FOUND, int16_t& POSITION,
              int16_t& POINTER) {
  // A negative KEY_LEN asks for the bare bisection, which returns the last entry probed, live or
  // not. The sign is removed in the caller's own variable, so it must be set again before another
  // such call.
  const bool plain = KEY_LEN < 0;
  if (plain) KEY_LEN = static_cast<int16_t>(-KEY_LEN);
  const Target t = target_of(FILE_NO);
  if (t.file == 0) return;
  FOUND = 0;
  POSITION = 0;
  POINTER = 0;
  int lo = 1;
  int hi = COUNT;
  std::string key;
  while (lo <= hi && FOUND == 0) {
    // Halves go to the even neighbour: with COUNT 4 the first probe is 2 (from 2.5), and the next
    // one to the right is 4 (from 3.5).
    const int mid = round_half_even_quotient(lo + hi, 2);
    POSITION = static_cast<int16_t>(mid);
    Entry e = read_entry(files, t.file, t.base_a + mid, KEY_LEN, DATA_LEN);
    POINTER = e.pointer;
    key = std::move(e.key);
    if (SEARCH_KEY < key)
      hi = mid - 1;
    else if (SEARCH_KEY > key)
      lo = mid + 1;
    else
      FOUND = -1;
  }
  if (plain) return;
  // A match that is not live counts as not found. The loop below then steps back to the nearest
  // live entry whose key is not above SEARCH_KEY, or to position 0.
  if (FOUND == -1 && POINTER < 1) FOUND = 0;
  if (FOUND == 0) {
    while (POSITION > 0 && (SEARCH_KEY < key || POINTER < 1)) {
      --POSITION;
      if (POSITION == 0) break;
      Entry e = read_entry(files, t.file, t.base_a + POSITION, KEY_LEN, DATA_LEN);
      POINTER = e.pointer;
      key = std::move(e.key);
    }
  }
  if (POSITION == 0) POINTER = 0;
}

void SPHIGKEY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t>, int16_t& LOW_A, int16_t& LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t& FROM_A, int16_t& FROM_B, float& POS_A, float& POS_B,
              int16_t& POINTER, std::string& SEARCH_KEY) {
  step(Direction::kDown, files, KEY_LEN, DATA_LEN, FILE_NO, LOW_A, LOW_B, COUNT_A, COUNT_B,
       FROM_A, FROM_B, POS_A, POS_B, POINTER, SEARCH_KEY);
}

void SPLOWKEY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t>, int16_t& LOW_A, int16_t& LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t& FROM_A, int16_t& FROM_B, float& POS_A, float& POS_B,
              int16_t& POINTER, std::string& SEARCH_KEY) {
  step(Direction::kUp, files, KEY_LEN, DATA_LEN, FILE_NO, LOW_A, LOW_B, COUNT_A, COUNT_B,
       FROM_A, FROM_B, POS_A, POS_B, POINTER, SEARCH_KEY);
}

int16_t find_master_record(dos::FileTable& files, int index_file, const IndexKind& kind,
                           int master_file, std::string_view key, dos::Record& master) {
  const IndexCounts counts = read_index_counts(files, index_file, kind);
  std::string search(key.substr(0, static_cast<size_t>(kind.key_len)));
  // Stored keys have a fixed width, so a shorter key must be padded to compare equal.
  search.resize(static_cast<size_t>(kind.key_len), ' ');
  for (const bool run_a : {true, false}) {
    if (run_a && !kind.two_runs) continue;
    int16_t key_len = static_cast<int16_t>(kind.key_len), data_len = static_cast<int16_t>(kind.data_len);
    int16_t count = run_a ? counts.run_a : counts.run_b;
    int16_t file_no = static_cast<int16_t>(run_a ? -index_file : index_file);
    int16_t found = 0, position = 0, pointer = 0;
    SPEBINRY(files, key_len, data_len, count, file_no, search, found, position, pointer);
    // The positive key length means only a live entry gives -1, so a dead one in run A still lets
    // run B be searched. A live one settles the result, even when its master record cannot be
    // read.
    if (found == -1) return read_held_record(files, master_file, pointer, master) ? pointer : 0;
  }
  return 0;
}

void add_index_entry(dos::FileTable& files, int file_no, const IndexKind& kind,
                     std::string_view key, std::string_view data, int16_t pointer) {
  const IndexCounts counts = read_index_counts(files, file_no, kind);
  if (kind.two_runs && counts.run_b >= kRunBCapacity)
    throw dos::Error(dos::kBadRecordNumber,
                     std::string(kind.name) + " run B is full (200 entries)");
  dos::Record entry = blank_record(kind.record_length);
  entry.set_text(1, kind.key_len, key);
  if (kind.data_len > 0) entry.set_text(kind.key_len + 1, kind.data_len, data);
  entry.set_i16(kind.pointer_pos(), pointer);

  std::vector<dos::Record> run_b;
  for (int k = 1; k <= counts.run_b; ++k) {
    dos::Record r;
    files.get(file_no, kRunBBase + k, r);
    run_b.push_back(std::move(r));
  }
  run_b.push_back(std::move(entry));
  // Being stable, the sort puts the new entry, added last, after existing entries with the same
  // key.
  std::stable_sort(run_b.begin(), run_b.end(), [&](const dos::Record& x, const dos::Record& y) {
    return x.text(1, kind.key_len) < y.text(1, kind.key_len);
  });

  dos::Record header = blank_record(kind.record_length);
  // An existing header is read first so that its other bytes survive the rewrite.
  if (records_held(files, file_no) >= 1) files.get(file_no, 1, header);
  RUN_B_COUNT.set(header, static_cast<int16_t>(run_b.size()));
  if (kind.two_runs) RUN_A_COUNT.set(header, counts.run_a);
  files.put(file_no, 1, header);
  for (size_t k = 0; k < run_b.size(); ++k)
    files.put(file_no, kRunBBase + 1 + static_cast<int64_t>(k), run_b[k]);
}

}  // namespace orv
