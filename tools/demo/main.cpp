// orvdemo FOLDER [SEED]: writes the demo store's data files into FOLDER (an
// existing folder), generated from SEED (1996 when not given).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/demo/demo_store.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: orvdemo FOLDER [SEED]\n");
    return 2;
  }
  const uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1996;
  try {
    orv::test::StoreBuilder store;
    orv::demo::build_demo_store(store, seed);
    store.write(std::string(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvdemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
