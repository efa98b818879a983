/*
 * Carries a transaction into its customer's account: open items are chained through ARBKET from a
 * head in the ARCUSTS record, which also holds the balance, and sales and cost go to the ARSALE
 * record of the year. Both public updates join the files they need, look the customer up in
 * ARINDEX and then change records through the write set inside numbered statements. Counts and
 * links are checked before they are followed, and a bad one ends the update with a fault on the
 * transaction. Later steps rely on reading back what earlier ones wrote to the write set.
 */
#include "posting/receivables.h"

#include <cmath>

#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/transaction_layouts.h"

namespace orv {

namespace {

constexpr int kJoinStatement = 7600;
constexpr int kFindStatement = 7610;
constexpr int kOpenItemStatement = 7620;
constexpr int kSalesStatement = 7630;

// ARBKET_ITEM_COUNT and ARSALE_CUSTOMER_COUNT alike: record 1, bytes 1-2.
constexpr Int16Field kRecordOneCount = arbket::ARBKET_ITEM_COUNT;
// read_count reads the count of both files through this one field, so the build must stop if their
// positions ever part.
static_assert(arsale::ARSALE_CUSTOMER_COUNT.pos == kRecordOneCount.pos);

constexpr int kBalanceRow = 16;
constexpr int kSalesRow = 18;
constexpr int kBalanceMessage = 31;
constexpr int kSalesMessage = 32;

// The key an open item is placed by: between two credits put on account
// their references, else the documents.
bool key_above(const dos::Record& item, const std::string& document, const std::string& reference) {
  using namespace arbket;
  // Credits on account share one document, so only the reference can order them. The comparison
  // goes by characters, which suits numbers right-justified in 6: "    99" stands before "   100"
  // because a blank sorts below a digit.
  if (document == kCreditDocument && ARB_DOCUMENT.view(item) == kCreditDocument)
    return ARB_REFERENCE.view(item) > std::string_view(reference);
  return ARB_DOCUMENT.view(item) > std::string_view(document);
}

}  // namespace

// Both files must be joined before FIND_CUSTOMER runs, since it searches the index and then checks
// the hit against the customer record.
void Receivables::join_customer_files() {
  join_file(context_, kJoinStatement, kArIndexFile, std::string(ARINDEX.name), ARINDEX.record_length);
  join_file(context_, kJoinStatement, kArCustsFile, "ARCUSTS", arcusts::kRecordLength);
}

// Searches the two sorted runs of ARINDEX, run a first, and returns the customer's record number
// in ARCUSTS, or 0 when there is none that can be used. Run b is searched only when run a gives no
// hit with a pointer above 0.
int16_t Receivables::FIND_CUSTOMER(std::string_view code) {
  dos::FileTable& files = context_.machine.files;
  int16_t pointer = 0;
  context_.stmt(kFindStatement, [&] {
    const IndexCounts counts = read_index_counts(files, kArIndexFile, ARINDEX);
    context_.block.AR_INDEX_COUNT = counts.run_b;
    for (const bool run_a : {true, false}) {
      // The arguments are set anew for each run, so that nothing the first search leaves in them
      // reaches the second.
      int16_t key_len = 6, data_len = 0, count = run_a ? counts.run_a : counts.run_b;
      // The sign of the file number picks the run: -2 searches run a of file 2, and 2 searches run
      // b. The count passed must belong to the same run.
      int16_t file_no = run_a ? -kArIndexFile : kArIndexFile;
      std::string key(code);
      int16_t found = 0, position = 0;
      pointer = 0;
      SPEBINRY(files, key_len, data_len, count, file_no, key, found, position, pointer);
      if (found != 0 && pointer > 0) break;
      pointer = 0;
    }
    // An index entry that leads outside the customer file finds no one.
    if (pointer > records_held(context_, kArCustsFile)) pointer = 0;
    // Nor one that leads to another customer's record (an index left
    // stale): the items and the balance would go to that customer.
    if (pointer > 0) {
      dos::Record held;
      files.get(kArCustsFile, pointer, held);
      if (arcusts::BILL_TO_CODE.view(held) != FNPAD(code, 6)) {
        set_fault(t_, "ARINDEX leads " + std::string(code) + " to the record of " + arcusts::BILL_TO_CODE.get(held));
        pointer = 0;
      }
    }
  });
  return pointer;
}

// Leaves record 1 in first, so that a caller adding a record can write it back with the new count.
// On false the caller must stop, as the count cannot be used as a limit for links.
bool Receivables::read_count(int file_no, const std::string& name, dos::Record& first, int16_t& count) {
  context_.writes.read(file_no, 1, first);
  count = kRecordOneCount.get(first);
  return count_in_file(context_, t_, file_no, name, count);
}

// The next record of a customer's chain, walked at most count steps; 0 at
// its end, -1 (the fault set) when a link leads outside the file's count.
int16_t Receivables::next_link(int16_t link, int16_t count, int& steps) {
  if (link == 0) return 0;
  // The step limit ends a chain that runs in a circle: with a count of 3, three links may be
  // followed and the fourth sets the fault, even when each link by itself lies inside the file.
  if (++steps > count || !record_in_count(t_, "ARBKET", link, count)) {
    set_fault(t_, "open items of " + t_.customer + " do not end inside ARBKET");
    return -1;
  }
  return link;
}

// Places one posting in the customer's chain in key order and moves the balance by the same signed
// amount, so that balance and items change together. A customer who cannot be found sets the
// fault, and nothing is written.
void Receivables::ADD_OPEN_ITEM(const PendingPosting& p) {
  using namespace arbket;
  join_customer_files();
  join_file(context_, kJoinStatement, kArBketFile, "ARBKET", kRecordLength);
  const int16_t customer_no = FIND_CUSTOMER(t_.customer);
  if (customer_no == 0) {
    set_fault(t_, t_.customer + " not in ARINDEX for open item " + trim_text(print_using("#######.##-", {p.sign * p.amount})));
    return;
  }
  const std::string progress_text = context_.message(kBalanceMessage);
  context_.progress(kBalanceRow, progress_text + print_using("[\\    \\]", {t_.customer}));
  context_.stmt(kOpenItemStatement, [&] {
    WriteSet& writes = context_.writes;
    dos::Record customer, first, item;
    writes.read(kArCustsFile, customer_no, customer);
    int16_t count = 0;
    if (!read_count(kArBketFile, "ARBKET", first, count)) return;
    const std::string document = FNRJUST(p.document, 6);
    const std::string reference = FNRJUST(p.reference, 6);
    // The insertion point: after every item whose key is not above the new one.
    int16_t before = 0;
    int steps = 0;
    for (int16_t at = next_link(arcusts::ARBKET_HEAD.get(customer), count, steps); at != 0;) {
      // This return, like the others in this body, comes before the first write, so a broken chain
      // leaves neither a changed balance nor a half-linked item.
      if (at < 0) return;
      writes.read(kArBketFile, at, item);
      if (key_above(item, document, reference)) break;
      before = at;
      at = next_link(ARBKET_ITEM_LINK.get(item), count, steps);
    }
    if (!raise_short_count(t_, "ARBKET", count)) return;
    // The sign decides the direction: a balance of 120.00 and a posting of 45.50 with sign -1
    // leave 74.50. Rounding the old balance first keeps its binary remainder out of the sum.
    arcusts::ACCOUNT_BALANCE.set(
        customer, FNROUND(FNROUND(arcusts::ACCOUNT_BALANCE.get(customer), 5) + p.sign * p.amount, 2));
    ARBKET_ITEM_COUNT.set(first, count);
    // The count fills bytes 1-2, so the blanks begin behind it and cover bytes 3-6.
    first.set_text(3, 4, "");
    writes.write(kArBketFile, 1, first);

    // Record 1 belongs to the count, so the newest item lies one record past it: a count of 41
    // puts the item in record 42.
    const int16_t item_no = static_cast<int16_t>(count + 1);
    dos::Record added(kRecordLength);
    ARB_CUSTOMER.set(added, t_.customer);
    ARB_CUSTOMER_2.set(added, t_.customer);
    ARB_DIVISION.set(added, t_.HDR_DIVISION);
    ARB_CUSTOMER_CLASS.set(added, arcusts::CUSTOMER_CLASS.view(customer));
    ARB_CURRENCY.set(added, arcusts::CURRENCY_CODE.view(customer));
    ARB_DATE.set(added, t_.HDR_DATE);
    ARB_KIND.set(added, p.kind == entry_kind::kMoneyReceived && document == kCreditDocument ? entry_kind::kOtherDebit
                                                                                           : p.kind);
    ARB_DOCUMENT.set(added, document);
    ARB_FILLER.set(added, "");
    ARB_REFERENCE.set(added, reference);
    ARB_AMOUNT.set(added, p.sign * p.amount);
    ARB_RATE.set(added, 1);
    // The telephone typed in for a cash customer (14 characters, or 14 blanks
    // when there is none); an account customer's is empty, which keeps the
    // document number in the 30 characters.
    ARB_DESCRIPTION.set(added, (t_.telephone + "POS " + t_.type_text + document).substr(0, 30));
    ARB_REP.set(added, t_.HDR_SALESREP);
    ARB_AMOUNT_2.set(added, p.sign * p.amount);
    ARBKET_ITEM_LINK.set(added, 0);
    // Three cases follow: an empty chain, a place behind an item, and a place ahead of the head.
    // With a chain 5 -> 9 and new item 12 going behind 5, 12 takes over the link to 9 and 5 then
    // links to 12.
    const int16_t head = arcusts::ARBKET_HEAD.get(customer);
    if (head == 0) {
      arcusts::ARBKET_HEAD.set(customer, item_no);
    } else if (before != 0) {
      // Read again because item may now hold the record the walk stopped at, not the one before
      // it.
      writes.read(kArBketFile, before, item);
      ARBKET_ITEM_LINK.set(added, ARBKET_ITEM_LINK.get(item));
      ARBKET_ITEM_LINK.set(item, item_no);
      writes.write(kArBketFile, before, item);
    } else {
      ARBKET_ITEM_LINK.set(added, head);
      arcusts::ARBKET_HEAD.set(customer, item_no);
    }
    writes.write(kArBketFile, item_no, added);
    // Written once, after both balance and head are settled, and before relink_deposits, which
    // reads the customer and the new item back through the write set.
    writes.write(kArCustsFile, customer_no, customer);
    if (t_.HDR_TRANS_TYPE == TRANSACTION_TYPE::PICK_UP && !t_.chained_invoices.empty())
      relink_deposits(customer_no, item_no, document);
  });
  context_.after_step(kBalanceRow, progress_text + print_using("[\\    \\]", {""}));
}

// A pick-up's layaway deposits (credits put on account under the earlier
// invoices) become part of its invoice and move to directly behind its item.
void Receivables::relink_deposits(int16_t customer_no, int16_t item_no, const std::string& document) {
  using namespace arbket;
  WriteSet& writes = context_.writes;
  for (const std::string& chained : t_.chained_invoices) {
    const std::string wanted = FNRJUST(trim_text(chained), 6);
    // Read anew for each invoice, because the round before may have moved the head of the chain.
    dos::Record customer, first, item;
    writes.read(kArCustsFile, customer_no, customer);
    int16_t count = 0;
    if (!read_count(kArBketFile, "ARBKET", first, count)) return;
    int16_t before = 0, deposit = 0;
    int steps = 0;
    for (int16_t at = next_link(arcusts::ARBKET_HEAD.get(customer), count, steps); at != 0;) {
      if (at < 0) return;
      writes.read(kArBketFile, at, item);
      if (ARB_KIND.get(item) == entry_kind::kCreditOnAccount && ARB_DOCUMENT.view(item) == kCreditDocument &&
          ARB_REFERENCE.view(item) == wanted) {
        // The walk stops at the first match, so one deposit is moved for each chained invoice.
        // item keeps holding that deposit for the changes below.
        deposit = at;
        break;
      }
      before = at;
      at = next_link(ARBKET_ITEM_LINK.get(item), count, steps);
    }
    if (deposit == 0) continue;
    ARB_KIND.set(item, entry_kind::kOtherCredit);
    ARB_DOCUMENT.set(item, document);
    dos::Record added;
    writes.read(kArBketFile, item_no, added);
    // The deposit already stands directly behind the pick-up's item, so the links stay and only
    // its new kind and document are written.
    if (ARBKET_ITEM_LINK.get(added) == deposit) {
      writes.write(kArBketFile, deposit, item);
      continue;
    }
    // Out of its place (the head moving on when it was the head) ...
    const int16_t after = ARBKET_ITEM_LINK.get(item);
    // Closes the gap the deposit leaves: in 3 -> 7 -> 20 with deposit 3 and new item 20, the head
    // becomes 7, and the steps below make it 7 -> 20 -> 3.
    if (before != 0) {
      dos::Record previous;
      writes.read(kArBketFile, before, previous);
      ARBKET_ITEM_LINK.set(previous, after);
      writes.write(kArBketFile, before, previous);
    } else {
      arcusts::ARBKET_HEAD.set(customer, after);
      writes.write(kArCustsFile, customer_no, customer);
    }
    // ... and in behind the pick-up's item.
    writes.read(kArBketFile, item_no, added);
    // The deposit must take over the item's old link before that link is overwritten; the other
    // way round it would link to itself. As each deposit goes in directly behind the item, the one
    // handled last ends up first.
    ARBKET_ITEM_LINK.set(item, ARBKET_ITEM_LINK.get(added));
    ARBKET_ITEM_LINK.set(added, deposit);
    writes.write(kArBketFile, deposit, item);
    writes.write(kArBketFile, item_no, added);
  }
}

void Receivables::UPDATE_CUSTOMER_SALES() {
  // The cash customer gets no sales history, so no file is joined or read for it.
  if (t_.customer == psbdy::kCashCustomer) return;
  join_customer_files();
  const std::string name = "ARSALE" + t_.YEAR_SUFFIX;
  join_file(context_, kJoinStatement, kArSaleFile, name, arsale::kRecordLength);
  const int16_t customer_no = FIND_CUSTOMER(t_.customer);
  // No history is written for a customer who is not found. FIND_CUSTOMER itself has set the fault
  // when the index led to another customer's record.
  if (customer_no == 0) return;
  const std::string progress_text = context_.message(kSalesMessage);
  context_.progress(kSalesRow, progress_text + print_using("[\\    \\]", {t_.customer}));
  dos::Record customer;
  // Read through the write set, so that a balance or chain head changed earlier in this
  // transaction is kept when add_sales writes the whole record back.
  context_.stmt(kSalesStatement, [&] { context_.writes.read(kArCustsFile, customer_no, customer); });
  const bool done = add_sales(kArSaleFile, name, t_.HISTORY_SLOT, customer, customer_no, t_.PERIOD_IN_YEAR);
  // The following year's file takes the amounts as its previous year's,
  // when the period's year has a following one.
  if (done && t_.period <= 24 && !is_blank(t_.NEXT_YEAR_SUFFIX)) {
    const std::string next = "ARSALE" + t_.NEXT_YEAR_SUFFIX;
    join_file(context_, kJoinStatement, kArSaleNextFile, next, arsale::kRecordLength);
    // The same customer record goes into both calls: the second may write it whole, so it must
    // carry the pointer the first may have set in it.
    add_sales(kArSaleNextFile, next, t_.HISTORY_SLOT + 1, customer, customer_no, 0);
  }
  context_.after_step(kSalesRow, progress_text + print_using("[\\    \\]", {""}));
}

// Adds the transaction's sales and cost into the customer's record of the
// file (found or made through pointer slot): into period cell's cell, or
// with cell 0 into the previous year's totals.
bool Receivables::add_sales(int file_no, const std::string& name, int slot, dos::Record& customer,
                            int16_t customer_no, int cell) {
  using namespace arsale;
  // Stays false when a check ends the body early, which keeps the caller from going on to the
  // following year's file.
  bool done = false;
  context_.stmt(kSalesStatement, [&] {
    WriteSet& writes = context_.writes;
    dos::Record first, sales;
    int16_t count = 0;
    if (!read_count(file_no, name, first, count)) return;
    int16_t at = arcusts::SALES_HISTORY_POINTERS.get(customer, slot);
    // A 0 means the customer has no record in this file yet. Count, pointer and new record are
    // written in the same body, so the pointer does not go out without the record it names.
    if (at == 0) {
      if (!raise_short_count(t_, name, count)) return;
      first = dos::Record(kRecordLength);
      first.set_text(1, kRecordLength, "");
      ARSALE_CUSTOMER_COUNT.set(first, count);
      writes.write(file_no, 1, first);
      at = static_cast<int16_t>(count + 1);
      arcusts::SALES_HISTORY_POINTERS.set(customer, slot, at);
      writes.write(kArCustsFile, customer_no, customer);
      sales = dos::Record(kRecordLength);
    } else {
      if (!record_in_count(t_, name, at, count)) return;
      writes.read(file_no, at, sales);
    }
    // Set on old records as well as new ones, so the record follows the codes the customer has
    // now.
    CUSTOMER_CODE.set(sales, arcusts::CUSTOMER_CODE.view(customer));
    BILL_TO_CODE.set(sales, arcusts::BILL_TO_CODE.view(customer));
    // The totals are turned by the sign here: with TYPE_SIGN -1, a line total of 45.00 lowers the
    // cell by 45.00.
    const double amount = t_.TYPE_SIGN * t_.totals.POST_LINE_TOTAL;
    const double cost = t_.TYPE_SIGN * t_.POST_STOCK_COST;
    if (cell == 0) {
      ARS_PREVIOUS_YEAR_SALES.set(sales, ARS_PREVIOUS_YEAR_SALES.get(sales) + amount);
      ARS_PREVIOUS_YEAR_COST.set(sales, ARS_PREVIOUS_YEAR_COST.get(sales) + cost);
    } else {
      ARS_PERIOD_SALES.set(sales, cell, ARS_PERIOD_SALES.get(sales, cell) + amount);
      ARS_PERIOD_COST.set(sales, cell, ARS_PERIOD_COST.get(sales, cell) + cost);
    }
    writes.write(file_no, at, sales);
    done = true;
  });
  return done;
}

}  // namespace orv
