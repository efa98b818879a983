// Small text helpers for DOS names inside platform/: DOS folds names to upper
// case and ignores blanks around a file name.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace dos {

inline std::string upper_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

inline std::string trim_blanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace dos
