/*
 * Runs three programs, each from a fresh object: two work on the caller's block, while
 * run_orvantis ignores it and makes its own from fixed settings.
 */
#include "suite/pos_menu.h"
#include "suite/sales_program.h"
#include "suite/top_program.h"
#include "tests/fuzz/fuzz_programs.h"

namespace orv::fuzz {

void run_orvantis(dos::Machine& machine, SharedBlock&) {
  Installation installation;
  installation.accounting_date = "961206";
  installation.division = "01";
  installation.profit_center = "AA";
  // Made from the settings, so they are filled in first.
  SharedBlock fresh = installation_block(installation, 3);
  TopProgram(machine, fresh, installation, "ORVS", false).run();
}

void run_lurf(dos::Machine& machine, SharedBlock& block) { SalesProgram(machine, block).run(); }

void run_menu(dos::Machine& machine, SharedBlock& block) { PosMenu(machine, block).run(); }

}  // namespace orv::fuzz
