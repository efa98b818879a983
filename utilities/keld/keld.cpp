#include "utilities/keld/keld.h"

#include "platform/file_table.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "shared/basic/heap_sort.h"
#include "shared/entry/menu_window.h"
#include "shared/entry/messages.h"
#include "shared/entry/screen_save.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "utilities/keld/card_package.h"
#include "utilities/keld/tender_grid.h"
#include "utilities/program_tables.h"

namespace orv {

namespace {

// The driver's statement numbers (30000-30999; the tender set-up has 32000
// up, the upgrade 35000 up, the removal 36000 up; 31000-31600 and 34400 are
// the cash drawer's and the pole display's).
constexpr int kOpenTenderFileStatement = 30100;
constexpr int kLockTenderFileStatement = 30110;
constexpr int kReadTenderSettingsStatement = 30120;
constexpr int kCloseTenderFileStatement = 30130;
constexpr int kLoadMenuStatement = 30200;

// The entry code of the removal of posted invoices.
constexpr const char* kRemovalEntryCode = "SALK";
constexpr const char* kMasterMenuRequest = "ZANTRAVE";

// The menu items that are jobs inside KELD, and the one that leaves it.
constexpr int kTenderItem = 2;
constexpr int kAuthorizationsItem = 3;
constexpr int kDrawerItem = 7;
constexpr int kPoleItem = 8;
constexpr int kPostingOptionsItem = 9;

}  // namespace

Keld::Keld(dos::Machine& machine, SharedBlock& block)
    : ProgramFrame(machine, block, keld_frame()),
      device_answers_(io(), [this](int k) -> const std::string& { return message(k); }) {}

SetUpJob Keld::set_up_job() {
  return {io(), machine().files, statements(), machine().shell, [this](int k) -> const std::string& { return message(k); },
          device_answers_};
}

void Keld::job() {
  machine().screen.show_cursor(false);
  finish_interrupted_removal();
  build_division_codes();
  read_tender_settings();
  if (upgrade_refused_) leave(message(kReturningToMenu), "MENU", true);
  const std::string& caller = block().CALLER_NAME;
  if (caller == program_name(kRemovalEntryCode)) {
    remove_posted_invoices();
    leave(message(kReturningToMenu), "MENU", true);
  }
  if (caller == program_name("WINQ")) {
    tender_setup();
    leave(message(kReturningToSales), "WINQ", true);
  }
  if (converted_) tender_setup();
  menu();
}

// The valid division codes: DIV_CODE of each DIVISION_TABLE entry, sorted.
void Keld::build_division_codes() {
  const SharedBlock& b = block();
  const int count = std::clamp<int>(b.DIVISION_COUNT, 0, kMaxDivisions);
  division_codes_.assign(static_cast<size_t>(count) + 1, "");
  for (int i = 1; i <= count; ++i) division_codes_[static_cast<size_t>(i)] = b.DIVISION_TABLE[i].substr(0, 2);
  SPIHEAPS(1, 2, static_cast<int16_t>(count), division_codes_);
}

// PSCC under its lock: its settings record into KELD's copy, the defaults of
// a new file, or the old file converted.
void Keld::read_tender_settings() {
  dos::FileTable& files = machine().files;
  stmt(kOpenTenderFileStatement, [&] {
    files.close(kTenderFile);
    open_data_file(files, block(), kTenderFile, "PSCC", pscc::kRecordLength);
  });
  bool old_file = false;
  bool damaged = false;
  {
    std::optional<WholeFileLock> lock;
    stmt(kLockTenderFileStatement, [&] { lock.emplace(files, kTenderFile); });
    stmt(kReadTenderSettingsStatement, [&] {
      const pscc::FileForm form = pscc::file_form(files.lof(kTenderFile));
      old_file = form == pscc::FileForm::kOld || upgrade_under_way();
      damaged = form == pscc::FileForm::kDamaged && !old_file;
      if (!old_file && !damaged) settings_ = pscc::read_settings(files, kTenderFile);
    });
  }
  stmt(kCloseTenderFileStatement, [&] { files.close(kTenderFile); });
  if (damaged) {
    // Neither release's file: nothing is converted, set aside or saved over it.
    SPSPACE(io(), message(kTenderFileDamaged), 24, block().COLOUR_MESSAGE);
    upgrade_refused_ = true;
    return;
  }
  if (!old_file) return;
  settings_ = pscc::default_settings();
  if (upgrade_tender_file())
    converted_ = true;
  else
    upgrade_refused_ = true;
}

void Keld::menu() {
  ResourceMenu items;
  stmt(kLoadMenuStatement, [&] { items = resource().menu(); });
  const int16_t count = static_cast<int16_t>(items.items.size() - 1);
  dos::Screen& screen = machine().screen;
  screen.locate(25, 1);
  screen.print(std::string(79, ' '));
  for (;;) {
    std::string key;
    std::string choice;
    SPMENWIN(io(), count, items.title, items.items, key, choice);
    if (key.empty() && choice == "M") {
      block().MENU_REQUEST = kMasterMenuRequest;
      leave(message(kReturningToMasterMenu), "MENU", false);
    }
    const int item = key.empty() ? std::atoi(choice.c_str()) : 0;
    if (item < 1 || item > count || items.codes[static_cast<size_t>(item)] == "MENU")
      leave(message(kReturningToMenu), "MENU", false);
    if (item == kTenderItem || item == kAuthorizationsItem || item == kDrawerItem || item == kPoleItem ||
        item == kPostingOptionsItem) {
      // The menu comes back over the screen it stood on, not the job's.
      std::string under;
      SPGETBKG(screen, 1, 1, 25, 80, under);
      if (item == kTenderItem) tender_setup();
      if (item == kAuthorizationsItem) card_authorizations();
      if (item == kDrawerItem) cash_drawer();
      if (item == kPoleItem) pole_display();
      if (item == kPostingOptionsItem) posting_options();
      SPPUTBKG(screen, 1, 1, under);
      continue;
    }
    const std::string& code = items.codes[static_cast<size_t>(item)];
    if (code.empty()) continue;
    leave(items.loading_messages[static_cast<size_t>(item)], code, false);
  }
}

void Keld::tender_setup() {
  TenderSetupContext context{io(),
                             machine().files,
                             statements(),
                             resource(),
                             [this](int k) -> const std::string& { return message(k); },
                             [this](const std::string& name) { chain(name); },
                             settings_,
                             converted_};
  TenderGrid(std::move(context)).run();
}

// The exit of every path: the exit text and ". Please wait ..." centred on
// row 24, rows 24 and 25 cleared first, the hand-over to code + suffix.
void Keld::leave(const std::string& text, const std::string& code, bool keep_caller_name) {
  orderly_exit({text + message(kPleaseWait), program_name(code), keep_caller_name, true});
}

// A program that is not installed (or the card package's configuration file
// missing where it is installed from): message 72, then the hand-over through
// CALLER_NAME (KELD's own name on the menu path, so KELD starts again), or to
// MENU when no program of that name is there. A program missing there too is
// a failure of the handler itself: it ends KELD with its report.
std::optional<dos::Resume> Keld::own_error_case(const dos::Error& error, int statement) {
  if (const std::optional<dos::Resume> answer = device_answers_.answer(error, statement)) return answer;
  if (error.number() != dos::kFileNotFound ||
      (statement != kHandOverStatement && statement != kCardConfigurationStatement))
    return std::nullopt;
  SharedBlock& b = block();
  SPSPACE(io(), message(kNotInstalled), 24, b.COLOUR_MESSAGE);
  machine().screen.color(b.COLOUR_NORMAL);
  dos::FileTable& files = machine().files;
  const std::string target = program_file_present(files, b.CALLER_NAME) ? b.CALLER_NAME : program_name("MENU");
  try {
    machine().control.chain(target, to_bytes(b, table().form));
  } catch (const dos::Error& again) {
    return error_policy().on_error(again, statement);
  }
  return dos::Resume::kLeave;
}

}  // namespace orv
