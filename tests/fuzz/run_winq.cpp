/*
 * Builds a Winq over the given machine and block and runs it.
 */
#include "salesfront/winq.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_winq(dos::Machine& machine, SharedBlock& block) { Winq(machine, block).run(); }

}  // namespace orv::fuzz
