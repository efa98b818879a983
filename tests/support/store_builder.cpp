/*
 * Collects a store's records in memory and turns them into the data files the programs read.
 * Adding methods append a record with its default field values and return a reference to it; the
 * lists that grow are deques, so that reference stays usable while more records are added. Record
 * counts, index files and the links between transaction headers and cash-customer details are not
 * kept up on the way: write() works them out from the lists as they stand at that moment. Changes
 * made through a returned reference therefore count up to the call of write(), which alters
 * nothing in the builder.
 */
#include "tests/support/store_builder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/file_table.h"
#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/product_lines.h"
#include "store/system_layouts.h"
#include "store/terms_and_types.h"
#include "store/transaction_layouts.h"
#include "tests/support/station.h"

namespace orv::test {

namespace {

// The file numbers write() uses, one per file.
enum : int {
  // The numbers run on from 200, so the last, kInsa, is 220. INVENT, INDEX, ARSALE and INSA can be
  // several files sharing one number, which works because each is closed before the next is
  // opened.
  kPscc = 200, kSysparam, kSyspaswd, kGlaccts, kGlindex, kGlspacct, kArcusts, kArindex,
  kInvent, kIndex, kArsalrep, kPsbdy, kPshdr, kInserial, kInprline, kArterm, kArtype, kGlbudget, kArbket,
  kArsale, kInsa
};

// The record length given here fixes where every numbered record lies, so it has to be the length
// of the layout that built the records.
void open(dos::FileTable& files, int number, const std::string& name, int length) {
  files.open(number, name + ".RND", dos::FileMode::kRandom, length);
}

// Writes records from file record `first` on, in order.
template <typename Records>
void put_all(dos::FileTable& files, int number, int64_t first, const Records& records) {
  // An empty list writes nothing, so callers need no check of their own before calling.
  for (const dos::Record& r : records) files.put(number, first++, r);
}

// Builds record 1 of the files that start with a count. The count is stored as a 16-bit integer,
// so n has to stay at or below 32767.
dos::Record count_record(int length, const Int16Field& count, size_t n) {
  dos::Record r = blank_record(length);
  count.set(r, static_cast<int16_t>(n));
  return r;
}

// An index: run A sorted from record 202, run B by the addition rule.
struct IndexEntry {
  // The key text as it is to be sorted and stored; the pointer is the record number in the master
  // file, or whatever a loose entry was given.
  std::string key;
  int16_t pointer;
  IndexRun run;
};

// Writes the header first, then run A in one go, and last the run B entries one by one through
// add_index_entry, which works on the file itself and so needs the header and run A in place. The
// file must already be open under number with the record length of kind.
void write_index(dos::FileTable& files, int number, const IndexKind& kind,
                 std::vector<IndexEntry> entries) {
  // The sort is stable, so entries with equal keys keep the order in which they were added. It
  // covers both runs, which means run B entries are also added in key order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  std::vector<dos::Record> run_a;
  for (const IndexEntry& e : entries) {
    if (e.run != IndexRun::kA) continue;
    dos::Record r = blank_record(kind.record_length);
    // Record positions count from 1: the key fills 1 to key_len, and the data part, when the kind
    // has one, begins right after it at key_len + 1.
    r.set_text(1, kind.key_len, e.key);
    if (kind.data_len > 0) r.set_text(kind.key_len + 1, kind.data_len, "");
    r.set_i16(kind.pointer_pos(), e.pointer);
    run_a.push_back(std::move(r));
  }
  dos::Record header = blank_record(kind.record_length);
  // A one-run index keeps its only count in RUN_B_COUNT, so 10 entries store 10 there. A two-run
  // index starts with run B at 0, since run B entries are added further down, and has run A's size
  // in RUN_A_COUNT.
  RUN_B_COUNT.set(header, static_cast<int16_t>(kind.two_runs ? 0 : run_a.size()));
  if (kind.two_runs) RUN_A_COUNT.set(header, static_cast<int16_t>(run_a.size()));
  files.put(number, 1, header);
  // Run B's place stays empty (blank records) below run A.
  if (kind.two_runs && !run_a.empty())
    for (int k = 1; k <= kRunBCapacity; ++k) files.put(number, 1 + k, blank_record(kind.record_length));
  // Run A of a two-run index starts past the room reserved for run B; a one-run index has no such
  // room and starts directly after the header, at record 2.
  put_all(files, number, kind.two_runs ? RUN_A_BASE + 1 : 2, run_a);
  // Run A entries are already on file, so this pass takes just the others. Their data part is
  // empty, like that of run A.
  for (const IndexEntry& e : entries)
    if (e.run == IndexRun::kB) add_index_entry(files, number, kind, e.key, "", e.pointer);
}

}  // namespace

// Number fields are set to 0 or 1 explicitly because the record starts as blanks, and blank bytes
// do not read as zero: two spaces taken as a 16-bit integer give 8224.
dos::Record& Transaction::item(std::string_view product, std::string_view description, float qty,
                               double price) {
  using namespace psbdy;
  dos::Record& r = items.emplace_back(blank_record(kItem));
  RECORD_KIND.set(r, "B");
  ITEM_PRODUCT.set(r, product);
  ITEM_DESCRIPTION.set(r, description);
  ITEM_QTY.set(r, qty);
  ITEM_PRICE.set(r, price);
  ITEM_DISC_PCT.set(r, 0);
  ITEM_UNIT_COST.set(r, 0);
  ITEM_UOM.set(r, "EA");
  ITEM_INVENT_REC.set(r, 0);
  ITEM_MULTIPLIER.set(r, 1);
  ITEM_SHOW_MULTIPLIER.set(r, "N");
  return r;
}

// Starts from item() and overrides its zero cost and zero INVENT record. A price of 10.00 gives a
// unit cost of 5.00. The description is the fixed text "Line" until the caller changes it.
dos::Record& Transaction::stocked_item(std::string_view product, float qty, double price,
                                       std::string_view product_line, int16_t invent_record) {
  using namespace psbdy;
  dos::Record& r = item(product, "Line", qty, price);
  ITEM_PRODUCT_LINE.set(r, product_line);
  ITEM_STATE_TAX_FLAG.set(r, "E");
  ITEM_UNIT_COST.set(r, price / 2);
  ITEM_INVENT_REC.set(r, invent_record);
  return r;
}

// Payments are kept apart from items, and on file they follow all items of the transaction,
// whatever the order of the calls.
dos::Record& Transaction::payment(int tender_code, double amount) {
  using namespace psbdy;
  dos::Record& r = payments.emplace_back(blank_record(kPayment));
  set_pay_tender(r, tender_code);
  PAY_AMOUNT.set(r, amount);
  PAY_DISC_PCT.set(r, 0);
  PAY_CHANGE.set(r, 0);
  return r;
}

// A second call replaces the earlier details, and the reference the first call returned is then no
// longer valid.
dos::Record& Transaction::details(std::string_view name) {
  cash_customer = std::make_unique<dos::Record>(blank_record(pshdr::kDetail));
  // The invoice number is copied from the header now, so a later change of the header's number
  // does not reach the details.
  pshdr::PSHDR_INVOICE_NO.set(*cash_customer, psbdy::HDR_INVOICE_NO.get(header));
  pshdr::PSHDR_NAME.set(*cash_customer, name);
  return *cash_customer;
}

// The special accounts are created in full here and not appended, so special accounts that a test
// leaves alone are still written, as blank records.
StoreBuilder::StoreBuilder()
    : settings_(pscc::default_settings()),
      special_accounts_(glspacct::kSpecialAccountCount, blank_record(glspacct::kSpecialAccount)),
      customer_header_(blank_record(arcusts::kHeader)) {
  // The loop starts at record 1 to keep index = record - 1 for the whole list. That first element
  // only holds the place: write_system() puts settings_ in record 1 and takes the tender rows from
  // the second element on.
  for (int record = 1; record <= pscc::kRecordCount; ++record)
    tender_rows_.push_back(record == pscc::kCashChecksRecord ? pscc::new_cash_checks_record()
                                                             : blank_record(pscc::kCard));
}

StoreBuilder::~StoreBuilder() = default;

// A row number of the set-up list is not a record number; record_of_row() converts it, and 1 is
// taken off for the index. The list has its full size from the constructor on, so the returned
// reference stays valid.
dos::Record& StoreBuilder::tender(int row, std::string_view name, std::string_view merchant_no,
                                  std::string_view gl_account) {
  dos::Record& r = tender_rows_[static_cast<size_t>(pscc::record_of_row(row) - 1)];
  pscc::CARD_MERCHANT_NO.set(r, merchant_no);
  pscc::CARD_DISC_PCT.set(r, " 0.00");
  pscc::CARD_GL_ACCOUNT.set(r, gl_account);
  pscc::CARD_EDC.set(r, "N");
  pscc::CARD_NAME.set(r, name);
  return r;
}

// Only the G/L account is changed; the other fields keep what new_cash_checks_record() gave them.
dos::Record& StoreBuilder::cash_bank(std::string_view gl_account) {
  dos::Record& r = tender_rows_[pscc::kCashChecksRecord - 1];
  pscc::CARD_GL_ACCOUNT.set(r, gl_account);
  return r;
}

// A division with several profit centres is added once for each, repeating its code; nothing here
// merges or rejects equal codes.
dos::Record& StoreBuilder::division(std::string_view code, std::string_view name,
                                    float tax_rate_a, float tax_rate_b,
                                    std::string_view profit_center,
                                    std::string_view profit_center_name) {
  using namespace sysparam;
  dos::Record& r = divisions_.emplace_back(blank_record(kDivision));
  DIV_CODE.set(r, code);
  DIV_NAME.set(r, name);
  DIV_TAX_RATE_A.set(r, tax_rate_a);
  DIV_TAX_RATE_B.set(r, tax_rate_b);
  DIV_PROFIT_CENTER.set(r, profit_center);
  PROFIT_CENTER_NAME.set(r, profit_center_name);
  PROFIT_CENTER_FLAG.set(r, "N");
  return r;
}

// transaction() copies the stored password of the first clerk, so clerks should be added before
// the transactions that are to carry it.
dos::Record& StoreBuilder::clerk(std::string_view password, std::string_view name,
                                 std::string_view code, std::string_view level) {
  dos::Record& r = clerks_.emplace_back(blank_record(syspaswd::kClerk));
  // The scrambled form is what the file holds, and the same form goes into transaction headers, so
  // the two can be compared without unscrambling.
  syspaswd::CLERK_PASSWORD.set(r, scramble_password(password, kDefaultPasswordKey));
  syspaswd::CLERK_NAME.set(r, name);
  syspaswd::CLERK_CODE.set(r, code);
  syspaswd::CLERK_LEVEL.set(r, level);
  return r;
}

dos::Record& StoreBuilder::account(std::string_view account_no, std::string_view name) {
  dos::Record& r = accounts_.emplace_back(blank_record(glaccts::kAccount));
  glaccts::ACCOUNT_NO.set(r, account_no);
  glaccts::ACCOUNT_NAME.set(r, name);
  // Every cell gets record number 0, because the blanks of a new record would otherwise read as a
  // number other than 0.
  for (int cell = 1; cell <= glaccts::kBudgetCellCount; ++cell)
    glaccts::BUDGET_RECORD_NO.set(r, cell, 0);
  return r;
}

// Links in two places: the account's cell gets the division key and the record number, and the
// budget record gets a key made of the account number followed by the division key. The account
// passed must be the reference account() returned; with a copy, the stored account would not get
// the link.
int16_t StoreBuilder::budget_cell(dos::Record& account, std::string_view division_key) {
  // Takes the lowest free cell. If all are in use, cell ends one past the last and the call throws
  // before any budget record is added.
  int cell = 1;
  while (cell <= glaccts::kBudgetCellCount && glaccts::budget_cell_in_use(account, cell)) ++cell;
  if (cell > glaccts::kBudgetCellCount) throw std::logic_error("the account's 34 budget cells are in use");
  dos::Record& b = budgets_.emplace_back(blank_record(glbudget::kBudget));
  glbudget::BUDGET_KEY.set(b, glaccts::ACCOUNT_NO.get(account) + std::string(division_key));
  for (int p = 1; p <= glbudget::kPeriodCount; ++p) glbudget::set_period_cell(b, p, {});
  // GLBUDGET has no count record, so the size after appending is the record number itself: the
  // first budget is record 1.
  const auto number = static_cast<int16_t>(budgets_.size());
  glaccts::DIVISION_KEY.set(account, cell, division_key);
  glaccts::BUDGET_RECORD_NO.set(account, cell, number);
  return number;
}

// The customer's ARBKET_HEAD is not touched; the caller stores the returned number there, or in
// another item's ARBKET_ITEM_LINK, to chain the item.
StoreBuilder::Added StoreBuilder::open_item(std::string_view customer) {
  using namespace arbket;
  dos::Record& r = open_items_.emplace_back(blank_record(kItem));
  ARB_CUSTOMER.set(r, customer);
  ARB_CUSTOMER_2.set(r, customer);
  ARB_KIND.set(r, 0);
  ARB_AMOUNT.set(r, 0);
  ARB_RATE.set(r, 1);
  ARB_AMOUNT_2.set(r, 0);
  ARBKET_ITEM_LINK.set(r, 0);
  // Record 1 is the count record, so the first item (size 1) is record 2.
  return {r, static_cast<int16_t>(open_items_.size() + 1)};
}

// Each year suffix has a list of its own, created on first use, and becomes a file of its own.
// Numbering therefore starts again at 2 for every suffix.
StoreBuilder::Added StoreBuilder::customer_sales(std::string_view year_suffix, std::string_view customer) {
  using namespace arsale;
  std::deque<dos::Record>& file = customer_sales_[std::string(year_suffix)];
  dos::Record& r = file.emplace_back(blank_record(kCustomer));
  CUSTOMER_CODE.set(r, customer);
  BILL_TO_CODE.set(r, customer);
  ARS_PREVIOUS_YEAR_SALES.set(r, 0);
  ARS_PREVIOUS_YEAR_COST.set(r, 0);
  for (int i = 1; i <= 12; ++i) {
    ARS_PERIOD_SALES.set(r, i, 0);
    ARS_PERIOD_COST.set(r, i, 0);
  }
  return {r, static_cast<int16_t>(file.size() + 1)};
}

// Histories are grouped by year suffix alone. The location in the file name is the one set when
// write() runs, not the one set when the history was added.
StoreBuilder::Added StoreBuilder::product_history(std::string_view year_suffix, std::string_view product) {
  using namespace insa;
  std::deque<dos::Record>& file = product_history_[std::string(year_suffix)];
  dos::Record& r = file.emplace_back(blank_record(kProduct));
  PRODUCT_CODE.set(r, product);
  for (int i = 1; i <= 12; ++i) {
    INSA_QUANTITY.set(r, i, 0);
    INSA_SALES.set(r, i, 0);
    INSA_COST.set(r, i, 0);
    INSA_BLOCK_4.set(r, i, 0);
  }
  return {r, static_cast<int16_t>(file.size() + 1)};
}

dos::Record& StoreBuilder::special_account(int k, std::string_view account_no) {
  // Account k sits at index k - 1 and is written as record k + 1, so account 1 is record 2. A k
  // outside the list makes at() throw std::out_of_range.
  dos::Record& r = special_accounts_.at(static_cast<size_t>(k - 1));
  glspacct::SPECIAL_ACCOUNT_FLAG.set(r, "@");
  glspacct::SPECIAL_ACCOUNT.set(r, account_no);
  return r;
}

// Rules are written in the order they are added, starting at kFirstRuleRecord.
dos::Record& StoreBuilder::distribution_rule(std::string_view product_line_pattern,
                                             std::string_view sales_account,
                                             std::string_view cost_account,
                                             std::string_view profit_center) {
  using namespace glspacct;
  dos::Record& r = rules_.emplace_back(blank_record(kRule));
  PRODUCT_LINE_PATTERN.set(r, product_line_pattern);
  DIST_SALES_ACCOUNT.set(r, sales_account);
  DIST_COST_ACCOUNT.set(r, cost_account);
  DIST_PROFIT_CENTER.set(r, profit_center);
  return r;
}

// The index key is read from BILL_TO_CODE when the files are written, so changing that field
// through the returned record also changes the ARINDEX entry.
dos::Record& StoreBuilder::customer(std::string_view code, std::string_view name, IndexRun run) {
  using namespace arcusts;
  customers_.push_back({blank_record(kCustomer), run, ""});
  dos::Record& c = customers_.back().master;
  CUSTOMER_CODE.set(c, code);
  BILL_TO_CODE.set(c, code);
  CUSTOMER_NAME.set(c, name);
  ACCOUNT_BALANCE.set(c, 0);
  ARBKET_HEAD.set(c, 0);
  // Zeroed so that the blanks of the new record are not taken for record numbers; the same holds
  // for the balance and ARBKET_HEAD above.
  for (int i = 1; i <= 3; ++i) SALES_HISTORY_POINTERS.set(c, i, 0);
  return c;
}

dos::Record& StoreBuilder::product(std::string_view code, std::string_view description,
                                   std::string_view product_line, IndexRun run) {
  using namespace invent;
  // The location is stored with the product here, so a later location() call affects only products
  // added after it.
  products_.push_back({blank_record(kProduct), run, location_});
  dos::Record& p = products_.back().master;
  PRODUCT_CODE.set(p, code);
  PRODUCT_DIVISION.set(p, "01");
  PRODUCT_DESCRIPTION.set(p, description);
  PRODUCT_LINE.set(p, product_line);
  UNIT_OF_MEASURE.set(p, "EA");
  PRODUCT_TAX_CODE.set(p, "E");
  UNIT_FACTOR.set(p, 1);
  for (int i = 1; i <= 3; ++i) SALES_HISTORY_POINTERS.set(p, i, 0);
  SERIAL_CHAIN_HEAD.set(p, 0);
  return p;
}

// Kept apart from the products because no master record is written for it; the entry joins the
// index of the location set when write() runs.
void StoreBuilder::product_index_entry(std::string_view code, int16_t pointer, IndexRun run) {
  loose_product_entries_.push_back({std::string(code), pointer, run});
}

dos::Record& StoreBuilder::rep(std::string_view code, std::string_view name,
                               std::string_view commission_method, std::string_view pattern) {
  using namespace arsalrep;
  dos::Record& r = reps_.emplace_back(blank_record(kRep));
  REP_CODE.set(r, code);
  REP_NAME.set(r, name);
  COMMISSION_METHOD.set(r, commission_method);
  PRODUCT_LINE_PATTERN.set(r, pattern);
  // All tiers start with rate 0 and limit 0; a test that needs commission sets the tiers it uses.
  for (int t = 0; t < kTierCount; ++t) {
    kCommissionRates[t].set(r, 0);
    kCommissionLimits[t].set(r, 0);
  }
  return r;
}

dos::Record& StoreBuilder::product_line(std::string_view code) {
  dos::Record& r = product_lines_.emplace_back(blank_record(inprline::kLine));
  inprline::PRODUCT_LINE_CODE.set(r, code);
  return r;
}

dos::Record& StoreBuilder::term(std::string_view description, int16_t value_1, int16_t value_2) {
  dos::Record& r = terms_.emplace_back(blank_record(arterm::kTerm));
  arterm::TERMS_DESCRIPTION.set(r, description);
  arterm::TERMS_VALUE_1.set(r, value_1);
  arterm::TERMS_VALUE_2.set(r, value_2);
  return r;
}

dos::Record& StoreBuilder::customer_type(std::string_view description) {
  dos::Record& r = types_.emplace_back(blank_record(artype::kType));
  artype::TYPE_DESCRIPTION.set(r, description);
  return r;
}

// Builds a complete header with zero counts and no links. The counts are filled in on writing,
// while HDR_LINK is left to the caller, since it needs the record number of another transaction.
Transaction& StoreBuilder::transaction(char type, std::string_view invoice_no,
                                       std::string_view date) {
  using namespace psbdy;
  Transaction& t = transactions_.emplace_back();
  t.header = blank_record(kHeader);
  dos::Record& h = t.header;
  RECORD_KIND.set(h, "H");
  // Without clerks the header gets the scrambled form of an empty password instead of blanks.
  HDR_CLERK_PASSWORD.set(h, clerks_.empty() ? scramble_password("", kDefaultPasswordKey)
                                            : syspaswd::CLERK_PASSWORD.get(clerks_.front()));
  HDR_DIVISION.set(h, "01");
  HDR_TRANS_TYPE.set(h, std::string(1, type));
  HDR_STATE_TAX_RATE.set(h, 0);
  HDR_INVOICE_NO.set(h, invoice_number_form(invoice_no));
  HDR_DATE.set(h, date);
  HDR_DISCOUNT.set(h, 0);
  HDR_DISCOUNT_IS_PCT.set(h, "N");
  HDR_RESTOCK.set(h, 0);
  HDR_RESTOCK_IS_PCT.set(h, "N");
  HDR_CITY_TAX_RATE.set(h, 0);
  HDR_ITEM_COUNT.set(h, 0);
  HDR_PAYMENT_COUNT.set(h, 0);
  HDR_POSTED.set(h, "N");
  HDR_OUTSTANDING.set(h, "N");
  HDR_PSHDR_REC.set(h, 0);
  // An expense carries an account to charge, blank until the caller sets it, and gets neither the
  // linked flag nor a customer. Every other type starts with the cash customer.
  if (type == TRANSACTION_TYPE::EXPENSE) {
    HDR_EXPENSE_ACCOUNT.set(h, "");
  } else {
    HDR_POST_LINKED_FLAG.set(h, "Y");
    HDR_CUSTOMER.set(h, kCashCustomer);
  }
  HDR_ALTERNATE.set(h, "N");
  HDR_LINK.set(h, 0);
  HDR_TIME.set(h, "12:00:00");
  return t;
}

// Finds t by address, so it must be the reference transaction() returned; for a copy the result is
// 0. Items or payments added later to an earlier transaction shift the number, so ask once those
// are complete.
int32_t StoreBuilder::header_record_of(const Transaction& t) const {
  int32_t record = 2;
  for (const Transaction& before : transactions_) {
    if (&before == &t) return record;
    // One header plus its items and payments: a first transaction with one item and one payment
    // fills records 2 to 4, and the next header is record 5.
    record += 1 + static_cast<int32_t>(before.items.size() + before.payments.size());
  }
  return 0;
}

void StoreBuilder::write(dos::FileTable& files) const {
  write_system(files);
  write_ledger(files);
  write_transactions(files);
  // INSERIAL is opened even without serials. It has no count record, so the chain numbers in
  // SERIAL_NEXT count from 1 like the list.
  open(files, kInserial, "INSERIAL", inserial::kRecordLength);
  put_all(files, kInserial, 1, serials_);
  files.close(kInserial);
  write_posting_files(files);
}

// Each of these files is opened only when it has records, so a store without posting data does not
// get them.
void StoreBuilder::write_posting_files(dos::FileTable& files) const {
  if (!budgets_.empty()) {
    open(files, kGlbudget, "GLBUDGET", glbudget::kRecordLength);
    put_all(files, kGlbudget, 1, budgets_);
    files.close(kGlbudget);
  }
  if (!open_items_.empty()) {
    open(files, kArbket, "ARBKET", arbket::kRecordLength);
    files.put(kArbket, 1, count_record(arbket::kRecordLength, arbket::ARBKET_ITEM_COUNT, open_items_.size()));
    put_all(files, kArbket, 2, open_items_);
    files.close(kArbket);
  }
  for (const auto& [year, records] : customer_sales_) {
    open(files, kArsale, "ARSALE" + year, arsale::kRecordLength);
    files.put(kArsale, 1, count_record(arsale::kRecordLength, arsale::ARSALE_CUSTOMER_COUNT, records.size()));
    put_all(files, kArsale, 2, records);
    files.close(kArsale);
  }
  for (const auto& [year, records] : product_history_) {
    open(files, kInsa, "INSA" + location_ + year, insa::kRecordLength);
    files.put(kInsa, 1, count_record(insa::kRecordLength, insa::INSA_PRODUCT_COUNT, records.size()));
    put_all(files, kInsa, 2, records);
    files.close(kInsa);
  }
}

void StoreBuilder::form_layout(int base, const std::array<dos::Record, 9>& records) {
  // The layouts are copied here, so later changes to the caller's records have no effect.
  form_layouts_.emplace_back(base, records);
}

// The record number of a new serial is serial_count() after the call; next may name a record that
// has yet to be added.
dos::Record& StoreBuilder::serial(std::string_view product, std::string_view row_label,
                                  std::string_view column_label, int16_t kind, float qty_a, int32_t next) {
  dos::Record& r = serials_.emplace_back(blank_record(inserial::kSerial));
  inserial::SERIAL_PRODUCT.set(r, product);
  inserial::SERIAL_ROW_LABEL.set(r, row_label);
  inserial::SERIAL_COLUMN_LABEL.set(r, column_label);
  inserial::SERIAL_KIND.set(r, kind);
  inserial::SERIAL_QTY_A.set(r, qty_a);
  inserial::SERIAL_QTY_B.set(r, 0);
  inserial::SERIAL_NEXT.set(r, next);
  return r;
}

void StoreBuilder::write(const std::string& folder) const {
  // The station lives just for this call, and every file is closed again by the time it ends.
  Station station(folder);
  write(station.files());
}

void StoreBuilder::write_system(dos::FileTable& files) const {
  open(files, kPscc, "PSCC", pscc::kRecordLength);
  files.put(kPscc, 1, settings_);
  // Skips the first element, whose place in the file is taken by the settings record written
  // above.
  put_all(files, kPscc, 2, std::vector<dos::Record>(tender_rows_.begin() + 1, tender_rows_.end()));
  files.close(kPscc);

  open(files, kSysparam, "SYSPARAM", sysparam::kRecordLength);
  files.put(kSysparam, 1,
            count_record(sysparam::kRecordLength, sysparam::DIVISION_RECORD_COUNT, divisions_.size()));
  // Fills the records between the count and the first division with blanks. They are not part of
  // the count, which covers divisions only.
  for (int record = 2; record < sysparam::kFirstDivisionRecord; ++record)
    files.put(kSysparam, record, blank_record(sysparam::kRecordLength));
  put_all(files, kSysparam, sysparam::kFirstDivisionRecord, divisions_);
  // A form's base shifts its nine records: base 0 gives 130 to 138 and base 20 gives 150 to 158.
  // Divisions have to end below the layouts in use, which are put afterwards.
  for (const auto& [base, records] : form_layouts_)
    put_all(files, kSysparam, sysparam::kFirstLayoutRecord + base,
            std::vector<dos::Record>(records.begin(), records.end()));
  files.close(kSysparam);

  open(files, kSyspaswd, "SYSPASWD", syspaswd::kRecordLength);
  files.put(kSyspaswd, 1, count_record(syspaswd::kRecordLength, syspaswd::CLERK_COUNT, clerks_.size()));
  put_all(files, kSyspaswd, 2, clerks_);
  files.close(kSyspaswd);
}

void StoreBuilder::write_ledger(dos::FileTable& files) const {
  open(files, kGlaccts, "GLACCTS", glaccts::kRecordLength);
  put_all(files, kGlaccts, 1, accounts_);
  files.close(kGlaccts);
  std::vector<IndexEntry> gl;
  // The pointer is i + 1 because GLACCTS starts with an account in record 1, without a count
  // record. Keys are read from the records now, so a changed account number is indexed as changed.
  for (size_t i = 0; i < accounts_.size(); ++i)
    gl.push_back({glaccts::ACCOUNT_NO.get(accounts_[i]), static_cast<int16_t>(i + 1), IndexRun::kA});
  open(files, kGlindex, "GLINDEX", GLINDEX.record_length);
  write_index(files, kGlindex, GLINDEX, gl);
  files.close(kGlindex);

  open(files, kGlspacct, "GLSPACCT", glspacct::kRecordLength);
  files.put(kGlspacct, 1,
            count_record(glspacct::kRecordLength, glspacct::DISTRIBUTION_COUNT, rules_.size()));
  put_all(files, kGlspacct, 2, special_accounts_);
  // The special accounts end at record 16, so the blank filling starts at 17 and runs up to the
  // first rule.
  for (int record = 17; record < glspacct::kFirstRuleRecord; ++record)
    files.put(kGlspacct, record, blank_record(glspacct::kRecordLength));
  put_all(files, kGlspacct, glspacct::kFirstRuleRecord, rules_);
  files.close(kGlspacct);

  open(files, kArcusts, "ARCUSTS", arcusts::kRecordLength);
  // Counts go into a copy, which leaves the builder's own header as the test set it.
  dos::Record header = customer_header_;
  arcusts::CUSTOMER_COUNT.set(header, static_cast<int16_t>(customers_.size()));
  arcusts::ARCUSTS_SECOND_COUNT.set(header, static_cast<int16_t>(customers_.size()));
  files.put(kArcusts, 1, header);
  std::vector<IndexEntry> ar;
  for (size_t i = 0; i < customers_.size(); ++i) {
    files.put(kArcusts, static_cast<int64_t>(i) + 2, customers_[i].master);
    // Record 1 is the header, so customer i is record i + 2, and the index pointer has to use the
    // same offset as the put above.
    ar.push_back({arcusts::BILL_TO_CODE.get(customers_[i].master), static_cast<int16_t>(i + 2),
                  customers_[i].run});
  }
  files.close(kArcusts);
  open(files, kArindex, "ARINDEX", ARINDEX.record_length);
  write_index(files, kArindex, ARINDEX, ar);
  files.close(kArindex);

  // The current location comes first even when it has no products, so its INVENT and INDEX files
  // are always opened. Other locations follow in order of first use, each once.
  std::vector<std::string> locations = {location_};
  for (const Indexed& p : products_)
    if (std::find(locations.begin(), locations.end(), p.location) == locations.end()) locations.push_back(p.location);
  for (const std::string& loc : locations) {
    open(files, kInvent, "INVENT" + loc, invent::kRecordLength);
    std::vector<IndexEntry> in;
    // Numbering starts again for each location; the index pointer is the record just written, so
    // both must come from the same counter.
    int16_t record = 0;
    for (const Indexed& p : products_) {
      if (p.location != loc) continue;
      files.put(kInvent, ++record, p.master);
      in.push_back({invent::PRODUCT_CODE.get(p.master), record, p.run});
    }
    if (loc == location_)
      for (const LooseEntry& e : loose_product_entries_) in.push_back({e.key, e.pointer, e.run});
    files.close(kInvent);
    open(files, kIndex, "INDEX" + loc, INDEX.record_length);
    write_index(files, kIndex, INDEX, in);
    files.close(kIndex);
  }

  open(files, kArsalrep, "ARSALREP", arsalrep::kRecordLength);
  files.put(kArsalrep, 1,
            count_record(arsalrep::kRecordLength, arsalrep::REP_RECORD_COUNT, reps_.size()));
  put_all(files, kArsalrep, 2, reps_);
  files.close(kArsalrep);

  // This file and the two after it are left out altogether when nothing was added, instead of
  // being written with a count of 0.
  if (!product_lines_.empty()) {
    open(files, kInprline, "INPRLINE", inprline::kRecordLength);
    files.put(kInprline, 1, count_record(inprline::kRecordLength, inprline::PRODUCT_LINE_COUNT, product_lines_.size()));
    put_all(files, kInprline, 2, product_lines_);
    files.close(kInprline);
  }
  if (!terms_.empty()) {
    open(files, kArterm, "ARTERM", arterm::kRecordLength);
    files.put(kArterm, 1, count_record(arterm::kRecordLength, arterm::TERMS_RECORD_COUNT, terms_.size()));
    put_all(files, kArterm, 2, terms_);
    files.close(kArterm);
  }
  if (!types_.empty()) {
    open(files, kArtype, "ARTYPE", artype::kRecordLength);
    files.put(kArtype, 1, count_record(artype::kRecordLength, artype::TYPE_RECORD_COUNT, types_.size()));
    put_all(files, kArtype, 2, types_);
    files.close(kArtype);
  }
}

// Lays out each transaction as header, items, payments, one after another from record 2, the same
// numbering header_record_of() predicts. Control records are written last, when the totals are
// known.
void StoreBuilder::write_transactions(dos::FileTable& files) const {
  open(files, kPsbdy, "PSBDY", kTransactionRecordLength);
  open(files, kPshdr, "PSHDR", kTransactionRecordLength);
  // In this case the posted layaways count is not stored either, as it belongs to record 1.
  if (transactions_.empty()) {  // empty files: no record 1 either
    files.close(kPsbdy);
    files.close(kPshdr);
    return;
  }
  int32_t body = 1;   // the last PSBDY record written
  // The last PSHDR record used; record 1 is the control record, so the first details become record
  // 2.
  int16_t details = 1;
  for (const Transaction& t : transactions_) {
    dos::Record header = t.header;
    const int32_t header_record = ++body;
    // With keep_header_counts the header may state wrong counts, but the records still go by the
    // real list sizes, so later transactions stay where header_record_of() puts them.
    if (!t.keep_header_counts) {
      psbdy::HDR_ITEM_COUNT.set(header, static_cast<int16_t>(t.items.size()));
      psbdy::HDR_PAYMENT_COUNT.set(header, static_cast<int16_t>(t.payments.size()));
    }
    // Links both ways: the details get the header's PSBDY record and the header gets the details'
    // PSHDR record. This has to come before the header is written below.
    if (t.cash_customer) {
      dos::Record detail = *t.cash_customer;
      pshdr::PSHDR_BODY_REC.set(detail, header_record);
      files.put(kPshdr, ++details, detail);
      psbdy::HDR_PSHDR_REC.set(header, details);
    }
    files.put(kPsbdy, header_record, header);
    put_all(files, kPsbdy, body + 1, t.items);
    body += static_cast<int32_t>(t.items.size());
    put_all(files, kPsbdy, body + 1, t.payments);
    body += static_cast<int32_t>(t.payments.size());
  }
  dos::Record control = blank_record(psbdy::kControl);
  // The count leaves out the control record itself, so body ending at 37 stores 36.
  psbdy::BODY_RECORD_COUNT.set(control, body - 1);
  psbdy::POSTED_LAYAWAY_COUNT.set(control, posted_layaways_);
  files.put(kPsbdy, 1, control);
  dos::Record pshdr_control = blank_record(pshdr::kControl);
  pshdr::PSHDR_COUNT.set(pshdr_control, static_cast<int16_t>(details - 1));
  files.put(kPshdr, 1, pshdr_control);
  files.close(kPsbdy);
  files.close(kPshdr);
}

// Adds in the order the links need: clerks before transactions, and all items and payments before
// any header record is looked up.
void standard_store(StoreBuilder& store) {
  using namespace psbdy;
  store.tender(1, "VISA", "4500000001", "110100");
  store.tender(2, "MasterCard", "5100000002", "110200");
  store.cash_bank("101000");

  // Division 01 appears twice, once per profit centre, and the second record alone has its flag
  // turned to "Y".
  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  sysparam::PROFIT_CENTER_FLAG.set(
      store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk"), "Y");
  store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");

  store.clerk("SMITH", "Jane Smith");
  store.clerk("JONES", "Bob Jones");

  for (const auto& [no, name] : {std::pair{"101000", "Bank - main"}, {"101500", "Bank - Canadian"},
                                 {"110100", "VISA clearing"}, {"110200", "MasterCard clearing"},
                                 {"120000", "Receivables"}, {"210000", "City tax payable"},
                                 {"220000", "State tax payable"}, {"400000", "Sales"},
                                 {"500000", "Cost of sales"}, {"510000", "Store expenses"}})
    store.account(no, name);
  store.special_account(1, "101000");
  store.special_account(2, "101500");
  store.distribution_rule("???", "400000", "500000");

  arcusts::STORE_GST_NUMBER.set(store.customer_header(), "R123456789");
  store.customer("CASH  ", "Cash customer");
  store.customer("C00001", "Northwind Traders");
  store.customer("C00002", "Blue Lake Cafe", IndexRun::kB);

  store.product("WIDGET", "Widget, blue", "HW1");
  // GADGET goes to run B while the other three go to run A, sorted as NON, RENT-TUX, WIDGET with
  // pointers 3, 4 and 1. Lookups in this store thus meet both runs.
  store.product("GADGET", "Gadget, large", "HW2", IndexRun::kB);
  store.product("NON", "Non-stock item", "NON");
  store.product("RENT-TUX", "Tuxedo rental", "R01");

  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone", "4", "HW?");

  Transaction& sale = store.transaction('S', "1", "961201");
  sale.item("WIDGET", "Widget, blue", 2, 9.99);
  sale.payment(TENDER_CODE::CASH, 19.98);
  Transaction& ret = store.transaction('R', "2", "961201");
  ret.item("WIDGET", "Widget, blue", 1, 9.99);
  ret.payment(TENDER_CODE::CASH, 9.99);
  Transaction& layaway = store.transaction('L', "3", "961202");
  HDR_OUTSTANDING.set(layaway.header, "Y");
  layaway.item("GADGET", "Gadget, large", 1, 50.0);
  layaway.payment(TENDER_CODE::CASH, 10.0);
  Transaction& deposit = store.transaction('D', "4", "961203");
  deposit.item("            ", "Deposit on layaway 3", 0, 0);
  deposit.payment(TENDER_CODE::CHEQUE, 20.0);
  Transaction& pick_up = store.transaction('P', "5", "961204");
  pick_up.item("GADGET", "Gadget, large", 1, 50.0);
  // The amounts of the layaway add up over three transactions: 10.00 paid at the start and 20.00
  // as deposit make the 30.00 applied here, and 20.00 in cash completes the price of 50.00.
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 30.0);
  pick_up.payment(TENDER_CODE::CASH, 20.0);
  Transaction& rental = store.transaction('L', "6", "961204");
  HDR_ALTERNATE.set(rental.header, "Y");
  rental.item("RENT-TUX", "Tuxedo rental", 1, 80.0);
  rental.payment(TENDER_CODE::FIRST_CARD, 80.0);
  Transaction& cancel = store.transaction('C', "7", "961205");
  HDR_ALTERNATE.set(cancel.header, "Y");
  cancel.item("RENT-TUX", "Tuxedo rental", 1, 80.0);
  cancel.payment(TENDER_CODE::FIRST_CARD, 80.0);
  Transaction& gift = store.transaction('G', "8", "961205");
  gift.item("NON", "Gift certificate", 1, 25.0);
  gift.payment(TENDER_CODE::CHEQUE, 25.0);
  Transaction& expense = store.transaction('X', "9", "961206");
  HDR_EXPENSE_ACCOUNT.set(expense.header, "510000");
  expense.item("NON", "Window cleaning", 1, 15.0);
  expense.payment(TENDER_CODE::CASH, 15.0);
  Transaction& card = store.transaction('S', "10", "961206");
  HDR_CUSTOMER.set(card.header, "C00001");
  HDR_SALESREP.set(card.header, "R01");
  card.item("WIDGET", "Widget, blue", 10, 9.99);
  dos::Record& visa = card.payment(TENDER_CODE::FIRST_CARD, 99.90);
  PAY_REFERENCE.set(visa, "4500123412341234");
  PAY_EXPIRY.set(visa, "12/98");
  PAY_AUTH_NO.set(visa, "A1B2C3");
  Transaction& walk_in = store.transaction('S', "11", "961207");
  walk_in.item("NON", "Repair service", 1, 40.0);
  walk_in.payment(TENDER_CODE::CASH, 40.0);
  pshdr::PSHDR_PHONE.set(walk_in.details("Walk-in Buyer"), "555-0100");
  Transaction& voided = store.transaction('S', "*VOID*", "961207");
  voided.item("WIDGET", "Widget, blue", 1, 9.99);

  // The links are set at the end because they are record numbers: the layaway's header is record
  // 8, after two transactions of three records each, and the rental's is 18.
  const int32_t layaway_record = store.header_record_of(layaway);
  HDR_LINK.set(deposit.header, layaway_record);
  HDR_LINK.set(pick_up.header, layaway_record);
  HDR_LINK.set(cancel.header, store.header_record_of(rental));
}

}  // namespace orv::test
