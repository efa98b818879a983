// The drives and directories of the DOS machine. Each drive letter stands for
// one host folder, set by the configuration ("drive.D = /srv/store"); drive C
// is the program directory unless configured otherwise. Drives keeps the
// current drive and each drive's current directory and turns DOS paths
// ("C:\DATA\PSBDY.RND", "..\PS.BAT", "SCREEN.REP") into host paths:
// "\" and "/" both separate, names are found without regard to case, a name
// that does not exist yet is created in upper case, and no path leaves its
// drive's folder ("\.." is refused with 76, wild cards and characters DOS
// does not allow in a name with 64). A symbolic link inside a drive folder
// is followed only while it stays inside; one that leads out is a missing
// path. The DOS device names (NUL, CON, PRN, AUX, CLOCK$, LPT1-4, COM1-4)
// are devices in every directory and with any extension, never files: the
// file table and the command interpreter open them as devices, and
// resolve() refuses them with 64.
//
// Also the DOS wild cards ("*", "?") of REN, DEL and the one-name directory
// search. Used by the file table and the command interpreter.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

class Config;

// A DOS path resolved on the host.
struct HostName {
  std::string host_path;  // where the file is (or would be created) on the host
  std::string root;       // the drive's host folder
  std::string relative;   // host_path below root ("" for the folder itself),
                          // which is how every host call reaches it
  std::string dos_path;   // the full DOS form: "C:\DATA\PSBDY.RND"
  bool exists = false;
  bool is_directory = false;
  bool blocked = false;   // an entry stands under the name but is not reachable
                          // (a link that leads out of the drive)
};

class Drives {
 public:
  // folders: drive letter (upper case) -> absolute host folder. The current
  // drive starts as C when C is mapped, else the first mapped drive; every
  // current directory starts at the root.
  explicit Drives(std::map<char, std::string> folders);
  // The drives of the configuration: "drive.X = folder" (a relative folder
  // counts from program_dir); C defaults to program_dir.
  static Drives from_config(const Config& config, const std::string& program_dir);

  char current_drive() const { return current_; }
  // The current directory as DOS reports it: drive letter, colon, path
  // ("C:\", "C:\DATA").
  std::string current_directory() const { return current_directory(current_); }
  std::string current_directory(char drive) const;
  // Makes drive the current drive; an unmapped drive fails with 76.
  void change_drive(char drive);
  // CD: sets the current directory of the path's drive (the current drive
  // when none is named); a missing directory fails with 76.
  void change_directory(std::string_view dos_path);

  // Resolves a path whose last part may be missing (then created in upper
  // case). A missing directory on the way fails with 76.
  HostName resolve(std::string_view dos_path) const;
  // The files of the pattern's directory whose names match its last part
  // (DOS wild cards), in directory order, upper case.
  std::vector<HostName> matching(std::string_view dos_pattern) const;
  // The drive letter a path names (the current drive when it names none).
  char drive_of(std::string_view dos_path) const;

  // The mapped drives whose folder is missing or not a folder, one line
  // each ("" when all are in order).
  std::string problems() const;

  // The current drive and directories, for the hand-over to the next program.
  std::string state() const;
  // Takes over a state(); directories that no longer exist fall back to the root.
  void restore_state(std::string_view state);

 private:
  struct Parsed {
    char drive;
    std::vector<std::string> parts;  // from the drive's root
  };
  Parsed parse(std::string_view dos_path, bool allow_wild_cards) const;
  std::string folder(char drive) const;
  std::string dos_form(char drive, const std::vector<std::string>& parts) const;
  // Walks parts from the drive's folder; all but the last must be directories.
  HostName walk(char drive, const std::vector<std::string>& parts) const;

  std::map<char, std::string> folders_;
  std::map<char, std::vector<std::string>> current_dirs_;
  char current_ = 'C';
};

// The DOS device a path names ("NUL", "CON", "PRN", "AUX", "CLOCK$",
// "LPT1".."LPT4", "COM1".."COM4", upper case) by its last part without the
// extension, as DOS recognises them in any directory; "" for a file name.
std::string dos_device_of(std::string_view dos_path);

// DOS wild-card match of one file name, without regard to case: name and
// extension are matched apart; "*" takes the rest of its part, "?" one
// character or none at the part's end. "*.*" and "*" match every name.
bool wild_card_match(std::string_view pattern, std::string_view name);
// The new name REN gives name for a target pattern ("PSBDY.RND", "*.R92" ->
// "PSBDY.R92"): "?" keeps the character at its place, "*" the rest of the
// part, other characters replace.
std::string rename_by_pattern(std::string_view name, std::string_view pattern);

}  // namespace dos
