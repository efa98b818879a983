// TOVY, the receipt and invoice printing program. Handed a transaction by
// the sales program (or by posting on its behalf, under the sales program's
// name) it prints it and hands straight back; started any other way it is
// the invoice look-up: it shows the last invoice of PSBDY, steps to the
// previous or next one with F3 and F4, finds a typed invoice number and
// prints the invoice chosen. Either way it ends by handing over to the sales
// program LURF, or to the screen-report viewer MOTZ when this run's print
// went to the screen-report file, and writes nothing into CALLER_NAME.
//
// Its screen is the sale screen already on display: it writes only the
// invoice number, date and customer into it and uses rows 24 and 25.
//
// The print of a transaction (preparation, the printed form, the size and
// serial grid) is reached through PrintRoutines, the real one by default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/record.h"
#include "printing/print_output.h"
#include "reprint/print/prepare_and_print.h"
#include "reprint/print/serial_grid.h"
#include "utilities/frame.h"

namespace orv {

// The clerk file the suite keeps open across programs. The program's other
// files have the numbers of reprint/print/prepare_and_print.h.
inline constexpr int kClerkFile = 50;

// The print of a transaction as the driver calls it, on the one PrintRun the
// program keeps for its run: the grid's start (MATRIX_MODE, its limits and
// INSERIAL as file 9) and the print of the header in run.header. Tests hand
// in their own.
struct PrintRoutines {
  std::function<void(reprint::PrintRun&)> start_grid = reprint::start_serial_grid;
  std::function<void(reprint::PrintRun&)> prepare_and_print = reprint::prepare_and_print;
};

class Tovy : public ProgramFrame {
 public:
  Tovy(dos::Machine& machine, SharedBlock& block, PrintRoutines print = {});

  // The messages of the look-up, by their numbers in MESS.
  enum Message {
    kPromptMessage = 1,
    kBeginningMessage = 2,
    kNoInvoicesMessage = 3,
    kEndMessage = 4,
    kNotFoundMessage = 5,
    kScreenReportMessage = 6,
  };

 protected:
  void after_arming() override;
  void job() override;

 private:
  void read_start_settings();
  void reopen_clerk_file();
  void open_transaction_files();
  void print_handed_transaction();
  void correct_posting_flag();
  void log_event(const std::string& text);
  void look_up();
  void show_last_header();
  void step_back();
  void step_forward();
  bool search(const std::string& entered);
  void show_header(const dos::Record& header, int32_t record);
  bool read_body(int32_t record, dos::Record& out);
  void print(const dos::Record& record, int32_t record_number, bool found_by_look_up);
  void show_message(int k, int16_t colour);
  void clear_row_24();
  [[noreturn]] void exit_to_caller();

  PrintRoutines print_;
  PrintOutput printer_;
  reprint::PrintRun run_;
  bool GL_FLAG_FIRM = false;
  int32_t PRINT_RECORD = 0;
  int32_t BODY_RECORD_COUNT = 0;
  int16_t POSTED_LAYAWAY_COUNT = 0;
  int32_t SHOWN_RECORD = 0;
  std::string SHOWN_INVOICE;
};

// GL_FLAG_FIRM: the two client firms whose printing program corrects the
// real-time posting flag.
bool gl_flag_firm(const std::string& company_name);
// GST_NUMBER: STORE_GST_NUMBER padded to 10; 10 blanks when it is blank.
std::string gst_number(const std::string& store_gst_number);

}  // namespace orv
