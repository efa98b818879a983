// The store of HULV's tests: two days of February 1994 in division 01 with
// layaways (new, outstanding, paid up, later deposits without items, a
// pick-up and a cancellation), a rental and its cancellation, and the
// counter's other transactions: a sale of 100.00 with 10 % off and city tax
// extra, an account sale paid short, lines of 100 % and 99.95 % off, odd
// quantities, prices and multipliers, five of seven payments with a charge,
// second-currency cash, a void, a gift certificate and an expense, item
// counts and cash-customer links the file does not hold, a clerk password
// that does not decode and a tender code past the labels. A few
// transactions lie outside the selection (another division, another date).
// The products' tax codes and unit factors are listed here too, so the
// tests' recount reads them from this table and not from the program.
#pragma once

#include <map>
#include <string>

#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/store_builder.h"

namespace orv::test {

struct HulvProduct {
  const char* code;
  const char* line;
  char tax_code;
  double unit_factor;
};
inline constexpr HulvProduct kHulvProducts[] = {{"WIDGET", "HW1", 'E', 1}, {"GADGET", "HW2", 'E', 1},
                                                {"BOLTS", "HW1", 'E', 12}, {"CANDY", "FD1", 'I', 1},
                                                {"SOAP", "HW2", 'N', 0},   {"RENT-TUX", "R01", 'E', 1}};

// What a line's product gives: tax code and unit factor (the larger of the
// stored value and 1); a product in no run keeps "E" and 1.
inline std::map<std::string, std::pair<char, double>> hulv_product_table() {
  std::map<std::string, std::pair<char, double>> table;
  for (const HulvProduct& p : kHulvProducts) table[FNPAD(p.code, 12)] = {p.tax_code, p.unit_factor < 1 ? 1 : p.unit_factor};
  return table;
}

// The stores' common set-up: two cards, three divisions, two clerks, the
// products and a representative.
inline void hulv_store_setup(StoreBuilder& store) {
  store.tender(1, "VISA", "4500000001", "110100");
  store.tender(2, "MasterCard", "5100000002", "110200");
  store.cash_bank("101000");
  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  sysparam::PROFIT_CENTER_FLAG.set(store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk"), "Y");
  store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");
  store.clerk("SMITH", "Jane Smith");
  store.clerk("JONES", "Bob Jones");
  for (const HulvProduct& p : kHulvProducts) {
    dos::Record& r =
        store.product(p.code, p.code, p.line, std::string_view(p.code) == "GADGET" ? IndexRun::kB : IndexRun::kA);
    invent::PRODUCT_TAX_CODE.set(r, std::string(1, p.tax_code));
    invent::UNIT_FACTOR.set(r, p.unit_factor);
  }
  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone");
}

inline dos::Record& hulv_item(Transaction& t, const char* product, const char* description, float qty, double price,
                              const char* line, double unit_cost = 0) {
  using namespace psbdy;
  dos::Record& item = t.item(product, description, qty, price);
  ITEM_PRODUCT_LINE.set(item, line);
  ITEM_STATE_TAX_FLAG.set(item, "E");
  ITEM_UNIT_COST.set(item, unit_cost);
  return item;
}

inline void hulv_taxed(Transaction& t, float city, const char* city_status, float state, const char* state_status) {
  using namespace psbdy;
  HDR_CITY_TAX_RATE.set(t.header, city);
  HDR_CITY_TAX_STATUS.set(t.header, city_status);
  HDR_STATE_TAX_RATE.set(t.header, state);
  HDR_STATE_TAX_STATUS.set(t.header, state_status);
}

inline void hulv_test_store(StoreBuilder& store) {
  using namespace psbdy;
  hulv_store_setup(store);

  // Layaways. A new one outstanding, with the cash customer's details and
  // cash partly paid in the second currency.
  Transaction& layaway = store.transaction('L', "2001", "940214");
  hulv_taxed(layaway, 5, "E", 7, "E");
  HDR_OUTSTANDING.set(layaway.header, "Y");
  HDR_SALESREP.set(layaway.header, "R01");
  hulv_item(layaway, "GADGET", "Gadget", 1, 50.00, "HW2", 30.00);
  hulv_item(layaway, "WIDGET", "Widget", 2, 9.99, "HW1", 4.10);
  hulv_item(layaway, "BOLTS", "Bolts by the dozen", 24, 3.00, "HW1", 1.75);
  dos::Record& loonies = layaway.payment(TENDER_CODE::CASH, 20.00);
  PAY_REFERENCE.set(loonies, "20.00");
  PAY_EXPIRY.set(loonies, "15.00");
  dos::Record& details = layaway.details("Mary Lee");
  pshdr::PSHDR_ADDRESS1.set(details, "12 Harbour Road");
  pshdr::PSHDR_ADDRESS2.set(details, "Port Alder, NS B0J 1A0");
  pshdr::PSHDR_PHONE.set(details, "(902) 555-0142");

  // Its later deposits: no items, by cheque and by card (whose number is
  // shown by its last four digits only).
  Transaction& deposit = store.transaction('L', "2002", "940215");
  // A cheque number whose record reads like a header of division 01: the
  // scan goes from header to header and never takes it for one.
  dos::Record& cheque = deposit.payment(TENDER_CODE::CHEQUE, 10.00);
  PAY_REFERENCE.set(cheque, "00000000000" "01L");
  RECORD_KIND.set(cheque, "H");
  Transaction& card_deposit = store.transaction('L', "2003", "940215");
  PAY_REFERENCE.set(card_deposit.payment(TENDER_CODE::FIRST_CARD, 15.00), "4500123412349876");

  // A layaway paid up, a pick-up with its applied deposit and a
  // cancellation with 10 % restocking.
  Transaction& paid_up = store.transaction('L', "2004", "940214");
  hulv_item(paid_up, "WIDGET", "Widget", 1, 9.99, "HW1", 4.10);
  paid_up.payment(TENDER_CODE::CASH, 9.99);
  Transaction& pick_up = store.transaction('P', "2005", "940215");
  hulv_taxed(pick_up, 5, "E", 7, "E");
  hulv_item(pick_up, "GADGET", "Gadget", 1, 50.00, "HW2", 30.00);
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 30.00);
  pick_up.payment(TENDER_CODE::CASH, 26.00);
  Transaction& cancel = store.transaction('C', "2006", "940215");
  HDR_RESTOCK.set(cancel.header, 10);
  HDR_RESTOCK_IS_PCT.set(cancel.header, "Y");
  hulv_item(cancel, "GADGET", "Gadget", 1, 50.00, "HW2", 30.00);
  cancel.payment(TENDER_CODE::DEPOSIT_APPLIED, 25.00);

  // A rental outstanding and a rental cancelled.
  Transaction& rental = store.transaction('L', "3001", "940215");
  HDR_ALTERNATE.set(rental.header, "Y");
  HDR_OUTSTANDING.set(rental.header, "Y");
  HDR_PROFIT_CENTER.set(rental.header, "BB");
  hulv_taxed(rental, 5, "E", 7, "E");
  hulv_item(rental, "RENT-TUX", "Tuxedo rental", 1, 80.00, "R01", 20.00);
  PAY_REFERENCE.set(rental.payment(TENDER_CODE::FIRST_CARD + 1, 40.00), "5100987654321234");
  Transaction& rental_cancel = store.transaction('C', "3002", "940215");
  HDR_ALTERNATE.set(rental_cancel.header, "Y");
  hulv_item(rental_cancel, "RENT-TUX", "Tuxedo rental", 1, 80.00, "R01", 20.00);
  rental_cancel.payment(TENDER_CODE::FIRST_CARD + 1, 60.00);

  // The counter. A cash sale of 100.00 with 10 % off and city tax of 5 %
  // extra, state exempt: 94.50.
  Transaction& sale = store.transaction('S', "1001", "940215");
  hulv_taxed(sale, 5, "E", 7, "N");
  HDR_DISCOUNT.set(sale.header, 10);
  HDR_DISCOUNT_IS_PCT.set(sale.header, "Y");
  hulv_item(sale, "WIDGET", "Widget", 10, 10.00, "HW1", 6.00);
  sale.payment(TENDER_CODE::CASH, 94.50);

  // An account sale paid short by card, tax on tax, city tax included.
  Transaction& account = store.transaction('S', "1002", "940215");
  hulv_taxed(account, 5, "Incl", 7, "E");
  HDR_PROFIT_CENTER.set(account.header, "BB");
  HDR_CUSTOMER.set(account.header, "C00001");
  hulv_item(account, "CANDY", "Candy", 4, 10.50, "FD1", 6.25);
  hulv_item(account, "GADGET", "Gadget", 1, 45.50, "HW2", 30.00);
  account.payment(TENDER_CODE::FIRST_CARD, 50.00);

  // Lines that test the columns: 100 % off, 99.95 % off, a third of a
  // unit, a negative multiplier, a discount of 33.33 %, a price of five
  // decimals, a comment line, a product with a unit factor and one in no
  // run, one not city-taxed and one not state-taxed.
  Transaction& odd = store.transaction('S', "1003", "940215");
  hulv_taxed(odd, 5, "E", 7, "E");
  ITEM_DISC_PCT.set(hulv_item(odd, "WIDGET", "Widget given away", 1, 9.99, "HW1", 4.10), 100);
  ITEM_DISC_PCT.set(hulv_item(odd, "GADGET", "Gadget nearly free", 1, 45.50, "HW2", 30.00), 99.95f);
  ITEM_MULTIPLIER.set(hulv_item(odd, "WIDGET", "Widget by the third", 1, 9.99, "HW1", 4.10), 0.3333333f);
  ITEM_MULTIPLIER.set(hulv_item(odd, "BOLTS", "Bolts taken back", 1, 3.00, "HW1", 0.25), -150.5f);
  ITEM_DISC_PCT.set(hulv_item(odd, "GADGET", "Gadget a third off", 2.5f, 45.50, "HW2", 30.00), 33.33f);
  hulv_item(odd, "NOTLISTED", "Repair", 1, 12.34567, "ZZZ", 5.00);
  hulv_item(odd, "            ", "Delivered Tuesday", 0, 0, "   ");
  hulv_item(odd, "SOAP", "Soap", 3, 2.50, "HW2", 1.00);
  ITEM_STATE_TAX_FLAG.set(hulv_item(odd, "CANDY", "Candy", 2, 10.50, "FD1", 6.25), "N");
  odd.payment(TENDER_CODE::CASH, 60.00);
  odd.payment(TENDER_CODE::CASH, 40.00);

  // A return to an account customer.
  Transaction& ret = store.transaction('R', "1004", "940215");
  HDR_CUSTOMER.set(ret.header, "C00002");
  hulv_item(ret, "GADGET", "Gadget", 1, 45.50, "HW2", 30.00);
  ret.payment(TENDER_CODE::CASH, 45.50);

  // Seven payment records of an account sale paid short: five are read,
  // their total and the charge both shown.
  Transaction& many = store.transaction('S', "1005", "940215");
  HDR_CUSTOMER.set(many.header, "C00003");
  hulv_item(many, "WIDGET", "Widget", 20, 9.99, "HW1", 4.10);
  for (int p = 1; p <= 7; ++p) many.payment(p % 2 == 0 ? TENDER_CODE::CHEQUE : TENDER_CODE::CASH, 10.00 * p);

  // A void, a gift certificate and an expense.
  Transaction& voided = store.transaction('S', "*VOID*", "940215");
  hulv_item(voided, "WIDGET", "Widget", 1, 9.99, "HW1", 4.10);
  voided.payment(TENDER_CODE::CASH, 9.99);
  Transaction& gift = store.transaction('G', "1006", "940215");
  hulv_item(gift, "NON", "Gift certificate", 1, 25.00, "NON");
  gift.payment(TENDER_CODE::CHEQUE, 25.00);
  Transaction& expense = store.transaction('X', "1007", "940215");
  HDR_EXPENSE_ACCOUNT.set(expense.header, "510000");
  hulv_item(expense, "NON", "Window cleaning", 1, 15.00, "NON");
  expense.payment(TENDER_CODE::CASH, 15.00);

  // What the file does not hold: an item count of 32767 and one of -1, a
  // clerk password that does not decode, a cash-customer link to the
  // control record and a stale one to another sale's details, a tender
  // code past the labels.
  Transaction& negative = store.transaction('S', "1009", "940215");
  HDR_CLERK_PASSWORD.set(negative.header, std::string(12, '\0'));
  negative.payment(TENDER_CODE::CASH, 5.00);
  negative.keep_header_counts = true;
  HDR_ITEM_COUNT.set(negative.header, -1);
  HDR_PAYMENT_COUNT.set(negative.header, 1);
  HDR_PSHDR_REC.set(negative.header, 2);  // the first layaway's details
  Transaction& past_labels = store.transaction('S', "1010", "940215");
  hulv_item(past_labels, "WIDGET", "Widget", 1, 9.99, "HW1", 4.10);
  past_labels.payment(9, 9.99);

  // Outside the selection: another division, another date, another clerk.
  Transaction& harbour = store.transaction('S', "4001", "940215");
  HDR_DIVISION.set(harbour.header, "02");
  hulv_item(harbour, "WIDGET", "Widget", 1, 9.99, "HW1");
  harbour.payment(TENDER_CODE::CASH, 9.99);
  Transaction& later = store.transaction('S', "1011", "940216");
  hulv_item(later, "WIDGET", "Widget", 1, 9.99, "HW1");
  later.payment(TENDER_CODE::CASH, 9.99);
  Transaction& jones = store.transaction('S', "1012", "940215");
  HDR_CLERK_PASSWORD.set(jones.header, scramble_password("JONES", kDefaultPasswordKey));
  HDR_SALESREP.set(jones.header, "R02");
  hulv_item(jones, "WIDGET", "Widget", 1, 9.99, "HW1");
  jones.payment(TENDER_CODE::FIRST_CARD, 9.99);

  // Last in the file, as its count takes every record after it.
  Transaction& too_many = store.transaction('S', "1008", "940215");
  hulv_item(too_many, "WIDGET", "Widget", 1, 9.99, "HW1", 4.10);
  too_many.payment(TENDER_CODE::CASH, 9.99);
  too_many.keep_header_counts = true;
  HDR_ITEM_COUNT.set(too_many.header, 32767);
  HDR_PAYMENT_COUNT.set(too_many.header, 1);
  HDR_PSHDR_REC.set(too_many.header, 1);

  HDR_LINK.set(deposit.header, store.header_record_of(layaway));
  HDR_LINK.set(card_deposit.header, store.header_record_of(layaway));
  HDR_LINK.set(pick_up.header, store.header_record_of(paid_up));
  HDR_LINK.set(cancel.header, store.header_record_of(layaway));
  HDR_LINK.set(rental_cancel.header, store.header_record_of(rental));
}

}  // namespace orv::test
