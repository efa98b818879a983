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
  // A link already there is replaced, never written through (a plain file
  // is written in place); a write the disk does not take throws.
  void write(std::string_view name, std::string_view bytes) const;
  // Places a host file (a built program of 20 MB, say) in the folder as a
  // hard link, or as a copy where the two are on different disks, so that
  // tests starting programs do not fill the temporary disk with copies.
  // Whatever name held before is replaced.
  void link(std::string_view name, const std::string& host_file) const;
  // The bytes of a file of the folder ("" when it is missing).
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace dos
