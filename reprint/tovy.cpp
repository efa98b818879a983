#include "reprint/tovy.h"

#include <optional>

#include "platform/clock.h"
#include "platform/file_table.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/event_log.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "utilities/program_tables.h"

namespace orv {

namespace {

// The driver's statement numbers (50000-50999; print preparation has
// 51000 up, the printer output library 61000 up), by step.
constexpr int kOpenCashCustomerFileStatement = 50100;
constexpr int kReadCashCustomerCountStatement = 50110;
constexpr int kOpenBodyFileStatement = 50120;
constexpr int kReadBodyControlStatement = 50130;
constexpr int kOpenArIndexFileStatement = 50140;
constexpr int kReadArIndexCountsStatement = 50150;
constexpr int kOpenArCustsFileStatement = 50160;
constexpr int kReopenClerkFileStatement = 50170;
constexpr int kReadHandedRecordStatement = 50200;
constexpr int kOpenSettingsFileStatement = 50300;
constexpr int kUpdateSettingsStatement = 50310;
constexpr int kCloseSettingsFileStatement = 50320;
constexpr int kReadBodyStatement = 50400;
constexpr int kSearchStatement = 50410;
constexpr int kReadCashCustomerStatement = 50420;
constexpr int kOpenEventLogStatement = 50710;
constexpr int kAppendEventLogStatement = 50720;
constexpr int kCloseEventLogStatement = 50730;

constexpr int kArCustsRecordLength = 350;
constexpr int16_t kEntryWidth = 6;

std::string without_blanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Two invoice numbers name the same invoice when they agree without their
// blanks: a number stored left-justified is the number typed.
bool same_invoice(const std::string& a, const std::string& b) {
  return without_blanks(a) == without_blanks(b);
}

bool is_header(const dos::Record& record) {
  return record.size() > 0 && psbdy::RECORD_KIND.get(record)[0] == psbdy::kHeaderKind;
}

}  // namespace

bool gl_flag_firm(const std::string& company_name) {
  return company_name.compare(0, 7, "TELMIRK") == 0 || company_name.compare(0, 8, "FOSSADEN") == 0;
}

std::string gst_number(const std::string& store_gst_number) {
  return without_blanks(store_gst_number).empty() ? std::string(10, ' ') : FNPAD(store_gst_number, 10);
}

Tovy::Tovy(dos::Machine& machine, SharedBlock& block, PrintRoutines print)
    : ProgramFrame(machine, block, tovy_frame()),
      print_(std::move(print)),
      printer_(machine, io(), statements(), tovy_frame().form),
      run_(printer_, messages()) {}

// Before the program's own file is opened: a sale without a transaction goes
// straight back to the sales program, no file opened or closed; then the
// settings of the start.
void Tovy::after_arming() {
  PRINT_RECORD = 0;
  if (block().CALLER_NAME == program_name("LURF")) {
    if (block().TRANSACTION_RECORD <= 0) chain(program_name("LURF"));
    PRINT_RECORD = block().TRANSACTION_RECORD;
  }
  read_start_settings();
}

void Tovy::read_start_settings() {
  GL_FLAG_FIRM = gl_flag_firm(block().COMPANY_NAME);
  run_.GST_NUMBER = gst_number(block().STORE_GST_NUMBER);
  print_.start_grid(run_);
}

void Tovy::job() {
  reopen_clerk_file();
  open_transaction_files();
  if (PRINT_RECORD > 0)
    print_handed_transaction();
  else
    look_up();
  exit_to_caller();
}

// With the suite's files kept open across programs and the clerk file to be
// held locked, the clerk file is opened afresh as file 50 for the programs
// that follow; this program reads nothing from it.
void Tovy::reopen_clerk_file() {
  if (block().LOCK_MODE != "LOCKED" || block().CLOSE_ALL_FLAG != "N") return;
  stmt(kReopenClerkFileStatement, [this] {
    machine().files.close(kClerkFile);
    open_data_file(machine().files, block(), kClerkFile, "SYSPASWD", syspaswd::kRecordLength);
  });
}

void Tovy::open_transaction_files() {
  dos::FileTable& files = machine().files;
  stmt(kOpenCashCustomerFileStatement,
       [&] { open_data_file_to_read(files, block(), reprint::kPshdrFile, "PSHDR", kTransactionRecordLength); });
  stmt(kReadCashCustomerCountStatement,
       [&] {
         run_.PSHDR_COUNT = read_pshdr_count(files, reprint::kPshdrFile);
         run_.stopped_removal = find_stopped_removal(files, block(), reprint::kStoppedRemovalDetailsFile);
       });
  stmt(kOpenBodyFileStatement,
       [&] { open_data_file_to_read(files, block(), reprint::kPsbdyFile, "PSBDY", kTransactionRecordLength); });
  stmt(kReadBodyControlStatement, [&] {
    const BodyControl control = read_body_control(files, reprint::kPsbdyFile);
    BODY_RECORD_COUNT = control.body_record_count;
    POSTED_LAYAWAY_COUNT = control.posted_layaway_count;
  });
  stmt(kOpenArIndexFileStatement,
       [&] { open_data_file_to_read(files, block(), reprint::kArIndexFile, ARINDEX.name, ARINDEX.record_length); });
  stmt(kReadArIndexCountsStatement, [&] {
    const IndexCounts counts = read_index_counts(files, reprint::kArIndexFile, ARINDEX);
    block().AR_INDEX_COUNT = counts.run_b;
  });
  stmt(kOpenArCustsFileStatement,
       [&] { open_data_file_to_read(files, block(), reprint::kArcustsFile, "ARCUSTS", kArCustsRecordLength); });
}

void Tovy::print_handed_transaction() {
  dos::Record record(kTransactionRecordLength);
  stmt(kReadHandedRecordStatement, [&] { machine().files.get(reprint::kPsbdyFile, PRINT_RECORD, record); });
  if (is_header(record)) print(record, PRINT_RECORD, false);
  if (block().GL_POST != "Y" && GL_FLAG_FIRM) correct_posting_flag();
}

// The two client firms print with real-time posting on: a run that finds it
// off logs the fact and turns it on again, in the block for the programs that
// follow and in the settings record of PSCC. Only the flag's byte is
// replaced, under the file's lock, so a setting another station saved
// meanwhile is kept.
void Tovy::correct_posting_flag() {
  log_event("GL.POST$ is " + block().GL_POST + " in TOVY");
  block().GL_POST = "Y";
  dos::FileTable& files = machine().files;
  stmt(kOpenSettingsFileStatement, [&] {
    files.close(reprint::kPsccFile);
    open_data_file(files, block(), reprint::kPsccFile, "PSCC", pscc::kRecordLength);
  });
  stmt(kUpdateSettingsStatement, [&] {
    pscc::update_settings(files, reprint::kPsccFile, [](dos::Record& settings) { pscc::GL_REALTIME.set(settings, "Y"); });
  });
  stmt(kCloseSettingsFileStatement, [&] { files.close(reprint::kPsccFile); });
}

// The event log: the line appended to PSERRORS and the text shown whole on
// row 24 until the space bar.
void Tovy::log_event(const std::string& text) {
  dos::Screen& screen = machine().screen;
  screen.beep();
  clear_row_24();
  dos::FileTable& files = machine().files;
  stmt(kOpenEventLogStatement, [&] {
    files.close(kEventLogFile);
    open_data_file(files, block(), kEventLogFile, "PSERRORS", kEventLogRecordLength);
  });
  const std::string line = event_log_line(block(), machine().clock.time_text(), text);
  stmt(kAppendEventLogStatement, [&] { append_event_line(files, kEventLogFile, line); });
  stmt(kCloseEventLogStatement, [&] { files.close(kEventLogFile); });
  SPSPACE(io(), text, 24, block().COLOUR_MESSAGE);
}

void Tovy::look_up() {
  show_last_header();
  while (true) {
    clear_row_24();
    dos::Screen& screen = machine().screen;
    screen.locate(24, 4);
    screen.print(message(kPromptMessage));
    std::string key;
    std::string value = SHOWN_INVOICE;
    int16_t exit_keys = 1;
    SPINPUT(io(), 24, 57, kEntryWidth, 0, 0, 0, 0, exit_keys, kEntryWidth, key, value);
    const std::string entered = invoice_number_form(value);
    const SharedBlock& b = block();
    if (key == b.KEY_F10) return;
    if (key == b.KEY_F3) {
      if (BODY_RECORD_COUNT - POSTED_LAYAWAY_COUNT > 0)
        step_back();
      else
        show_message(kNoInvoicesMessage, b.COLOUR_MESSAGE);
    } else if (key == b.KEY_F4) {
      if (BODY_RECORD_COUNT > 0)
        step_forward();
      else
        show_message(kNoInvoicesMessage, b.COLOUR_MESSAGE);
    } else if (key.empty() && !without_blanks(entered).empty()) {
      if (search(entered)) return;
      screen.beep();
      show_message(kNotFoundMessage, 0);
    }
  }
}

// The last header of the file, from the last data record down to record 2.
// With none, nothing is shown and the steps start below the first record.
void Tovy::show_last_header() {
  dos::Record record(kTransactionRecordLength);
  for (int32_t r = BODY_RECORD_COUNT + 1; r >= 2; --r) {
    if (read_body(r, record) && is_header(record)) {
      show_header(record, r);
      return;
    }
  }
  SHOWN_RECORD = 1;
}

void Tovy::step_back() {
  dos::Record record(kTransactionRecordLength);
  for (int32_t r = SHOWN_RECORD - 1; r >= 2; --r) {
    if (read_body(r, record) && is_header(record)) {
      show_header(record, r);
      return;
    }
  }
  SHOWN_RECORD = 2;
  machine().screen.beep();
  show_message(kBeginningMessage, 0);
}

void Tovy::step_forward() {
  dos::Record record(kTransactionRecordLength);
  const int32_t last = BODY_RECORD_COUNT + 1;
  for (int32_t r = SHOWN_RECORD + 1; r <= last; ++r) {
    SHOWN_RECORD = r;
    if (read_body(r, record) && is_header(record)) {
      show_header(record, r);
      return;
    }
  }
  machine().screen.beep();
  show_message(kEndMessage, 0);
}

// From the header on display when its number was typed again, else from the
// first data record, header by header over their items and payments. The
// header found is shown and printed.
bool Tovy::search(const std::string& entered) {
  const int32_t first = same_invoice(entered, SHOWN_INVOICE) ? std::max<int32_t>(1, SHOWN_RECORD - 1) : 1;
  SHOWN_INVOICE = "";
  // The walk reads the control record as it starts: another station's lock
  // on the file is waited for there as at every step.
  std::optional<TransactionWalk> walk;
  if (!stmt(kSearchStatement, [&] { walk.emplace(machine().files, reprint::kPsbdyFile, first); })) return false;
  TransactionExtent place;
  dos::Record header(kTransactionRecordLength);
  bool more = true;
  while (more) {
    if (!stmt(kSearchStatement, [&] { more = walk->next(place, header); })) return false;
    if (more && same_invoice(psbdy::HDR_INVOICE_NO.get(header), entered)) {
      show_header(header, place.header_record);
      print(header, place.header_record, true);
      return true;
    }
  }
  return false;
}

void Tovy::show_header(const dos::Record& header, int32_t record) {
  dos::Screen& screen = machine().screen;
  const std::string invoice = psbdy::HDR_INVOICE_NO.get(header);
  screen.locate(3, 63);
  screen.print(invoice);
  screen.locate(3, 72);
  screen.print(FNDATFMT(block(), psbdy::HDR_DATE.get(header)));
  screen.locate(5, 2);
  screen.print(psbdy::HDR_CUSTOMER.get(header) + std::string(24, ' '));
  dos::Record details(kTransactionRecordLength);
  bool has_details = false;
  stmt(kReadCashCustomerStatement,
       [&] { has_details = read_cash_customer(machine().files, reprint::kPshdrFile, run_.PSHDR_COUNT, run_.stopped_removal, header, record, details); });
  if (has_details) {
    screen.locate(5, 8);
    screen.print("-" + pshdr::PSHDR_NAME.get(details));
  }
  SHOWN_RECORD = record;
  SHOWN_INVOICE = invoice;
}

bool Tovy::read_body(int32_t record, dos::Record& out) {
  return stmt(kReadBodyStatement, [&] { machine().files.get(reprint::kPsbdyFile, record, out); });
}

void Tovy::print(const dos::Record& record, int32_t record_number, bool found_by_look_up) {
  run_.header = record;
  run_.header_record = record_number;
  run_.look_up = found_by_look_up;
  print_.prepare_and_print(run_);
}

// A look-up message on row 24 until the space bar, the prompt cleared from
// under it first so that the row reads as the message alone.
void Tovy::show_message(int k, int16_t colour) {
  clear_row_24();
  SPSPACE(io(), message(k), 24, colour);
}

void Tovy::clear_row_24() {
  dos::Screen& screen = machine().screen;
  screen.locate(24, 1);
  screen.print(std::string(79, ' '));
}

// Files closed; to the screen-report viewer when this run's print went to the
// screen-report file, else back to the sales program. CALLER_NAME stays as
// it came.
void Tovy::exit_to_caller() {
  SPCLOSE(machine().files, block());
  clear_row_24();
  dos::Screen& screen = machine().screen;
  screen.locate(24, 1);
  screen.show_cursor(true);
  if (printer_.to_screen_report()) {
    screen.print(FNCENTRE(block(), screen, message(kScreenReportMessage)));
    chain(program_name("MOTZ"));
  }
  chain(program_name("LURF"));
}

}  // namespace orv
