/*
 * Builds a Farn over the given machine and block and runs it.
 */
#include "forms/farn.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_farn(dos::Machine& machine, SharedBlock& block) { Farn(machine, block).run(); }

}  // namespace orv::fuzz
