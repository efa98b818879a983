#include "salesfront/winq.h"

#include <algorithm>

#include "platform/file_table.h"
#include "platform/screen.h"
#include "salesfront/sale_box.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "shared/entry/code_list.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/input_grid.h"
#include "shared/entry/messages.h"
#include "shared/entry/window_text.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/inventory.h"
#include "store/ledger_files.h"
#include "store/ledger_layouts.h"
#include "store/sale_settings.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "store/terms_and_types.h"
#include "utilities/program_tables.h"

namespace orv {

namespace {

// The program's statement numbers, by step.
constexpr int kOpenTenderFileStatement = 81000;
constexpr int kReadTenderFileStatement = 81010;
constexpr int kOpenSpecialAccountsStatement = 81100;
constexpr int kReadSpecialAccountsStatement = 81110;
constexpr int kOpenLayoutsStatement = 81200;
constexpr int kReadLayoutsStatement = 81210;
constexpr int kOpenRepsStatement = 81300;
constexpr int kReadRepsStatement = 81310;
constexpr int kOpenTermsStatement = 81400;
constexpr int kReadTermsStatement = 81410;
constexpr int kOpenTypesStatement = 81500;
constexpr int kReadTypesStatement = 81510;
constexpr int kOpenCustomerIndexStatement = 81600;
constexpr int kOpenCustomersStatement = 81610;
constexpr int kSearchCashCustomerStatement = 81620;
constexpr int kOpenProductIndexStatement = 81700;
constexpr int kSearchNonStockStatement = 81710;
constexpr int kCloseStatement = 81900;

// The files: one at a time as file 2, the customer master as file 4 beside
// its index.
constexpr int kWorkFile = 2;
constexpr int kCustomerFile = 4;

// Special accounts the sale needs: receivables, card discounts, the two
// taxes, inventory and deposits.
constexpr int kRequiredSpecialAccounts[] = {6, 7, 8, 9, 12, 13};
// GLSPACCT record 18, which replaces special account 13 when it is set.
constexpr int kReplacementOfAccount13 = 17;

constexpr const char* kNonStockKey = "NON         ";

// Where the profit-centre question shows the name of the centre its code
// field holds.
constexpr int kProfitCentreNameColumn = 47;

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

Winq::Winq(dos::Machine& machine, SharedBlock& block) : ProgramFrame(machine, block, winq_frame()) {}

void Winq::after_arming() { block().CALLER_NAME = own_name(); }

void Winq::job() {
  dos::Screen& screen = machine().screen;
  // The screen is cleared in the installation's colours: a program starts
  // on a screen of its own, not in the colours the last one left.
  screen.color(block().COLOUR_NORMAL, block().COLOUR_BACKGROUND);
  screen.cls();
  screen.show_cursor(false);
  set_long_part_defaults();
  read_tender_file();
  read_special_accounts();
  read_form_layouts();
  check_tender_file();
  check_form_positions();
  check_special_accounts();
  read_representatives();
  SharedBlock& b = block();
  sale_settings::reset_cash_customer(b);
  // Without the receivables interface the sale needs no terms, types or
  // cash customer, and the customer set-up is not asked for.
  if (b.AR_INTERFACE_FLAG == "Y") {
    read_terms();
    read_types();
    find_cash_customer();
    if (b.CASH_CUSTOMER_RECORD == 0) refuse(kCashCustomerMessage, "GIRT");
  }
  check_non_stock_product();

  build_profit_centre_list();
  build_tender_table();
  draw_sale_screen();
  choose_profit_centre();
  take_sale_tax_rates();
  if (b.GL_POST == "Y") b.POST_LINKED = "Y";
  SPCLOSE(machine().files, b);
  chain(program_name("LURF"));
}

void Winq::set_long_part_defaults() {
  sale_settings::set_long_part_defaults(block());
  STORE_DIVISION = "  ";
}

// The settings record and the tender rows: the cards set up in the order of
// their records (the first five kept), the Cash & Checks record's bank
// account.
void Winq::read_tender_file() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenTenderFileStatement, [&] {
    files.close(kWorkFile);
    open_data_file(files, b, kWorkFile, "PSCC", pscc::kRecordLength);
  });
  stmt(kReadTenderFileStatement, [&] {
    sale_settings::TenderFileSettings read = sale_settings::read_tender_file(files, kWorkFile, b);
    if (read.length == 0) return;
    TENDER_FILE_LENGTH = read.length;
    STORE_DIVISION = read.store_division;
    card_names_ = std::move(read.card_names);
    CASH_BANK_ACCOUNT = read.cash_bank_account;
  });
  stmt(kCloseStatement, [&] { files.close(kWorkFile); });
  take_store_division();
}

// A remote store sells as its own division, whatever division the menu
// chose: the code and the name it prints beside it.
void Winq::take_store_division() { sale_settings::take_store_division(block(), STORE_DIVISION); }

void Winq::read_special_accounts() {
  dos::FileTable& files = machine().files;
  stmt(kOpenSpecialAccountsStatement,
       [&] { open_data_file(files, block(), kWorkFile, "GLSPACCT", glspacct::kRecordLength); });
  stmt(kReadSpecialAccountsStatement, [&] {
    DISTRIBUTION_COUNT = 0;
    SPECIAL_ACCOUNTS.fill("");
    if (files.lof(kWorkFile) > 0) {
      dos::Record count = blank_record(glspacct::kCount);
      read_held_record(files, kWorkFile, 1, count);
      DISTRIBUTION_COUNT = glspacct::DISTRIBUTION_COUNT.get(count);
      for (int k = 1; k <= 14; ++k)
        SPECIAL_ACCOUNTS[static_cast<size_t>(k)] = glspacct::special_account(files, kWorkFile, k);
    }
    const std::string replacement = glspacct::special_account(files, kWorkFile, kReplacementOfAccount13);
    if (!replacement.empty()) SPECIAL_ACCOUNTS[13] = replacement;
  });
  stmt(kCloseStatement, [&] { files.close(kWorkFile); });
}

// The print positions of the two forms (FORM_CPI of their layouts) and the
// amount of the invoice layout's options.
void Winq::read_form_layouts() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenLayoutsStatement, [&] { open_data_file(files, b, kWorkFile, "SYSPARAM", sysparam::kRecordLength); });
  stmt(kReadLayoutsStatement, [&] {
    const sysparam::FormsSetUp set_up = sysparam::forms_set_up(files, kWorkFile);
    RECEIPT_FORM_CPI = set_up == sysparam::FormsSetUp::kReceiptOnly || set_up == sysparam::FormsSetUp::kBoth;
    INVOICE_FORM_CPI = set_up == sysparam::FormsSetUp::kInvoiceOnly || set_up == sysparam::FormsSetUp::kBoth;
    b.PARAM_AMOUNT = sale_settings::read_param_amount(files, kWorkFile);
  });
}

void Winq::check_tender_file() {
  const bool known_length =
      TENDER_FILE_LENGTH == pscc::kShortLength || TENDER_FILE_LENGTH == pscc::kCurrentLength;
  // The cash bank account is needed too: cash and cheques post to it.
  if (!known_length || block().BANK_ACCOUNTS.empty() || blank(CASH_BANK_ACCOUNT)) refuse(kTendersMessage, "KELD");
}

void Winq::check_form_positions() {
  if (RECEIPT_FORM_CPI == 0 && INVOICE_FORM_CPI == 0) refuse(kFormsMessage, "FARN");
}

void Winq::check_special_accounts() {
  bool set_up = DISTRIBUTION_COUNT != 0;
  for (int k : kRequiredSpecialAccounts)
    if (blank(SPECIAL_ACCOUNTS[static_cast<size_t>(k)])) set_up = false;
  if (!set_up) refuse(kSpecialAccountsMessage, "HABZ");
  SharedBlock& b = block();
  b.FORM_MODE = sale_settings::form_mode(RECEIPT_FORM_CPI != 0, INVOICE_FORM_CPI != 0);
  stmt(kCloseStatement, [&] { machine().files.close(kWorkFile); });
}

// The representatives kept: the first record of each code, deleted ones left
// out, at most a table's worth; sorted by code when there are two or more.
void Winq::read_representatives() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenRepsStatement, [&] { open_data_file(files, b, kWorkFile, "ARSALREP", arsalrep::kRecordLength); });
  int count = 0;
  stmt(kReadRepsStatement, [&] { count = sale_settings::read_representatives(files, kWorkFile, b); });
  if (count == 0) refuse(kRepsMessage, "VOSK");
  stmt(kCloseStatement, [&] { files.close(kWorkFile); });
}

void Winq::read_terms() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenTermsStatement, [&] { open_data_file(files, b, kWorkFile, "ARTERM", arterm::kRecordLength); });
  int count = 0;
  stmt(kReadTermsStatement, [&] { count = sale_settings::read_terms(files, kWorkFile, b); });
  if (count == 0) refuse(kTermsMessage, "VOSK");
  b.TERMS_COUNT = static_cast<int16_t>(count);
  stmt(kCloseStatement, [&] { files.close(kWorkFile); });
}

void Winq::read_types() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenTypesStatement, [&] { open_data_file(files, b, kWorkFile, "ARTYPE", artype::kRecordLength); });
  int count = 0;
  stmt(kReadTypesStatement, [&] { count = sale_settings::read_types(files, kWorkFile, b); });
  if (count == 0) refuse(kTypesMessage, "VOSK");
  b.TYPE_COUNT = static_cast<int16_t>(count);
  stmt(kCloseStatement, [&] { files.close(kWorkFile); });
}

// "CASH  " in the customer index, run A first, then run B; the customer
// record it leads to must carry the code itself.
void Winq::find_cash_customer() {
  dos::FileTable& files = machine().files;
  SharedBlock& b = block();
  stmt(kOpenCustomerIndexStatement, [&] { open_data_file(files, b, kWorkFile, ARINDEX.name, ARINDEX.record_length); });
  stmt(kOpenCustomersStatement, [&] {
    files.close(kCustomerFile);
    open_data_file(files, b, kCustomerFile, "ARCUSTS", arcusts::kRecordLength);
  });
  stmt(kSearchCashCustomerStatement, [&] {
    sale_settings::find_cash_customer(files, kWorkFile, kCustomerFile, b, message(kIncludedMessage));
  });
  stmt(kCloseStatement, [&] {
    for (int file : {kWorkFile, 3, kCustomerFile}) files.close(file);
  });
}

// "NON" in the index of the inventory location the sale draws on; the file
// stays open until the hand-over closes it.
void Winq::check_non_stock_product() {
  dos::FileTable& files = machine().files;
  const SharedBlock& b = block();
  const std::string loc = b.SHARED_INVENTORY_FLAG == "Y" ? std::string(mid_text(b.INVENTORY_OPTIONS, 3, 2))
                                                          : b.DIVISION_CODE;
  bool found = false;
  if (location_names_a_file(loc)) {
    stmt(kOpenProductIndexStatement,
         [&] { open_data_file(files, b, kWorkFile, std::string(INDEX.name) + loc, INDEX.record_length); });
    stmt(kSearchNonStockStatement, [&] {
      const IndexCounts counts = read_index_counts(files, kWorkFile, INDEX);
      found = ProductSearch(files, kWorkFile, counts.run_a, counts.run_b).find(kNonStockKey) != 0;
    });
  }
  if (!found) refuse(kNonStockMessage, "KIVE");
}

// The profit centres of the division: the code and name of each of its
// entries, sorted by code.
void Winq::build_profit_centre_list() {
  const SharedBlock& b = block();
  PROFIT_CENTRES.assign(1, "");
  const std::string division = FNPAD(b.DIVISION_CODE, 2);
  const int count = std::clamp<int>(b.DIVISION_COUNT, 0, kMaxDivisions);
  for (int i = 1; i <= count && static_cast<int>(PROFIT_CENTRES.size()) <= kMostProfitCentres; ++i) {
    const std::string& entry = b.DIVISION_TABLE[static_cast<size_t>(i)];
    if (FNPAD(mid_text(entry, 1, 2), 2) == division) PROFIT_CENTRES.push_back(FNPAD(mid_text(entry, 40, 31), 31));
  }
  SPIHEAPS(1, 2, static_cast<int16_t>(PROFIT_CENTRES.size() - 1), PROFIT_CENTRES);
}

void Winq::build_tender_table() {
  SharedBlock& b = block();
  std::vector<std::string> labels(1);
  const int count = resource().count("DBOT");
  for (int k = 1; k <= count; ++k) labels.push_back(FNFIELD(resource().line("DBOT", k), 1));
  sale_settings::fill_tender_table(b, labels, card_names_);
}

// The empty sale screen: the heading box with its labels and column
// separators, the item grid and the totals box; row 24 left clear.
void Winq::draw_sale_screen() {
  dos::Screen& screen = machine().screen;
  const SharedBlock& b = block();
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  screen.cls();
  int16_t top = 1, lines = 2, width = 78;
  SPBOX(io(), top, lines, width);
  draw_heading_labels();
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  draw_item_grid();
  top = 19, lines = 3, width = 78;
  SPBOX(io(), top, lines, width);
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
}

void Winq::draw_heading_labels() {
  dos::Screen& screen = machine().screen;
  const SharedBlock& b = block();
  auto put = [&](int row, int column, const std::string& text) {
    if (row >= 1 && row <= dos::kScreenRows) print_within_row(screen, row, column, text);
  };
  int x = 1;
  const int count = resource().count("DTOP");
  for (int k = 1; k <= count; ++k) {
    const std::string line = resource().line("DTOP", k);
    // Integers of the layout, as BASIC assigns them: one past 16 bits is an
    // overflow of the resource, not a place on the screen.
    const int width = basic_cint(basic_val(FNFIELD(line, 2)));
    const int row = basic_cint(basic_val(FNFIELD(line, 3)));
    const int column = basic_cint(basic_val(FNFIELD(line, 4)));
    screen.color(b.COLOUR_HIGHLIGHT_FG, b.COLOUR_HIGHLIGHT_BG);
    put(row, column, FNFIELD(line, 1));
    if (x + width >= 79) continue;
    const int c = x + width;
    screen.color(b.COLOUR_FRAME, b.COLOUR_BACKGROUND);
    put(row - 1, c, b.FRAME_CHAR_23);
    put(row, c, b.FRAME_CHAR_20);
    put(row + 1, c, b.FRAME_CHAR_20);
    put(row + 2, c, b.FRAME_CHAR_25);
    x = c;
  }
}

void Winq::draw_item_grid() {
  const int count = resource().count("DMID");
  std::vector<std::string> titles(1);
  std::vector<int16_t> widths(1);
  for (int k = 1; k <= count; ++k) {
    const std::string line = resource().line("DMID", k);
    titles.push_back(FNFIELD(line, 1));
    widths.push_back(basic_cint(basic_val(FNFIELD(line, 2))));
  }
  SPGDBODY(io(), 6, 9, 0, {}, static_cast<int16_t>(count), titles, widths, {});
}

// One profit centre needs no question; a level-1 clerk works on the menu's
// profit centre when the division has it. Otherwise the clerk picks one of
// the list, or leaves for the menu with F10 or Esc.
void Winq::choose_profit_centre() {
  SharedBlock& b = block();
  const int16_t count = static_cast<int16_t>(PROFIT_CENTRES.size() - 1);
  auto in_list = [&](const std::string& code) {
    return std::any_of(PROFIT_CENTRES.begin() + 1, PROFIT_CENTRES.end(),
                       [&](const std::string& entry) { return entry.compare(0, 2, code) == 0; });
  };
  if (count == 1) {
    b.SALE_PROFIT_CENTER = PROFIT_CENTRES[1].substr(0, 2);
    return;
  }
  if (b.USER_LEVEL == "1" && in_list(FNPAD(b.PROFIT_CENTER_CODE, 2))) {
    b.SALE_PROFIT_CENTER = FNPAD(b.PROFIT_CENTER_CODE, 2);
    return;
  }
  dos::Screen& screen = machine().screen;
  float position = 0.5f;
  for (;;) {
    screen.locate(24, 2);
    screen.print(message(kProfitCentreMessage));
    // The name a round browsed to stands beside the code until the field
    // shows another: asked again with the menu's code, the clerk must not
    // read the name of the centre browsed to beside it.
    screen.locate(24, kProfitCentreNameColumn);
    screen.print(std::string(80 - kProfitCentreNameColumn, ' '));
    int16_t found = 0;
    std::string key;
    std::string value = b.PROFIT_CENTER_CODE;
    SPISCROL(io(), PROFIT_CENTRES, count, 24, kProfitCentreNameColumn, 24, 42, 2, 2, -1, 0, -1, found, position, key,
             value);
    if (key == b.KEY_F10 || key == "\x1b") orderly_exit({message(kReturningMessage), program_name("MENU")});
    if (key.empty() && in_list(FNPAD(value, 2))) {
      b.SALE_PROFIT_CENTER = FNPAD(value, 2);
      screen.locate(24, 1);
      screen.print(std::string(79, ' '));
      return;
    }
  }
}

// The rates and profit-centre flag of the division's entry for the sale's
// profit centre.
void Winq::take_sale_tax_rates() { sale_settings::take_sale_tax_rates(block()); }

// The missing piece named on row 24 until the space bar, then the set-up
// program that provides it, which comes back here through CALLER_NAME.
void Winq::refuse(int message_no, const char* program_code) {
  SPSPACE(io(), message(message_no), 24, block().COLOUR_MESSAGE);
  machine().screen.show_cursor(true);
  SPCLOSE(machine().files, block());
  chain(program_name(program_code));
}

}  // namespace orv
