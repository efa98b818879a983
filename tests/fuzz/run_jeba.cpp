/*
 * Builds a Jeba over the given machine and block and runs it.
 */
#include "posting/jeba.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_jeba(dos::Machine& machine, SharedBlock& block) { Jeba(machine, block).run(); }

}  // namespace orv::fuzz
