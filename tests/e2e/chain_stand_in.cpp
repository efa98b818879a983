// A stand-in for the suite's outside programs in the end-to-end tests of the
// hand-over, copied into a program folder under the names it plays:
//   ORVANTIS   the top program: starts without a hand-over and chains to the
//              program named by its argument with a default short block;
//   any other  a program that is handed over to (MENU0702): writes the
//              CALLER_NAME of the block it received into C:\ARRIVED.TXT,
//              and the values the suite's programs set into C:\BLOCK.TXT.
#include <fstream>
#include <string>

#include "platform/config.h"
#include "platform/host_file_table.h"
#include "platform/program_control.h"
#include "platform/program_main.h"
#include "shared/block/shared_block.h"
#include "tests/support/station.h"

int main(int argc, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".EXE") name.resize(name.size() - 4);
  const std::string dir = dos::program_directory();
  orv::test::NoDevices devices;
  dos::HostFileTable files(dos::Drives::from_config(dos::Config::load(dir + "/ORVANTIS.CFG"), dir), devices);
  dos::ProgramControl control(files);
  dos::ProgramMainOptions options;
  options.program_name = name;
  options.top_program = name == "ORVANTIS";
  return dos::program_main(files, options, [&](const dos::Arrival& arrival) {
    if (options.top_program) {
      orv::SharedBlock block = orv::default_short_block();
      block.COMPANY_NAME = "DEMO HARDWARE";
      control.chain(argc > 1 ? argv[1] : "MENU0702", orv::to_bytes(block, orv::BlockForm::kShort));
    }
    const orv::SharedBlock block = orv::from_bytes(arrival.block, orv::BlockForm::kLong);
    std::ofstream(dir + "/ARRIVED.TXT") << name << " from " << block.CALLER_NAME << "\n";
    std::ofstream(dir + "/BLOCK.TXT") << "USER_CODE=" << block.USER_CODE << "\nUSER_LEVEL=" << block.USER_LEVEL
                                      << "\nDIVISION_CODE=" << block.DIVISION_CODE
                                      << "\nPROFIT_CENTER_CODE=" << block.PROFIT_CENTER_CODE
                                      << "\nACCOUNTING_DATE=" << block.ACCOUNTING_DATE
                                      << "\nCURRENT_PERIOD=" << block.CURRENT_PERIOD
                                      << "\nCLOSE_ALL_FLAG=" << block.CLOSE_ALL_FLAG
                                      << "\nTRANSACTION_RECORD=" << block.TRANSACTION_RECORD
                                      << "\nFORM_OFFSET=" << block.FORM_OFFSET << "\nRUN_MODE=" << block.RUN_MODE
                                      << "\nMENU_REQUEST=" << block.MENU_REQUEST
                                      << "\nFILE_50_OPEN=" << (files.is_open(50) ? "yes" : "no") << "\n";
  });
}
