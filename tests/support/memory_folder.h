// A data folder for tests that run a program thousands of times: made in
// memory (/dev/shm) when the host has it, so the flushes of the posting
// journal cost nothing, else in the temporary folder; removed at the end.
// Header-only.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/host_file.h"

namespace orv::test {

class MemoryFolder {
 public:
  MemoryFolder() {
    namespace fs = std::filesystem;
    const fs::path base = fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                        : fs::temp_directory_path();
    std::string pattern = (base / "orv-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
  }
  ~MemoryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  const std::string& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
  }
  // The whole file, "" when it is missing.
  std::string read(const std::string& name) const {
    return std::filesystem::exists(path_ + "/" + name) ? read_host_file(path_ + "/" + name) : "";
  }
  // length bytes from offset (fewer at the file's end).
  std::string read(const std::string& name, int64_t offset, int64_t length) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::string bytes(static_cast<size_t>(length), '\0');
    in.seekg(offset);
    in.read(bytes.data(), length);
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  }
  std::vector<std::string> file_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace orv::test
