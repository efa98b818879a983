// SPLURF10, the drawer routine of a sale: opens the cash drawer with the
// command the sales front end prepared in DRAWER_SETUP (the port, then the
// characters, mode and speed as 2-byte integers; see printing/cash_drawer.h
// for the bytes each mode sends). It uses file 12 for the device and arms a
// handler of its own for its run: the first failure of a call (the device
// cannot be opened, the port file is missing or damaged, a send fails) shows
// "Cash drawer not attached." on row 24 once; the routine then goes on with
// its next statement, so it always closes file 12 and returns to the sale.
//
// Only the devices a drawer hangs on are opened: COM1-COM4 (with their line
// options), LPT1-LPT4 and the terminal's drawer driver "@UPC", which gets
// its command text alone. Any other text in DRAWER_SETUP (empty, or damaged)
// opens nothing and creates no file: it is a failure like a port that does
// not answer. The routine writes nothing back.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/statement.h"
#include "shared/entry/field_io.h"

namespace orv {

inline constexpr int kSaleDrawerFile = 12;

// PARAMETER is not read.
void SPLURF10(dos::Machine& machine, FieldIo& io, dos::Statements& statements, int16_t& PARAMETER);

}  // namespace orv
