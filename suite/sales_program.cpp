#include "suite/sales_program.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "reprint/sale_drawer.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/index/data_files.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv {

namespace {

constexpr int kBodyFile = 2;
constexpr int kTenderFile = 3;
constexpr int kOpenBodyStatement = 100;
constexpr int kReadBodyStatement = 110;
constexpr int kReadSettingsStatement = 120;
constexpr std::string_view kTypeLetters = "SRLDPCGX";
constexpr std::string_view kAlternateLetters = "RLPC";
// What pick_sale() answers for F3, the invoice look-up.
constexpr int kLookUpPicked = -2;

}  // namespace

FrameTable lurf_frame() { return {"LURF", BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS"}}; }

void SalesProgram::job() {
  bool list_changed = false;
  for (;;) {
    draw_screen(message(1), message(2));
    take_back_sale();
    if (list_changed) show(23, 3, message(27));
    list_changed = false;
    read_unposted_sales();
    if (sales_.empty()) {
      tell(message(4));
      break;
    }
    const int picked = pick_sale();
    if (picked == kLookUpPicked) {
      look_up_invoice();
    } else if (picked < 0) {
      break;
    } else if (still_listed(sales_[static_cast<size_t>(picked)])) {
      hand_on(sales_[static_cast<size_t>(picked)]);
    } else {
      list_changed = true;  // the list again, as the file holds it now
      continue;
    }
    block().TRANSACTION_RECORD = 0;  // not installed: the list again
  }
  block().TRANSACTION_RECORD = 0;
  orderly_exit({message(7) + message(8), program_name("MENU")});
}

void SalesProgram::take_back_sale() {
  SharedBlock& b = block();
  if (b.TRANSACTION_RECORD <= 0) return;
  std::string invoice;
  bool posted = false;
  stmt(kReadBodyStatement, [&] {
    // A read refused by another station's lock comes back here: the file
    // is opened afresh.
    machine().files.close(kBodyFile);
    open_data_file(machine().files, b, kBodyFile, "PSBDY", kTransactionRecordLength);
    dos::Record header;
    if (read_held_record(machine().files, kBodyFile, b.TRANSACTION_RECORD, header)) {
      invoice = trim_text(psbdy::HDR_INVOICE_NO.get(header));
      posted = psbdy::HDR_POSTED.get(header) == "Y";
    }
    machine().files.close(kBodyFile);
  });
  b.TRANSACTION_RECORD = 0;
  // Posting marks the sale posted before it hands it on to printing (or
  // straight back here when nothing is printed).
  show(23, 3, message(5) + invoice + message(posted ? 24 : 6));
}

void SalesProgram::read_unposted_sales() {
  using namespace psbdy;
  sales_.clear();
  dos::FileTable& files = machine().files;
  if (!stmt(kOpenBodyStatement, [&] {
        open_data_file(files, block(), kBodyFile, "PSBDY", kTransactionRecordLength);
      }))
    return;
  std::unique_ptr<TransactionWalk> walk;
  stmt(kReadBodyStatement, [&] { walk = std::make_unique<TransactionWalk>(files, kBodyFile); });
  TransactionExtent place;
  dos::Record header, item;
  bool more = walk != nullptr;
  while (more) {
    if (!stmt(kReadBodyStatement, [&] { more = walk->next(place, header); })) break;
    if (!more || HDR_POSTED.get(header) == "Y") continue;
    UnpostedSale sale{place.header_record, HDR_INVOICE_NO.get(header), HDR_DATE.get(header),
                      HDR_TRANS_TYPE.get(header), HDR_CUSTOMER.get(header), HDR_ALTERNATE.get(header)};
    if (sale.type == std::string(1, TRANSACTION_TYPE::EXPENSE)) sale.customer = "";
    for (int k = 0; k < place.item_count; ++k) {
      stmt(kReadBodyStatement, [&] { files.get(kBodyFile, place.first_item() + k, item); });
      sale.total += ITEM_QTY.get(item) * ITEM_PRICE.get(item) * (1 - ITEM_DISC_PCT.get(item) / 100.0);
    }
    sale.total = FNROUND(sale.total, 2);
    sales_.push_back(std::move(sale));
  }
  files.close(kBodyFile);
}

bool SalesProgram::still_listed(const UnpostedSale& sale) {
  using namespace psbdy;
  bool listed = false;
  stmt(kReadBodyStatement, [&] {
    machine().files.close(kBodyFile);
    open_data_file(machine().files, block(), kBodyFile, "PSBDY", kTransactionRecordLength);
    dos::Record header;
    listed = read_held_record(machine().files, kBodyFile, sale.header_record, header) &&
             RECORD_KIND.get(header) == "H" && HDR_INVOICE_NO.get(header) == sale.invoice &&
             HDR_DATE.get(header) == sale.date && HDR_POSTED.get(header) != "Y";
    machine().files.close(kBodyFile);
  });
  return listed;
}

std::string SalesProgram::type_word(const std::string& type, const std::string& alternate) const {
  const size_t k = type.empty() ? std::string_view::npos : kTypeLetters.find(type[0]);
  if (k == std::string_view::npos) return type;
  const size_t alt = kAlternateLetters.find(type[0]);
  if (alternate == "Y" && alt != std::string_view::npos) return message(19 + static_cast<int>(alt));
  return message(11 + static_cast<int>(k));
}

std::string SalesProgram::list_line(const UnpostedSale& sale) {
  std::string line = " " + FNPAD(sale.invoice, 8) + FNPAD(FNDATFMT(block(), sale.date), 10) +
                     FNPAD(type_word(sale.type, sale.alternate), 20) + FNPAD(sale.customer, 8);
  // A total that is no number (a damaged price or quantity) is named as
  // such: the list stays, and posting or printing the sale says which
  // record is damaged.
  line += std::isfinite(sale.total) ? print_using("##,###,###.##", {sale.total}) : FNRJUST(message(26), 13);
  return FNPAD(line, 76);
}

int SalesProgram::pick_sale() {
  const SharedBlock& b = block();
  dos::Screen& screen = machine().screen;
  show(kFirstBodyRow, 3, FNPAD(message(3), 76));
  const int count = static_cast<int>(sales_.size());
  int lit = 0, top = 0;
  for (;;) {
    top = std::clamp(top, std::max(0, lit - kListRows + 1), lit);
    for (int row = 0; row < kListRows; ++row) {
      const int k = top + row;
      const std::string text = k < count ? list_line(sales_[static_cast<size_t>(k)]) : std::string(76, ' ');
      if (k == lit) screen.color(b.COLOUR_HIGHLIGHT_FG, b.COLOUR_HIGHLIGHT_BG);
      else screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
      screen.locate(kFirstBodyRow + 1 + row, 3);
      screen.print(text);
    }
    screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
    const std::string key = machine().keys.read_key();
    if (key == dos::keys::kEsc || key == b.KEY_F10) return -1;
    if (key == b.KEY_F3) return kLookUpPicked;
    if (key == dos::keys::kEnter) return lit;
    if (key == b.KEY_DOWN) lit = std::min(lit + 1, count - 1);
    if (key == b.KEY_UP) lit = std::max(lit - 1, 0);
    if (key == b.KEY_PGDN) lit = std::min(lit + kListRows, count - 1), top += kListRows;
    if (key == b.KEY_PGUP) lit = std::max(lit - kListRows, 0), top -= kListRows;
    if (key == b.KEY_HOME) lit = 0;
    if (key == b.KEY_END) lit = count - 1;
  }
}

// The invoice look-up of the printing program: started with no transaction
// and without this program's name (printing sends a start by the sales
// program without a transaction straight back), it finds and prints a past
// invoice and comes back here. After a sale that name is this program's own:
// the front end's, where the sale cycle began, stands in its place.
void SalesProgram::look_up_invoice() {
  SharedBlock& b = block();
  b.TRANSACTION_RECORD = 0;
  if (b.CALLER_NAME == own_name()) b.CALLER_NAME = program_name("WINQ");
  start_program({message(25) + message(8), program_name("TOVY"), true}, message(23));
}

bool SalesProgram::realtime_posting() {
  bool realtime = false;
  stmt(kReadSettingsStatement, [&] {
    machine().files.close(kTenderFile);
    open_data_file(machine().files, block(), kTenderFile, "PSCC", pscc::kRecordLength);
    realtime = pscc::gl_realtime(pscc::read_settings(machine().files, kTenderFile));
    machine().files.close(kTenderFile);
  });
  return realtime;
}

void SalesProgram::hand_on(const UnpostedSale& sale) {
  SharedBlock& b = block();
  b.TRANSACTION_RECORD = sale.header_record;
  b.FORM_OFFSET = b.FORM_MODE == 2 ? 20 : 0;
  b.ALTERNATE_FLAG = sale.alternate == "Y" ? "Y" : "N";
  b.CASH_CUSTOMER_ADDRESS_3 = std::string(30, ' ');
  b.CASH_CUSTOMER_ZIP = std::string(14, ' ');
  // A finished sale opens the drawer the front end set up, if any.
  if (!b.DRAWER_SETUP.empty()) {
    int16_t unused = 0;
    SPLURF10(machine(), io(), statements(), unused);
  }
  if (realtime_posting()) {
    start_program({message(9) + message(8), program_name("JEBA")}, message(23));
  } else {
    start_program({message(10) + message(8), program_name("TOVY")}, message(23));
  }
}

}  // namespace orv
