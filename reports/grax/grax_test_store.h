// The store of GRAX's tests: one week of February 1994 in division 01 with
// every transaction type and alternate, a void, a "D", discounts and
// restocking charges, Canadian cash with and without change, account
// customers paid short and refunded, lines of several product lines (one not
// in INPRLINE), products with an included tax code, a unit factor and one
// not in the index, and a few invoices the selection must leave out (another
// division, another date, another clerk and rep). The products' tax codes
// and unit factors are listed here too, so the tests' independent recount
// reads them from this table and not from the program.
#pragma once

#include <map>
#include <string>

#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/store_builder.h"

namespace orv::test {

struct TestProduct {
  const char* code;
  const char* line;
  char tax_code;
  double unit_factor;
};
inline constexpr TestProduct kGraxProducts[] = {
    {"WIDGET", "HW1", 'E', 1}, {"GADGET", "HW2", 'E', 1},   {"NON", "NON", 'E', 1},
    {"RENT-TUX", "R01", 'E', 1}, {"BOLTS", "HW1", 'E', 12}, {"CANDY", "FD1", 'I', 1},
    {"SOAP", "HW2", 'N', 0}};

// The products a line's tax code and unit factor come from: what the index
// leads to ("NOTLISTED" is in no run, so it keeps "E" and 1); a stored
// factor below 1, or no number at all, counts as 1.
inline std::map<std::string, std::pair<char, double>> grax_product_table() {
  std::map<std::string, std::pair<char, double>> table;
  for (const TestProduct& p : kGraxProducts)
    table[FNPAD(p.code, 12)] = {p.tax_code, p.unit_factor > 1 ? p.unit_factor : 1};
  return table;
}

inline void grax_test_store(StoreBuilder& store) {
  using namespace psbdy;
  store.tender(1, "VISA", "4500000001", "110100");
  store.tender(2, "MasterCard", "5100000002", "110200");
  store.cash_bank("101000");
  pscc::CDN_BANK_ACCOUNT.set(store.settings(), "101500");

  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  sysparam::PROFIT_CENTER_FLAG.set(store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk"), "Y");
  store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");

  store.clerk("SMITH", "Jane Smith");
  store.clerk("JONES", "Bob Jones");

  for (const TestProduct& p : kGraxProducts) {
    dos::Record& r = store.product(p.code, p.code, p.line, std::string_view(p.code) == "GADGET" ? IndexRun::kB : IndexRun::kA);
    invent::PRODUCT_TAX_CODE.set(r, std::string(1, p.tax_code));
    invent::UNIT_FACTOR.set(r, p.unit_factor);
  }
  for (const char* line : {"HW2", "HW1", "R01"}) store.product_line(line);

  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone");

  const auto taxed = [](Transaction& t, float city, float state) {
    HDR_CITY_TAX_RATE.set(t.header, city);
    HDR_CITY_TAX_STATUS.set(t.header, "E");
    HDR_STATE_TAX_RATE.set(t.header, state);
    HDR_STATE_TAX_STATUS.set(t.header, "E");
  };
  const auto state_taxed = [](dos::Record& item, const char* line) -> dos::Record& {
    ITEM_STATE_TAX_FLAG.set(item, "E");
    ITEM_PRODUCT_LINE.set(item, line);
    return item;
  };

  // 1. A cash sale of two lines, both taxes extra, at 9 in the morning.
  Transaction& sale = store.transaction('S', "1001", "940214");
  taxed(sale, 5, 7);
  state_taxed(sale.item("WIDGET", "Widget", 2, 9.99), "HW1");
  state_taxed(sale.item("BOLTS", "Bolts by the dozen", 24, 3.00), "HW1");
  sale.payment(TENDER_CODE::CASH, 30.00);
  HDR_TIME.set(sale.header, "09:15:00");

  // 2. An account sale with 10 % off, paid short by card (tax on tax).
  Transaction& account = store.transaction('S', "1002", "940214");
  taxed(account, 5, 7);
  HDR_PROFIT_CENTER.set(account.header, "BB");
  HDR_CUSTOMER.set(account.header, "C00001");
  HDR_SALESREP.set(account.header, "R01");
  HDR_DISCOUNT.set(account.header, 10);
  HDR_DISCOUNT_IS_PCT.set(account.header, "Y");
  state_taxed(account.item("WIDGET", "Widget", 10, 9.99), "HW1");
  ITEM_DISC_PCT.set(state_taxed(account.item("GADGET", "Gadget", 1, 45.50), "HW2"), 5);
  account.payment(TENDER_CODE::FIRST_CARD, 50.00);
  HDR_TIME.set(account.header, "09:40:00");

  // 3. An account customer's return refunded in part.
  Transaction& ret = store.transaction('R', "1003", "940214");
  HDR_CUSTOMER.set(ret.header, "C00002");
  state_taxed(ret.item("GADGET", "Gadget", 1, 100.00), "HW2");
  ret.payment(TENDER_CODE::CASH, 30.00);
  HDR_TIME.set(ret.header, "11:05:00");

  // 4. A purchase (a return, alternate), with an included city tax.
  Transaction& purchase = store.transaction('R', "1004", "940214");
  HDR_ALTERNATE.set(purchase.header, "Y");
  HDR_CITY_TAX_RATE.set(purchase.header, 5);
  HDR_CITY_TAX_STATUS.set(purchase.header, "I");
  HDR_STATE_TAX_RATE.set(purchase.header, 7);
  HDR_STATE_TAX_STATUS.set(purchase.header, "E");
  state_taxed(purchase.item("CANDY", "Candy", 4, 10.50), "FD1");
  purchase.payment(TENDER_CODE::CASH, 40.00);
  HDR_TIME.set(purchase.header, "11:30:00");

  // 5-8. Layaways and rentals: new ones and later deposits.
  Transaction& layaway = store.transaction('L', "1005", "940214");
  ITEM_PRODUCT_LINE.set(layaway.item("GADGET", "Gadget", 1, 50.00), "HW2");
  layaway.payment(TENDER_CODE::CASH, 10.00);
  Transaction& more = store.transaction('L', "1006", "940215");
  more.payment(TENDER_CODE::CHEQUE, 20.00);
  Transaction& rental = store.transaction('L', "1007", "940215");
  HDR_ALTERNATE.set(rental.header, "Y");
  ITEM_PRODUCT_LINE.set(rental.item("RENT-TUX", "Tuxedo rental", 1, 80.00), "R01");
  rental.payment(TENDER_CODE::FIRST_CARD + 1, 80.00);
  Transaction& rental_more = store.transaction('L', "1008", "940215");
  HDR_ALTERNATE.set(rental_more.header, "Y");
  HDR_LINK.set(rental_more.header, 131072);  // a record number past 65535 whose low 16 bits are 0
  rental_more.payment(TENDER_CODE::CASH, 15.00);
  HDR_TIME.set(rental_more.header, "14:10:00");

  // 9-10. A pick-up and a rental drop-off with applied deposits; the
  // drop-off carries a restocking charge.
  Transaction& pick_up = store.transaction('P', "1009", "940215");
  taxed(pick_up, 5, 7);
  state_taxed(pick_up.item("GADGET", "Gadget", 1, 50.00), "HW2");
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 20.00);
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 30.00);  // replaces the first
  pick_up.payment(TENDER_CODE::CASH, 26.00);
  HDR_TIME.set(pick_up.header, "14:45:00");
  Transaction& drop_off = store.transaction('P', "1010", "940215");
  HDR_ALTERNATE.set(drop_off.header, "Y");
  HDR_RESTOCK.set(drop_off.header, 5);
  ITEM_PRODUCT_LINE.set(drop_off.item("RENT-TUX", "Tuxedo rental", 1, 80.00), "R01");
  drop_off.payment(TENDER_CODE::DEPOSIT_APPLIED, 80.00);
  HDR_TIME.set(drop_off.header, "16:00:00");

  // 11-12. Cancellations with a restocking charge of 10 %.
  Transaction& cancel = store.transaction('C', "1011", "940215");
  HDR_RESTOCK.set(cancel.header, 10);
  HDR_RESTOCK_IS_PCT.set(cancel.header, "Y");
  ITEM_PRODUCT_LINE.set(cancel.item("GADGET", "Gadget", 1, 50.00), "HW2");
  cancel.payment(TENDER_CODE::CASH, 25.00);
  Transaction& rental_cancel = store.transaction('C', "1012", "940215");
  HDR_ALTERNATE.set(rental_cancel.header, "Y");
  ITEM_PRODUCT_LINE.set(rental_cancel.item("RENT-TUX", "Tuxedo rental", 1, 80.00), "R01");
  rental_cancel.payment(TENDER_CODE::FIRST_CARD + 1, 60.00);

  // 13-15. A gift certificate, an expense and a deposit letter D.
  Transaction& gift = store.transaction('G', "1013", "940215");
  ITEM_PRODUCT_LINE.set(gift.item("NON", "Gift certificate", 1, 25.00), "NON");
  gift.payment(TENDER_CODE::CHEQUE, 25.00);
  Transaction& expense = store.transaction('X', "1014", "940215");
  HDR_EXPENSE_ACCOUNT.set(expense.header, "510000");
  ITEM_PRODUCT_LINE.set(expense.item("NON", "Window cleaning", 1, 15.00), "NON");
  expense.payment(TENDER_CODE::CASH, 15.00);
  HDR_TIME.set(expense.header, "16:20:00");
  Transaction& deposit = store.transaction('D', "1015", "940215");
  deposit.item("            ", "Deposit", 0, 0);
  deposit.payment(TENDER_CODE::CHEQUE, 12.00);

  // 16. A void.
  Transaction& voided = store.transaction('S', "*VOID*", "940215");
  ITEM_PRODUCT_LINE.set(voided.item("WIDGET", "Widget", 1, 9.99), "HW1");
  voided.payment(TENDER_CODE::CASH, 9.99);

  // 17-18. Canadian cash: with change given in local money, and exchanged.
  Transaction& cdn = store.transaction('S', "1017", "940215");
  state_taxed(cdn.item("NOTLISTED", "Repair", 1, 45.00), "ZZZ");
  state_taxed(cdn.item("SOAP", "Soap", 2, 2.50), "HW2");
  HDR_STATE_TAX_RATE.set(cdn.header, 7);
  HDR_STATE_TAX_STATUS.set(cdn.header, "E");
  dos::Record& loonies = cdn.payment(TENDER_CODE::CASH, 53.50);
  PAY_REFERENCE.set(loonies, "80.00");
  PAY_EXPIRY.set(loonies, "70.00");
  PAY_AUTH_NO.set(loonies, "0");
  PAY_CHANGE.set(loonies, 6.43);
  HDR_TIME.set(cdn.header, "25:00:00");  // a clock the hours do not have
  Transaction& exchanged = store.transaction('S', "1018", "940215");
  ITEM_PRODUCT_LINE.set(exchanged.item("NON", "Service", 1, 20.00), "NON");
  dos::Record& change = exchanged.payment(TENDER_CODE::CASH, 20.00);
  PAY_EXPIRY.set(change, "30.00");
  PAY_AUTH_NO.set(change, "3.25");
  HDR_TIME.set(exchanged.header, "        ");

  // 19. Another clerk and rep's sale, seen only by all cashiers and reps.
  Transaction& jones = store.transaction('S', "1019", "940215");
  HDR_CLERK_PASSWORD.set(jones.header, scramble_password("JONES", kDefaultPasswordKey));
  HDR_SALESREP.set(jones.header, "R02");
  ITEM_PRODUCT_LINE.set(jones.item("WIDGET", "Widget", 1, 9.99), "HW1");
  jones.payment(TENDER_CODE::FIRST_CARD, 9.99);
  HDR_TIME.set(jones.header, "17:59:59");

  // 20-21. Outside the selection: another division, another date.
  Transaction& harbour = store.transaction('S', "2001", "940215");
  HDR_DIVISION.set(harbour.header, "02");
  ITEM_PRODUCT_LINE.set(harbour.item("WIDGET", "Widget", 1, 9.99), "HW1");
  harbour.payment(TENDER_CODE::CASH, 9.99);
  Transaction& later = store.transaction('S', "1020", "940216");
  ITEM_PRODUCT_LINE.set(later.item("WIDGET", "Widget", 1, 9.99), "HW1");
  later.payment(TENDER_CODE::CASH, 9.99);

  HDR_LINK.set(more.header, store.header_record_of(layaway));
  HDR_LINK.set(pick_up.header, store.header_record_of(layaway));
  HDR_LINK.set(cancel.header, store.header_record_of(layaway));
  HDR_LINK.set(drop_off.header, store.header_record_of(rental));
  HDR_LINK.set(rental_cancel.header, store.header_record_of(rental));
}

}  // namespace orv::test
