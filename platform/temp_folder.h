// A fresh, private folder under the host's temporary directory that is
// removed with everything in it when the object goes away. The file table on
// such a folder is the file fake of tests (a data folder, a program folder).
#pragma once

#include <string>
#include <string_view>

namespace dos {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The host path of name inside the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }
  // Writes a file of the folder (parents created) with exactly these bytes.
  void write(std::string_view name, std::string_view bytes) const;
  // The bytes of a file of the folder ("" when it is missing).
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace dos
