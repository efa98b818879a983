// orvdump FILE...: prints each data file record by record, field = value, in
// its layout's names (PSBDY.RND, PSCC.RND, INDEX01.RND, ...).
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dump/dump.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: orvdump FILE...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "orvdump: cannot read " << argv[i] << "\n";
      status = 1;
      continue;
    }
    if (!orv::dump::known_file(argv[i])) {
      std::cerr << "orvdump: not a data file the tool knows: " << argv[i] << "\n";
      status = 1;
      continue;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::cout << orv::dump::dump_file(argv[i], bytes.str());
  }
  return status;
}
