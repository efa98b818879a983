// An outside check of the sales front end: stores laid out byte by byte at
// the record positions of the data files (the tender file's 80-byte records,
// the special accounts' 17, the parameter file's 73, the representatives'
// 64, the terms' 22, the types' 42, the two indexes' 8 and 16, the
// customers' 350), WINQ run in-process on scripted keys, and what it shows
// on row 24, whom it starts and what it hands on held against a model of the
// set-up checks and the sale settings worked out from the same bytes here.
// Neither the stores nor the model use the programs' layouts or routines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "salesfront/winq.h"
#include "salesfront/winq_test_support.h"
#include "tests/support/golden.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::le16;
using test::le_double;
using test::le_single;
using test::RawRecord;

// ---------------------------------------------------------------------------
// Raw files: name -> bytes; a name absent is a file that is not there.
using Files = std::map<std::string, std::string>;

std::string& file(Files& f, const std::string& name) { return f[name + ".RND"]; }

// Record n (from 1) of a file of length-byte records, put in place; the file
// grows with zero bytes to reach it.
void put_record(std::string& bytes, int length, int n, const std::string& record) {
  const size_t at = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
  // The file only grows, so a record put in front of existing ones leaves those after it alone. A
  // record shorter than length keeps whatever bytes its tail already held, or zeros where the file
  // has just grown.
  if (bytes.size() < at + static_cast<size_t>(length)) bytes.resize(at + static_cast<size_t>(length), '\0');
  bytes.replace(at, record.size(), record);
}
void put_bytes(std::string& bytes, int length, int n, int pos, const std::string& piece) {
  // Both n and pos count from 1. Position 50 of record 15 in the 80-byte tender file is offset 14
  // * 80 + 49 = 1169. Growth stops at the end of the piece, not at the end of the record, so the
  // file can end inside a record.
  const size_t at = static_cast<size_t>(n - 1) * static_cast<size_t>(length) + static_cast<size_t>(pos - 1);
  if (bytes.size() < at + piece.size()) bytes.resize(at + piece.size(), '\0');
  bytes.replace(at, piece.size(), piece);
}

std::string padded(const std::string& text, size_t width) {
  // Longer text is cut before the blanks are added, so the result has exactly width characters in
  // either case.
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// Tender records: the settings record and the card records.
constexpr int kTender = 80;
std::string card_record(const std::string& merchant, const std::string& account, const std::string& name) {
  return RawRecord(kTender).put(1, padded(merchant, 30)).put(50, padded(account, 6)).put(57, padded(name, 24)).bytes();
}

// A store whose set-up is complete: two cards (records 2 and 5), the cash
// bank, both forms, every special account, four representatives (one
// deleted, one code twice), two terms, two types, the cash customer in run B
// of the customer index and "NON" in run B of location 01's product index.
Files complete_store() {
  Files f;
  std::string& pscc = file(f, "PSCC");
  RawRecord settings(kTender);
  // The settings go in by position: 1-5 are flags, 6 the drawer port, 13 the card authorization,
  // 16 the pole model, 17-18 its port and 25-26 its width. From these bytes the model works out
  // batch posting, no drawer, a single store and the pole text "020", because width 0 falls back
  // to 20.
  settings.put(1, "NYNNN").put(6, le16(0)).put(12, "1N").put(16, "0 0").put(25, " 0YN").put(29, " ");
  put_record(pscc, kTender, 1, settings.bytes());
  // Blank records 2 to 20 bring the file to 20 * 80 = 1600 bytes, one of the two lengths that
  // pass. They must be laid before the cards, which overwrite some of them.
  for (int n = 2; n <= 20; ++n) put_record(pscc, kTender, n, std::string(kTender, ' '));
  put_record(pscc, kTender, 2, card_record("4500112233", "110100", "VISA"));
  put_record(pscc, kTender, 5, card_record("5100445566", "110200", "MasterCard"));
  put_record(pscc, kTender, 15, card_record("", "101000", "Cash & Checks"));

  std::string& glspacct = file(f, "GLSPACCT");
  put_record(glspacct, 17, 1, RawRecord(17).put(1, le16(1)).bytes());
  // Account k sits in record k + 1, so the accounts 1 to 14 take records 2 to 15. The "@" in the
  // first byte marks an account as set; without it the model leaves the account empty.
  for (int k = 1; k <= 14; ++k) put_record(glspacct, 17, k + 1, RawRecord(17).put(1, "@" + std::to_string(100000 + k)).bytes());
  put_record(glspacct, 17, 16, RawRecord(17).put(1, "???400000500000").bytes());
  put_record(glspacct, 17, 18, RawRecord(17).bytes());

  std::string& sysparam = file(f, "SYSPARAM");
  // Putting the last record first grows the file to 170 records of zeros. Any count or amount not
  // laid afterwards therefore reads as 0, which for a form means it is not laid out.
  put_record(sysparam, 73, 170, std::string(73, '\0'));
  put_bytes(sysparam, 73, 132, 33, le16(10));
  put_bytes(sysparam, 73, 152, 33, le16(12));
  // The fraction of a cent is there to show the rounding: 250.004 must reach the sales program as
  // 250.
  put_bytes(sysparam, 73, 158, 42, le_double(250.004));

  std::string& reps = file(f, "ARSALREP");
  put_record(reps, 64, 1, RawRecord(64).put(1, le16(4)).bytes());
  // The codes are out of order, one is deleted and R02 comes twice. What must be handed on is R01
  // Ann Rivers and then R02 Carl Stone, a count of 2, with the later R02 dropped.
  put_record(reps, 64, 2, RawRecord(64).put(1, "R02Carl Stone").put(40, "0.10").bytes());
  put_record(reps, 64, 3, RawRecord(64).put(1, "*@*Gone Away").bytes());
  put_record(reps, 64, 4, RawRecord(64).put(1, "R01Ann Rivers").bytes());
  put_record(reps, 64, 5, RawRecord(64).put(1, "R02Carl Stone again").bytes());

  std::string& terms = file(f, "ARTERM");
  put_record(terms, 22, 1, RawRecord(22).put(1, le16(2)).bytes());
  put_record(terms, 22, 2, RawRecord(22).put(1, "Net 30 days").put(19, le16(30)).put(21, le16(0)).bytes());
  put_record(terms, 22, 3, RawRecord(22).put(1, "2% 10 net 30").put(19, le16(30)).put(21, le16(10)).bytes());

  std::string& types = file(f, "ARTYPE");
  put_record(types, 42, 1, RawRecord(42).put(1, le16(2)).bytes());
  // The text at position 20 lies past the 12 characters of a type that go into the table, so it
  // must not appear in what is handed on.
  put_record(types, 42, 2, RawRecord(42).put(1, "Retail").put(20, "kept").bytes());
  put_record(types, 42, 3, RawRecord(42).put(1, "Contractor").bytes());

  std::string& arindex = file(f, "ARINDEX");
  // Record 1 of an index holds the count of run B and then the count of run A. Run B starts at
  // record 2 and run A at record 202, so a count of 0 for run A lets this file end after three
  // records.
  put_record(arindex, 8, 1, RawRecord(8, '\0').put(1, le16(2)).put(3, le16(0)).bytes());
  put_record(arindex, 8, 2, "C00001" + le16(2));
  put_record(arindex, 8, 3, "CASH  " + le16(3));

  std::string& customers = file(f, "ARCUSTS");
  put_record(customers, 350, 1, RawRecord(350).put(1, le16(2)).put(15, "R123456789").bytes());
  put_record(customers, 350, 2, RawRecord(350).put(1, "C00001Northwind Traders").put(209, "E       E       ").bytes());
  // The state status is the 8 characters from position 209 and the city status the 8 from 217. A
  // city status of "I" alone is handed on as "Included", while the state status goes on as it
  // stands.
  put_record(customers, 350, 3, RawRecord(350).put(1, "CASH  Cash customer").put(209, "I       I       ").bytes());

  std::string& products = file(f, "INDEX01");
  put_record(products, 16, 1, RawRecord(16, '\0').put(1, le16(2)).put(3, le16(0)).bytes());
  // The entry is a 12-character product code, two bytes the model does not look at, and the record
  // pointer at position 15. The pointer must be 1 or more for the entry to count as live.
  put_record(products, 16, 2, "NON         " + std::string("\x01\x02", 2) + le16(2));
  put_record(products, 16, 3, "WIDGET      " + std::string("\x01\x02", 2) + le16(1));
  return f;
}

// A division entry of the block as the suite's start program builds it: the
// 73-byte division record.
std::string division(const std::string& code, const std::string& name, float a, float b, const std::string& centre,
                     const std::string& centre_name, char flag = 'N') {
  // The positions matter to the model, which reads the same bytes back: the two rates as 4-byte
  // singles at 32 and 36, the profit centre code at 40 and the flag at 71. The padding keeps each
  // text inside its own field.
  return RawRecord(73)
      .put(1, code)
      .put(3, padded(name, 29))
      .put(32, le_single(a))
      .put(36, le_single(b))
      .put(40, padded(centre, 2))
      .put(42, padded(centre_name, 29))
      .put(71, std::string(1, flag))
      .bytes();
}

// ---------------------------------------------------------------------------
// The model, from the files' bytes.

struct RawFile {
  std::string bytes;
  int length;
  bool empty() const { return bytes.empty(); }
  // The division drops a last record that is cut short, so such a record counts as not held. A
  // 266-byte representatives file, 4 * 64 + 10, holds 4 records.
  int64_t held() const { return static_cast<int64_t>(bytes.size()) / length; }
  // Record n when the file holds all of it.
  bool has(int64_t n) const { return n >= 1 && n <= held(); }
  // A record the file does not hold comes back as zero bytes of full length. Callers can then read
  // fields without a check of their own: numbers come out 0 and no text key matches. Where zeros
  // would mislead, the caller asks has() first.
  std::string rec(int64_t n) const {
    return has(n) ? bytes.substr(static_cast<size_t>((n - 1) * length), static_cast<size_t>(length))
                  : std::string(static_cast<size_t>(length), '\0');
  }
};
int16_t i16_at(const std::string& r, int pos) {
  // The bytes are made unsigned before they are joined, low byte first, since a char above 0x7f
  // would otherwise spread its sign over the high byte. The cast at the end brings the sign back:
  // FF FF gives 65535 and so -1.
  return static_cast<int16_t>(static_cast<unsigned char>(r[static_cast<size_t>(pos - 1)]) |
                              (static_cast<unsigned char>(r[static_cast<size_t>(pos)]) << 8));
}
std::string at(const std::string& r, int pos, int len) { return r.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)); }
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// The number a text holds as VAL reads it: blanks skipped, a sign, digits.
int val(const std::string& text) {
  int sign = 1, n = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // One sign is taken, and only in front of the digits. For the settings text "-1" this gives -1,
  // which the pole port check then turns into 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  for (; i < text.size(); ++i) {
    // A blank between digits is passed over, so "1 2" reads as 12. The first other character that
    // is not a digit ends the number, and text with no digits at all gives 0, which is how a blank
    // pole width reads.
    if (text[i] == ' ') continue;
    if (text[i] < '0' || text[i] > '9') break;
    n = n * 10 + (text[i] - '0');
  }
  return sign * n;
}
// A count kept in record 1 of records first.. : cut to 0 .. the records held.
int count_of(const RawFile& f, int first) {
  if (!f.has(1)) return 0;
  // held - first + 1 is the number of whole records from first to the end. With 5 records held and
  // first 2, a stored count of 30000 becomes 4 and one of -3 becomes 0. The inner max keeps the
  // upper bound from falling below the lower one, which clamp does not allow.
  return std::clamp<int>(i16_at(f.rec(1), 1), 0, static_cast<int>(std::max<int64_t>(0, f.held() - first + 1)));
}
// A live entry of key in one run of a two-run index (entries at base + k).
int16_t live_pointer(const RawFile& index, int base, int count, const std::string& key, int pointer_pos) {
  for (int k = 1; k <= count; ++k) {
    const std::string r = index.rec(base + k);
    // A pointer below 1 marks a deleted entry. The search passes over it and goes on, so with two
    // entries for "NON", the first with -4 and the second with 6, the answer is 6. The result 0
    // can then stand for not found.
    if (at(r, 1, static_cast<int>(key.size())) == key && i16_at(r, pointer_pos) >= 1) return i16_at(r, pointer_pos);
  }
  return 0;
}
// Here b counts the entries of run B, in records 2 to 201, and a those of run A, from record 202
// on.
struct RunCounts {
  int b = 0, a = 0;
};
RunCounts run_counts(const RawFile& index) {
  if (!index.has(1)) return {};
  const std::string r = index.rec(1);
  const int held = static_cast<int>(index.held());
  // Run B can fill at most its 200 records, and neither count may reach past the file. Stored
  // counts of 300 and 500 in a file of 3 records become 2 and 0. The record 1 test above ensures
  // that held is at least 1 here.
  return {std::clamp<int>(i16_at(r, 1), 0, std::clamp(held - 1, 0, 200)),
          std::clamp<int>(i16_at(r, 3), 0, std::max(0, held - 201))};
}
// Finds key run A first, then run B.
int16_t search_both(const RawFile& index, const std::string& key, int pointer_pos) {
  const RunCounts n = run_counts(index);
  // The bases 201 and 1 make entry 1 of each run land on records 202 and 2. A deleted entry in run
  // A gives 0 here, so a live one for the same key in run B is still found.
  const int16_t in_a = live_pointer(index, 201, n.a, key, pointer_pos);
  return in_a != 0 ? in_a : live_pointer(index, 1, n.b, key, pointer_pos);
}

// The place in this table is the message number, which is why element 0 is an empty text. The
// numbers match the Message values of the program's header, so an entry must not be moved or
// dropped.
const char* const kMessages[] = {"",
                                 "Credit cards and cash bank account not set up.",
                                 "Form print positions not set up.",
                                 "Sales representatives are not set up.",
                                 "Customer terms are not set up.",
                                 "Customer types are not set up.",
                                 "Extra   ",
                                 "Included",
                                 "Which profit center are you working on:    - ",
                                 "Returning to point of sale menu. Please wait...",
                                 "Warning!!! Remove posted invoices now.",
                                 "General ledger special accounts not set up.",
                                 "Cash customer not set up.",
                                 "Set up 'NON' as a product code for all divisions."};

// On a refusal the values may already be partly filled, since the model stores some of them
// between the checks. The test leaves them uncompared in that case and looks only at message,
// target and screen.
struct Expected {
  std::string target;  // the program started, with the suffix
  int message = 0;     // the refusal's message
  bool asked = false;  // the profit-centre question is put
  std::map<std::string, std::string> values;  // what the sales program receives
};

std::string number(double v) {
  char text[64];
  // Six significant digits bring singles and doubles to the same text, so a rate of 8.25 compares
  // equal whichever type carried it, and the comparison does not hang on the last bits.
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The sale's profit centre, when asked, is the one offered (Enter).
Expected model(const Files& files, const SharedBlock& in) {
  auto raw = [&](const std::string& name, int length) {
    const auto it = files.find(name + ".RND");
    // A missing file and an empty one both turn into no bytes, so from here on the model makes no
    // difference between them.
    return RawFile{it == files.end() ? "" : it->second, length};
  };
  Expected e;
  auto refuse = [&](int message, const char* program) {
    e.message = message;
    e.target = std::string(program) + "0702";
    return e;
  };
  std::map<std::string, std::string>& v = e.values;
  std::string division_code = in.DIVISION_CODE;

  // The tender file.
  const RawFile pscc = raw("PSCC", 80);
  // The files behind the first three checks are all read before any of them is judged, so a
  // damaged file must leave usable values behind rather than stop the reading. The starting values
  // on the next lines are what an empty or missing tender file leaves.
  const int64_t length = static_cast<int64_t>(pscc.bytes.size());
  std::string gl_post = "Y", post_linked = "Y", drawer, pole = "000", bank_accounts, cash_bank, card_auth = "";
  int pole_port = 0, multistore = 0;
  std::vector<std::string> cards, card_names;
  if (length > 0) {
    // A tender file under 80 bytes has no whole settings record, and blanks stand in for it
    // instead of zeros. Posting then comes out as "Y" and the other flags as not set; the length
    // check refuses such a file later.
    const std::string s = pscc.has(1) ? pscc.rec(1) : std::string(80, ' ');
    // Only an "N" turns the setting off. Any other byte counts as "Y", which the case with "x" in
    // this place relies on.
    gl_post = s[0] == 'N' ? "N" : "Y";
    post_linked = s[1] == 'N' ? "N" : "Y";
    card_auth = at(s, 13, 1);
    const int width = val(at(s, 25, 2));
    // The text is the model digit followed by the width. Widths of 16 to 20 are kept and any other
    // becomes 20: model 2 with width 16 gives "216", model 3 with width 25 gives "320".
    pole = at(s, 16, 1) + std::to_string(width < 16 || width > 20 ? 20 : width);
    // The pole display's port, 0-8: posting takes -1 as a request of its
    // own, so a number of no port goes on as none.
    pole_port = val(at(s, 17, 2));
    if (pole_port < 0 || pole_port > 8) pole_port = 0;
    // The mode is 1 for a single store, 3 for the head office and 2 for a remote store. Only a
    // remote store takes its division from the settings, so the head office keeps the menu's
    // division even with a code at position 21.
    multistore = s[2] != 'Y' ? 1 : s[3] == 'Y' ? 3 : 2;
    if (multistore == 2 && at(s, 21, 2) != "  ") {
      const std::string store = at(s, 21, 2);
      // The code becomes part of the product index's file name, so only letters, digits and blanks
      // are accepted. With "/." the menu's division stays in force. The cast to unsigned char is
      // needed because isalnum is undefined for negative values.
      if (std::all_of(store.begin(), store.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; }))
        division_code = store;
    }
    if (s[4] == 'Y') {
      const int port = i16_at(s, 6);
      // Ports up to 4 are serial and 5 to 8 are parallel, counted from 1 again: 3 gives "COM3:"
      // and 6 gives "LPT2:". Port 10 opens device 2, and what remains, such as 9 or 12, opens
      // device 1.
      drawer = port < 5 ? "COM" + std::to_string(port) + ":"
               : port <= 8 ? "LPT" + std::to_string(port - 4) + ":"
               : port == 10 ? "@UPCDOpen(CASHDWR,2,0)"
                            : "@UPCDOpen(CASHDWR,1,0)";
      const int speed = i16_at(s, 14);
      // The numbers go on as their two raw bytes, not as text, so a zero byte can stand inside the
      // string. A speed outside 1 to 20000 is replaced by 9600: 20000 passes unchanged, 20001 does
      // not. The last character is "Y" unless the byte at position 27 is "N".
      drawer += at(s, 8, 2) + at(s, 10, 2) + (speed < 1 || speed > 20000 ? le16(9600) : at(s, 14, 2)) + at(s, 19, 2) +
                at(s, 23, 2) + (s[26] == 'N' ? "N" : "Y");
    }
    // The length is rounded to the nearest record count, not cut: 1599 bytes give 20 records and
    // 1280 give 16. A 40-byte file gives 1, and the loop below does not run.
    const int records = static_cast<int>(std::lround(static_cast<double>(length) / 80));
    for (int n = 2; n <= records; ++n) {
      const std::string r = pscc.rec(n);
      // Record 15 is the cash bank, so it is taken out before the card test and cannot end up in
      // the card list.
      if (n == 15) {
        cash_bank = at(r, 50, 6);
        const std::string cdn = at(s, 30, 6);
        // A blank second account is filled with the cash bank account, so the text has 13
        // characters in either case. With "102000" stored it is "101000102000Y"; in the complete
        // store it is "101000" twice and a blank.
        bank_accounts = cash_bank + (cdn == "      " ? cash_bank : cdn) + at(s, 29, 1);
      } else if (at(r, 1, 2) != "  " && cards.size() < 5) {
        // The entry starts with "0" and the record number less one, as long as that is a single
        // digit up to 7; later records get "00". Record 5 gives "04" and record 9 gives "00". The
        // test before this looks at two characters, so one leading blank in the merchant number
        // still makes a card while two do not.
        cards.push_back("0" + std::string(1, n <= 8 ? static_cast<char>('0' + n - 1) : '0') + r);
        card_names.push_back(rtrim(at(r, 57, 24)));
      }
    }
  }
  // The special accounts.
  const RawFile gl = raw("GLSPACCT", 17);
  int distribution = 0;
  std::string accounts[15];
  if (!gl.empty() && gl.has(1)) {
    // This count is used only as zero or not zero, so -1 passes the check below just as 1 does.
    distribution = i16_at(gl.rec(1), 1);
    for (int k = 1; k <= 14; ++k)
      if (gl.has(k + 1) && gl.rec(k + 1)[0] == '@') accounts[k] = at(gl.rec(k + 1), 2, 6);
  }
  // A marked record 18 replaces account 13 even when its own account is blank, and then the check
  // below refuses the store. It is read apart from the block above and so must come after it, or
  // the value from record 14 would win.
  if (gl.has(18) && gl.rec(18)[0] == '@') accounts[13] = at(gl.rec(18), 2, 6);
  // The form layouts.
  const RawFile sys = raw("SYSPARAM", 73);
  // A parameter file that ends before these records gives zeros here, which is the same as a form
  // that was never laid out.
  const int receipt_cpi = i16_at(sys.rec(132), 33), invoice_cpi = i16_at(sys.rec(152), 33);
  double amount = 0;
  if (sys.has(158)) {
    double stored;
    const std::string image = at(sys.rec(158), 42, 8);
    std::memcpy(&stored, image.data(), 8);
    // The amount is rounded to whole cents, halves away from zero. It stays 0 when the file does
    // not hold the whole of record 158, even if the eight bytes themselves are there.
    amount = std::round(stored * 100) / 100;
  }

  // From here on the order of the checks decides the outcome, because the first gap returns and
  // hides those after it. A store with several gaps must name only the earliest one.
  if ((length != 1200 && length != 1600) || rtrim(cash_bank).empty()) return refuse(1, "KELD");
  // One form is enough. Only when both are 0 is there nothing to print on, and the form mode near
  // the end counts on that having been refused here.
  if (receipt_cpi == 0 && invoice_cpi == 0) return refuse(2, "FARN");
  bool specials = distribution != 0;
  // Only these six accounts are required. Account 10, for example, may be blank or unmarked
  // without a refusal, and leading blanks in an account do no harm since only trailing ones are
  // trimmed.
  for (int k : {6, 7, 8, 9, 12, 13}) specials = specials && !rtrim(accounts[k]).empty();
  if (!specials) return refuse(11, "HABZ");

  const RawFile rep_file = raw("ARSALREP", 64);
  std::vector<std::string> reps;
  // The limit of 100 applies to the representatives kept, not to the records read, so deleted and
  // repeated ones use up none of it.
  for (int n = 2; n <= count_of(rep_file, 2) + 1 && reps.size() < 100; ++n) {
    const std::string code = at(rep_file.rec(n), 1, 3);
    // The first record of a code wins. Keeping the codes unique also matters for the sort below,
    // which does not preserve the order of equal keys.
    if (code == "*@*" || std::any_of(reps.begin(), reps.end(), [&](const std::string& r) { return r.substr(0, 3) == code; }))
      continue;
    reps.push_back(at(rep_file.rec(n), 1, 28));
  }
  if (reps.empty()) return refuse(3, "VOSK");
  // Strings compare by byte value, so "a01" comes after "R01" and "R02".
  if (reps.size() > 1) std::sort(reps.begin(), reps.end(), [](const auto& x, const auto& y) { return x.substr(0, 3) < y.substr(0, 3); });

  // These statuses are what the sale starts with when the receivables interface is off and no cash
  // customer is read.
  std::string city = "E       ", state = "E       ";
  if (in.AR_INTERFACE_FLAG == "Y") {
    const RawFile terms = raw("ARTERM", 22), types = raw("ARTYPE", 42);
    // The tables have room for 33 terms and 100 types. The stored counts are cut to the records
    // held first, so a terms count of 9 in a file of three records gives 2.
    const int term_count = std::min(count_of(terms, 2), 33), type_count = std::min(count_of(types, 2), 100);
    if (term_count == 0) return refuse(4, "VOSK");
    if (type_count == 0) return refuse(5, "VOSK");
    // Each line is its number in two characters and then the first 12 characters of the record.
    // The first term therefore becomes "1 Net 30 days" with one blank at the end.
    auto numbered = [](int i, const std::string& r) { return padded(std::to_string(i), 2) + at(r, 1, 12); };
    for (int i = 1; i <= term_count; ++i) {
      v["TERMS_TABLE(" + std::to_string(i) + ")"] = numbered(i, terms.rec(i + 1));
      v["TERMS_VALUE_1(" + std::to_string(i) + ")"] = std::to_string(i16_at(terms.rec(i + 1), 19));
      v["TERMS_VALUE_2(" + std::to_string(i) + ")"] = std::to_string(i16_at(terms.rec(i + 1), 21));
    }
    for (int i = 1; i <= type_count; ++i) v["TYPE_TABLE(" + std::to_string(i) + ")"] = numbered(i, types.rec(i + 1));
    v["TERMS_COUNT"] = std::to_string(term_count);
    v["TYPE_COUNT"] = std::to_string(type_count);
    const RawFile index = raw("ARINDEX", 8), customers = raw("ARCUSTS", 350);
    v["STORE_GST_NUMBER"] = customers.has(1) ? at(customers.rec(1), 15, 10) : "          ";
    const int16_t pointer = search_both(index, "CASH  ", 7);
    if (!index.empty()) v["AR_INDEX_COUNT"] = std::to_string(run_counts(index).b);
    // The pointer alone is not enough. The customer record must be held whole and must itself
    // begin with "CASH  ", so an index that leads to another customer, past the file or into a
    // record cut short is refused like a missing entry.
    if (pointer == 0 || !customers.has(pointer) || at(customers.rec(pointer), 1, 6) != "CASH  ") return refuse(12, "GIRT");
    v["CUSTOMER_RECORD"] = v["CASH_CUSTOMER_RECORD"] = std::to_string(pointer);
    state = at(customers.rec(pointer), 209, 8);
    city = at(customers.rec(pointer), 217, 8);
    // Only an "I" standing alone is spelled out. A status such as "I-2" goes on as the 8
    // characters stored.
    if (rtrim(city) == "I") city = "Included";
  } else {
    v["CASH_CUSTOMER_RECORD"] = "0";
  }

  // With shared inventory the location is the third and fourth character of the options, so "  07"
  // leads to INDEX07. Options too short are padded first, which gives a blank location whose index
  // no store here has, and so a refusal.
  const std::string location =
      in.SHARED_INVENTORY_FLAG == "Y" ? padded(in.INVENTORY_OPTIONS, 4).substr(2, 2) : division_code;
  if (search_both(raw("INDEX" + location, 16), "NON         ", 15) == 0) return refuse(13, "KIVE");

  // The profit centre: the division's entries, one needs no question, a
  // level-1 clerk takes the menu's when the division has it.
  std::vector<std::string> centres;
  // Entries count from 1. Element 0 of the division table is not looked at, and a count above 34
  // is cut to the list's size.
  for (int i = 1; i <= std::min<int>(in.DIVISION_COUNT, 34); ++i)
    if (padded(in.DIVISION_TABLE[static_cast<size_t>(i)], 73).substr(0, 2) == padded(division_code, 2))
      centres.push_back(padded(in.DIVISION_TABLE[static_cast<size_t>(i)], 73).substr(39, 2));
  const std::string menu_centre = padded(in.PROFIT_CENTER_CODE, 2);
  const bool has_menu_centre = std::find(centres.begin(), centres.end(), menu_centre) != centres.end();
  std::string centre = menu_centre;
  // A single centre replaces the menu's without a question. With none or several the question is
  // put, unless a level-1 clerk already stands on a centre of this division.
  if (centres.size() == 1) centre = centres[0];
  else e.asked = !(in.USER_LEVEL == "1" && has_menu_centre);
  float rate_a = 0, rate_b = 0;
  std::string flag;
  for (int i = 1; i <= std::min<int>(in.DIVISION_COUNT, 34); ++i) {
    const std::string d = padded(in.DIVISION_TABLE[static_cast<size_t>(i)], 73);
    // Division and centre must both match, and the first entry that does is used. For division 01
    // with centre AA that is entry 3, with rates 7.5 and 8.25, not entry 1. Without a match the
    // rates stay 0 and the flag stays empty.
    if (d.substr(0, 2) != padded(division_code, 2) || d.substr(39, 2) != centre) continue;
    std::memcpy(&rate_a, d.data() + 31, 4);
    std::memcpy(&rate_b, d.data() + 35, 4);
    flag = d.substr(70, 1);
    break;
  }

  e.target = "LURF0702";
  v["CALLER_NAME"] = "WINQ0702";
  v["DIVISION_CODE"] = division_code;
  std::string division_name = in.DIVISION_NAME;
  // The table is searched only when the settings changed the division. Otherwise the name handed
  // in by the menu is kept, even if the table spells it differently.
  for (int i = 1; i <= std::min<int>(in.DIVISION_COUNT, 34) && division_code != in.DIVISION_CODE; ++i) {
    const std::string d = padded(in.DIVISION_TABLE[static_cast<size_t>(i)], 73);
    if (d.substr(0, 2) == division_code) {
      division_name = rtrim(d.substr(2, 29));
      break;
    }
  }
  v["DIVISION_NAME"] = division_name;
  for (size_t i = 0; i < reps.size(); ++i) v["REP_TABLE(" + std::to_string(i + 1) + ")"] = reps[i];
  v["REP_COUNT"] = std::to_string(reps.size());
  // One representative needs no choice and goes on as the whole 28-character entry. With more, the
  // default is ten blanks.
  v["DEFAULT_REP"] = reps.size() == 1 ? reps[0] : std::string(10, ' ');
  for (size_t i = 0; i < cards.size(); ++i) v["CARD_TABLE(" + std::to_string(i + 1) + ")"] = cards[i];
  v["CARD_COUNT"] = std::to_string(cards.size());
  std::vector<std::string> tenders;
  // The labels give the order of the list. Each CC place takes the card of that rank and drops out
  // when there is none, so the complete store gets Cash, Check, VISA, MasterCard, Gift
  // Certificate, Credit Note and Coupon, a count of 7.
  for (const char* label : {"Cash", "Check", "CC1", "CC2", "CC3", "CC4", "CC5", "Gift Certificate", "Credit Note", "Coupon"}) {
    const std::string l = label;
    if (l.starts_with("CC")) {
      const size_t k = static_cast<size_t>(l[2] - '1');
      if (k < card_names.size()) tenders.push_back(card_names[k]);
    } else {
      tenders.push_back(l);
    }
  }
  for (size_t i = 0; i < tenders.size(); ++i) v["TENDER_TABLE(" + std::to_string(i + 1) + ")"] = tenders[i];
  v["TENDER_COUNT"] = std::to_string(tenders.size());
  v["CARD_AUTH"] = card_auth;
  v["DRAWER_SETUP"] = drawer;
  v["CITY_TAX_STATUS"] = city;
  v["STATE_TAX_STATUS"] = state;
  v["PARAM_AMOUNT"] = number(amount);
  v["GL.POST$"] = gl_post;
  // Linked posting can be off only with batch posting. The settings "NN" hand on "N", while "YN"
  // hands on "Y".
  v["POST_LINKED"] = gl_post == "Y" ? "Y" : post_linked;
  v["SALE_PROFIT_CENTER"] = centre;
  v["SALE_TAX_RATE_A"] = number(rate_a);
  v["SALE_TAX_RATE_B"] = number(rate_b);
  v["SALE_CENTER_FLAG"] = flag;
  v["MULTISTORE_MODE"] = std::to_string(multistore);
  v["POLE_SETUP"] = pole;
  v["POLE_PORT_NO"] = std::to_string(pole_port);
  // 1 means only the receipt is laid out, 2 only the invoice and 3 both.
  v["FORM_MODE"] = invoice_cpi == 0 ? "1" : receipt_cpi == 0 ? "2" : "3";
  v["BANK_ACCOUNTS"] = bank_accounts;
  return e;
}

// What the sales program received, under the model's names: every name the
// model gives is looked up here.
std::string handed_value(const SharedBlock& b, const std::string& name) {
  const size_t open = name.find('(');
  if (open != std::string::npos) {
    const std::string table = name.substr(0, open);
    // The number is read from behind the bracket, and stoi stops at the closing one. It is used as
    // the index unchanged, since the model counts table entries from 1 as the block does.
    const size_t i = static_cast<size_t>(std::stoi(name.substr(open + 1)));
    if (table == "REP_TABLE") return b.REP_TABLE[i];
    if (table == "TERMS_TABLE") return b.TERMS_TABLE[i];
    if (table == "TERMS_VALUE_1") return std::to_string(b.TERMS_VALUE_1[i]);
    if (table == "TERMS_VALUE_2") return std::to_string(b.TERMS_VALUE_2[i]);
    if (table == "TYPE_TABLE") return b.TYPE_TABLE[i];
    if (table == "CARD_TABLE") return b.CARD_TABLE[i];
    if (table == "TENDER_TABLE") return b.TENDER_TABLE[i];
  }
  // The entries are functions, so only the value asked for is read from the block. Each refers to
  // the block passed in and must not outlive this call.
  const std::map<std::string, std::function<std::string()>> scalars = {
      {"CALLER_NAME", [&] { return b.CALLER_NAME; }},
      {"DIVISION_CODE", [&] { return b.DIVISION_CODE; }},
      {"DIVISION_NAME", [&] { return b.DIVISION_NAME; }},
      {"REP_COUNT", [&] { return std::to_string(b.REP_COUNT); }},
      {"DEFAULT_REP", [&] { return b.DEFAULT_REP; }},
      {"TERMS_COUNT", [&] { return std::to_string(b.TERMS_COUNT); }},
      {"TYPE_COUNT", [&] { return std::to_string(b.TYPE_COUNT); }},
      {"CARD_COUNT", [&] { return std::to_string(b.CARD_COUNT); }},
      {"TENDER_COUNT", [&] { return std::to_string(b.TENDER_COUNT); }},
      {"CUSTOMER_RECORD", [&] { return std::to_string(b.CUSTOMER_RECORD); }},
      {"CASH_CUSTOMER_RECORD", [&] { return std::to_string(b.CASH_CUSTOMER_RECORD); }},
      {"STORE_GST_NUMBER", [&] { return b.STORE_GST_NUMBER; }},
      {"AR_INDEX_COUNT", [&] { return std::to_string(b.AR_INDEX_COUNT); }},
      {"CARD_AUTH", [&] { return b.CARD_AUTH; }},
      {"DRAWER_SETUP", [&] { return b.DRAWER_SETUP; }},
      {"CITY_TAX_STATUS", [&] { return b.CITY_TAX_STATUS; }},
      {"STATE_TAX_STATUS", [&] { return b.STATE_TAX_STATUS; }},
      {"PARAM_AMOUNT", [&] { return number(b.PARAM_AMOUNT); }},
      {"GL.POST$", [&] { return b.GL_POST; }},
      {"POST_LINKED", [&] { return b.POST_LINKED; }},
      {"SALE_PROFIT_CENTER", [&] { return b.SALE_PROFIT_CENTER; }},
      {"SALE_TAX_RATE_A", [&] { return number(b.SALE_TAX_RATE_A); }},
      {"SALE_TAX_RATE_B", [&] { return number(b.SALE_TAX_RATE_B); }},
      {"SALE_CENTER_FLAG", [&] { return b.SALE_CENTER_FLAG; }},
      {"MULTISTORE_MODE", [&] { return std::to_string(b.MULTISTORE_MODE); }},
      {"POLE_SETUP", [&] { return b.POLE_SETUP; }},
      {"POLE_PORT_NO", [&] { return std::to_string(b.POLE_PORT_NO); }},
      {"FORM_MODE", [&] { return std::to_string(b.FORM_MODE); }},
      {"BANK_ACCOUNTS", [&] { return b.BANK_ACCOUNTS; }},
  };
  const auto it = scalars.find(name);
  // An unknown name gives a text no real value should equal. A name added to the model but
  // forgotten here then fails the comparison and shows up in its message.
  return it == scalars.end() ? "<no such variable " + name + ">" : it->second();
}

// ---------------------------------------------------------------------------

class WinqOutsideModel : public ::testing::Test {
 protected:
  WinqOutsideModel() {
    tm.keys.set_poll_limit(100000);
    test::install_winq_programs(tm);
    menu_block = test::menu_handed_block();
    // The interface is on so that the terms, types and cash customer checks apply by default.
    // Together with user level 9 and two centres in division 01, it takes the complete store
    // through every check and on to the question.
    menu_block.AR_INTERFACE_FLAG = "Y";
    menu_block.USER_LEVEL = "9";
    menu_block.DIVISION_CODE = "01";
    menu_block.PROFIT_CENTER_CODE = "AA";
    menu_block.DIVISION_COUNT = 4;
    // Division 01 has its other centre in the first entry and the menu's centre in the third. Code
    // that took the first entry of the division would hand on 7 and 8 instead of 7.5 and 8.25.
    menu_block.DIVISION_TABLE[1] = division("01", "Main Street Store", 7.0f, 8.0f, "BB", "Rental desk", 'Y');
    menu_block.DIVISION_TABLE[2] = division("02", "Harbour Store", 6.0f, 5.0f, "  ", "");
    menu_block.DIVISION_TABLE[3] = division("01", "Main Street Store", 7.5f, 8.25f, "AA", "Front counter");
    menu_block.DIVISION_TABLE[4] = division("07", "Hill Store", 4.0f, 3.0f, "AA", "Counter");
  }

  // Lays the files out in the data directory, every earlier one gone.
  void lay_out(const Files& files) {
    // Files still open from the run before are closed first, so that they can be removed and
    // written anew.
    tm.files.close_all();
    // Every file name a case lays out must be in this list. One left out would stay in the
    // directory and be found by the cases after it.
    for (const char* name : {"PSCC", "GLSPACCT", "SYSPARAM", "ARSALREP", "ARTERM", "ARTYPE", "ARINDEX", "ARCUSTS",
                             "INDEX01", "INDEX02", "INDEX07"}) {
      const std::string host = std::string(name) + ".RND";
      if (!tm.files.find(host).empty()) tm.files.kill(host);
    }
    for (const auto& [name, bytes] : files) tm.folder.write(name, bytes);
  }

  dos::Ending run(const SharedBlock& start, const std::string& keys) {
    tm.keys.type(keys);
    // The program changes the block it is given, so it works on a copy. The caller's block stays
    // as it was for the comparisons after the run.
    SharedBlock block = start;
    Winq winq(tm.machine, block);
    try {
      return dos::run_in_process([&] { winq.run(); });
    } catch (const dos::ScriptExhausted& e) {
      // When the script runs out of keys the program was waiting for input the test did not
      // expect. This becomes a failure with the screen as it stood, and the empty ending returned
      // then fails the caller's own check of the target or kind.
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }

  test::TestMachine tm;
  SharedBlock menu_block;
};

// The function changes a fresh complete store and a copy of the menu's block, so a case states
// only how it differs from them and does not depend on the cases before it.
struct Case {
  const char* what;
  std::function<void(Files&, SharedBlock&)> make;
};

void set_settings(Files& f, int pos, const std::string& piece) { put_bytes(file(f, "PSCC"), 80, 1, pos, piece); }

// Every store of the table through the model: the one message and program
// of the first gap, or, once every check passes, the sale settings the sales
// program receives, variable by variable.
TEST_F(WinqOutsideModel, WhatEachStoreShowsStartsAndHandsOn) {
  const Case cases[] = {
      {"the complete store", [](Files&, SharedBlock&) {}},
      // The tender file: its length, its cash bank account, its cards.
      {"a tender file of 1,200 bytes", [](Files& f, SharedBlock&) { file(f, "PSCC").resize(1200); }},
      {"a tender file of 1,280 bytes", [](Files& f, SharedBlock&) { file(f, "PSCC").resize(1280); }},
      {"a tender file a byte short", [](Files& f, SharedBlock&) { file(f, "PSCC").resize(1599); }},
      {"a tender file a byte long", [](Files& f, SharedBlock&) { file(f, "PSCC").push_back(' '); }},
      {"a tender file of the settings only", [](Files& f, SharedBlock&) { file(f, "PSCC").resize(80); }},
      {"a tender file of 40 bytes", [](Files& f, SharedBlock&) { file(f, "PSCC").resize(40); }},
      {"an empty tender file", [](Files& f, SharedBlock&) { file(f, "PSCC").clear(); }},
      {"no tender file", [](Files& f, SharedBlock&) { f.erase("PSCC.RND"); }},
      {"a blank cash bank account",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "PSCC"), 80, 15, 50, "      "); }},
      {"a 1,200-byte file with a blank cash bank account",
       [](Files& f, SharedBlock&) {
         // Both conditions of the first check fail or pass on their own: the length of 1200 is
         // right, so only the blank account can cause the refusal.
         put_bytes(file(f, "PSCC"), 80, 15, 50, "      ");
         file(f, "PSCC").resize(1200);
       }},
      {"cards in records 9, 16 and 20, one merchant with one leading blank, one with two",
       [](Files& f, SharedBlock&) {
         std::string& p = file(f, "PSCC");
         // " 77" is a card because its second character is not blank, while "  88" below is not.
         // With records 2, 5, 9, 16 and 20 this makes exactly five cards.
         put_record(p, 80, 9, card_record(" 77", "110300", "Telecredit"));
         put_record(p, 80, 12, card_record("  88", "110400", "World Check"));
         put_record(p, 80, 16, card_record("990011", "110500", "Store card with a long name"));
         put_record(p, 80, 20, card_record("X", "110600", "Last"));
         // Positions 71 to 80 are the end of the name field, which starts at 57. The name becomes
         // "Last", ten blanks and "tail bytes", showing that the field is read to the last byte of
         // the record.
         put_bytes(p, 80, 20, 71, "tail bytes");
       }},
      {"six cards: the first five kept",
       [](Files& f, SharedBlock&) {
         // With the cards already in records 2 and 5 this fills records 2 to 7. The one in record
         // 7 is the sixth and must be left out of both the card table and the tender list.
         for (int n : {3, 4, 6, 7}) put_record(file(f, "PSCC"), 80, n, card_record("M" + std::to_string(n), "1", "Card " + std::to_string(n)));
       }},
      {"a tender file of 1,200 bytes and a card in record 14",
       [](Files& f, SharedBlock&) {
         put_record(file(f, "PSCC"), 80, 14, card_record("NCRC1", "110700", "NCRC"));
         file(f, "PSCC").resize(1200);
       }},
      // The settings record.
      {"batch posting, linked posting off, card authorization",
       [](Files& f, SharedBlock&) { set_settings(f, 1, "NN"); set_settings(f, 13, "Y"); }},
      {"real-time posting with linked posting off", [](Files& f, SharedBlock&) { set_settings(f, 1, "YN"); }},
      {"a real-time byte that is neither Y nor N", [](Files& f, SharedBlock&) { set_settings(f, 1, "xN"); }},
      {"the drawer on COM3 at speed 0", [](Files& f, SharedBlock&) {
         set_settings(f, 5, "Y" + le16(3) + le16(27) + le16(2));
         // Speed 0 is below the range, so the bytes of 9600 must appear in the drawer text.
         set_settings(f, 14, le16(0));
         set_settings(f, 19, le16(112));
         set_settings(f, 23, le16(7));
         set_settings(f, 27, "N");
       }},
      {"the drawer on LPT2 at speed 20000, cash-only byte blank", [](Files& f, SharedBlock&) {
         set_settings(f, 5, "Y" + le16(6) + le16(255) + le16(999));
         // 20000 is the highest speed kept as stored.
         set_settings(f, 14, le16(20000));
         set_settings(f, 27, " ");
       }},
      {"the drawer on Willow 2 at speed 20001", [](Files& f, SharedBlock&) {
         set_settings(f, 5, "Y" + le16(10));
         set_settings(f, 14, le16(20001));
       }},
      {"the drawer on port 9", [](Files& f, SharedBlock&) { set_settings(f, 5, "Y" + le16(9)); }},
      {"the drawer on port 12", [](Files& f, SharedBlock&) { set_settings(f, 5, "Y" + le16(12) + le16(1) + le16(1)); }},
      {"a drawer set up but inactive", [](Files& f, SharedBlock&) { set_settings(f, 5, "N" + le16(3) + le16(27)); }},
      {"pole model 2 on port 6, width 16", [](Files& f, SharedBlock&) { set_settings(f, 16, "2 6"); set_settings(f, 25, "16"); }},
      {"pole width 25", [](Files& f, SharedBlock&) { set_settings(f, 16, "3 2"); set_settings(f, 25, "25"); }},
      {"a pole port of -1", [](Files& f, SharedBlock&) { set_settings(f, 16, "1-1"); }},
      {"a pole port of 12", [](Files& f, SharedBlock&) { set_settings(f, 16, "112"); }},
      {"pole width blank", [](Files& f, SharedBlock&) { set_settings(f, 16, "1 1"); set_settings(f, 25, "  "); }},
      {"the head office", [](Files& f, SharedBlock&) { set_settings(f, 3, "YY"); set_settings(f, 21, "02"); }},
      {"a remote store of division 02",
       [](Files& f, SharedBlock&) {
         set_settings(f, 3, "YN");
         set_settings(f, 21, "02");
         // Division 02 gets the index and division 01 loses it, so the run passes only when the
         // index is chosen by the division from the settings. The division has a single, blank
         // profit centre, so no question is put.
         file(f, "INDEX02") = file(f, "INDEX01");
         f.erase("INDEX01.RND");
       }},
      {"a remote store of division 02 without a product index of its own",
       [](Files& f, SharedBlock&) { set_settings(f, 3, "YN"); set_settings(f, 21, "02"); }},
      {"a remote store whose division names no file",
       [](Files& f, SharedBlock&) { set_settings(f, 3, "YN"); set_settings(f, 21, "/."); }},
      {"a settings record of bytes 0xff", [](Files& f, SharedBlock&) { set_settings(f, 1, std::string(80, '\xff')); }},
      {"a Canadian bank account and change in U.S. dollars",
       [](Files& f, SharedBlock&) { set_settings(f, 29, "Y102000"); }},
      // The forms.
      {"only the invoice laid out", [](Files& f, SharedBlock&) { put_bytes(file(f, "SYSPARAM"), 73, 132, 33, le16(0)); }},
      {"only the receipt laid out", [](Files& f, SharedBlock&) { put_bytes(file(f, "SYSPARAM"), 73, 152, 33, le16(0)); }},
      {"neither form laid out",
       [](Files& f, SharedBlock&) {
         put_bytes(file(f, "SYSPARAM"), 73, 132, 33, le16(0));
         put_bytes(file(f, "SYSPARAM"), 73, 152, 33, le16(0));
       }},
      {"a parameter file cut before the layouts", [](Files& f, SharedBlock&) { file(f, "SYSPARAM").resize(73 * 131); }},
      {"a parameter file cut inside the invoice's options",
       [](Files& f, SharedBlock&) { file(f, "SYSPARAM").resize(73 * 157 + 45); }},
      {"an invoice amount of -12.345", [](Files& f, SharedBlock&) { put_bytes(file(f, "SYSPARAM"), 73, 158, 42, le_double(-12.345)); }},
      // The special accounts.
      {"no distribution rule", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 1, 1, le16(0)); }},
      {"a distribution count of -1", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 1, 1, le16(-1)); }},
      {"special account 12 not marked", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 13, 1, "#"); }},
      {"special account 6 blank", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 7, 2, "      "); }},
      {"special account 10 blank (not needed)", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 11, 1, " "); }},
      {"special account 9 with leading blanks", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 10, 2, "  9000"); }},
      {"account 13 from record 18 only",
       [](Files& f, SharedBlock&) {
         // Account 13 normally comes from record 14. With the mark there blanked, the store can
         // pass only if record 18 is read.
         put_bytes(file(f, "GLSPACCT"), 17, 14, 1, " ");
         put_bytes(file(f, "GLSPACCT"), 17, 18, 1, "@230000");
       }},
      {"record 18 marked with a blank account", [](Files& f, SharedBlock&) { put_bytes(file(f, "GLSPACCT"), 17, 18, 1, "@"); }},
      {"record 18 with an account but not marked",
       [](Files& f, SharedBlock&) {
         put_bytes(file(f, "GLSPACCT"), 17, 14, 1, " ");
         put_bytes(file(f, "GLSPACCT"), 17, 18, 1, " 230000");
       }},
      {"a special-accounts file cut after record 10", [](Files& f, SharedBlock&) { file(f, "GLSPACCT").resize(170); }},
      {"an empty special-accounts file", [](Files& f, SharedBlock&) { file(f, "GLSPACCT").clear(); }},
      {"a special-accounts file of record 18 alone, marked",
       [](Files& f, SharedBlock&) {
         // Record 1 is blank here, and two blanks read as a count of 0x2020, or 8224, so the
         // distribution passes. The refusal comes from the other required accounts, which are
         // missing.
         std::string g(17 * 17, ' ');
         put_record(g, 17, 18, "@230000");
         file(f, "GLSPACCT") = g;
       }},
      // The representatives.
      {"only deleted representatives",
       [](Files& f, SharedBlock&) {
         // Record 3 is deleted in the complete store already, so no live representative remains.
         for (int n : {2, 4, 5}) put_bytes(file(f, "ARSALREP"), 64, n, 1, "*@*");
       }},
      {"a representative count of 0", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARSALREP"), 64, 1, 1, le16(0)); }},
      {"one representative", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARSALREP"), 64, 1, 1, le16(1)); }},
      {"a count past the file's end", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARSALREP"), 64, 1, 1, le16(30000)); }},
      {"a count of -3", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARSALREP"), 64, 1, 1, le16(-3)); }},
      {"a representatives file cut inside its last record",
       [](Files& f, SharedBlock&) { file(f, "ARSALREP").resize(64 * 4 + 10); }},
      {"no representatives file", [](Files& f, SharedBlock&) { f.erase("ARSALREP.RND"); }},
      {"a lower-case code sorts after the capitals",
       [](Files& f, SharedBlock&) {
         put_bytes(file(f, "ARSALREP"), 64, 1, 1, le16(5));
         put_record(file(f, "ARSALREP"), 64, 6, RawRecord(64).put(1, "a01Al Lowe").bytes());
       }},
      // Terms, types and the cash customer.
      {"no terms", [](Files& f, SharedBlock&) { f.erase("ARTERM.RND"); }},
      {"no terms in a French installation",
       [](Files& f, SharedBlock& b) {
         f.erase("ARTERM.RND");
         // The country code changes only the language of the prompt after the message; the message
         // and the program started stay the same.
         b.COUNTRY_CODE = "F";
       }},
      {"a terms count of -1", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARTERM"), 22, 1, 1, le16(-1)); }},
      {"no types", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARTYPE"), 42, 1, 1, le16(0)); }},
      {"a types file of the count only", [](Files& f, SharedBlock&) { file(f, "ARTYPE").resize(42); }},
      {"a terms count past the file's end", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARTERM"), 22, 1, 1, le16(9)); }},
      {"the receivables interface off, no terms, types or customers",
       [](Files& f, SharedBlock& b) {
         b.AR_INTERFACE_FLAG = "N";
         for (const char* name : {"ARTERM.RND", "ARTYPE.RND", "ARINDEX.RND", "ARCUSTS.RND"}) f.erase(name);
       }},
      {"the cash customer in run A",
       [](Files& f, SharedBlock&) {
         std::string& x = file(f, "ARINDEX");
         put_record(x, 8, 1, le16(1) + le16(1));
         put_record(x, 8, 3, std::string(8, '\0'));
         // Record 202 is the first of run A. The file grows to it with zero records, and the old
         // entry in run B is cleared so that only run A can give the answer.
         put_record(x, 8, 202, "CASH  " + le16(3));
       }},
      {"the cash customer deleted in run A, live in run B",
       [](Files& f, SharedBlock&) {
         std::string& x = file(f, "ARINDEX");
         put_record(x, 8, 1, le16(2) + le16(1));
         // The pointer 0 makes the entry in run A dead, so the search has to go on to the live one
         // in record 3 of run B.
         put_record(x, 8, 202, "CASH  " + le16(0));
       }},
      {"the cash customer deleted",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "ARINDEX"), 8, 3, 7, le16(-1)); }},
      {"the index leads to another customer",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "ARINDEX"), 8, 3, 7, le16(2)); }},
      {"the index leads past the customer file",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "ARINDEX"), 8, 3, 7, le16(40)); }},
      {"an empty customer index", [](Files& f, SharedBlock&) { file(f, "ARINDEX").clear(); }},
      {"a customer index whose counts run past its end",
       [](Files& f, SharedBlock&) { put_record(file(f, "ARINDEX"), 8, 1, le16(300) + le16(500)); }},
      {"a customer file cut inside the cash customer", [](Files& f, SharedBlock&) { file(f, "ARCUSTS").resize(350 * 2 + 300); }},
      {"a customer file of a header cut short", [](Files& f, SharedBlock&) { file(f, "ARCUSTS").resize(20); }},
      {"a cash customer of city status E and state status X",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "ARCUSTS"), 350, 3, 209, "X       E       "); }},
      {"a cash customer of city status I with more after it",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "ARCUSTS"), 350, 3, 209, "I       I-2     "); }},
      {"a customer file without its header's GST number", [](Files& f, SharedBlock&) { put_bytes(file(f, "ARCUSTS"), 350, 1, 15, std::string(10, '\0')); }},
      // The non-stock product.
      {"NON in run A only",
       [](Files& f, SharedBlock&) {
         std::string& x = file(f, "INDEX01");
         put_record(x, 16, 1, le16(1) + le16(1));
         put_record(x, 16, 2, "WIDGET      " + std::string(2, '\0') + le16(1));
         put_record(x, 16, 202, "NON         " + std::string(2, '\0') + le16(4));
       }},
      {"a product index shorter than its header", [](Files& f, SharedBlock&) { file(f, "INDEX01").resize(3); }},
      {"a product index whose run B count runs past its end",
       [](Files& f, SharedBlock&) { put_bytes(file(f, "INDEX01"), 16, 1, 1, le16(32767)); }},
      {"NON deleted in run A, live in run B",
       [](Files& f, SharedBlock&) {
         std::string& x = file(f, "INDEX01");
         put_record(x, 16, 1, le16(2) + le16(2));
         put_record(x, 16, 202, "AAA         " + std::string(2, '\0') + le16(5));
         // The dead entry is the second of run A, behind another product. The live "NON" is still
         // in record 2, so the store passes.
         put_record(x, 16, 203, "NON         " + std::string(2, '\0') + le16(0));
       }},
      {"NON twice in run B, the first deleted",
       [](Files& f, SharedBlock&) {
         std::string& x = file(f, "INDEX01");
         put_record(x, 16, 1, le16(3) + le16(0));
         put_record(x, 16, 2, "NON         " + std::string(2, '\0') + le16(-4));
         put_record(x, 16, 3, "NON         " + std::string(2, '\0') + le16(6));
         put_record(x, 16, 4, "WIDGET      " + std::string(2, '\0') + le16(1));
       }},
      {"NON with a pointer of 0", [](Files& f, SharedBlock&) { put_bytes(file(f, "INDEX01"), 16, 2, 15, le16(0)); }},
      {"NON in another division's index only",
       [](Files& f, SharedBlock&) {
         file(f, "INDEX07") = file(f, "INDEX01");
         // The name is changed by one letter in the division's own index, while the copy in
         // INDEX07 stays right. A search in the wrong location's file would let the store through.
         put_bytes(file(f, "INDEX01"), 16, 2, 1, "NOM");
       }},
      {"NON + 8 blanks and a letter", [](Files& f, SharedBlock&) { put_bytes(file(f, "INDEX01"), 16, 2, 12, "X"); }},
      {"the shared inventory of location 07",
       [](Files& f, SharedBlock& b) {
         b.SHARED_INVENTORY_FLAG = "Y";
         b.INVENTORY_OPTIONS = "  07         N";
         file(f, "INDEX07") = file(f, "INDEX01");
         f.erase("INDEX01.RND");
       }},
      {"the shared inventory with options too short to name a location",
       [](Files&, SharedBlock& b) {
         b.SHARED_INVENTORY_FLAG = "Y";
         b.INVENTORY_OPTIONS = "";
       }},
      // The profit centre.
      {"a level-1 clerk on the menu's profit centre", [](Files&, SharedBlock& b) { b.USER_LEVEL = "1"; }},
      {"a level-1 clerk on the other profit centre", [](Files&, SharedBlock& b) {
         b.USER_LEVEL = "1";
         // BB is also a centre of division 01, so a level-1 clerk gets no question, and the rates
         // 7 and 8 and the flag "Y" of entry 1 are handed on.
         b.PROFIT_CENTER_CODE = "BB";
       }},
      {"a division of one profit centre", [](Files& f, SharedBlock& b) {
         b.DIVISION_CODE = "07";
         file(f, "INDEX07") = file(f, "INDEX01");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Files files = complete_store();
    SharedBlock start = menu_block;
    c.make(files, start);
    // The model works from the same files and block as the run, and before it, so nothing the
    // program does can influence what is expected.
    const Expected e = model(files, start);
    lay_out(files);
    std::string first_row_24;
    bool cursor_at_key = false;
    int message_attribute = -1;
    // The hook holds references to the variables of this pass, so it has to be set again in each
    // pass before the run. It keeps the row of the first key read only, since the program goes on
    // to change the screen after the key.
    tm.keys.on_read([&] {
      if (!first_row_24.empty()) return;
      first_row_24 = tm.row_text(24);
      cursor_at_key = tm.screen.cursor_visible();
      const size_t first = first_row_24.find_first_not_of(' ');
      if (first != std::string::npos) message_attribute = tm.screen.attribute_at(24, static_cast<int>(first) + 1) & 0x7f;
    });
    // The script holds just the one key the model expects: a space for a refusal, Enter for the
    // question, nothing otherwise. The check that no keys are left then catches a prompt that
    // failed to appear.
    const dos::Ending ending = run(start, e.message != 0 ? " " : e.asked ? "{ENTER}" : "");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
    EXPECT_EQ(ending.hand_over.target, e.target);
    EXPECT_EQ(tm.keys.keys_left(), 0u);
    const SharedBlock b = from_bytes(ending.hand_over.block, BlockForm::kLong);
    EXPECT_EQ(b.CALLER_NAME, "WINQ0702");
    // The front end only reads: every file as it was laid out.
    for (const auto& [name, bytes] : files) EXPECT_EQ(tm.folder.read(name) == bytes, true) << name << " changed";
    if (e.message != 0) {
      // Row 24 as the press-space message leaves it while it waits: the
      // message and the prompt, centred on 52 columns.
      const std::string text = kMessages[e.message];
      const int twice = 54 - static_cast<int>(text.size());  // twice its column, (52 - N) / 2 + 1
      // The column is half of twice, with a half rounded to the even number. Message 1 has 46
      // characters: 54 - 46 = 8, column 4. Message 12 has 25: 14.5 goes to 14. Message 11 has 43:
      // 5.5 goes to 6.
      const int column = twice % 2 == 0 || (twice / 2) % 2 == 0 ? twice / 2 : twice / 2 + 1;
      const std::string prompt = start.COUNTRY_CODE == "F" ? " <Espace> pour continuer." : " Press <space> to continue.";
      EXPECT_EQ(rtrim(first_row_24), std::string(static_cast<size_t>(column - 1), ' ') + text + prompt);
      EXPECT_TRUE(cursor_at_key);
      EXPECT_EQ(message_attribute, (menu_block.COLOUR_BACKGROUND << 4) | menu_block.COLOUR_MESSAGE);
      continue;
    }
    // This runs only when the store passed. If no key was read the row is still empty, which must
    // agree with a model that expects no question.
    EXPECT_EQ(first_row_24.find("Which profit center") != std::string::npos, e.asked) << first_row_24;
    for (const auto& [name, value] : e.values)
      EXPECT_EQ(test::printed_text(handed_value(b, name)), test::printed_text(value)) << name;
  }
}

// The sale screen the sales program starts on, cell by cell: the heading
// box on rows 1-4 with its six labels and the column lines after each but
// the last, the item grid on rows 6-18 filling the 80 columns, the totals
// box on rows 19-23, rows 5 and 24 blank; frames in the frame colour,
// labels and column titles in the highlight colours.
TEST_F(WinqOutsideModel, TheSaleScreenTheSalesProgramStartsOn) {
  lay_out(complete_store());
  const SharedBlock& b = menu_block;
  const dos::Ending ending = run(b, "{ENTER}");
  ASSERT_EQ(ending.hand_over.target, "LURF0702") << ending.failure;

  const auto ch = [](const std::string& frame_char) { return frame_char.at(0); };
  std::vector<std::string> rows(25, std::string(80, ' '));
  // The kinds run beside the rows, cell for cell. A cell marked "." has its character compared but
  // not its colour.
  std::vector<std::string> kinds(25, std::string(80, '.'));  // f frame, h highlight, . not held
  auto put = [&](int row, int column, const std::string& text, char kind) {
    rows[static_cast<size_t>(row)].replace(static_cast<size_t>(column - 1), text.size(), text);
    kinds[static_cast<size_t>(row)].replace(static_cast<size_t>(column - 1), text.size(), std::string(text.size(), kind));
  };
  // The box takes inner + 2 rows: box(1, 2) covers rows 1 to 4 and box(19, 3) rows 19 to 23.
  auto box = [&](int top, int inner) {
    put(top, 1, ch(b.FRAME_CHAR_01) + std::string(78, ch(b.FRAME_CHAR_10)) + ch(b.FRAME_CHAR_02), 'f');
    for (int r = top + 1; r <= top + inner; ++r) {
      put(r, 1, std::string(1, ch(b.FRAME_CHAR_09)), 'f');
      put(r, 80, std::string(1, ch(b.FRAME_CHAR_09)), 'f');
    }
    put(top + inner + 1, 1, ch(b.FRAME_CHAR_03) + std::string(78, ch(b.FRAME_CHAR_10)) + ch(b.FRAME_CHAR_04), 'f');
  };
  box(1, 2);
  const struct {
    const char* label;
    int width, column;
  } labels[] = {{"  Trans  ", 10, 2},    {"     Sales Representative      ", 31, 12}, {" City Tax", 10, 43},
                {"State Tax", 10, 53}, {"Invoice", 8, 63},                          {"  Date   ", 10, 71}};
  int x = 1;
  for (const auto& l : labels) {
    put(2, l.column, l.label, 'h');
    // x is the column of the last line drawn. The widths put lines at 11, 42, 52, 62 and 70, each
    // just before the next label. The last label would give 70 + 10 = 80, on the box's own edge,
    // so it gets none. The joints overwrite the edges, so the box must be drawn first.
    if (x + l.width >= 79) continue;
    x += l.width;
    put(1, x, std::string(1, ch(b.FRAME_CHAR_23)), 'f');
    put(2, x, std::string(1, ch(b.FRAME_CHAR_20)), 'f');
    put(3, x, std::string(1, ch(b.FRAME_CHAR_20)), 'f');
    put(4, x, std::string(1, ch(b.FRAME_CHAR_25)), 'f');
  }
  // The grid: 73 columns of width and 7 frame characters, from column 1.
  const struct {
    const char* title;
    int width;
  } columns[] = {{"Product Code", 12}, {"Product Description", 35}, {"Qty", 5}, {"Price", 7}, {"Disc", 4}, {"Amount", 10}};
  auto line = [&](int row, const std::string& left, char fill, const std::string& between, const std::string& right) {
    int c = 1;
    put(row, c++, left, 'f');
    for (size_t i = 0; i < std::size(columns); ++i) {
      // A blank fill is not put, so the inside of the cells keeps "." and its colour stays open.
      // The column still moves on by the full width, which keeps the dividers in place.
      if (fill != ' ') put(row, c, std::string(static_cast<size_t>(columns[i].width), fill), 'f');
      c += columns[i].width;
      put(row, c++, i + 1 < std::size(columns) ? between : right, 'f');
    }
  };
  line(6, b.FRAME_CHAR_01, ch(b.FRAME_CHAR_10), b.FRAME_CHAR_23, b.FRAME_CHAR_02);
  line(7, b.FRAME_CHAR_09, ' ', b.FRAME_CHAR_20, b.FRAME_CHAR_09);
  int c = 2;
  for (const auto& col : columns) {
    // The difference is twice the blanks in front of the title. "Product Description" has 19
    // characters in 35: 16 / 2 = 8 blanks. The title is padded to the full width, so the whole
    // cell must be in the highlight colours.
    const int twice = col.width - static_cast<int>(std::strlen(col.title));
    const int before = twice % 2 == 0 || (twice / 2) % 2 == 0 ? twice / 2 : twice / 2 + 1;
    put(7, c, padded(std::string(static_cast<size_t>(before), ' ') + col.title, static_cast<size_t>(col.width)), 'h');
    c += col.width + 1;
  }
  line(8, b.FRAME_CHAR_08, ch(b.FRAME_CHAR_10), b.FRAME_CHAR_27, b.FRAME_CHAR_06);
  for (int r = 9; r <= 17; ++r) line(r, b.FRAME_CHAR_09, ' ', b.FRAME_CHAR_20, b.FRAME_CHAR_09);
  line(18, b.FRAME_CHAR_03, ch(b.FRAME_CHAR_10), b.FRAME_CHAR_25, b.FRAME_CHAR_04);
  box(19, 3);

  // An attribute holds the background above bit 4 and the foreground in the low four bits. The
  // comparison masks off the top bit on the screen's side.
  const unsigned char frame = static_cast<unsigned char>((b.COLOUR_BACKGROUND << 4) | b.COLOUR_FRAME);
  const unsigned char highlight = static_cast<unsigned char>((b.COLOUR_HIGHLIGHT_BG << 4) | b.COLOUR_HIGHLIGHT_FG);
  for (int r = 1; r <= 24; ++r) {
    std::string shown;
    for (int col = 1; col <= 80; ++col) shown.push_back(static_cast<char>(tm.screen.character_at(r, col)));
    EXPECT_EQ(test::printed_text(shown), test::printed_text(rows[static_cast<size_t>(r)])) << "row " << r;
    for (int col = 1; col <= 80; ++col) {
      const char kind = kinds[static_cast<size_t>(r)][static_cast<size_t>(col - 1)];
      if (kind == '.') continue;
      EXPECT_EQ(static_cast<int>(tm.screen.attribute_at(r, col) & 0x7f), kind == 'f' ? frame : highlight)
          << "row " << r << " column " << col;
    }
  }
}

// The profit-centre question on row 24: message 8 from column 2 with the
// code field over its four blanks (columns 42-43) holding the menu's centre;
// F10 there clears the row, centres message 9 on it in the hint colour and
// starts the point-of-sale menu.
TEST_F(WinqOutsideModel, TheQuestionAndLeavingIt) {
  lay_out(complete_store());
  std::string asked;
  // Only the first read is kept, because F10 clears the question from row 24 before the run ends.
  tm.keys.on_read([&] { if (asked.empty()) asked = tm.row_text(24); });
  const dos::Ending ending = run(menu_block, "{F10}");
  ASSERT_EQ(ending.hand_over.target, "MENU0702") << ending.failure;
  EXPECT_EQ(from_bytes(ending.hand_over.block, BlockForm::kLong).CALLER_NAME, "WINQ0702");
  // The message starts in column 2, so its four blanks fall on columns 41 to 44 and the code takes
  // the middle two. That leaves one blank on each side of AA.
  EXPECT_EQ(rtrim(asked), " Which profit center are you working on: AA -");
  const std::string leaving = "Returning to point of sale menu. Please wait...";
  const int blanks = (79 - static_cast<int>(leaving.size())) / 2;  // 32 / 2, no half to round
  EXPECT_EQ(rtrim(tm.row_text(24)), std::string(static_cast<size_t>(blanks), ' ') + leaving);
  // Only the low four bits, the foreground, are compared here. The first character of the message
  // stands in column 17, after 16 blanks.
  EXPECT_EQ(tm.screen.attribute_at(24, blanks + 1) & 0x0f, menu_block.COLOUR_HINT);
}

}  // namespace
}  // namespace orv
