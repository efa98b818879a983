// Golden files of the tests: screens and printouts kept as UTF-8 text under
// tests/golden/ and reviewed as text. A test compares what it produced with
// the file; with ORV_UPDATE_GOLDEN=1 in the environment it writes the file
// instead (review the difference before committing it). The attribute view
// shows the colours of a screen area, one letter per cell, with a legend.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/screen.h"

namespace orv::test {

inline std::filesystem::path golden_path(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "golden" / name;
}

// A golden file's text as it is stored ("" when there is none).
inline std::string golden_text(const std::string& name) {
  std::ifstream in(golden_path(name), std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  return stored.str();
}

inline void expect_golden(const std::string& name, const std::string& text) {
  std::filesystem::path path = golden_path(name);
  const char* update = std::getenv("ORV_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "no golden file " << path << " (run with ORV_UPDATE_GOLDEN=1 to write it)";
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(text, stored.str()) << "differs from " << path;
}

// Printed bytes as reviewable text: each CR LF ends a line of the text;
// every other byte below 20h or above 7Eh, and "<" itself, is shown as <XX>
// in hexadecimal (ESC as <1B>, a lone line feed as <0A>). Bytes after the
// last CR LF stay on a last line without a line end.
inline std::string printed_text(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (c < 0x20 || c > 0x7E || c == '<') {
      out += '<';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
      out += '>';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Rows top..bottom of the screen, columns left..right, as UTF-8 text.
inline std::string screen_area_text(const dos::Screen& screen, int top, int left, int bottom, int right) {
  std::string out;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) out += dos::utf8(dos::cp437_to_unicode(screen.character_at(row, column)));
    out += "\n";
  }
  return out;
}

// The colours of the area, one letter per cell (letters given in order of
// first appearance), then a legend line per letter: "a = 4 on 7".
inline std::string screen_area_attributes(const dos::Screen& screen, int top, int left, int bottom, int right) {
  std::map<unsigned char, char> letters;
  std::string grid, legend;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      unsigned char attr = screen.attribute_at(row, column);
      auto [it, added] = letters.emplace(attr, static_cast<char>('a' + letters.size()));
      if (added) {
        legend += std::string(1, it->second) + " = " + std::to_string(attr & 0x0F) + " on " +
                  std::to_string((attr >> 4) & 0x07) + ((attr & 0x80) != 0 ? " blinking" : "") + "\n";
      }
      grid += it->second;
    }
    grid += "\n";
  }
  return grid + legend;
}

}  // namespace orv::test
