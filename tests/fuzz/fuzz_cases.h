// The bad-input campaign's cases: the demo store (or the program's own
// resource, or the hand-over) damaged in one way chosen by a case number,
// one program run in-process on scripted keys over it, and what the run must
// show: it ends by a hand-over or the frame's failure report, no exception
// escapes, it leaves no data file changed that the undamaged run leaves
// alone, and the run comes to an end on its keys. A case is the same on
// every machine: its number alone chooses the program, the keys, the file,
// the damage and its bytes. Shared by the hand-run driver (orvfuzz) and the
// replayed cases in ctest. Test support, never part of a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/block/shared_block.h"

namespace orv::fuzz {

enum class Damage {
  kTruncate,   // a data file cut, mostly inside a record
  kBytes,      // a few bytes of one record overwritten
  kReal,       // a 4- or 8-byte real of a record: NaN, infinity, huge
  kCount,      // a 2- or 4-byte integer: -1, 0, 32767, beyond the file
  kCode,       // a text field: bytes above 127, path characters, NUL
  kPartial,    // a part of a record added at the end (PSCC of odd length)
  kResource,   // the program's text resource cut or damaged
  kBlock,      // the handed shared block's image or values damaged
  kHandOver,   // the hand-over file damaged, read as the program start reads it
  kKeys,       // keys a field does not take typed into the key script
  kAmounts,    // one to four amounts, rates and factors among the good ones:
               // NaN, infinity, huge, denormal (only when asked for by name)
  kPrinter,    // the printer fails its opens, writes or closes, for a while
               // or for good (only when asked for by name)
  kFiles,      // the files beside the data: the lock map .ORVLOCKS or the
               // event log PSERRORS cut, grown or of garbage, or a folder; a
               // data file the program reads a folder, or not there (only
               // when asked for by name)
  kLimits,     // dates and numbers at and past their limits typed into the
               // fields of the key script (only when asked for by name)
  kValues,     // a record's date or time that is none, or a code of control
               // bytes, in a file the program reads (only when asked for by
               // name)
  kDisk,       // the disk fills: every write past a file size the case
               // chooses fails (only when asked for by name)
  kLines,      // the program's resource with a line too long (bytes put
               // inside it, so that every later line starts late), a text
               // filling a line to its last column, or no line ends (only
               // when asked for by name)
  kLedgers,    // a posting run over the ledgers an earlier run of the day
               // left (entries, balances, open items, sales, history,
               // commissions), a count, real, code or date of one of them
               // damaged (only when asked for by name)
  kDamageCount
};

const char* damage_name(Damage d);

struct CaseResult {
  bool fault = false;
  std::string program;
  std::string what;    // the damage done, exactly enough to redo it by hand
  std::string keys;    // the key script
  std::string ending;  // how the program ended, or what went wrong
  // Of a program that only reads: how its report came out ("stopped at a
  // damaged invoice", "printed whole", ...); "" for the others.
  std::string outcome;
};

struct CaseOptions {
  std::string program;             // only this program ("" any)
  int damage = -1;                 // only this kind (-1 any)
  std::string keep_folder;         // copy the damaged store here first
};

// Runs case number n (the number is the seed of everything it chooses).
CaseResult run_case(uint64_t n, const CaseOptions& options = {});

// The case under way in this process, "" before the first: its program,
// damage and keys, told by the driver when a case runs out of time.
const char* case_underway();

// The block every case starts from: the manager signed on at division 01
// on the demo store's day (12.06.96), called from the menu.
SharedBlock signed_on_block();

// The programs the campaign runs.
const std::vector<std::string>& program_names();

// Reads every program file and makes the demo store once, so that the cases
// forked after it take them as they were then: a rebuild while a campaign
// runs changes none of its cases.
void load_programs();

}  // namespace orv::fuzz
