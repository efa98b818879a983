/*
 * Turns the names a DOS program uses into host files beneath the folder that stands for each
 * drive. Text goes through parse, which yields a drive and a list of parts with the current
 * directory applied, and then through walk, which matches those parts one by one to real directory
 * entries without regard to case. resolve, matching and change_directory all run through these two
 * steps and differ in what they accept and do with the result. They share the drive map, a current
 * directory for each drive and the current drive, which state and restore_state carry as text. The
 * free functions match wild cards, build new names from patterns and recognise device names.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/beneath.h"
#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/name_text.h"

namespace dos {

namespace fs = std::filesystem;

namespace {

bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && upper_case(a) == upper_case(b); }

bool is_wild(char c) { return c == '*' || c == '?'; }

// Characters DOS never allows in a file name.
bool is_forbidden(char c) {
  // The cast keeps bytes from 128 up, negative where char is signed, from counting as control
  // characters. Both slashes are absent from the list because split has already cut the path at
  // them.
  return static_cast<unsigned char>(c) < 32 || std::string_view("\"<>|:;,+=[]").find(c) != std::string_view::npos;
}

// A name with nothing before its first dot (dots only, ".ORVLOCKS"), other
// than "." and "..", names nothing under DOS; the platform's own files (the
// lock presence map) are named so, out of the programs' reach.
bool has_no_base_name(const std::string& part) {
  // The size test lets "." through; "..." and ".X" are both caught.
  return part.size() > 1 && part[0] == '.' && part != "..";
}

constexpr const char* kDeviceNames[] = {"NUL",  "CON",  "PRN",  "AUX",  "CLOCK$", "LPT1", "LPT2",
                                        "LPT3", "LPT4", "COM1", "COM2", "COM3",   "COM4"};

std::string device_named(std::string_view part) {
  // Cut at the first dot, so "nul.txt" and "NUL.A.B" both name NUL; name_and_extension, by
  // contrast, cuts at the last.
  const std::string base = upper_case(part.substr(0, part.find('.')));
  for (const char* device : kDeviceNames) {
    if (base == device) return base;
  }
  return "";
}

std::string joined(const std::string& relative, const std::string& name) {
  // An empty relative path means the drive's folder itself. Adding the slash there would turn
  // "DATA" into "/DATA", an absolute host path.
  return relative.empty() ? name : relative + "/" + name;
}

// The names of a directory opened beneath its drive's folder.
std::vector<std::string> entries(const std::string& root, const std::string& relative) {
  // A directory that cannot be opened gives the same empty list as one with no entries.
  std::vector<std::string> names;
  const int fd = open_beneath(root, relative, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return names;
  // On success the stream takes over the descriptor and closedir closes it; only when this fails
  // is it still ours to close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// What an entry below a drive's folder is, its links followed only inside
// the folder: false when it is missing or leads out.
bool entry_kind(const std::string& root, const std::string& relative, bool& is_directory) {
  // O_PATH asks for no read permission on the entry, so a file this user may not read still counts
  // as present.
  ScopedDescriptor entry(open_beneath(root, relative, O_PATH));
  struct stat st {};
  if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) return false;
  is_directory = S_ISDIR(st.st_mode);
  return true;
}

// Empty parts are kept: "\A\\B" gives "", "A", "", "B", and an empty path gives one empty part.
// parse skips them.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// The entry of a directory (below a drive's folder) named name without
// regard to case: an exact match first, else the first that differs only in
// case; "" when there is none.
std::string find_entry(const std::string& root, const std::string& relative, const std::string& name) {
  {
    ScopedDescriptor dir(open_beneath(root, relative, O_PATH | O_DIRECTORY));
    struct stat st {};
    if (dir.get() < 0) return "";
    // The link itself is looked at, not its target, so a link that is broken or leads out is still
    // found by name. walk can then tell it from a missing entry.
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
  }
  // Where several entries differ only in case, the order in which the host lists them decides.
  for (const std::string& found : entries(root, relative)) {
    if (same_name(found, name)) return found;
  }
  return "";
}

// One part of a name (the name or the extension) against its pattern.
bool part_match(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    // Whatever the pattern holds after a star is ignored: "A*B" matches "AXC".
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') continue;  // one character, or none past the end
    if (i >= name.size() || std::toupper(static_cast<unsigned char>(pattern[i])) !=
                                std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  }
  // The pattern is used up, so the name may not be longer: "AB?" matches "AB" and "ABC" but not
  // "ABCD".
  return name.size() <= i;
}

// Both views point into the caller's text, which must outlive them. "A.B.C" gives "A.B" and "C"; a
// name without a dot has an empty extension.
std::pair<std::string_view, std::string_view> name_and_extension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Works by position: a plain character replaces the one in its place, "?" keeps it and "*" keeps
// the rest. "REPORT" by "X?Z*" becomes "XEZORT".
std::string rename_part(std::string_view name, std::string_view pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') {
      if (i < name.size()) out += name.substr(i);
      return out;
    }
    if (pattern[i] == '?') {
      if (i < name.size()) out += name[i];
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace

bool wild_card_match(std::string_view pattern, std::string_view name) {
  // "*" alone needs this case: split up, it has an empty extension pattern and would match only
  // names without an extension.
  if (pattern == "*" || pattern == "*.*") return true;
  const auto [pattern_name, pattern_ext] = name_and_extension(pattern);
  const auto [file_name, file_ext] = name_and_extension(name);
  return part_match(pattern_name, file_name) && part_match(pattern_ext, file_ext);
}

// "report.txt" by "*.BAK" gives "REPORT.BAK"; by "NEW" it gives "NEW", since an empty extension
// pattern drops the extension and its dot.
std::string rename_by_pattern(std::string_view name, std::string_view pattern) {
  const auto [pattern_name, pattern_ext] = name_and_extension(pattern);
  const auto [file_name, file_ext] = name_and_extension(name);
  std::string out = rename_part(file_name, pattern_name);
  const std::string ext = rename_part(file_ext, pattern_ext);
  if (!ext.empty()) out += "." + ext;
  return upper_case(out);
}

// Both maps get the same upper-case keys, which later lookups in current_dirs_ count on once
// folder() has accepted a drive.
Drives::Drives(std::map<char, std::string> folders) {
  for (auto& [letter, path] : folders) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    folders_[drive] = path;
    current_dirs_[drive] = {};
  }
  // Without a C drive the lowest mapped letter becomes current.
  current_ = folders_.count('C') || folders_.empty() ? 'C' : folders_.begin()->first;
}

Drives Drives::from_config(const Config& config, const std::string& program_dir) {
  std::map<char, std::string> folders;
  // Only a default: a "drive.C" setting replaces it in the loop.
  folders['C'] = program_dir;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string key = std::string("drive.") + letter;
    if (!config.has(key)) continue;
    fs::path folder = config.get(key);
    // Relative folders start at the program's folder, not at the directory the process was started
    // in.
    if (folder.is_relative()) folder = fs::path(program_dir) / folder;
    folders[letter] = folder.lexically_normal().string();
  }
  return Drives(std::move(folders));
}

// Also called for its throw alone, as the test that a drive is mapped.
std::string Drives::folder(char drive) const {
  auto it = folders_.find(drive);
  if (it == folders_.end()) throw Error(kPathNotFound, std::string("drive ") + drive + ": is not mapped");
  return it->second;
}

// Reads only the text; the letter returned need not be mapped.
char Drives::drive_of(std::string_view dos_path) const {
  const std::string path = trim_blanks(dos_path);
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return current_;
}

// Works on text alone, before any directory is read, so ".." is settled here and never reaches the
// host. With \DATA current on C, "C:..\X\Y.DAT" yields the parts X and Y.DAT. The parts keep the
// case they were typed in.
Drives::Parsed Drives::parse(std::string_view dos_path, bool allow_wild_cards) const {
  std::string path = trim_blanks(dos_path);
  Parsed parsed{drive_of(path), {}};
  if (path.size() >= 2 && path[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(path[0])))
      throw Error(kBadFileName, "bad drive in \"" + std::string(dos_path) + "\"");
    path.erase(0, 2);
  }
  folder(parsed.drive);  // the drive must be mapped
  const bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) parsed.parts = current_dirs_.at(parsed.drive);
  for (const std::string& part : split(path)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Climbing above the root is an error; it does not stop at the root.
      if (parsed.parts.empty()) throw Error(kPathNotFound, "\"" + std::string(dos_path) + "\" leaves its drive");
      parsed.parts.pop_back();
      continue;
    }
    const bool bad_character = std::any_of(part.begin(), part.end(), [&](char c) {
      return is_forbidden(c) || (!allow_wild_cards && is_wild(c));
    });
    if (bad_character || has_no_base_name(part) || !device_named(part).empty())
      throw Error(kBadFileName, "bad file name \"" + std::string(dos_path) + "\"");
    parsed.parts.push_back(part);
  }
  return parsed;
}

std::string Drives::dos_form(char drive, const std::vector<std::string>& parts) const {
  std::string out = std::string(1, drive) + ":";
  if (parts.empty()) return out + "\\";
  for (const std::string& part : parts) out += "\\" + upper_case(part);
  return out;
}

// Goes one part at a time because the host's names may differ in case from the DOS ones. A missing
// last part is no error: the result then says where the file would be created. A missing or
// non-directory part before it throws.
HostName Drives::walk(char drive, const std::vector<std::string>& parts) const {
  HostName name;
  name.root = folder(drive);
  name.dos_path = dos_form(drive, parts);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string found = find_entry(name.root, name.relative, parts[i]);
    const bool last = i + 1 == parts.size();
    bool is_directory = false;
    if (found.empty() || !entry_kind(name.root, joined(name.relative, found), is_directory)) {
      // Missing, or a link that leads out of the drive: a file that may be
      // created in upper case, under a directory that must exist.
      if (!last) throw Error(kPathNotFound, "path not found: " + name.dos_path);
      name.is_directory = false;
      // Something of this name is there but could not be reached inside the drive's folder, unlike
      // a name that is simply free.
      name.blocked = !found.empty();
      name.relative = joined(name.relative, found.empty() ? upper_case(parts[i]) : found);
      name.host_path = (fs::path(name.root) / name.relative).string();
      return name;
    }
    name.relative = joined(name.relative, found);
    if (!last && !is_directory) throw Error(kPathNotFound, "path not found: " + name.dos_path);
    name.is_directory = is_directory;
  }
  name.host_path = name.relative.empty() ? name.root : (fs::path(name.root) / name.relative).string();
  name.exists = true;
  // The loop did not run for the drive's root, so nothing else has marked it as a directory.
  if (parts.empty()) name.is_directory = true;
  return name;
}

HostName Drives::resolve(std::string_view dos_path) const {
  const Parsed parsed = parse(dos_path, false);
  if (parsed.parts.empty() && trim_blanks(dos_path).empty())
    throw Error(kBadFileName, "empty file name");
  return walk(parsed.drive, parsed.parts);
}

std::vector<HostName> Drives::matching(std::string_view dos_pattern) const {
  Parsed parsed = parse(dos_pattern, true);
  std::vector<HostName> found;
  if (parsed.parts.empty()) return found;
  const std::string pattern = parsed.parts.back();
  parsed.parts.pop_back();
  for (const std::string& part : parsed.parts) {
    if (std::any_of(part.begin(), part.end(), is_wild)) throw Error(kBadFileName, "wild card in a directory name");
  }
  const HostName dir = walk(parsed.drive, parsed.parts);
  if (!dir.exists || !dir.is_directory) return found;
  for (const std::string& name : entries(dir.root, dir.relative)) {
    // A name that begins with a dot is no DOS name: the platform's own
    // files (the lock presence map) stay out of every search.
    if (name.starts_with('.')) continue;
    bool is_directory = false;
    const std::string relative = joined(dir.relative, name);
    // The name is tested first, so only entries that match are opened. Directories and links that
    // lead nowhere inside the drive are left out.
    if (!wild_card_match(pattern, name) || !entry_kind(dir.root, relative, is_directory) || is_directory) continue;
    std::vector<std::string> parts = parsed.parts;
    parts.push_back(name);
    found.push_back(HostName{(fs::path(dir.root) / relative).string(), dir.root, relative,
                             dos_form(parsed.drive, parts), true, false});
  }
  return found;
}

std::string Drives::current_directory(char drive) const {
  folder(drive);
  return dos_form(drive, current_dirs_.at(drive));
}

void Drives::change_drive(char drive) {
  drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  // Checked before the assignment, so an unmapped letter throws and leaves the current drive as it
  // was.
  folder(drive);
  current_ = drive;
}

// Sets the directory of the drive named in the path without making that drive current. A failure
// throws before anything is stored.
void Drives::change_directory(std::string_view dos_path) {
  Parsed parsed = parse(dos_path, false);
  const HostName dir = walk(parsed.drive, parsed.parts);
  if (!dir.exists || !dir.is_directory) throw Error(kPathNotFound, "path not found: " + dir.dos_path);
  for (auto& part : parsed.parts) part = upper_case(part);
  current_dirs_[parsed.drive] = parsed.parts;
}

std::string Drives::problems() const {
  std::string out;
  for (const auto& [drive, path] : folders_) {
    // With an error code, a folder that cannot be examined becomes a line of the report instead of
    // an exception.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) out += std::string("drive ") + drive + ": the folder " + path + " does not exist\n";
    else if (!fs::is_directory(status)) out += std::string("drive ") + drive + ": " + path + " is not a folder\n";
  }
  return out;
}

// Only the last part counts, and it need not exist: "C:\DATA\PRN.TXT" gives "PRN". The result is
// "" for an ordinary name.
std::string dos_device_of(std::string_view dos_path) {
  std::string path = trim_blanks(dos_path);
  if (path.size() > 2 && path.back() == ':') path.pop_back();  // "NUL:" is NUL
  const size_t cut = path.find_last_of("\\/:");
  return device_named(cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1));
}

// The current drive stands on the first line, then one absolute directory per drive, such as "C",
// "C:\DATA", "D:\". restore_state relies on this order.
std::string Drives::state() const {
  std::string out(1, current_);
  out += "\n";
  for (const auto& [drive, parts] : current_dirs_) out += dos_form(drive, parts) + "\n";
  return out;
}

void Drives::restore_state(std::string_view state) {
  std::istringstream in{std::string(state)};
  std::string line;
  if (std::getline(in, line) && line.size() == 1 && folders_.count(line[0])) current_ = line[0];
  while (std::getline(in, line)) {
    // The shortest line written is a root such as "C:\", three characters; drives no longer mapped
    // are passed over.
    if (line.size() < 3 || !folders_.count(line[0])) continue;
    try {
      change_directory(line);
    } catch (const Error&) {
      // A directory that has gone since the state was taken falls back to the drive's root, and
      // the remaining lines are still restored.
      current_dirs_[line[0]] = {};
    }
  }
}

}  // namespace dos
