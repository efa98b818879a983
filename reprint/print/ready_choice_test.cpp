// A printer chosen with the change-printer key at the "Ready" prompt of a
// receipt or invoice prints the form as the same printer set up for the form
// does: the header lines centred for it, its control strings, its opening
// bytes, on its port.
#include <gtest/gtest.h>

#include <string>

#include "reprint/print/print_test_support.h"
#include "tests/support/golden.h"

namespace orv::reprint {
namespace {

std::string letter(int item) { return std::string(1, static_cast<char>('A' + item - 1)); }

// The form at offset (0 receipt, 20 invoice) printed on `type` at port
// index `port`: set up for the form, or chosen at the prompt of an Epson on
// LPT1.
std::string printed(int16_t offset, int type, int port, bool at_prompt) {
  test::PrintFixture f;
  for (forms::FormLayout* l : {&f.receipt, &f.invoice}) {
    l->AUTO_PRINT = "N";
    l->HEADER_LINE = {"HARBOUR HARDWARE", "12 QUAY STREET", "", "OPEN SUNDAYS"};
    l->HEADER_EXPAND = {"Y", "N", "N", "N"};
  }
  f.write(&f.receipt, &f.invoice);
  f.printer_type(at_prompt ? PRN_EPSON : type, at_prompt ? 1 : port);
  // F9, the printer (16 items), the port (skipped for Print to Screen), then
  // the prompt again
  // (Print to Screen set up for the form asks nothing)
  f.m.keys.type(at_prompt ? "{F9}" + letter(type) + (type == PRN_SCREEN ? "" : letter(port) + " ")
                          : type == PRN_SCREEN ? "" : " ");
  // the spooled printer's lines go out on LPT2 whatever the port
  f.device = type == PRN_SANYO_LX ? "LPT2" : (port <= 4 ? "LPT" : "COM") + std::to_string(port <= 4 ? port : port - 4);
  const std::string out = f.print("1", offset);
  EXPECT_EQ(f.m.keys.keys_left(), 0u) << "type " << type << " port " << port;
  return type == PRN_SCREEN ? f.m.folder.read("SCREEN.REP") : out;
}

TEST(ReadyChoice, APrinterChosenAtThePromptPrintsAsTheFormsOwn) {
  for (const int16_t offset : {int16_t{0}, int16_t{20}}) {
    for (int type = 1; type <= 15; ++type) {
      const int port = 1 + (type * 3 + offset) % 8;
      const std::string own = printed(offset, type, port, false);
      const std::string chosen = printed(offset, type, port, true);
      EXPECT_FALSE(own.empty()) << "type " << type;
      EXPECT_EQ(orv::test::printed_text(chosen), orv::test::printed_text(own)) << "form " << offset << ", type " << type
                                                                     << ", port " << port;
    }
  }
}

// A form no printer was chosen for (its entry holds 0): a printer chosen at
// the prompt lends the job its port and control strings, while the type
// stays 0. The form prints as on a printer with those strings and no type
// of its own, a User Defined one: no opening bytes, the widths of 80
// columns, no paper cut; and the entry keeps 0 with the new port.
TEST(ReadyChoice, APrinterChosenForAFormWithoutPrinterLendsItsPortAndStrings) {
  for (const int16_t offset : {int16_t{0}, int16_t{20}}) {
    for (const int type : {PRN_EPSON_ESCPOS, PRN_HP_LASERJET4, PRN_STAR_SP300, PRN_CITOH}) {
      SCOPED_TRACE("form " + std::to_string(offset) + ", type " + std::to_string(type));
      const auto print = [&](bool chosen) {
        test::PrintFixture f;
        for (forms::FormLayout* l : {&f.receipt, &f.invoice}) {
          l->AUTO_PRINT = "N";
          l->HEADER_LINE = {"HARBOUR HARDWARE", "12 QUAY STREET", "", "OPEN SUNDAYS"};
          l->HEADER_EXPAND = {"Y", "N", "N", "N"};
          l->FORM_CPI = 17;
        }
        f.write(&f.receipt, &f.invoice);
        if (chosen) {
          f.printer_type(0, 1);
          f.m.keys.type("{F9}" + letter(type) + "E ");  // COM1, then Space at the prompt
        } else {
          f.printer_type(99, 5);  // User Defined on COM1, with the strings of `type`
          ControlStrings strings;
          EXPECT_TRUE(table_control_strings(type, strings));
          set_block_control_strings(f.block, strings);
          f.m.keys.type(" ");
        }
        f.device = "COM1";
        const std::string out = f.print("1", offset);
        EXPECT_EQ(f.m.keys.keys_left(), 0u);
        if (chosen) {
          EXPECT_EQ(f.block.PRINTER_TYPE, 0);
          EXPECT_EQ(form_printer(f.block, offset == 20 ? FORM_POS_INVOICES : FORM_POS_RECEIPTS), (FormPrinter{0, 5}));
        }
        return out;
      };
      const std::string lent = print(true);
      EXPECT_FALSE(lent.empty());
      EXPECT_EQ(orv::test::printed_text(lent), orv::test::printed_text(print(false)));
    }
  }
}

}  // namespace
}  // namespace orv::reprint
