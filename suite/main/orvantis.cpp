// ORVANTIS.EXE: the top program, started without a hand-over (by a person,
// by RUN from a program, or with AUTO on its command line for an unattended
// posting run).
#include "platform/config.h"
#include "platform/host_machine.h"
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "suite/top_program.h"

int main(int argc, char** argv) {
  const bool unattended = orv::unattended_run_asked(argc, argv);
  const dos::Config config = dos::Config::load(dos::program_directory() + "/ORVANTIS.CFG");
  const orv::Installation installation = orv::Installation::from_config(config);
  dos::ProgramMainOptions options;
  options.program_name = "ORVANTIS";
  options.top_program = true;
  return dos::run_on_host(options, [&](dos::Machine& machine, const dos::Arrival&) {
    orv::SharedBlock block = orv::installation_block(installation, machine.screen.video_mode());
    machine.control.set_version_suffix(block.VERSION_SUFFIX);
    orv::TopProgram(machine, block, installation, orv::password_key(config), unattended).run();
  });
}
