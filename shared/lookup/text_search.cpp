/*
 * Finds entries by the text in their master records and returns the code of the one picked. SPTEXT
 * runs the steps in order: a form takes the search values, the user's work file is opened and
 * asked whether it already holds this very search, and if not the whole index is walked and the
 * matches are written there. The form is then taken down and the matches are listed in a window of
 * their own. A match is one fixed-width string, the code, the first field and then each further
 * field that was searched, and the scan, the work file and the list all cut it by the same widths.
 * Values typed stay in memory per kind until forget_search_values.
 */
#include "shared/lookup/text_search.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/keys.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/screen_save.h"
#include "shared/entry/window_text.h"
#include "shared/index/data_files.h"
#include "shared/index/index_walk.h"

namespace orv {

namespace {

// The first row of each of these tables has a fixed part: record_length counts it, scan stores it
// and show_list shows it even when no value was typed for it. Each heading string is as long as
// the row's first number, so it fills its column in the list exactly.
constexpr SearchField kVendorFields[] = {
    {"Name", 30, 7, 30, "           N a m e            ", false},
    {"Address Line 1", 30, 37, 30, " A d d r e s s   L i n e   1  ", false},
    {"Address Line 2", 30, 67, 30, " A d d r e s s   L i n e   2  ", false},
    {"Address Line 3", 30, 97, 30, " A d d r e s s   L i n e   3  ", false},
    {"Postal Code", 14, 127, 14, " Postal Code  ", false},
    {"Phone Number", 14, 141, 14, " Phone Number ", false},
    {"Person Contact", 30, 155, 30, " P e r s o n   C o n t a c t  ", false},
    {"Comment", 20, 196, 30, "    C o m m e n t   ", false},
    {"Fax Number", 14, 248, 14, "  Fax Number  ", false},
};
constexpr SearchField kCustomerFields[] = {
    {"Name", 30, 13, 30, "           N a m e            ", false},
    {"Bill To Code", 6, 7, 6, " Bill ", false},
    {"Address Line 1", 30, 43, 30, " A d d r e s s   L i n e   1  ", false},
    {"Address Line 2", 30, 73, 30, " A d d r e s s   L i n e   2  ", false},
    {"Address Line 3", 30, 103, 30, " A d d r e s s   L i n e   3  ", false},
    {"Postal Code", 14, 133, 14, " Postal Code  ", false},
    {"Phone Number", 14, 147, 14, " Phone Number ", false},
    {"Territory", 3, 161, 3, "Ter", false},
    {"Person Contact", 30, 164, 30, " P e r s o n   C o n t a c t  ", false},
    {"Salesrep", 3, 194, 3, "Srp", false},
    {"Type", 2, 197, 2, "Ty", true},
    {"Ship Via", 30, 234, 30, "        S h i p   V i a       ", false},
    {"Comment", 30, 264, 30, "         C o m m e n t        ", false},
    {"Fax Number", 14, 320, 14, "  Fax Number  ", false},
};
constexpr SearchField kAccountFields[] = {
    {"Account Name", 30, 7, 30, "           N a m e            ", false},
};
constexpr SearchField kProductFields[] = {
    {"Description", 35, 15, 35, "       D e s c r i p t i o n       ", false},
    {"Product Line", 3, 50, 3, "P.L", false},
    {"Unit of Measure", 2, 53, 2, "UM", false},
    {"Substitute By", 12, 59, 12, " Substitute ", false},
    {"Bin Location", 8, 127, 8, "  Bin   ", false},
    {"Vendor", 6, 135, 6, "Vendor", false},
};

constexpr int kFormTop = 3;
constexpr int kFormLeft = 5;
constexpr int kMostUsed = 3;
constexpr int kMostRecordLength = 67;
// The work file holds the n values in records 1 to n, the signature in n + 1, the owner in n + 2
// and blanks up to record 20. The customer table with 14 fields uses 16 of these 20; a table of
// more than 18 fields would run into the matches.
constexpr int kFirstMatchRecord = 21;
constexpr int kListRows = 15;
constexpr int kFrameColour = 10, kLabelColour = 11, kMessageColour = 12;
constexpr char kShade = static_cast<char>(176);
constexpr char kMarker = static_cast<char>(175);
constexpr std::string_view kSignature = "@TEXT";

// The field's text as the search compares and lists it.
std::string field_text(const dos::Record& master, const SearchField& f) {
  const std::string stored(mid_text(master.bytes(), f.start, f.stored_len));
  if (f.integer) {
    // The two stored bytes are a binary integer. They are padded to 2 first, so that a master
    // record that ends early still gives a whole number to read. A stored 7 is searched and listed
    // as "07" at width 2.
    dos::Record r(2);
    r.assign(FNPAD(stored, 2));
    std::string digits = std::to_string(std::abs(r.i16(1)));
    if (static_cast<int>(digits.size()) < f.width) digits.insert(0, static_cast<size_t>(f.width) - digits.size(), '0');
    return FNPAD((r.i16(1) < 0 ? "-" : "") + digits, f.width);
  }
  // Upper case makes the stored side of the comparison independent of how the master was typed,
  // and the fixed width lets trailing wildcards match blanks.
  return FNPAD(ucase_text(trim_text(stored)), f.width);
}

// The search values typed in this run, per kind.
std::map<std::string, std::vector<std::string>>& kept_values() {
  // Lives as long as the program, so the form comes up again with the last values of its kind.
  static std::map<std::string, std::vector<std::string>> values;
  return values;
}

bool wild_equal(std::string_view value, std::string_view text) {
  // Compares exactly as many characters as value has; the caller must pass a text at least that
  // long.
  for (size_t i = 0; i < value.size(); ++i)
    if (value[i] != '?' && value[i] != text[i]) return false;
  return true;
}

// The index and master files a search read, its layout, counts and mask, as
// 8 hexadecimal digits (FNV-1a over the parts), so that it fits the shortest
// work-file record: another index, location or mask never reuses matches.
std::string search_identity(std::initializer_list<std::string> parts) {
  uint32_t hash = 2166136261u;
  for (const std::string& part : parts) {
    // The separator keeps parts from running together: "6" and "12" hash differently from "61" and
    // "2".
    for (unsigned char ch : part + "|") {
      hash ^= ch;
      hash *= 16777619u;
    }
  }
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  // Goes from the highest four bits to the lowest and writes zeros too, so the result has 8 digits
  // for every hash and the signature keeps its length.
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(hash >> shift) & 0xF];
  return out;
}

// What identifies a remembered search beside its values: the index it read
// (its layout, counts and location), the record length, the mask, and how
// many matches it found.
struct Signature {
  int length = 0;
  int matches = 0;
  std::string identity;
  std::string text() const {
    // Length at offset 5 in 2 characters, count at offset 7 in 5, identity from offset 12. A
    // search of length 36 with 12 matches starts "@TEXT3612   ". stored_length and remembered read
    // it by these offsets, so they change together.
    return std::string(kSignature) + FNPAD(std::to_string(length), 2) + FNPAD(std::to_string(matches), 5) + identity;
  }
};

// The work file's short lock, held by a scope so that every way out of it,
// a failed read or write too, releases it. Another user's claim or write
// holds it for a moment, so the lock is waited for silently, as the frame's
// silent wait does (FILE_WAIT_SECONDS, 20 written into it when it is 0);
// only a lock held longer than that reaches the caller's statement as 70.
class WorkFileLock {
 public:
  static constexpr int kDefaultWaitSeconds = 20;
  static constexpr double kRetryTick = 0.02;
  static constexpr int kTriesWithoutClock = 100000;

  // If the constructor throws, no object exists and the destructor does not run, so a lock that
  // was never obtained is never released.
  WorkFileLock(dos::FileTable& files, FieldIo& io) : files_(files) {
    SharedBlock& b = io.block;
    if (b.FILE_WAIT_SECONDS == 0) b.FILE_WAIT_SECONDS = kDefaultWaitSeconds;
    const double began = io.clock != nullptr ? io.clock->seconds_since_midnight() : 0;
    for (int tries = 1;; ++tries) {
      try {
        files_.lock(kTextSearchFile);
        return;
      } catch (const dos::Error& e) {
        // Only a lock held by someone else is waited for; other errors go to the caller at once.
        if (!dos::is_locked_file(e)) throw;
        // Without a clock there is neither a time to measure nor a pause, so the number of tries
        // is the limit instead.
        if (io.clock == nullptr) {
          if (tries >= kTriesWithoutClock) throw;
          continue;
        }
        double waited = io.clock->seconds_since_midnight() - began;
        // The clock starts again at 0 at midnight: begun at 86390 and now 5 gives -86385, and
        // adding 86400 gives the 15 seconds really waited.
        if (waited < 0) waited += 24 * 3600;  // the wait spans midnight
        if (waited >= b.FILE_WAIT_SECONDS) throw;
        io.clock->pause(kRetryTick);
      }
    }
  }
  ~WorkFileLock() {
    // A destructor that lets an exception out ends the program, hence the catch.
    try {
      files_.unlock(kTextSearchFile);
    } catch (const dos::Error&) {
      // The file closes with the search in any case, and its lock with it.
    }
  }
  WorkFileLock(const WorkFileLock&) = delete;
  WorkFileLock& operator=(const WorkFileLock&) = delete;

 private:
  dos::FileTable& files_;
};

// The work file of one user as file 1.
class WorkFile {
 public:
  WorkFile(dos::FileTable& files, FieldIo& io, std::string_view kind, int field_count, int length)
      : files_(files), io_(io), block_(io.block), kind_(kind), n_(field_count), length_(length) {}

  // Opens the user's own work file: the first from the user's nn on that is
  // free or already names the user, claimed at once under a short lock.
  void open_own();
  // The remembered matches when the file holds this very search.
  std::optional<std::vector<std::string>> remembered(const std::vector<std::string>& values,
                                                     const std::string& identity);
  // Writes the search whole: values, signature, owner and matches.
  void write(const std::vector<std::string>& values, const std::string& identity,
             const std::vector<std::string>& matches);
  void close() { files_.close(kTextSearchFile); }

 private:
  // The record length of the search the file holds (0 when it holds none).
  int stored_length();
  std::string record_at(int length, int record) {
    // Reads by byte position with a length given by the caller, as the file may hold records of
    // another length than the one it was opened with.
    return files_.get_bytes(kTextSearchFile, static_cast<int64_t>(record - 1) * length + 1, length);
  }
  std::string record_text(const std::string& text) const { return FNPAD(text, length_); }
  // Records from the first on in one write: a search stopped part way
  // leaves the file holding the search before it or this one whole, never
  // this one's values over the matches of the one before.
  void put_whole(const std::string& records) { files_.put_records(kTextSearchFile, 1, records); }
  std::string owner() const { return FNPAD(block_.USER_CODE, length_); }

  dos::FileTable& files_;
  FieldIo& io_;
  const SharedBlock& block_;
  std::string kind_;
  int n_;
  int length_;
};

// The record length depends on the fields searched and stands only inside the signature, whose
// place depends on that length. So each length is tried until the signature is found where it
// would put it and names the same length. With 9 fields and length 36 that is byte 325.
int WorkFile::stored_length() {
  const int64_t size = files_.lof(kTextSearchFile);
  for (int length = 1; length <= kMostRecordLength; ++length) {
    // The needed size grows with the length, so once the file is too short for values, signature
    // and owner, longer ones need no try. A new, empty file stops here at length 1.
    if (size < static_cast<int64_t>(n_ + 2) * length) break;
    const std::string sig = record_at(length, n_ + 1);
    if (sig.starts_with(kSignature) && basic_val(sig.substr(kSignature.size(), 2)) == length) return length;
  }
  return 0;
}

void WorkFile::open_own() {
  for (int offset = 0; offset < 100; ++offset) {
    // Each turn uses the same file number, so the file of the turn before is closed first.
    files_.close(kTextSearchFile);
    files_.open(kTextSearchFile, FNNEWFIL(block_, text_search_file_name(kind_, block_.USER_CODE, offset)),
                dos::FileMode::kRandom, length_);
    bool free = false, mine = false;
    {
      // Looking and claiming happen under one lock; otherwise two stations could both find the
      // file free and both take it.
      const WorkFileLock lock(files_, io_);
      const int stored = stored_length();
      free = stored == 0;
      // The owner must be read at the stored length: with 9 fields it starts at byte 501 for
      // length 50, but at byte 361 for length 36.
      mine = !free && trim_text(record_at(stored, n_ + 2)) == trim_text(block_.USER_CODE);
      if (free) {
        // Claimed with an empty search, so that a user with the same nn at
        // another station goes on to the next file meanwhile.
        std::string claim;
        for (int r = 1; r <= n_; ++r) claim += record_text("");
        claim += record_text(Signature{length_, 0, "-"}.text()) + record_text(owner());
        put_whole(claim);
      }
    }
    // Offsets 0 to 99 go through all 100 numbers once, and the last file tried stays open whatever
    // it holds, so the search goes on with a file in any case.
    if (free || mine || offset == 99) return;
  }
}

std::optional<std::vector<std::string>> WorkFile::remembered(const std::vector<std::string>& values,
                                                             const std::string& identity) {
  const WorkFileLock lock(files_, io_);
  std::optional<std::vector<std::string>> matches;
  const int stored = stored_length();
  // A file written at another record length belongs to a search over other fields and is passed
  // over without comparing further.
  const std::string sig = stored == length_ ? record_at(length_, n_ + 1) : "";
  const int count = sig.empty() ? 0 : static_cast<int>(basic_val(sig.substr(kSignature.size() + 2, 5)));
  // A count of 0 is only a claim and never answers a search. The expected signature is rebuilt
  // with the count just read, so the comparison turns on length and identity.
  if (count > 0 && trim_text(sig) == trim_text(Signature{length_, count, identity}.text())) {
    bool same = true;
    for (int r = 1; r <= n_ && same; ++r) same = trim_text(record_at(length_, r)) == values[static_cast<size_t>(r - 1)];
    if (same) {
      matches.emplace();
      // The count decides how many records are read, not the file size: a longer search written
      // earlier can leave its old matches behind the new ones.
      for (int k = 0; k < count; ++k) matches->push_back(record_at(length_, kFirstMatchRecord + k));
    }
  }
  return matches;
}

void WorkFile::write(const std::vector<std::string>& values, const std::string& identity,
                     const std::vector<std::string>& matches) {
  std::string search;
  for (int r = 1; r <= n_; ++r) search += record_text(values[static_cast<size_t>(r - 1)]);
  search += record_text(Signature{length_, static_cast<int>(matches.size()), identity}.text());
  search += record_text(owner());
  // Blank records fill the gap so that the first match lands in record 21, for example records 17
  // to 20 with 14 fields.
  for (int r = n_ + 3; r < kFirstMatchRecord; ++r) search += record_text("");
  for (const std::string& match : matches) search += record_text(match);
  // The text is complete before the lock is taken, so others wait for one write only.
  const WorkFileLock lock(files_, io_);
  put_whole(search);
}

class TextSearch {
 public:
  TextSearch(FieldIo& io, dos::FileTable& files, std::string_view kind, std::span<const SearchField> fields)
      : io_(io), b_(io.block), files_(files), kind_(kind), fields_(fields), n_(static_cast<int>(fields.size())) {}

  // The form: returns the values once they are confirmed.
  std::vector<std::string> take_values();
  int record_length(const std::vector<std::string>& values, int key_len) const;
  // Reads every live entry; false when Esc stopped it.
  bool scan(MergedWalk& walk, const std::vector<std::string>& values, int16_t master_file, int key_len,
            bool product_index, const std::string& mask, std::vector<std::string>& matches);
  std::string show_list(const std::vector<std::string>& values, const std::vector<std::string>& matches, int key_len,
                        int length);
  void restore_form() { SPPUTBKG(io_.screen, kFormTop, kFormLeft, form_saved_); }
  void save_form() {
    // Row n + 7 and column 65 hold the shadow, the outermost part of the form. It has to be saved
    // before take_values draws.
    SPGETBKG(io_.screen, kFormTop, kFormLeft, static_cast<int16_t>(n_ + 7), 65, form_saved_);
  }

 private:
  // Fields take rows 4 to n + 3 and the rule row n + 4, so the message line comes next. Hint,
  // question, progress and errors share it.
  int message_row() const { return n_ + 5; }
  void message(std::string_view text) {
    io_.screen.color(kMessageColour, 0);
    print_within_row(io_.screen, message_row(), 7, FNPAD(std::string(text), 57));
  }
  void draw_form(const std::vector<std::string>& values);
  void frame_line(int row, const std::string& left, int first, const std::string& middle, int second,
                  const std::string& right);

  FieldIo& io_;
  SharedBlock& b_;
  dos::FileTable& files_;
  std::string kind_;
  std::span<const SearchField> fields_;
  int n_;
  std::string form_saved_;
};

void TextSearch::frame_line(int row, const std::string& left, int first, const std::string& middle, int second,
                            const std::string& right) {
  std::string text = left;
  for (int i = 0; i < first; ++i) text += b_.FRAME_CHAR_21;
  text += middle;
  for (int i = 0; i < second; ++i) text += b_.FRAME_CHAR_21;
  io_.screen.color(kFrameColour, 0);
  print_within_row(io_.screen, row, kFormLeft, text + right);
}

void TextSearch::draw_form(const std::vector<std::string>& values) {
  frame_line(kFormTop, b_.FRAME_CHAR_12, 20, b_.FRAME_CHAR_16, 37, b_.FRAME_CHAR_13);
  for (int i = 1; i <= n_; ++i) {
    const int row = kFormTop + i;
    const SearchField& f = fields_[static_cast<size_t>(i - 1)];
    io_.screen.color(kFrameColour, 0);
    print_within_row(io_.screen, row, 5, b_.FRAME_CHAR_20 + std::string(20, ' ') + b_.FRAME_CHAR_20 +
                                             std::string(37, ' ') + b_.FRAME_CHAR_20);
    io_.screen.color(kLabelColour, 0);
    print_within_row(io_.screen, row, 7, f.label);
    io_.screen.color(kFrameColour, 0);
    print_within_row(io_.screen, row, 28, values[static_cast<size_t>(i - 1)]);
  }
  frame_line(n_ + 4, b_.FRAME_CHAR_19, 20, b_.FRAME_CHAR_18, 37, b_.FRAME_CHAR_17);
  io_.screen.color(kFrameColour, 0);
  print_within_row(io_.screen, message_row(), 5, b_.FRAME_CHAR_20 + std::string(58, ' ') + b_.FRAME_CHAR_20);
  message(kTextSearchHint);
  frame_line(n_ + 6, b_.FRAME_CHAR_14, 58, "", 0, b_.FRAME_CHAR_15);
  io_.screen.color(kFrameColour, 0);
  for (int row = 4; row <= n_ + 7; ++row) print_within_row(io_.screen, row, 65, std::string(1, kShade));
  print_within_row(io_.screen, n_ + 7, 6, std::string(60, kShade));
}

int TextSearch::record_length(const std::vector<std::string>& values, int key_len) const {
  // The first field counts even when its value is blank, because each match carries it. With a
  // 6-character code, the name and a 3-character territory the length is 6 + 30 + 3 = 39.
  int length = key_len + fields_[0].width;
  for (int i = 2; i <= n_; ++i)
    if (!values[static_cast<size_t>(i - 1)].empty()) length += fields_[static_cast<size_t>(i - 1)].width;
  return length;
}

std::vector<std::string> TextSearch::take_values() {
  // A reference into the kept values, so each edit is remembered at once, even if the limits below
  // turn the search down. The caller gets a copy.
  std::vector<std::string>& values = kept_values()[kind_];
  // The first search of a kind starts with no entries; this gives one blank value per field.
  values.resize(static_cast<size_t>(n_));
  draw_form(values);
  int i = 1;
  for (;;) {
    bool confirm = false;
    while (!confirm) {
      const SearchField& f = fields_[static_cast<size_t>(i - 1)];
      std::string& value = values[static_cast<size_t>(i - 1)];
      std::string key;
      int16_t exit_keys = 1;
      SPINPUT(io_, static_cast<int16_t>(i + 3), 28, static_cast<int16_t>(f.width), -1, 0, 0, 0, exit_keys,
              static_cast<int16_t>(f.width), key, value);
      // Trimmed values are what the emptiness tests, the matching and the comparison with the work
      // file expect.
      value = trim_text(value);
      if (key == b_.KEY_UP) {
        i = std::max(i - 1, 1);
      } else if (key == b_.KEY_DOWN || key.empty()) {
        // Tested before i moves on: Enter or Down on the last field asks for confirmation, on the
        // others it goes to the next field.
        confirm = i == n_;
        i = std::min(i + 1, n_);
      } else if (key == b_.KEY_HOME) {
        i = 1;
      } else if (key == b_.KEY_END) {
        i = n_;
      } else if (key == b_.KEY_F10) {
        confirm = true;
      }
    }
    message(kTextSearchConfirm);
    std::string answer, key;
    int16_t exit_keys = 0;
    SPINPUT(io_, static_cast<int16_t>(message_row()), 30, 1, -1, 0, -1, 0, exit_keys, 1, key, answer);
    // Whatever the answer, another round of the form starts at the first field. Only "Y" within
    // both limits leaves it.
    i = 1;
    if (answer != "Y") {
      message(kTextSearchHint);
      continue;
    }
    const auto used = std::count_if(values.begin(), values.end(), [](const std::string& v) { return !v.empty(); });
    if (used > kMostUsed) {
      io_.screen.beep();
      message(kTextSearchTooMany);
    } else if (record_length(values, 0) > kMostRecordLength) {
      io_.screen.beep();
      message(kTextSearchTooWide);
    } else {
      return values;
    }
  }
}

bool TextSearch::scan(MergedWalk& walk, const std::vector<std::string>& values, int16_t master_file, int key_len,
                      bool product_index, const std::string& mask, std::vector<std::string>& matches) {
  message(kTextSearchReading);
  io_.screen.color(kMessageColour, 0);
  dos::Record master;
  for (auto e = walk.first(); e; e = walk.next(*e)) {
    // Looked at once per entry without waiting, so a long scan can be broken off. The matches
    // found so far stay in the caller's list.
    if (io_.keys.inkey() == dos::keys::kEsc) return false;
    // An entry whose master record can't be read is passed over and the walk goes on.
    if (!read_held_record(files_, master_file, e->pointer, master)) continue;
    // For products the step key is code and data part together, so only its first key_len
    // characters are the code.
    const std::string code =
        FNPAD(product_index ? e->step_key.substr(0, static_cast<size_t>(key_len)) : master.bytes().substr(0, static_cast<size_t>(key_len)), key_len);
    print_within_row(io_.screen, message_row(), 23, FNPAD(code, 12));
    bool match = true;
    for (int i = 1; i <= n_ && match; ++i) {
      const std::string& value = values[static_cast<size_t>(i - 1)];
      // A blank value puts no condition on its field; with all values blank each entry that can be
      // read passes this loop.
      if (value.empty()) continue;
      const SearchField& f = fields_[static_cast<size_t>(i - 1)];
      match = search_value_matches(value, field_text(master, f), f.width);
    }
    if (match && product_index) {
      // Each "?" of the mask is replaced by the division's own character, after which plain
      // equality decides: "0?" against "01" becomes "01" and matches, against "11" it becomes "01"
      // and fails.
      const std::string division = FNPAD(std::string(mid_text(master.bytes(), 13, 2)), 2);
      std::string wanted = mask;
      for (size_t k = 0; k < wanted.size() && k < 2; ++k)
        if (wanted[k] == '?') wanted[k] = division[k];
      match = wanted == division;
    }
    if (!match) continue;
    std::string entry = code + std::string(mid_text(master.bytes(), fields_[0].start, fields_[0].width));
    // Padded because a short master record would otherwise give a shorter name and shift the
    // fields after it. Unlike the later fields the name keeps its stored case.
    entry = FNPAD(entry, key_len + fields_[0].width);
    for (int i = 2; i <= n_; ++i)
      if (!values[static_cast<size_t>(i - 1)].empty()) entry += field_text(master, fields_[static_cast<size_t>(i - 1)]);
    matches.push_back(entry);
    print_within_row(io_.screen, message_row(), 38, print_using("######", {static_cast<int32_t>(matches.size())}));
  }
  return true;
}

std::string TextSearch::show_list(const std::vector<std::string>& values, const std::vector<std::string>& matches,
                                  int key_len, int length) {
  const int m = static_cast<int>(matches.size());
  // Needs at least one match: with none r is 0 and the next line would divide by it. SPTEXT opens
  // the list only when there are matches.
  const int r = std::min(m, kListRows);
  // Rounds up: 31 matches on 15 rows give (31 + 14) / 15 = 3 pages.
  const int pages = (m + r - 1) / r;
  std::vector<const SearchField*> shown{&fields_[0]};
  for (int i = 2; i <= n_; ++i)
    if (!values[static_cast<size_t>(i - 1)].empty()) shown.push_back(&fields_[static_cast<size_t>(i - 1)]);
  const int c = 1 + static_cast<int>(shown.size());
  // The shadow column, one past the last bar. With length 36 and the columns code and name it is
  // 36 + 2 + 8 = 46, as the bars stand at 7, 14 and 45.
  const int right = length + c + 8;
  std::string saved;
  // Taken after the form is gone, so that closing the list brings back the caller's screen and not
  // the form.
  SPGETBKG(io_.screen, 3, 5, static_cast<int16_t>(std::min(r + 9, dos::kScreenRows)),
           static_cast<int16_t>(std::min(right, dos::kScreenColumns)), saved);

  const std::string code_heading = kind_ == "IN" ? "  C o d e   " : " Code ";
  std::vector<std::pair<int, std::string>> columns{
      {key_len, static_cast<int>(code_heading.size()) == key_len ? code_heading
                                                                  : centred_in(trim_text(code_heading), key_len)}};
  for (const SearchField* f : shown) columns.push_back({f->width, std::string(f->heading)});
  auto rule = [&](int row, const std::string& left, const std::string& tee, const std::string& end) {
    std::string text = left + b_.FRAME_CHAR_21;
    for (const auto& [width, heading] : columns) {
      text += tee;
      for (int k = 0; k < width; ++k) text += b_.FRAME_CHAR_21;
    }
    io_.screen.color(kFrameColour, 0);
    print_within_row(io_.screen, row, 5, text + end);
  };
  auto bars = [&](int row, bool headings) {
    io_.screen.color(kFrameColour, 0);
    print_within_row(io_.screen, row, 5, b_.FRAME_CHAR_20 + " ");
    int column = 7;
    for (const auto& [width, heading] : columns) {
      io_.screen.color(kFrameColour, 0);
      print_within_row(io_.screen, row, column, b_.FRAME_CHAR_20);
      io_.screen.color(kMessageColour, 0);
      print_within_row(io_.screen, row, column + 1, headings ? FNPAD(heading, width) : std::string(static_cast<size_t>(width), ' '));
      column += width + 1;
    }
    io_.screen.color(kFrameColour, 0);
    print_within_row(io_.screen, row, column, b_.FRAME_CHAR_20);
  };
  rule(3, b_.FRAME_CHAR_12, b_.FRAME_CHAR_16, b_.FRAME_CHAR_13);
  bars(4, true);
  rule(5, b_.FRAME_CHAR_19, b_.FRAME_CHAR_22, b_.FRAME_CHAR_17);
  for (int row = 6; row <= r + 5; ++row) bars(row, false);
  rule(r + 6, b_.FRAME_CHAR_14, b_.FRAME_CHAR_18, b_.FRAME_CHAR_15);
  io_.screen.color(kFrameColour, 0);
  for (int row = 4; row <= r + 6; ++row) print_within_row(io_.screen, row, right, std::string(1, kShade));
  print_within_row(io_.screen, r + 7, 6, std::string(static_cast<size_t>(right - 5), kShade));

  int page = 1, row = 1;
  auto match_of = [&](int p, int i) { return (p - 1) * r + i; };
  auto draw_page = [&] {
    for (int i = 1; i <= r; ++i) {
      const int k = match_of(page, i);
      // The last page may have fewer matches than rows; the rows left over are redrawn empty to
      // wipe the page before.
      if (k > m) {
        bars(5 + i, false);
        continue;
      }
      const std::string& entry = matches[static_cast<size_t>(k - 1)];
      io_.screen.color(kLabelColour, 0);
      print_within_row(io_.screen, 5 + i, 8, FNPAD(entry.substr(0, static_cast<size_t>(key_len)), key_len));
      // Walks two positions at once: column on the screen moves one further per field for the bar,
      // at in the stored match does not. This has to follow the order in which scan joined the
      // fields.
      int column = key_len + 9, at = key_len;
      for (const SearchField* f : shown) {
        print_within_row(io_.screen, 5 + i, column, FNPAD(std::string(mid_text(entry, at + 1, f->width)), f->width));
        column += f->width + 1;
        at += f->width;
      }
    }
  };
  auto mark = [&](bool on) {
    io_.screen.color(kLabelColour, 0);
    print_within_row(io_.screen, 5 + row, 6, std::string(1, on ? kMarker : ' '));
  };
  draw_page();
  mark(true);
  std::string result;
  for (;;) {
    // Set before the key is read, so whichever key ends the loop, Esc too, returns the code of the
    // highlighted row.
    result = FNPAD(matches[static_cast<size_t>(match_of(page, row) - 1)].substr(0, static_cast<size_t>(key_len)), key_len);
    io_.screen.locate(4, 6);
    io_.screen.show_cursor(false);
    const std::string key = io_.keys.read_key();
    if (key == dos::keys::kEnter || key == dos::keys::kEsc || key == b_.KEY_F10) break;
    const int old_page = page;
    // The marker is wiped while row still names the old place, and set again only after a new page
    // is drawn, since an emptied row also blanks the marker column.
    mark(false);
    if (key == b_.KEY_DOWN) {
      // The second test stops the highlight at the last match on a page that isn't full.
      if (row < r && match_of(page, row) < m) {
        ++row;
      } else if (row == r && page < pages) {
        ++page;
        row = 1;
      }
    } else if (key == b_.KEY_UP) {
      if (row > 1) {
        --row;
      } else if (page > 1) {
        --page;
        // Pages before the last are full, so their bottom row holds a match.
        row = r;
      }
    } else if (key == b_.KEY_PGDN) {
      if (page < pages) {
        ++page;
        row = 1;
      }
    } else if (key == b_.KEY_PGUP) {
      if (page > 1) {
        --page;
        row = std::max(r - 1, 1);
      }
    }
    if (page != old_page) draw_page();
    mark(true);
  }
  SPPUTBKG(io_.screen, 3, 5, saved);
  return result;
}

}  // namespace

std::span<const SearchField> search_fields(std::string_view kind) {
  // Only the first two characters count. Any other kind gives an empty span, at which SPTEXT beeps
  // and leaves with a blank result.
  const std::string_view two = kind.substr(0, 2);
  if (two == "AP") return kVendorFields;
  if (two == "AR") return kCustomerFields;
  if (two == "GL") return kAccountFields;
  if (two == "IN") return kProductFields;
  return {};
}

bool search_value_matches(std::string_view value, std::string_view field_text, int width) {
  const std::string text = FNPAD(std::string(field_text), width);
  const size_t wilds = static_cast<size_t>(std::count(value.begin(), value.end(), '?'));
  // With wildcards alone there is nothing to compare. Returning here also guarantees that the
  // searches for a character other than "?" below find one.
  if (value.empty() || wilds == value.size()) return true;
  // A value without wildcards may stand anywhere in the field.
  if (wilds == 0) return text.find(value) != std::string::npos;
  const size_t leading = value.find_first_not_of('?');
  const size_t trailing = value.size() - 1 - value.find_last_not_of('?');
  if (leading == wilds) {
    const size_t at = text.find(value.substr(leading));
    return at != std::string::npos && at + 1 > leading;
  }
  if (trailing == wilds) {
    const std::string_view rest = value.substr(0, value.size() - trailing);
    const size_t at = text.find(rest);
    return at != std::string::npos && text.size() - (at + rest.size()) >= trailing;
  }
  // Wildcards inside the value, or at both ends, are tried at each place where the whole value
  // still fits.
  for (size_t at = 0; at + value.size() <= text.size(); ++at)
    if (wild_equal(value, std::string_view(text).substr(at, value.size()))) return true;
  return false;
}

std::string text_search_file_name(std::string_view kind, std::string_view user_code, int offset) {
  int sum = 0;
  for (unsigned char ch : user_code.substr(0, 8)) sum += ch;
  // "AB" sums to 65 + 66 = 131 and gives 31, so the name for AR is TEXTAR31. "BA" gives the same
  // number, which is why open_own also checks the owner; offset 70 wraps to 201 and gives 01.
  const int nn = (sum + offset) % 100;
  return "TEXT" + FNPAD(std::string(kind.substr(0, 2)), 2) + (nn < 10 ? "0" : "") + std::to_string(nn);
}

void forget_search_values() { kept_values().clear(); }

void SPTEXT(FieldIo& io, dos::FileTable& files, const std::string& KIND, const std::string& DIVISION_MASK,
            const std::string&, int16_t COUNT_A, int16_t& FILE_NO, int16_t KEY_LEN, int16_t DATA_LEN,
            int16_t COUNT_B, int16_t MASTER_FILE_NO, std::string& RESULT) {
  const int16_t caller_file_no = FILE_NO;
  RESULT = "";
  const std::span<const SearchField> fields = search_fields(KIND);
  if (fields.empty()) {
    io.screen.beep();
    return;
  }
  const std::string kind = KIND.substr(0, 2);
  const bool product_index = kind == "IN";
  TextSearch search(io, files, kind, fields);
  search.save_form();
  const std::vector<std::string> values = search.take_values();
  const int length = search.record_length(values, KEY_LEN);
  files.close(kTextSearchFile);
  WorkFile work(files, io, kind, static_cast<int>(fields.size()), length);
  work.open_own();
  // The mask counts only for products, because scan ignores it for the other kinds; there a
  // different mask finds the same matches.
  const std::string identity =
      search_identity({std::to_string(KEY_LEN), std::to_string(DATA_LEN), std::to_string(COUNT_A),
                       std::to_string(COUNT_B), std::to_string(files.lof(std::abs(FILE_NO))),
                       std::to_string(MASTER_FILE_NO > 0 ? files.lof(MASTER_FILE_NO) : 0),
                       product_index ? DIVISION_MASK : ""});
  std::vector<std::string> matches;
  if (auto kept = work.remembered(values, identity)) {
    matches = std::move(*kept);
  } else {
    // Products step on code and data part as one key, 12 + 2 = 14 for instance, so equal codes
    // with different data parts are separate entries. The other kinds step on the code alone.
    const int16_t step_len = static_cast<int16_t>(product_index ? KEY_LEN + DATA_LEN : KEY_LEN);
    MergedWalk walk(files, FILE_NO, step_len, static_cast<int16_t>(product_index ? 0 : DATA_LEN), KEY_LEN, DATA_LEN,
                    1, 1, COUNT_A, COUNT_B);
    const bool complete = search.scan(walk, values, MASTER_FILE_NO, KEY_LEN, product_index, DIVISION_MASK, matches);
    // A scan stopped by Esc is shown but not kept, as it would later pass for the whole answer. An
    // empty result isn't written either, so that search reads the index again.
    if (complete && !matches.empty()) work.write(values, identity, matches);
  }
  // The form stays up during the scan, which reports on its message line, and must be gone before
  // show_list saves the screen.
  search.restore_form();
  if (!matches.empty()) RESULT = search.show_list(values, matches, KEY_LEN, length);
  work.close();
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
  FILE_NO = caller_file_no;
}

}  // namespace orv
