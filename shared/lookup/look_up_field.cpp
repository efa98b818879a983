/*
 * Runs a one-line code field: it reads a key, looks the code up, then ends, steps or offers
 * another code. SPSCROLL owns the loop and the screen, while LookUpField does the index work and
 * prints nothing. They meet in the output arguments: a search or step sets FOUND_A, FOUND_B, the
 * positions and POINTER, and the loop decides by the two flags whether Enter may end the field.
 * The search must therefore come before the Enter tests, and the code must be padded to KEY_LEN
 * before it is compared with index keys.
 */
#include "shared/lookup/look_up_field.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/file_table.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/window_text.h"
#include "shared/index/data_files.h"
#include "shared/index/index_walk.h"
#include "shared/index/sorted_index.h"
#include "shared/lookup/look_up_window.h"

namespace orv {

namespace {

bool is_blank(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }

int16_t in_range(int16_t v) { return v < 0 ? int16_t{0} : v; }
float in_range(float v) { return v < 0 || v > 999999 ? 0.0f : v; }

// The common prefix of two keys, counted from the first character.
int common_prefix(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return static_cast<int>(n);
}

// Holds the shape of the index for one field. The file table is kept by reference and must outlive
// the object; the numbers are copies, so the low limits have to be put in range before it is
// built.
class LookUpField {
 public:
  LookUpField(dos::FileTable& files, int16_t file_no, int16_t key_len, int16_t data_len, int16_t low_a,
              int16_t low_b, int16_t count_a, int16_t count_b)
      : files_(files),
        file_no_(file_no),
        key_len_(key_len),
        data_len_(data_len),
        low_a_(low_a),
        low_b_(low_b),
        count_a_(count_a),
        count_b_(count_b) {}

  MergedWalk walk() {
    // A low limit of 0, which in_range can give, is raised to 1, the first position.
    return MergedWalk(files_, file_no_, key_len_, data_len_, key_len_, data_len_, std::max<int16_t>(low_a_, 1),
                      std::max<int16_t>(low_b_, 1), count_a_, count_b_);
  }

  // Looks the code up in both runs; a missing code becomes the smallest
  // live code above it (empty when none is).
  void search(std::string& code, int16_t& found_a, int16_t& found_b, float& pos_a, float& pos_b, int16_t& pointer) {
    found_a = found_b = 0;
    pointer = 0;
    const auto e = walk().at_code(code);
    if (!e) {
      // Nothing at or above it: the walk stands after the last entries.
      code = "";
      pos_a = count_a_;
      pos_b = count_b_;
      return;
    }
    const std::string key = FNPAD(e->step_key, key_len_);
    // The code must come in padded, or a short one would not match. Only the run that holds it
    // gets -1. When A60000 stands in for a missing A52000 both flags stay 0, although pointer is
    // set.
    if (key == code) (e->from_a ? found_a : found_b) = -1;
    code = key;
    pointer = e->pointer;
    pos_a = e->pos_a;
    pos_b = e->pos_b;
  }

  // The positions of a code in each run for a step: the entry found, or for
  // a step down the one after the nearest live entry below it.
  void positions_of(const std::string& code, bool down, float& pos_a, float& pos_b) {
    for (const bool run_a : {true, false}) {
      int16_t count = run_a ? count_a_ : count_b_;
      if (count <= 0) continue;
      int16_t key_len = key_len_, data_len = data_len_, found = 0, position = 0, pointer = 0;
      // In a two-run index the sign picks the run: the negative number reads run A, its absolute
      // value run B.
      int16_t file_no = run_a ? file_no_ : static_cast<int16_t>(std::abs(file_no_));
      std::string key = code;
      // A miss gives the nearest live entry below, say 5. A step down then starts from 6, so that
      // it lands on 5 and does not pass over it.
      SPEBINRY(files_, key_len, data_len, count, file_no, key, found, position, pointer);
      (run_a ? pos_a : pos_b) = static_cast<float>(down && found == 0 ? position + 1 : position);
    }
  }

  // One step (down for F3, up for F4) from the code; CODE becomes the key
  // reached, empty when there is none.
  void step(bool down, std::string& code, int16_t& found_a, int16_t& found_b, float& pos_a, float& pos_b,
            int16_t& pointer) {
    int16_t file_no = file_no_, key_len = key_len_, data_len = data_len_, low_a = low_a_, low_b = low_b_;
    int16_t count_a = count_a_, count_b = count_b_;
    // An entry with pointer 0 is deleted, so the step goes on from the positions just reached.
    // Both flags at 0 mean the end of the index and stop the loop.
    do {
      pointer = 0;
      (down ? SPHIGKEY : SPLOWKEY)(files_, key_len, data_len, file_no, {}, low_a, low_b, count_a, count_b, found_a,
                                   found_b, pos_a, pos_b, pointer, code);
    } while (pointer == 0 && (found_a != 0 || found_b != 0));
    if (pointer == 0) code = "";
  }

  dos::FileTable& files_;
  int16_t file_no_;
  int16_t key_len_, data_len_, low_a_, low_b_, count_a_, count_b_;
};

}  // namespace

void SPSCROLL(FieldIo& io, dos::FileTable& files, int16_t KEY_LEN, int16_t DATA_LEN, int16_t& FILE_NO,
              std::span<const int16_t> SPARE, int16_t LOW_A, int16_t LOW_B, int16_t COUNT_A, int16_t COUNT_B,
              int16_t ROW, int16_t COL, int16_t NAME_ROW, int16_t NAME_COL, int16_t MASTER_FILE_NO, int16_t NAME_LEN,
              int16_t NAME_SKIP, int16_t WIDTH, int16_t UPPER, int16_t NUMERIC, int16_t BLANK_OK, int16_t& FOUND_A,
              int16_t& FOUND_B, float& POS_A, float& POS_B, int16_t& POINTER, std::string& KEY, std::string& CODE,
              int16_t& WIN_TOP, int16_t& WIN_LEFT, int16_t& WIN_ROWS, const std::string& KIND,
              const std::string& DIVISION_MASK, const std::string& SPARE_TEXT, int16_t LIST_COUNT_A,
              int16_t LIST_COUNT_B, int16_t SPARE_INT, int16_t LINK_OFFSET, int16_t EXTRA1_LINK, int16_t EXTRA2_LINK,
              int16_t EXTRA1_FILE_NO, int16_t EXTRA1_SKIP, int16_t EXTRA1_LEN, const std::string& EXTRA1_TYPE,
              int16_t EXTRA1_SHOW_LEN, const std::string& EXTRA1_MASK, int16_t EXTRA2_FILE_NO, int16_t EXTRA2_SKIP,
              int16_t EXTRA2_LEN, const std::string& EXTRA2_TYPE, int16_t EXTRA2_SHOW_LEN,
              const std::string& EXTRA2_MASK, const std::string& HEADING_1, const std::string& HEADING_2,
              const std::string& HEADING_3, const std::string& HEADING_4, std::string& LIST_TITLE) {
  const SharedBlock& b = io.block;
  const int16_t caller_file_no = FILE_NO;
  LOW_A = in_range(LOW_A);
  LOW_B = in_range(LOW_B);
  POS_A = in_range(POS_A);
  POS_B = in_range(POS_B);
  LookUpField field(files, FILE_NO, KEY_LEN, DATA_LEN, LOW_A, LOW_B, COUNT_A, COUNT_B);
  const bool keep_as_typed =
      std::find(kKeepAsTypedKinds.begin(), kKeepAsTypedKinds.end(), KIND) != kKeepAsTypedKinds.end();
  // 3 or 4 after a step with F3 or F4, 0 before the first step of this call.
  int last_direction = 0;

  const auto show = [&] {
    io.screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
    print_within_row(io.screen, ROW, COL, FNPAD(CODE, std::max<int>(WIDTH, 0) > 0 ? WIDTH : KEY_LEN));
    dos::Record master;
    // Without a pointer, a master file or a readable record, the name already on the screen stays.
    // With NAME_SKIP 12 the name is taken from character 13.
    if (POINTER > 0 && MASTER_FILE_NO > 0 && read_held_record(files, MASTER_FILE_NO, POINTER, master))
      print_within_row(io.screen, NAME_ROW, NAME_COL, FNPAD(std::string(mid_text(master.bytes(), NAME_SKIP + 1, NAME_LEN)), NAME_LEN));
  };
  const auto beep_twice = [&] {
    io.screen.beep();
    io.screen.beep();
  };
  const auto search = [&] {
    if (is_blank(CODE)) return;
    const std::string typed = CODE;
    // A wild-card code is not looked up and draws no beeps; the zeros keep an earlier match from
    // being reported for it.
    if (typed.find('?') != std::string::npos) {
      FOUND_A = FOUND_B = 0;
      POINTER = 0;
      return;
    }
    field.search(CODE, FOUND_A, FOUND_B, POS_A, POS_B, POINTER);
    if (keep_as_typed) {
      // The search may have set POINTER to the next higher code, which is not the code handed back
      // here.
      if (FOUND_A == 0 && FOUND_B == 0) POINTER = 0;
      CODE = typed;
    } else {
      show();
    }
    if (FOUND_A == 0 && FOUND_B == 0) beep_twice();
  };
  const auto step = [&](bool down) {
    const int direction = down ? 3 : 4;
    // The last step ran off the end and left the code blank; the same key again beeps instead of
    // starting over at the other end.
    if (is_blank(CODE) && last_direction == direction) {
      beep_twice();
      return;
    }
    if (is_blank(CODE)) {
      // A blank code starts just outside the list: with COUNT_A 12, F3 starts run A at 13 so that
      // entry 12 can be reached first.
      POS_A = down ? static_cast<float>(COUNT_A + 1) : static_cast<float>(LOW_A - 1);
      POS_B = down ? static_cast<float>(COUNT_B + 1) : static_cast<float>(LOW_B - 1);
      CODE = "";
    } else {
      field.positions_of(FNPAD(CODE, KEY_LEN), down, POS_A, POS_B);
    }
    field.step(down, CODE, FOUND_A, FOUND_B, POS_A, POS_B, POINTER);
    show();
    last_direction = direction;
  };

  for (;;) {
    KEY = "";
    int16_t exit_keys = 1;
    SPINPUT(io, ROW, COL, KEY_LEN, UPPER, NUMERIC, 0, 0, exit_keys, WIDTH, KEY, CODE);
    CODE = FNPAD(CODE, KEY_LEN);
    bool as_f4 = false;
    bool ends_after_search = false;
    // With no list entries F5 is treated like other ending keys: the code is searched and the
    // field ends with KEY_F5.
    if (KEY == b.KEY_F5 && LIST_COUNT_A + LIST_COUNT_B > 0) {
      std::string window_key;
      int16_t count_a = COUNT_A, count_b = COUNT_B;
      int16_t file_no = caller_file_no;
      SPWINDOW(io, files, WIN_TOP, WIN_LEFT, WIN_ROWS, KIND, DIVISION_MASK, SPARE_TEXT, LIST_COUNT_A, file_no,
               KEY_LEN, DATA_LEN, LIST_COUNT_B, SPARE, SPARE_INT, LOW_A, LOW_B, count_a, count_b, MASTER_FILE_NO,
               NAME_SKIP, NAME_LEN, LINK_OFFSET, EXTRA1_LINK, EXTRA2_LINK, EXTRA1_FILE_NO, EXTRA1_SKIP, EXTRA1_LEN,
               EXTRA1_TYPE, EXTRA1_SHOW_LEN, EXTRA1_MASK, EXTRA2_FILE_NO, EXTRA2_SKIP, EXTRA2_LEN, EXTRA2_TYPE,
               EXTRA2_SHOW_LEN, EXTRA2_MASK, HEADING_1, HEADING_2, HEADING_3, HEADING_4, LIST_TITLE, UPPER, NUMERIC,
               BLANK_OK, FOUND_A, FOUND_B, POS_A, POS_B, POINTER, window_key, CODE);
      CODE = FNPAD(CODE, KEY_LEN);
      io.screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
      print_within_row(io.screen, ROW, COL, CODE);
      KEY = window_key == b.KEY_F10 ? b.KEY_F10 : "";
      if (FOUND_A != 0 || FOUND_B != 0) {
        ends_after_search = true;
      } else {
        // Nothing was chosen, so the pass goes on as if F4 had been pressed.
        as_f4 = true;
      }
    }
    const bool f3 = !as_f4 && KEY == b.KEY_F3;
    const bool f4 = as_f4 || KEY == b.KEY_F4;
    // Other ending keys search too, so that the flags describe the code when the field is left. A
    // row chosen in the window is looked up once more here before the loop ends.
    if (!f3 && !f4) search();
    if (ends_after_search || (!f3 && !f4 && !KEY.empty())) break;
    if (f3 || f4) {
      step(f3);
      continue;
    }
    // Enter.
    if (FOUND_A != 0 || FOUND_B != 0) {
      show();
      break;
    }
    if (is_blank(CODE) && BLANK_OK != 0) {
      FOUND_A = FOUND_B = 0;
      POINTER = 0;
      break;
    }
    if (CODE.find('?') != std::string::npos) break;
    if (keep_as_typed) {
      FOUND_A = FOUND_B = 0;
      break;
    }
    // A missing code that the search replaced is not blank: it goes round the loop again, and a
    // second Enter finds it.
    if (is_blank(CODE)) {
      // The suggestion for a blank code: the key after the current place or
      // the one before that, whichever starts more like a blank (the one
      // before on a tie). A step that reaches nothing offers no key.
      MergedWalk walk = field.walk();
      const auto up = walk.next_from(POS_A, POS_B, CODE);
      const auto down = up ? walk.previous(*up) : walk.last();
      const std::string blank(static_cast<size_t>(KEY_LEN), ' ');
      const auto score = [&](const std::optional<WalkEntry>& e) {
        // -1 for no entry loses to a real one, which scores at least 0. With nothing above the
        // current place, the last code is therefore taken.
        return e ? common_prefix(FNPAD(e->step_key, KEY_LEN), blank) : -1;
      };
      const auto& taken = score(up) > score(down) ? up : down;
      if (taken) {
        CODE = FNPAD(taken->step_key, KEY_LEN);
        POINTER = taken->pointer;
      }
      show();
      // show needed POINTER to print the name, but the code is only offered so far; the next Enter
      // has to look it up.
      FOUND_A = FOUND_B = 0;
      POINTER = 0;
      beep_twice();
    }
  }
  FILE_NO = caller_file_no;
}

}  // namespace orv
