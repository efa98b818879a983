// The programs of the CHAIN benchmark, one executable started under four
// names (the file it was copied to):
//   CHNA0702  opens a data file as file 50 and chains to CHNB0702 with a
//             block of the long form, as a program hands over to the next;
//   CHNB0702  receives the hand-over, reads its block and file 50, and ends;
//   EXEA0702  the floor: replaces itself with EXEB0702 by a plain exec;
//   EXEB0702  ends at once.
#include <unistd.h>

#include <string>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/program_control.h"
#include "platform/program_main.h"
#include "tests/support/station.h"

int main(int, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  if (name.ends_with(".EXE")) name.resize(name.size() - 4);
  const std::string dir = dos::program_directory();
  if (name == "EXEA0702") {
    const std::string next = dir + "/EXEB0702.EXE";
    char* args[] = {const_cast<char*>("EXEB0702"), nullptr};
    execv(next.c_str(), args);
    return 4;
  }
  if (name == "EXEB0702") return 0;
  orv::test::NoDevices devices;
  dos::HostFileTable files(dos::Drives::from_config(dos::Config{}, dir), devices);
  dos::ProgramControl control(files);
  dos::ProgramMainOptions options;
  options.program_name = name;
  options.top_program = name == "CHNA0702";
  return dos::program_main(files, options, [&](const dos::Arrival& arrival) {
    if (name == "CHNA0702") {
      files.open(50, "SYSPASWD.RND", dos::FileMode::kRandom, 40);
      control.chain("CHNB0702", std::string(2142, 'b'));
    }
    if (name == "CHNB0702") {
      dos::Record clerk;
      files.get(50, 1, clerk);
      if (arrival.block.size() != 2142 || !files.is_open(50)) throw dos::Error(dos::kInternalError, "hand-over lost");
    }
  });
}
