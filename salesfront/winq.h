// WINQ, the sales front end: the gate in front of the sales program. It reads
// the set-up files in a fixed order and, at the first gap, names what is
// missing and hands over to the program that sets it up (which comes back
// through CALLER_NAME); otherwise it fills the sale lists and settings into
// the long part of the shared block, draws the empty sale screen, takes the
// profit centre of the sale and hands over to the sales program LURF. It
// asks for no rights and keeps nothing between runs.
//
// The checks, in order, each with its message and set-up program:
//   1 the tender file (1,200 or 1,600 bytes, a cash bank account)  KELD
//   2 the print positions of the receipt or the invoice form       FARN
//   3 the general-ledger special accounts and distribution         HABZ
//   4 the sales representatives                                    VOSK
//   5 the customer terms      (with the receivables interface)     VOSK
//   6 the customer types      (with the receivables interface)     VOSK
//   7 the cash customer "CASH" (with the receivables interface)    GIRT
//   8 the non-stock product "NON" in the current location's index KIVE
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record.h"
#include "utilities/frame.h"

namespace orv {

class Winq : public ProgramFrame {
 public:
  Winq(dos::Machine& machine, SharedBlock& block);

  // The messages, by their numbers in MESS.
  enum Message {
    kTendersMessage = 1,
    kFormsMessage = 2,
    kRepsMessage = 3,
    kTermsMessage = 4,
    kTypesMessage = 5,
    kIncludedMessage = 7,
    kProfitCentreMessage = 8,
    kReturningMessage = 9,
    kSpecialAccountsMessage = 11,
    kCashCustomerMessage = 12,
    kNonStockMessage = 13,
  };

  // The profit-centre list of the division: up to 34 entries of 31
  // characters (code and name), element 0 unused.
  static constexpr int kMostProfitCentres = 34;

 protected:
  void after_arming() override;
  void job() override;

 private:
  void set_long_part_defaults();
  void read_tender_file();
  void take_store_division();
  void read_special_accounts();
  void read_form_layouts();
  void check_tender_file();
  void check_form_positions();
  void check_special_accounts();
  void read_representatives();
  void read_terms();
  void read_types();
  void find_cash_customer();
  void check_non_stock_product();
  // The sale screen and the hand-over.
  void build_profit_centre_list();
  void build_tender_table();
  void draw_sale_screen();
  void draw_heading_labels();
  void draw_item_grid();
  void choose_profit_centre();
  void take_sale_tax_rates();
  [[noreturn]] void refuse(int message_no, const char* program_code);

  // Working values of the checks.
  int64_t TENDER_FILE_LENGTH = 0;
  std::string CASH_BANK_ACCOUNT;
  std::string STORE_DIVISION = "  ";
  int16_t DISTRIBUTION_COUNT = 0;
  std::array<std::string, 15> SPECIAL_ACCOUNTS;  // 1-14 used
  int16_t RECEIPT_FORM_CPI = 0;
  int16_t INVOICE_FORM_CPI = 0;
  std::vector<std::string> card_names_;
  std::vector<std::string> PROFIT_CENTRES;  // element 0 unused
};

}  // namespace orv
