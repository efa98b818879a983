// Where everything of a printed receipt or invoice lands, predicted by a
// model of the printed form of its own and compared byte for byte with what
// TOVY sends to the printer. The model reads the nine layout records of
// SYSPARAM, the transaction's records of PSBDY and PSHDR, the customer's
// ARCUSTS record and the products' INVENT records as bytes at their offsets;
// nothing of the printing code, its templates, its rounding or its record
// layouts is used. It lays out every line: the top header lines, the heading
// fields at their lines and columns, the body with second lines, discount
// lines and separators, the pages of a long transaction, the totals, the
// payments with change and foreign cash, the included tax, the signature,
// the messages and the end of the form, with the pitch and the printer's
// job bytes around the copies.
//
// Layouts: the standard receipt and invoice, the 40-column receipt and
// layouts personalised at random within what the layout editor accepts.
// Transactions: every type, discounts and restocking, taxes extra and
// included, up to five payments of every tender with change and second
// currency, charge and cash customers with and without details, long,
// empty, zero and negative lines. Each case is seeded; a difference names
// its seed, the layout and the transaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "reprint/print/print_test_support.h"
#include "tests/support/golden.h"

namespace orv::reprint {
namespace {

// ---- bytes at offsets -----------------------------------------------------

struct Bytes {
  std::string b;  // one record
  // Positions count from 1, as in the record layouts, so each accessor takes one off before
  // indexing.
  std::string text(int pos, int len) const { return b.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)); }
  char at(int pos) const { return b[static_cast<size_t>(pos - 1)]; }
  // The low byte comes first. Both bytes go through uint8_t so that a byte above 127 does not
  // spread its sign into the other half; the last cast restores the sign of the whole, so FF FF
  // reads as -1.
  int i16(int pos) const {
    return static_cast<int16_t>(static_cast<uint8_t>(at(pos)) | (static_cast<uint8_t>(at(pos + 1)) << 8));
  }
  // The bytes are copied into the float because a field may start at an odd offset, where a cast
  // pointer would be misaligned.
  float f32(int pos) const {
    float v;
    std::memcpy(&v, b.data() + pos - 1, 4);
    return v;
  }
  double f64(int pos) const {
    double v;
    std::memcpy(&v, b.data() + pos - 1, 8);
    return v;
  }
};

// Records are numbered from 1, so n must be at least 1. A record that does not lie wholly inside
// the file comes back as zero bytes, which makes its counts and amounts 0.
Bytes record_of(const std::string& file, int length, int n) {
  const size_t at = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
  if (at + static_cast<size_t>(length) > file.size()) return {std::string(static_cast<size_t>(length), '\0')};
  return {file.substr(at, static_cast<size_t>(length))};
}

// ---- the formula rules the printed form is made with -----------------------

double round_to(double x, int places) {
  // Magnitudes below about a millionth become plain 0, which also removes a stray minus sign. The
  // rest is rounded on the absolute value and the sign put back, so halves go away from zero. The
  // addend a little above one half lifts values that binary stores just short of a half: 1.005 *
  // 100 is 100.49999999999999, which still becomes 101 and gives 1.01.
  if (std::abs(x) < 9.999999974752427E-07) return 0;
  const double p = std::pow(10.0, places);
  const double r = std::floor(std::abs(x) * p + 0.5000010132789612) / p;
  return x < 0 ? -r : r;
}

// Takes off blanks only. Zero bytes from an unfilled record stay, so such a text is not blank to
// the functions built on this one.
std::string rtrim(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
std::string trim(std::string t) {
  t = rtrim(t);
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  return t.substr(i);
}
bool blank(const std::string& t) { return trim(t).empty(); }
// Also cuts a text longer than w, which the fixed fields of the image and of the records rely on.
std::string pad(std::string t, size_t w) {
  t.resize(w, ' ');
  return t;
}
std::string upper(std::string t) {
  for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}
// Unlike pad, this does not cut: a text wider than w is returned whole and pushes what follows to
// the right.
std::string ralign(const std::string& t, size_t w) { return t.size() >= w ? t : std::string(w - t.size(), ' ') + t; }
int half_even(int num) {  // num / 2 rounded, halves to the even neighbour
  // Used to centre lines: 5 gives q = 2, which is even and stays 2, while 7 gives q = 3, which is
  // odd and goes up to 4.
  const int q = num / 2;
  if (num % 2 == 0) return q;
  return q % 2 == 0 ? q : q + 1;  // num odd and positive here
}

// The shortest decimal text of a number, a blank before it when it is not
// negative (BASIC's STR$: a single shows at most 7 significant digits, a
// double at most 16).
template <typename T>
std::string decimal(T v) {
  char buf[40];
  const int most = sizeof(T) == 4 ? 7 : 16;
  // Precision grows until the text reads back as the same value of type T. For 12.5 the first try
  // has an exponent, the second reads 12 and the third matches. Comparing after the cast to T lets
  // the single 0.1f stop at 0.1 instead of showing the digits of its double value.
  for (int p = 1; p <= most; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
    if (std::strchr(buf, 'e') == nullptr && static_cast<T>(std::strtod(buf, nullptr)) == v) break;
  }
  std::string t = buf;
  // The zero before the point is dropped: 0.25 becomes " .25" and -0.5 becomes "-.5". A plain 0
  // has no point and stays " 0".
  if (t.rfind("0.", 0) == 0) t = t.substr(1);
  if (t.rfind("-0.", 0) == 0) t = "-" + t.substr(2);
  return v < 0 ? t : " " + t;
}

// A number template such as "###,###.##", "$$####.##" or "##.#%": every
// number field filled in turn, the other characters as they stand.
std::string fill(const std::string& tmpl, std::vector<double> values) {
  // Values are taken in the order of the fields, so a template needs one value for each of its
  // number fields; with fewer, at() throws and the test fails. As an example, 1234.5 in
  // "###,###.##" is 1,234.50 behind two blanks.
  std::string out;
  size_t vi = 0;
  for (size_t i = 0; i < tmpl.size();) {
    // A field starts at a double dollar sign, at # or at a point directly before #. A point or
    // comma elsewhere is ordinary text, so labels can hold punctuation.
    const bool dollars = tmpl.compare(i, 2, "$$") == 0;
    const bool field = dollars || tmpl[i] == '#' ||
                       (tmpl[i] == '.' && i + 1 < tmpl.size() && tmpl[i + 1] == '#');
    if (!field) {
      out += tmpl[i++];
      continue;
    }
    const size_t start = i;
    if (dollars) i += 2;
    bool comma = false;
    int decimals = -1;
    // A comma counts as part of the field only before the point, and a second point ends it. The
    // percent sign after "##.#" therefore stays in the template as text.
    while (i < tmpl.size()) {
      const char c = tmpl[i];
      if (c == '#') {
        if (decimals >= 0) ++decimals;
      } else if (c == ',' && decimals < 0) {
        comma = true;
      } else if (c == '.' && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
      ++i;
    }
    // The width covers each template character of the field, the two dollar signs, the commas and
    // the point included, and the filled number takes that same width.
    const size_t width = i - start;
    const double v = values.at(vi++);
    const int places = std::max(decimals, 0);
    char buf[64];
    // The value is already rounded by round_to before snprintf sees it, so the library's own
    // treatment of halves has no say. The sign is left off here and added once the digits are
    // grouped.
    std::snprintf(buf, sizeof buf, "%.*f", places, round_to(std::abs(v), places));
    std::string digits = buf;
    std::string whole = digits.substr(0, digits.find('.'));
    const std::string fraction = decimals >= 0 ? digits.substr(digits.find('.') == std::string::npos ? digits.size() : digits.find('.')) : "";
    // Commas go in from the right, so an insertion does not move the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (comma)
      for (int k = static_cast<int>(whole.size()) - 3; k > 0; k -= 3) whole.insert(static_cast<size_t>(k), ",");
    // The room for digits is the width less the point with its decimals, and less one place for a
    // dollar sign.
    const size_t digit_room = width - (decimals >= 0 ? static_cast<size_t>(decimals) + 1 : 0) - (dollars ? 1 : 0);
    // A zero before the point gives way when the field has no place for it: 0.5 in ".##" is .50,
    // and -0.5 in "#.##" is -.50 because the minus takes the only place.
    if (whole == "0" && decimals > 0 && digit_room < 1 + (v < 0 ? 1 : 0) + (dollars ? 0 : 0)) whole = "";
    // A negative value that rounds to zero gets no minus sign: -0.004 in "###.##" shows 0.00.
    std::string number = (v < 0 && round_to(std::abs(v), places) != 0 ? "-" : "") + std::string(dollars ? "$" : "") + whole + fraction;
    // A number too wide for its field is printed whole behind a percent sign, so 1234.5 in "##.##"
    // becomes %1234.50 and the rest of the line moves right.
    out += number.size() > width ? "%" + number : ralign(number, width);
  }
  return out;
}

// ---- the printers of the receipt and invoice forms ---------------------------

struct PrinterStrings {
  std::string condensed_on, pitch12_on, pitch12_off, expanded_on, expanded_off;
};
std::string hex(const char* h) {
  std::string t;
  // Reads blank-separated hexadecimal bytes; the loop ends with the first extraction that fails,
  // at the end of the text.
  for (std::istringstream in(h); in;) {
    unsigned v;
    if (in >> std::hex >> v) t += static_cast<char>(v);
  }
  return t;
}
// Types 0, 4, 14, 15 and 16 have no case and get five empty strings. For 0 and 16 the callers take
// the strings of the setting instead, so the empty ones go out only for 4, 14 and 15.
PrinterStrings printer_strings(int type) {
  switch (type) {
    case 1: return {hex("1B 51"), hex("1B 45"), hex("1B 4E"), hex("0E"), hex("0F")};
    case 2: return {hex("1B 28 27 24 32 1B 5B 3F 31 36 36 36 20 4B"), hex("1B 5B 31 20 4B 1B 5B 32 79"),
                    hex("1B 28 25 24 32 1B 5B 30 20 4B"), hex("1B 5B 31 30 30 3B 32 30 30 20 42"),
                    hex("1B 5B 31 30 30 3B 31 30 30 20 42")};
    case 3: return {hex("0F"), "", "", hex("0E"), hex("0F")};
    case 7: return {hex("1B 26 6B 32 53 0A"), hex("1B 28 73 31 32 48"), hex("1B 28 73 31 30 48"),
                    hex("1B 28 73 31 30 68 33 42"), hex("1B 28 73 31 36 68 33 42")};
    case 9: return {hex("0F"), hex("1B 3A"), hex("12"), hex("0E"), hex("14")};
    case 10: return {hex("1D"), hex("1C"), hex("1E"), hex("1F"), hex("1E")};
    case 12: return {hex("0F"), "", "", hex("1B 0E"), hex("14")};
    case 5: return {hex("0F"), hex("1B 4D"), hex("1B 50"), hex("0E"), hex("14")};
    case 6: return {hex("1B 21 01"), hex("1B 21 00"), hex("1B 21 00"), hex("1B 21 21"), hex("1B 21 01")};
    case 8: return {hex("1B 26 6B 32 53"), hex("1B 28 73 31 32 48"), hex("1B 28 73 31 30 48"), hex("1B 28 73 35 48"),
                    hex("1B 28 73 31 30 48")};
    case 11: return {hex("18 1B 40"), hex("18 1B 40"), hex("1B 40"), hex("0E"), hex("14")};
    case 13: return {hex("1B 5B"), hex("1B 45 31 30"), hex("1B 45 31 32"), hex("1B 21"), hex("1B 22")};
    default: return {};
  }
}
// The narrow printers have one width at any pitch. For the others a pitch other than 12 or 17, 0
// included, counts as 80 columns. Only the centring and cutting of the top header lines depend on
// this; placed fields go to their columns whatever the width.
int page_width(int type, int cpi) {
  if (type == 3 || type == 6 || type == 11 || type == 12) return 40;
  if (type == 4) return 24;
  return cpi == 17 ? 136 : cpi == 12 ? 96 : 80;
}

// ---- the layout as its nine records hold it -----------------------------------

struct Layout {
  // Slot 0 of these arrays is unused. A line or column of 0 means that the field is not placed.
  std::array<int, 29> line{}, column{};  // [field], fields 1-28
  std::array<int, 8> detail{};           // [kind]
  std::array<int, 6> payment{};          // [kind]
  // form_lines is 0 for roll paper; otherwise it is the length of the form that each page is
  // filled up to. max_detail limits the body only on such a fixed form.
  int first_detail = 0, max_detail = 0, separator = 0, form_lines = 0, cpi = 0;
  std::string message[3];
  std::string header[5], expand[5];
  std::string signature, french;
  int between = 0, copies = 0;
};

// base is 0 for the receipt and 20 for the invoice; the nine records are numbers 130 to 138
// counted from it. The layout is taken from the file's bytes, so what the model uses is what was
// really written.
Layout read_layout(const std::string& sysparam, int base) {
  Layout l;
  auto rec = [&](int n) { return record_of(sysparam, 73, base + n); };
  for (int k = 1; k <= 28; ++k) {
    // Each field takes four bytes, line then column, fourteen fields to a record. Field 16 is the
    // second of record 131: j is 2, its line is at position 5 and its column at 7.
    const Bytes r = rec(k <= 14 ? 130 : 131);
    const int j = k <= 14 ? k : k - 14;
    l.line[static_cast<size_t>(k)] = r.i16(4 * j - 3);
    l.column[static_cast<size_t>(k)] = r.i16(4 * j - 1);
  }
  const Bytes d = rec(132);
  for (int k = 1; k <= 7; ++k) l.detail[static_cast<size_t>(k)] = d.i16(2 * k - 1);
  l.first_detail = d.i16(15);
  l.max_detail = d.i16(17);
  l.separator = d.i16(19);
  for (int k = 1; k <= 5; ++k) l.payment[static_cast<size_t>(k)] = d.i16(19 + 2 * k);
  l.form_lines = d.i16(31);
  l.cpi = d.i16(33);
  l.message[1] = rec(133).text(1, 35);
  l.message[2] = rec(134).text(1, 35);
  for (int n = 1; n <= 4; ++n) {
    const Bytes h = rec(134 + n);
    const char flag = h.at(36);
    // A header line whose flag is neither Y nor N reads as blanks. It is then not printed at the
    // top, and a heading field that refers to it prints nothing.
    l.header[n] = flag == 'Y' || flag == 'N' ? h.text(1, 35) : std::string(35, ' ');
    l.expand[n] = flag == 'Y' ? "Y" : "N";
  }
  const Bytes last = rec(138);
  l.signature = last.at(37) == 'Y' ? "Y" : "N";
  l.between = last.i16(50);
  // Values outside the accepted range fall back to a default instead of being cut to the nearest
  // limit: 120 lines between receipts become 0, and 0 copies become 1.
  if (l.between < 0 || l.between > 99) l.between = 0;
  l.copies = last.i16(52);
  if (l.copies < 1 || l.copies > 9) l.copies = 1;
  l.french = last.at(55) == 'Y' ? "Y" : "N";
  return l;
}

// ---- the print-position sort (a heap sort, not stable) -------------------------

struct Entry {
  // a is the first sort key and b the second; field tells what is printed there and takes no part
  // in the comparison.
  int a = 0, b = 0, field = 0;
};
// Entries with equal keys leave in an order that depends on the exact swaps, and that order is
// visible on paper, so a library sort cannot stand in. Four equal entries 1, 2, 3, 4 come out as
// 3, 2, 1, 4.
void heap_sort(std::vector<Entry>& e, bool two_keys) {  // e[1..n]
  const int n0 = static_cast<int>(e.size()) - 1;
  // Two comparisons are needed: while the heap is built an entry rises past an equal parent, but
  // while it is taken apart an entry sinks only below a strictly greater child. Using one for both
  // would change the order of ties.
  auto ge = [&](const Entry& x, const Entry& y) { return x.a > y.a || (x.a == y.a && (!two_keys || x.b >= y.b)); };
  auto gt = [&](const Entry& x, const Entry& y) { return x.a > y.a || (two_keys && x.a == y.a && x.b > y.b); };
  for (int i = 1; i <= n0; ++i)
    for (int j = i; j > 1;) {
      const int p = j / 2;
      if (!ge(e[static_cast<size_t>(j)], e[static_cast<size_t>(p)])) break;
      std::swap(e[static_cast<size_t>(j)], e[static_cast<size_t>(p)]);
      j = p;
    }
  // The greatest entry moves behind the shrinking heap and the one that took its place sinks. Of
  // two equal children the left one is taken.
  for (int n = n0; n > 1;) {
    std::swap(e[1], e[static_cast<size_t>(n)]);
    --n;
    for (int j = 1, k = 2; k <= n;) {
      if (k < n && gt(e[static_cast<size_t>(k + 1)], e[static_cast<size_t>(k)])) ++k;
      if (!gt(e[static_cast<size_t>(k)], e[static_cast<size_t>(j)])) break;
      std::swap(e[static_cast<size_t>(k)], e[static_cast<size_t>(j)]);
      j = k;
      k = 2 * j;
    }
  }
}

// ---- what the model needs besides the files ------------------------------------

struct Setting {
  // The values a print takes from outside the files. The tests set them here and in the fixture's
  // block alike; a value changed on one side only shows up as a difference in the print.
  std::string company, division_code, division_name, user, country = "U", date_format = "1";
  std::vector<std::string> tenders;  // [code]
  int cards = 2;                     // tenders 3 .. 2 + cards are cards
  std::vector<std::string> reps;     // REP_TABLE entries 1..
  std::string address3, zip, gst = std::string(10, ' ');
  PrinterStrings user_defined;  // type 16: the strings the block holds
  int printer = 5, port = 1;  // port: 1-4 LPT1-LPT4, 5-8 COM1-COM4, 9-12 spool ports on LPT1
  bool look_up = false;      // found by the invoice look-up
  int hour = 0, minute = 0, second = 0;
  std::vector<std::string> mess;     // TOVY's messages
};

// The head of the printer on paper: control strings take no column.
struct Paper {
  std::string bytes;
  // col is the column the next character takes, counted from 1. page_lines counts the lines
  // already ended, so the head stands on line page_lines + 1.
  int col = 1, page_lines = 0;
  bool backspaces = true;  // the head goes back by backspaces (LPT1 only)
  void text(const std::string& t) {
    bytes += t;
    col += static_cast<int>(t.size());
  }
  // Leaves col and page_lines alone, even for strings that contain line ends. Sending a control
  // string through text() instead would shift the fields after it on that line.
  void control(const std::string& t) { bytes += t; }
  void end() {
    bytes += "\r\n";
    col = 1;
    ++page_lines;
  }
  void place(int c) {
    // A column of 0 or less leaves the head where it is.
    if (c <= 0) return;
    // When the head is already past the column there are two ways on. With col at 79 and c at 75,
    // LPT1 gets four backspaces and prints over the old text; another port gets a line end and
    // then 74 blanks.
    if (col > c && backspaces) {
      bytes.append(static_cast<size_t>(col - c), '\b');
      col = c;
    }
    if (col > c) end();  // elsewhere the field goes to the next line
    if (col < c) text(std::string(static_cast<size_t>(c - col), ' '));
  }
};

struct Item {
  // The defaults matter for a product that is not found in INVENT: its factor stays 1 and its tax
  // code stays E, so city tax applies to it.
  std::string product, description, flag, uom, show, line;
  float qty = 0, disc = 0, mult = 0;
  double price = 0, amount = 0, factor = 1;
  char tax_code = 'E';
};
struct Pay {
  int tender = 0;
  double amount = 0, change = 0;
  std::string reference, expiry, auth;
};

// Text that does not start with a number gives 0, which the callers read as no second currency.
double val(const std::string& t) { return std::strtod(trim(t).c_str(), nullptr); }

class Model {
 public:
  // The setting and the layout are held by reference and must outlive the model. Totals, items and
  // paper bytes add up in the members and are not cleared, so each print needs a Model of its own.
  Model(const Setting& s, const Layout& l, bool invoice) : s_(s), l_(l), invoice_(invoice), fr_(l.french == "Y") {}

  std::string print(const std::string& psbdy, const std::string& pshdr, const std::string& arcusts,
                    const std::string& invent, int header_record) {
    // The order counts: the totals need the items, and the skip on roll paper needs both the
    // customer and the sorted heading. Reading, counting and sorting happen once and serve each
    // copy.
    read_transaction(psbdy, pshdr, arcusts, invent, header_record);
    count_totals();
    positions();
    const PrinterStrings ps = block_strings() ? s_.user_defined : printer_strings(s_.printer);
    Paper& p = paper_;
    p.backspaces = lpt1() && s_.printer != 15;  // not into the screen-report file
    // These opening bytes go out as control strings, so the line ends among them do not count as
    // lines of the form.
    if (s_.printer == 6) p.control("\x1b=\x01\r\n\x1bz\r\n");
    if (s_.printer == 8) p.control("\x1b" "E");
    // A pitch of 0 or 10 sends the string that switches the 12 pitch off, the same one that ends
    // the job.
    p.control(l_.cpi == 12 ? ps.pitch12_on : l_.cpi == 17 ? ps.condensed_on : ps.pitch12_off);
    // Called once before the copies, because it moves the body's entry in heading_, and the copies
    // share that list.
    roll_paper_skip();
    for (int copy = 1; copy <= l_.copies; ++copy) print_copy();
    p.control(ps.pitch12_off);
    // TOVY frames its job only with the start and the printer's opening:
    // no end-of-job reset follows.
    if (s_.printer == 11 && (s_.port < 5 || s_.port > 8)) p.control(std::string(300, '\0'));  // not on a COM port
    return p.bytes;
  }

 private:
  // A spool port prints through LPT1.
  bool lpt1() const { return s_.port == 1 || s_.port > 8; }
  // User Defined, and a form whose entry holds 0, print with the strings
  // the block holds.
  bool block_strings() const { return s_.printer == 16 || s_.printer == 0; }
  // at() makes a message number outside the table fail the test instead of reading past its end.
  const std::string& mess(int k) const { return s_.mess.at(static_cast<size_t>(k)); }

  void read_transaction(const std::string& psbdy, const std::string& pshdr, const std::string& arcusts,
                        const std::string& invent, int r) {
    h_ = record_of(psbdy, 128, r);
    type_ = h_.at(16);
    alternate_ = h_.at(82) == 'Y';
    const int items = h_.i16(62), pays = h_.i16(64);
    // image_ is a blank-filled stand-by for the customer record, written at offsets from 0. A
    // piece that is not filled in stays blanks and trims to an empty field. The rep code is at 1
    // to 3, a hyphen at 4 and the name from 5.
    image_ = std::string(300, ' ');
    image_.replace(1, 3, h_.text(17, 3));
    // The search does not stop at a match, so with a code listed twice the later entry gives the
    // name. With no match the name stays blank.
    for (size_t k = 1; k < s_.reps.size(); ++k)
      if (s_.reps[k].substr(0, 3) == h_.text(17, 3)) image_.replace(4, 26, "-" + pad(s_.reps[k].substr(3, 25), 25));
    image_.replace(243, 8, h_.text(46, 8));
    // An expense has no customer, so its image keeps blank customer fields.
    if (type_ != 'X') {
      const std::string code = h_.text(74, 6);
      if (code != "CASH  ") {
        // The search starts at record 2 and reads whole records only; the first match wins. When
        // nothing matches, has_customer_ stays false and the sale prints with blank customer
        // fields, without the word CASH.
        for (int n = 2; n * 350 <= static_cast<int>(arcusts.size()); ++n) {
          const Bytes c = record_of(arcusts, 350, n);
          if (c.text(1, 6) == code) {
            customer_ = c;
            has_customer_ = true;
            break;
          }
        }
        if (has_customer_) image_.replace(235, 8, customer_.text(217, 8));
      } else if (h_.i16(69) > 0) {
        // The header names the PSHDR record of a cash customer's details. Each piece is padded to
        // the full width of its place in the image, since replace() with a shorter text would move
        // the places behind it.
        const Bytes d = record_of(pshdr, 128, h_.i16(69));
        image_.replace(36, 37, pad(d.text(108, 6), 6) + " " + d.text(16, 23) + std::string(7, ' '));
        image_.replace(73, 30, d.text(16, 23) + std::string(7, ' '));
        image_.replace(103, 30, d.text(39, 24) + std::string(6, ' '));
        image_.replace(133, 30, d.text(63, 29) + " ");
        // The third address line and the postal code are the sale's own:
        // a reprint leaves them out.
        if (!s_.look_up) {
          image_.replace(163, 30, pad(s_.address3, 30));
          image_.replace(193, 14, pad(s_.zip, 14));
        }
        image_.replace(207, 14, d.text(92, 14));
        image_.replace(235, 8, d.text(114, 8));
      } else {
        image_.replace(36, 6, "CASH  ");
      }
    }
    // Items follow the header directly and payments follow the items, so item k is record r + k
    // and payment j is record r + items + j.
    for (int k = 1; k <= items; ++k) {
      const Bytes b = record_of(psbdy, 128, r + k);
      Item it;
      it.product = b.text(2, 12);
      it.description = b.text(14, 35);
      it.qty = b.f32(49);
      it.price = b.f64(53);
      it.disc = b.f32(61);
      it.line = b.text(65, 3);
      it.flag = b.text(76, 1);
      it.uom = b.text(77, 2);
      it.mult = b.f32(90);
      it.show = b.text(94, 1);
      // The first INVENT record from number 2 on that has the same twelve characters gives the
      // factor and the tax code.
      for (int n = 2; n * 256 <= static_cast<int>(invent.size()); ++n) {
        const Bytes v = record_of(invent, 256, n);
        if (v.text(1, 12) != it.product) continue;
        // Only a factor above 1 counts, so an empty or zero field divides by 1 and not by 0.
        it.factor = v.f64(216) > 1 ? v.f64(216) : 1;
        it.tax_code = v.at(173);
        break;
      }
      // Everything is widened to double before the first multiplication, and rounding is left to
      // the places that use the amount. Three at 10.00 less 10 percent is 3 * 10 * 0.9 = 27.00
      // with multiplier and factor 1.
      it.amount = static_cast<double>(it.qty) * it.price * (1 - static_cast<double>(it.disc) / 100) *
                  static_cast<double>(it.mult) / it.factor;
      items_.push_back(it);
    }
    for (int j = 1; j <= pays; ++j) {
      const Bytes b = record_of(psbdy, 128, r + items + j);
      Pay p;
      // The tender is one digit character, so codes run from 0 to 9.
      p.tender = b.at(2) - '0';
      p.reference = b.text(3, 16);
      p.amount = b.f64(19);
      p.change = b.f64(31);
      p.expiry = b.text(39, 16);
      p.auth = b.text(55, 14);
      pays_.push_back(p);
    }
  }

  // The totals, as the recount of the totals test counts them.
  void count_totals() {
    const char city = h_.at(58), state = h_.at(46);
    const double city_rate = h_.f32(54), state_rate = h_.f32(20);
    // With this pair of header codes the state tax is also charged on the city tax that was added;
    // otherwise the included city tax is taken out of its base.
    const bool on_tax = h_.text(14, 2) == "01" && h_.text(71, 2) == "BB";
    std::vector<double> a;
    for (const Item& it : items_) {
      // Each line is rounded to cents before it is added, so the gross equals the sum of the
      // amounts shown on the lines.
      a.push_back(round_to(it.amount, 2));
      gross_ += a.back();
    }
    const double disc = h_.f32(36), restock = h_.f32(41);
    // The flag decides between a percentage and an amount. Restocking is figured on what the
    // discount leaves: a gross of 200 with 10 percent off loses 20, and 5 percent restocking on
    // 180 takes another 9, so the net is 171.
    discount_ = h_.at(40) == 'Y' ? round_to(disc * gross_ / 100, 2) : disc;
    restock_ = h_.at(45) == 'Y' ? round_to((gross_ - round_to(discount_, 2)) * restock / 100, 2) : restock;
    const double d = discount_ + restock_;
    // The share by which each line is reduced for tax. A gross of zero gives 0 instead of a
    // division by zero.
    const double ratio = gross_ != 0 ? d / gross_ : 0;
    // A reduction below one cent leaves the line amounts as they are. The absolute value lets a
    // negative discount, which raises the price, count too.
    const bool again = std::abs(d) >= static_cast<double>(0.01f);
    double base = 0;
    for (size_t k = 0; k < items_.size(); ++k) {
      // The reduction is spread over the lines in proportion: with 29 off a gross of 200 the ratio
      // is 0.145, and a line of 50.00 is taxed as 42.75.
      const double x = again ? round_to((1 - ratio) * a[k], 2) : a[k];
      double c = 0, inc = 0;
      if (items_[k].tax_code == 'E' || items_[k].tax_code == 'I') {
        // Tax added on top keeps four places for each line, and the sum is rounded to cents later.
        // Tax contained in the price is worked back out of it: at 7 percent a line of 107.00 holds
        // 7.00.
        if (city == 'E') c = round_to(city_rate * x / 100, 4);
        if (city == 'I') inc = round_to(city_rate / (city_rate + 100) * x, 2);
      }
      city_ += c;
      included_ += inc;
      // Only items flagged E count towards the state tax base. c still has its four places here,
      // since city_ is rounded after the loop.
      if (items_[k].flag == "E") base += x + (on_tax ? c : 0) - (on_tax ? 0 : inc);
    }
    net_ = again ? gross_ - d : gross_;
    if (state == 'E') state_ = round_to(state_rate * base / 100, 2);
    city_ = round_to(city_, 2);
    total_ = net_ + state_ + city_;
    // paid_ adds the amounts as recorded; change is kept apart from them.
    for (const Pay& p : pays_) paid_ += round_to(p.amount, 2);
  }

  void positions() {
    std::vector<Entry> e(30);
    for (int k = 1; k <= 28; ++k) e[static_cast<size_t>(k)] = {l_.line[static_cast<size_t>(k)], l_.column[static_cast<size_t>(k)], k};
    // The body takes part in the sort as field 29 at column 1. Fields sorted before it print above
    // the body, and fields sorted after it print once the body, and on the last page the totals
    // and payments, are done.
    e[29] = {l_.first_detail, 1, 29};
    heap_sort(e, true);
    heading_.assign(e.begin() + 1, e.end());
    // Columns are sorted by position alone, with b fixed at 0. Kinds with column 0 come first, and
    // the printing loops pass over them.
    auto columns = [](const auto& cols, int n) {
      std::vector<Entry> c(static_cast<size_t>(n + 1));
      for (int k = 1; k <= n; ++k) c[static_cast<size_t>(k)] = {cols[static_cast<size_t>(k)], 0, k};
      heap_sort(c, false);
      return std::vector<Entry>(c.begin() + 1, c.end());
    };
    detail_ = columns(l_.detail, 7);
    payment_ = columns(l_.payment, 5);
    for (int n = 1; n <= 4; ++n)
      top_[n] = (l_.line[static_cast<size_t>(n + 3)] == 0 || l_.column[static_cast<size_t>(n + 3)] == 0) && !blank(l_.header[n]);
    if (!invoice_) {
      int pk = 0, pc = 0;
      for (const Entry& c : detail_) {
        if (c.a <= 0) continue;
        // On a receipt an at sign follows the quantity when the price is the next column printed
        // and there is room behind the six characters of the quantity. The 40-column layout has
        // them at 14 and 21, a gap of 7, so it gets the sign.
        if (c.field == 4 && pk == 3 && c.a - pc > 6) at_sign_ = true;
        pk = c.field;
        pc = c.a;
      }
    }
  }

  void roll_paper_skip() {
    // Applies only on roll paper and to a sale without a customer record or a cash customer's
    // name, where the address block would be empty.
    if (l_.form_lines != 0 || has_customer_ || !blank(image_.substr(73, 30))) return;
    size_t marker = 0;
    while (heading_[marker].field != 29) ++marker;
    for (size_t k = marker; k-- > 0;) {
      const int f = heading_[k].field;
      if (f >= 15 && f <= 24 && f != 16) continue;
      if (f == 16) skip_line_ = heading_[k].a + 1;
      break;
    }
    // Only the line changes; the entry keeps its place in the sorted list. A skip_line_ above 0
    // also tells print_copy to leave out fields 15 to 24.
    if (skip_line_ > 0) heading_[marker] = {skip_line_, 1, 29};
  }

  std::string status_word(std::string t, bool city) const {
    // The short and the long spelling get the same word, and the word for included tax exists for
    // the city only. Another text prints in capitals as it stands, padded or cut to eight
    // characters.
    t = upper(trim(t));
    if (t == "E" || t == "EXTRA") t = fr_ ? "SUPPL" : mess(7);
    else if (city && (t == "I" || t == "INCLUDED")) t = fr_ ? "COMPRISE" : mess(8);
    return pad(t, 8);
  }

  std::string type_name() const {
    // The alternate flag picks a second wording for some types. A type outside the list prints an
    // empty field.
    switch (type_) {
      case 'S': return fr_ ? "VENTE" : mess(10);
      case 'R': return fr_ ? "RETOUR" : alternate_ ? "Purchase" : mess(11);
      case 'L': return fr_ ? (alternate_ ? "PRETS" : "MISE COTE") : mess(alternate_ ? 12 : 13);
      case 'D': return fr_ ? "DEPOT" : mess(14);
      case 'P': return fr_ ? (alternate_ ? "ENVOI" : "EMPORTER") : mess(alternate_ ? 15 : 16);
      case 'C': return fr_ ? "ANNULATION" : mess(alternate_ ? 17 : 18);
      case 'G': return fr_ ? "BON/CAD" : mess(19);
      case 'X': return fr_ ? "DEPENSES" : mess(20);
      default: return "";
    }
  }

  // pos counts in the ARCUSTS record and ipos in image_, both from 1; the two hold the same piece
  // at different places.
  std::string customer(int pos, int len, int ipos, int ilen) const {
    return trim(has_customer_ ? customer_.text(pos, len) : image_.substr(static_cast<size_t>(ipos - 1), static_cast<size_t>(ilen)));
  }

  std::string heading(int f) {
    char clock[16];
    switch (f) {
      case 1: return trim(s_.company);
      case 2: return trim(s_.division_code);
      case 3: return trim(s_.division_name);
      case 4: case 5: case 6: case 7: return rtrim(l_.header[f - 3]);
      case 8: return type_name();
      case 9: return image_.substr(1, 3);
      case 10: return image_.substr(5, 23);
      // With a status that begins with E the rate is shown; otherwise the status text is.
      case 11: return h_.at(46) == 'E' ? fill("##.#%", {h_.f32(20)}) : rtrim(h_.text(46, 8));
      case 12: return h_.text(24, 6);
      case 13: {
        const std::string d = h_.text(30, 6);
        // The six digits hold year, month and day. From 961215, format 2 gives 12.15.96, format 3
        // gives 15.12.96 and another format gives 96.12.15.
        const std::string y = d.substr(0, 2), m = d.substr(2, 2), dd = d.substr(4, 2);
        return s_.date_format == "2" ? m + "." + dd + "." + y : s_.date_format == "3" ? dd + "." + m + "." + y : y + "." + m + "." + dd;
      }
      case 14: return fr_ ? fill("PAGE ##", {static_cast<double>(page_)}) : mess(21) + fill("##", {static_cast<double>(page_)});
      case 15: {
        const std::string code = customer(7, 6, 37, 6);
        // Only the word CASH that the model put in itself is translated; a customer record's own
        // code prints unchanged.
        return fr_ && !has_customer_ && code == "CASH" ? "COMPTANT" : code;
      }
      case 16:
        if (has_customer_) return trim(customer_.text(13, 30));
        // A cash sale without a name gets message 39, or nothing on a French form.
        if (!blank(image_.substr(73, 30))) return trim(image_.substr(73, 30));
        return fr_ ? "" : mess(39);
      case 17: return customer(43, 30, 104, 30);
      case 18: return customer(73, 30, 134, 30);
      case 19: return customer(103, 30, 164, 30);
      case 20: return customer(133, 14, 194, 14);
      case 21: return customer(147, 14, 208, 14);
      case 22: return customer(320, 14, 222, 14);
      case 23: return status_word(has_customer_ ? customer_.text(217, 8) : image_.substr(235, 8), true);
      case 24: return status_word(has_customer_ ? customer_.text(209, 8) : image_.substr(243, 8), false);
      case 25:
        // Twelve-hour clock: 14:05 is 2:05 PM, and hours 0 and 12 both show as 12.
        std::snprintf(clock, sizeof clock, "%d:%02d %s", s_.hour % 12 == 0 ? 12 : s_.hour % 12, s_.minute,
                      s_.hour >= 12 ? "PM" : "AM");
        return (fr_ ? "HEURE " : "Time ") + std::string(clock);
      case 26: return trim(s_.user);
      // Once either message has a place on the form, the whole message part of the trailer is
      // dropped, the other message and the account balance included.
      case 27: case 28: messages_done_ = true; return l_.message[f - 26];
      default: return "";
    }
  }

  void top_lines() {
    const PrinterStrings ps = block_strings() ? s_.user_defined : printer_strings(s_.printer);
    for (int n = 1; n <= 4; ++n) {
      if (!top_[n]) continue;
      const bool expand = l_.expand[n] == "Y";
      // Expanded characters are twice as wide, so only half as many fit. On 96 columns a
      // 16-character line gets 40 blanks before it, and expanded it gets 16.
      const int width = page_width(s_.printer, l_.cpi) / (expand ? 2 : 1);
      std::string t = rtrim(l_.header[n]);
      if (static_cast<int>(t.size()) > width) t.resize(static_cast<size_t>(width));
      // The switch is on before the blanks go out, so the blanks are wide as well and the centring
      // holds. The strings go through control() because they take no column.
      if (expand) paper_.control(ps.expanded_on);
      paper_.text(std::string(static_cast<size_t>(half_even(width - static_cast<int>(t.size()))), ' ') + t);
      if (expand) paper_.control(ps.expanded_off);
      paper_.end();
    }
  }

  // An item with a blank product code is a line of text: it prints no quantity, price or amount.
  bool product(const Item& it) const { return it.product != std::string(12, ' '); }
  // A discount gets a line of its own when the layout prints description and price but has no
  // discount column. A discount of 99.99 percent or more and a price of zero or less are left out.
  bool discount_line(const Item& it) const {
    return l_.detail[2] > 0 && l_.detail[4] > 0 && l_.detail[5] == 0 && it.disc > 0 && it.disc < 99.99f && it.price > 0;
  }

  void body_end() {
    // The body's line number moves on with the paper, so the two stay in step when an item takes
    // several lines.
    paper_.end();
    ++body_line_;
  }

  void body_field(const Item& it, int kind, int c) {
    Paper& p = paper_;
    const double q = round_to(it.qty, 4);
    switch (kind) {
      case 1:
        // An item under the code NON prints without a code; its other columns print as usual.
        if (rtrim(it.product) != "NON") p.text(rtrim(it.product));
        break;
      case 2:
        p.text(rtrim(it.description));
        // The column is remembered for the discount line and for the messages of the trailer.
        description_column_ = c;
        break;
      case 3:
        if (!product(it)) break;
        // decimal() puts a blank before a positive number, which is taken off before the alignment
        // to six places. A quantity of zero prints nothing, but the at sign still follows.
        if (q > 0) p.text(ralign(decimal(q).substr(1), 6));
        else if (q < 0) p.text(ralign(decimal(q), 6));
        if (at_sign_) p.text("@");
        break;
      case 4:
        if (it.show == "Y") {
          // The pieces are shown as multiplier times quantity, or as the multiplier alone when the
          // quantity is 0.
          const double m = q != 0 ? static_cast<double>(it.mult) * q : static_cast<double>(it.mult);
          const std::string t = decimal(m).substr(1) + "#";
          // The text ends two columns before the price: 12 times 2 gives "24#", and with the price
          // at column 67 it takes columns 63 to 65.
          p.place(std::max(1, c - 1 - static_cast<int>(t.size())));
          p.text(t);
        }
        p.place(c);
        if (product(it)) {
          // A price in whole cents gets two decimals. Another price keeps up to five,
          // right-aligned in eight places, so 12.345 is not shown rounded.
          const double cents = round_to(it.price * 100, 2);
          p.text(cents == std::floor(cents) ? fill("#####.##", {it.price}) : ralign(decimal(round_to(it.price, 5)), 8));
        }
        price_column_ = c;
        break;
      case 5:
        if (product(it) && it.disc > 0) p.text(ralign(decimal(it.disc).substr(1) + "%", 4));
        break;
      case 6:
        if (product(it)) p.text(it.uom);
        break;
      case 7: {
        // The column is noted before the check, because an item with a discount line leaves its
        // amount out here and prints it at this column on the line below.
        amount_column_ = c;
        if (!product(it) || discount_line(it)) break;
        const double a = round_to(it.amount, 2);
        // An amount that rounds to zero is shown as a word: N/C when the discount is above 99.99
        // percent, otherwise the word for included.
        if (a != 0) p.text(fill("###,###.##", {a}));
        else if (it.disc > 99.99f) p.text(ralign(fr_ ? "SANS FRAIS" : "N/C", 10));
        else p.text(ralign(fr_ ? "COMPRISE" : mess(8), 10));
        break;
      }
      default: break;
    }
  }

  bool page_full(int marker) const {
    return l_.form_lines > 0 && l_.max_detail > 0 && paper_.page_lines - marker + 1 >= l_.max_detail;
  }

  void body(int marker) {
    body_line_ = marker;
    // done_ counts the items already printed on earlier pages of this copy. The limit on n is an
    // upper bound only, since an item can take more than one line; page_full() ends the page on
    // the lines really used.
    int n = static_cast<int>(items_.size()) - done_;
    if (l_.max_detail > 0 && l_.form_lines > 0) n = std::min(n, l_.max_detail);
    int printed = 0;
    for (int i = 0; i < n; ++i) {
      const Item& it = items_[static_cast<size_t>(done_ + i)];
      int previous = 0;
      for (const Entry& e : detail_) {
        if (e.a <= 0 || body_line_ <= 0) continue;
        // When the column after the description lies left of column 10, the rest of the item goes
        // to a second line. In the 40-column layout the description is at 1 and the code at 2, so
        // the code starts that line.
        if (previous == 2 && e.a < 10) body_end();
        // The price, field 4, places itself: the multiplier text comes before it, and going to the
        // price column first would put the head past that text.
        if (e.field != 4) paper_.place(e.a);
        body_field(it, e.field, e.a);
        previous = e.field;
      }
      if (discount_line(it) && description_column_ > 0 && price_column_ > 0) {
        body_end();
        paper_.place(description_column_ + 3);
        // The discount line starts three columns inside the description. At the price column it
        // shows the reduction of one unit as a negative number, -2.00 for 10 percent of 20.00, and
        // then the amount that the item's own line left out.
        paper_.text((fr_ ? "MOINS " : mess(22)) + fill("##.#%", {it.disc}) + (fr_ ? " ESCOMPTE" : mess(23)));
        paper_.place(price_column_);
        paper_.text(fill("#####.##", {round_to(-round_to(static_cast<double>(it.disc) * it.price / 100, 2), 2)}));
        paper_.place(amount_column_);
        paper_.text(fill("###,###.##", {round_to(it.amount, 2)}));
      }
      body_end();
      // Separator 1 leaves an empty line and 2 draws a rule; other values print nothing. Either
      // one uses up a line of the page.
      if (l_.separator == 1) body_end();
      if (l_.separator == 2) {
        paper_.text(std::string(79, '-'));
        body_end();
      }
      body_line_ = paper_.page_lines + 1;
      ++printed;
      // The check comes after the whole item with its separator, so an item is not split over two
      // pages; its last lines may go past the limit.
      if (page_full(marker)) break;
    }
    done_ += printed;
  }

  // A line of text placed at column c, then a line end.
  void line_at(int c, const std::string& t) {
    paper_.place(std::max(1, c));
    paper_.text(t);
    paper_.end();
  }
  // A line with an amount ending where a "###,###.##" at column c ends.
  void amount_at(int c, const std::string& t) { line_at(c + 10 - static_cast<int>(t.size()), t); }

  void totals() {
    // L is the column of the line amounts, and amount_at ends each total in the same place as
    // those. With L at 83 a text of 26 characters starts at 67 and ends in column 92.
    const int L = l_.detail[7];
    // Gift certificates and expenses get an empty line instead of the dashes and print no total.
    const bool none = type_ == 'G' || type_ == 'X';
    if (none) paper_.end();
    else line_at(L, std::string(10, '-'));
    const double disc = h_.f32(36), restock = h_.f32(41);
    auto subtotal = [&](double v) {
      amount_at(L, fr_ ? fill("SOUS-TOTAL      ###,###.##", {v}) : mess(28) + fill("###,###.##", {v}));
    };
    // A negative discount is shown too, hence the absolute value; restocking is shown only when it
    // is positive.
    if (std::abs(disc) > 0 || restock > 0) {
      subtotal(gross_);
      if (std::abs(disc) > 0) {
        if (h_.at(40) == 'Y')
          amount_at(L, fr_ ? fill("ESCOMPTE @##.#% ###,###.##", {disc, discount_})
                           : mess(24) + fill("@###.#%    ###,###.##", {disc, discount_}));
        else
          amount_at(L, fr_ ? fill("ESCOMPTE        ###,###.##", {discount_}) : mess(25) + fill("###,###.##", {discount_}));
      }
      if (restock > 0) {
        if (h_.at(45) == 'Y')
          amount_at(L, fr_ ? fill("REMIS ST @##.#% ###,###.##", {restock, restock_})
                           : mess(26) + fill("@##.#%       ####.##", {restock, restock_}));
        else
          amount_at(L, fr_ ? fill("REMIS ST        ###,###.##", {restock_}) : mess(27) + fill("###,###.##", {restock_}));
      }
    }
    // The net is printed only when a tax line follows it; otherwise the total alone says the same.
    if (city_ > 0 || state_ > 0.009) subtotal(net_);
    if (city_ > 0) {
      // Outside country U the tax label carries the registration number. A blank number leaves
      // eleven blanks, the width of the sign and ten characters, so the label keeps its length.
      const std::string gst = s_.country == "U" ? "" : blank(s_.gst) ? std::string(11, ' ') : "#" + s_.gst;
      std::string label = (fr_ ? "TPS " : mess(29)) + gst;
      if (label.size() < 15) label = pad(label, 15);
      amount_at(L, label + fill("  ##,###.##", {city_}));
    }
    if (state_ > 0.009)
      amount_at(L, fr_ ? fill("TVP              ##,###.##", {state_}) : mess(30) + fill("##,###.##", {state_}));
    if (none) {
      paper_.place(std::max(1, L - 16));
      paper_.end();
    } else if (type_ == 'R') {
      // The letters behind a return's total are part of the text that amount_at aligns, so the
      // digits end two columns further left than those of other totals.
      amount_at(L, fr_ ? fill("TOTAL         ###,###.##CR", {total_}) : mess(31) + fill("###,###.##cr", {total_}));
    } else {
      amount_at(L, fr_ ? fill("TOTAL           ###,###.##", {total_}) : mess(31) + fill("  ###,###.##", {total_}));
    }
  }

  std::string foreign(double v) const {
    // Under country C the second currency is U.S. dollars, elsewhere Canadian. The amount fills
    // nine places: 27.40 stands behind three blanks and the dollar sign.
    return (s_.country == "C" ? " (U.S. " : " (Cdn ") + fill("$$####.##", {v}) + ")";
  }

  void payments() {
    Paper& p = paper_;
    // Both values are overwritten by each payment, so the change line shows the last payment's
    // change.
    double last_change = 0, last_foreign = 0;
    bool non_cash = false;
    for (const Pay& y : pays_) {
      const int t = y.tender;
      // With two cards, tenders 3 and 4 are cards: their references are masked and their expiry is
      // not printed.
      const bool card = t >= 3 && t <= 2 + s_.cards;
      for (const Entry& e : payment_) {
        if (e.a <= 0) continue;
        p.place(e.a);
        switch (e.field) {
          case 1: {
            if (t <= 0) {
              non_cash = true;
              p.text(fr_ ? "MONTANT PAYE" : mess(32));
              break;
            }
            // A tender code past the end of the list has an empty label. It still counts as
            // non-cash, because the label is not CASH.
            const std::string label = static_cast<size_t>(t) < s_.tenders.size() ? rtrim(s_.tenders[static_cast<size_t>(t)]) : "";
            const std::string key = upper(label);
            // This is noted while the tender name is printed, so a layout without that column asks
            // for no signature.
            if (key != "CASH") non_cash = true;
            if (fr_ && key == "CASH") p.text("COMPTANT");
            else if (fr_ && key == "CHEQUE") p.text("CHEQUE");
            else if (fr_ && key == "GIFT CERTIFICATE") p.text("BON/CAD");
            else if (fr_ && key == "CREDIT NOTE") p.text("NOTE CRED");
            else p.text(label.substr(0, 8));
            break;
          }
          case 2:
            // For cash the expiry field holds the amount of second currency handed over and the
            // authorisation field the change in it; neither prints as an expiry or an
            // authorisation.
            if (t == 1 && val(y.expiry) != 0) {
              p.text(foreign(val(y.expiry)));
            } else if (t != 1 && !blank(y.reference)) {
              // On cards only the last four characters stay readable: sixteen digits become twelve
              // stars and four digits. A reference of four characters or fewer is left as it is.
              std::string r = trim(y.reference);
              if (card)
                for (size_t i = 0; i + 4 < r.size(); ++i) r[i] = '*';
              p.text(r);
            }
            break;
          case 3:
            if (t != 1 && !card && !blank(y.expiry)) p.text(trim(y.expiry));
            break;
          case 4:
            if (t != 1 && !blank(y.auth)) p.text(trim(y.auth));
            break;
          case 5: {
            double a = round_to(y.amount, 2);
            // A cancellation shows its payments with the sign turned round; an entry without a
            // tender keeps its sign.
            if (type_ == 'C' && t > 0) a = -a;
            // The line shows what was handed over, so change is added back: 20.00 with 5.00 change
            // prints as 25.00.
            p.text(fill("###,###.##", {y.change > 0 ? round_to(a + y.change, 2) : a}));
            // Change is picked up only while the amount column prints, so a layout without that
            // column gets no change line.
            last_change = y.change;
            if (t == 1) last_foreign = val(y.auth);
            break;
          }
          default: break;
        }
      }
      p.end();
    }
    const int P1 = l_.payment[1], P2 = l_.payment[2], P5 = l_.payment[5], L = l_.detail[7];
    // Exactly one outcome prints: the change, the word for paid, the amount charged to the account
    // or the balance due. Change comes first, so a sale that gave change does not also say it is
    // paid.
    if (!pays_.empty() && round_to(last_change, 2) > 0.009) {
      // Change with a second currency needs the columns of the tender name and of the reference;
      // without either one the ordinary change line is used.
      if (last_foreign != 0 && P1 > 0 && P2 > 0) {
        p.place(P1);
        p.text("Change");
        p.place(P2);
        p.text(foreign(last_foreign));
        p.place(std::max(1, P5));
        p.text(fill("###,###.##", {last_change}));
        p.end();
      } else {
        amount_at(P5, fr_ ? fill("MONNAIE        ####,###.##", {last_change}) : mess(33) + fill("####,###.##", {last_change}));
      }
    } else if (round_to(paid_, 2) >= round_to(total_, 2) || type_ == 'C') {
      // Paid and total are compared after rounding to cents, so small remainders of the tax sums
      // cannot leave a balance of 0.00. A cancellation counts as paid in any case.
      line_at(fr_ ? P5 - 3 : P5 - 2, fr_ ? "PAYE" : mess(34));
    } else if (has_customer_ && type_ != 'L' && type_ != 'D') {
      // Only a customer with a record can be charged; layaways and deposits, types L and D, show a
      // balance for such a customer too.
      amount_at(P5, fr_ ? fill("CHARGE         ####,###.##", {total_ - paid_}) : mess(35) + fill("####,###.##", {total_ - paid_}));
    } else {
      amount_at(P5, fr_ ? fill("BALANCE         ####,###.##", {total_ - paid_}) : mess(36) + fill("####,###.##", {total_ - paid_}));
    }
    if (included_ != 0) {
      p.end();
      p.end();
      p.place(std::max(1, L - 26));
      p.text((fr_ ? "COMPRISE TPS#" : mess(37)) + s_.gst);
      p.place(std::max(1, L));
      p.text(fill("###,###.##", {included_}));
      p.end();
    }
    // The signature line needs both the layout's setting and at least one non-cash payment.
    if (l_.signature == "Y" && non_cash) {
      p.end();
      p.end();
      p.end();
      line_at(L - 26, fr_ ? "SIGNATURE _________________________" : "Signature _________________________");
    }
  }

  // A fixed form ends on a whole number of forms, its last line ended.
  void end_form() {
    // A line that has been started is ended first, since only ended lines count. A page of 45
    // lines on a 42-line form goes on to 84, and an empty page still takes one whole form.
    if (paper_.col > 1) paper_.end();
    while (paper_.page_lines == 0 || paper_.page_lines % l_.form_lines != 0) paper_.end();
  }

  void print_copy() {
    // Everything that belongs to one copy starts again here, while the transaction, the totals and
    // the sorted positions are kept from copy to copy.
    page_ = 1;
    paper_.page_lines = 0;
    done_ = 0;
    messages_done_ = false;
    description_column_ = 0;
    top_lines();
    int marker = 0;
    for (const Entry& e : heading_)
      if (e.field == 29) marker = e.a;
    for (;;) {
      bool body_printed = false;
      // Remembered so that a page that adds no item ends the loop; without it, a body that cannot
      // move on would print pages without end.
      const int before = done_;
      for (const Entry& e : heading_) {
        // With the address block skipped, fields 15 to 24 are treated as having no line. Otherwise
        // they would push the body down again.
        const int line = e.field >= 15 && e.field <= 24 && skip_line_ > 0 ? 0 : e.a;
        if (line <= 0 || e.b <= 0) continue;
        // The head's line is the one below the lines ended on the page.
        while (paper_.page_lines + 1 < line) paper_.end();
        // The line is reached before the column, because ending a line puts the head back at
        // column 1. If the head is already below the wanted line, the field prints on the line
        // where the head stands.
        paper_.place(e.b);
        if (e.field != 29) {
          paper_.text(heading(e.field));
          continue;
        }
        body(marker);
        body_printed = true;
        // Totals and payments follow the last item directly, before the heading fields that are
        // sorted behind the body.
        if (done_ >= static_cast<int>(items_.size())) {
          totals();
          payments();
        }
      }
      // Another page needs a body that printed, items left over, progress on this page and a fixed
      // form length; roll paper takes the whole transaction as one page.
      if (!body_printed || done_ >= static_cast<int>(items_.size()) || done_ == before || l_.form_lines <= 0) break;
      ++page_;
      // The page is filled to its form length before the count goes back to 0; the other way round
      // the next page would start in the middle of a form.
      end_form();
      paper_.page_lines = 0;
      top_lines();
    }
    // The trailer.
    const int c = description_column_ > 0 ? description_column_ : 1;
    if (!messages_done_) {
      for (int k = 1; k <= 2; ++k)
        if (!blank(l_.message[k])) line_at(c, l_.message[k]);
      // One firm's receipts tell the customer what stays on account.
      if (s_.company.substr(0, 7) == "VASKORN") {
        paper_.end();
        // The sign is turned round, so a stored balance of -25 prints as 25.00 remaining. A sale
        // without a customer record prints 0.00.
        const double balance = has_customer_ ? round_to(customer_.f64(294), 2) : 0;
        line_at(c, fill("Amount remaining on account ###,###.##", {-balance}));
      }
    }
    // Fixed forms stop here: the lines between receipts and the paper cut belong to roll paper
    // only.
    if (l_.form_lines > 0) {
      end_form();
      return;
    }
    if (paper_.col > 1) paper_.end();
    for (int i = 0; i < l_.between; ++i) paper_.end();
    // Nine lines between receipts also ask for a cut, on printers 6 and 11 only; four more line
    // ends follow it.
    if (l_.between == 9 && (s_.printer == 6 || s_.printer == 11)) {  // the paper cut
      paper_.control(s_.printer == 6 ? "\x1bi" : "\x1b" "d0");
      for (int i = 0; i < 4; ++i) paper_.end();
    }
  }

  // The members fall into three groups: what was read from the files, the totals worked out from
  // it, and the state of the copy being printed, which print_copy sets back.
  const Setting& s_;
  const Layout& l_;
  bool invoice_, fr_;
  Bytes h_, customer_;
  bool has_customer_ = false, alternate_ = false;
  char type_ = ' ';
  std::string image_;
  std::vector<Item> items_;
  std::vector<Pay> pays_;
  double gross_ = 0, discount_ = 0, restock_ = 0, net_ = 0, city_ = 0, included_ = 0, state_ = 0, total_ = 0, paid_ = 0;
  std::vector<Entry> heading_, detail_, payment_;
  std::array<bool, 5> top_{};
  bool at_sign_ = false;
  int skip_line_ = 0;
  Paper paper_;
  int page_ = 1, done_ = 0, body_line_ = 0, description_column_ = 0, price_column_ = 0, amount_column_ = 0;
  bool messages_done_ = false;
};

// ---- generated layouts --------------------------------------------------------

// The nine layout records of a layout as the editor leaves them.
struct LayoutValues {
  std::array<int, 29> line{}, column{};
  std::array<int, 8> detail{};
  std::array<int, 6> payment{};
  int first_detail = 19, max_detail = 10, separator = 3, form_lines = 42, cpi = 12;
  std::string message[3] = {"", "THANK YOU", "HAVE A NICE DAY"};
  std::string header[5], expand[5] = {"", "N", "N", "N", "N"};
  std::string signature = "N", french = "N";
  int between = 0, copies = 1;
  // Goes into the failure message. Heading fields appear only when a line or a column is set, in
  // the form field@line,column.
  std::string describe() const {
    std::ostringstream o;
    o << "heading";
    for (int k = 1; k <= 28; ++k)
      if (line[static_cast<size_t>(k)] || column[static_cast<size_t>(k)]) o << " " << k << "@" << line[static_cast<size_t>(k)] << "," << column[static_cast<size_t>(k)];
    o << "; detail";
    for (int k = 1; k <= 7; ++k) o << " " << detail[static_cast<size_t>(k)];
    o << "; first " << first_detail << " max " << max_detail << " sep " << separator << "; payment";
    for (int k = 1; k <= 5; ++k) o << " " << payment[static_cast<size_t>(k)];
    o << "; lines " << form_lines << " cpi " << cpi << " copies " << copies << " between " << between << " sig "
      << signature << " french " << french;
    for (int n = 1; n <= 4; ++n)
      if (!header[n].empty()) o << "; header " << n << " '" << header[n] << "' " << expand[n];
    return o.str();
  }
};

LayoutValues standard_layout(bool forty) {
  LayoutValues v;
  auto at = [&](int f, int l, int c) {
    v.line[static_cast<size_t>(f)] = l;
    v.column[static_cast<size_t>(f)] = c;
  };
  if (!forty) {
    at(8, 10, 71), at(10, 11, 71), at(12, 4, 81), at(13, 4, 71), at(16, 10, 10), at(17, 11, 10), at(18, 12, 10);
    at(19, 13, 10), at(20, 14, 10), at(21, 15, 10), at(22, 15, 26), at(25, 12, 71);
    // Slot 0 is unused. Kinds 1 and 5 are 0 here, so no product code is printed and a discount
    // goes to a line of its own.
    v.detail = {0, 0, 14, 5, 67, 0, 76, 83};
    v.payment = {0, 68, 14, 31, 48, 83};
    return v;
  }
  at(8, 6, 1), at(12, 6, 10), at(13, 6, 33), at(16, 7, 1), at(17, 8, 1), at(18, 9, 1), at(19, 10, 1);
  v.detail = {0, 2, 1, 14, 21, 0, 29, 31};
  v.first_detail = 12;
  v.max_detail = 0;
  v.payment = {0, 1, 8, 0, 0, 31};
  // Roll paper: with no form length the body has no page limit, and the lines between receipts
  // apply.
  v.form_lines = 0;
  v.cpi = 17;
  v.message[1] = "Thank You";
  v.message[2] = "Have A Nice Day";
  v.between = 10;
  return v;
}

LayoutValues random_layout(std::mt19937& r) {
  // Numbers come straight from the engine, whose sequence the standard fixes, and not from a
  // library distribution, whose results may differ between libraries. Adding or moving a pick
  // changes the layouts of the seeds.
  auto pick = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  LayoutValues v;
  for (int k = 1; k <= 28; ++k) {
    if (pick(3) != 0) continue;
    v.line[static_cast<size_t>(k)] = 1 + pick(30);
    // A line without a column is tried on purpose: the field itself is not placed, and for fields
    // 4 to 7 the header line then prints at the top.
    v.column[static_cast<size_t>(k)] = pick(8) == 0 ? 0 : 1 + pick(100);
  }
  // Fields sharing a place, and a field where the body starts: the sort
  // decides their order.
  if (pick(3) == 0) {
    const int a = 1 + pick(28), b = 1 + pick(28);
    v.line[static_cast<size_t>(b)] = v.line[static_cast<size_t>(a)];
    v.column[static_cast<size_t>(b)] = v.column[static_cast<size_t>(a)];
  }
  for (int k = 1; k <= 7; ++k) v.detail[static_cast<size_t>(k)] = pick(4) == 0 ? 0 : 1 + pick(100);
  for (int k = 1; k <= 5; ++k) v.payment[static_cast<size_t>(k)] = pick(4) == 0 ? 0 : 1 + pick(100);
  // Now and then the body has no line at all, so neither items nor totals print.
  v.first_detail = pick(30) == 0 ? 0 : 1 + pick(30);
  // Puts a field on exactly the body's line and column, so both sort keys are equal and the sort
  // decides which prints first.
  if (pick(6) == 0) {
    const int a = 1 + pick(28);
    v.line[static_cast<size_t>(a)] = v.first_detail;
    v.column[static_cast<size_t>(a)] = 1;
  }
  v.max_detail = pick(3) == 0 ? 0 : 1 + pick(15);
  v.separator = pick(10);
  // Without a limit on the body the form is roll paper, so a fixed form here has at least one body
  // line on each page.
  v.form_lines = v.max_detail == 0 ? 0 : 1 + pick(70);
  const int cpis[] = {0, 10, 12, 17};
  v.cpi = cpis[pick(4)];
  const char* words[] = {"", "THANK YOU", "Returns within 30 days with receipt", "  Come again  "};
  v.message[1] = words[pick(4)];
  v.message[2] = words[pick(4)];
  const char* heads[] = {"", "HARBOUR HARDWARE", "12 Quay Street, Portsmouth NH 03801", "  Open 7 days  "};
  for (int n = 1; n <= 4; ++n) {
    v.header[n] = heads[pick(4)];
    v.expand[n] = pick(8) == 0 ? " " : pick(2) ? "Y" : "N";  // a blank flag: no line
  }
  v.signature = pick(2) ? "Y" : "N";
  v.french = pick(3) == 0 ? "Y" : "N";
  // Zero copies is a value the reader must turn into one.
  v.copies = pick(3) == 0 ? 2 : pick(10) == 0 ? 0 : 1;
  // Nine is picked more often than its neighbours because that value also triggers the paper cut.
  v.between = v.form_lines == 0 ? (pick(3) == 0 ? 9 : pick(12)) : 0;
  return v;
}

// Writes the layout into SYSPARAM's nine records of the form at base.
void write_layout(dos::TempFolder& folder, int base, const LayoutValues& v) {
  std::string file = folder.read("SYSPARAM.RND");
  // The file grows with zero bytes when it is too short and is not shortened, and records outside
  // the nine stay as they were. Growing comes first because rec hands out pointers into the
  // string, which a later resize could leave dangling.
  const size_t need = static_cast<size_t>(base + 138) * 73;
  if (file.size() < need) file.resize(need, '\0');
  auto rec = [&](int n) -> char* { return file.data() + static_cast<size_t>(base + n - 1) * 73; };
  // Low byte first, the counterpart of Bytes::i16; positions count from 1 here as well.
  auto i16 = [](char* at, int pos, int value) {
    at[pos - 1] = static_cast<char>(value & 0xff);
    at[pos] = static_cast<char>((value >> 8) & 0xff);
  };
  auto text = [](char* at, int pos, const std::string& t, size_t len) {
    const std::string padded = pad(t, len);
    std::copy(padded.begin(), padded.end(), at + pos - 1);
  };
  // The nine records are blanked first, so nothing of an earlier layout remains in the bytes that
  // are not set below.
  for (int n = 130; n <= 138; ++n) std::memset(rec(n), ' ', 73);
  for (int k = 1; k <= 28; ++k) {
    char* at = rec(k <= 14 ? 130 : 131);
    const int j = k <= 14 ? k : k - 14;
    i16(at, 4 * j - 3, v.line[static_cast<size_t>(k)]);
    i16(at, 4 * j - 1, v.column[static_cast<size_t>(k)]);
  }
  for (int k = 1; k <= 7; ++k) i16(rec(132), 2 * k - 1, v.detail[static_cast<size_t>(k)]);
  i16(rec(132), 15, v.first_detail);
  i16(rec(132), 17, v.max_detail);
  i16(rec(132), 19, v.separator);
  for (int k = 1; k <= 5; ++k) i16(rec(132), 19 + 2 * k, v.payment[static_cast<size_t>(k)]);
  i16(rec(132), 31, v.form_lines);
  i16(rec(132), 33, v.cpi);
  text(rec(133), 1, v.message[1], 35);
  text(rec(134), 1, v.message[2], 35);
  for (int n = 1; n <= 4; ++n) {
    text(rec(134 + n), 1, v.header[n], 35);
    text(rec(134 + n), 36, v.expand[n], 1);
  }
  char* last = rec(138);
  text(last, 37, v.signature, 1);
  i16(last, 38, 0);
  i16(last, 40, 0);
  if (base == 20) std::memset(last + 41, 0, 8);
  i16(last, 50, v.between);
  i16(last, 52, v.copies);
  text(last, 54, "Y", 1);  // printed automatically: no "Ready" prompt
  text(last, 55, v.french, 1);
  folder.write("SYSPARAM.RND", file);
}

// ---- generated transactions -----------------------------------------------------

std::string describe_transaction(const orv::test::Transaction& t) {
  using namespace psbdy;
  std::ostringstream o;
  o << HDR_TRANS_TYPE.get(t.header) << (HDR_ALTERNATE.get(t.header) == "Y" ? "+alt" : "") << " customer '"
    << HDR_CUSTOMER.get(t.header) << "' disc " << HDR_DISCOUNT.get(t.header) << HDR_DISCOUNT_IS_PCT.get(t.header)
    << " restock " << HDR_RESTOCK.get(t.header) << HDR_RESTOCK_IS_PCT.get(t.header) << " city "
    << HDR_CITY_TAX_STATUS.get(t.header) << HDR_CITY_TAX_RATE.get(t.header) << " state '"
    << HDR_STATE_TAX_STATUS.get(t.header) << "' " << HDR_STATE_TAX_RATE.get(t.header) << "; " << t.items.size()
    << " items, " << t.payments.size() << " payments" << (t.cash_customer ? ", cash details" : "");
  return o.str();
}

const orv::test::Transaction& random_transaction(std::mt19937& r, orv::test::StoreBuilder& store, const std::string& invoice) {
  using namespace psbdy;
  auto pick = [&](int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); };
  // Sales are listed three times, so they come up in three of ten transactions and each other type
  // in one.
  const char types[] = {'S', 'S', 'S', 'R', 'L', 'D', 'P', 'C', 'G', 'X'};
  const char type = types[pick(10)];
  orv::test::Transaction& t = store.transaction(type, invoice, pick(2) ? "961215" : "970103");
  if (type == 'X') HDR_EXPENSE_ACCOUNT.set(t.header, "510000");
  if (pick(4) == 0) HDR_ALTERNATE.set(t.header, "Y");
  if (pick(2)) HDR_SALESREP.set(t.header, pick(3) ? "R01" : "R09");
  HDR_PROFIT_CENTER.set(t.header, pick(2) ? "AA" : "BB");
  const char* cities[] = {"E", "I", "N"};
  const char* states[] = {"E", "Exempt", "N", "I"};
  HDR_CITY_TAX_STATUS.set(t.header, cities[pick(3)]);
  HDR_CITY_TAX_RATE.set(t.header, static_cast<float>(pick(100)) / 10);
  HDR_STATE_TAX_STATUS.set(t.header, states[pick(4)]);
  HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(pick(90)) / 10);
  if (pick(3) == 0) {
    // One discount in six is shifted below zero, to between -30.0 and -0.1, which reaches the
    // branches that test the absolute value.
    HDR_DISCOUNT.set(t.header, static_cast<float>(pick(300) - (pick(6) == 0 ? 300 : 0)) / 10);
    HDR_DISCOUNT_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
  }
  if (pick(4) == 0) {
    HDR_RESTOCK.set(t.header, static_cast<float>(pick(150)) / 10);
    HDR_RESTOCK_IS_PCT.set(t.header, pick(2) ? "Y" : "N");
  }
  if (type != 'X') {
    const int who = pick(4);
    if (who == 1) HDR_CUSTOMER.set(t.header, "C00001");
    if (who == 2) HDR_CUSTOMER.set(t.header, pick(4) ? "C00003" : "C99999");
    // A cash customer with details, some of them empty: one in four has no name, the case in which
    // the address block can be skipped on roll paper.
    if (who == 3) {
      dos::Record& d = t.details(pick(4) ? "Walk-in Buyer" : "");
      pshdr::PSHDR_ADDRESS1.set(d, "7 Harbour Lane");
      pshdr::PSHDR_ADDRESS2.set(d, pick(2) ? "Kittery ME" : "");
      pshdr::PSHDR_PHONE.set(d, "207-555-0199");
      pshdr::PSHDR_CUSTOMER_REF.set(d, pick(2) ? "REF01" : "");
      pshdr::PSHDR_TAX_STATUS.set(d, pick(2) ? "E" : "Included");
    }
  }
  // One transaction in eight has 20 to 59 items and runs over several pages of a short form; the
  // others have 0 to 6, so an empty body is covered as well.
  const int count = pick(8) == 0 ? 20 + pick(40) : pick(7);
  const char* products[] = {"WIDGET", "GADGET", "NON", "            ", "UNKNOWN-1"};
  const char* descriptions[] = {"Widget, blue", "Gadget, large", "Brass hinge set, polished, 3 inch x2", "",
                                "Loan tool"};
  for (int k = 0; k < count; ++k) {
    const int p = pick(5);
    // Whole, quarter and third quantities: a third has no exact binary value and tests the
    // rounding to four places.
    float qty = static_cast<float>(1 + pick(12)) / static_cast<float>(pick(3) ? 1 : pick(2) ? 4 : 3);
    if (pick(8) == 0) qty = -qty;
    if (pick(12) == 0) qty = 0;
    double price = static_cast<double>(pick(50000)) / 100;
    if (pick(10) == 0) price = -price;
    // Prices in thousandths reach the branch that prints more than two decimals.
    if (pick(10) == 0) price = static_cast<double>(pick(100000)) / 1000;
    // The price just fills its own column, but several of them overflow the amount: 12 make
    // 1,199,999.88, which prints behind a percent sign.
    if (pick(40) == 0) price = 99999.99;
    dos::Record& it = t.item(products[p], descriptions[pick(5)], qty, price);
    // A full discount gives an amount of zero and so the N/C wording.
    if (pick(4) == 0) ITEM_DISC_PCT.set(it, pick(8) == 0 ? 100.0f : static_cast<float>(pick(500)) / 10);
    ITEM_STATE_TAX_FLAG.set(it, pick(3) ? "E" : "N");
    if (pick(8) == 0) {
      ITEM_MULTIPLIER.set(it, static_cast<float>(1 + pick(12)));
      ITEM_SHOW_MULTIPLIER.set(it, "Y");
    }
  }
  const int pays = pick(6);
  for (int j = 0; j < pays; ++j) {
    // Codes 8 and 9 lie past the end of the tender list and print an empty name; 0 stands for a
    // payment without a tender.
    const int tender = pick(12) == 0 ? 8 + pick(2) : pick(8);
    dos::Record& p = t.payment(tender, static_cast<double>(pick(40000)) / 100);
    if (tender == TENDER_CODE::CASH && pick(3) == 0) PAY_CHANGE.set(p, static_cast<double>(pick(2000)) / 100);
    if (tender == TENDER_CODE::CASH && pick(4) == 0) {
      // On a cash payment these two fields carry the second currency and its change; the text "0"
      // means that no such change was given.
      PAY_EXPIRY.set(p, "27.40");
      PAY_AUTH_NO.set(p, pick(2) ? "6.85" : "0");
    }
    if (tender >= 2) {
      PAY_REFERENCE.set(p, pick(2) ? "4500123412341234" : "1042");
      if (pick(2)) PAY_EXPIRY.set(p, "12/98");
      if (pick(2)) PAY_AUTH_NO.set(p, "A1B2C3");
    }
  }
  return t;
}

// ---- the comparison --------------------------------------------------------------

std::string shown(const std::string& bytes) {
  std::string t;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // A line end is shown as text and also breaks the line, so the message keeps the shape of the
    // form.
    if (c == '\n') t += "\\n\n";
    else if (u < 32 || u > 126) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", u);
      t += b;
    } else {
      t += c;
    }
  }
  return t;
}

// The first line where the two differ, with the lines around it.
std::string difference(const std::string& expected, const std::string& printed) {
  size_t at = 0;
  while (at < expected.size() && at < printed.size() && expected[at] == printed[at]) ++at;
  // Finds the start of the line that holds the difference. The search begins one byte earlier, so
  // a difference at a line end belongs to the line it ends. Up to that point both texts are equal,
  // so the same start fits both.
  const size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  const int line = static_cast<int>(std::count(expected.begin(), expected.begin() + static_cast<long>(start), '\n')) + 1;
  auto lines = [&](const std::string& t) {
    size_t end = start;
    // Shows the differing line and up to two after it; a text that ends earlier gives what it has.
    for (int k = 0; k < 3 && end < t.size(); ++k) {
      end = t.find('\n', end);
      end = end == std::string::npos ? t.size() : end + 1;
    }
    return shown(start < t.size() ? t.substr(start, end - start) : "");
  };
  return "first difference at byte " + std::to_string(at) + ", line " + std::to_string(line) + "\nmodel:\n" +
         lines(expected) + "\nTOVY:\n" + lines(printed);
}

// True to see the whole of both prints at a difference.
constexpr bool kShowWhole = false;

// What the print fixture's block and messages give the model.
Setting fixture_setting(const test::PrintFixture& f) {
  Setting setting;
  setting.company = f.block.COMPANY_NAME;
  setting.division_code = f.block.DIVISION_CODE;
  setting.division_name = f.block.DIVISION_NAME;
  setting.user = f.block.USER_NAME;
  // The place in the list is the tender code, so slot 0 is empty. VISA and MasterCard at 3 and 4
  // agree with the default of two cards.
  setting.tenders = {"", "CASH", "CHEQUE", "VISA", "MasterCard", "GIFT CERTIFICATE", "CREDIT NOTE", "COUPON"};
  for (int k = 1; k <= f.block.REP_COUNT; ++k) setting.reps.push_back(f.block.REP_TABLE[static_cast<size_t>(k)]);
  // The empty entry in front moves the names to places 1 and up, where read_transaction starts its
  // search.
  setting.reps.insert(setting.reps.begin(), "");
  setting.mess = f.messages;
  setting.user_defined = {"\x1b[c", "\x1b[12", "\x1b[10", "\x1b[e", "\x1b[n"};
  setting.address3 = f.block.CASH_CUSTOMER_ADDRESS_3;
  setting.zip = f.block.CASH_CUSTOMER_ZIP;
  return setting;
}

class FormModel : public ::testing::Test {
 protected:
  // setting is filled from f, which works because f is declared before it and is therefore built
  // first.
  FormModel() : setting(fixture_setting(f)) {
    test::charge_customer(f.store);
    // The block and the setting get the same text, so the print and the model work from one value.
    f.block.CASH_CUSTOMER_ADDRESS_3 = setting.address3 = "Kittery";
    f.block.CASH_CUSTOMER_ZIP = setting.zip = "03904";
    // The time is given in seconds since midnight, 14:05:22, and repeated in the setting for the
    // model's clock field.
    f.m.clock.set(dos::Date{1996, 12, 15}, 14 * 3600 + 5 * 60 + 22);
    setting.hour = 14, setting.minute = 5, setting.second = 22;
  }

  // Prints the transaction with this invoice number on the layout at base
  // and compares; returns false at a difference.
  bool compare(const std::string& invoice, int base, const std::string& what) {
    f.printer_type(setting.printer == 16 ? 99 : setting.printer, setting.port);  // 99: User Defined
    f.block.FORM_MODE = static_cast<int16_t>(base == 20 ? 2 : 1);
    if (setting.printer == 16 || setting.printer == 0) {
      // A User Defined printer, and a form whose entry holds 0, print with
      // the strings the block holds, whatever printer loaded them last.
      f.block.CONDENSED_ON = setting.user_defined.condensed_on;
      f.block.PITCH12_ON = setting.user_defined.pitch12_on;
      f.block.PITCH12_OFF = setting.user_defined.pitch12_off;
      f.block.EXPANDED_ON = setting.user_defined.expanded_on;
      f.block.EXPANDED_OFF = setting.user_defined.expanded_off;
    }
    f.block.COUNTRY_CODE = setting.country;
    f.block.COMPANY_NAME = setting.company;
    f.block.DATE_FORMAT = setting.date_format;
    f.gst_number = setting.gst;
    const int32_t record = f.record_of(invoice);
    // The device keeps the bytes of earlier prints, so the length before this one marks where its
    // output begins.
    const size_t lpt2_before = f.m.devices.bytes("LPT2").size();
    std::string printed = f.print_record(record, static_cast<int16_t>(base), setting.look_up);
    // Printer 15 writes its form to a file instead of a port.
    if (setting.printer == 15) printed = f.m.folder.read("SCREEN.REP");
    const Layout layout = read_layout(f.m.folder.read("SYSPARAM.RND"), base);
    Model model(setting, layout, base == 20);
    // Read at the first comparison and kept for the rest of the test, so the transactions must be
    // written before it and not changed afterwards. The layout is read anew each time, since tests
    // replace it between prints.
    if (files.empty())  // the store's files, as written once for the test
      for (const char* name : {"PSBDY.RND", "PSHDR.RND", "ARCUSTS.RND", "INVENT01.RND"})
        files.push_back(f.m.folder.read(name));
    std::string expected = model.print(files[0], files[1], files[2], files[3], record);
    // The spooled printer: the job goes into SANYO.LX, then to LPT2 a line
    // at a time, each behind the two bytes that select the printer.
    if (setting.printer == 4) {
      std::string spooled;
      for (size_t at = 0, end; (end = expected.find("\r\n", at)) != std::string::npos; at = end + 2)
        spooled += "\x81\x82" + expected.substr(at, end - at) + "\r\n";
      expected = spooled;
      printed = f.m.devices.bytes("LPT2").substr(lpt2_before);
    }
    if (expected == printed) return true;
    // A failure is recorded but does not stop the test; the result lets the caller count
    // differences and give up after the third.
    ADD_FAILURE() << what << "\n" << difference(expected, printed);
    if (kShowWhole) ADD_FAILURE() << "model:\n" << shown(expected) << "\nTOVY:\n" << shown(printed);
    return false;
  }

  test::PrintFixture f;
  Setting setting;
  std::vector<std::string> files;
};

TEST_F(FormModel, StandardFormsPrintEveryTransactionOfTheStoreWhereTheModelPutsIt) {
  std::mt19937 r(1);
  std::vector<std::string> invoices;
  for (int t = 1; t <= 100; ++t) {
    invoices.push_back(std::to_string(700 + t));
    random_transaction(r, f.store, invoices.back());
  }
  // Written once, after the last transaction, because compare() keeps the files it reads first.
  f.write(&f.receipt, &f.invoice);
  int failures = 0;
  // Each of the 100 transactions prints on four forms: both widths, as receipt and as invoice.
  for (const bool forty : {false, true})
    for (const int base : {0, 20}) {
      write_layout(f.m.folder, base, standard_layout(forty));
      for (const std::string& no : invoices) {
        const std::string what = std::string(forty ? "40-column " : "standard ") + (base ? "invoice" : "receipt") +
                                 ", invoice " + no;
        if (!compare(no, base, what) && ++failures >= 3) return;
      }
    }
}

// A field on the form's first line stands at its column although the
// printer's opening and the pitch string were sent on that line before it.
TEST_F(FormModel, AFieldOnTheFirstLineStandsAtItsColumnAfterTheControlStrings) {
  f.store.transaction('S', "1", "961215").item("WIDGET", "Widget, blue", 1, 9.99);
  f.write(&f.receipt, &f.invoice);
  LayoutValues v = standard_layout(false);
  v.line[8] = 1;  // Transaction Type at line 1, column 40
  v.column[8] = 40;
  write_layout(f.m.folder, 0, v);
  for (const int printer : {8, 13, 5}) {
    f.printer_type(printer);
    const std::string printed = f.print("1", 0);
    // Only the text before the first line end is examined: the opening, the pitch string and the
    // first line's fields.
    const std::string first = printed.substr(0, printed.find("\r\n"));
    SCOPED_TRACE("printer " + std::to_string(printer));
    const size_t sale = first.find("Sale");
    ASSERT_NE(sale, std::string::npos);
    // The blanks before it reach column 40 of the paper.
    EXPECT_EQ(first.substr(sale - 39, 39), std::string(39, ' '));
    EXPECT_EQ(first.find_first_not_of(' ', sale - 39), sale);
    // What stands before the 39 blanks must itself hold no blank, so it is control bytes only and
    // the blanks are the whole way to the column.
    EXPECT_EQ(first.substr(0, sale - 39).find(' '), std::string::npos) << shown(first);
  }
}

// On a port where the head cannot go back, a field placed over the one
// before it starts on the next line; the fields after it still land on
// their own lines, as they do on LPT1.
TEST_F(FormModel, AFieldPushedToTheNextLineLeavesTheLinesOfTheFieldsAfterIt) {
  f.store.transaction('S', "1", "961215").item("WIDGET", "Widget, blue", 1, 9.99);
  f.write(&f.receipt, &f.invoice);
  LayoutValues v = standard_layout(false);
  // The date fills columns 71 to 78, so the head is at 79 when the field at 75 is due.
  v.column[12] = 75;  // Invoice # over the end of the date (line 4, column 71)
  write_layout(f.m.folder, 0, v);
  for (const int port : {1, 2, 5}) {
    f.printer_type(5, port);
    const std::string printed = f.print("1", 0);
    SCOPED_TRACE(f.device);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = printed.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(printed.substr(at, end - at));
    ASSERT_GT(lines.size(), 11u);
    EXPECT_NE(lines[9].find("Sale"), std::string::npos) << shown(printed);         // line 10
    EXPECT_NE(lines[11].find("Time 2:05 PM"), std::string::npos) << shown(printed);  // line 12
  }
}

// The spooled printer gets every line of the form whole, however wide,
// each behind the two bytes that select it.
TEST_F(FormModel, TheSpooledPrinterGetsEveryLineWhole) {
  f.store.transaction('S', "1", "961215").item("WIDGET", "Widget, blue", 1, 9.99);
  f.write(&f.receipt, &f.invoice);
  f.printer_type(4);
  f.print("1", 20);
  const std::string sent = f.m.devices.bytes("LPT2");
  size_t lines = 0, widest = 0;
  for (size_t at = 0, end; (end = sent.find("\r\n", at)) != std::string::npos; at = end + 2, ++lines) {
    EXPECT_EQ(sent.substr(at, 2), "\x81\x82") << "line " << lines + 1;
    widest = std::max(widest, end - at);
  }
  EXPECT_EQ(lines, 42u);       // the standard invoice's 42 lines
  EXPECT_EQ(widest, 2u + 93);  // the sales person name, 23 characters from column 71
}

// Layouts personalised at random, each with its own printer, country and
// date order, over a store of generated transactions.
TEST_F(FormModel, PersonalisedFormsPrintWhereTheModelPutsThem) {
  // The store has an engine of its own, and each layout starts from its own seed, so a layout can
  // be made again from the seed named in the failure.
  std::mt19937 store_random(2);
  std::vector<std::string> invoices, described;
  for (int t = 1; t <= 200; ++t) {
    invoices.push_back(std::to_string(1000 + t));
    described.push_back(describe_transaction(random_transaction(store_random, f.store, invoices.back())));
  }
  f.write(&f.receipt, &f.invoice);
  const int printers[] = {5, 1, 6, 8, 11, 13, 2, 3, 7, 9, 10, 12, 14, 15, 4, 16};
  // LPT1 is listed three times because only there the head goes back by backspaces.
  const int ports[] = {1, 1, 1, 2, 5};
  int failures = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 r(seed);
    const LayoutValues v = random_layout(r);
    const int base = r() % 2 ? 20 : 0;
    setting.printer = printers[r() % 16];
    setting.port = ports[r() % 5];
    setting.look_up = r() % 4 == 0;
    // One name has blanks around it that must be trimmed; the other begins with the letters that
    // add the balance line to the trailer.
    setting.company = r() % 5 == 0 ? "VASKORN SUPPLY" : "  HARBOUR HARDWARE ";
    f.printer_type(setting.printer, setting.port);
    setting.country = r() % 2 ? "C" : "U";
    setting.date_format = std::to_string(1 + r() % 3);
    setting.gst = r() % 2 ? "R123456789" : std::string(10, ' ');
    write_layout(f.m.folder, base, v);
    // Four transactions for each of the 300 layouts, drawn from the shared store, make 1200
    // comparisons.
    for (int k = 0; k < 4; ++k) {
      const size_t t = r() % invoices.size();
      const std::string what = "seed " + std::to_string(seed) + ", printer " + std::to_string(setting.printer) +
                               " on " + f.device + (setting.look_up ? ", look-up" : "") +
                               ", country " + setting.country + ", " + (base ? "invoice" : "receipt") + " form: " +
                               v.describe() + "\ninvoice " + invoices[t] + ": " + described[t];
      if (!compare(invoices[t], base, what) && ++failures >= 3) return;
    }
  }
}

// Every port of the list and every country: the spool ports print through
// LPT1, where the head goes back by backspaces; the serial ports are opened
// with the job's line options, or under country "B" with the options of the
// port's own COMnPORT.BAT; a form whose entry holds 0 prints with the
// strings the block holds. Nothing goes to another port.
TEST_F(FormModel, EveryPortAndCountryPrintsWhereTheModelPutsIt) {
  std::mt19937 store_random(3);
  std::vector<std::string> invoices, described;
  for (int t = 1; t <= 80; ++t) {
    invoices.push_back(std::to_string(3000 + t));
    described.push_back(describe_transaction(random_transaction(store_random, f.store, invoices.back())));
  }
  f.write(&f.receipt, &f.invoice);
  // The first item of a port file, up to its first comma, is the speed.
  const char* const port_files[4] = {"1200", "2400", "4800", "19200"};
  for (int k = 0; k < 4; ++k)
    f.m.folder.write("COM" + std::to_string(k + 1) + "PORT.BAT", std::string(port_files[k]) + ",N,8,1\r\nMODE COM\r\n");
  static const char* const kDevices[8] = {"LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"};
  const char* const countries[4] = {"U", "C", "B", "F"};
  int failures = 0;
  for (unsigned seed = 1; seed <= 240; ++seed) {
    std::mt19937 r(seed);
    const LayoutValues v = random_layout(r);
    const int base = r() % 2 ? 20 : 0;
    setting.printer = static_cast<int>(r() % 17);
    // The port follows from the seed and not from the engine, so the 240 seeds use each of the 12
    // ports exactly 20 times.
    setting.port = 1 + static_cast<int>(seed % 12);
    setting.look_up = r() % 4 == 0;
    setting.company = "  HARBOUR HARDWARE ";
    setting.country = countries[r() % 4];
    setting.date_format = std::to_string(1 + r() % 3);
    setting.gst = r() % 2 ? "R123456789" : std::string(10, ' ');
    f.printer_type(setting.printer, setting.port);
    write_layout(f.m.folder, base, v);
    const size_t t = r() % invoices.size();
    const std::string what = "seed " + std::to_string(seed) + ", printer " + std::to_string(setting.printer) +
                             " on port " + std::to_string(setting.port) + ", country " + setting.country + ", " +
                             (base ? "invoice" : "receipt") + " form: " + v.describe() + "\ninvoice " + invoices[t] +
                             ": " + described[t];
    // Sizes are taken before the print, since the devices keep what earlier seeds sent.
    size_t before[8];
    for (int k = 0; k < 8; ++k) before[k] = f.m.devices.bytes(kDevices[k]).size();
    const size_t opens_before = f.m.devices.opens().size();
    if (!compare(invoices[t], base, what) && ++failures >= 3) return;
    std::vector<std::string> opens;
    for (size_t k = opens_before; k < f.m.devices.opens().size(); ++k)
      opens.push_back(f.m.devices.opens()[k].name + ":" + f.m.devices.opens()[k].options);
    std::vector<std::string> wanted;
    // The screen report opens no port, so the expected list stays empty for it.
    if (setting.printer != 15) {
      std::string options;
      // Only the serial ports have options. Under country B the speed of the port's own file is
      // used: COM1 expects "1200,ASC,LF".
      if (setting.port >= 5 && setting.port <= 8)
        options = setting.country == "B" ? std::string(port_files[setting.port - 5]) + ",ASC,LF"
                                         : "9600,N,8,1,ASC,CS50000,DS50000,LF";
      wanted.push_back(f.device + ":" + options);
      if (setting.printer == 4) wanted.push_back("LPT2:");  // the spool goes out on LPT2
    }
    // The whole list is compared, so an extra opening or a different order fails too.
    EXPECT_EQ(opens, wanted) << what;
    for (int k = 0; k < 8; ++k) {
      if (kDevices[k] == f.device || (setting.printer == 4 && std::string(kDevices[k]) == "LPT2")) continue;
      EXPECT_EQ(f.m.devices.bytes(kDevices[k]).size(), before[k]) << what << ": printed on " << kDevices[k];
    }
  }
}

// Personalised layouts on every printer and port, the printer out of paper
// at one write of the job, early, amid the form or at its end, and waited
// for: the form prints where the model puts it, every byte once.
TEST_F(FormModel, APrinterWaitedForAtAnyWritePrintsWhereTheModelPutsIt) {
  std::mt19937 store_random(4);
  std::vector<std::string> invoices;
  for (int t = 1; t <= 60; ++t) {
    invoices.push_back(std::to_string(5000 + t));
    random_transaction(store_random, f.store, invoices.back());
  }
  f.write(&f.receipt, &f.invoice);
  test::WaitingHandler handler;
  f.statements.arm(&handler);
  // The printer library's own question while it opens the printer.
  f.m.keys.on_read([&] {
    // Answers the library's question with a space when it appears on the last row, and counts it
    // with the refusals the handler waited for.
    if (f.m.row_text(25).find("Press <space> to continue, <Esc> to cancel.") != std::string::npos) {
      ++handler.refused;
      f.m.keys.type(" ");
    }
  });
  // Printer 15 is left out because it writes to a file and so has no write of a port to refuse.
  const int printers[] = {5, 1, 6, 8, 11, 13, 2, 3, 7, 9, 10, 12, 14, 4, 16};
  int failures = 0, refused = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    std::mt19937 r(seed);
    const LayoutValues v = random_layout(r);
    const int base = r() % 2 ? 20 : 0;
    setting.printer = printers[r() % 15];
    setting.port = 1 + static_cast<int>(r() % 12);
    setting.country = r() % 2 ? "C" : "U";
    f.printer_type(setting.printer, setting.port);
    write_layout(f.m.folder, base, v);
    const size_t t = r() % invoices.size();
    // A quarter of the cases fall within the first eight writes, where the job opens; the rest go
    // up to write 399, which can lie past the end of a short job, so that nothing is refused.
    const int at = static_cast<int>(r() % 4 == 0 ? r() % 8 : r() % 400);
    // The spooled printer's job reaches a printer only on LPT2.
    const std::string device = setting.printer == 4 ? "LPT2" : f.device;
    // Exactly one write is refused, so waiting once must be enough, and the check after the print
    // allows at most one refusal.
    f.m.devices.fail_writes(device, dos::kOutOfPaper, 1, at);
    handler.refused = 0;
    const std::string what = "seed " + std::to_string(seed) + ", printer " + std::to_string(setting.printer) +
                             " on port " + std::to_string(setting.port) + ", out of paper at write " +
                             std::to_string(at) + ", " + (base ? "invoice" : "receipt") + " form: " + v.describe() +
                             "\ninvoice " + invoices[t];
    // Leaves the loop instead of the test, so that the handler is still taken off below.
    if (!compare(invoices[t], base, what) && ++failures >= 3) break;
    EXPECT_LE(handler.refused, 1) << what;
    refused += handler.refused;
    // Clears a refusal that the job did not reach, which would otherwise hit a later print.
    f.m.devices.fail_writes(device, dos::kOutOfPaper, 0);
  }
  // The handler is a local variable while the statements belong to the fixture, so the pointer
  // must be dropped before the handler goes.
  f.statements.arm(nullptr);
  // Guards against a run in which the refused write is hardly met and the comparisons prove little
  // about waiting.
  EXPECT_GT(refused, 50) << "most prints meet the refused write";
}

// The goldens of TOVY's own tests, each printed by the model from the same
// store, layouts and set-up: the model must print them byte for byte.
TEST(FormModelGoldens, TheReceiptAndInvoiceGoldensAreWhatTheModelPrints) {
  struct Case {
    const char* golden;
    std::vector<const char*> invoices;
    int base;
    // Changes the fixture and the model's setting together, so both sides of the comparison see
    // the same set-up.
    std::function<void(test::PrintFixture&, Setting&)> set_up;
  };
  const std::vector<const char*> every_type = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  const std::vector<const char*> special = {"101", "102", "103", "104", "105", "107"};
  const auto canada = [](test::PrintFixture& f, Setting& s) {
    f.gst_number = s.gst = "R123456789";
    f.block.COUNTRY_CODE = s.country = "C";
  };
  const auto long_invoice = [](test::PrintFixture& f, Setting&) {
    // This heading array counts from 0, so entry 13 is field 14, the page number, and entry 14 is
    // field 15, the customer code.
    f.invoice.heading[13].line = 2;  // Page #
    f.invoice.heading[13].column = 71;
    f.invoice.heading[14].line = 9;  // Customer Code
    f.invoice.heading[14].column = 10;
  };
  const Case cases[] = {
      {"tovy_invoice_every_type.txt", every_type, 20, [](test::PrintFixture&, Setting&) {}},
      {"tovy_invoice_every_type_french.txt", every_type, 20,
       [](test::PrintFixture& f, Setting&) { f.invoice.PRINT_FRENCH = "Y"; }},
      {"tovy_receipt_totals.txt", special, 0, canada},
      {"tovy_receipt_totals_french.txt", special, 0,
       [&](test::PrintFixture& f, Setting& s) {
         canada(f, s);
         f.receipt.PRINT_FRENCH = "Y";
       }},
      {"tovy_forty_column_receipt.txt", {"10", "11", "101"}, 0,
       [](test::PrintFixture& f, Setting& s) {
         f.printer_type(s.printer = 6);
         f.forty.LINES_BETWEEN_RECEIPTS = 9;
         f.forty.SIGNATURE_LINE = "Y";
         // Copied after the two changes above, so the receipt layout that is written includes
         // them.
         f.receipt = f.forty;
       }},
      {"tovy_invoice_180_lines.txt", {"106"}, 20, long_invoice},
      {"tovy_invoice_180_lines_french.txt", {"106"}, 20,
       [&](test::PrintFixture& f, Setting& s) {
         long_invoice(f, s);
         f.invoice.PRINT_FRENCH = "Y";
       }},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the changes of one set-up out of the next.
    test::PrintFixture f;
    test::special_transactions(f.store);
    Setting setting = fixture_setting(f);
    setting.country = f.block.COUNTRY_CODE;
    setting.date_format = f.block.DATE_FORMAT;
    const dos::TimeOfDay now = f.m.clock.time_of_day();
    setting.hour = now.hour, setting.minute = now.minute, setting.second = now.second;
    // Must run before the files are written, because it edits the layouts that the write puts into
    // SYSPARAM.
    c.set_up(f, setting);
    f.write(&f.receipt, &f.invoice);
    std::string modelled;
    for (const char* no : c.invoices) {
      const Layout layout = read_layout(f.m.folder.read("SYSPARAM.RND"), c.base);
      // One model for each invoice, since its totals and bytes add up. The results are joined
      // behind heading lines into one text for the whole golden.
      Model model(setting, layout, c.base == 20);
      modelled += "=== invoice " + std::string(no) + "\n" +
                  orv::test::printed_text(model.print(f.m.folder.read("PSBDY.RND"), f.m.folder.read("PSHDR.RND"),
                                                 f.m.folder.read("ARCUSTS.RND"), f.m.folder.read("INVENT01.RND"),
                                                 f.record_of(no)));
    }
    const std::string golden = orv::test::golden_text(c.golden);
    // An empty golden stops the test here, with its name, before the comparison.
    ASSERT_FALSE(golden.empty()) << c.golden;
    if (modelled != golden) ADD_FAILURE() << c.golden << "\n" << difference(golden, modelled);
  }
}

}  // namespace
}  // namespace orv::reprint
