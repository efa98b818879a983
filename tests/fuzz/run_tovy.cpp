/*
 * Builds a Tovy over the given machine and block and runs it.
 */
#include "reprint/tovy.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_tovy(dos::Machine& machine, SharedBlock& block) { Tovy(machine, block).run(); }

}  // namespace orv::fuzz
