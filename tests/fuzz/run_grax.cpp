/*
 * Builds a Grax over the given machine and block and runs it.
 */
#include "reports/grax/grax.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_grax(dos::Machine& machine, SharedBlock& block) { Grax(machine, block).run(); }

}  // namespace orv::fuzz
