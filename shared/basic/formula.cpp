/*
 * Formats numbers, dates and clock times for display, builds data file paths, splits
 * semicolon-separated lines, works out a program's length from its header and converts passwords
 * to and from their stored form. Settings such as drive, directory and date format come in with
 * the SharedBlock; nothing is kept between calls. The path functions share data_path(), and the
 * date functions end in put_date_shown(). FNUNSCR undoes scramble_password() only under the same
 * 4-character key.
 */
#include "shared/basic/formula.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/config.h"
#include "platform/dos_error.h"
#include "platform/record.h"
#include "platform/screen.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"

namespace orv {

namespace {

// A blank directory is dropped; testing that first also keeps back() off an empty string. Drive C,
// directory DATA, name X and ending .RND give C:DATA\X.RND.
std::string data_path(const SharedBlock& block, std::string_view name, std::string_view ending) {
  std::string directory = block.DATA_DIRECTORY;
  if (directory.find_first_not_of(' ') == std::string::npos)
    directory.clear();
  else if (directory.back() != '\\')
    directory += '\\';
  const std::string drive = block.DATA_DRIVE.empty() ? "" : block.DATA_DRIVE + ":";
  return drive + directory + std::string(name) + std::string(ending);
}

std::string trim_blanks(std::string_view t) {
  const size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(t.substr(first, t.find_last_not_of(' ') + 1 - first));
}

unsigned byte_at(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

uint64_t little_endian(std::string_view s, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = width; i-- > 0;) v = v << 8 | byte_at(s, at + i);
  return v;
}

int64_t elf_image_length(std::string_view header) {
  if (header.size() < kExecutableHeaderBytes)
    throw dos::Error(dos::kInputPastEnd, "executable header cut short");
  if (header[4] != 2 || header[5] != 1)
    throw dos::Error(dos::kBadFileMode, "executable is not a 64-bit little-endian ELF file");
  // The end of the section header table is taken as the file's length: a table at 10000 with 30
  // entries of 64 bytes gives 11920.
  const uint64_t table = little_endian(header, 0x28, 8);
  const uint64_t entry_size = little_endian(header, 0x3A, 2);
  const uint64_t entries = little_endian(header, 0x3C, 2);
  // Entry size and count are 16 bits each, so with this bound on the offset the sum below fits
  // int64_t.
  if (table > (uint64_t{1} << 48)) throw dos::Error(dos::kBadFileMode, "executable header damaged");
  return static_cast<int64_t>(table + entry_size * entries);
}

// The character with the given code, as CHR$ takes it.
char character(long code) {
  if (code < 0 || code > 255) throw dos::Error(dos::kIllegalFunctionCall, "character code outside 0 to 255 in a stored password");
  return static_cast<char>(code);
}

void check_key(std::string_view key) {
  if (key.size() != 4) throw dos::Error(dos::kIllegalFunctionCall, "password key is not 4 characters");
}

// Byte positions (0-based) of the 2-byte codes of plain characters 1, 2, 7, 8.
constexpr size_t kWholeCodes[][2] = {{0, 0}, {1, 2}, {6, 8}, {7, 10}};

}  // namespace

double FNRNDMKD(std::string_view image, int places) {
  if (places < 1 || places > 5) places = 5;
  return FNROUND(dos::cvd(image), places);
}

std::string FNUNSTXT(float value) {
  constexpr float kTiny = static_cast<float>(ROUND_TINY);
  constexpr float kHalf = static_cast<float>(ROUND_HALF);
  float v = std::fabs(value) < kTiny ? 0.0f : value;
  // Rounding to three decimals works on the magnitude and the sign is put back after, so 1.5 and
  // -1.5 are treated alike.
  const float magnitude = std::trunc(std::fabs(v) * 1000.0f + kHalf) / 1000.0f;
  v = v < 0 ? -magnitude : magnitude;
  return str_single(v).substr(1);
}

std::string FNPAD(std::string_view text, int width) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  std::string out(text.substr(0, w));
  out.resize(w, ' ');
  return out;
}

// Text too long keeps its right end, where FNPAD keeps the left: 12345 at width 3 gives 345.
std::string FNRJUST(std::string_view text, int width) {
  const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
  if (text.size() >= w) return std::string(text.substr(text.size() - w));
  std::string out(w, ' ');  // made at its length, the text then copied into its end
  text.copy(out.data() + (w - text.size()), text.size());
  return out;
}

std::string FNCENTRE(const SharedBlock& block, dos::Screen& screen, std::string_view text) {
  screen.color(block.COLOUR_HINT);
  // Half blanks go to the even count: 4 characters leave 75 and get 38 blanks, 6 leave 73 and get
  // 36. Text wider than the line gets none.
  const int blanks = round_half_even_quotient(79 - static_cast<int>(text.size()), 2);
  std::string out(static_cast<size_t>(blanks > 0 ? blanks : 0), ' ');
  out += text;
  return out;
}

std::string FNDATFIL(const SharedBlock& block, std::string_view name) { return data_path(block, name, ".RND"); }
std::string FNNEWFIL(const SharedBlock& block, std::string_view name) { return data_path(block, name, ".NEW"); }
std::string FNCMDARG(const SharedBlock& block, std::string_view name) { return data_path(block, name, " "); }

std::string FNDATFMT(const SharedBlock& block, std::string_view date6) {
  std::string shown;
  append_date_shown(shown, block, date6);
  return shown;
}

void append_date_shown(std::string& to, const SharedBlock& block, std::string_view date6) {
  char shown[kMostDateShown];
  to.append(shown, put_date_shown(shown, block, date6));
}

// The caller provides room for kMostDateShown characters; no closing zero is written, so only the
// returned length marks the end. 941231 gives 12.31.94 under format 2.
size_t put_date_shown(char* to, const SharedBlock& block, std::string_view date6) {
  // Year, month and day at 0, 2 and 4 as MID$(date6, 1, 2), MID$(date6, 3,
  // 2) and MID$(date6, 5, 2) take them: shorter or empty past the text's
  // end. The three parts joined by points, character by character.
  size_t length = 0;
  const auto part = [&](size_t at) {
    for (size_t i = at; i < at + 2 && i < date6.size(); ++i) to[length++] = date6[i];
  };
  // The setting is one character, told without a text compare.
  const std::string& format = block.DATE_FORMAT;
  const char kind = format.size() == 1 ? format[0] : '\0';
  const size_t first = kind == '2' ? 2 : kind == '3' ? 4 : 0;
  const size_t second = kind == '2' ? 4 : 2;
  const size_t third = kind == '2' || kind == '3' ? 0 : 4;
  if (date6.size() == 6) {  // a whole date: its eight characters at once
    const char* const d = date6.data();
    const char whole[kMostDateShown] = {d[first],  d[first + 1], '.', d[second], d[second + 1],
                                        '.',       d[third],     d[third + 1]};
    std::memcpy(to, whole, sizeof whole);
    return sizeof whole;
  }
  // Both points are written even when a part is missing: 9412 under format 2 gives 12..94.
  part(first);
  to[length++] = '.';
  part(second);
  to[length++] = '.';
  part(third);
  return length;
}

std::string FNCLOCK(std::string_view time) {
  const int hours = static_cast<int>(basic_val(mid_text(time, 1, 2)));
  // Hours 0 and 12 both show as 12: 00:30 gives 12:30 AM, 13:05 gives 1:05 PM.
  const int shown = hours % 12 == 0 ? 12 : hours % 12;
  return std::to_string(shown) + std::string(mid_text(time, 3, 3)) + (hours >= 12 ? " PM" : " AM");
}

// With too few semicolons the text is left alone, so a k past the end gives the last field: 5 on
// a;b gives b.
std::string FNFIELD(std::string_view line, int k) {
  std::string_view t = line;
  for (int i = 1; i < k; ++i) {
    const size_t semicolon = t.find(';');
    if (semicolon != std::string_view::npos) t.remove_prefix(semicolon + 1);
  }
  t = t.substr(0, t.find(';'));
  // Blanks are trimmed before the quotes go, so blanks inside the quotes stay. A lone quote
  // character gives an empty field.
  std::string field = trim_blanks(t);
  if (!field.empty() && field.front() == '"') field.erase(0, 1);
  if (!field.empty() && field.back() == '"') field.pop_back();
  return field;
}

int64_t FNEXELEN(std::string_view header) {
  if (header.starts_with("\x7f" "ELF")) return elf_image_length(header);
  if (header.size() < 6) throw dos::Error(dos::kInputPastEnd, "executable header cut short");
  const int64_t last_page = little_endian(header, 2, 2);
  int64_t pages = little_endian(header, 4, 2);
  // The page count includes a partly filled last page: 3 pages with 100 bytes in the last give 2 *
  // 512 + 100 = 1124.
  if (last_page != 0) --pages;
  return pages * 512 + last_page;
}

std::string password_key(const dos::Config& config) {
  return config.get("PASSWORD_KEY", kDefaultPasswordKey);
}

std::string FNUNSCR(std::string_view stored, std::string_view key) {
  check_key(key);
  if (stored.size() < 12) throw dos::Error(dos::kIllegalFunctionCall, "stored password cut short");
  std::string plain(8, ' ');
  for (const auto& [index, at] : kWholeCodes) plain[index] = character(dos::cvi(stored.substr(at, 2)));
  // Bytes 4 to 7 hold the middle four characters, each with a key byte added. A difference below 0
  // raises the error in character().
  for (size_t i = 2; i < 6; ++i) plain[i] = character(long{byte_at(stored, i + 2)} - byte_at(key, i - 2));
  return plain;
}

std::string scramble_password(std::string_view plain, std::string_view key) {
  check_key(key);
  // Short passwords are filled with blanks and long ones cut to 8; FNUNSCR returns those blanks
  // untrimmed.
  const std::string p = FNPAD(plain, 8);
  std::string stored(12, '\0');
  for (const auto& [index, at] : kWholeCodes) stored.replace(at, 2, dos::mki(static_cast<int16_t>(byte_at(p, index))));
  for (size_t i = 2; i < 6; ++i) stored[i + 2] = character(long{byte_at(p, i)} + byte_at(key, i - 2));
  return stored;
}

}  // namespace orv
