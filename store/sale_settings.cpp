/*
 * Fills the shared block's sale lists and settings from the data files. Small functions turn a
 * record into a block value, the readers apply them to a file the caller has open, and
 * read_sale_settings() runs the readers in sequence. The sequence matters: defaults go in before
 * the tender file is read, the store division is settled before tax rates are looked up, and the
 * card names from the tender file are carried to the end for the payment labels. The block's
 * tables are filled from element 1, so vectors counted from 0 shift by one on the way in.
 */
#include "store/sale_settings.h"

#include <algorithm>

#include "platform/file_table.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/heap_sort.h"
#include "shared/block/shared_block.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/inventory.h"
#include "store/ledger_files.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "store/terms_and_types.h"

namespace orv::sale_settings {

namespace {

constexpr int16_t kDefaultDrawerSpeed = 9600;
constexpr int16_t kHighestDrawerSpeed = 20000;
constexpr int kLastNumberedCardRecord = 8;
// The pole display's ports: 1-4 COM1:-COM4:, 5-8 LPT1:-LPT4:, 0 none.
constexpr int kHighestPolePort = 8;

constexpr const char* kCashCustomerKey = "CASH  ";
constexpr const char* kNoTaxStatus = "E       ";

// The files read_sale_settings() opens: one at a time as the work file, the
// customer master beside its index.
constexpr int kWorkFile = 2;
constexpr int kCustomerFile = 4;

// One search of one run of an open two-run index: the pointer of a live
// entry of the key, 0 when the run holds none.
struct IndexSearch {
  bool found = false;
  int16_t pointer = 0;
};
// Runs SPEBINRY on local copies of the arguments, so nothing it may write to them reaches the
// caller. The sign of file_no picks the run: find_cash_customer() passes it negative for run A and
// positive for run B, each with that run's own count.
IndexSearch search_run(dos::FileTable& files, int file_no, int16_t key_len, int16_t data_len, int16_t count,
                       const std::string& key) {
  int16_t k = key_len, d = data_len, n = count, f = static_cast<int16_t>(file_no);
  std::string search_key = key;
  int16_t found = 0, position = 0, pointer = 0;
  SPEBINRY(files, k, d, n, f, search_key, found, position, pointer);
  return {found != 0, pointer};
}

// A DIVISION_TABLE entry as the 73-byte division record it is.
dos::Record division_record(const std::string& entry) {
  dos::Record r(sysparam::kRecordLength);
  r.assign(FNPAD(entry, sysparam::kRecordLength));
  return r;
}

// The two bytes of a number as a record stores it, low byte first: 1200 is 4 * 256 + 176, so the
// bytes are B0 04.
std::string int16_image(int16_t value) {
  dos::Record r(2);
  r.set_i16(1, value);
  return r.bytes();
}

std::string drawer_port_part(int16_t port) {
  if (port < 5) return "COM" + std::to_string(port) + ":";
  if (port <= 8) return "LPT" + std::to_string(port - 4) + ":";
  if (port == 10) return "@UPCDOpen(CASHDWR,2,0)";
  return "@UPCDOpen(CASHDWR,1,0)";
}

}  // namespace

std::string drawer_setup(const dos::Record& settings) {
  using namespace pscc;
  if (DRAWER_ACTIVE.get(settings) != "Y") return "";
  int16_t speed = DRAWER_BAUD.get(settings);
  if (speed < 1 || speed > kHighestDrawerSpeed) speed = kDefaultDrawerSpeed;
  // Fields of 2 + 2 + 2 + 2 + 2 + 1 bytes make up the 11 behind the port part. The characters and
  // pulses are copied as stored bytes, and a blank cash-only flag counts as Y.
  return drawer_port_part(DRAWER_PORT.get(settings)) + settings.text(DRAWER_CHAR1.pos, 2) +
         settings.text(DRAWER_PULSES.pos, 2) + int16_image(speed) + settings.text(DRAWER_CHAR2.pos, 2) +
         settings.text(DRAWER_CHAR3.pos, 2) + (DRAWER_CASH_ONLY.get(settings) == "N" ? "N" : "Y");
}

int16_t pole_port_no(const dos::Record& settings) {
  const double port = basic_val(pscc::POLE_PORT.get(settings));
  // The range is checked on the double, so a number too large for int16_t is turned into 0 before
  // any cast.
  return port >= 0 && port <= kHighestPolePort ? static_cast<int16_t>(port) : 0;
}

std::string pole_setup(const dos::Record& settings) {
  return pscc::POLE_MODEL.get(settings) + std::to_string(pscc::pole_width(settings));
}

int16_t multistore_mode(const dos::Record& settings) {
  if (pscc::POLLING_ACTIVE.get(settings) != "Y") return 1;
  return pscc::HEAD_OFFICE.get(settings) == "Y" ? 3 : 2;
}

std::string bank_accounts(const dos::Record& settings, const std::string& cash_bank_account) {
  const std::string cash = FNPAD(cash_bank_account, 6);
  const std::string canadian = pscc::CDN_BANK_ACCOUNT.get(settings);
  return cash + (canadian == std::string(6, ' ') ? cash : canadian) + pscc::CHANGE_IN_US.get(settings);
}

std::string card_table_entry(int record, const dos::Record& card) {
  // Record 2 gives 1, record 8 gives 7 and record 9 gives 0. With the two leading characters the
  // 80-byte record becomes an 82-character entry.
  const char digit = record <= kLastNumberedCardRecord ? static_cast<char>('0' + record - 1) : '0';
  return std::string("0") + digit + card.text(1, pscc::kRecordLength);
}

std::string card_label(const dos::Record& card) { return rtrim_text(card.view(pscc::CARD_NAME.pos, 24)); }

std::vector<std::string> tender_labels(const std::vector<std::string>& labels,
                                       const std::vector<std::string>& card_names) {
  // Element 0 stays unused, so the loop's limit on size() allows kMaxTenders real entries after
  // it.
  std::vector<std::string> out(1);
  for (size_t k = 1; k < labels.size() && out.size() <= kMaxTenders; ++k) {
    const std::string& label = labels[k];
    // Exactly CC1 to CC5 count as placeholders; a label such as CC6 or CC10 is kept as ordinary
    // text.
    const bool placeholder = label.size() == 3 && label.starts_with("CC") && label[2] >= '1' && label[2] <= '5';
    if (!placeholder) {
      out.push_back(label);
      continue;
    }
    const size_t card = static_cast<size_t>(label[2] - '1');
    // A placeholder without a card takes no slot and later labels move up: Cash, CC1, CC2, Coupon
    // with the single card VISA gives Cash, VISA, Coupon.
    if (card < card_names.size()) out.push_back(card_names[card]);
  }
  return out;
}

std::string numbered_entry(int i, const std::string& description) {
  return FNPAD(std::to_string(i), 2) + FNPAD(description, 12);
}

int16_t form_mode(bool receipt_set_up, bool invoice_set_up) {
  if (!invoice_set_up) return 1;
  return receipt_set_up ? 3 : 2;
}

// Has to run before read_tender_file(), which returns without touching the block when the file is
// empty; these values then stand.
void set_long_part_defaults(SharedBlock& b) {
  b.BANK_ACCOUNTS = "";
  b.CARD_COUNT = 0;
  b.GL_POST = "Y";
  b.POST_LINKED = "Y";
  b.DRAWER_SETUP = "";
  b.PARAM_AMOUNT = 0;
  b.POLE_SETUP = "000";
}

TenderFileSettings read_tender_file(dos::FileTable& files, int file_no, SharedBlock& b) {
  TenderFileSettings out;
  const int64_t length = files.lof(file_no);
  if (length == 0) return out;
  out.length = length;
  const dos::Record settings = pscc::read_settings(files, file_no);
  b.GL_POST = pscc::gl_realtime(settings) ? "Y" : "N";
  b.POST_LINKED = pscc::POST_LINKED_FLAG.get(settings) == "N" ? "N" : "Y";
  b.CARD_AUTH = pscc::AUTO_CARD_AUTH.get(settings);
  b.POLE_SETUP = pole_setup(settings);
  b.POLE_PORT_NO = pole_port_no(settings);
  b.MULTISTORE_MODE = multistore_mode(settings);
  // In the other modes the division stays two blanks, which take_store_division() ignores.
  if (b.MULTISTORE_MODE == 2) out.store_division = pscc::STORE_DIVISION.get(settings);
  b.DRAWER_SETUP = drawer_setup(settings);
  b.CARD_COUNT = 0;
  for (const pscc::Tender& t : pscc::list_tenders(files, file_no, pscc::MerchantTest::kFirstTwo)) {
    // The cut applies to the table and the names together, so card_names[n] names the card in
    // CARD_TABLE[n + 1].
    if (b.CARD_COUNT >= kMaxCards) break;
    b.CARD_TABLE[static_cast<size_t>(++b.CARD_COUNT)] = card_table_entry(t.record, t.card);
    out.card_names.push_back(card_label(t.card));
  }
  // A shorter file has no such record; BANK_ACCOUNTS then keeps what it held and the returned
  // account is empty.
  if (pscc::record_count(length) >= pscc::kCashChecksRecord) {
    out.cash_bank_account = pscc::cash_bank_account(files, file_no);
    b.BANK_ACCOUNTS = bank_accounts(settings, out.cash_bank_account);
  }
  return out;
}

void take_store_division(SharedBlock& b, const std::string& store_division) {
  // The division names the store's inventory files too: one that could not
  // name a file is not taken.
  if (store_division == "  " || !location_names_a_file(store_division)) return;
  b.DIVISION_CODE = store_division;
  // Clamping keeps the loop inside the table when the stored count is negative or too large.
  const int count = std::clamp<int>(b.DIVISION_COUNT, 0, kMaxDivisions);
  for (int i = 1; i <= count; ++i) {
    const std::string& entry = b.DIVISION_TABLE[static_cast<size_t>(i)];
    // An entry has its code in characters 1-2 and its name from character 3. The code is taken
    // over before this search, so without a match DIVISION_NAME stays as it was.
    if (FNPAD(mid_text(entry, 1, 2), 2) != store_division) continue;
    b.DIVISION_NAME = rtrim_text(mid_text(entry, 3, 29));
    return;
  }
}

double read_param_amount(dos::FileTable& files, int file_no) {
  dos::Record options = blank_record(sysparam::kInvoiceOptions);
  const int options_record = sysparam::kFirstLayoutRecord + sysparam::kInvoiceLayoutBase + 8;
  return read_held_record(files, file_no, options_record, options)
             ? FNROUND(sysparam::AUTO_PRINT_AMOUNT.get(options), 2)
             : 0;
}

int read_representatives(dos::FileTable& files, int file_no, SharedBlock& b) {
  const std::vector<std::string> reps = arsalrep::rep_pick_entries(arsalrep::read_reps(files, file_no));
  // The cut comes before the sort, so with too many representatives the order of reps decides
  // which ones stay.
  const int count = std::min<int>(static_cast<int>(reps.size()), kMaxReps);
  if (count == 0) return 0;
  b.REP_COUNT = static_cast<int16_t>(count);
  for (int i = 1; i <= count; ++i) b.REP_TABLE[static_cast<size_t>(i)] = reps[static_cast<size_t>(i - 1)];
  if (count == 1) {
    b.DEFAULT_REP = b.REP_TABLE[1];
  } else {
    SPIHEAPS(1, 3, b.REP_COUNT, b.REP_TABLE);
    b.DEFAULT_REP = std::string(10, ' ');
  }
  return count;
}

int read_terms(dos::FileTable& files, int file_no, SharedBlock& b) {
  // The limit kMaxTerms keeps i within the tables. Record 1 holds the count, so entry 1 comes from
  // record 2; elements past the count keep their old values, which is why the caller must store
  // the returned count.
  const int count = read_record_count(files, file_no, arterm::TERMS_RECORD_COUNT, 2, kMaxTerms);
  for (int i = 1; i <= count; ++i) {
    dos::Record term;
    files.get(file_no, i + 1, term);
    b.TERMS_TABLE[static_cast<size_t>(i)] = numbered_entry(i, arterm::TERMS_DESCRIPTION.get(term));
    b.TERMS_VALUE_1[static_cast<size_t>(i)] = arterm::TERMS_VALUE_1.get(term);
    b.TERMS_VALUE_2[static_cast<size_t>(i)] = arterm::TERMS_VALUE_2.get(term);
  }
  return count;
}

int read_types(dos::FileTable& files, int file_no, SharedBlock& b) {
  const int count = read_record_count(files, file_no, artype::TYPE_RECORD_COUNT, 2, kMaxTypes);
  for (int i = 1; i <= count; ++i) {
    dos::Record type;
    files.get(file_no, i + 1, type);
    b.TYPE_TABLE[static_cast<size_t>(i)] = numbered_entry(i, artype::TYPE_DESCRIPTION.get(type));
  }
  return count;
}

// Needed before find_cash_customer(), which sets the tax statuses only on a match.
void reset_cash_customer(SharedBlock& b) {
  b.CASH_CUSTOMER_RECORD = 0;
  b.CITY_TAX_STATUS = kNoTaxStatus;
  b.STATE_TAX_STATUS = kNoTaxStatus;
}

void find_cash_customer(dos::FileTable& files, int index_file, int customer_file, SharedBlock& b,
                        const std::string& included_text) {
  b.CASH_CUSTOMER_RECORD = 0;
  // Read ahead of the index test, so the number is set even when the index is empty.
  b.STORE_GST_NUMBER = arcusts::store_gst_number(files, customer_file);
  // Leaves AR_INDEX_COUNT and CUSTOMER_RECORD as they were.
  if (files.lof(index_file) == 0) return;
  const IndexCounts counts = read_index_counts(files, index_file, ARINDEX);
  b.AR_INDEX_COUNT = counts.run_b;
  IndexSearch search = search_run(files, -index_file, 6, 0, counts.run_a, kCashCustomerKey);
  if (!search.found) search = search_run(files, index_file, 6, 0, b.AR_INDEX_COUNT, kCashCustomerKey);
  b.CUSTOMER_RECORD = search.pointer;
  dos::Record customer;
  // The tests run left to right: the pointer is used after a hit, and the code is compared after
  // the record was read. An index entry leading to another customer's record therefore sets no
  // cash customer.
  if (search.found && read_held_record(files, customer_file, search.pointer, customer) &&
      arcusts::CUSTOMER_CODE.get(customer) == kCashCustomerKey) {
    b.CASH_CUSTOMER_RECORD = search.pointer;
    const std::string city = arcusts::CUST_CITY_TAX_STATUS.get(customer);
    b.CITY_TAX_STATUS = rtrim_text(city) == "I" ? included_text : city;
    b.STATE_TAX_STATUS = arcusts::CUST_STATE_TAX_STATUS.get(customer);
  }
}

void fill_tender_table(SharedBlock& b, const std::vector<std::string>& payment_labels,
                       const std::vector<std::string>& card_names) {
  const std::vector<std::string> tenders = tender_labels(payment_labels, card_names);
  b.TENDER_COUNT = static_cast<int16_t>(tenders.size() - 1);
  for (size_t k = 1; k < tenders.size(); ++k) b.TENDER_TABLE[k] = tenders[k];
}

void take_sale_tax_rates(SharedBlock& b) {
  const std::string division = FNPAD(b.DIVISION_CODE, 2);
  const int count = std::clamp<int>(b.DIVISION_COUNT, 0, kMaxDivisions);
  for (int i = 1; i <= count; ++i) {
    const dos::Record entry = division_record(b.DIVISION_TABLE[static_cast<size_t>(i)]);
    // The division code was padded above, but SALE_PROFIT_CENTER is compared as it stands, so the
    // caller must have padded it to 2 characters. The first entry matching both codes wins.
    if (sysparam::DIV_CODE.get(entry) != division || sysparam::DIV_PROFIT_CENTER.get(entry) != b.SALE_PROFIT_CENTER)
      continue;
    b.SALE_TAX_RATE_A = sysparam::DIV_TAX_RATE_A.get(entry);
    b.SALE_TAX_RATE_B = sysparam::DIV_TAX_RATE_B.get(entry);
    b.SALE_CENTER_FLAG = sysparam::PROFIT_CENTER_FLAG.get(entry);
    return;
  }
}

void read_sale_settings(dos::FileTable& files, SharedBlock& b, const std::vector<std::string>& payment_labels,
                        const std::string& included_text) {
  // Each file is opened afresh, so that a read refused by another station's
  // lock can be made again from the start.
  for (int file : {kWorkFile, kCustomerFile}) files.close(file);
  set_long_part_defaults(b);
  open_data_file(files, b, kWorkFile, "PSCC", pscc::kRecordLength);
  const TenderFileSettings tenders = read_tender_file(files, kWorkFile, b);
  files.close(kWorkFile);
  take_store_division(b, tenders.store_division);

  open_data_file(files, b, kWorkFile, "SYSPARAM", sysparam::kRecordLength);
  const sysparam::FormsSetUp forms = sysparam::forms_set_up(files, kWorkFile);
  b.FORM_MODE = form_mode(forms == sysparam::FormsSetUp::kReceiptOnly || forms == sysparam::FormsSetUp::kBoth,
                          forms == sysparam::FormsSetUp::kInvoiceOnly || forms == sysparam::FormsSetUp::kBoth);
  b.PARAM_AMOUNT = read_param_amount(files, kWorkFile);
  files.close(kWorkFile);

  open_data_file(files, b, kWorkFile, "ARSALREP", arsalrep::kRecordLength);
  read_representatives(files, kWorkFile, b);
  files.close(kWorkFile);

  // Done whatever the interface flag says, so that without receivables no earlier cash customer is
  // carried into the sale.
  reset_cash_customer(b);
  if (b.AR_INTERFACE_FLAG == "Y") {
    open_data_file(files, b, kWorkFile, "ARTERM", arterm::kRecordLength);
    b.TERMS_COUNT = static_cast<int16_t>(read_terms(files, kWorkFile, b));
    files.close(kWorkFile);
    open_data_file(files, b, kWorkFile, "ARTYPE", artype::kRecordLength);
    b.TYPE_COUNT = static_cast<int16_t>(read_types(files, kWorkFile, b));
    files.close(kWorkFile);
    open_data_file(files, b, kWorkFile, ARINDEX.name, ARINDEX.record_length);
    open_data_file(files, b, kCustomerFile, "ARCUSTS", arcusts::kRecordLength);
    find_cash_customer(files, kWorkFile, kCustomerFile, b, included_text);
    for (int file : {kWorkFile, kCustomerFile}) files.close(file);
  }

  fill_tender_table(b, payment_labels, tenders.card_names);
  // Must precede take_sale_tax_rates(), which matches on this padded code: A becomes A and a
  // blank.
  b.SALE_PROFIT_CENTER = FNPAD(b.PROFIT_CENTER_CODE, 2);
  take_sale_tax_rates(b);
  // Real-time posting overrides the stored linked flag: GL_POST Y with POST_LINKED N ends as Y.
  if (b.GL_POST == "Y") b.POST_LINKED = "Y";
}

}  // namespace orv::sale_settings
