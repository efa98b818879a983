// Writes the small standard store of the fixture builders (a transaction of
// every type, one with cash-customer details, one voided) into the folder
// given, for the end-to-end runs at a terminal.
// Usage: orv_fixture_store FOLDER
#include <iostream>
#include <string>

#include "tests/support/store_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orv_fixture_store FOLDER\n";
    return 2;
  }
  orv::test::StoreBuilder store;
  orv::test::standard_store(store);
  store.write(std::string(argv[1]));
  return 0;
}
