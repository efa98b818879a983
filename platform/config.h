// The installation's settings for the platform layer: one plain text file,
// ORVANTIS.CFG, in the program directory. Each line is "key = value"; blank
// lines and lines starting with "#" are skipped; a later line for the same key
// replaces an earlier one. Every setting has a default that works with no
// file at all, so a missing file is not an error. Only platform/ reads it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace dos {

class Config {
 public:
  Config() = default;
  // Parses the text of a configuration file. Malformed lines (no "=", no
  // name before it, a drive setting without its letter) are ignored and
  // listed in problems(), one line each naming the line and the reason; a
  // program does not start while there are any.
  static Config parse(std::string_view text);
  // Reads path; a missing file gives the empty configuration.
  static Config load(const std::string& path);

  // The value for key (compared without regard to case), or fallback.
  std::string get(std::string_view key, std::string_view fallback = "") const;
  bool has(std::string_view key) const;
  void set(std::string_view key, std::string_view value);
  const std::string& problems() const { return problems_; }

 private:
  std::map<std::string, std::string> values_;
  std::string problems_;
};

}  // namespace dos
