/*
 * Turns a drawer's stored mode into the kind of send, the number of sends and the bytes of one
 * send. Nothing here touches a port: the caller opens the device and sends what it is given.
 */
#include "printing/cash_drawer.h"

#include "platform/dos_error.h"

namespace orv {

namespace {

// CHR$: a code outside 0-255 is an illegal function call.
std::string chr(int code) {
  if (code < 0 || code > 255) throw dos::Error(dos::kIllegalFunctionCall, "CHR$(" + std::to_string(code) + ")");
  return std::string(1, static_cast<char>(code));
}

}  // namespace

DrawerSend drawer_send(int mode) {
  switch (mode) {
    case 2: return DrawerSend::kTwo;
    case 3: return DrawerSend::kThree;
    case 9: return DrawerSend::kEscPos;
    case 24: return DrawerSend::kBlock24;
    // Reached after the named modes are taken, so mode 5 repeats while 1, 0 and negative modes
    // send once.
    default: return mode > 2 ? DrawerSend::kRepeated : DrawerSend::kOnce;
  }
}

int drawer_send_count(int mode) { return drawer_send(mode) == DrawerSend::kRepeated ? mode : 1; }

std::string drawer_bytes(DrawerSend send, int c1, int c2, int c3, DrawerUse use) {
  switch (send) {
    case DrawerSend::kTwo: return chr(c1) + chr(c2);
    case DrawerSend::kThree: return chr(c1) + chr(c2) + chr(c3);
    // The length 11 is given because a plain C string would end at the 00 byte.
    case DrawerSend::kEscPos: return std::string("\x1B\x3D\x01\x1B\x70\x00   \r\n", 11);
    case DrawerSend::kBlock24:
      if (use == DrawerUse::kSetUpTest) return chr(c1) + chr(c2) + std::string(1, '\0') + std::string(21, ' ') + "\r\n";
      // Both tails make 26 bytes: here 2 + 22 + 2.
      return chr(c1) + chr(c2) + std::string(22, 'Z') + "\r\n";
    case DrawerSend::kRepeated:
    case DrawerSend::kOnce: return chr(c1);
  }
  return {};
}

std::string terminal_drawer_command(int drawer) {
  return drawer == 2 ? "DOpen(CASHDWR,2,0)" : "DOpen(CASHDWR,1,0)";
}

std::string drawer_line_options(int baud) { return std::to_string(baud) + ",N,8,1,BIN"; }

}  // namespace orv
