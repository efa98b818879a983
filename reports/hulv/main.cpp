// The executable of HULV on the host: the installation's machine, the
// shared block handed over by MENU, the password key of the clerk file from
// the settings.
#include "platform/config.h"
#include "platform/host_machine.h"
#include "platform/program_main.h"
#include "reports/hulv/hulv.h"
#include "utilities/program_tables.h"

int main() {
  const orv::FrameTable table = orv::hulv_frame();
  dos::ProgramMainOptions options;
  options.program_name = table.code;
  return dos::run_on_host(options, [&](dos::Machine& machine, const dos::Arrival& arrival) {
    orv::SharedBlock block = orv::from_bytes(arrival.block, table.form);
    machine.control.set_version_suffix(block.VERSION_SUFFIX);
    const dos::Config config = dos::Config::load(dos::program_directory() + "/ORVANTIS.CFG");
    orv::Hulv(machine, block, orv::password_key(config)).run();
  });
}
