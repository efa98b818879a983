// The printer list, the control strings of each printer type, the port list
// and the entries of FORM_PRINTERS.
#include "printing/printer.h"

#include <cstdint>
#include <string_view>

namespace orv {

namespace {

struct PrinterRow {
  std::string_view list_name;
  std::string_view ready_name;  // "" = the list name
  ControlStrings strings;
};

// Byte strings of the printer table; "" = the empty string.
#define ESC "\x1b"
// The place in the table is the printer type: type t is row t-1, so a row put in or moved
// renumbers the types stored in FORM_PRINTERS. ESC stays a literal of its own because a hex escape
// swallows every hex digit after it: \x1b followed directly by E would be read as a single escape.
// The zero bytes are appended as std::string(1, '\0') because a string built from a plain literal
// ends at the first zero.
const PrinterRow kPrinters[] = {
    {"C. Itoh Printer", "",
     {ESC "Q", ESC "N", "\x0e", "\x0f", "\x0e", "\x0f", ESC "!", ESC "\"", ESC "E", ESC "N"}},
    {"Canon LBP-8III Laser Beam Printer", "Canon Laser Printer",
     {ESC "('$2" ESC "[?1666 K", ESC "(%$2" ESC "[0 K", ESC "[100;200 B", ESC "[100;100 B", ESC "[100;200 B",
      ESC "[100;100 B", "", "", ESC "[1 K" ESC "[2y", ESC "(%$2" ESC "[0 K"}},
    {"Citizen IDP-35XX Printer", "", {"\x0f", "\x0e", "\x0e", "\x0f", "\x0e", "\x0f", "", "", "", ""}},
    {"Sanyo LX Printer", "", {}},
    {"Epson compatible Printer", "",
     {"\x0f", "\x12", "\x0e", "\x14", "\x0e", "\x14", ESC "G", ESC "H", ESC "M", ESC "P"}},
    {"Epson ESC/POS Printer", "",
     {ESC "!\x01", ESC "!" + std::string(1, '\0'), ESC "!!", ESC "!\x01", ESC "!!", ESC "!\x01", "", "",
      ESC "!" + std::string(1, '\0'), ESC "!" + std::string(1, '\0')}},
    // CONDENSED_ON of the LaserJet II ends in a line feed, as the printer
    // table has always had it.
    {"Hewlett Packard Laser Jet II Printer", "HP Laser II Printer",
     {ESC "&k2S\n", ESC "&k0S", ESC "(s10h3B", ESC "(s16h3B", ESC "(s10h3B", ESC "(s16h3B", "", "", ESC "(s12H",
      ESC "(s10H"}},
    {"Hewlett Packard Laser Jet 4 Printer", "HP Laser 4 Printer",
     {ESC "&k2S", ESC "(s10H", ESC "(s5H", ESC "(s10H", ESC "(s8H", ESC "&k2S", ESC "(s3B", ESC "(s-3B",
      ESC "(s12H", ESC "(s10H"}},
    {"IBM Pro Printer", "", {"\x0f", "\x12", "\x0e", "\x14", "\x0e", "\x14", ESC "G", ESC "H", ESC ":", "\x12"}},
    {"Okidata Printer", "", {"\x1d", "\x1e", "\x1f", "\x1e", "\x1f", "\x1d", ESC "T", ESC "I", "\x1c", "\x1e"}},
    {"Star SP300 Printer", "",
     {"\x18" ESC "@", ESC "@", "\x0e", "\x14", "\x0e", "\x14", ESC "E", ESC "F", "\x18" ESC "@", ESC "@"}},
    {"Star SP600 Printer", "", {"\x0f", "\x12", ESC "\x0e", "\x14", ESC "\x0e", "\x14", "", "", "", ""}},
    {"Toshiba Printer", "",
     {ESC "[", ESC "]", ESC "!", ESC "\"", ESC "[" ESC "!", ESC "\"", ESC "K4", ESC "M", ESC "E10", ESC "E12"}},
    {"Word Processing Printer", "", {}},
    {"Print to Screen", "", {}},
    {"User Defined Printer", "", {}},
};
#undef ESC

// Has to equal the number of rows in kPrinters, since row_of indexes by it; 17 (no change) and the
// stored 99 have no row.
constexpr int kPrinterTypes = 16;

const PrinterRow* row_of(int type) {
  return type >= 1 && type <= kPrinterTypes ? &kPrinters[type - 1] : nullptr;
}

int16_t entry_integer(const std::string& image, size_t at) {
  // Goes through uint8_t because char may be signed: bytes FE FF must join as 0xFE | 0xFF00 =
  // 0xFFFE, which the cast to int16_t turns into -2. An index past the end gives 0, so a short
  // image needs no check by the caller.
  const auto byte = [&](size_t i) { return i < image.size() ? static_cast<uint8_t>(image[i]) : uint8_t{0}; };
  return static_cast<int16_t>(byte(at) | (byte(at + 1) << 8));
}

// Does not grow the image: the bytes at and at + 1 must both exist. 300 is 0x012C and goes in as
// 2C 01.
void put_integer(std::string& image, size_t at, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  image[at] = static_cast<char>(bits & 0xFF);
  image[at + 1] = static_cast<char>(bits >> 8);
}

}  // namespace

// Form 3 has its type at offset 8 and its port at offset 10. A form of 0 wraps to a huge offset
// beyond the image and so reads as {0, 0}.
FormPrinter form_printer(const SharedBlock& block, int form) {
  const size_t at = static_cast<size_t>(4 * (form - 1));
  return {entry_integer(block.FORM_PRINTERS, at), entry_integer(block.FORM_PRINTERS, at + 2)};
}

void set_form_printer(SharedBlock& block, int form, FormPrinter entry) {
  // Needed here, unlike in the reader: a form outside 1-16 would make put_integer write outside
  // the image.
  if (form < 1 || form > kFormCount) return;
  // Grows the image before the write and only when it is short, so entries already there stay as
  // they are.
  if (block.FORM_PRINTERS.size() < 4 * kFormCount) block.FORM_PRINTERS.resize(4 * kFormCount, '\0');
  const size_t at = static_cast<size_t>(4 * (form - 1));
  put_integer(block.FORM_PRINTERS, at, entry.type);
  put_integer(block.FORM_PRINTERS, at + 2, entry.port);
}

std::string printer_list_name(int type) {
  const PrinterRow* row = row_of(type);
  return row ? std::string(row->list_name) : std::string();
}

std::string printer_ready_name(int type) {
  const PrinterRow* row = row_of(type);
  if (!row) return {};
  return std::string(row->ready_name.empty() ? row->list_name : row->ready_name);
}

int16_t default_page_length(int type) {
  return type == PRN_CANON_LBP || type == PRN_HP_LASERJET2 || type == PRN_HP_LASERJET4 ? 60 : 66;
}

bool is_forty_column(int type) {
  return type == PRN_CITIZEN_IDP || type == PRN_EPSON_ESCPOS || type == PRN_STAR_SP300 || type == PRN_STAR_SP600;
}

// User Defined (16) is refused although it has a row: that row is empty, and copying it would
// replace the user's own strings with nothing. On false the caller's strings are left alone.
bool table_control_strings(int type, ControlStrings& strings) {
  if (type < 1 || type > PRN_SCREEN) return false;
  strings = kPrinters[type - 1].strings;
  return true;
}

ControlStrings block_control_strings(const SharedBlock& b) {
  return {b.CONDENSED_ON, b.CONDENSED_OFF, b.EXPANDED_ON, b.EXPANDED_OFF, b.CONDEXP_ON,
          b.CONDEXP_OFF,  b.DOUBLE_ON,     b.DOUBLE_OFF,  b.PITCH12_ON, b.PITCH12_OFF};
}

// The index order must mirror block_control_strings, or a save and restore through the pair would
// swap strings.
void set_block_control_strings(SharedBlock& b, const ControlStrings& s) {
  b.CONDENSED_ON = s[0];
  b.CONDENSED_OFF = s[1];
  b.EXPANDED_ON = s[2];
  b.EXPANDED_OFF = s[3];
  b.CONDEXP_ON = s[4];
  b.CONDEXP_OFF = s[5];
  b.DOUBLE_ON = s[6];
  b.DOUBLE_OFF = s[7];
  b.PITCH12_ON = s[8];
  b.PITCH12_OFF = s[9];
}

std::string port_device(int index) {
  if (index >= 1 && index <= 4) return "LPT" + std::to_string(index);
  if (index >= 5 && index <= 8) return "COM" + std::to_string(index - 4);
  return "LPT1";
}

std::string spool_batch_name(int index) {
  switch (index) {
    case 9: return "LOCAL1";
    case 10: return "LOCAL2";
    case 11: return "NETWORK1";
    // Also takes 0-8 and negative indexes, where the empty name means that there is no batch file.
    default: return index > 8 ? "NETWORK2" : "";
  }
}

}  // namespace orv
