// The installation as the top program ORVANTIS knows it: the values of the
// short block that no data file holds, read from the "installation." section
// of ORVANTIS.CFG (each with the demo store's value as its default), and the
// filling of the block from them, from the division table of SYSPARAM and
// from the signed-on clerk. MENU uses the same division and date rules for
// its division and date change.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "shared/block/shared_block.h"

namespace dos {
class Config;
struct Date;
}  // namespace dos

namespace orv {

// The printer assigned to a form: the printer type (1-16) and port index
// (1-12) of one FORM_PRINTERS entry.
struct FormPrinter {
  int type = 5;
  int port = 1;
};
inline constexpr int kFormPrinterCount = 16;

struct Installation {
  static std::array<FormPrinter, kFormPrinterCount> demo_form_printers() {
    std::array<FormPrinter, kFormPrinterCount> printers{};
    printers[1].type = 6;
    return printers;
  }

  std::string company_name = "LAKESIDE HARDWARE & RENTAL";
  std::string country_code = "U";
  std::string date_format = "2";
  std::string data_drive = "C";
  std::string data_directory = "\\DATA";
  // The business day, yymmdd; "" takes the host's date while it lies in the
  // 1900s, and asks the clerk otherwise.
  std::string accounting_date;
  // The current fiscal year: the year (yy) and month of its last period end;
  // its periods end on the last days of the twelve months up to that month.
  // A year of 0 takes the year of the accounting date.
  int fiscal_year = 0;
  int fiscal_end_month = 12;
  // The store's division and profit centre; "" takes the first of the
  // division table.
  std::string division;
  std::string profit_center;
  int gl_account_split = 4;
  std::string ar_interface = "Y";
  std::string dual_currency = "N";
  std::string po_interface = "N";
  std::string shared_inventory = "Y";
  std::string inventory_options = "  01";
  std::string long_entry_cut = "N";
  std::string lock_mode;
  // The seconds a program waits in silence for a file another station
  // holds before it asks whether to wait on (FILE_WAIT_SECONDS, 0-3600);
  // 0 lets the first program that waits take its own default.
  int file_wait_seconds = 0;
  // Epson-compatible printers on LPT1, the receipts (form 2) on an ESC/POS
  // printer.
  std::array<FormPrinter, kFormPrinterCount> form_printers = demo_form_printers();
  // The ten control strings of the user-defined printer (type 16), as bytes:
  // the Epson-compatible codes.
  std::array<std::string, 10> user_printer_strings = {"\x0f", "\x12", "\x0e", "\x14", "\x0e",
                                                      "\x14", "\x1bG", "\x1bH", "\x1bM", "\x1bP"};
  // The clerk whose code and level an unattended posting run takes; "" lets
  // no unattended run start.
  std::string auto_clerk = "MANAGER";

  // The section of the settings; a value that does not parse keeps its
  // default.
  static Installation from_config(const dos::Config& config);
};

// The short block of a fresh sign-on: release "0702", the frame characters,
// the key strings of the platform keyboard and the colours (for a
// monochrome display when video_mode is 7), the installation's values, the
// printer state of the reports form (entry 1 of FORM_PRINTERS),
// CLOSE_ALL_FLAG "N" and CALLER_NAME "ORVANTIS". No user, division or date.
SharedBlock installation_block(const Installation& installation, int video_mode);

// A fiscal year whose twelfth period ends on the last day of end_month of
// year yy: one leading blank, then the twelve period ends yymmdd.
std::string fiscal_year_text(int yy, int end_month);

// The three fiscal years around this_year (yy) and the period of the
// accounting date in them (CURRENT_PERIOD).
void fill_fiscal_years(SharedBlock& block, int this_year, int end_month);

// ACCOUNTING_DATE and CURRENT_PERIOD for a valid date of the 1900s (yymmdd);
// false, with the block unchanged, for anything else.
bool set_accounting_date(SharedBlock& block, std::string_view date6);

// The host's date as the stored form holds it: yymmdd while the year lies in
// 1911-1999, otherwise "" (the stored form cannot hold it).
std::string stored_host_date(const dos::Date& today);

// The division and profit centre entered as current: DIVISION_CODE,
// DIVISION_NAME, the two tax rates (rounded to 4 decimals) and
// PROFIT_CENTER_CODE, from the entry of DIVISION_TABLE with that division and
// profit centre (the division's first entry when the centre is not among
// them; the table's first entry when the division is not). False when the
// table is empty.
bool choose_division(SharedBlock& block, std::string_view division, std::string_view profit_center);

}  // namespace orv
