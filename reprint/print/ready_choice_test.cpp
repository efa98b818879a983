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

}  // namespace
}  // namespace orv::reprint
