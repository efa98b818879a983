// The programs of the campaign, each run to its end on a machine and block.
// One source file each: the programs' own headers are not meant to meet in
// one translation unit.
#pragma once

#include "platform/machine.h"
#include "shared/block/shared_block.h"

namespace orv::fuzz {

void run_grax(dos::Machine& machine, SharedBlock& block);
void run_hulv(dos::Machine& machine, SharedBlock& block);
void run_tovy(dos::Machine& machine, SharedBlock& block);
void run_farn(dos::Machine& machine, SharedBlock& block);
void run_winq(dos::Machine& machine, SharedBlock& block);
void run_keld(dos::Machine& machine, SharedBlock& block);
void run_jeba(dos::Machine& machine, SharedBlock& block);
// The suite's stand-ins that read the store: the sign-on (its own fresh
// block from the installation's settings), the sales list and the menu.
void run_orvantis(dos::Machine& machine, SharedBlock& block);
void run_lurf(dos::Machine& machine, SharedBlock& block);
void run_menu(dos::Machine& machine, SharedBlock& block);

}  // namespace orv::fuzz
