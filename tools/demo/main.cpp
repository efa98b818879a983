// orvdemo FOLDER [SEED]: writes the demo store's data files into FOLDER (an
// existing folder), generated from SEED (a whole number, 1996 when not given).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/demo/demo_store.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: orvdemo FOLDER [SEED]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::fprintf(stderr, "orvdemo: %s is not a folder; make it first\n", folder.c_str());
    return 2;
  }
  uint64_t seed = 1996;
  if (argc == 3) {
    const std::string text = argv[2];
    char* end = nullptr;
    errno = 0;
    seed = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || *end != '\0') {
      std::fprintf(stderr, "orvdemo: the seed %s is not a whole number\n", text.c_str());
      return 2;
    }
    // strtoull answers every larger number with the largest one: two seeds
    // apart would give the same store.
    if (errno == ERANGE) {
      std::fprintf(stderr, "orvdemo: the seed %s is too large (at most %llu)\n", text.c_str(),
                   static_cast<unsigned long long>(UINT64_MAX));
      return 2;
    }
  }
  try {
    orv::test::StoreBuilder store;
    orv::demo::build_demo_store(store, seed);
    store.write(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvdemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
