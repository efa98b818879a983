/*
 * Turns the installation settings into the shared block that the programs work from. from_config
 * reads the settings over built-in defaults, and installation_block copies them into a block whose
 * user, division and date fields start empty. The remaining functions fill those in afterwards:
 * the fiscal years, the accounting date and the division. The order matters, because the current
 * period is worked out from both the fiscal years and the accounting date, and a division can be
 * chosen only once the table has been loaded.
 */
#include "suite/installation.h"

#include <cstdlib>

#include "platform/clock.h"
#include "platform/config.h"
#include "platform/record.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/dates.h"
#include "shared/basic/fiscal_calendar.h"
#include "shared/basic/formula.h"
#include "store/system_layouts.h"

namespace orv {

namespace {

constexpr std::string_view kSection = "installation.";

// The names of the ten printer control strings, in the order of the block.
constexpr std::array<std::string_view, 10> kControlStringNames = {
    "condensed_on", "condensed_off", "expanded_on", "expanded_off", "condexp_on",
    "condexp_off",  "double_on",     "double_off",  "pitch12_on",  "pitch12_off"};

// A whole number of the text, or fallback when the text is not one.
int number_or(const std::string& text, int fallback) {
  // Tested apart because strtol gives 0 for an empty text and stops at its end, which would pass
  // for a number below.
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text must be used up, so "12x" and "12 " give the fallback. The limits are those of
  // a 16-bit integer, as several of these numbers are later stored in int16_t fields.
  return *end == '\0' && value >= -32768 && value <= 32767 ? static_cast<int>(value) : fallback;
}

// Bytes written as hexadecimal pairs separated by blanks ("1B 47"); false
// when the text is not that.
bool parse_hex_bytes(const std::string& text, std::string& out) {
  // Collected apart, so that out keeps its old value when the text proves wrong halfway.
  std::string bytes;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A single digit left at the end is refused. A digit followed by a blank fails further down,
    // where strtol stops at the blank.
    if (i + 1 >= text.size()) return false;
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (*end != '\0') return false;
    bytes += static_cast<char>(value);
    i += 2;
  }
  out = bytes;
  return true;
}

// "Y" or "N" from a setting, fallback for anything else.
std::string flag_or(const std::string& text, const std::string& fallback) {
  const std::string upper = ucase_text(text);
  return upper == "Y" || upper == "N" ? upper : fallback;
}

// Low byte first: 320 is 0x0140 and becomes the bytes 40 01.
std::string le16(int value) {
  std::string out(2, '\0');
  out[0] = static_cast<char>(value & 0xff);
  out[1] = static_cast<char>((value >> 8) & 0xff);
  return out;
}

}  // namespace

// The members of a new Installation hold the defaults and serve as fallbacks, so a setting that is
// absent or fails its check leaves the default standing.
Installation Installation::from_config(const dos::Config& config) {
  Installation in;
  const auto get = [&](std::string_view key, const std::string& fallback) {
    return config.get(std::string(kSection) + std::string(key), fallback);
  };
  in.company_name = get("company_name", in.company_name);
  in.country_code = ucase_text(get("country_code", in.country_code)).substr(0, 1);
  in.date_format = get("date_format", in.date_format);
  in.data_drive = ucase_text(get("data_drive", in.data_drive)).substr(0, 1);
  in.data_directory = get("data_directory", in.data_directory);
  in.accounting_date = get("accounting_date", in.accounting_date);
  // The remainder lets the year be written in full or short: 1994 and 94 both give 94.
  in.fiscal_year = number_or(get("fiscal_year", ""), in.fiscal_year) % 100;
  const int end_month = number_or(get("fiscal_end_month", ""), in.fiscal_end_month);
  if (end_month >= 1 && end_month <= 12) in.fiscal_end_month = end_month;
  in.division = get("division", in.division);
  in.profit_center = get("profit_center", in.profit_center);
  in.gl_account_split = number_or(get("gl_account_split", ""), in.gl_account_split);
  in.ar_interface = flag_or(get("ar_interface", ""), in.ar_interface);
  in.dual_currency = flag_or(get("dual_currency", ""), in.dual_currency);
  in.po_interface = flag_or(get("po_interface", ""), in.po_interface);
  in.shared_inventory = flag_or(get("shared_inventory", ""), in.shared_inventory);
  in.inventory_options = get("inventory_options", in.inventory_options);
  in.long_entry_cut = flag_or(get("long_entry_cut", ""), in.long_entry_cut);
  in.lock_mode = ucase_text(get("lock_mode", in.lock_mode));
  const int wait = number_or(get("file_wait_seconds", ""), in.file_wait_seconds);
  if (wait >= 0 && wait <= 3600) in.file_wait_seconds = wait;
  in.auto_clerk = ucase_text(get("auto_clerk", in.auto_clerk));
  for (int k = 1; k <= kFormPrinterCount; ++k) {
    FormPrinter& p = in.form_printers[static_cast<size_t>(k - 1)];
    // The text is a type and a port with blanks between, such as "3 1". The settings count from 1
    // and the array from 0. A type outside 1-16 or a port outside 1-12 leaves the whole entry at
    // its default, never half changed.
    const std::string text = get("form_printer." + std::to_string(k), "");
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) continue;
    const int type = number_or(text.substr(0, blank), 0);
    const int port = number_or(text.substr(text.find_first_not_of(' ', blank)), 0);
    if (type >= 1 && type <= 16 && port >= 1 && port <= 12) p = {type, port};
  }
  for (size_t i = 0; i < kControlStringNames.size(); ++i) {
    std::string bytes;
    // The fallback "?" cannot be parsed, so a missing setting keeps the default string. An empty
    // text does parse, to no bytes, and clears it.
    if (parse_hex_bytes(get("user_printer." + std::string(kControlStringNames[i]), "?"), bytes))
      in.user_printer_strings[i] = bytes;
  }
  return in;
}

// Gives a blank followed by the last days of the twelve months of the year ending in end_month of
// yy. For 94 and 6 the first month is 6 - 11 = -5, which becomes month 7 of 93, so the dates run
// from 930731 to 940630.
std::string fiscal_year_text(int yy, int end_month) {
  std::string text = " ";
  for (int k = 11; k >= 0; --k) {
    int month = end_month - k;
    int year = yy;
    if (month < 1) {
      month += 12;
      // Adding 99 and taking the remainder steps one year back without going negative: 0 becomes
      // 99.
      year = (year + 99) % 100;
    }
    text += make_date6(year, month, month_length(year, month));
  }
  return text;
}

// The period is worked out last, from the three years just set and the block's ACCOUNTING_DATE, so
// a date changed directly in the block afterwards leaves CURRENT_PERIOD out of step;
// set_accounting_date keeps the two together.
void fill_fiscal_years(SharedBlock& block, int this_year, int end_month) {
  block.FISCAL_LAST_YEAR = fiscal_year_text((this_year + 99) % 100, end_month);
  block.FISCAL_THIS_YEAR = fiscal_year_text(this_year, end_month);
  block.FISCAL_NEXT_YEAR = fiscal_year_text((this_year + 1) % 100, end_month);
  block.CURRENT_PERIOD = static_cast<int16_t>(fiscal_period(
      {block.FISCAL_LAST_YEAR, block.FISCAL_THIS_YEAR, block.FISCAL_NEXT_YEAR}, block.ACCOUNTING_DATE));
}

// Needs the fiscal years in the block already, since the period is found in them. An invalid date
// returns false before anything is changed.
bool set_accounting_date(SharedBlock& block, std::string_view date6) {
  if (!date_is_valid(date6)) return false;
  block.ACCOUNTING_DATE = std::string(date6);
  block.CURRENT_PERIOD = static_cast<int16_t>(fiscal_period(
      {block.FISCAL_LAST_YEAR, block.FISCAL_THIS_YEAR, block.FISCAL_NEXT_YEAR}, block.ACCOUNTING_DATE));
  return true;
}

std::string stored_host_date(const dos::Date& today) {
  // The stored date has a two-digit year counted from 1900, so 2000 and later have no form here
  // and give an empty text; 1994 is stored as 94.
  if (today.year < 1911 || today.year > 1999) return "";
  const std::string date = make_date6(today.year - 1900, today.month, today.day);
  return date_is_valid(date) ? date : "";
}

// Looks for an entry matching both the division and the profit center, then falls back to the
// first with the division alone, and then to entry 1. True therefore means that some division was
// set, not that the one asked for was found. Entries are counted from 1, and DIVISION_COUNT must
// stay within the table.
bool choose_division(SharedBlock& block, std::string_view division, std::string_view profit_center) {
  const int count = block.DIVISION_COUNT;
  if (count < 1) return false;
  int chosen = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string& entry = block.DIVISION_TABLE[static_cast<size_t>(i)];
    if (entry.substr(0, 2) != division) continue;
    if (chosen == 0) chosen = i;
    // The profit center is characters 40-41 of the entry. The length is tested first because
    // substr throws when its start lies past the end.
    if (entry.size() >= 41 && entry.substr(39, 2) == profit_center) {
      chosen = i;
      break;
    }
  }
  if (chosen == 0) chosen = 1;
  dos::Record r(sysparam::kRecordLength);
  r.bytes().replace(0, std::string::npos, block.DIVISION_TABLE[static_cast<size_t>(chosen)]);
  // An entry may be shorter or longer than the record, so it is padded with blanks or cut to the
  // exact length before the fields are read at their fixed positions.
  r.bytes().resize(sysparam::kRecordLength, ' ');
  block.DIVISION_CODE = sysparam::DIV_CODE.get(r);
  block.DIVISION_NAME = rtrim_text(sysparam::DIV_NAME.get(r));
  block.DIVISION_TAX_RATE_A = static_cast<float>(FNROUND(sysparam::DIV_TAX_RATE_A.get(r), 4));
  block.DIVISION_TAX_RATE_B = static_cast<float>(FNROUND(sysparam::DIV_TAX_RATE_B.get(r), 4));
  block.PROFIT_CENTER_CODE = sysparam::DIV_PROFIT_CENTER.get(r);
  return true;
}

SharedBlock installation_block(const Installation& in, int video_mode) {
  SharedBlock b = default_short_block();
  b.COUNTRY_CODE = in.country_code;
  b.CLOSE_ALL_FLAG = "N";
  // Mode 7 gets its own set of screen values; other modes keep those of default_short_block.
  if (video_mode == 7) {
    b.COLOUR_SCREEN = 0;
    b.COLOUR_BACKGROUND = 0;
    b.COLOUR_BORDER = 0;
    b.COLOUR_FRAME = 7;
    b.COLOUR_HIGHLIGHT_FG = 0;
    b.COLOUR_HIGHLIGHT_BG = 7;
    b.COLOUR_NORMAL = 7;
    b.COLOUR_HINT = 15;
    b.COLOUR_INPUT = 15;
    b.COLOUR_MESSAGE = 15;
  }
  // Emptied first because the loop appends. Each printer adds four bytes, type and then port, so
  // type 3 on port 1 becomes 03 00 01 00; type 16 is stored as 99.
  b.FORM_PRINTERS.clear();
  for (const FormPrinter& p : in.form_printers) b.FORM_PRINTERS += le16(p.type == 16 ? 99 : p.type) + le16(p.port);
  const FormPrinter& reports = in.form_printers[0];
  b.PRINTER_TYPE = static_cast<int16_t>(reports.type);
  // Ports 1-4 are LPT1 to LPT4 and 5-8 are COM1 to COM4, so port 6 gives COM2. Higher numbers are
  // given LPT1.
  b.PRINTER_PORT = reports.port <= 4 ? "LPT" + std::to_string(reports.port)
                   : reports.port <= 8 ? "COM" + std::to_string(reports.port - 4)
                                       : "LPT1";
  // The order must match kControlStringNames, since the strings are paired by position alone.
  std::string* strings[] = {&b.CONDENSED_ON, &b.CONDENSED_OFF, &b.EXPANDED_ON, &b.EXPANDED_OFF,
                            &b.CONDEXP_ON,   &b.CONDEXP_OFF,   &b.DOUBLE_ON,   &b.DOUBLE_OFF,
                            &b.PITCH12_ON,   &b.PITCH12_OFF};
  for (size_t i = 0; i < 10; ++i) *strings[i] = in.user_printer_strings[i];
  b.WIDE_CONDENSED = 1;
  b.PAGE_LENGTH = 66;
  b.LOCK_MODE = in.lock_mode;
  b.USER_CODE.clear();
  b.USER_NAME.clear();
  b.USER_LEVEL.clear();
  b.LONG_ENTRY_CUT = in.long_entry_cut;
  b.INVENTORY_OPTIONS = in.inventory_options;
  b.DIVISION_CODE.clear();
  b.PROFIT_CENTER_CODE.clear();
  b.CALLER_NAME = "ORVANTIS";
  b.ACCOUNTING_DATE.clear();
  b.COMPANY_NAME = in.company_name;
  b.DIVISION_NAME.clear();
  b.DATA_DRIVE = in.data_drive;
  b.DATA_DIRECTORY = in.data_directory;
  b.GL_ACCOUNT_SPLIT = static_cast<int16_t>(in.gl_account_split);
  b.DATE_FORMAT = in.date_format;
  b.DUAL_CURRENCY_FLAG = in.dual_currency;
  b.AR_INTERFACE_FLAG = in.ar_interface;
  b.PO_INTERFACE_FLAG = in.po_interface;
  b.SHARED_INVENTORY_FLAG = in.shared_inventory;
  b.DIVISION_TAX_RATE_A = 0;
  b.DIVISION_TAX_RATE_B = 0;
  // With a count of 0, choose_division returns false until the table has been loaded.
  b.DIVISION_COUNT = 0;
  b.DIVISION_TABLE = {};
  b.FILE_WAIT_SECONDS = static_cast<int16_t>(in.file_wait_seconds);
  b.FISCAL_LAST_YEAR.clear();
  b.FISCAL_THIS_YEAR.clear();
  b.FISCAL_NEXT_YEAR.clear();
  // No period can be known yet, as the accounting date and the fiscal years have just been
  // cleared.
  b.CURRENT_PERIOD = 0;
  return b;
}

}  // namespace orv
