// Printing one transaction of PSBDY as a receipt or invoice through the
// stored layout of its form: print preparation (the print image of header,
// representative and customer, the line and payment images, the totals and
// taxes, the form, its layout and sorted print positions, the printer, the
// pitch, the copies) and, once per copy, the printed form (heading fields,
// body with discount lines and size/serial grids, totals, payments, trailer).
//
// Called by TOVY's driver for the transaction handed over by the sale cycle
// or found by the invoice look-up, on the files the driver keeps open
// (PSBDY 7, PSHDR 8, ARINDEX 4, ARCUSTS 6, INSERIAL 9 when the grid is on).
// Preparation opens and closes SYSPARAM (1), the location's INDEX (2) and
// INVENT (3) and PSCC (10); the output is file 99 as the printer output
// library's SPREADY opened it for the form (SPSPOOL marks the job's start).
// Every file and device statement runs on the caller's Statements, so
// failures reach TOVY's error handler; SPREADY's own handler covers its
// prompt and the opening of the printer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/record.h"
#include "platform/statement.h"
#include "printing/print_output.h"
#include "shared/block/shared_block.h"
#include "store/transaction_walk.h"

namespace orv::reprint {

// The files of the printing program, by number.
inline constexpr int kSysparamFile = 1;
inline constexpr int kIndexFile = 2;
inline constexpr int kInventFile = 3;
inline constexpr int kArIndexFile = 4;
inline constexpr int kArcustsFile = 6;
inline constexpr int kPsbdyFile = 7;
inline constexpr int kPshdrFile = 8;
inline constexpr int kInserialFile = 9;
inline constexpr int kPsccFile = 10;
// PSHDR.NEW of a removal stopped between its replacements, opened and closed
// again at each look-up of a cash customer's details.
inline constexpr int kStoppedRemovalDetailsFile = 11;
inline constexpr int kSecondPortFile = 97;
inline constexpr int kOutputFile = 99;

// What the driver hands to one print: the program's printer output (its
// machine, field routines, shared block and statements, which the printer
// output library works on too) and TOVY's messages.
struct PrintRun {
  PrintRun(PrintOutput& out, const std::vector<std::string>& mess)
      : output(out), machine(out.machine), block(out.block), statements(out.statements), messages(mess) {}

  PrintOutput& output;
  dos::Machine& machine;
  SharedBlock& block;
  dos::Statements& statements;
  const std::vector<std::string>& messages;  // TOVY's MESS: element k = message k

  dos::Record header{128};     // the PSBDY buffer: the record to print
  int32_t header_record = 0;   // its record number in PSBDY
  bool look_up = false;        // found by the invoice look-up: the form is chosen by FORM_MODE

  // The driver's settings of the size/serial grid (SPIVBY07 at start).
  std::string MATRIX_MODE = "N";  // "S", "L", "C" or "N"
  int16_t MATRIX_ROWS = 1;
  int16_t MATRIX_COLS = 1;
  // STORE_GST_NUMBER padded to 10 characters, 10 blanks when empty.
  std::string GST_NUMBER = std::string(10, ' ');
  // PSHDR_COUNT as the driver read it at start, and a removal it found
  // stopped between its replacements then.
  int16_t PSHDR_COUNT = 0;
  StoppedRemoval stopped_removal;
};

// Prints the transaction whose header is run.header, COPIES times. A record
// that is not a header prints nothing. A layout offset other than 0 or 20
// reads no layout, prints nothing and says so on row 24.
void prepare_and_print(PrintRun& run);

}  // namespace orv::reprint
