/*
 * Signs a clerk on, fills the shared block and hands over to the next program. job sets the order:
 * the clerk file is opened first because the lookup reads it, then the clerk comes from the
 * keyboard or, unattended, from the installation's setting, and then user, division and dates go
 * into the block before the exit. An attended run that is given up returns without a hand-over,
 * while an unattended one throws, since nobody is there to answer a question. The clerk file stays
 * open on purpose; the parameter file is closed again once read.
 */
#include "suite/top_program.h"

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/date_field.h"
#include "shared/entry/field_editor.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/system_layouts.h"

namespace orv {

namespace {

constexpr int kParameterFile = 2;
constexpr int kOpenClerkFileStatement = 100;
constexpr int kReadClerkStatement = 110;
constexpr int kReadDivisionsStatement = 120;
constexpr int kCodeRow = 10, kPasswordRow = 12, kFieldColumn = 42;
constexpr int kPasswordLength = 8;

}  // namespace

FrameTable orvantis_frame() {
  FrameTable table{"ORVANTIS", BlockForm::kShort, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS"}};
  table.plain_name = true;
  return table;
}

// Clerks start at record 2, so a count of 3 reads records 2 to 4. Both codes are trimmed and put
// in upper case before they are compared, and the first match wins if a code occurs twice. An
// empty code returns at once; otherwise it would match a record whose code is blank.
std::optional<Clerk> find_clerk(dos::FileTable& files, int file_no, const std::string& code) {
  using namespace syspaswd;
  const std::string wanted = ucase_text(trim_text(code));
  if (wanted.empty()) return std::nullopt;
  const int count = read_record_count(files, file_no, CLERK_COUNT, 2);
  dos::Record r;
  for (int k = 1; k <= count; ++k) {
    files.get(file_no, k + 1, r);
    if (ucase_text(trim_text(CLERK_CODE.get(r))) != wanted) continue;
    // The stored password is passed on untrimmed, unlike code and name, because blanks at its end
    // may belong to the stored form.
    return Clerk{rtrim_text(CLERK_CODE.get(r)), rtrim_text(CLERK_NAME.get(r)), CLERK_LEVEL.get(r), CLERK_PASSWORD.get(r)};
  }
  return std::nullopt;
}

bool password_matches(const Clerk& clerk, const std::string& typed, const std::string& key) {
  try {
    // Both sides are compared at full width: LAKE9 is padded with three blanks to 8 characters.
    return FNUNSCR(clerk.stored_password, key) == FNPAD(typed, kPasswordLength);
  } catch (const dos::Error&) {
    return false;  // a damaged stored form lets nobody in
  }
}

// Starts at 1 to skip the program's own name. The whole argument has to match, so AUTOMATIC does
// not ask for an unattended run.
bool unattended_run_asked(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = ucase_text(trim_text(argv[i]));
    if (arg == "AUTO" || arg == "RUN_MODE=AUTO") return true;
  }
  return false;
}

void TopProgram::job() {
  open_clerk_file();
  std::optional<Clerk> clerk;
  if (unattended_) {
    stmt(kReadClerkStatement, [&] { clerk = find_clerk(machine().files, kClerkFile, installation_.auto_clerk); });
    if (!clerk) throw dos::ProgramFailure(dos::kFileNotFound, kReadClerkStatement, message(12));
  } else {
    draw_sign_on();
    clerk = sign_on();
    if (!clerk) return;  // the sign-on ended
  }
  fill_user(*clerk);
  fill_division();
  if (!fill_dates()) {
    if (unattended_) throw dos::ProgramFailure(dos::kFileNotFound, kReadClerkStatement, message(13));
    return;
  }
  if (unattended_) {
    block().RUN_MODE = "AUTO";
    // This exit must not come back, or the unattended run would go on to the menu exit below.
    orderly_exit({message(14) + message(10), program_name("JEBA")});
  }
  orderly_exit({message(9) + message(10), program_name("MENU")});
}

void TopProgram::open_clerk_file() {
  dos::FileTable& files = machine().files;
  stmt(kOpenClerkFileStatement, [&] {
    // The number is closed first because the file is meant to outlive this program and may still
    // be open from an earlier sign-on.
    files.close(kClerkFile);
    open_data_file(files, block(), kClerkFile, "SYSPASWD", syspaswd::kRecordLength);
  });
}

void TopProgram::draw_sign_on() {
  draw_screen(message(1), message(2));
  show(6, 40 - static_cast<int>(message(3).size()) / 2, message(3));
  show(kCodeRow, 20, message(4));
  show(kPasswordRow, 20, message(5));
}

std::optional<Clerk> TopProgram::sign_on() {
  const SharedBlock& b = block();
  // The count goes up only at the bottom of the loop, after a complete code and password were
  // refused. An empty code, or Esc in the password, starts the fields again without costing a try.
  for (int tries = 0; tries < kTries;) {
    show(kCodeRow, kFieldColumn, std::string(kPasswordLength, ' '));
    show(kPasswordRow, kFieldColumn, std::string(kPasswordLength, ' '));
    std::string code, key;
    int16_t exit_keys = 1;  // so that Esc (F10) ends the field
    SPINPUT(io(), kCodeRow, kFieldColumn, kPasswordLength, 1, 0, 0, 0, exit_keys, kPasswordLength, key, code);
    if (key == b.KEY_F10) return std::nullopt;
    if (!key.empty() || ucase_text(trim_text(code)).empty()) continue;
    std::string typed;
    if (!read_password(kPasswordRow, kFieldColumn, typed)) continue;
    std::optional<Clerk> clerk;
    stmt(kReadClerkStatement, [&] { clerk = find_clerk(machine().files, kClerkFile, code); });
    // An unknown clerk and a wrong password take the same path from here, so beep and message do
    // not tell which of the two was wrong.
    const bool admitted = clerk && password_matches(*clerk, typed, password_key_);
    typed.assign(typed.size(), ' ');
    if (admitted) {
      clear_row(kPromptRow);
      return clerk;
    }
    ++tries;
    machine().screen.beep();
    // After the last try the retry text is left out, since tell puts the final message on the same
    // row.
    if (tries < kTries) {
      clear_row(kPromptRow);
      show(kPromptRow, 40 - static_cast<int>(message(6).size()) / 2, message(6));
    }
  }
  tell(message(7));
  return std::nullopt;
}

// Redraws the whole field before each key, so a character taken back also disappears from the
// screen: three typed characters give three stars, five blanks and the cursor at column + 3. Enter
// accepts an empty password too, which sign_on then compares like any other.
bool TopProgram::read_password(int row, int column, std::string& typed) {
  const SharedBlock& b = block();
  dos::Screen& screen = machine().screen;
  screen.show_cursor(true);
  for (;;) {
    screen.color(b.COLOUR_INPUT, b.COLOUR_BACKGROUND);
    screen.locate(row, column);
    screen.print(std::string(typed.size(), '*') + std::string(kPasswordLength - typed.size(), ' '));
    screen.locate(row, column + static_cast<int>(typed.size()));
    const std::string key = machine().keys.read_key();
    if (key == dos::keys::kEnter) break;
    if (key == dos::keys::kEsc || key == b.KEY_F10) {
      typed.assign(typed.size(), ' ');
      typed.clear();
      screen.show_cursor(false);
      return false;
    }
    if (key == dos::keys::kBackspace || key == b.KEY_LEFT) {
      // Only single printable characters, codes 32 to 126, are added. The length test drops a
      // ninth character and also keeps the count of blanks above from going below zero.
      if (!typed.empty()) typed.pop_back();
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 &&
               static_cast<unsigned char>(key[0]) < 127 && typed.size() < kPasswordLength) {
      typed += key;
    }
  }
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  screen.show_cursor(false);
  return true;
}

void TopProgram::fill_user(const Clerk& clerk) {
  SharedBlock& b = block();
  b.USER_CODE = clerk.code;
  b.USER_NAME = clerk.name;
  b.USER_LEVEL = clerk.level;
}

void TopProgram::fill_division() {
  SharedBlock& b = block();
  stmt(kReadDivisionsStatement, [&] {
    open_data_file(machine().files, b, kParameterFile, "SYSPARAM", sysparam::kRecordLength);
    sysparam::load_division_table(machine().files, kParameterFile, b);
    machine().files.close(kParameterFile);
  });
  // Comes after the load, so that the division table is already in the block when the division is
  // chosen.
  choose_division(b, installation_.division, installation_.profit_center);
}

// Tries the installation's date, then the host's, then asks the clerk until a date is accepted or
// F10 gives up. The fiscal years are filled last because a year that is not set is derived from
// the date.
bool TopProgram::fill_dates() {
  SharedBlock& b = block();
  std::string date = installation_.accounting_date;
  if (!set_accounting_date(b, date)) {
    date = stored_host_date(machine().clock.today());
    if (!set_accounting_date(b, date)) {
      if (unattended_) return false;
      // The host's date lies outside the 1900s the stored form holds: the
      // clerk gives the business day.
      clear_row(25);
      for (;;) {
        clear_row(kPromptRow);
        show(kPromptRow, 20, message(8));
        std::string key;
        date = "";
        SPDATE(io(), kPromptRow, 52, 0, kDateAnyValid, key, date);
        if (key == b.KEY_F10) return false;
        if (set_accounting_date(b, date)) break;
      }
      clear_row(kPromptRow);
    }
  }
  int year = installation_.fiscal_year;
  if (year == 0) {
    const int yy = std::stoi(b.ACCOUNTING_DATE.substr(0, 2));
    const int mm = std::stoi(b.ACCOUNTING_DATE.substr(2, 2));
    // A fiscal year bears the number of the year it ends in. With end month 6, 960715 belongs to
    // 97 and 960615 to 96; the remainder turns 99 + 1 into 0. With end month 12 it is the calendar
    // year.
    year = mm > installation_.fiscal_end_month ? (yy + 1) % 100 : yy;
  }
  fill_fiscal_years(b, year, installation_.fiscal_end_month);
  return true;
}

}  // namespace orv
