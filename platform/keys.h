// The key strings of the DOS keyboard read: an ordinary key is its one
// character; an extended key (cursor keys, PgUp, PgDn, Home, End, Ins, Del,
// F1-F12) is NUL followed by its scan code. The keyboard layer returns exactly
// these strings, and the shared block's key strings are filled from them, so a
// program comparing a key with KEY_UP compares with what inkey() gave.
#pragma once

#include <string>

namespace dos::keys {

inline std::string extended(unsigned char scan) { return std::string(1, '\0') + static_cast<char>(scan); }

inline const std::string kUp = extended(72);
inline const std::string kDown = extended(80);
inline const std::string kLeft = extended(75);
inline const std::string kRight = extended(77);
inline const std::string kPgUp = extended(73);
inline const std::string kPgDn = extended(81);
inline const std::string kHome = extended(71);
inline const std::string kEnd = extended(79);
inline const std::string kIns = extended(82);
inline const std::string kDel = extended(83);
// F1..F10 are scan codes 59..68; F11 and F12 are 133 and 134.
inline std::string function_key(int n) {
  return extended(static_cast<unsigned char>(n <= 10 ? 58 + n : 122 + n));
}

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";

}  // namespace dos::keys
