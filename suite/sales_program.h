// LURF, the least stand-in of the sales program: it records no sale, but
// lists the unposted transactions of PSBDY (invoice, date, type, customer,
// the lines' total before tax) and lets the user hand one on as a finished sale is handed on:
// TRANSACTION_RECORD names its header, FORM_OFFSET the form to print (the
// invoice when only the invoice form is set up, else the receipt),
// ALTERNATE_FLAG its alternate mark and the cash customer's address line 3
// and postal code are blank; then, with LURF + suffix in CALLER_NAME, to
// JEBA for real-time posting when the tender file's GL_REALTIME says so, or
// straight to TOVY to print. When a sale comes back (TRANSACTION_RECORD
// above 0) it says what became of it (posted, or back from printing) and
// offers the list again with TRANSACTION_RECORD 0.
// F3 on the list starts the printing program's invoice look-up (no
// transaction, CALLER_NAME as it came), which comes back here. Esc or F10 on
// the list goes back to the point-of-sale menu.
//
// Resource: MESS 1 the title, 2 the key hint, 3 the column heading, 4 "There
// are no unposted transactions.", 5 "Invoice ", 6 " is back from printing.",
// 7 the exit text to the menu, 8 ". Please wait ...", 9 the exit text to
// posting, 10 to printing, 11-18 the type words of S R L D P C G X, 19-22 the
// alternate words of R L P C, 23 " is not installed.", 24 " has been posted.",
// 25 the exit text to the invoice look-up.
#pragma once

#include <string>
#include <vector>

#include "suite/stand_in.h"

namespace orv {

FrameTable lurf_frame();

// One line of the list: an unposted transaction.
struct UnpostedSale {
  int32_t header_record = 0;
  std::string invoice, date, type, customer, alternate;
  double total = 0;  // the lines before tax: quantity x price less discount
};

class SalesProgram : public StandIn {
 public:
  SalesProgram(dos::Machine& machine, SharedBlock& block) : StandIn(machine, block, lurf_frame()) {}

  const std::vector<UnpostedSale>& sales() const { return sales_; }

 protected:
  void job() override;

 private:
  static constexpr int kListRows = kLastBodyRow - kFirstBodyRow;
  void take_back_sale();
  void read_unposted_sales();
  std::string type_word(const std::string& type, const std::string& alternate) const;
  std::string list_line(const UnpostedSale& sale);
  // The index of the sale picked, or -1 when the user left.
  int pick_sale();
  // Whether the sale's header still stands at its record, unposted: another
  // station may have posted it, or removed posted invoices and so moved
  // every transaction, since the list was read.
  bool still_listed(const UnpostedSale& sale);
  // Returns only when the program to hand on to is not installed.
  void hand_on(const UnpostedSale& sale);
  void look_up_invoice();
  bool realtime_posting();

  std::vector<UnpostedSale> sales_;
};

}  // namespace orv
