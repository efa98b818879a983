// SPREADY, the one way every report and form reaches its output: the printer
// type and port of the form (the 16 entries of FORM_PRINTERS), the "Ready"
// prompt at which the user goes ahead, cancels or changes printer, port and
// report settings, the ten control strings of the printer loaded into the
// shared block, and print channel 99 opened on a parallel port, a serial
// port or the screen-report file SCREEN.REP. Its set-up mode assigns a
// printer and a port to each form and prints a test page. All printer state
// lives in the shared block; nothing is written to a file.
//
// SPREADY arms its own error handler on the caller's statements for its
// duration (until channel 99 is open) and leaves the program without
// returning only by a hand-over: Esc at the "Ready" prompt (CHAIN MENU +
// VERSION_SUFFIX), Esc after a device error or Space after an unexpected
// error (CHAIN ORVANTIS), N to its wait question (RUN ORVANTIS). The
// hand-overs carry the block in PrintOutput::form after SPCLOSE.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "printing/print_output.h"
#include "shared/block/shared_block.h"

namespace orv {

// READY_MODE values; any other value is normal mode (the programs pass -1).
// The change-printer key F9 works at the prompt only when READY_MODE is not 0.
inline constexpr int16_t READY_SETUP = -2;
inline constexpr int16_t READY_NO_PROMPT = -3;
// FORM_NO value that reads no entry (set-up mode: one printer for all forms).
inline constexpr int16_t ALL_FORMS = -2;

// The forms of FORM_PRINTERS used by this system (entries 1-16).
inline constexpr int16_t FORM_REPORTS = 1;
inline constexpr int16_t FORM_POS_RECEIPTS = 2;
inline constexpr int16_t FORM_POS_INVOICES = 3;
inline constexpr int kFormCount = 16;

// The printer types (item numbers of the printer list).
enum PrinterType : int16_t {
  PRN_CITOH = 1,
  PRN_CANON_LBP = 2,
  PRN_CITIZEN_IDP = 3,
  PRN_SANYO_LX = 4,
  PRN_EPSON = 5,
  PRN_EPSON_ESCPOS = 6,
  PRN_HP_LASERJET2 = 7,
  PRN_HP_LASERJET4 = 8,
  PRN_IBM_PRO = 9,
  PRN_OKIDATA = 10,
  PRN_STAR_SP300 = 11,
  PRN_STAR_SP600 = 12,
  PRN_TOSHIBA = 13,
  PRN_WORD_PROCESSING = 14,
  PRN_SCREEN = 15,
  PRN_USER_DEFINED = 16,
  PRN_NO_CHANGE = 17,
};
// How FORM_PRINTERS stores User Defined.
inline constexpr int16_t kStoredUserDefined = 99;

// SPREADY(SPARE_INT, READY_MODE, FORM_NO, PROMPT_ROW).
// SPARE_INT is not read. FORM_NO 2-16 selects that form's entry; 1 or less
// (but not ALL_FORMS) the report printer, entry 1, and is set to 1.
// PROMPT_ROW is the row of the prompt and of the cancel and refusal messages.
// On return channel 99 is open on the destination, and PRINTER_TYPE,
// PRINTER_PORT, the ten control strings, SCREEN_REPORT and PAGE_LENGTH
// describe it; after the prompt FORM_PRINTERS holds the form's printer as
// used (so a change made at the prompt lasts); set-up mode rewrites all 16
// entries and WIDE_CONDENSED and PAGE_LENGTH when the user saves.
void SPREADY(PrintOutput& out, int16_t SPARE_INT, int16_t READY_MODE, int16_t& FORM_NO, int16_t PROMPT_ROW);

// One entry of FORM_PRINTERS as stored: the printer type (99 = User Defined)
// and the port index (1-12; 0 is read as 1). Entry k occupies bytes 4k-3 to
// 4k, two 2-byte little-endian signed integers. A FORM_PRINTERS shorter than
// 64 bytes reads as zeros where it ends; writing an entry makes it 64 bytes.
struct FormPrinter {
  int16_t type = 0;
  int16_t port = 0;
  bool operator==(const FormPrinter&) const = default;
};
FormPrinter form_printer(const SharedBlock& block, int form);
void set_form_printer(SharedBlock& block, int form, FormPrinter entry);

// The printer list's name of a type 1-16 ("C. Itoh Printer"), the name the
// "Ready" prompt shows ("Canon Laser Printer"), the page length the report
// settings propose (60 for types 2, 7 and 8, else 66), and whether the test
// page treats it as a 40-column printer (types 3, 6, 11, 12).
std::string printer_list_name(int type);
std::string printer_ready_name(int type);
int16_t default_page_length(int type);
bool is_forty_column(int type);

// The ten control strings of a type, in block order: CONDENSED_ON,
// CONDENSED_OFF, EXPANDED_ON, EXPANDED_OFF, CONDEXP_ON, CONDEXP_OFF,
// DOUBLE_ON, DOUBLE_OFF, PITCH12_ON, PITCH12_OFF.
using ControlStrings = std::array<std::string, 10>;
// Types 1-15 from the printer table (15 all empty); false for any other type.
bool table_control_strings(int type, ControlStrings& strings);
ControlStrings block_control_strings(const SharedBlock& block);
void set_block_control_strings(SharedBlock& block, const ControlStrings& strings);

// The port list: the device of a port index ("LPT1".."LPT4", "COM1".."COM4";
// "LPT1" for the spool ports 9-12 and any index above 12), and the batch
// file of a spool port without ".BAT" ("LOCAL1", "LOCAL2", "NETWORK1",
// "NETWORK2"; "" for 1-8; NETWORK2 for an index above 12).
std::string port_device(int index);
std::string spool_batch_name(int index);
inline bool is_spool_port(int index) { return index > 8; }

}  // namespace orv
