// Reading a file of the build (a program the build made) into a test:
// test support may touch the host directly. Empty when the file is missing.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

inline std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace orv::test
