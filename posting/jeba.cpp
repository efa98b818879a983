#include "posting/jeba.h"

#include "posting/ledger_distribution.h"

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "store/ledger_files.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "utilities/program_tables.h"

namespace orv {

namespace {

// The driver's statement numbers (7100-7199).
constexpr int kOpenTenderFileStatement = 7100;
constexpr int kReadTenderFileStatement = 7110;
constexpr int kOpenSpecialAccountsStatement = 7120;
constexpr int kReadSpecialAccountsStatement = 7130;

constexpr int kSettingsFile = 2;
constexpr int kTitleColour = 15;

// The special accounts that records 18 and 19 of GLSPACCT replace.
constexpr int kSecondSourceOf13 = 17;
constexpr int kSecondSourceOf14 = 18;

}  // namespace

Jeba::Jeba(dos::Machine& machine, SharedBlock& block, LedgerPostings* ledgers)
    : ProgramFrame(machine, block, jeba_frame()),
      own_ledgers_(ledgers == nullptr ? std::make_unique<StoreLedgers>() : nullptr),
      ledgers_(ledgers == nullptr ? own_ledgers_.get() : ledgers) {}

void Jeba::job() {
  read_tender_file();
  read_special_accounts();
  const bool single = block().TRANSACTION_RECORD > 0;
  if (single) {
    run_posting(block().CURRENT_PERIOD, true);
  } else if (batch_screen()) {
    run_posting(0, false);
  }
  report_outcome(single);
  exit_program();
}

void Jeba::read_tender_file() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  b.CARD_COUNT = 0;
  settings_ = {};
  // A batch run (no sale handed over) always returns to the menu, whatever
  // the tender file holds.
  if (b.TRANSACTION_RECORD <= 0) b.GL_POST = "N";
  stmt(kOpenTenderFileStatement, [&] { open_data_file(files, b, kSettingsFile, "PSCC", pscc::kRecordLength); });
  stmt(kReadTenderFileStatement, [&] {
    settings_.cards.clear();
    if (files.lof(kSettingsFile) > 0) {
      settings_.cdn_bank_account = pscc::CDN_BANK_ACCOUNT.get(pscc::read_settings(files, kSettingsFile));
      for (const pscc::Tender& t : pscc::list_tenders(files, kSettingsFile, pscc::MerchantTest::kFirstTwo))
        if (settings_.cards.size() < static_cast<size_t>(kMaxCards)) settings_.cards.push_back(t.card);
      settings_.cash_bank_account = FNPAD(pscc::cash_bank_account(files, kSettingsFile), 6);
    }
    files.close(kSettingsFile);
  });
  b.CARD_COUNT = static_cast<int16_t>(settings_.cards.size());
  if (!settings_.cash_bank_account.empty()) {
    // Only the cash bank's 6 characters are replaced: the sale cycle keeps
    // the rest of what the sales front end put there.
    std::string accounts = FNPAD(b.BANK_ACCOUNTS, std::max<int>(6, static_cast<int>(b.BANK_ACCOUNTS.size())));
    accounts.replace(0, 6, settings_.cash_bank_account);
    b.BANK_ACCOUNTS = accounts;
  }
  // A blank second-currency account means the store takes no second
  // currency: no split.
  settings_.SPLIT_CURRENCY = !is_blank(settings_.cdn_bank_account) &&
                             settings_.cash_bank_account != FNPAD(settings_.cdn_bank_account, 6);
}

void Jeba::read_special_accounts() {
  dos::FileTable& files = machine().files;
  stmt(kOpenSpecialAccountsStatement,
       [&] { open_data_file(files, block(), kSettingsFile, "GLSPACCT", glspacct::kRecordLength); });
  stmt(kReadSpecialAccountsStatement, [&] {
    for (int k = 1; k <= glspacct::kSpecialAccountCount; ++k)
      settings_.special_accounts[static_cast<size_t>(k)] = glspacct::special_account(files, kSettingsFile, k);
    const std::string second_13 = glspacct::special_account(files, kSettingsFile, kSecondSourceOf13);
    const std::string second_14 = glspacct::special_account(files, kSettingsFile, kSecondSourceOf14);
    if (!second_13.empty()) settings_.special_accounts[13] = second_13;
    if (!second_14.empty()) settings_.special_accounts[14] = second_14;
    settings_.distribution_rules = glspacct::read_distribution_rules(files, kSettingsFile);
    files.close(kSettingsFile);
  });
}

// The batch screen and its question; true when posting is to start.
bool Jeba::batch_screen() {
  dos::Screen& screen = machine().screen;
  SharedBlock& b = block();
  screen.cls();
  SPBORDER(io(), 1, 20);
  screen.locate(2, 24);
  screen.color(kTitleColour);
  screen.print(kPostingTitle);
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  screen.locate(5, 5);
  screen.print(message(kBatchText1));
  screen.locate(6, 5);
  screen.print(message(kBatchText2));
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  std::string answer = "Y";
  if (b.RUN_MODE != "AUTO") {
    int16_t col = 0;
    SPYESNO(io(), std::string(kPostingTitle) + ". Please confirm", 24, col, 1, answer, b.COLOUR_NORMAL);
  }
  if (answer != "Y") return false;
  screen.locate(24, 30);
  screen.print("One moment please...");
  return true;
}

void Jeba::run_posting(int period, bool single) {
  PostingLoop loop(machine(), block(), statements(), io(), [this](int k) -> const std::string& { return message(k); },
                   settings_, *ledgers_);
  loop.commit_watch = commit_watch;
  outcome_ = loop.POST_TRANSACTIONS(period, single);
}

// What the run could not post, shown before the exit: the reason posting
// stopped, or the number of transactions left unposted (each named in
// PSERRORS). An unattended run ends on it with the reason.
void Jeba::report_outcome(bool single) {
  std::string text;
  if (!outcome_.stopped.empty()) {
    text = message(kStoppedMessage) + outcome_.stopped;
  } else if (!outcome_.not_posted.empty() && !single) {
    text = std::to_string(outcome_.not_posted.size()) + message(kNotPostedMessage);
  }
  if (text.empty()) return;
  if (block().RUN_MODE == "AUTO" && !single) {
    SPCLOSE(machine().files, block());
    throw dos::ProgramFailure(0, 0, text);
  }
  if (!outcome_.stopped.empty() || !single) SPSPACE(io(), text.substr(0, 79), 24, block().COLOUR_MESSAGE);
}

void Jeba::exit_program() {
  SharedBlock& b = block();
  const bool keep = b.CALLER_NAME == "ORVANTIS";
  if (b.GL_POST == "N") {
    prepare_exit({message(kReturnMessage), "", keep});
    chain(program_name("MENU"));
  }
  prepare_exit({"", "", keep});
  if (b.FORM_OFFSET < 0) {
    b.FORM_OFFSET = static_cast<int16_t>(-b.FORM_OFFSET);
    chain(program_name("LURF"));
  }
  b.CALLER_NAME = program_name("LURF");
  chain(program_name("TOVY"));
}

// A file locked by another station: the waiting statement named on row 24,
// retried without limit. A failure no wait mends (a folder in a data file's
// place, a file open read-only) is no lock: it takes the common way, or the
// run would wait for ever.
std::optional<dos::Resume> Jeba::own_error_case(const dos::Error& error, int statement) {
  if (!dos::is_locked_file(error)) return std::nullopt;
  dos::Screen& screen = machine().screen;
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  screen.locate(24, 1);
  screen.print(FNCENTRE(block(), screen, message(kWaitMessage1) + std::to_string(statement) + message(kWaitMessage2)));
  screen.color(block().COLOUR_NORMAL);
  screen.present();  // the keyboard is not read while the run waits
  machine().clock.pause(ErrorPolicy::kRetryTick);
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
  return dos::Resume::kRetry;
}

}  // namespace orv
