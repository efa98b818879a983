// The merged walk of the look-up routines over the live entries of a sorted
// index: both runs as one ascending list, stepped up with SPLOWKEY and down
// with SPHIGKEY, and positioned at a code with SPEBINRY. An entry carries the
// walk positions from which SPLOWKEY returns the entry after it (the entries
// of each run at or before it), so that a walk may turn round at any entry
// and still meet every entry once: a key live in both runs is one entry,
// taken from run A.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dos {
class FileTable;
}

namespace orv {

struct WalkEntry {
  std::string step_key;  // the compared key (key and data part for "IN")
  int16_t pointer = 0;   // RECORD_POINTER of the entry
  bool from_a = false;   // taken from run A (else run B)
  float pos_a = 0;       // entries of run A at or before this entry
  float pos_b = 0;       // entries of run B at or before this entry
  int own_position() const { return static_cast<int>(from_a ? pos_a : pos_b); }
  bool same_entry(const WalkEntry& other) const {
    return from_a == other.from_a && own_position() == other.own_position();
  }
};

class MergedWalk {
 public:
  // file_no: negative for a two-run index (run A at record 202); a positive
  // one reads both runs from record 2. step_len, data_len: the compared key
  // and the data part the walk steps over; search_len: the key length with
  // which a code is searched.
  MergedWalk(dos::FileTable& files, int16_t file_no, int16_t step_len, int16_t data_len, int16_t search_len,
             int16_t search_data_len, int16_t low_a, int16_t low_b, int16_t count_a, int16_t count_b);

  std::optional<WalkEntry> first();
  std::optional<WalkEntry> last();
  std::optional<WalkEntry> next(const WalkEntry& e);
  std::optional<WalkEntry> previous(const WalkEntry& e);
  // The first entry above the walk positions and key (as SPLOWKEY takes
  // them).
  std::optional<WalkEntry> next_from(float pos_a, float pos_b, const std::string& key) {
    return step_up(pos_a, pos_b, key);
  }
  // The entry of the code, or the first entry above it; none when no entry
  // lies at or above it.
  std::optional<WalkEntry> at_code(const std::string& code);

 private:
  int16_t step(bool down, float& pos_a, float& pos_b, std::string& key, bool& from_a);
  std::optional<WalkEntry> step_up(float pos_a, float pos_b, std::string key);
  std::optional<WalkEntry> step_down(float pos_a, float pos_b, std::string key);
  // The step key of entry k of a run, "" outside the run or for a deleted
  // entry.
  std::string live_key(bool run_a, int k);
  int base(bool run_a) const { return run_a && file_no_ < 0 ? 201 : 1; }

  dos::FileTable& files_;
  int16_t file_no_;
  int16_t step_len_, data_len_, search_len_, search_data_len_;
  int16_t low_a_, low_b_, count_a_, count_b_;
};

}  // namespace orv
