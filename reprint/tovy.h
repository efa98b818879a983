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
// serial grid) is handed in as PrintRoutines, so that the driver does not
// depend on how the print is made; the default prints nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/record.h"
#include "printing/print_output.h"
#include "utilities/frame.h"

namespace orv {

// The files TOVY keeps open from its start to its exit.
inline constexpr int kArIndexFile = 4;
inline constexpr int kArCustsFile = 6;
inline constexpr int kBodyFile = 7;
inline constexpr int kCashCustomerFile = 8;
inline constexpr int kSerialFile = 9;
// The clerk file the suite keeps open across programs.
inline constexpr int kClerkFile = 50;
// The tender and settings file, opened for the one-byte correction only.
inline constexpr int kSettingsFile = 10;

// The printer output library as the print of one transaction calls it: the
// job start of SPSPOOL and SPREADY, each on the program's print output. The
// driver learns through ready whether this run's print went to the
// screen-report file.
struct PrinterCalls {
  std::function<void()> job_start;
  std::function<void(int16_t FORM_NO, int16_t READY_MODE, int16_t PROMPT_ROW)> ready;
};

// What the print of one transaction is given: the program's machine, block,
// field routines, messages and statements (every call that can fail goes
// through stmt, so the program's error handler answers it), the printer
// calls and what the start set up. Files 4, 6, 7, 8 (and 9 with a grid) are
// open.
struct PrintContext {
  dos::Machine& machine;
  SharedBlock& block;
  FieldIo& io;
  // The program's statements, for a library routine that arms its own handler.
  dos::Statements& statements;
  // Runs op as statement number through the program's handler; true when it
  // completed, false when the handler let the program go on after it.
  std::function<bool(int number, const std::function<void()>& op)> stmt;
  // MESS, numbered from 1 (entry 0 unused).
  const std::vector<std::string>& messages;
  PrinterCalls printer;
  std::string GST_NUMBER;   // STORE_GST_NUMBER padded to 10
  char MATRIX_MODE = 'N';   // "S", "L", "C" or "N"
  int16_t PSHDR_COUNT = 0;
  int16_t RUN_A_COUNT = 0;  // run A of ARINDEX (run B is AR_INDEX_COUNT)
};

// The transaction to print: the PSBDY record read (a header when it begins
// with "H"; anything else prints nothing) and its record number. found_by_look_up
// is true for an invoice the look-up found (the form may then be asked for).
struct PrintRequest {
  const dos::Record& record;
  int32_t record_number = 0;
  bool found_by_look_up = false;
};

struct PrintRoutines {
  // The size and serial grid's start when MATRIX_MODE is not "N": its limits
  // and its table. File 9 (INSERIAL) is open.
  std::function<void(PrintContext&)> start_grid = [](PrintContext&) {};
  // The print of one transaction.
  std::function<void(PrintContext&, const PrintRequest&)> prepare_and_print =
      [](PrintContext&, const PrintRequest&) {};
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
  PrintContext context_;
  bool GL_FLAG_FIRM = false;
  int32_t PRINT_RECORD = 0;
  int32_t BODY_RECORD_COUNT = 0;
  int16_t POSTED_LAYAWAY_COUNT = 0;
  int32_t SHOWN_RECORD = 0;
  std::string SHOWN_INVOICE;
  bool screen_report_ = false;  // this run's SPREADY chose the screen-report file
};

// GL_FLAG_FIRM: the two client firms whose printing program corrects the
// real-time posting flag.
bool gl_flag_firm(const std::string& company_name);
// MATRIX_MODE: character 13 of INVENTORY_OPTIONS when "S", "L" or "C", else "N".
char matrix_mode(const std::string& inventory_options);
// GST_NUMBER: STORE_GST_NUMBER padded to 10; 10 blanks when it is blank.
std::string gst_number(const std::string& store_gst_number);

}  // namespace orv
