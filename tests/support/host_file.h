// Reading a file of the build (a program the build made) or of the source
// tree into a test:
// test support may touch the host directly. Empty when the file is missing.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orv::test {

inline std::string read_host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether text occurs in any file under folder, its subfolders included.
inline bool any_file_holds(const std::string& folder, const std::string& text) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && read_host_file(entry.path().string()).find(text) != std::string::npos) return true;
  return false;
}

// A folder made where a file of that name lay, or none did: what a data
// file's name finds once someone made a folder of it.
inline void folder_in_place_of(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
}
inline bool is_host_folder(const std::string& path) { return std::filesystem::is_directory(path); }
inline void remove_host_folder(const std::string& path) { std::filesystem::remove_all(path); }

// The files of a folder of the source tree (a replay corpus), by path, in
// name order.
inline std::vector<std::string> host_folder_files(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A script written by a test made runnable by its owner (a host program the
// configuration names in place of an outside program).
inline void make_runnable(const std::string& path) {
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Moves a host file or folder (a folder taken away under a running program).
inline void rename_host_path(const std::string& from, const std::string& to) {
  std::filesystem::rename(from, to);
}

// The host folder's path as the host reports it to a program run in it
// (links resolved), "" when it is missing.
inline std::string host_real_path(const std::string& path) {
  std::error_code ec;
  return std::filesystem::canonical(path, ec).string();
}

}  // namespace orv::test
