/*
 * Reads "key = value" text into a map and answers look-ups from it. load() passes the whole file
 * to parse(), which stores each good line through set() and notes a message for each bad one
 * instead of stopping. Keys are folded to lower case on storing and on look-up, so the map holds
 * one spelling of each.
 */
#include "platform/config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace dos {

namespace {

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

Config Config::parse(std::string_view text) {
  Config c;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Trimming also removes the carriage return that getline leaves on lines ending in CR LF, and
    // lets a "#" be indented.
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // The first "=" divides the line, so a value may contain more: "a = b=c" gives "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
      c.problems_ += "line " + std::to_string(number) + ": no '=' in \"" + t + "\"\n";
      continue;
    }
    const std::string key = trim(t.substr(0, eq));
    const std::string where = "line " + std::to_string(number) + ": ";
    if (key.empty()) {
      c.problems_ += where + "no setting name before '=' in \"" + t + "\"\n";
      continue;
    }
    const std::string lower_key = lower(key);
    // "drive." has six characters, so a valid key has exactly seven, such as Drive.C. The size is
    // tested first, which keeps key[6] within the string.
    if (lower_key.starts_with("drive.") &&
        (key.size() != 7 || !std::isalpha(static_cast<unsigned char>(key[6])))) {
      c.problems_ += where + "\"" + key + "\" names no drive letter\n";
      continue;
    }
    c.set(key, trim(t.substr(eq + 1)));
  }
  return c;
}

Config Config::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened, for whatever reason, gives no entry in problems().
  if (!in) return Config{};
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str());
}

std::string Config::get(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(lower(key));
  return it == values_.end() ? std::string(fallback) : it->second;
}

bool Config::has(std::string_view key) const { return values_.count(lower(key)) != 0; }

void Config::set(std::string_view key, std::string_view value) { values_[lower(key)] = std::string(value); }

}  // namespace dos
