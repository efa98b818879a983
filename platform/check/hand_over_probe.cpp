// A stand-in program for the hand-over tests; what it does depends on the
// name it is started under (the file name it was copied to):
//   AAAA0702  top program: opens files 10 and 50-60 in C:\DATA, writes record 1
//             of file 50, locks file 51 and chains to BBBB0702 with a block
//             image holding every byte value;
//   BBBB0702  checks what it was handed and writes C:\RESULT.TXT;
//   CCCC0702  any program that needs a hand-over;
//   FAIL0702  top program that fails with no handler armed;
//   HOLD0702  locks C:\DATA\F51.RND (file 51, unless handed it), writes
//             "LOCKED" into record 1 and chains to KEEP0702 with the lock;
//   KEEP0702  starts 20 ms late, takes the lock over, writes "FREE", unlocks,
//             counts the round in C:\DATA\ROUNDS.TXT and chains back to
//             HOLD0702 until ORV_CHAIN_ROUNDS (10) rounds are done.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/config.h"
#include "platform/devices.h"
#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/program_control.h"
#include "platform/program_main.h"

namespace {

class NoDevices : public dos::Devices {
 public:
  bool is_device(std::string_view) const override { return false; }
  std::unique_ptr<dos::DeviceSink> open(std::string_view, std::string_view) override {
    throw dos::Error(dos::kDeviceUnavailable);
  }
};

std::string block_image() {
  std::string image;
  for (int i = 0; i < 2142; ++i) image += static_cast<char>(i % 256);
  return image;
}

std::string file_name(int number) { return "DATA\\F" + std::to_string(number) + ".RND"; }

void program_a(dos::HostFileTable& files, dos::ProgramControl& control) {
  files.open(10, "DATA\\TEN.RND", dos::FileMode::kRandom, 16);
  for (int n = 50; n <= 60; ++n) files.open(n, file_name(n), dos::FileMode::kRandom, 16);
  dos::Record clerk(16);
  clerk.set_text(1, 12, "CLERK RECORD");
  clerk.set_i16(13, 4242);
  files.put(50, 1, clerk);
  files.lock(51);
  control.chain("BBBB0702", block_image());
}

void program_b(dos::HostFileTable& files, const dos::Arrival& arrival, NoDevices& devices) {
  std::string report;
  report += arrival.block == block_image() ? "block same\n" : "block differs\n";
  dos::Record clerk;
  files.get(50, 1, clerk);
  report += "file 50: " + clerk.text(1, 12) + " " + std::to_string(clerk.i16(13)) + "\n";
  bool all_open = true;
  for (int n = 50; n <= 60; ++n) all_open = all_open && files.is_open(n);
  report += std::string("files 50-60 open: ") + (all_open ? "yes" : "no") + "\n";
  report += std::string("file 10 open: ") + (files.is_open(10) ? "yes" : "no") + "\n";
  dos::HostFileTable other(dos::Drives(files.drives()), devices);
  other.open(1, file_name(51), dos::FileMode::kRandom, 16);
  try {
    other.lock(1);
    report += "file 51 lock: lost\n";
  } catch (const dos::Error& e) {
    report += "file 51 lock: held (" + std::to_string(e.number()) + ")\n";
  }
  // Another station's read meets the handed-on lock too: it is still
  // announced after the exec.
  try {
    dos::Record r;
    other.get(1, 1, r);
    report += "file 51 read elsewhere: let through\n";
  } catch (const dos::Error& e) {
    report += "file 51 read elsewhere: refused (" + std::to_string(e.number()) + ")\n";
  }
  other.close(1);
  files.open(1, "RESULT.TXT", dos::FileMode::kOutput);
  files.print(1, report);
  files.close(1);
}

dos::Record text_record(const std::string& text) {
  dos::Record r(16);
  r.set_text(1, 16, text);
  return r;
}

void program_hold(dos::HostFileTable& files, dos::ProgramControl& control) {
  if (!files.is_open(51)) files.open(51, file_name(51), dos::FileMode::kRandom, 16);
  for (;;) {
    try {
      files.lock(51);
      break;
    } catch (const dos::Error&) {
      // a reader's momentary hold: as any 70, tried again
    }
  }
  files.put(51, 1, text_record("LOCKED"));
  control.chain("KEEP0702", block_image());
}

void program_keep(dos::HostFileTable& files, dos::ProgramControl& control) {
  files.put(51, 1, text_record("FREE"));
  files.unlock(51);
  files.open(1, "DATA\\ROUNDS.TXT", dos::FileMode::kAppend);
  files.print(1, "*");
  files.close(1);
  files.open(1, "DATA\\ROUNDS.TXT", dos::FileMode::kBinary);
  const int64_t rounds = files.lof(1);
  files.close(1);
  const char* wanted = std::getenv("ORV_CHAIN_ROUNDS");
  if (rounds < (wanted != nullptr ? std::atoi(wanted) : 10)) control.chain("HOLD0702", block_image());
}

}  // namespace

int main(int, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  // The adopting program starts late, as on a loaded machine.
  if (name == "KEEP0702") usleep(20'000);
  const std::string dir = dos::program_directory();
  NoDevices devices;
  dos::HostFileTable files(dos::Drives::from_config(dos::Config::load(dir + "/ORVANTIS.CFG"), dir), devices);
  dos::ProgramControl control(files);
  dos::ProgramMainOptions options;
  options.program_name = name;
  options.top_program = name == "AAAA0702" || name == "FAIL0702" || name == "HOLD0702";
  return dos::program_main(files, options, [&](const dos::Arrival& arrival) {
    if (name == "AAAA0702") program_a(files, control);
    if (name == "BBBB0702") program_b(files, arrival, devices);
    if (name == "HOLD0702") program_hold(files, control);
    if (name == "KEEP0702") program_keep(files, control);
    if (name == "FAIL0702") throw dos::Error(dos::kDiskFull, "write PSBDY.RND");
  });
}
