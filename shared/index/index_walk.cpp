#include "shared/index/index_walk.h"

#include <cstdlib>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/index/sorted_index.h"

namespace orv {

MergedWalk::MergedWalk(dos::FileTable& files, int16_t file_no, int16_t step_len, int16_t data_len,
                       int16_t search_len, int16_t search_data_len, int16_t low_a, int16_t low_b, int16_t count_a,
                       int16_t count_b)
    : files_(files),
      file_no_(file_no),
      step_len_(step_len),
      data_len_(data_len),
      search_len_(search_len),
      search_data_len_(search_data_len),
      low_a_(low_a),
      low_b_(low_b),
      count_a_(count_a),
      count_b_(count_b) {}

std::string MergedWalk::live_key(bool run_a, int k) {
  const int16_t count = run_a ? count_a_ : count_b_;
  if (k < 1 || k > count) return "";
  dos::Record r;
  files_.get(std::abs(file_no_), base(run_a) + k, r);
  const int pointer_at = step_len_ + data_len_ + 1;
  if (r.size() < pointer_at + 1 || r.i16(pointer_at) < 1) return "";
  std::string key(mid_text(r.bytes(), 1, step_len_));
  key.resize(static_cast<size_t>(step_len_), ' ');
  return key;
}

// One step of either routine, repeated past a step that returns nothing
// while a run still offers entries.
int16_t MergedWalk::step(bool down, float& pos_a, float& pos_b, std::string& key, bool& from_a) {
  int16_t file_no = file_no_, step_len = step_len_, data_len = data_len_, low_a = low_a_, low_b = low_b_;
  int16_t count_a = count_a_, count_b = count_b_;
  for (;;) {
    int16_t flag_a = 0, flag_b = 0, pointer = 0;
    (down ? SPHIGKEY : SPLOWKEY)(files_, step_len, data_len, file_no, {}, low_a, low_b, count_a, count_b, flag_a,
                                 flag_b, pos_a, pos_b, pointer, key);
    if (flag_a == 0 && flag_b == 0) return 0;
    from_a = flag_a != 0;
    if (pointer > 0) return pointer;
  }
}

std::optional<WalkEntry> MergedWalk::step_up(float pos_a, float pos_b, std::string key) {
  bool from_a = false;
  const int16_t pointer = step(false, pos_a, pos_b, key, from_a);
  if (pointer == 0) return std::nullopt;
  return WalkEntry{key, pointer, from_a, pos_a, pos_b};
}

std::optional<WalkEntry> MergedWalk::step_down(float pos_a, float pos_b, std::string key) {
  bool from_a = false;
  const int16_t pointer = step(true, pos_a, pos_b, key, from_a);
  if (pointer == 0) return std::nullopt;
  // Stepping down leaves the other run at the entry it offers next from
  // above; the entry carries the entries at or before it instead: the other
  // run's entry there counts only when it is this very key.
  WalkEntry e{key, pointer, from_a, pos_a, pos_b};
  float& other = e.from_a ? e.pos_b : e.pos_a;
  const int at = static_cast<int>(other);
  if (live_key(!e.from_a, at) != key) other = static_cast<float>(at - 1 < 0 ? 0 : at - 1);
  return e;
}

std::optional<WalkEntry> MergedWalk::first() { return step_up(0, 0, ""); }

std::optional<WalkEntry> MergedWalk::last() {
  return step_down(static_cast<float>(count_a_) + 0.5f, static_cast<float>(count_b_) + 0.5f, "");
}

std::optional<WalkEntry> MergedWalk::next(const WalkEntry& e) { return step_up(e.pos_a, e.pos_b, e.step_key); }

std::optional<WalkEntry> MergedWalk::previous(const WalkEntry& e) {
  // Stepping down reads each run below its position: the other run starts
  // after its entries at or before e, unless its last one is e's own key.
  float pos_a = e.pos_a, pos_b = e.pos_b;
  float& other = e.from_a ? pos_b : pos_a;
  const int at = static_cast<int>(other);
  if (live_key(!e.from_a, at) != e.step_key) other = static_cast<float>(at + 1);
  return step_down(pos_a, pos_b, e.step_key);
}

std::optional<WalkEntry> MergedWalk::at_code(const std::string& code) {
  std::string sought(code.substr(0, static_cast<size_t>(search_len_)));
  sought.resize(static_cast<size_t>(search_len_), ' ');
  struct Candidate {
    int16_t found = 0, position = 0, pointer = 0;
    std::string key;
  };
  auto search = [&](bool run_a) {
    Candidate c;
    int16_t count = run_a ? count_a_ : count_b_;
    if (count <= 0) return c;
    int16_t key_len = search_len_, data_len = search_data_len_;
    int16_t file_no = run_a ? file_no_ : static_cast<int16_t>(std::abs(file_no_));
    SPEBINRY(files_, key_len, data_len, count, file_no, sought, c.found, c.position, c.pointer);
    if (c.position > 0) c.key = live_key(run_a, c.position);
    return c;
  };
  const Candidate a = search(true);
  const Candidate b = search(false);
  const auto code_of = [&](const std::string& key) { return std::string(mid_text(key, 1, search_len_)); };
  const bool take_a = a.found != 0 || (b.found == 0 && !a.key.empty() && (a.key > b.key || code_of(a.key) == sought));
  const Candidate& taken = take_a ? a : b;
  if (taken.found != 0 || (!taken.key.empty() && code_of(taken.key) == sought)) {
    return WalkEntry{taken.key, taken.pointer, take_a, static_cast<float>(a.position), static_cast<float>(b.position)};
  }
  // Not there: the first live entry above it in either run.
  std::string key = taken.key;
  return step_up(static_cast<float>(a.position), static_cast<float>(b.position), key.empty() ? std::string() : key);
}

}  // namespace orv
