// The cash drawer's protocol: what is opened and sent to open a drawer, for
// the drawer set-up's test and for the sale alike. A drawer hangs on a
// serial port (COM1-COM4, opened with its line options), a parallel port
// (LPT1-LPT4) or the sale terminal's drawer driver "@UPC", which takes a
// command text alone. The characters c1, c2, c3 and the mode (the stored
// "pulses") decide the bytes:
//   mode 2: c1 c2;  mode 3: c1 c2 c3;
//   mode 9 (a drawer wired to an ESC/POS receipt printer): 1B 3D 01 1B 70 00,
//     three blanks and CR LF;
//   mode 24: c1 c2, then the set-up test's 00 and 21 blanks or the sale's
//     22 "Z", and CR LF;
//   any other mode above 2: c1, mode times, each its own send;
//   mode 0 or 1 (or below): c1 once.
// A code outside 0-255 cannot be sent: building its bytes fails with error 5
// (illegal function call), as a send of it did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// Which of the two senders: the mode-24 tail differs.
enum class DrawerUse { kSetUpTest, kSale };

// The kinds of send, each one statement of the caller's.
enum class DrawerSend { kTwo, kThree, kEscPos, kBlock24, kRepeated, kOnce };

// The send of a mode, and how many times it is made (mode times for
// kRepeated, else once).
DrawerSend drawer_send(int mode);
int drawer_send_count(int mode);

// The bytes of one send. Throws dos::Error(5) for a code outside 0-255.
std::string drawer_bytes(DrawerSend send, int c1, int c2, int c3, DrawerUse use);

// The terminal drawer driver's device and its commands for the first and
// second drawer.
inline constexpr std::string_view kTerminalDrawerDevice = "@UPC";
std::string terminal_drawer_command(int drawer);

// The line options of a serial drawer at speed baud: the speed followed by
// ",N,8,1,BIN" ("9600,N,8,1,BIN"). Installations that keep their ports'
// options in COMnPORT.BAT take that file's item followed by kDrawerPortSuffix.
std::string drawer_line_options(int baud);
inline constexpr std::string_view kDrawerPortSuffix = ",BIN";

}  // namespace orv
