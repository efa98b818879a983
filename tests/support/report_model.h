// The rules the printed reports are made with, written for the reports'
// outside models (GRAX's and HULV's report model tests) from the printed
// layout the system asks for, with nothing of the programs' own printing,
// templates, rounding or record layouts: FNROUND, the text routines, the
// display and long forms of a date, BASIC's number text (STR$), PRINT USING
// over the templates the reports use, the printers' control strings and the
// bytes a job opens and ends with, and a printed line that reaches its TAB
// columns past the control strings sent on it. Header-only, for the tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace orv::test::model {

// ---- bytes at offsets ---------------------------------------------------------

// Record n (from 1) of a file of fixed records; past the end, zero bytes.
inline std::string record(const std::string& file, int length, int n) {
  const size_t at = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
  if (n < 1 || at + static_cast<size_t>(length) > file.size()) return std::string(static_cast<size_t>(length), '\0');
  return file.substr(at, static_cast<size_t>(length));
}
inline int records(const std::string& file, int length) { return static_cast<int>(file.size()) / length; }
inline std::string text(const std::string& r, int pos, int len) {
  return r.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len));
}
inline char byte(const std::string& r, int pos) { return r[static_cast<size_t>(pos - 1)]; }
inline int i16(const std::string& r, int pos) {
  return static_cast<int16_t>(static_cast<uint8_t>(byte(r, pos)) | (static_cast<uint8_t>(byte(r, pos + 1)) << 8));
}
inline int32_t i32(const std::string& r, int pos) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(byte(r, pos + i));
  return static_cast<int32_t>(v);
}
inline float f32(const std::string& r, int pos) {
  float v;
  std::memcpy(&v, r.data() + pos - 1, 4);
  return v;
}
inline double f64(const std::string& r, int pos) {
  double v;
  std::memcpy(&v, r.data() + pos - 1, 8);
  return v;
}

// ---- formula routines ------------------------------------------------------------

inline double round_to(double x, int places) {
  if (std::abs(x) < 9.999999974752427E-07) return 0;
  const double p = std::pow(10.0, places);
  const double r = std::floor(std::abs(x) * p + 0.5000010132789612) / p;
  return x < 0 ? -r : r;
}
inline double r2(double x) { return round_to(x, 2); }

inline std::string rtrim(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
inline std::string trim(std::string t) {
  t = rtrim(t);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}
inline bool blank(const std::string& t) { return trim(t).empty(); }
inline std::string pad(std::string t, size_t w) {  // FNPAD
  t.resize(w, ' ');
  return t;
}
inline std::string rjust(const std::string& t, size_t w) {  // FNRJUST: the last w of w blanks + t
  const std::string s = std::string(w, ' ') + t;
  return s.substr(s.size() - w);
}
// (a / 2) rounded to the nearest whole number, a half to the even one.
inline int half_even(int a) {
  const int q = static_cast<int>(std::floor(a / 2.0));
  if (a % 2 == 0) return q;
  return q % 2 == 0 ? q : q + 1;
}
// BASIC's VAL of a text: its leading number, 0 when there is none.
inline double val(const std::string& t) { return std::strtod(trim(t).c_str(), nullptr); }

// FNDATFMT and SPREPDAT.
inline std::string date_shown(const std::string& date_format, const std::string& d) {
  const std::string y = d.substr(0, 2), m = d.substr(2, 2), dd = d.substr(4, 2);
  if (date_format == "2") return m + "." + dd + "." + y;
  if (date_format == "3") return dd + "." + m + "." + y;
  return y + "." + m + "." + dd;
}
inline std::string date_long(const std::string& d) {
  static const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  const int m = std::atoi(d.substr(2, 2).c_str()), day = std::atoi(d.substr(4, 2).c_str());
  return std::string(kMonths[m - 1]) + " " + std::to_string(day) + ", 19" + d.substr(0, 2);
}

// FNUNSCR with the installation's key.
inline std::string unscrambled(const std::string& s, const std::string& key) {
  std::string p(8, ' ');
  p[0] = s[0];
  p[1] = s[2];
  for (int i = 5; i <= 8; ++i)
    p[static_cast<size_t>(i - 3)] = static_cast<char>(static_cast<uint8_t>(s[static_cast<size_t>(i - 1)]) -
                                                      static_cast<uint8_t>(key[static_cast<size_t>(i - 5)]));
  p[6] = s[8];
  p[7] = s[10];
  return p;
}

// ---- number texts ------------------------------------------------------------------

// STR$: the shortest decimal text that reads back as the value (a single at
// most 7 significant digits, a double 16), a blank before it unless it is
// negative, no "0" before the point.
inline std::string str_number(double v, bool single) {
  if (v == 0) v = 0;  // a negative zero shows as 0
  char buf[48];
  const int most = single ? 7 : 16;
  for (int p = 1; p <= most; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    const double back = std::strtod(buf, nullptr);
    if (single ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
  }
  std::string t = buf;
  if (t.find('e') != std::string::npos) {  // a plain decimal within the digits kept
    const int digits = most;
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    t = buf;
    while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) {
      const bool point = t.back() == '.';
      t.pop_back();
      if (point) break;
    }
  }
  if (t.rfind("0.", 0) == 0) t = t.substr(1);
  if (t.rfind("-0.", 0) == 0) t = "-" + t.substr(2);
  return v < 0 ? t : " " + t;
}

// One value of a template.
using Value = std::variant<double, std::string>;

// PRINT USING over the templates of the reports: "#" digit positions, "."
// the point, "," grouping before it, a "\ .. \" text field; every other
// character as it stands. A negative number's "-" stands before its first
// digit and takes a position; a value below 1 has a "0" before the point
// when the field has room; a number wider than its field prints whole
// behind "%". The template starts again while values remain.
inline std::string using_(const std::string& tmpl, const std::vector<Value>& values) {
  std::string out;
  size_t vi = 0;
  for (;;) {
    bool any_field = false;
    for (size_t i = 0; i < tmpl.size();) {
      const char c = tmpl[i];
      if (c == '\\') {
        const size_t close = tmpl.find('\\', i + 1);
        const size_t width = close - i + 1;
        if (vi >= values.size()) return out;
        any_field = true;
        out += pad(std::get<std::string>(values[vi++]), width);
        i = close + 1;
        continue;
      }
      const bool number = c == '#' || (c == '.' && i + 1 < tmpl.size() && tmpl[i + 1] == '#');
      if (!number) {
        out += c;
        ++i;
        continue;
      }
      if (vi >= values.size()) return out;
      any_field = true;
      const size_t start = i;
      bool comma = false;
      int decimals = -1;
      for (; i < tmpl.size(); ++i) {
        const char d = tmpl[i];
        if (d == '#') {
          if (decimals >= 0) ++decimals;
        } else if (d == ',' && decimals < 0) {
          comma = true;
        } else if (d == '.' && decimals < 0) {
          decimals = 0;
        } else {
          break;
        }
      }
      const size_t width = i - start;
      const double v = std::get<double>(values[vi++]);
      const int places = decimals < 0 ? 0 : decimals;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", places, round_to(std::abs(v), places));
      std::string digits = buf;
      const size_t point = digits.find('.');
      std::string whole = digits.substr(0, point);
      const std::string fraction = point == std::string::npos ? "" : digits.substr(point);
      if (comma)
        for (int k = static_cast<int>(whole.size()) - 3; k > 0; k -= 3) whole.insert(static_cast<size_t>(k), ",");
      const bool negative = v < 0 && round_to(std::abs(v), places) != 0;
      std::string shown = (negative ? "-" : "") + whole + fraction;
      if (whole == "0" && places > 0 && shown.size() > width) shown = (negative ? "-" : "") + fraction;
      out += shown.size() > width ? "%" + shown : std::string(width - shown.size(), ' ') + shown;
    }
    if (!any_field || vi >= values.size()) return out;
  }
}
inline std::string using_(const std::string& tmpl, double v) { return using_(tmpl, std::vector<Value>{v}); }

// ---- printers -------------------------------------------------------------------------

inline std::string hex(const char* h) {
  std::string t;
  std::istringstream in(h);
  for (unsigned v; in >> std::hex >> v;) t += static_cast<char>(v);
  return t;
}

// The ten control strings of a printer type, in the order CONDENSED_ON,
// CONDENSED_OFF, EXPANDED_ON, EXPANDED_OFF, CONDEXP_ON, CONDEXP_OFF,
// DOUBLE_ON, DOUBLE_OFF, PITCH12_ON, PITCH12_OFF.
struct Controls {
  std::string s[10];
  const std::string& condensed_on() const { return s[0]; }
  const std::string& condensed_off() const { return s[1]; }
  const std::string& expanded_on() const { return s[2]; }
  const std::string& expanded_off() const { return s[3]; }
  const std::string& condexp_on() const { return s[4]; }
  const std::string& condexp_off() const { return s[5]; }
};
inline Controls controls_of(int type) {
  static const char* const kTable[15][10] = {
      {"1B 51", "1B 4E", "0E", "0F", "0E", "0F", "1B 21", "1B 22", "1B 45", "1B 4E"},
      {"1B 28 27 24 32 1B 5B 3F 31 36 36 36 20 4B", "1B 28 25 24 32 1B 5B 30 20 4B", "1B 5B 31 30 30 3B 32 30 30 20 42",
       "1B 5B 31 30 30 3B 31 30 30 20 42", "1B 5B 31 30 30 3B 32 30 30 20 42", "1B 5B 31 30 30 3B 31 30 30 20 42", "",
       "", "1B 5B 31 20 4B 1B 5B 32 79", "1B 28 25 24 32 1B 5B 30 20 4B"},
      {"0F", "0E", "0E", "0F", "0E", "0F", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "", ""},
      {"0F", "12", "0E", "14", "0E", "14", "1B 47", "1B 48", "1B 4D", "1B 50"},
      {"1B 21 01", "1B 21 00", "1B 21 21", "1B 21 01", "1B 21 21", "1B 21 01", "", "", "1B 21 00", "1B 21 00"},
      {"1B 26 6B 32 53 0A", "1B 26 6B 30 53", "1B 28 73 31 30 68 33 42", "1B 28 73 31 36 68 33 42",
       "1B 28 73 31 30 68 33 42", "1B 28 73 31 36 68 33 42", "", "", "1B 28 73 31 32 48", "1B 28 73 31 30 48"},
      {"1B 26 6B 32 53", "1B 28 73 31 30 48", "1B 28 73 35 48", "1B 28 73 31 30 48", "1B 28 73 38 48",
       "1B 26 6B 32 53", "1B 28 73 33 42", "1B 28 73 2D 33 42", "1B 28 73 31 32 48", "1B 28 73 31 30 48"},
      {"0F", "12", "0E", "14", "0E", "14", "1B 47", "1B 48", "1B 3A", "12"},
      {"1D", "1E", "1F", "1E", "1F", "1D", "1B 54", "1B 49", "1C", "1E"},
      {"18 1B 40", "1B 40", "0E", "14", "0E", "14", "1B 45", "1B 46", "18 1B 40", "1B 40"},
      {"0F", "12", "1B 0E", "14", "1B 0E", "14", "", "", "", ""},
      {"1B 5B", "1B 5D", "1B 21", "1B 22", "1B 5B 1B 21", "1B 22", "1B 4B 34", "1B 4D", "1B 45 31 30", "1B 45 31 32"},
      {"", "", "", "", "", "", "", "", "", ""},
      {"", "", "", "", "", "", "", "", "", ""},
  };
  Controls c;
  if (type < 1 || type > 15) return c;
  for (int k = 0; k < 10; ++k) c.s[k] = hex(kTable[type - 1][k]);
  return c;
}

// What a job's destination receives before the report (the opening of the
// port) and after it (the end of the job), by printer type; nothing of
// either goes into the screen-report file.
inline std::string job_opening(int type) {
  if (type == 6) return hex("1B 3D 01") + "\r\n" + hex("1B 7A") + "\r\n";
  if (type == 8) return hex("1B 45");
  return "";
}
inline std::string job_end(int type) { return type == 8 ? hex("1B 45") : ""; }

// The device a port index of the form's entry prints to: LPT1-LPT4,
// COM1-COM4, and LPT1 for the four spool ports.
inline std::string port_device(int index) {
  if (index >= 1 && index <= 4) return "LPT" + std::to_string(index);
  if (index >= 5 && index <= 8) return "COM" + std::to_string(index - 4);
  return "LPT1";
}

// SPTITLE's line on a report `width` columns wide (wider than 80): the
// title condensed-expanded (condensed) or expanded at twice its width, or
// letter-spaced when that string is empty, from column (width - n) / 2 + 1
// rounded half to even, reached with blanks.
inline std::string title_line(const std::string& t, int width, bool condensed, const Controls& ctl) {
  const std::string& on = condensed ? ctl.condexp_on() : ctl.expanded_on();
  const std::string& off = condensed ? ctl.condexp_off() : ctl.expanded_off();
  std::string body;
  int n = 0;
  if (!on.empty()) {
    body = on + t + off;
    n = 2 * static_cast<int>(t.size());
  } else {
    for (char ch : t) body += std::string(body.empty() ? "" : " ") + ch;
    n = static_cast<int>(body.size());
  }
  const int col = std::max(half_even(width - n + 2), 1);
  return std::string(static_cast<size_t>(col - 1), ' ') + body;
}

// ---- a printed line ---------------------------------------------------------------------

// The printed bytes of a report, line by line: a TAB reaches its column of
// the printed line, past the control bytes already sent on it; from past
// the column it goes to that column of the next line. Lines end in CR LF.
class Printout {
 public:
  std::string bytes;
  // Control bytes sent at the start of the output (the printer's opening
  // bytes) count on the first line.
  void control(const std::string& c) {
    bytes += c;
    control_ += static_cast<int>(c.size());
  }
  void text(const std::string& t) { bytes += t; }
  void line(const std::string& t = "") {
    bytes += t;
    bytes += "\r\n";
    control_ = 0;
  }
  // The column the next character lands in, on paper.
  int column() const {
    const size_t start = bytes.rfind("\r\n");
    const size_t on_line = start == std::string::npos ? bytes.size() : bytes.size() - start - 2;
    return static_cast<int>(on_line) - control_ + 1;
  }
  void tab(int col) {
    if (column() > col) line();
    bytes += std::string(static_cast<size_t>(col - column()), ' ');
  }
  // SPTOF: the page number up by one and, on a printer, the page filled
  // with empty lines to page_length once lines were printed on it.
  void end_page(int& page, int& line_count, int page_length, bool screen) {
    ++page;
    if (line_count <= 0 || screen) return;
    for (int l = line_count + 1; l <= page_length; ++l) line();
    line_count = 0;
  }

 private:
  int control_ = 0;
};

}  // namespace orv::test::model
