// The suite's sorted index files (SORTED_INDEX): fixed records of a key, an
// optional data part and the 2-byte number of a master record, kept in one run
// (GLINDEX) or two (ARINDEX, INDEX<loc>: run B at records 2-201, run A from
// record 202), each sorted ascending on the key, record 1 holding the counts.
// A pointer below 1 marks a deleted entry, which is never taken as live.
//
// SPEBINRY searches one run, and search_runs run A and then run B as every
// reader looks a key up; SPHIGKEY and SPLOWKEY step down and up through
// both runs as one ascending list, returning every live entry once: a key
// that stands more than once in a run (customers billed to one code) is
// returned each time, in the run's order; a key live in both runs comes from
// run A only, run B's entries of it being passed over. The routines keep no
// state; the walk lives in the caller's positions and key.
// Reads go through the open file's table; failures reach the caller's error
// handler as dos::Error. The addition rule is for test fixtures and the
// stand-ins of the suite's maintenance programs only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shared/index/record_layout.h"

namespace dos {
class FileTable;
}

namespace orv {

// INDEX_HEADER, record 1 of every index file.
inline constexpr Int16Field RUN_B_COUNT{"RUN_B_COUNT", 1};
inline constexpr Int16Field RUN_A_COUNT{"RUN_A_COUNT", 3};

inline constexpr int RUN_A_BASE = 201;   // run A entry k is record 201 + k
inline constexpr int kRunBBase = 1;      // run B entry k is record 1 + k
inline constexpr int kRunBCapacity = 200;

// One index file of the suite as its readers see it.
struct IndexKind {
  std::string_view name;  // file name without ending ("INDEX" takes the location)
  int record_length;
  int key_len;
  int data_len;
  bool two_runs;
  constexpr int pointer_pos() const { return key_len + data_len + 1; }
};
inline constexpr IndexKind GLINDEX{"GLINDEX", 8, 6, 0, false};
inline constexpr IndexKind ARINDEX{"ARINDEX", 8, 6, 0, true};
inline constexpr IndexKind INDEX{"INDEX", 16, 12, 2, true};

// The field tables of an entry of each kind (for the dump tool).
inline constexpr FieldSpec kIndexHeaderFields[] = {RUN_B_COUNT, RUN_A_COUNT};
inline constexpr FieldSpec kGlIndexEntryFields[] = {TextField{"ACCOUNT_NO", 1, 6},
                                                    Int16Field{"RECORD_POINTER", 7}};
inline constexpr FieldSpec kArIndexEntryFields[] = {TextField{"INDEX_KEY", 1, 6},
                                                    Int16Field{"RECORD_POINTER", 7}};
inline constexpr FieldSpec kProductIndexEntryFields[] = {
    TextField{"INDEX_KEY", 1, 12}, BytesField{"INDEX_DATA", 13, 2}, Int16Field{"RECORD_POINTER", 15}};

// The entry counts of an index as readers take them: the counts of record 1
// (0 for an empty file), each cut to what its run and the file hold (a
// negative count is 0; run B of a two-run file holds at most 200).
struct IndexCounts {
  int16_t run_b = 0;
  int16_t run_a = 0;
};
IndexCounts read_index_counts(dos::FileTable& files, int file_no, const IndexKind& kind);

// Binary search of one run. KEY_LEN > 0: live search (a found entry must be
// live: a probe that lands on a deleted entry of the key looks at the entries
// of the same key beside it for a live one, as a key deleted and added again
// stands; otherwise POSITION steps back to the nearest live entry at or below
// SEARCH_KEY, 0 when none); KEY_LEN < 0: plain search with length -KEY_LEN,
// written back positive. FILE_NO < 0 searches run A of file -FILE_NO and is
// handed back negative. FILE_NO 0 returns at once with the results untouched.
// POINTER is 0 whenever POSITION is 0.
void SPEBINRY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& COUNT,
              int16_t& FILE_NO, std::string& SEARCH_KEY, int16_t& FOUND, int16_t& POSITION,
              int16_t& POINTER);

// Step down (SPHIGKEY) or up (SPLOWKEY) from SEARCH_KEY and the positions
// POS_A, POS_B to the nearest live key of either run. On return FROM_A/FROM_B
// say which run gave the key (-1), POINTER is its master record (0 = nothing
// returned) and SEARCH_KEY the key; both flags 0 means both runs are
// exhausted (SEARCH_KEY ""). A blank SEARCH_KEY counts as above every key for
// SPHIGKEY. SPARE is never read.
void SPHIGKEY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t> SPARE, int16_t& LOW_A, int16_t& LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t& FROM_A, int16_t& FROM_B, float& POS_A, float& POS_B,
              int16_t& POINTER, std::string& SEARCH_KEY);
void SPLOWKEY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t> SPARE, int16_t& LOW_A, int16_t& LOW_B, int16_t& COUNT_A,
              int16_t& COUNT_B, int16_t& FROM_A, int16_t& FROM_B, float& POS_A, float& POS_B,
              int16_t& POINTER, std::string& SEARCH_KEY);

// What the live search of an index's runs answers: SPEBINRY's FOUND,
// POSITION and POINTER of the last run searched (each a 2-byte number,
// held in an int so that the answer comes back in registers).
struct RunsFound {
  int found = 0;
  int position = 0;
  int pointer = 0;
  bool operator==(const RunsFound&) const = default;
};

// Whether kind lays its entries out as the product index does: two runs of
// 16-byte entries, the 12-byte key first and the pointer at byte 15.
constexpr bool has_product_layout(const IndexKind& kind) {
  return kind.two_runs && kind.key_len == 12 && kind.record_length == 16 && kind.pointer_pos() == 15;
}
// The runs of an index of the product index's layout as its look-ups take
// them: the file number and the counts as given, and where one look at the
// file covers both runs (records first .. first + records - 1, from the
// first run B entry, or the first run A entry with run B empty, to the last
// entry of either run, the counts cut to 0 below; records 0 where no look
// is made: both runs empty, or a file number outside 1-255). Made once by a
// caller that looks many codes up in the same runs.
struct ProductRuns {
  ProductRuns(int file, int16_t in_run_a, int16_t in_run_b);
  int file_no;
  int16_t count_a, count_b;
  int in_a, in_b;
  int first, records;
  // The probes a remembered path of these runs compares
  // (ProductProbePaths::Path::probes): the most a search of run A makes
  // before it finds a code, or of run A and then of run B before it finds
  // one there when run B holds entries, rounded up to a multiple of four.
  int path_probes;
};
// The paths the searches of product codes took, remembered by a caller that
// looks the same codes up again and again (a scan's item lines), so that the
// next look-up of a code compares the index's bytes that its last search
// decided on, all at places known before any entry is read, with what they
// were; the search itself runs when the runs' counts differ from that
// search's or any of those bytes differ. What the probed entries held is
// kept once for all codes (the first eight bytes of every entry of the
// runs' look, as they stood); when a search finds an entry it probed changed
// from what is kept, what is kept is read again and every path made before
// is given up. Each answer comes from the index's bytes of the look-up that
// gives it: a path gives only where to look and what must stand there, so
// that an entry added or moved, a count changed or an entry deleted sends
// the look-up to the search, which remembers its new path. A search that
// met a deleted entry of its code, found nothing, or met a key whose first
// eight bytes are the code's short of the entry found is not remembered,
// nor one of more probes than a path holds (a run A of more than 8,191
// entries with a full run B). At most 1,024 codes, four for each of 256 sets
// of a hashed code; room is made at the first path remembered.
class ProductProbePaths {
 public:
  static constexpr int kMostProbes = 20;
  // The last search of a code (12 bytes: bytes 1-8 and 9-12 as stored): what
  // was kept of the entries when it was made (made, a count of the times
  // they were read); the runs' entries it searched; the run it found the
  // code in (1 run A, 2 run B, 0 no path), the entry there, and that entry's
  // place among the records of the runs' look (from ProductRuns::first, as
  // for the probes); the places of the entries it probed before the one
  // found (in run A, all its probes for a code found in run B), each of
  // which ordered against the code as the search went, then, up to the
  // runs' path_probes, the entry found's again.
  struct Path {
    uint64_t head = 0;
    uint32_t tail = 0;
    uint32_t made = 0;
    uint16_t count_a = 0;
    uint8_t count_b = 0;
    uint8_t found_in = 0;
    uint16_t found_at = 0;
    uint16_t found_place = 0;
    uint16_t probes[kMostProbes];
  };
  static_assert(sizeof(Path) == 64);
  ProductProbePaths();
  ~ProductProbePaths();
  ProductProbePaths(ProductProbePaths&&) noexcept;
  ProductProbePaths& operator=(ProductProbePaths&&) noexcept;

  // The path remembered for key (12 bytes), null when none.
  const Path* find(std::string_view key) const {
    if (slots_ == nullptr) return nullptr;
    const uint64_t head = dos::record_detail::get_le<uint64_t>(key.data());
    const uint32_t tail = dos::record_detail::get_le<uint32_t>(key.data() + 8);
    const Path* const set = set_of(head, tail);
    for (int way = 0; way < kWays; ++way)
      if (set[way].found_in != 0 && set[way].head == head && set[way].tail == tail) return &set[way];
    return nullptr;
  }
  // The first eight bytes of the entries of the runs' look as they were
  // kept for the paths made under made(), by place.
  const uint64_t* kept() const { return kept_.get(); }
  uint32_t made() const { return made_; }
  // The path of a search of runs for key that ended in run A at ended_a
  // (the entry found when ended_b is 0, else the first entry above the
  // key's place) and found it in run B at ended_b, from the runs' records
  // as the look shows them (records: the bytes of record
  // ProductRuns::first), what is kept of them read again first where it
  // differs at any entry the path compares; the key's path forgotten
  // instead when the bytes do not order as such a search goes.
  void remember(std::string_view key, const ProductRuns& runs, const char* records, int ended_a, int ended_b);
  void forget(std::string_view key);

 private:
  static constexpr int kSetBits = 8, kWayBits = 2, kWays = 1 << kWayBits;
  Path* set_of(uint64_t head, uint32_t tail) const {
    const uint64_t mixed = (head ^ (uint64_t{tail} << 29 | tail)) * 0x9E3779B97F4A7C15ull;
    return slots_.get() + (mixed >> (64 - kSetBits)) * kWays;
  }
  std::unique_ptr<Path[]> slots_;
  std::unique_ptr<uint64_t[]> kept_;
  int kept_first_ = 0, kept_records_ = 0;
  uint32_t made_ = 0;
};

// search_runs of an index of the product index's layout, the kind left out
// so that the whole look-up goes in registers (a product look-up is made for
// every item line of a scan); with paths, the remembered paths tried first
// and kept up.
RunsFound search_product_runs(dos::FileTable& files, const ProductRuns& runs, std::string_view key,
                              ProductProbePaths* paths = nullptr);
// search_runs as SPEBINRY of run A and then run B, one call each, for every
// index kind and every file table.
RunsFound search_runs_one_by_one(dos::FileTable& files, int file_no, const IndexKind& kind, int16_t count_a,
                                 int16_t count_b, std::string_view key);

// The look-up every reader of a two-run index makes: a live SPEBINRY of run A
// of index file file_no (count_a entries) and, when it finds nothing, of run
// B (count_b entries), with key as it stands; a one-run index searches run B
// (count_b) only. The results, the file's position and EOF, and the errors
// are those of the SPEBINRY calls: the index is read anew at every call. On
// the product index (INDEX, opened with its record length) one look at the
// file, where the table can show it so, serves both runs, each probe
// comparing the 12-byte key as two words; every other case is SPEBINRY's.
inline RunsFound search_runs(dos::FileTable& files, int file_no, const IndexKind& kind, int16_t count_a,
                             int16_t count_b, std::string_view key) {
  if (has_product_layout(kind)) return search_product_runs(files, ProductRuns(file_no, count_a, count_b), key);
  return search_runs_one_by_one(files, file_no, kind, count_a, count_b, key);
}

// The master record of a key through an open index: a live search of run A
// (two-run files), then of run B; when an entry is found its master record is
// read from master_file into master, if the file holds it. Returns the
// pointer followed, 0 when the key has no live entry or its record is not in
// the master file (master is then left as it was).
int16_t find_master_record(dos::FileTable& files, int index_file, const IndexKind& kind,
                           int master_file, std::string_view key, dos::Record& master);

// The addition rule of the suite's maintenance programs: the entry (key and
// data, padded to their lengths, and pointer) is written after run B, run B's
// count raised in record 1 (run A's count kept) and run B sorted again on the
// key, whole records moved; run A is not touched. Refuses a 201st entry of
// run B of a two-run file (which would overwrite run A's first record) with
// dos::Error(kBadRecordNumber), changing nothing. Takes no lock: the caller
// locks the file when other stations may be at it.
void add_index_entry(dos::FileTable& files, int file_no, const IndexKind& kind,
                     std::string_view key, std::string_view data, int16_t pointer);

}  // namespace orv
