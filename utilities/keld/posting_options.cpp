#include "utilities/keld/posting_options.h"

#include <algorithm>

#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/code_list.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "shared/index/data_files.h"
#include "store/system_layouts.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

constexpr int kReadPostingSettingsStatement = 37100;
constexpr int kFindPollingProgramStatement = 37110;
constexpr int kWritePollingFileStatement = 37200;
constexpr int kSavePostingSettingsStatement = 37210;

enum : int {
  kTitle = 33,
  kExplanation1 = 34,
  kExplanation2 = 35,
  kRealTimeQuestion = 36,
  kDoYouWish = 37,
  kInventoryQuestion = 38,
  kReceivablesQuestion = 39,
  kNoLedger = 40,
  kPurchaseOrderQuestion = 43,
  kAreTheAboveCorrect = 50,
  kNoPolling = 76,
  kHeadOfficeDivision = 79,
  kStoreDivision = 80,
};

constexpr const char* kPollingProgram = "CIWU0701.EXE";

// Two letters, digits or blanks.
bool division_code_text(const std::string& code) {
  return code.size() == 2 && std::all_of(code.begin(), code.end(), [](char c) {
           return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

}  // namespace

void Keld::posting_options() { PostingOptions(set_up_job(), division_codes_).run(); }

std::string PostingOptions::polling_file_name(const std::string& division) {
  const std::string code = trim_text(division);
  return code.empty() ? "POLLING" : "POLLING." + code;
}

void PostingOptions::run() {
  read_start_values();
  draw();
  ask_real_time();
  bool installed = false;
  job_.statements.stmt(kFindPollingProgramStatement, [&] { installed = !job_.files.find(kPollingProgram).empty(); });
  if (installed) {
    ask_polling();
  } else {
    polling_ = head_office_ = "N";
    division_ = "  ";
  }
  std::string answer;
  int16_t column = 0;
  SPYESNO(job_.io, job_.message(kAreTheAboveCorrect), 25, column, 1, answer, job_.io.block.COLOUR_HINT);
  if (answer == "Y") save();
}

void PostingOptions::read_start_values() {
  const dos::Record r = read_job_settings(job_, kReadPostingSettingsStatement);
  real_time_ = pscc::GL_REALTIME.get(r) == "N" ? "N" : "Y";
  polling_ = pscc::POLLING_ACTIVE.get(r);
  head_office_ = pscc::HEAD_OFFICE.get(r);
  // A stored division that is not two letters, digits or blanks is damage,
  // not a code: it would name the polling file with bytes no file name
  // takes, so the job starts from no division.
  division_ = pscc::STORE_DIVISION.get(r);
  if (!division_code_text(division_)) division_ = "  ";
}

void PostingOptions::draw() {
  dos::Screen& screen = job_.io.screen;
  const SharedBlock& b = job_.io.block;
  screen.cls();
  screen.color(b.COLOUR_HIGHLIGHT_FG, b.COLOUR_HIGHLIGHT_BG);
  screen.locate(1, 28);
  screen.print(job_.message(kTitle));
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  SPBORDER(job_.io, 2, 21);
  for (const auto& [row, text] : {std::pair{3, kExplanation1}, {4, kExplanation2}, {6, kRealTimeQuestion}}) {
    screen.locate(row, 5);
    screen.print(job_.message(text));
  }
}

// The real-time answer: anything but "N" is "Y".
void PostingOptions::ask_real_time() {
  const int column = static_cast<int>(job_.message(kRealTimeQuestion).size()) + 6;
  int16_t exit_keys = 0;
  std::string key;
  SPINPUT(job_.io, 6, static_cast<int16_t>(column), 1, 0, 0, -1, 0, exit_keys, 1, key, real_time_);
  if (real_time_ != "N") real_time_ = "Y";
  job_.io.screen.locate(6, column);
  job_.io.screen.print(real_time_);
}

// A pick window over the texts of messages first .. first + 2, lit at
// current; its choice shown with "." on row, 1 for Esc.
int pick(SetUpJob& job, int first, int current, int row) {
  std::vector<std::string> items{"", job.message(first), job.message(first + 1), job.message(first + 2)};
  int16_t top = 10, column = 0, count = 3;
  std::string style;
  int16_t choice = static_cast<int16_t>(current);
  SPOPTWIN(job.io, top, column, job.message(kDoYouWish), count, items, style, choice);
  if (choice < 1 || choice > 3) choice = 1;
  job.io.screen.locate(row, 5);
  job.io.screen.print(items[static_cast<size_t>(choice)] + ".");
  return choice;
}

void PostingOptions::ask_polling() {
  const int current = polling_ != "Y" ? 1 : head_office_ == "Y" ? 2 : 3;
  const int mode = pick(job_, kNoPolling, current, 8);
  if (mode == 1) {
    polling_ = head_office_ = "N";
    return;
  }
  polling_ = "Y";
  head_office_ = mode == 2 ? "Y" : "N";
  enter_division(mode == 2 ? kHeadOfficeDivision : kStoreDivision);
  if (mode == 3) ask_transfers();
}

// The division: a listed code, or what F10 kept; a text that is not two
// letters, digits or blanks is asked again.
void PostingOptions::enter_division(int prompt) {
  dos::Screen& screen = job_.io.screen;
  const std::string& text = job_.message(prompt);
  screen.locate(9, 5);
  screen.print(text);
  const int16_t column = static_cast<int16_t>(text.size() + 5);
  const int16_t count = static_cast<int16_t>(division_codes_.empty() ? 0 : division_codes_.size() - 1);
  std::string value = FNPAD(division_, 2);
  for (;;) {
    int16_t found = 0;
    float position = 0;
    std::string key;
    SPISCROL(job_.io, division_codes_, count, 0, 0, 9, column, 2, 2, -1, 0, 0, found, position, key, value);
    value = FNPAD(value, 2);
    if (!division_code_text(value)) continue;
    if (key == job_.io.block.KEY_F10) break;
    if (key.empty() && found != 0 && trim_text(value) != "") break;
  }
  division_ = value;
}

void PostingOptions::ask_transfers() {
  int16_t column = 5;
  SPYESNO(job_.io, job_.message(kInventoryQuestion), 11, column, 0, inventory_, 0);
  column = 5;
  SPYESNO(job_.io, job_.message(kReceivablesQuestion), 12, column, 0, receivables_, 0);
  const int choice = pick(job_, kNoLedger, 1, 13);
  ledger_ = choice == 2 ? "S" : choice == 3 ? "A" : "N";
  if (job_.io.block.PO_INTERFACE_FLAG == "Y") {
    column = 5;
    SPYESNO(job_.io, job_.message(kPurchaseOrderQuestion), 14, column, 0, purchase_orders_, 0);
  }
}

// The polling file first, the settings record last: the settings are what
// says the store's options were saved, so a save stopped between the two
// leaves the settings as they were, never new settings that name transfer
// answers not written. A polling file that cannot be written (its lock
// given up) saves nothing.
void PostingOptions::save() {
  if (head_office_ != "Y" && !write_polling_file()) return;
  save_job_settings(job_, kSavePostingSettingsStatement, [&](dos::Record& r) {
    pscc::GL_REALTIME.set(r, real_time_);
    pscc::POST_LINKED_FLAG.set(r, "Y");
    pscc::POLLING_ACTIVE.set(r, polling_);
    pscc::HEAD_OFFICE.set(r, head_office_);
    pscc::STORE_DIVISION.set(r, division_);
  });
}

bool PostingOptions::write_polling_file() {
  dos::FileTable& files = job_.files;
  const std::string& path = FNCMDARG(job_.io.block, polling_file_name(division_));
  const bool written = job_.statements.stmt(kWritePollingFileStatement, [&] {
    files.close(kPollingFile);
    files.open(kPollingFile, path.substr(0, path.size() - 1), dos::FileMode::kRandom, polling::kRecordLength);
    WholeFileLock lock(files, kPollingFile);
    dos::Record r(polling::kRecordLength);
    polling::TRANSFER_INVENTORY.set(r, inventory_);
    polling::TRANSFER_AR.set(r, receivables_);
    polling::TRANSFER_GL.set(r, ledger_);
    polling::TRANSFER_PO.set(r, purchase_orders_);
    polling::TRANSFER_FILLER.set(r, "    ");
    files.put(kPollingFile, 1, r);
    files.close(kPollingFile);
  });
  if (!written) files.close(kPollingFile);
  return written;
}

}  // namespace orv
