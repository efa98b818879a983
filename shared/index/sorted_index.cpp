#include "shared/index/sorted_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/index/data_files.h"

namespace orv {

namespace {

struct Entry {
  std::string key;
  int16_t pointer = 0;
  bool live() const { return pointer >= 1; }
};

// The record buffer of the index reads that take a whole record, kept
// between reads so that an entry is read with no allocation.
dos::Record& entry_buffer() {
  thread_local dos::Record r;
  return r;
}

// One entry as a probe of a search sees it: the key as a view into the read
// buffer, good until the next read.
struct Probe {
  std::string_view key;
  int16_t pointer = 0;
};

// Keys compared as byte strings, as std::string compares them, eight bytes
// at a time while they are equal: read as a little-endian number, byte k of
// a word lies in bits 8k to 8k+7, so the lowest bit in which two words
// differ lies in the first byte that differs, and that byte decides. A
// search compares at every probe, and the library's comparison spends more
// on choosing its method than a key of a word or two takes.
[[gnu::always_inline]] inline int compare_keys(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const auto x = dos::record_detail::get_le<uint64_t>(a.data() + i);
    const auto y = dos::record_detail::get_le<uint64_t>(b.data() + i);
    if (x != y) {
      const int shift = std::countr_zero(x ^ y) / 8 * 8;
      return (x >> shift & 0xff) < (y >> shift & 0xff) ? -1 : 1;
    }
  }
  for (; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A search key as the probes of an in-place search compare it: a key of 8
// to 16 bytes against entries' keys of its own length as two big-endian
// words, its first eight bytes and its last eight. When the first words are
// equal, so are the bytes the two words share, and the second words order
// the keys as their remaining bytes do; so two word comparisons give the
// order of the bytes. Any other key is compared byte by byte.
class SearchKey {
 public:
  SearchKey(std::string_view search, int key_len)
      : search_(search),
        tail_(static_cast<size_t>(key_len) - 8),
        words_(key_len >= 8 && key_len <= 16 && search.size() == static_cast<size_t>(key_len)) {
    if (words_) {
      first_ = big_endian(search.data());
      last_ = big_endian(search.data() + tail_);
    }
  }
  // The order of the search key against an entry's key (as compare_keys).
  [[gnu::always_inline]] int order(std::string_view key) const {
    if (!words_) return compare_keys(search_, key);
    const uint64_t first = big_endian(key.data()), last = big_endian(key.data() + tail_);
    const int by_first = (first_ > first) - (first_ < first);
    const int by_last = (last_ > last) - (last_ < last);
    return by_first != 0 ? by_first : by_last;
  }

 private:
  static uint64_t big_endian(const char* bytes) {
    const auto word = dos::record_detail::get_le<uint64_t>(bytes);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
  }
  std::string_view search_;
  size_t tail_;
  bool words_;
  uint64_t first_ = 0, last_ = 0;
};

// Room for what a probe reads of an entry: more than any index kind's key,
// data and pointer.
struct ProbeRoom {
  char bytes[64];
};

// The entry reads of one search: each entry read with get_leading straight
// into a room on the caller's stack, only its key, data and pointer copied,
// and no Record touched. Whether the layout fits the room is settled once,
// not at every probe; the room lies apart from the reader, so that the
// reader's own fields stay in registers across the reads. An entry that the
// room does not take, or that its record is too short for, is read whole,
// so that the record's own error tells of the second.
class EntryReader {
 public:
  EntryReader(dos::FileTable& files, int file, int key_len, int data_len, ProbeRoom& room)
      : files_(files),
        file_(file),
        key_len_(key_len),
        pointer_pos_(key_len + data_len + 1),
        leading_(std::max(key_len, pointer_pos_ + 1)),
        fits_(key_len >= 0 && pointer_pos_ >= 1 && leading_ <= static_cast<int>(sizeof room.bytes)),
        room_(room.bytes) {}

  Probe read(int64_t record) {
    if (fits_ && files_.get_leading(file_, record, std::span(room_, static_cast<size_t>(leading_))) >= leading_)
      return {std::string_view(room_, static_cast<size_t>(key_len_)),
              dos::cvi(std::string_view(room_ + pointer_pos_ - 1, 2))};
    return read_whole(record);
  }

 private:
  [[gnu::noinline]] Probe read_whole(int64_t record) {
    dos::Record& r = entry_buffer();
    files_.get(file_, record, r);
    const int16_t pointer = r.i16(pointer_pos_);
    if (key_len_ < 0 || key_len_ > r.size()) r.text(1, key_len_);  // the record's own error
    return {std::string_view(r.bytes()).substr(0, static_cast<size_t>(key_len_)), pointer};
  }

  dos::FileTable& files_;
  const int file_;
  const int key_len_, pointer_pos_, leading_;
  const bool fits_;
  char* const room_;
};

Entry read_entry(dos::FileTable& files, int file, int64_t record, int key_len, int data_len) {
  ProbeRoom room;
  EntryReader entries(files, file, key_len, data_len, room);
  const Probe p = entries.read(record);
  return {std::string(p.key), p.pointer};
}

// The run A base and the file number of a signed FILE_NO.
struct Target {
  int file;
  int base_a;
};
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
  const double half = d == Direction::kDown ? 0.51 : 0.49;
  return static_cast<int>(std::copysign(std::floor(std::fabs(p) + half), p));
}

// One run's walk to its candidate: the first live entry read (or the last
// entry read, not live) before the walk reaches the run's bound. An entry
// that passed() says was already given is walked over like a deleted one.
struct RunWalk {
  int pos = 0;
  Entry candidate;
  bool live = false;
};

template <typename Passed>
RunWalk walk_run(dos::FileTable& files, int file, int base, Direction d, int pos, int low,
                 int count, int key_len, int data_len, Passed passed) {
  RunWalk w;
  w.pos = pos;
  while (!w.live && (d == Direction::kDown ? w.pos > low : w.pos < count)) {
    if (d == Direction::kDown) {
      --w.pos;
      if (w.pos <= 0) continue;
    } else {
      w.pos = std::max(w.pos + 1, 1);
    }
    w.candidate = read_entry(files, file, base + w.pos, key_len, data_len);
    w.live = w.candidate.live() && !passed(w.candidate);
  }
  return w;
}

// Whether a run's candidate lies beyond the current key in the direction of
// the step, so that it is new to the walk. A candidate equal to the key is
// new when the run stands on an entry of that key: it is the next of equal
// keys of one run, after the one given last.
template <typename StandsOnKey>
bool beyond(Direction d, const std::string& key, const std::string& search, StandsOnKey& stands_on_key) {
  if (d == Direction::kDown ? search > key || is_blank(search) : search < key) return true;
  return key == search && stands_on_key();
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
  const int start_a = whole_position(POS_A, d, low_a, count_a);
  const int start_b = whole_position(POS_B, d, low_b, count_b);
  // Whether a run stands, where the walk starts, on a live entry of the
  // current key: the entry given last, or (run A) an entry of the key that
  // hides run B's entries of the same key. Read only when a candidate's key
  // equals the current key, which only equal keys bring about.
  struct StandsOnKey {
    dos::FileTable& files;
    const Target& t;
    int base, pos, count, key_len, data_len;
    const std::string& search;
    std::optional<bool> known;
    bool operator()() {
      if (!known) {
        known = false;
        if (pos >= 1 && pos <= count && !is_blank(search)) {
          const Entry e = read_entry(files, t.file, base + pos, key_len, data_len);
          known = e.live() && e.key == search;
        }
      }
      return *known;
    }
  };
  StandsOnKey a_on_key{files, t, t.base_a, start_a, count_a, key_len, data_len, SEARCH_KEY, {}};
  StandsOnKey b_on_key{files, t, kRunBBase, start_b, count_b, key_len, data_len, SEARCH_KEY, {}};

  RunWalk a = walk_run(files, t.file, t.base_a, d, start_a, low_a, count_a, key_len, data_len,
                       [](const Entry&) { return false; });
  // A key live in both runs is given from run A only: run B's entries of the
  // key run A stands on are passed over.
  RunWalk b = walk_run(files, t.file, kRunBBase, d, start_b, low_b, count_b, key_len, data_len,
                       [&](const Entry& e) { return e.key == SEARCH_KEY && a_on_key(); });
  const int back = d == Direction::kDown ? 1 : -1;
  const RunWalk* taken = nullptr;
  if (a.live && b.live) {
    const std::string& key_a = a.candidate.key;
    const std::string& key_b = b.candidate.key;
    const bool take_b = (d == Direction::kDown ? key_a < key_b : key_a > key_b) &&
                        beyond(d, key_b, SEARCH_KEY, b_on_key);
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
    const int other_count = a.live ? count_b : count_a;
    if (other_count == 0 || beyond(d, only.candidate.key, SEARCH_KEY, a.live ? a_on_key : b_on_key))
      taken = &only;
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
  c.run_b = static_cast<int16_t>(read_record_count(files, file_no, RUN_B_COUNT, kRunBBase + 1,
                                                   kind.two_runs ? kRunBCapacity : INT16_MAX));
  if (kind.two_runs)
    c.run_a = static_cast<int16_t>(read_record_count(files, file_no, RUN_A_COUNT, RUN_A_BASE + 1));
  return c;
}

void SPEBINRY(dos::FileTable& files, int16_t& KEY_LEN, int16_t& DATA_LEN, int16_t& COUNT,
              int16_t& FILE_NO, std::string& SEARCH_KEY, int16_t& FOUND, int16_t& POSITION,
              int16_t& POINTER) {
  const bool plain = KEY_LEN < 0;
  if (plain) KEY_LEN = static_cast<int16_t>(-KEY_LEN);
  const Target t = target_of(FILE_NO);
  if (t.file == 0) return;
  // The search works on copies of what it reads and of its results: every
  // read is a call the compiler cannot see into, after which it would load
  // each parameter again through its reference and could keep nothing in a
  // register. The results are written back as the search ends, by a return
  // or by a read that fails, as they stood then.
  struct Results {
    int16_t &FOUND, &POSITION, &POINTER;
    int found = 0, position = 0;
    int16_t pointer = 0;
    ~Results() {
      FOUND = static_cast<int16_t>(found);
      POSITION = static_cast<int16_t>(position);
      POINTER = pointer;
    }
  } r{FOUND, POSITION, POINTER};
  const int count = COUNT;
  const std::string_view search = SEARCH_KEY;
  // The search over read_at(position of the run) -> the entry's Probe; it
  // sets all it finds, so that it may run again from the start.
  int last = 0;  // the position read last
  const auto search_with = [&](auto&& read_at, const auto& order_of) {
    // The search's state lives in locals, which stay in registers while
    // the probes read bytes that might otherwise alias them, and goes to
    // the results and to last as the search ends, by a return or by a read
    // that fails.
    int found = 0, position = 0, read_last = 0;
    int16_t pointer = 0;
    struct Keep {
      Results& r;
      int& last;
      const int &found, &position, &read_last;
      const int16_t& pointer;
      ~Keep() {
        r.found = found, r.position = position, r.pointer = pointer;
        last = read_last;
      }
    } keep{r, last, found, position, read_last, pointer};
    std::string_view key;  // the key of the entry read last
    const auto probe = [&](int at) {
      const Probe p = read_at(at);
      key = p.key;
      read_last = at;
      return p.pointer;
    };
    int lo = 1;
    int hi = count;
    while (lo <= hi && found == 0) {
      // (lo + hi) / 2 to the nearest whole number, a half to the even one
      // (both are at least 1 here, so the sum's halves are its bits).
      const unsigned sum = static_cast<unsigned>(lo + hi);
      const int mid = static_cast<int>((sum >> 1) + (sum & (sum >> 1) & 1));
      position = mid;
      pointer = probe(mid);
      // Chosen without a jump: which way a probe goes is a coin toss that
      // a predicted branch loses half the time.
      const int order = order_of(key);
      hi = order < 0 ? mid - 1 : hi;
      lo = order > 0 ? mid + 1 : lo;
      found = order == 0 ? -1 : 0;
    }
    if (plain) return;
    if (found == -1 && pointer < 1) {
      // The key found is deleted; the same key may stand live beside it (a
      // key deleted and added again, or a key that stands more than once).
      const int at = position;
      for (const int way : {-1, 1}) {
        for (int p = at + way; p >= 1 && p <= count; p += way) {
          const int16_t beside = probe(p);
          if (key != search) break;
          if (beside >= 1) {
            position = p;
            pointer = beside;
            return;
          }
        }
      }
      found = 0;
      pointer = 0;
      key = search;
    }
    if (found == 0) {
      while (position > 0 && (order_of(key) < 0 || pointer < 1)) {
        --position;
        if (position == 0) break;
        pointer = probe(position);
      }
    }
    if (position == 0) pointer = 0;
  };
  // The run's entries where the file table holds them, when it can show
  // them so (one call for the whole search, each probe a look at the bytes
  // it compares); else one read per probe.
  const int key_len = KEY_LEN, pointer_pos = KEY_LEN + DATA_LEN + 1;
  if (count > 0 && key_len >= 0 && pointer_pos >= 1) {
    const int length = files.record_length(t.file);
    if (key_len <= length && pointer_pos + 1 <= length &&
        files.look_at_records(t.file, t.base_a + 1, count, [&](const char* records) -> int64_t {
          const SearchKey in_words(search, key_len);
          search_with(
              [&](int at) {
                const char* entry = records + static_cast<size_t>(at - 1) * static_cast<size_t>(length);
                return Probe{std::string_view(entry, static_cast<size_t>(key_len)),
                             dos::record_detail::get_le<int16_t>(entry + pointer_pos - 1)};
              },
              [&](std::string_view key) { return in_words.order(key); });
          return last > 0 ? t.base_a + last : 0;
        }))
      return;
  }
  ProbeRoom room;
  EntryReader entries(files, t.file, KEY_LEN, DATA_LEN, room);
  search_with([&](int at) { return entries.read(t.base_a + at); },
              [&](std::string_view key) { return compare_keys(search, key); });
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

namespace {

// The product index's entries as the look-up of a product reads them in
// place: 16 bytes, the 12-byte key first and the pointer at byte 15.
constexpr int kProductEntryLength = 16;
constexpr int kProductKeyLength = 12;
constexpr int kProductPointerAt = 14;  // 0-based

// A 12-byte key as two big-endian words, bytes 1-8 and bytes 5-12: when the
// first words are equal, so are bytes 5-8, and the second words order the
// keys as bytes 9-12 do; so the two words order keys as their bytes do.
struct ProductKey {
  uint64_t head, tail;
};

[[gnu::always_inline]] inline uint64_t big_endian_word(const char* bytes) {
  const auto word = dos::record_detail::get_le<uint64_t>(bytes);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

[[gnu::always_inline]] inline ProductKey product_key(const char* bytes) {
  return {big_endian_word(bytes), big_endian_word(bytes + kProductKeyLength - 8)};
}

// The order of the search key against an entry's key, as compare_keys.
[[gnu::always_inline]] inline int order_against(ProductKey search, const char* entry) {
  const ProductKey key = product_key(entry);
  const int by_head = (search.head > key.head) - (search.head < key.head);
  const int by_tail = (search.tail > key.tail) - (search.tail < key.tail);
  return by_head != 0 ? by_head : by_tail;
}

// One run's live search as SPEBINRY makes it, probe for probe, over entries
// 1..count lying in place from entry (entry k at entry + 16 (k - 1)); last
// is the entry looked at last (0 for none).
// ended says where the probes ended, for a path to be remembered
// (ProductProbePaths): the entry found, when it is live and so the answer;
// with no probe equal to the key, lo as the probes left it (1 for an empty
// run), the first entry above the key's place; 0 when a probe met the key
// on a deleted entry.
struct ProductRunSearch {
  int found = 0, position = 0, last = 0;
  int16_t pointer = 0;
  int ended = 0;
};

[[gnu::always_inline]] inline ProductRunSearch search_product_run(const char* entry, int count, ProductKey search) {
  ProductRunSearch s;
  if (count <= 0) {
    s.ended = 1;
    return s;
  }
  const auto at = [entry](int k) { return entry + static_cast<ptrdiff_t>(k - 1) * kProductEntryLength; };
  const auto pointer_of = [](const char* e) { return dos::record_detail::get_le<int16_t>(e + kProductPointerAt); };
  // The halving: the probe (lo + hi) / 2 to the nearest whole number, a
  // half to the even one, as SPEBINRY probes; the key's first word decides
  // nearly every probe, so the second is read only when the first words
  // are equal. The pointer is read once the probes end.
  // A probe sets only lo or hi: the order of the key looked at last is
  // known from them once the probes end, since a probe lies at or above lo,
  // and only a probe below the search key moves lo above it.
  const char* const before_first = entry - kProductEntryLength;
  ptrdiff_t lo = 1, hi = count, mid = 0;
  bool equal = false;
  for (;;) {
    const ptrdiff_t sum = lo + hi;
    mid = (sum + ((sum >> 1) & 1)) >> 1;
    const char* e = before_first + mid * kProductEntryLength;
    const uint64_t head = big_endian_word(e);
    if (search.head > head) {
      lo = mid + 1;
    } else if (search.head < head) {
      hi = mid - 1;
    } else [[unlikely]] {
      const uint64_t tail = big_endian_word(e + kProductKeyLength - 8);
      if (tail == search.tail) {
        equal = true;
        break;
      }
      if (search.tail > tail) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (lo > hi) break;
  }
  // Of the search key against the key looked at last.
  int order = equal ? 0 : lo > mid ? 1 : -1;
  s.position = s.last = static_cast<int>(mid);
  s.pointer = pointer_of(at(s.position));
  s.found = order == 0 ? -1 : 0;
  s.ended = !equal ? static_cast<int>(lo) : s.pointer >= 1 ? s.position : 0;
  if (s.found == -1 && s.pointer < 1) {
    // A deleted entry of the key: a live one of the same key may stand
    // beside it.
    const int found_at = s.position;
    for (const int way : {-1, 1}) {
      for (int p = found_at + way; p >= 1 && p <= count; p += way) {
        const char* e = at(p);
        s.last = p;
        if (order_against(search, e) != 0) break;
        const int16_t beside = pointer_of(e);
        if (beside >= 1) {
          s.position = p;
          s.pointer = beside;
          return s;
        }
      }
    }
    s.found = 0;
    s.pointer = 0;
    order = 0;
  }
  if (s.found == 0) {
    // Back to the nearest live entry at or below the key.
    while (s.position > 0 && (order < 0 || s.pointer < 1)) {
      --s.position;
      if (s.position == 0) break;
      const char* e = at(s.position);
      s.last = s.position;
      s.pointer = pointer_of(e);
      order = order_against(search, e);
    }
  }
  if (s.position == 0) s.pointer = 0;
  return s;
}

// The probes the search of a run of count entries makes for a key whose
// comparisons go the way of the path that ended at ended (as
// ProductRunSearch::ended: with found, the entry found; else the first entry
// above the key's place): the halving from lo 1 and hi count, as the search
// halves, each probe's order the one that path wants (the key above the
// entry for a probe below ended, else below it), up to the entry found or
// to lo passing hi; probes[k] and up[k] (the key wanted above the entry) for
// each, their number returned. -1 when no search makes such probes (the
// entry found is not one of them).
int work_out_probes(int count, int ended, bool found, int* probes, bool* up) {
  int lo = 1, hi = count, made = 0;
  while (lo <= hi) {
    const int sum = lo + hi;
    const int mid = (sum + ((sum >> 1) & 1)) >> 1;
    if (found && mid == ended) return made;
    if (made == 16) return -1;
    probes[made] = mid;
    up[made] = mid < ended;
    ++made;
    if (mid < ended) lo = mid + 1;
    else hi = mid - 1;
  }
  return found ? -1 : made;
}

// The most probes a search of a run of count entries makes.
constexpr int depth_of(int count) { return count <= 0 ? 0 : std::bit_width(static_cast<unsigned>(count)); }

// A look-up by the key's remembered path (made under what paths keeps, and
// whose counts are the runs'): true when the entry at each of its probes
// holds the first eight bytes kept of it, the entry found holds the key and
// is live, its pointer in pointer. The probes are where the halving goes
// when every comparison before them went the path's way, and the bytes kept
// at each ordered against the key as the path went (remember() keeps no
// other); so when the bytes are the same, the search, which chooses its
// next probe from nothing but those orders, makes these same probes in this
// order and comes to the entry found, where it ends: its answer is the
// path's. The places are known before any entry is read, so the entries
// load side by side, and every path of the runs compares as many, so no
// jump waits on the bytes.
[[gnu::always_inline]] inline bool same_as_remembered(const ProductProbePaths::Path& path, const uint64_t* kept,
                                                      int probes, const char* records, int& pointer) {
  const auto differs = [&](int k) {
    const int at = path.probes[k];
    return dos::record_detail::get_le<uint64_t>(records + static_cast<ptrdiff_t>(at) * kProductEntryLength) ^
           kept[at];
  };
  const char* const found = records + static_cast<ptrdiff_t>(path.found_place) * kProductEntryLength;
  uint64_t differ = (dos::record_detail::get_le<uint64_t>(found) ^ path.head) |
                    (dos::record_detail::get_le<uint32_t>(found + 8) ^ path.tail);
  // Four at a time: a path of the runs compares a multiple of four probes.
  for (int k = 0; k < probes; k += 4) differ |= (differs(k) | differs(k + 1)) | (differs(k + 2) | differs(k + 3));
  pointer = dos::record_detail::get_le<int16_t>(found + kProductPointerAt);
  return (differ == 0) & (pointer >= 1);
}

}  // namespace

ProductProbePaths::ProductProbePaths() = default;
ProductProbePaths::~ProductProbePaths() = default;
ProductProbePaths::ProductProbePaths(ProductProbePaths&&) noexcept = default;
ProductProbePaths& ProductProbePaths::operator=(ProductProbePaths&&) noexcept = default;

void ProductProbePaths::remember(std::string_view key, const ProductRuns& runs, const char* records, int ended_a,
                                 int ended_b) {
  if (runs.in_a > UINT16_MAX || runs.in_b > UINT8_MAX || runs.path_probes > kMostProbes || runs.records > UINT16_MAX ||
      key.size() != 12)
    return forget(key);
  const bool in_b = ended_b != 0;
  const int found_at = in_b ? ended_b : ended_a;
  const auto place = [&](int base, int entry) { return base + entry - runs.first; };
  const auto head_at = [&](int at) {
    return dos::record_detail::get_le<uint64_t>(records + static_cast<ptrdiff_t>(at) * kProductEntryLength);
  };
  Path path;
  path.head = dos::record_detail::get_le<uint64_t>(key.data());
  path.tail = dos::record_detail::get_le<uint32_t>(key.data() + 8);
  path.count_a = static_cast<uint16_t>(runs.in_a);
  path.count_b = static_cast<uint8_t>(runs.in_b);
  path.found_in = in_b ? 2 : 1;
  path.found_at = static_cast<uint16_t>(found_at);
  path.found_place = static_cast<uint16_t>(place(in_b ? kRunBBase : RUN_A_BASE, found_at));
  // The entry found holds the key.
  const char* const found = records + static_cast<ptrdiff_t>(path.found_place) * kProductEntryLength;
  if (dos::record_detail::get_le<uint64_t>(found) != path.head ||
      dos::record_detail::get_le<uint32_t>(found + 8) != path.tail)
    return forget(key);
  const uint64_t key_head = big_endian_word(key.data());
  int made = 0;
  // Each probe's first eight bytes order against the key's as the search
  // went there; they differ from the key's, so they alone decided it.
  const auto add_probes = [&](int base, int count, int ended, bool found_here) {
    int probes[16];
    bool up[16];
    const int probed = work_out_probes(count, ended, found_here, probes, up);
    if (probed < 0) return false;
    for (int k = 0; k < probed; ++k) {
      if (made == runs.path_probes) return false;
      const int at = place(base, probes[k]);
      const uint64_t entry = big_endian_word(records + static_cast<ptrdiff_t>(at) * kProductEntryLength);
      if (up[k] ? !(key_head > entry) : !(key_head < entry)) return false;
      path.probes[made++] = static_cast<uint16_t>(at);
    }
    return true;
  };
  if (!add_probes(RUN_A_BASE, runs.in_a, ended_a, !in_b) || (in_b && !add_probes(kRunBBase, runs.in_b, ended_b, true)))
    return forget(key);
  for (int k = made; k < runs.path_probes; ++k) path.probes[k] = path.found_place;
  // What is kept of the entries, read again when it is of other runs or
  // differs at any entry the path compares: every path made before then
  // compared what no longer stands.
  bool again = kept_ == nullptr || kept_first_ != runs.first || kept_records_ != runs.records;
  for (int k = 0; k < runs.path_probes && !again; ++k) again = kept_[path.probes[k]] != head_at(path.probes[k]);
  if (again) {
    if (kept_ == nullptr || kept_records_ < runs.records) kept_.reset(new uint64_t[static_cast<size_t>(runs.records)]);
    for (int at = 0; at < runs.records; ++at) kept_[static_cast<size_t>(at)] = head_at(at);
    kept_first_ = runs.first;
    kept_records_ = runs.records;
    ++made_;
  }
  path.made = made_;
  // Made with only the paths' heads set (none found in a run).
  if (slots_ == nullptr) slots_.reset(new Path[size_t{1} << kSetBits << kWayBits]);
  Path* const set = set_of(path.head, path.tail);
  // The key's own way, else the first, the codes there moving on by one
  // (the last set aside).
  for (int w = 0; w < kWays; ++w) {
    if (set[w].found_in != 0 && set[w].head == path.head && set[w].tail == path.tail) {
      set[w] = path;
      return;
    }
  }
  std::copy_backward(set, set + kWays - 1, set + kWays);
  set[0] = path;
}

void ProductProbePaths::forget(std::string_view key) {
  if (Path* path = const_cast<Path*>(find(key))) *path = Path{};
}

// Out of line, so that the look-up of a product keeps a short frame.
[[gnu::noinline]] RunsFound search_runs_one_by_one(dos::FileTable& files, int file_no, const IndexKind& kind,
                                                   int16_t count_a, int16_t count_b, std::string_view key) {
  std::string search(key);
  RunsFound r;
  for (const bool run_a : {true, false}) {
    if (run_a && !kind.two_runs) continue;
    int16_t key_len = static_cast<int16_t>(kind.key_len), data_len = static_cast<int16_t>(kind.data_len);
    int16_t count = run_a ? count_a : count_b;
    int16_t file = static_cast<int16_t>(run_a ? -file_no : file_no);
    int16_t found = 0, position = 0, pointer = 0;
    SPEBINRY(files, key_len, data_len, count, file, search, found, position, pointer);
    r = {found, position, pointer};
    if (found != 0) break;
  }
  return r;
}

namespace {

// The look at both runs of the product index (ProductRuns): run A's
// search, then run B's when run A finds nothing, each as SPEBINRY makes it;
// the results kept, the record looked at last answered. With paths, the
// key's remembered path is tried first, and a search's path remembered (or
// the key's forgotten) from the bytes it searched; the path is found anew at
// every call, since a call remembers.
struct ProductRunsLook {
  std::string_view key;
  const ProductRuns& runs;
  ProductProbePaths* paths = nullptr;
  // FOUND and POSITION as one word, written whole and read whole: a read
  // of two numbers written apart waits until both writes are done, where
  // a read of one write takes the number straight from it.
  uint64_t found_and_position = 0;
  int pointer = 0;

  [[gnu::always_inline]] int64_t operator()(const char* records) {
    const ProductProbePaths::Path* const path = paths != nullptr ? paths->find(key) : nullptr;
    if (path != nullptr && path->made == paths->made() && path->count_a == runs.in_a && path->count_b == runs.in_b) {
      int live = 0;
      if (same_as_remembered(*path, paths->kept(), runs.path_probes, records, live)) {
        found_and_position = uint64_t{0xFFFFFFFFu} | uint64_t{path->found_at} << 32;
        pointer = live;
        return runs.first + path->found_place;
      }
    }
    return search(records, path != nullptr);
  }

  // The search of both runs, out of line: the path's look stays short.
  [[gnu::noinline]] int64_t search(const char* records, bool had_path) {
    const auto run = [&](int base, int count) {
      return count > 0 ? records + static_cast<ptrdiff_t>(base + 1 - runs.first) * kProductEntryLength : records;
    };
    const ProductKey wanted = product_key(key.data());
    ProductRunSearch s = search_product_run(run(RUN_A_BASE, runs.in_a), runs.in_a, wanted);
    const int ended_a = s.found != 0 ? -s.ended : s.ended;
    int ended_b = 0;
    int64_t last = s.last > 0 ? RUN_A_BASE + s.last : 0;
    if (s.found == 0) {
      s = search_product_run(run(kRunBBase, runs.in_b), runs.in_b, wanted);
      ended_b = s.found != 0 ? s.ended : 0;
      if (s.last > 0) last = kRunBBase + s.last;
    }
    found_and_position = static_cast<uint32_t>(s.found) | uint64_t{static_cast<uint32_t>(s.position)} << 32;
    pointer = s.pointer;
    if (paths != nullptr) {
      // The path of this search, for the key's next look-up: the entry
      // found in run A, or where run A's probes ended and the entry found
      // in run B; a search that met a deleted entry of the key is not
      // remembered.
      if (ended_a < 0) paths->remember(key, runs, records, -ended_a, 0);
      else if (ended_a > 0 && ended_b > 0) paths->remember(key, runs, records, ended_a, ended_b);
      else if (had_path) paths->forget(key);
    }
    return last;
  }
};

static_assert(has_product_layout(INDEX) && INDEX.record_length == kProductEntryLength &&
              INDEX.key_len == kProductKeyLength && INDEX.pointer_pos() == kProductPointerAt + 1);

}  // namespace

ProductRuns::ProductRuns(int file, int16_t in_run_a, int16_t in_run_b)
    : file_no(file),
      count_a(in_run_a),
      count_b(in_run_b),
      in_a(std::max<int>(in_run_a, 0)),
      in_b(std::max<int>(in_run_b, 0)),
      first(in_b > 0 ? kRunBBase + 1 : RUN_A_BASE + 1),
      records(file < dos::FileTable::kFirst || file > dos::FileTable::kLast || (in_a == 0 && in_b == 0)
                  ? 0
                  : std::max(in_a > 0 ? RUN_A_BASE + in_a : 0, in_b > 0 ? kRunBBase + in_b : 0) - first + 1),
      path_probes(((in_b > 0 ? depth_of(in_a) + depth_of(in_b) - 1 : std::max(depth_of(in_a) - 1, 0)) + 3) / 4 * 4) {}

RunsFound search_product_runs(dos::FileTable& files, const ProductRuns& runs, std::string_view key,
                              ProductProbePaths* paths) {
  // Where the table cannot show the records in place (a file that does not
  // hold them all, or shortened while looked at, or a file of records other
  // than the index's entries), nothing of the look is used: the runs are
  // searched again as SPEBINRY searches them.
  if (key.size() == static_cast<size_t>(kProductKeyLength) && runs.records > 0 &&
      files.record_length(runs.file_no) == kProductEntryLength) {
    ProductRunsLook look{key, runs, paths};
    if (files.look_at_records(runs.file_no, runs.first, runs.records, look))
      return {static_cast<int32_t>(look.found_and_position), static_cast<int32_t>(look.found_and_position >> 32),
              look.pointer};
  }
  // Every kind of this layout is searched by SPEBINRY as INDEX is: the same
  // runs, key and data lengths.
  return search_runs_one_by_one(files, runs.file_no, INDEX, runs.count_a, runs.count_b, key);
}

int16_t find_master_record(dos::FileTable& files, int index_file, const IndexKind& kind,
                           int master_file, std::string_view key, dos::Record& master) {
  const IndexCounts counts = read_index_counts(files, index_file, kind);
  std::string search(key.substr(0, static_cast<size_t>(kind.key_len)));
  search.resize(static_cast<size_t>(kind.key_len), ' ');
  const RunsFound found = search_runs(files, index_file, kind, counts.run_a, counts.run_b, search);
  if (found.found == 0) return 0;
  return read_held_record(files, master_file, found.pointer, master) ? found.pointer : 0;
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
  std::stable_sort(run_b.begin(), run_b.end(), [&](const dos::Record& x, const dos::Record& y) {
    return x.text(1, kind.key_len) < y.text(1, kind.key_len);
  });

  dos::Record header = blank_record(kind.record_length);
  if (records_held(files, file_no) >= 1) files.get(file_no, 1, header);
  RUN_B_COUNT.set(header, static_cast<int16_t>(run_b.size()));
  if (kind.two_runs) RUN_A_COUNT.set(header, counts.run_a);
  files.put(file_no, 1, header);
  for (size_t k = 0; k < run_b.size(); ++k)
    files.put(file_no, kRunBBase + 1 + static_cast<int64_t>(k), run_b[k]);
}

}  // namespace orv
