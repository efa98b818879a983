/*
 * Checks the printer data against values written out a second time. The control strings are typed
 * here as hexadecimal text and turned into bytes by a small helper, so a slip in the escapes of
 * the printer table shows up as a difference. Names, page lengths, ports and batch names are
 * compared case by case, with values on both sides of a limit. The last test reads and writes
 * FORM_PRINTERS as raw bytes. A plain SharedBlock is enough for all this, with no screen, keys or
 * device.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "printing/printer.h"
#include "tests/support/raw_bytes.h"

namespace orv {
namespace {

// "1B 51" -> the two bytes; "-" -> the empty string.
std::string hex(const std::string& text) {
  // Without this line stoi would throw on the dash, which is no number.
  if (text == "-") return "";
  std::istringstream in(text);
  std::string out, byte;
  while (in >> byte) out += static_cast<char>(std::stoi(byte, nullptr, 16));
  // A byte 00 is appended like any other, so "1B 21 00" gives three bytes and the comparison sees
  // the zero.
  return out;
}

struct TableRow {
  int type;
  std::array<const char*, 10> strings;
};

// The printer table as the printers' manuals give it, byte values in
// hexadecimal, in block order CONDENSED_ON .. PITCH12_OFF.
const TableRow kTable[] = {
    {1, {"1B 51", "1B 4E", "0E", "0F", "0E", "0F", "1B 21", "1B 22", "1B 45", "1B 4E"}},
    {2,
     {"1B 28 27 24 32 1B 5B 3F 31 36 36 36 20 4B", "1B 28 25 24 32 1B 5B 30 20 4B", "1B 5B 31 30 30 3B 32 30 30 20 42",
      "1B 5B 31 30 30 3B 31 30 30 20 42", "1B 5B 31 30 30 3B 32 30 30 20 42", "1B 5B 31 30 30 3B 31 30 30 20 42", "-",
      "-", "1B 5B 31 20 4B 1B 5B 32 79", "1B 28 25 24 32 1B 5B 30 20 4B"}},
    {3, {"0F", "0E", "0E", "0F", "0E", "0F", "-", "-", "-", "-"}},
    {4, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {5, {"0F", "12", "0E", "14", "0E", "14", "1B 47", "1B 48", "1B 4D", "1B 50"}},
    {6, {"1B 21 01", "1B 21 00", "1B 21 21", "1B 21 01", "1B 21 21", "1B 21 01", "-", "-", "1B 21 00", "1B 21 00"}},
    {7,
     {"1B 26 6B 32 53 0A", "1B 26 6B 30 53", "1B 28 73 31 30 68 33 42", "1B 28 73 31 36 68 33 42",
      "1B 28 73 31 30 68 33 42", "1B 28 73 31 36 68 33 42", "-", "-", "1B 28 73 31 32 48", "1B 28 73 31 30 48"}},
    {8,
     {"1B 26 6B 32 53", "1B 28 73 31 30 48", "1B 28 73 35 48", "1B 28 73 31 30 48", "1B 28 73 38 48", "1B 26 6B 32 53",
      "1B 28 73 33 42", "1B 28 73 2D 33 42", "1B 28 73 31 32 48", "1B 28 73 31 30 48"}},
    {9, {"0F", "12", "0E", "14", "0E", "14", "1B 47", "1B 48", "1B 3A", "12"}},
    {10, {"1D", "1E", "1F", "1E", "1F", "1D", "1B 54", "1B 49", "1C", "1E"}},
    {11, {"18 1B 40", "1B 40", "0E", "14", "0E", "14", "1B 45", "1B 46", "18 1B 40", "1B 40"}},
    {12, {"0F", "12", "1B 0E", "14", "1B 0E", "14", "-", "-", "-", "-"}},
    {13, {"1B 5B", "1B 5D", "1B 21", "1B 22", "1B 5B 1B 21", "1B 22", "1B 4B 34", "1B 4D", "1B 45 31 30", "1B 45 31 32"}},
    {14, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {15, {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
};

TEST(PrinterTable, ControlStringsByteForByte) {
  for (const TableRow& row : kTable) {
    ControlStrings strings;
    // Stops at a refused type, as the ten comparisons below would only repeat the failure.
    ASSERT_TRUE(table_control_strings(row.type, strings)) << "type " << row.type;
    for (size_t i = 0; i < strings.size(); ++i) {
      EXPECT_EQ(strings[i], hex(row.strings[i])) << "type " << row.type << ", string " << i + 1;
    }
  }
  // Sets the first string and leaves the other nine empty; a refused type must not overwrite it.
  ControlStrings untouched{"keep"};
  // 16 has a row in the printer table and is refused all the same; 99 is the stored form of User
  // Defined and has no row.
  for (int type : {0, 16, 17, 99, -5}) EXPECT_FALSE(table_control_strings(type, untouched)) << "type " << type;
  EXPECT_EQ(untouched[0], "keep");
}

TEST(PrinterTable, NamesLengthsAndColumns) {
  struct Case {
    int type;
    const char* list_name;
    const char* ready_name;
    int length;
    bool forty;
  };
  // Types 2, 7 and 8 cover the 60-line printers and 3, 6, 11 and 12 the 40-column ones; type 0 has
  // no row and still gets 66 lines.
  const Case cases[] = {
      {1, "C. Itoh Printer", "C. Itoh Printer", 66, false},
      {2, "Canon LBP-8III Laser Beam Printer", "Canon Laser Printer", 60, false},
      {3, "Citizen IDP-35XX Printer", "Citizen IDP-35XX Printer", 66, true},
      {6, "Epson ESC/POS Printer", "Epson ESC/POS Printer", 66, true},
      {7, "Hewlett Packard Laser Jet II Printer", "HP Laser II Printer", 60, false},
      {8, "Hewlett Packard Laser Jet 4 Printer", "HP Laser 4 Printer", 60, false},
      {11, "Star SP300 Printer", "Star SP300 Printer", 66, true},
      {12, "Star SP600 Printer", "Star SP600 Printer", 66, true},
      {15, "Print to Screen", "Print to Screen", 66, false},
      {16, "User Defined Printer", "User Defined Printer", 66, false},
      {0, "", "", 66, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printer_list_name(c.type), c.list_name) << c.type;
    EXPECT_EQ(printer_ready_name(c.type), c.ready_name) << c.type;
    EXPECT_EQ(default_page_length(c.type), c.length) << c.type;
    EXPECT_EQ(is_forty_column(c.type), c.forty) << c.type;
  }
}

TEST(PrinterTable, Ports) {
  // 9 and 12 are the first and last spool ports and 13 lies past the list; all three print on
  // LPT1.
  const std::pair<int, const char*> devices[] = {{1, "LPT1"}, {4, "LPT4"}, {5, "COM1"}, {8, "COM4"},
                                                 {9, "LPT1"}, {12, "LPT1"}, {13, "LPT1"}};
  for (auto [index, device] : devices) EXPECT_EQ(port_device(index), device) << index;
  const std::pair<int, const char*> batches[] = {{8, ""}, {9, "LOCAL1"}, {10, "LOCAL2"}, {11, "NETWORK1"}, {12, "NETWORK2"}};
  for (auto [index, batch] : batches) EXPECT_EQ(spool_batch_name(index), batch) << index;
}

TEST(FormPrinters, EntriesAreLittleEndianPairsInFourBytes) {
  SharedBlock block;
  // Four integers make eight bytes, entries 1 and 2 only, so entry 16 at offset 60 lies past the
  // end.
  block.FORM_PRINTERS = test::le16(5) + test::le16(6) + test::le16(99) + test::le16(0);
  EXPECT_EQ(form_printer(block, 1), (FormPrinter{5, 6}));
  EXPECT_EQ(form_printer(block, 2), (FormPrinter{99, 0}));
  EXPECT_EQ(form_printer(block, 16), (FormPrinter{0, 0}));  // past the end of a short image

  // -2 tests the sign and 300 the high byte: the entry goes to offset 8 as FE FF 2C 01.
  set_form_printer(block, 3, {-2, 300});
  ASSERT_EQ(block.FORM_PRINTERS.size(), 64u);
  EXPECT_EQ(block.FORM_PRINTERS.substr(0, 12), test::le16(5) + test::le16(6) + test::le16(99) + test::le16(0) +
                                                   test::le16(-2) + test::le16(300));
  // 64 - 12 = 52 bytes for entries 4-16, filled with zeros when the image grew.
  EXPECT_EQ(block.FORM_PRINTERS.substr(12), std::string(52, '\0'));
}

}  // namespace
}  // namespace orv
