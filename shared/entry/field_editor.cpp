#include "shared/entry/field_editor.h"

#include <algorithm>
#include <string_view>

#include "platform/keys.h"
#include "shared/basic/basic_text.h"

namespace orv {

namespace {

constexpr std::string_view kNumericKeys = ".-1234567890";

bool one_of(std::string_view choices, const std::string& key) {
  return key.size() == 1 && choices.find(key[0]) != std::string_view::npos;
}

// One call of the editor: the field's settings and its working state.
class FieldEditor {
 public:
  FieldEditor(FieldIo& io, int row, int col, int max_len, std::string& value)
      : io_(io), block_(io.block), row_(row), col_(col), max_len_(max_len), value_(value) {}

  bool upper = false, numeric = false, yes_no = false, masked = false;
  bool exit_keys = false, side_keys = false, long_entry = false;
  int width = 0;

  void start();
  // Handles one key; true when it ends the field (key_ holds the ending key).
  bool take(std::string key);
  void finish();
  const std::string& ending_key() const { return key_; }

 private:
  bool is_ending_key(const std::string& key) const;
  bool type_character(const std::string& key);
  std::string shown(std::string_view text) const { return masked ? std::string(text.size(), '.') : std::string(text); }
  void draw(int pos, std::string_view text);
  void place_cursor();
  int length() const { return static_cast<int>(value_.size()); }

  FieldIo& io_;
  SharedBlock& block_;
  int row_, col_, max_len_;
  std::string& value_;
  std::string key_;
  int pos_ = 1;
  std::string yes_keys_, no_keys_;
};

void FieldEditor::start() {
  yes_keys_ = block_.COUNTRY_CODE == "F" ? "Oo1" : "Yy1";
  no_keys_ = "Nn0";
  value_ = std::string(mid_text(value_, 1, std::max(max_len_, 0)));
  value_.erase(value_.find_last_not_of(' ') + 1);
  if (numeric && basic_val(value_) == 0) value_.clear();
  io_.screen.color(block_.COLOUR_INPUT);
  io_.screen.locate(row_, col_);
  if (width == 0) {
    pos_ = 1;
  } else if (max_len_ == 1 && length() == 1) {
    pos_ = 1;
    io_.screen.print(shown(value_) + std::string(std::max(width - max_len_, 0), ' '));
  } else {
    pos_ = length() + 1;
    io_.screen.print(shown(value_) + std::string(std::max(max_len_ - length(), 0), '*') +
                     std::string(std::max(width - max_len_, 0), ' '));
  }
  place_cursor();
  io_.screen.show_cursor(true);
}

bool FieldEditor::is_ending_key(const std::string& key) const {
  const SharedBlock& b = block_;
  for (const std::string* k : {&b.KEY_UP, &b.KEY_DOWN, &b.KEY_PGUP, &b.KEY_PGDN, &b.KEY_HOME, &b.KEY_END,
                               &b.KEY_F1, &b.KEY_F2, &b.KEY_F3, &b.KEY_F4, &b.KEY_F5, &b.KEY_F7, &b.KEY_F8,
                               &b.KEY_F10}) {
    if (key == *k) return true;
  }
  return side_keys && (key == b.KEY_RIGHT || key == b.KEY_LEFT);
}

bool FieldEditor::take(std::string key) {
  if (key.empty()) return false;
  if (key == block_.KEY_F12 && block_.SEARCH_MODE == "@SEARCH") {
    block_.SEARCH_MODE = "@F12BACK";
    key = block_.KEY_F10;
  }
  if (key == dos::keys::kEnter) return true;
  if (take_pop_up_key(io_, key)) {
  } else if (is_ending_key(key)) {
    if (!exit_keys) return false;
    key_ = key;
    return true;
  } else if (key == block_.KEY_F9) {
  } else if (key == block_.KEY_RIGHT) {
    if (length() >= pos_) ++pos_;
  } else if (key == block_.KEY_LEFT) {
    if (pos_ > 1) --pos_;
  } else if (key == dos::keys::kTab) {
    value_.clear();
    pos_ = 1;
    draw(1, std::string(std::max(max_len_, 0), '*'));
  } else if (key == dos::keys::kBackspace) {
    if (pos_ > 1) {
      --pos_;
      value_[static_cast<std::size_t>(pos_ - 1)] = ' ';
      draw(pos_, "*");
    }
  } else if (key == block_.KEY_INS) {
    if (length() < max_len_ && length() > pos_) {
      value_.insert(static_cast<std::size_t>(pos_ - 1), 1, ' ');
      draw(pos_, shown(mid_text(value_, pos_, length())));
    }
  } else if (key == block_.KEY_DEL) {
    if (length() >= pos_) {
      value_.erase(static_cast<std::size_t>(pos_ - 1), 1);
      draw(pos_, shown(mid_text(value_, pos_, length())) + "*");
    }
  } else if (pos_ <= max_len_ || long_entry) {
    type_character(key);
    if (max_len_ == 1 && length() == 1) return true;
  }
  place_cursor();
  return false;
}

// The kind test and the overwrite of the character at the cursor.
bool FieldEditor::type_character(const std::string& key) {
  std::string ch;
  if (numeric) {
    if (!one_of(kNumericKeys, key)) return false;
    ch = key;
  } else if (yes_no) {
    if (one_of(yes_keys_, key)) {
      ch = "Y";
    } else if (one_of(no_keys_, key)) {
      ch = "N";
    } else {
      return false;
    }
  } else {
    if (key.size() != 1 || key[0] < ' ' || key[0] > '~') return false;
    ch = key;
    if (upper && ch[0] >= 'a' && ch[0] <= 'z') ch[0] = static_cast<char>(ch[0] - 'a' + 'A');
  }
  std::size_t at = static_cast<std::size_t>(pos_ - 1);
  value_ = value_.substr(0, at) + ch + (at + 1 < value_.size() ? value_.substr(at + 1) : "");
  if (pos_ <= max_len_) draw(pos_, shown(ch));
  ++pos_;
  return true;
}

// Prints text in the field from position pos, never past the field's end.
void FieldEditor::draw(int pos, std::string_view text) {
  if (pos > max_len_) return;
  io_.screen.locate(row_, col_ + pos - 1);
  io_.screen.print(text.substr(0, static_cast<std::size_t>(max_len_ - pos + 1)));
}

void FieldEditor::place_cursor() {
  int column = col_ + std::min(pos_, std::max(max_len_, 0) + 1) - 1;
  io_.screen.locate(row_, std::min(column, dos::kScreenColumns));
}

void FieldEditor::finish() {
  io_.screen.color(block_.COLOUR_NORMAL);
  if (long_entry && length() > 12) {
    value_ = block_.LONG_ENTRY_CUT == "Y" ? value_.substr(0, 12) : value_.substr(1, 12);
  }
  io_.screen.locate(row_, col_);
  io_.screen.show_cursor(false);
  io_.screen.print(shown(value_) + std::string(std::max(max_len_ - length(), 0), ' '));
}

}  // namespace

void SPINPUT(FieldIo& io, int16_t ROW, int16_t COL, int16_t MAX_LEN, int16_t UPPER, int16_t NUMERIC,
             int16_t YES_NO, int16_t MASK, int16_t& EXIT_KEYS, int16_t WIDTH, std::string& KEY,
             std::string& VALUE) {
  FieldEditor editor(io, ROW, COL, MAX_LEN, VALUE);
  editor.upper = UPPER != 0;
  editor.numeric = NUMERIC != 0;
  editor.yes_no = YES_NO != 0;
  editor.long_entry = MASK == kLongEntry;
  editor.masked = MASK != 0 && !editor.long_entry;
  if (EXIT_KEYS == kSideKeysExit) {
    editor.side_keys = true;
    EXIT_KEYS = -1;
  }
  editor.exit_keys = EXIT_KEYS != 0;
  editor.width = WIDTH;
  KEY.clear();
  editor.start();
  bool ended = false;
  while (!ended) ended = editor.take(wait_key(io));
  editor.finish();
  KEY = editor.ending_key();
}

}  // namespace orv
