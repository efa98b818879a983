// The receivables side of one transaction being posted: the customer found
// through ARINDEX, the open items of ARBKET (chained per customer in the
// order of their documents, a pick-up's layaway deposits moved behind its
// own item) with the balance of ARCUSTS, and the customer's sales per period
// in ARSALE of the year and, as the previous year's totals, of the next.
// Every record goes through the transaction's write set under the locks of
// ARINDEX, ARCUSTS and ARBKET or ARSALE. A receivable whose customer is not
// found, and a chain or pointer outside its file, leave the transaction
// unposted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "posting/ledger_run.h"

namespace orv {

class Receivables {
 public:
  Receivables(PostingContext& context, PostingTransaction& t) : context_(context), t_(t) {}

  // The customer's ARCUSTS record through ARINDEX (run A, then run B), 0
  // when it has none; sets AR_INDEX_COUNT. ARINDEX must be open.
  int16_t FIND_CUSTOMER(std::string_view code);
  // An open item of the pending sign, amount, kind, document and reference.
  void ADD_OPEN_ITEM(const PendingPosting& p);
  // The transaction's sales and stock cost into the customer's ARSALE cell
  // of the period, and into next year's previous-year cell.
  void UPDATE_CUSTOMER_SALES();

 private:
  void join_customer_files();
  bool read_count(int file_no, const std::string& name, dos::Record& first, int16_t& count);
  int16_t next_link(int16_t link, int16_t count, int& steps);
  void relink_deposits(int16_t customer_no, int16_t item_no, const std::string& document);
  bool add_sales(int file_no, const std::string& name, int slot, dos::Record& customer, int16_t customer_no,
                 int cell);

  PostingContext& context_;
  PostingTransaction& t_;
};

}  // namespace orv
