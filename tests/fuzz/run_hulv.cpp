/*
 * Builds a Hulv over the given machine and block and runs it.
 */
#include "reports/hulv/hulv.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_hulv(dos::Machine& machine, SharedBlock& block) { Hulv(machine, block).run(); }

}  // namespace orv::fuzz
