#include "shared/entry/date_field.h"

#include <algorithm>

#include "platform/keys.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/basic/fiscal_calendar.h"
#include "shared/entry/hooks.h"
#include "shared/entry/messages.h"
#include "shared/entry/month_calendar.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

constexpr int kMessageRow = 25;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One call of the date field: the typed digits in typing order (a blank
// where nothing is typed), the cursor position 1-6, and the modes.
class DateField {
 public:
  DateField(FieldIo& io, int row, int col, bool exit_keys, int mode)
      : io_(io), b_(io.block), row_(row), col_(col), exit_keys_(exit_keys), mode_(mode),
        template_(date_template(io.block.DATE_FORMAT)) {}

  void set_date(const std::string& stored);
  std::string stored_date() const;
  void show();
  void edit(std::string& key);
  void calendar_only(std::string& key);

 private:
  bool is_ending_key(const std::string& key) const;
  bool complete() const { return typed_.size() == 6 && typed_.find(' ') == std::string::npos; }
  bool empty() const { return typed_.find_first_not_of(' ') == std::string::npos; }
  // No date: nothing typed, or the "000000" that stands for no date.
  bool no_date() const { return empty() || typed_ == "000000"; }
  // Checks the date, sets ENTERED_DATE_PERIOD, and on failure beeps and shows
  // the message. True when the date passes.
  bool check(bool period_needed);
  void open_calendar(std::string& key, const std::string& opening_date);
  void place_cursor();
  void show_position(int pos);

  FieldIo& io_;
  SharedBlock& b_;
  int row_, col_;
  bool exit_keys_;
  int mode_;
  std::string template_;
  std::string typed_;
  int pos_ = 1;
};

void DateField::set_date(const std::string& stored) {
  std::string date(mid_text(stored, 1, 6));
  date.resize(6, ' ');
  typed_ = to_typing_order(date, b_.DATE_FORMAT);
  for (char& c : typed_) {
    if (!is_digit(c)) c = ' ';
  }
  typed_.erase(typed_.find_last_not_of(' ') + 1);
}

std::string DateField::stored_date() const {
  std::string shown = template_;
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    if (typed_[i] != ' ') shown[i] = typed_[i];
  }
  return to_stored_order(shown, b_.DATE_FORMAT);
}

void DateField::show_position(int pos) {
  std::size_t i = static_cast<std::size_t>(pos - 1);
  char c = i < typed_.size() && typed_[i] != ' ' ? typed_[i] : template_[i];
  io_.screen.locate(row_, col_ + (pos - 1) + (pos - 1) / 2);
  io_.screen.print(std::string(1, c));
}

void DateField::show() {
  io_.screen.locate(row_, col_);
  io_.screen.print("  .  .  ");
  for (int pos = 1; pos <= 6; ++pos) show_position(pos);
}

void DateField::place_cursor() {
  io_.screen.locate(row_, col_ + (pos_ - 1) + (pos_ - 1) / 2);
  io_.screen.show_cursor(true);
}

bool DateField::is_ending_key(const std::string& key) const {
  for (const std::string* k : {&b_.KEY_UP, &b_.KEY_DOWN, &b_.KEY_PGUP, &b_.KEY_PGDN, &b_.KEY_HOME, &b_.KEY_F1,
                               &b_.KEY_F2, &b_.KEY_F3, &b_.KEY_F4, &b_.KEY_F7, &b_.KEY_F8, &b_.KEY_F9, &b_.KEY_F10,
                               &b_.KEY_F11, &b_.KEY_F12}) {
    if (key == *k) return true;
  }
  return false;
}

// Whether any date has a fiscal period. A date that has one shares it with
// its period's end date, so the period ends tell: none of them (a fiscal
// year damaged in the block, a first period end that no date reaches) and
// every date is refused.
bool some_date_has_a_period(const SharedBlock& b) {
  const FiscalYears years{b.FISCAL_LAST_YEAR, b.FISCAL_THIS_YEAR, b.FISCAL_NEXT_YEAR};
  for (const std::string* year : {&b.FISCAL_LAST_YEAR, &b.FISCAL_THIS_YEAR, &b.FISCAL_NEXT_YEAR}) {
    for (int i = 1; i <= 12; ++i) {
      const std::string_view end = mid_text(*year, (i - 1) * 6 + 2, 6);
      if (end.size() == 6 && date_is_valid(end) && fiscal_period(years, end) > 0) return true;
    }
  }
  return false;
}

bool DateField::check(bool period_needed) {
  std::string date = stored_date();
  bool valid = date_is_valid(date);
  int period = fiscal_period({b_.FISCAL_LAST_YEAR, b_.FISCAL_THIS_YEAR, b_.FISCAL_NEXT_YEAR}, date);
  b_.ENTERED_DATE_PERIOD = static_cast<int16_t>(period);
  if (mode_ == kDateMayBeEmpty && no_date()) return true;
  if (valid && (!period_needed || period > 0)) return true;
  io_.screen.beep();
  std::string saved;
  SPGETBKG(io_.screen, kMessageRow, 1, kMessageRow, dos::kScreenColumns, saved);
  SPSPACE(io_, valid ? kDateOutsidePeriods : kDateNotCorrect, kMessageRow, b_.COLOUR_MESSAGE);
  SPPUTBKG(io_.screen, kMessageRow, 1, saved);
  io_.screen.color(b_.COLOUR_INPUT);
  return false;
}

void DateField::open_calendar(std::string& key, const std::string& opening_date) {
  CalendarChoice choice = pick_calendar_date(io_, opening_date);
  set_date(choice.date);
  pos_ = 6;
  if (exit_keys_) key = choice.escaped ? b_.KEY_F10 : "";
}

void DateField::edit(std::string& key) {
  const bool period_needed = mode_ != kDateAnyValid && mode_ != kDateMayBeEmpty;
  io_.screen.color(b_.COLOUR_INPUT);
  show();
  pos_ = empty() ? 1 : 6;
  place_cursor();
  for (;;) {
    std::string k = wait_key(io_);
    bool enter = k == dos::keys::kEnter;
    const bool ended_by_key = exit_keys_ && is_ending_key(k);
    if (is_ending_key(k)) {
      if (k == b_.KEY_F11) DYMEMO();
      if (k == b_.KEY_F12) A();
      if (!exit_keys_) continue;
      key = k == b_.KEY_F11 || k == b_.KEY_F12 ? "" : k;
      enter = true;
    } else if (k == b_.KEY_RIGHT) {
      if (pos_ < 6 && pos_ <= static_cast<int>(typed_.size())) ++pos_;
    } else if (k == b_.KEY_LEFT) {
      if (pos_ > 1) --pos_;
    } else if (k == dos::keys::kTab) {
      typed_.clear();
      pos_ = 1;
      show();
    } else if (k == dos::keys::kBackspace) {
      if (pos_ > 1) {
        --pos_;
        if (pos_ <= static_cast<int>(typed_.size())) typed_[static_cast<std::size_t>(pos_ - 1)] = ' ';
        show_position(pos_);
      }
    } else if (k.size() == 1 && is_digit(k[0])) {
      if (static_cast<int>(typed_.size()) < pos_) typed_.resize(static_cast<std::size_t>(pos_), ' ');
      typed_[static_cast<std::size_t>(pos_ - 1)] = k[0];
      show_position(pos_);
      if (pos_ == 6) {
        enter = true;
      } else {
        ++pos_;
      }
    } else if (k == b_.KEY_F6) {
      if (io_.dos_shell) io_.dos_shell();
    }
    bool calendar = k == b_.KEY_F5;
    if ((enter || calendar) && (complete() || mode_ == kDateMayBeEmpty)) {
      if (check(period_needed)) {
        // KEY tells the key that ended the field: an ending key pressed
        // on a date that was then refused or left incomplete is not it
        // when Enter or the sixth digit ends the field.
        if (!ended_by_key) key.clear();
        if (!calendar) return;
        open_calendar(key, no_date() ? b_.ACCOUNTING_DATE : stored_date());
        io_.screen.color(b_.COLOUR_INPUT);
        show();
        if (check(period_needed)) return;
      }
    }
    // Where no date can pass, F10 (or Esc) leaves the field as it stands,
    // for the caller to leave its form: else the user is held in it for ever.
    if (ended_by_key && key == b_.KEY_F10 && period_needed && !some_date_has_a_period(b_)) return;
    place_cursor();
  }
}

void DateField::calendar_only(std::string& key) {
  std::string opening = stored_date();
  do {
    open_calendar(key, opening);
    opening = stored_date();
  } while (!check(true));
}

}  // namespace

void SPDATE(FieldIo& io, int16_t ROW, int16_t COL, int16_t EXIT_KEYS, int16_t DATE_MODE, std::string& KEY,
            std::string& DATE) {
  DateField field(io, ROW, COL, EXIT_KEYS != 0, DATE_MODE);
  KEY.clear();
  field.set_date(DATE);
  if (DATE_MODE == kDateCalendarOnly) {
    field.calendar_only(KEY);
  } else {
    field.edit(KEY);
  }
  io.screen.color(io.block.COLOUR_NORMAL, io.block.COLOUR_BACKGROUND);
  if (DATE_MODE != kDateCalendarOnly) field.show();
  DATE = field.stored_date();
}

}  // namespace orv
