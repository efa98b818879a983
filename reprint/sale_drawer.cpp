/*
 * Sends a sale's drawer command as a run of numbered statements: open, send, close. A step that
 * throws goes to the handler, which resumes at the next one, so later steps must tolerate a device
 * that never opened. The terminal driver takes a short path of its own; ports go through a name
 * check, line options and a repeated send.
 */
#include "reprint/sale_drawer.h"

#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "printing/cash_drawer.h"
#include "printing/port_options.h"
#include "shared/basic/basic_text.h"
#include "shared/entry/messages.h"

namespace orv {

namespace {

// The routine's statements.
enum : int {
  kOpenDrawerStatement = 55100,
  kSendCommandStatement = 55200,
  kSendStatement = 55300,
  kCloseDrawerStatement = 55400,
};

const std::string kNotAttached = "Cash drawer not attached.";

// Shows the message for the first failure of the call and goes on with the
// next statement.
class DrawerFailure : public dos::ErrorHandler {
 public:
  explicit DrawerFailure(FieldIo& io) : io_(io) {}
  dos::Resume on_error(const dos::Error&, int statement) override {
    // After a failed open the send fails too; reported_ keeps that second failure quiet. A failed
    // close is never shown.
    if (!reported_ && statement != kCloseDrawerStatement) {
      reported_ = true;
      SPSPACE(io_, kNotAttached, 24, io_.block.COLOUR_NORMAL);
    }
    return dos::Resume::kNext;
  }

 private:
  FieldIo& io_;
  bool reported_ = false;
};

// A 2-byte integer of DRAWER_SETUP at byte pos (1-based), 0 past its end.
int setup_integer(std::string_view setup, size_t pos) {
  // Both bytes must be present: pos 10 needs at least 11 characters.
  if (setup.size() < pos + 1) return 0;
  // Without the unsigned cast a byte such as 0x80 could turn negative and swamp the high byte. For
  // 9600 the bytes 80 25 give 0x2580.
  const auto lo = static_cast<unsigned char>(setup[pos - 1]);
  const auto hi = static_cast<unsigned char>(setup[pos]);
  return static_cast<int16_t>(lo | (hi << 8));
}

bool drawer_port(std::string_view port) {
  // The length test comes first so that the indexing stays in range.
  return port.size() == 5 && port[4] == ':' && port[3] >= '1' && port[3] <= '4' &&
         (port.starts_with("COM") || port.starts_with("LPT"));
}

}  // namespace

void SPLURF10(dos::Machine& machine, FieldIo& io, dos::Statements& statements, int16_t& /*PARAMETER*/) {
  DrawerFailure handler(io);
  dos::ScopedHandler armed(statements, &handler);
  dos::FileTable& files = machine.files;
  const SharedBlock& b = io.block;
  const std::string_view setup = b.DRAWER_SETUP;

  if (setup.starts_with(kTerminalDrawerDevice)) {
    statements.stmt(kOpenDrawerStatement,
                    [&] { files.open(kSaleDrawerFile, std::string(kTerminalDrawerDevice), dos::FileMode::kOutput); });
    statements.stmt(kSendCommandStatement, [&] { files.print(kSaleDrawerFile, std::string(mid_text(setup, 5, 18))); });
    statements.stmt(kCloseDrawerStatement, [&] { files.close(kSaleDrawerFile); });
    return;
  }

  const std::string port(mid_text(setup, 1, 5));
  statements.stmt(kOpenDrawerStatement, [&] {
    // Thrown inside the statement, so a bad port reaches the handler and files.open is never
    // called with it.
    if (!drawer_port(port)) throw dos::Error(dos::kBadFileName, "drawer port " + port);
    std::string device = port;
    if (port.starts_with("COM"))
      device += b.COUNTRY_CODE == "B"
                    ? read_port_file_options(files, kSaleDrawerFile, port.substr(0, 4), kDrawerPortSuffix)
                    : drawer_line_options(setup_integer(setup, 10));
    files.open(kSaleDrawerFile, device, dos::FileMode::kOutput);
  });

  // The offsets count from a five-character port: c1 at 6, mode 8, speed 10, c2 12, c3 14.
  const int mode = setup_integer(setup, 8);
  const int c1 = setup_integer(setup, 6), c2 = setup_integer(setup, 12), c3 = setup_integer(setup, 14);
  const DrawerSend send = drawer_send(mode);
  // The bytes are built inside the statement, so a code they cannot hold also counts as a failed
  // send. In mode 5, a failure on the third send leaves two sent.
  for (int n = drawer_send_count(mode); n > 0; --n)
    if (!statements.stmt(kSendStatement,
                         [&] { files.print(kSaleDrawerFile, drawer_bytes(send, c1, c2, c3, DrawerUse::kSale)); }))
      break;
  statements.stmt(kCloseDrawerStatement, [&] { files.close(kSaleDrawerFile); });
}

}  // namespace orv
