/*
 * Checks the drawer protocol without a device, by comparing the bytes and the number of sends with
 * literal texts. One table runs each mode through the same calls a sender makes.
 */
#include "printing/cash_drawer.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace orv {
namespace {

TEST(CashDrawer, TheBytesOfEachModeForTheSetUpTestAndTheSale) {
  struct Case {
    int mode;
    DrawerUse use;
    std::string bytes;
    int sends;
  };
  const Case cases[] = {
      {0, DrawerUse::kSetUpTest, "\x1B", 1},
      {2, DrawerUse::kSale, "\x1B\x70", 1},
      {3, DrawerUse::kSale, "\x1B\x70\x30", 1},
      {5, DrawerUse::kSetUpTest, "\x1B", 5},
      {9, DrawerUse::kSale, std::string("\x1B\x3D\x01\x1B\x70\x00\x20\x20\x20\r\n", 11), 1},
      {24, DrawerUse::kSetUpTest, std::string("\x1B\x70\x00", 3) + std::string(21, ' ') + "\r\n", 1},
      {24, DrawerUse::kSale, "\x1B\x70" + std::string(22, 'Z') + "\r\n", 1},
  };
  for (const Case& c : cases) {
    // 27, 112 and 48 are 1B, 70 and 30 in hex, so modes that use fewer characters show which ones
    // they leave out.
    EXPECT_EQ(drawer_bytes(drawer_send(c.mode), 27, 112, 48, c.use), c.bytes) << "mode " << c.mode;
    EXPECT_EQ(drawer_send_count(c.mode), c.sends) << "mode " << c.mode;
  }
}

TEST(CashDrawer, ACodePast255CannotBeSent) {
  try {
    // 256 is the first code past the range; the 0 after it plays no part in a two-character send.
    drawer_bytes(DrawerSend::kTwo, 27, 256, 0, DrawerUse::kSale);
    FAIL() << "sent a code of 256";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kIllegalFunctionCall);
  }
  EXPECT_EQ(terminal_drawer_command(1), "DOpen(CASHDWR,1,0)");
  EXPECT_EQ(terminal_drawer_command(2), "DOpen(CASHDWR,2,0)");
  EXPECT_EQ(drawer_line_options(9600), "9600,N,8,1,BIN");
}

}  // namespace
}  // namespace orv
