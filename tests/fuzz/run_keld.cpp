/*
 * Builds a Keld over the given machine and block and runs it.
 */
#include "utilities/keld/keld.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_keld(dos::Machine& machine, SharedBlock& block) { Keld(machine, block).run(); }

}  // namespace orv::fuzz
