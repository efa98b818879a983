// SPREADY: one call from the form's printer to channel 99 open on its
// destination, with the routine's own error handler armed throughout.
#include "printing/printer.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"
#include "platform/command_interpreter.h"
#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/keyboard.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "printing/port_options.h"
#include "printing/print_job.h"
#include "printing/statement_numbers.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/file_closing.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "shared/entry/screen_save.h"

namespace orv {

namespace {

namespace st = print_statements;

// Must match kPortTexts without its empty first entry: four parallel ports, four serial ports and
// four named printers.
constexpr int kPortCount = 12;
// Lies outside 1-99, which is how undo_screen_report knows it from a printer's own length and
// replaces it.
constexpr int kScreenReportLength = 32000;
// Used when FILE_WAIT_SECONDS is 0; locked_file writes it into the block, so later waits find it
// there.
constexpr int kDefaultWaitSeconds = 5;
constexpr double kRetryTick = 0.1;  // the pause between two silent tries of a locked file
constexpr double kSecondsPerDay = 24 * 3600.0;
constexpr char kShade = static_cast<char>(176);
const std::string kListStyle = "A";
const std::string kScreenReportFile = "SCREEN.REP";
// Takes what a spool batch would write on the screen; run_spool_batch removes it afterwards.
const std::string kCommandOutput = "PS.BAT";
// Serial line options: a job's, and the port window's and test page's.
const std::string kJobLineOptions = "9600,N,8,1,ASC,CS50000,DS50000,LF";
const std::string kTestLineOptions = "9600,N,8,1,ASC,LF";
const std::string kPortFileOptions = ",ASC,LF";

// Indexed by form number, so entry 0 is a filler and the order may not change. The last entry is
// the list's way out, not a form. load_lists changes entries 8 and 9 of its copy for country code
// "U".
const std::vector<std::string> kFormTexts = {"",
                                             "Reports",
                                             "Point of Sale Receipts",
                                             "Point of Sale Invoices",
                                             "Sales Order Invoices",
                                             "Picking Slips",
                                             "Packing Slips & Confirmations",
                                             "Customer Statements",
                                             "Vendor Cheques",
                                             "Payroll Cheques",
                                             "Purchase Orders",
                                             "Shipping Labels",
                                             "Pricing Labels",
                                             "Warehouse Labels",
                                             "Address Labels",
                                             "Vendor Labels",
                                             "Envelopes",
                                             "Return to previous menu"};
// Both constants are positions in kFormTexts and must move with it: "Pricing Labels" is entry 12,
// the return line entry 17.
constexpr int kFormPricingLabels = 12;
constexpr int kFormReturn = 17;

// Window texts only. The device name opened comes from port_device, and open_port adds the colon
// itself.
const std::vector<std::string> kPortTexts = {"",      "LPT1:", "LPT2:", "LPT3:", "LPT4:", "COM1:", "COM2:",
                                             "COM3:", "COM4:", "Local Printer 1", "Local Printer 2",
                                             "Server Printer 1", "Server Printer 2"};

// The type a stored entry stands for: 99 is User Defined.
int16_t type_in_use(int16_t stored) { return stored == kStoredUserDefined ? int16_t{PRN_USER_DEFINED} : stored; }

// Makes a form's list text singular for a title: "Vendor Cheques" gives "Vendor Cheque". The empty
// text is returned as it is, since size() - 1 would wrap round.
std::string without_last(const std::string& text) { return text.empty() ? text : text.substr(0, text.size() - 1); }

// Which device errors the handler reports by name.
std::string device_text(int number) {
  switch (number) {
    case dos::kDeviceTimeout: return "Device timeout. ";
    case dos::kDeviceFault: return "Device fault. ";
    case dos::kOutOfPaper: return "Out of paper. ";
    case dos::kDeviceUnavailable: return "Device unavailable. ";
    case dos::kDiskNotReady: return "Disk not ready. ";
    // The empty text tells on_error to go on to its other cases.
    default: return "";
  }
}

// One call of SPREADY.
class ReadyCall : private dos::ErrorHandler {
 public:
  // form_no is held by reference, so a number that take_form_printer replaces is changed in the
  // caller's variable too.
  ReadyCall(PrintOutput& out, int16_t ready_mode, int16_t& form_no, int16_t prompt_row)
      : out_(out), b_(out.block), screen_(out.io.screen), files_(out.machine.files), ready_mode_(ready_mode),
        form_no_(form_no), prompt_row_(prompt_row) {}

  void run();

 private:
  // The routine's error handler.
  dos::Resume on_error(const dos::Error& error, int statement) override;
  dos::Resume report_device(const std::string& text, int statement);
  dos::Resume locked_file(int statement);
  dos::Resume report_and_end(int number, int statement);
  // Ends in a hand-over, so ready_prompt and the handler need no return after it.
  [[noreturn]] void cancel(const std::string& program, bool from_handler);
  void blank_row_25();

  // Runs op as a numbered statement. False means the handler let it be passed over; port_window,
  // open_destination and print_test_page decide by this whether the port is open.
  bool stmt(int number, dos::StatementBody op);

  void load_lists();
  void take_form_printer();
  void undo_screen_report();
  void ready_prompt();
  void show_prompt(const std::string& text);
  void blank_prompt(const std::string& text);
  std::string prompt_text() const;
  void printer_settings(bool report_questions);
  int offer_printer_list(const std::string& title, int count, int lit);
  void refuse_user_defined();
  void report_settings();
  void draw_settings_window();
  void help(const std::string& text);
  std::string yes_no_field(int row, std::string value, std::string& key);
  void port_window(const std::string& title);
  void run_spool_batch(int index);
  void rewrite_entry();
  void open_destination();
  void open_port(const std::string& options);
  void start_printer();
  std::string line_options(bool job);
  bool load_control_strings(int type);
  void set_up_forms();
  bool ask_test(int form, std::string& key);
  void print_test_page(int form, int16_t type);
  void test_line(int& line, const std::string& text);
  void test_bytes(int line, const std::string& bytes);

  PrintOutput& out_;
  SharedBlock& b_;
  dos::Screen& screen_;
  dos::FileTable& files_;
  const int16_t ready_mode_;
  int16_t& form_no_;
  const int16_t prompt_row_;

  // Set-up mode. Errors that on_error has no case for are then passed over, User Defined may be
  // chosen and the report settings are saved without asking.
  bool set_up_ = false;
  std::string ready_word_, press_space_, cancelled_;
  std::vector<std::string> forms_, printers_;
  std::string printer_title_, port_title_;
  // The type as stored, before type_in_use; rewrite_entry puts it back when the job goes to the
  // screen.
  int16_t stored_type_ = 0;
  // Position in kPortTexts, from 1. Code that changes it also sets b_.PRINTER_PORT to the matching
  // device.
  int16_t port_index_ = 1;
  // The form chosen last, so that the form list comes back with it lit.
  int16_t lit_form_ = 1;
  // The printer as the settings window found it, given back when the user
  // does not save the report settings.
  struct Saved {
    int16_t type = 0, index = 1;
    std::string port;
    ControlStrings strings;
  } saved_;
  // The report questions' answers the test page shows.
  std::string wide_answer_ = "N", length_text_, test_answer_ = "N";
  int16_t test_length_ = 0;  // the report printer's page length under test
};

// ---------------------------------------------------------------- handler

bool ReadyCall::stmt(int number, dos::StatementBody op) {
  const bool completed = out_.statements.stmt(number, op);
  // A completed statement ends the file-in-use wait, so the next locked file gets a full window. A
  // failed try leaves the window open, and its retries share one count.
  if (completed) out_.wait.open = false;
  return completed;
}

dos::Resume ReadyCall::on_error(const dos::Error& error, int statement) {
  const int number = error.number();
  // Device errors are reported in set-up mode too: a test page or an open
  // that failed there is not passed over in silence.
  if (const std::string text = device_text(number); !text.empty()) return report_device(text, statement);
  // Only the port window's trial open reports a bad name this way; from any other statement the
  // error falls through to the cases below.
  if (number == dos::kBadFileName && statement == st::kPortTest) return report_device("Port unavailable. ", statement);
  // Tested before set-up mode, so a locked file is waited for there as well.
  if (dos::is_locked_file(error)) return locked_file(statement);
  // The statement is skipped and stmt returns false to the step that ran it.
  if (set_up_) return dos::Resume::kNext;
  return report_and_end(number, statement);
}

// Also leaves the normal colours set, so callers choose the message colour after this call.
void ReadyCall::blank_row_25() {
  screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
  screen_.locate(dos::kScreenRows, 1);
  screen_.print(std::string(dos::kScreenColumns, ' '));
}

// Asks on row 25 and turns the key into what happens to the failed statement. <Esc> leaves the
// program, so the return at the end serves <space> and Enter alone.
dos::Resume ReadyCall::report_device(const std::string& text, int statement) {
  const std::string message = text + " Press <space> to continue, <Esc> to cancel. ";
  blank_row_25();
  screen_.color(b_.COLOUR_MESSAGE);
  // Centred on 80 columns: a message of 70 characters starts at (80 - 70) / 2 = 5.
  screen_.locate(dos::kScreenRows, round_half_even_quotient(80 - static_cast<int>(message.size()), 2));
  screen_.print(message);
  // Enter counts as <space>, though the message does not name it; other keys are read and dropped.
  std::string key = out_.io.keys.read_key();
  while (key != " " && key != "\r" && key != "\x1b") key = out_.io.keys.read_key();
  blank_row_25();
  if (key == "\x1b") cancel(std::string(dos::ProgramControl::kTopProgram), true);
  // A port the window could not open is offered again; any other statement
  // is tried once more.
  return statement == st::kPortTest ? dos::Resume::kNext : dos::Resume::kRetry;
}

// Retries without a word for FILE_WAIT_SECONDS, then asks. Each failure is a new call of this
// method, so the start of the wait is kept in out_.wait between calls.
dos::Resume ReadyCall::locked_file(int statement) {
  dos::Clock& clock = out_.machine.clock;
  if (!out_.wait.open) {
    out_.wait.open = true;
    out_.wait.opened_at = clock.seconds_since_midnight();
  }
  if (b_.FILE_WAIT_SECONDS == 0) b_.FILE_WAIT_SECONDS = kDefaultWaitSeconds;
  double waited = clock.seconds_since_midnight() - out_.wait.opened_at;
  // Opened at 86398 and now at 2, the difference is -86396; adding 86400 gives the 4 seconds
  // waited.
  if (waited < 0) waited += kSecondsPerDay;  // the wait spans midnight
  if (waited < b_.FILE_WAIT_SECONDS) {
    screen_.present();  // the keyboard is not read while the job waits
    clock.pause(kRetryTick);
    return dos::Resume::kRetry;
  }
  // Closed before the question, so that after a "Y" the next failure opens a new window of silent
  // tries.
  out_.wait.open = false;
  screen_.beep();
  screen_.color(b_.COLOUR_MESSAGE);
  screen_.locate(dos::kScreenRows, 15);
  // The statement number is shown as a line number; the five places of the template hold the
  // library's 61000-61999.
  const std::string what = statement == st::kOpenScreenReport
                               ? std::string("Report to screen being used. ")
                               : print_using("File is in use at line #####. ", {int32_t{statement}});
  screen_.print(what + "Do you wish to wait?");
  std::string key = out_.io.keys.read_key();
  while (key != "Y" && key != "y" && key != "N" && key != "n") key = out_.io.keys.read_key();
  blank_row_25();
  // The top program starts with every file closed, though a printer that
  // fails keeps what it was to send.
  if (key == "N" || key == "n") out_.machine.control.run(dos::ProgramControl::kTopProgram);
  return dos::Resume::kRetry;
}

// Takes the errors no other case answers. The hand-over to the top program is its way out, which
// is why no dos::Resume is returned.
dos::Resume ReadyCall::report_and_end(int number, int statement) {
  blank_row_25();
  screen_.color(b_.COLOUR_MESSAGE);
  screen_.locate(dos::kScreenRows, 13);
  screen_.print(print_using("Error code #### occured at line #####. ", {int32_t{number}, int32_t{statement}}) +
                "Press <space> to continue.");
  std::string key = out_.io.keys.read_key();
  while (key != " " && key != "\r") key = out_.io.keys.read_key();
  SPCLOSE(files_, b_);
  out_.machine.control.chain(dos::ProgramControl::kTopProgram, to_bytes(b_, out_.form));
}

// Leaves the program for program. From the prompt the hand-over is a
// statement of its own, so a menu that cannot be started is reported like any
// other failure; from inside the handler it is not.
void ReadyCall::cancel(const std::string& program, bool from_handler) {
  screen_.color(b_.COLOUR_MESSAGE);
  screen_.locate(prompt_row_, 22);
  screen_.print(cancelled_);
  SPCLOSE(files_, b_);
  // The block is turned into bytes inside the hand-over, so each try carries the block as it then
  // stands.
  const auto hand_over = [&] { out_.machine.control.chain(program, to_bytes(b_, out_.form)); };
  if (from_handler) hand_over();
  stmt(st::kHandOver, hand_over);
  // The handler let the routine go on past a hand-over that failed: the
  // top program is the one left to go to.
  cancel(std::string(dos::ProgramControl::kTopProgram), true);
}

// ---------------------------------------------------------------- steps

void ReadyCall::run() {
  // Armed before the first step, so every statement below, those of the test page included, is
  // answered by on_error and not by the caller's handler.
  const dos::ScopedHandler armed(out_.statements, this);
  // Must come before load_lists, which words the printer list's last entry by it.
  set_up_ = ready_mode_ == READY_SETUP;
  load_lists();
  take_form_printer();
  // Needs the printer type that take_form_printer has just put in the block, as it loads that
  // printer's strings again.
  undo_screen_report();
  out_.destination_chosen = true;
  if (set_up_) {
    set_up_forms();
    // Opens the report printer's port, since set_up_forms makes that printer current again after
    // work on another form.
    open_destination();
    return;
  }
  // A form whose printer is the screen gets no prompt, as there is no printer to make ready.
  if (b_.PRINTER_TYPE == PRN_SCREEN) {
    // This also opens SCREEN.REP on channel 99, so open_destination is not needed on this path.
    load_control_strings(PRN_SCREEN);
    b_.PAGE_LENGTH = kScreenReportLength;
    b_.SCREEN_REPORT = -1;
    return;
  }
  // Without a prompt nothing can be chosen, so the form's stored entry is left alone as well.
  if (ready_mode_ != READY_NO_PROMPT) {
    ready_prompt();
    rewrite_entry();
  }
  // Does nothing when F9 chose the screen: SCREEN_REPORT is then set and channel 99 is already on
  // the file.
  open_destination();
}

void ReadyCall::load_lists() {
  const bool french = b_.COUNTRY_CODE == "F";
  ready_word_ = french ? "Pret " : "Ready ";
  press_space_ = french ? ". Appuyer <espace> pour continuer. " : ". Press <space> to continue. ";
  cancelled_ = french ? "Impression annullee. Veuillez attender ..." : "Printing cancelled. Please wait ...";
  forms_ = kFormTexts;
  if (b_.COUNTRY_CODE == "U") {
    forms_[8] = "Vendor Checks";
    forms_[9] = "Payroll Checks";
  }
  // Entry 0 is a filler, so that a printer type indexes its own name. The entry added after the
  // loop is the one addressed as PRN_NO_CHANGE.
  printers_.assign(1, "");
  for (int type = 1; type <= PRN_USER_DEFINED; ++type) printers_.push_back(printer_list_name(type));
  printers_.push_back(set_up_ ? "Return to previous menu" : "No change");
}

// Puts the form's type and port into the block and words the window titles. The entry's own type
// stays in stored_type_, as the block gets the type in use.
void ReadyCall::take_form_printer() {
  if (form_no_ == ALL_FORMS) {
    // No single entry speaks for all forms, so the block's current type and the first port are the
    // start.
    port_index_ = 1;
    stored_type_ = b_.PRINTER_TYPE;
  } else {
    // A number outside 2 to kFormCount is taken as the report form, and the caller sees the
    // change.
    if (form_no_ < 2 || form_no_ > kFormCount) form_no_ = FORM_REPORTS;
    const FormPrinter entry = form_printer(b_, form_no_);
    stored_type_ = entry.type;
    // A stored port below 1 counts as the first port.
    port_index_ = entry.port < 1 ? 1 : entry.port;
    b_.PRINTER_TYPE = type_in_use(entry.type);
  }
  if (form_no_ >= 2) {
    // Form 8 gives "Select Vendor Cheque Printer", and the port title adds " Port".
    printer_title_ = "Select " + without_last(forms_[static_cast<size_t>(form_no_)]) + " Printer";
    port_title_ = printer_title_ + " Port";
  } else {
    printer_title_ = "Select report printer";
    port_title_ = "Select Report Printer Port";
  }
  b_.PRINTER_PORT = port_device(port_index_);
}

// Clears what an earlier report to the screen left in the block, so that this job starts from its
// printer's own strings and page length.
void ReadyCall::undo_screen_report() {
  if (b_.SCREEN_REPORT == 0) return;
  b_.SCREEN_REPORT = 0;
  load_control_strings(b_.PRINTER_TYPE);
  // The 32000 of a screen report gives way to the printer's default, while a length within range,
  // such as 66, stays.
  if (b_.PAGE_LENGTH < 1 || b_.PAGE_LENGTH > 99) b_.PAGE_LENGTH = default_page_length(b_.PRINTER_TYPE);
}

std::string ReadyCall::prompt_text() const {
  // A type outside the list has no name to show. ready_prompt then shows nothing but still waits
  // for its key.
  if (b_.PRINTER_TYPE < 1 || b_.PRINTER_TYPE > PRN_USER_DEFINED) return "";
  return ready_word_ + printer_ready_name(b_.PRINTER_TYPE) + press_space_;
}

// Text of 50 characters starts at column 15; for 51 the 14.5 goes to the even column 14. Drawing
// and blanking both use it, so they meet on the same columns.
int prompt_column(const std::string& text) { return round_half_even_quotient(80 - static_cast<int>(text.size()), 2); }

// Needs the very text that was shown, since its length gives both the column and the number of
// blanks.
void ReadyCall::blank_prompt(const std::string& text) {
  // Set before the test for an empty text, so the normal colours are back even when nothing is
  // blanked.
  screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
  if (text.empty()) return;
  screen_.locate(prompt_row_, prompt_column(text));
  screen_.print(std::string(text.size(), ' '));
}

void ReadyCall::show_prompt(const std::string& text) {
  // This clears only the new text's columns. A longer text shown before must be blanked by the
  // caller, as ready_prompt does ahead of the settings.
  blank_prompt(text);
  if (text.empty()) return;
  screen_.color(b_.COLOUR_HINT);
  screen_.locate(prompt_row_, prompt_column(text));
  screen_.print(text);
}

// Returns when the user confirms the printer or has chosen the screen; F10 leaves for the menu and
// does not come back. Other keys are ignored.
void ReadyCall::ready_prompt() {
  std::string text = prompt_text();
  show_prompt(text);
  for (;;) {
    const std::string key = wait_key(out_.io);
    if (key == " " || key == "\r") break;
    if (key == b_.KEY_F10) {
      blank_prompt(text);
      cancel("MENU" + b_.VERSION_SUFFIX, false);
    }
    // In mode 0 the printer cannot be changed from the prompt, and F9 is one more ignored key.
    if (key == b_.KEY_F9 && ready_mode_ != 0) {
      blank_prompt(text);
      printer_settings(form_no_ < 2);
      // Channel 99 is already on the screen-report file, so there is no printer to confirm.
      if (b_.PRINTER_TYPE == PRN_SCREEN) return;
      // The printer may have changed, so the text is built anew; the last blank_prompt must match
      // what is shown now.
      text = prompt_text();
      show_prompt(text);
    }
  }
  blank_prompt(text);
}

// Shows the first count printers with lit as the entry marked, and returns the entry picked;
// callers take 0 as no pick.
int ReadyCall::offer_printer_list(const std::string& title, int count, int lit) {
  int16_t row = 0, col = 0, items = static_cast<int16_t>(count), choice = static_cast<int16_t>(lit);
  std::string style = kListStyle;
  // One more than count, for the filler at 0. A count of PRN_USER_DEFINED leaves off the last
  // line, the return or "No change" entry.
  std::vector<std::string> list(printers_.begin(), printers_.begin() + count + 1);
  SPOPTWIN(out_.io, row, col, title, items, list, style, choice);
  return choice;
}

// load_control_strings has no strings to load for User Defined, so outside set-up the choice is
// turned away and the list is offered again.
void ReadyCall::refuse_user_defined() {
  const std::string text = "Set up in initialization" + press_space_;
  const int column = prompt_column(text);
  screen_.color(b_.COLOUR_MESSAGE);
  screen_.locate(prompt_row_, column);
  screen_.print(text);
  while (out_.io.keys.read_key() != " ") {
  }
  screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
  screen_.locate(prompt_row_, column);
  screen_.print(std::string(text.size(), ' '));
}

// The printer list, then the settings that go with the chosen printer.
void ReadyCall::printer_settings(bool report_questions) {
  // Taken before anything is changed; report_settings gives it back when the user does not save.
  saved_ = {b_.PRINTER_TYPE, port_index_, b_.PRINTER_PORT, block_control_strings(b_)};
  const int16_t saved_type = b_.PRINTER_TYPE;
  for (;;) {
    // A type past the end of the list lights the last line instead.
    const int lit = saved_type > PRN_USER_DEFINED ? int{PRN_NO_CHANGE} : int{saved_type};
    int choice = offer_printer_list(printer_title_, PRN_NO_CHANGE, lit);
    if (choice == PRN_USER_DEFINED && !set_up_) {
      refuse_user_defined();
      continue;
    }
    // Leaving the list or picking its last line keeps the printer, but the settings below still
    // follow, so the port or the page length can be changed alone.
    int type = choice == 0 || choice == PRN_NO_CHANGE ? saved_type : choice;
    // There is no printer to keep. The prompt goes on without one, while set-up offers the list
    // again until one is picked.
    if (type == 0 || type == PRN_NO_CHANGE) {
      if (!set_up_) return;
      screen_.beep();
      continue;
    }
    b_.PRINTER_TYPE = static_cast<int16_t>(type);
    if (type == PRN_SCREEN) {
      b_.PAGE_LENGTH = kScreenReportLength;
      b_.SCREEN_REPORT = -1;
      load_control_strings(type);
      return;
    }
    // The chosen printer's strings are loaded before its settings, so that
    // the test page shows what this printer makes of them.
    if (!load_control_strings(type)) continue;
    // The report questions include the port as their third; other forms are asked for the port
    // alone.
    if (report_questions) {
      report_settings();
      load_control_strings(b_.PRINTER_TYPE);  // the saved printer's when not saved
    } else {
      port_window(port_title_);
    }
    return;
  }
}

// Draws the frame on rows 14-23, columns 5-76, with its shade in column 4 and on row 24.
// report_settings saves rows 14-24, columns 4-76, and must be changed along with any new size.
void ReadyCall::draw_settings_window() {
  const int frame = b_.COLOUR_SCREEN == 0 ? 7 : 4;
  screen_.color(frame, 0);
  screen_.locate(14, 5);
  screen_.print(frame_line(b_.FRAME_CHAR_12, b_.FRAME_CHAR_21, 70, b_.FRAME_CHAR_13));
  for (int row = 15; row <= 22; ++row) {
    screen_.locate(row, 5);
    // The rules part the printer's name on row 15, the questions on rows 17-20 and the help line
    // on row 22.
    if (row == 16 || row == 21) {
      screen_.print(frame_line(b_.FRAME_CHAR_19, b_.FRAME_CHAR_21, 70, b_.FRAME_CHAR_17));
    } else {
      screen_.print(b_.FRAME_CHAR_20 + std::string(70, ' ') + b_.FRAME_CHAR_20);
    }
  }
  screen_.locate(23, 5);
  screen_.print(frame_line(b_.FRAME_CHAR_14, b_.FRAME_CHAR_21, 70, b_.FRAME_CHAR_15));
  for (int row = 15; row <= 23; ++row) {
    screen_.locate(row, 4);
    screen_.print(std::string(1, kShade));
  }
  screen_.locate(24, 4);
  screen_.print(std::string(70, kShade));

  std::string name = printer_list_name(b_.PRINTER_TYPE);
  // A name of 23 characters is spread to 46 by a blank after each; from 24 on it is shown as it
  // is.
  if (name.size() < 24) {
    std::string spaced;
    for (char c : name) spaced += std::string(1, c) + " ";
    name = spaced;
  }
  screen_.locate(15, round_half_even_quotient(80 - static_cast<int>(name.size()), 2));
  screen_.print(name);
}

void ReadyCall::help(const std::string& text) {
  screen_.locate(22, 13);
  // Blanked first, so a shorter help text leaves nothing of a longer one. The blanks reach column
  // 67 and so also clear the save question's answer at column 65.
  screen_.print(std::string(55, ' '));
  screen_.locate(22, 13);
  screen_.print(text);
}

// A one-character yes/no field at column 65 of row, ending on Enter or a
// navigation key; "" counts as the empty answer.
std::string ReadyCall::yes_no_field(int row, std::string value, std::string& key) {
  int16_t exit_keys = -1;
  SPINPUT(out_.io, static_cast<int16_t>(row), 65, 1, 0, 0, -1, 0, exit_keys, 1, key, value);
  // Each question gives the empty answer its own meaning: "Y" for condensed print, "N" for the
  // port switch.
  if (!value.empty() && value[0] == ' ') value.clear();
  return value;
}

// Both words fill three columns, so "No " wipes out a "Yes".
std::string yes_no_echo(const std::string& answer) { return answer == "Y" ? "Yes" : "No "; }

// Asks five questions in a loop that the navigation keys move through. The length and the
// condensed answer reach the block only at the end, while a new port is set at once and taken back
// if the user does not save.
void ReadyCall::report_settings() {
  std::string behind;
  SPGETBKG(screen_, 14, 4, 24, 76, behind);
  draw_settings_window();
  const int16_t fallback = default_page_length(b_.PRINTER_TYPE);
  wide_answer_ = b_.WIDE_CONDENSED != 0 ? "Y" : "N";
  // The block may hold a length no form has, so anything outside 1-99 starts as the printer's
  // default.
  int16_t length = b_.PAGE_LENGTH >= 1 && b_.PAGE_LENGTH <= 99 ? b_.PAGE_LENGTH : fallback;
  std::string switch_answer = "N", save_answer = "Y";
  test_answer_ = "N";
  const std::string switch_question = "Switch default printer port from &:?       No";
  // The "&" stands at index 33 and gives way to the device. With a name of four characters, such
  // as LPT2, the answer begins 46 characters on, at column 19 + 46 = 65, in line with the other
  // answers.
  const auto port_question = [&] { return switch_question.substr(0, 33) + b_.PRINTER_PORT + switch_question.substr(34); };

  screen_.color(b_.COLOUR_HINT);
  const std::string rows[] = {"Should wide reports be printed in condensed?  Yes",
                              "What is the length (lines) of the forms?      " + std::to_string(length),
                              port_question(), "Would you like to test your printer (y/n)?    No"};
  for (int i = 0; i < 4; ++i) {
    screen_.locate(17 + i, 19);
    screen_.print(rows[i]);
  }
  screen_.locate(17, 65);
  screen_.print(yes_no_echo(wide_answer_));

  int question = 1;
  // Question 5 asks whether to save; moving on from it ends the loop.
  while (question <= 5) {
    std::string key;
    screen_.color(b_.COLOUR_HINT);
    switch (question) {
      case 1: {
        help("Condensed print allows 132 characters per line.");
        const std::string answer = yes_no_field(17, wide_answer_, key);
        wide_answer_ = answer.empty() ? "Y" : answer;
        screen_.locate(17, 65);
        screen_.print(yes_no_echo(wide_answer_));
        break;
      }
      case 2: {
        help(print_using("Default length is & lines per page.", {std::to_string(fallback)}));
        for (;;) {
          std::string value = std::to_string(length);
          int16_t exit_keys = -1;
          SPINPUT(out_.io, 18, 65, 2, 0, -1, 0, 0, exit_keys, 2, key, value);
          // A blank field means the default length. A value of 2 or below fails the test and the
          // field is asked again, with the last good length in it.
          const double typed = value.find_first_not_of(' ') == std::string::npos ? fallback : basic_val(value);
          if (typed > 2 && typed < 100) {
            length = static_cast<int16_t>(typed);
            break;
          }
        }
        screen_.locate(18, 65);
        // The added blank covers the second digit when 66 becomes 9.
        screen_.print(std::to_string(length) + (length < 10 ? " " : ""));
        break;
      }
      case 3: {
        help("Change default port to which reports are sent.");
        const std::string answer = yes_no_field(19, switch_answer, key);
        switch_answer = answer.empty() ? "N" : answer;
        screen_.locate(19, 65);
        screen_.print(yes_no_echo(switch_answer));
        if (switch_answer == "Y") {
          port_window(port_title_);
          screen_.color(b_.COLOUR_HINT);
          screen_.locate(19, 19);
          // 39 characters end at the "?" after a four-character device, so the row shows the new
          // port and the answer at column 65 stays.
          screen_.print(port_question().substr(0, 39));
        }
        break;
      }
      case 4:
        help("Test printer settings and controls.");
        // The test page shows the length typed here, though the block does not have it yet.
        length_text_ = std::to_string(length);
        test_length_ = static_cast<int16_t>(length);
        test_answer_ = "N";
        if (ask_test(FORM_REPORTS, key)) print_test_page(FORM_REPORTS, b_.PRINTER_TYPE);
        break;
      case 5:
        // Set-up asks nothing here: with the key empty, the step below moves past 5 and the
        // answers are saved.
        if (set_up_) {
          save_answer = "Y";
          key.clear();
          break;
        }
        help("Save above settings (y/n)?");
        {
          std::string value = "Y";
          int16_t exit_keys = -1;
          SPINPUT(out_.io, 22, 65, 1, 0, 0, -1, 0, exit_keys, 1, key, value);
          save_answer = value;
        }
        break;
    }
    // An empty key goes on like the down key, and a key not listed asks the same question again.
    // End goes to the last setting, F10 straight to the save question.
    if (key == b_.KEY_UP) {
      question = std::max(question - 1, 1);
    } else if (key.empty() || key == b_.KEY_DOWN) {
      ++question;
    } else if (key == b_.KEY_HOME) {
      question = 1;
    } else if (key == b_.KEY_END) {
      question = 4;
    } else if (key == b_.KEY_F10) {
      question = 5;
    }
  }

  // Any answer other than "Y" gives back the printer, its port and its strings; the page length
  // and the condensed setting have not been touched by then.
  if (save_answer == "Y") {
    b_.PAGE_LENGTH = length;
    b_.WIDE_CONDENSED = wide_answer_ == "Y" ? -1 : 0;
  } else {
    b_.PRINTER_TYPE = saved_.type;
    b_.PRINTER_PORT = saved_.port;
    port_index_ = saved_.index;
    set_block_control_strings(b_, saved_.strings);
  }
  SPPUTBKG(screen_, 14, 4, behind);
  screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
}

// Offers the ports until one can be opened or a spool port is picked. The trial open leaves
// channel 99 open; open_port closes it before the next open.
void ReadyCall::port_window(const std::string& title) {
  const int16_t saved = port_index_;
  for (;;) {
    // An index outside 1-12 has no line in the window, so the nearest one is lit.
    int16_t row = 0, col = 0, count = kPortCount, choice = std::clamp<int16_t>(port_index_, 1, kPortCount);
    std::string style = kListStyle;
    std::vector<std::string> items = kPortTexts;
    SPOPTWIN(out_.io, row, col, title, count, items, style, choice);
    // Leaving the window keeps the port, which is still tried below like a new choice.
    const int16_t index = choice == 0 ? saved : choice;
    port_index_ = index;
    b_.PRINTER_PORT = port_device(index);
    // A spool port is set up by its batch file, so there is no trial open here.
    if (is_spool_port(index)) {
      run_spool_batch(index);
      return;
    }
    if (stmt(st::kPortTest, [&] { open_port(line_options(false)); })) return;
    // The port could not be opened: the window comes again on the port it
    // had.
    port_index_ = saved;
    b_.PRINTER_PORT = port_device(saved);
  }
}

// A spool port's batch file redirects LPT1 to the printer or queue it
// stands for. It is looked at on a free file number (the caller's files stay
// as they are); an empty or missing one is removed and nothing runs.
void ReadyCall::run_spool_batch(int index) {
  const std::string batch = spool_batch_name(index) + ".BAT";
  blank_row_25();
  SPSPACE(out_.io, "Execute network spool command in " + batch + ".", 25, 0);
  // The whole screen is kept, as the command may write anywhere on it.
  std::string whole;
  SPGETBKG(screen_, 1, 1, dos::kScreenRows, dos::kScreenColumns, whole);
  screen_.color(7, 0);
  bool filled = false;
  stmt(st::kSpoolBatchTest, [&] {
    const int number = free_file_number(files_);
    // Binary mode makes a missing file where input mode would fail, so missing and empty both show
    // as length 0 below.
    files_.open(number, batch, dos::FileMode::kBinary);
    filled = files_.lof(number) > 0;
    files_.close(number);
    if (!filled) files_.kill(batch);
  });
  if (filled) {
    stmt(st::kSpoolBatchRun, [&] {
      out_.machine.shell.run(batch + " > " + kCommandOutput);
      // Looked for first, so that a run that left no output file does not end in an error.
      if (!files_.find(kCommandOutput).empty()) files_.kill(kCommandOutput);
    });
  }
  SPPUTBKG(screen_, 1, 1, whole);
  screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
}

void ReadyCall::rewrite_entry() {
  if (form_no_ <= 0) return;
  // The screen is a choice for this job alone: the form's entry keeps the type it had.
  if (b_.SCREEN_REPORT != 0) {
    b_.PRINTER_TYPE = stored_type_;
  } else {
    b_.PRINTER_TYPE = static_cast<int16_t>(b_.PRINTER_TYPE * ((stored_type_ > 0) - (stored_type_ < 0)));
  }
  set_form_printer(b_, form_no_, {b_.PRINTER_TYPE, port_index_});
}

// The line options of a serial port: the job's or the port window's; under
// country code "B" the first item of the port's own COMnPORT.BAT followed by
// ",ASC,LF". That item may only be line options: anything else (another
// device or a file name among them) is a bad file name.
std::string ReadyCall::line_options(bool job) {
  // Other ports take no options, so LPT1 is opened as "LPT1:".
  if (!b_.PRINTER_PORT.starts_with("COM")) return "";
  if (b_.COUNTRY_CODE != "B") return job ? kJobLineOptions : kTestLineOptions;
  // Callers ask for the options inside the statement that opens the port, so a port file that
  // cannot be read is answered like a port that cannot be opened.
  return read_port_file_options(files_, free_file_number(files_), b_.PRINTER_PORT, kPortFileOptions);
}

void ReadyCall::open_port(const std::string& options) {
  // The channel may still be open from the port window or an earlier job, and a retry of the
  // statement comes through here again.
  files_.close(kPrintChannel);
  files_.open(kPrintChannel, b_.PRINTER_PORT + ":" + options, dos::FileMode::kOutput);
  // In BASIC a width of 255 keeps the device from breaking long lines, which wide reports and
  // control strings need.
  if (b_.PRINTER_PORT.starts_with("LPT")) files_.set_width(kPrintChannel, 255);
}

// What a printer gets first on every open for printing: the ESC/POS printer
// its character set and panel settings, the LaserJet 4 its reset.
void ReadyCall::start_printer() {
  if (b_.PRINTER_TYPE == PRN_EPSON_ESCPOS) {
    stmt(st::kPrinterReset, [&] { files_.print_line(kPrintChannel, "\x1b\x3d\x01"); });
    // A statement of its own, so that a retry does not send the first string again.
    stmt(st::kPrinterReset + 1, [&] { files_.print_line(kPrintChannel, "\x1b\x7a"); });
  } else if (b_.PRINTER_TYPE == PRN_HP_LASERJET4) {
    stmt(st::kPrinterReset, [&] { files_.print(kPrintChannel, "\x1b\x45"); });
  }
}

void ReadyCall::open_destination() {
  // Channel 99 is then on SCREEN.REP, and opening the port would take it away.
  if (b_.SCREEN_REPORT != 0) return;
  // When the handler passed over the open there is no port to send the start strings to. The
  // control strings are loaded either way.
  if (stmt(st::kOpenDestination, [&] { open_port(line_options(true)); })) start_printer();
  load_control_strings(b_.PRINTER_TYPE);
}

// False for a type without control strings of its own to load (0, 17 and
// above, negative types): the block keeps what it holds.
bool ReadyCall::load_control_strings(int type) {
  ControlStrings strings;
  // Its strings are those already in the block, so there is nothing to load, and true lets
  // printer_settings go on to the settings.
  if (type == PRN_USER_DEFINED) return true;
  if (!table_control_strings(type, strings)) {
    if (set_up_) screen_.beep();
    return false;
  }
  set_block_control_strings(b_, strings);
  if (type == PRN_SCREEN) {
    // The screen's output is a file, so channel 99 is turned to it along with the strings. Output
    // mode starts the file empty.
    stmt(st::kOpenScreenReport, [&] {
      files_.close(kPrintChannel);
      files_.open(kPrintChannel, kScreenReportFile, dos::FileMode::kOutput);
    });
  }
  return true;
}

// Works on a copy of the forms' printers until the user leaves the list, then writes all of them
// to the block at once.
void ReadyCall::set_up_forms() {
  printers_[PRN_NO_CHANGE] = "Return to previous menu";
  const bool report_questions = form_no_ < 2;
  // One pass through the settings serves every form; the list that follows can then change single
  // forms.
  if (form_no_ == ALL_FORMS) {
    port_index_ = 1;
    printer_settings(report_questions);
    // Entries hold User Defined as 99, so the type in use is turned back here.
    const int16_t type = b_.PRINTER_TYPE == PRN_USER_DEFINED ? kStoredUserDefined : b_.PRINTER_TYPE;
    for (int form = 1; form <= kFormCount; ++form) set_form_printer(b_, form, {type, port_index_});
  }
  std::vector<FormPrinter> table(kFormCount + 1);
  for (int form = 1; form <= kFormCount; ++form) table[static_cast<size_t>(form)] = form_printer(b_, form);

  for (bool listing = true; listing;) {
    int16_t row = 0, col = 0, count = kFormReturn, choice = lit_form_;
    std::string style = kListStyle;
    std::vector<std::string> items = forms_;
    SPOPTWIN(out_.io, row, col, "Select a form", count, items, style, choice);
    // Leaving the list without a pick counts as its return line.
    const int form = choice == 0 ? kFormReturn : choice;
    lit_form_ = static_cast<int16_t>(form);
    // The return line lies past the table. std::min keeps the reference inside it, and that branch
    // does not use it.
    FormPrinter& entry = table[static_cast<size_t>(std::min(form, kFormCount))];
    if (form == FORM_REPORTS) {
      printer_settings(report_questions);
      if (b_.PRINTER_TYPE == PRN_USER_DEFINED) {
        entry = {kStoredUserDefined, port_index_};
        listing = false;
      } else {
        entry = {b_.PRINTER_TYPE, port_index_};
      }
    } else if (form == kFormPricingLabels) {
      SPSPACE(out_.io, "Set up in Inventory Utilities.", 25, 0);
      listing = false;
    } else if (form == kFormReturn) {
      listing = false;
    } else {
      const std::string title = "Select " + without_last(forms_[static_cast<size_t>(form)]) + " Printer";
      const int lit = type_in_use(entry.type);
      bool tested = false;
      const int picked = offer_printer_list(title, PRN_USER_DEFINED, lit);
      // Leaving the printer list keeps the form's type, and the port is still asked for.
      if (picked != 0) entry.type = picked == PRN_USER_DEFINED ? kStoredUserDefined : static_cast<int16_t>(picked);
      // A form sent to the screen needs neither a port nor a test.
      if (entry.type != PRN_SCREEN) {
        port_index_ = entry.port < 1 ? 1 : entry.port;
        b_.PRINTER_PORT = port_device(port_index_);
        port_window(title + " Port");
        entry.port = port_index_;
        std::string key;
        if (entry.type != kStoredUserDefined) {
          screen_.color(b_.COLOUR_HINT);
          screen_.locate(20, 19);
          screen_.print("Would you like to test your printer (y/n)?    No");
          const bool yes = ask_test(form, key);
          screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
          screen_.locate(20, 19);
          screen_.print(std::string(60, ' '));
          test_answer_ = yes ? "Y" : "N";
        }
        if (test_answer_ == "Y") {
          tested = true;
          print_test_page(form, type_in_use(entry.type));
        }
      }
      // The report printer is the current printer again.
      const FormPrinter& report = table[FORM_REPORTS];
      b_.PRINTER_TYPE = type_in_use(report.type);
      port_index_ = report.port < 1 ? 1 : report.port;
      b_.PRINTER_PORT = port_device(port_index_);
      // The test page loaded the other form's strings, so the report printer's must be loaded
      // again; without a test the block still has them.
      if (tested) load_control_strings(b_.PRINTER_TYPE);
    }
  }
  // Cleared to its full size of four bytes a form before the entries are written into it.
  b_.FORM_PRINTERS.assign(4 * kFormCount, '\0');
  for (int form = 1; form <= kFormCount; ++form) set_form_printer(b_, form, table[static_cast<size_t>(form)]);
}

// The test question's answer field on row 20, column 65: "Y" echoes "Yes",
// anything else "No".
bool ReadyCall::ask_test(int, std::string& key) {
  // Starts as "N", so that Enter alone prints no test page.
  std::string value = "N";
  int16_t exit_keys = -1;
  SPINPUT(out_.io, 20, 65, 1, 0, 0, -1, 0, exit_keys, 1, key, value);
  const bool yes = value == "Y";
  screen_.color(b_.COLOUR_HINT);
  screen_.locate(20, 65);
  screen_.print(yes ? "Yes" : "No ");
  test_answer_ = yes ? "Y" : "N";
  return yes;
}

// Counts the line first and adds the count to kTestPageLine, so each line is a statement of its
// own: after a printer error only that line is sent again.
void ReadyCall::test_line(int& line, const std::string& text) {
  ++line;
  stmt(st::kTestPageLine + line, [&] { files_.print_line(kPrintChannel, text); });
}

// Takes line by value and does not count, as the bytes end no line; they go under the number of
// the line that follows. A printer without such a string gets nothing.
void ReadyCall::test_bytes(int line, const std::string& bytes) {
  if (bytes.empty()) return;
  stmt(st::kTestPageLine + line + 1, [&] { files_.print(kPrintChannel, bytes); });
}

void ReadyCall::print_test_page(int form, int16_t type) {
  const bool report = form == FORM_REPORTS;
  // Another form's printer is made current for its test; set_up_forms puts the report printer
  // back.
  if (!report) {
    b_.PRINTER_TYPE = type;
    load_control_strings(type);
  }
  const bool condensed = !report || wide_answer_ == "Y";
  // A port that stays closed ends the test here, before anything is sent to channel 99.
  if (!stmt(st::kTestPageOpen, [&] { open_port(line_options(false)); })) return;
  start_printer();

  int16_t spare = 1, page = 0, line_count = 0;
  SPSPOOL(out_, spare, b_.SPOOL_ARGUMENT, -1);
  // With line_count 0 this only counts the page and sends no lines.
  SPTOF(out_, page, line_count);
  int line = 0;
  if (condensed) test_bytes(line, b_.CONDENSED_ON);
  test_line(line, FNDATFMT(b_, b_.ACCOUNTING_DATE));
  test_line(line, "");
  const std::string title =
      report ? std::string("Report Printer Settings") : without_last(forms_[static_cast<size_t>(form)]) + " Printer Settings";
  if (is_forty_column(b_.PRINTER_TYPE)) {
    test_line(line, title);
    test_line(line, std::string(title.size(), '-'));
  } else {
    test_line(line, b_.EXPANDED_ON + title + b_.EXPANDED_OFF);
    // Expanded print takes twice the width: the 23 characters of "Report Printer Settings" get 46
    // dashes.
    test_line(line, std::string(2 * title.size(), '-'));
  }
  if (condensed) test_bytes(line, b_.CONDENSED_OFF);
  test_line(line, "");
  test_line(line, "");
  test_line(line, "     Printer: " + printer_list_name(b_.PRINTER_TYPE));
  test_line(line, "Printer Port: " + (is_spool_port(port_index_) ? "Execute " + spool_batch_name(port_index_) : b_.PRINTER_PORT));
  if (report) {
    test_line(line, "Wide Reports: " + std::string(condensed ? "" : "Not ") + "Condensed");
    test_line(line, " Page Length: " + length_text_ + " Lines");
  } else {
    // Two empty lines stand for the two report settings, so both kinds of page have the same
    // number of lines.
    test_line(line, "");
    test_line(line, "");
  }
  test_line(line, "");
  if (is_forty_column(b_.PRINTER_TYPE)) {
    // 11 lines are printed by now, and 13 more make the 24 of the full page.
    for (int i = 0; i < 13; ++i) test_line(line, "");
  } else {
    test_line(line, "Normal.");
    // Each sample carries its on and off strings in one text, so the empty line and the sample
    // after it start in normal print.
    const std::string samples[][3] = {
        {b_.CONDENSED_ON, "Condensed.", b_.CONDENSED_OFF},
        {b_.EXPANDED_ON, "Expanded.", b_.EXPANDED_OFF},
        {b_.CONDENSED_ON + b_.CONDEXP_ON, "Condensed-Expanded.", b_.CONDEXP_OFF + b_.CONDENSED_OFF},
        {b_.DOUBLE_ON, "Double Strike.", b_.DOUBLE_OFF},
        {b_.PITCH12_ON, "12 Characters Per Inch.", b_.PITCH12_OFF},
    };
    for (const auto& sample : samples) {
      test_line(line, "");
      test_line(line, sample[0] + sample[1] + sample[2]);
    }
    test_line(line, "");
    test_line(line, "Normal again.");
    page = 0;
    // 12 lines up to "Normal.", five samples of two lines and two closing lines make 24. SPTOF
    // fills from there: a page of 66 gets 42 empty lines. A line added above changes this number.
    line_count = 24;
    // The report printer's page is the length it names, the one typed in
    // the window, which the block takes only when the settings are saved.
    const int16_t page_length = b_.PAGE_LENGTH;
    if (report) b_.PAGE_LENGTH = test_length_;
    SPTOF(out_, page, line_count);
    b_.PAGE_LENGTH = page_length;
    // Ends the test as a job of its own, which closes channel 99; open_destination opens it again
    // for the real one.
    SPSPOOL(out_, spare, b_.SPOOL_ARGUMENT, 0);
  }
}

}  // namespace

// The state of a call lives in one ReadyCall and goes with it. What stays is in out, its block,
// FORM_NO and the open channel 99.
void SPREADY(PrintOutput& out, int16_t, int16_t READY_MODE, int16_t& FORM_NO, int16_t PROMPT_ROW) {
  ReadyCall(out, READY_MODE, FORM_NO, PROMPT_ROW).run();
}

}  // namespace orv
