#include "suite/pos_menu.h"

#include "platform/program_control.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/date_field.h"
#include "shared/entry/pick_window.h"
#include "store/sale_settings.h"
#include "suite/installation.h"

namespace orv {

namespace {

// The menu's screen takes row 23 into its frame and has no rule under the
// heading, so that the job window of up to 15 items, from row 3 with its
// bottom line on row 21 and its shadow on row 22, stays inside the frame.
// The window's shadow falls in column 78, inside the frame; the lines to its
// left hold "Division: " with a code and a name of 21.
constexpr ScreenShape kMenuScreen{23, false};
constexpr int kMenuRow = 3;
constexpr int kMenuColumn = 39;
constexpr int kIncludedMessage = 15;
constexpr int kSaleSettingsStatement = 200;

}  // namespace

FrameTable menu_frame() {
  // The long form, so that the sales program and the printing program can
  // be handed the sale settings; the others get its long part empty.
  return {"MENU", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS", "JOBS", "DBOT"}};
}

void PosMenu::read_jobs() {
  jobs_.assign(1, MenuJob{});
  const int count = resource().count("JOBS");
  for (int k = 1; k <= count; ++k) {
    const std::string line = resource().line("JOBS", k);
    jobs_.push_back({FNFIELD(line, 1), FNFIELD(line, 2), FNFIELD(line, 3), FNFIELD(line, 4)});
  }
}

void PosMenu::job() {
  SharedBlock& b = block();
  if (b.RUN_MODE == "AUTO") {
    b.RUN_MODE.clear();
    return;  // the unattended posting run ends here
  }
  read_jobs();
  for (;;) {
    draw_menu();
    const int choice = pick_job();
    if (choice == kNoJobPicked) continue;
    if (choice == 0) restart_top_program();
    last_choice_ = choice;
    const MenuJob& job = jobs_[static_cast<size_t>(choice)];
    if (job.program == "*DIV") {
      change_division();
    } else if (job.program == "*DATE") {
      change_date();
    } else if (job.program == "*OFF") {
      restart_top_program();
    } else {
      start(job);
    }
  }
}

void PosMenu::draw_menu() {
  const SharedBlock& b = block();
  draw_screen(message(1), message(2), kMenuScreen);
  show(kFirstBodyRow + 1, 3, FNPAD(message(3) + b.DIVISION_CODE + " " + b.DIVISION_NAME, kMenuColumn - 4));
  show(kFirstBodyRow + 2, 3, FNPAD(message(4) + b.PROFIT_CENTER_CODE, kMenuColumn - 4));
  show(kFirstBodyRow + 3, 3, FNPAD(message(5) + rtrim_text(b.USER_NAME), kMenuColumn - 4));
}

int PosMenu::pick_job() {
  int16_t row = kMenuRow, col = kMenuColumn;
  int16_t count = static_cast<int16_t>(jobs_.size() - 1);
  std::vector<std::string> items(1);
  for (size_t k = 1; k < jobs_.size(); ++k) items.push_back(jobs_[k].text);
  std::string style = "A";
  int16_t choice = static_cast<int16_t>(last_choice_);
  SPOPTWIN(io(), row, col, message(14), count, items, style, choice);
  // The window also ends on keys that move through a list elsewhere (Home,
  // PgUp, PgDn, F1, F7) with nothing picked: only Esc (or F10) signs off, as
  // the hint row says; the others keep the menu as it was.
  if (choice == 0 && style != block().KEY_F10) return kNoJobPicked;
  return choice;
}

void PosMenu::start(const MenuJob& job) {
  SharedBlock& b = block();
  const std::string came_as = b.CALLER_NAME;
  b.CALLER_NAME = job.caller == "MENU" ? own_name() : program_name(job.caller);
  prepare_long_part(job);
  start_program({job.loading + message(7), program_name(job.program), true}, message(6));
  b.CALLER_NAME = came_as;  // not installed: the menu comes back as it was
}

void PosMenu::prepare_long_part(const MenuJob& job) {
  SharedBlock& b = block();
  // What a program of the sale cycle handed back here (its sale, its
  // settings) is not handed on.
  b.clear_long_part();
  if (job.program != "LURF" && job.program != "TOVY") return;
  std::vector<std::string> labels(1);
  const int count = resource().count("DBOT");
  for (int k = 1; k <= count; ++k) labels.push_back(FNFIELD(resource().line("DBOT", k), 1));
  stmt(kSaleSettingsStatement, [&] {
    b.clear_long_part();
    sale_settings::read_sale_settings(machine().files, b, labels, message(kIncludedMessage));
  });
}

std::string PosMenu::pick_code(const std::string& title,
                               const std::vector<std::pair<std::string, std::string>>& codes,
                               const std::string& current) {
  std::vector<std::string> items(1);
  int16_t choice = 1;
  for (const auto& [code, name] : codes) {
    items.push_back(code + "  " + name);
    if (code == current) choice = static_cast<int16_t>(items.size() - 1);
  }
  int16_t row = kMenuRow, col = kMenuColumn;
  int16_t count = static_cast<int16_t>(codes.size());
  std::string style = "A";
  show_hint(message(13));
  SPOPTWIN(io(), row, col, title, count, items, style, choice);
  return choice >= 1 ? codes[static_cast<size_t>(choice - 1)].first : "";
}

void PosMenu::change_division() {
  SharedBlock& b = block();
  std::vector<std::pair<std::string, std::string>> divisions;
  for (int i = 1; i <= b.DIVISION_COUNT; ++i) {
    const std::string& entry = b.DIVISION_TABLE[static_cast<size_t>(i)];
    const std::string code = entry.substr(0, 2);
    bool seen = false;
    for (const auto& d : divisions) seen = seen || d.first == code;
    if (!seen) divisions.push_back({code, rtrim_text(entry.substr(2, 29))});
  }
  if (divisions.empty()) return;
  draw_menu();
  const std::string division = divisions.size() == 1 ? divisions[0].first
                                                     : pick_code(message(11), divisions, b.DIVISION_CODE);
  if (division.empty()) return;
  std::vector<std::pair<std::string, std::string>> centres;
  for (int i = 1; i <= b.DIVISION_COUNT; ++i) {
    const std::string& entry = b.DIVISION_TABLE[static_cast<size_t>(i)];
    if (entry.substr(0, 2) == division && entry.size() >= 70)
      centres.push_back({entry.substr(39, 2), rtrim_text(entry.substr(41, 29))});
  }
  std::string centre = centres.empty() ? "" : centres[0].first;
  if (centres.size() > 1) {
    draw_menu();
    centre = pick_code(message(12), centres, b.PROFIT_CENTER_CODE);
    if (centre.empty()) return;
  }
  choose_division(b, division, centre);
}

void PosMenu::change_date() {
  SharedBlock& b = block();
  clear_row(kPromptRow);
  show(kPromptRow, 20, message(10));
  show_hint(message(8));  // short enough for a date error to cover it whole
  std::string date = b.ACCOUNTING_DATE, key;
  // Esc leaves the date as it was. The business day stays inside the three
  // fiscal years, as the menu window's date does: a sale made on a day
  // without a period could not be posted.
  SPDATE(io(), kPromptRow, 52, 1, kDateInFiscalYears, key, date);
  clear_row(kPromptRow);
  if (key.empty()) set_accounting_date(b, date);
}

}  // namespace orv
