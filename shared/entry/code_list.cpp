#include "shared/entry/code_list.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "shared/basic/basic_text.h"
#include "shared/basic/heap_sort.h"
#include "shared/entry/field_editor.h"

namespace orv {

namespace {

// The list as the field reads it: entries 1..count, nothing outside.
class CodeList {
 public:
  CodeList(std::span<const std::string> list, int count, int code_len)
      : list_(list), count_(count_fits(count, list.size()) ? count : 0), code_len_(code_len) {}

  int count() const { return count_; }
  // Code and description of entry i; a blank code and no description for a
  // position outside the list.
  std::string code(int i) const { return std::string(mid_text(entry(i), 1, code_len_)); }
  std::string description(int i) const {
    return std::string(mid_text(entry(i), code_len_ + 1, static_cast<int>(entry(i).size())));
  }
  std::string_view entry(int i) const {
    return i >= 1 && i <= count_ ? std::string_view(list_[static_cast<std::size_t>(i)]) : std::string_view();
  }

 private:
  std::span<const std::string> list_;
  int count_;
  int code_len_;
};

std::string fitted(const std::string& value, int len) {
  std::string out = value.substr(0, static_cast<std::size_t>(std::max(len, 0)));
  out.resize(static_cast<std::size_t>(std::max(len, 0)), ' ');
  return out;
}

bool is_blank(const std::string& value) { return value.find_first_not_of(' ') == std::string::npos; }

int whole(float position) { return static_cast<int>(std::floor(position)); }

// Characters counted from position 1 while the two texts are equal.
int common_prefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return static_cast<int>(n);
}

// The entry offered for a code that is not in the list: of the entries on
// either side of it, the one sharing the longer start, the lower on a tie.
int suggestion(const CodeList& list, const std::string& value, int below, int field_len) {
  int lower = below == 0 ? 1 : below;
  int upper = below == list.count() ? list.count() : below + 1;
  auto score = [&](int i) { return common_prefix(mid_text(list.entry(i), 1, field_len), value); };
  return score(upper) > score(lower) ? upper : lower;
}

}  // namespace

void SPISCROL(FieldIo& io, std::span<const std::string> LIST, int16_t COUNT, int16_t DESC_ROW, int16_t DESC_COL,
              int16_t ROW, int16_t COL, int16_t FIELD_LEN, int16_t CODE_LEN, int16_t UPPER, int16_t NUMERIC,
              int16_t BLANK_OK, int16_t& FOUND, float& LIST_POS, std::string& KEY, std::string& VALUE) {
  const CodeList list(LIST, COUNT, CODE_LEN);
  const std::string mode = KEY;
  KEY.clear();
  std::string description;
  bool ended = false;
  while (!ended) {
    int16_t exit_keys = 1;
    std::string key;
    SPINPUT(io, ROW, COL, CODE_LEN, UPPER, NUMERIC, 0, 0, exit_keys, CODE_LEN, key, VALUE);
    VALUE = fitted(VALUE, FIELD_LEN);

    FOUND = 0;
    LIST_POS = 0.5F;
    for (int i = 1; i <= list.count(); ++i) {
      std::string c = list.code(i);
      if (VALUE > c) LIST_POS = static_cast<float>(i) + 0.5F;
      if (VALUE == c) {
        LIST_POS = static_cast<float>(i);
        FOUND = -1;
        break;
      }
    }

    int shown = -1;  // the entry whose code and description the field takes
    if (key == io.block.KEY_F3) {
      if (FOUND != 0) {
        shown = LIST_POS > 1 ? whole(LIST_POS - 1) : 1;
      } else {
        shown = is_blank(VALUE) ? list.count() : whole(LIST_POS);
      }
    } else if (key == io.block.KEY_F4) {
      if (is_blank(VALUE)) {
        shown = 1;
      } else {
        shown = LIST_POS < list.count() ? whole(LIST_POS + 1) : list.count();
      }
    } else if (!key.empty()) {
      KEY = key;
      ended = true;
    } else if ((is_blank(VALUE) && BLANK_OK != 0) || FOUND != 0 || VALUE.find('?') != std::string::npos ||
               mode == kAnyCodeMode) {
      ended = true;
    } else {
      shown = suggestion(list, VALUE, whole(LIST_POS), FIELD_LEN);
      io.screen.beep();
    }
    if (shown >= 0) {
      if (key == io.block.KEY_F3 || key == io.block.KEY_F4) LIST_POS = static_cast<float>(shown);
      VALUE = list.code(shown);
      description = list.description(shown);
    }
    if (DESC_ROW > 0 && !description.empty()) {
      io.screen.locate(DESC_ROW, DESC_COL);
      io.screen.print(description);
    }
  }
}

}  // namespace orv
