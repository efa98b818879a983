/*
 * Makes a uniquely named directory, fills it by writing bytes or by linking host files, and
 * deletes the whole tree in the destructor. A hard link shares its bytes with the host file, so
 * write checks for links before it opens a name.
 */
#include "platform/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/dos_error.h"

namespace dos {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "orv-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw Error(kPathNotFound, "cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // With ec a failed removal is dropped instead of thrown from the destructor.
  fs::remove_all(path_, ec);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
  const fs::path file = *this / name;
  fs::create_directories(file.parent_path());
  // A link to a built program is replaced, never written through; a plain
  // file is written in place, as another station's program would see it.
  std::error_code ec;
  // Looks at a symbolic link itself, not at its target.
  const fs::file_status status = fs::symlink_status(file, ec);
  const bool linked = fs::is_symlink(status) || (fs::is_regular_file(status) && fs::hard_link_count(file, ec) > 1);
  if (linked) fs::remove(file, ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, which flushes, so a failure on the last buffered bytes is seen too.
  if (!out) throw Error(kDiskFull, "cannot write " + file.string() + " (is the temporary disk full?)");
}

void TempFolder::link(std::string_view name, const std::string& host_file) const {
  const fs::path file = *this / name;
  fs::create_directories(file.parent_path());
  std::error_code ec;
  // Neither create_hard_link nor copy_file, as called here, replaces an existing file.
  fs::remove(file, ec);
  fs::create_hard_link(host_file, file, ec);
  if (!ec) return;
  fs::copy_file(host_file, file, ec);
  if (ec) throw Error(kDiskFull, "cannot place " + host_file + " as " + file.string() + ": " + ec.message());
}

std::string TempFolder::read(std::string_view name) const {
  std::ifstream in(*this / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::exists(std::string_view name) const {
  std::error_code ec;
  return fs::exists(*this / name, ec);
}

}  // namespace dos
