// An outside check of what FARN leaves in SYSPARAM's layout records: the
// standard forms and a personalisation driven on keys from FARN's menu, the
// file then read back as raw 73-byte records and held against images built
// here from the layout values by byte position (records base+130 .. +138,
// base 0 for the receipt and 20 for the invoice). Nothing of the forms code
// builds the model.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "forms/farn.h"
#include "platform/program_control.h"
#include "tests/support/golden.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::le16;
using test::le_double;

constexpr size_t kRecord = 73;

// A form's layout values as the layout records name them.
struct Layout {
  bool invoice = false;
  std::array<std::array<int, 2>, 28> heading{};  // line, column of heading fields 1-28
  std::array<int, 7> detail{};
  int first_detail_line = 0, max_detail_lines = 0, separator = 0;
  std::array<int, 5> payment{};
  int form_lines = 0, cpi = 0;
  std::string message_1, message_2;
  std::array<std::string, 4> header{};
  std::array<std::string, 4> expand{"N", "N", "N", "N"};
  std::string signature = "N";
  double amount = 0;
  int between = 0, copies = 1;
  std::string auto_print = "N", french = "N";
};

std::string pad(std::string s, size_t n) { return s.append(n - std::min(n, s.size()), ' ').substr(0, n); }

// The nine records of a layout, each 73 bytes.
std::array<std::string, 9> images(const Layout& l) {
  std::array<std::string, 9> r;
  for (int page = 0; page < 2; ++page) {
    std::string pairs;
    for (int k = 0; k < 14; ++k)
      pairs += le16(static_cast<int16_t>(l.heading[static_cast<size_t>(14 * page + k)][0])) +
               le16(static_cast<int16_t>(l.heading[static_cast<size_t>(14 * page + k)][1]));
    r[static_cast<size_t>(page)] = pad(pairs, kRecord);
  }
  std::string details;
  for (int c : l.detail) details += le16(static_cast<int16_t>(c));
  details += le16(static_cast<int16_t>(l.first_detail_line)) + le16(static_cast<int16_t>(l.max_detail_lines)) +
             le16(static_cast<int16_t>(l.separator));
  for (int c : l.payment) details += le16(static_cast<int16_t>(c));
  details += le16(static_cast<int16_t>(l.form_lines)) + le16(static_cast<int16_t>(l.cpi));
  r[2] = pad(details, kRecord);
  r[3] = pad(l.message_1, kRecord);
  r[4] = pad(l.message_2, kRecord);
  for (size_t n = 0; n < 3; ++n) r[5 + n] = pad(pad(l.header[n], 35) + l.expand[n], kRecord);
  r[8] = pad(pad(l.header[3], 35) + l.expand[3] + l.signature + le16(0) + le16(0) +
                 (l.invoice ? le_double(l.amount) : std::string(8, ' ')) + le16(static_cast<int16_t>(l.between)) +
                 le16(static_cast<int16_t>(l.copies)) + l.auto_print + l.french,
             kRecord);
  return r;
}

// The standard layout of an 80-column form.
Layout standard(bool invoice) {
  Layout l;
  l.invoice = invoice;
  const std::pair<int, std::array<int, 2>> placed[] = {{8, {10, 71}},  {10, {11, 71}}, {12, {4, 81}},
                                                      {13, {4, 71}},  {16, {10, 10}}, {17, {11, 10}},
                                                      {18, {12, 10}}, {19, {13, 10}}, {20, {14, 10}},
                                                      {21, {15, 10}}, {22, {15, 26}}, {25, {12, 71}}};
  for (const auto& [field, at] : placed) l.heading[static_cast<size_t>(field - 1)] = at;
  l.detail = {0, 14, 5, 67, 0, 76, 83};
  l.first_detail_line = 19;
  l.max_detail_lines = 10;
  l.separator = 3;
  l.payment = {68, 14, 31, 48, 83};
  l.form_lines = 42;
  l.cpi = 12;
  l.message_1 = "THANK YOU";
  l.message_2 = "HAVE A NICE DAY";
  return l;
}

// The standard receipt for a 40-column printer.
Layout forty_columns() {
  Layout l;
  const std::pair<int, std::array<int, 2>> placed[] = {{8, {6, 1}}, {12, {6, 10}}, {13, {6, 33}}, {16, {7, 1}},
                                                      {17, {8, 1}}, {18, {9, 1}},  {19, {10, 1}}};
  for (const auto& [field, at] : placed) l.heading[static_cast<size_t>(field - 1)] = at;
  l.detail = {2, 1, 14, 21, 0, 29, 31};
  l.first_detail_line = 12;
  l.separator = 3;
  l.payment = {1, 8, 0, 0, 31};
  l.cpi = 17;
  l.message_1 = "Thank You";
  l.message_2 = "Have A Nice Day";
  l.between = 10;
  return l;
}

// FARN on a test machine of its own, started from KELD.
class FarnRun {
 public:
  FarnRun() {
    tm.keys.set_poll_limit(200000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "KELD0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("FARN0702.EXE", ORV_FARN_PROGRAM);
    block.CALLER_NAME = "KELD0702";
    block.USER_LEVEL = "9";
  }
  void run(const std::string& keys) {
    tm.keys.type(keys);
    Farn farn(tm.machine, block);
    try {
      const dos::Ending ending = dos::run_in_process([&] { farn.run(); });
      EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
    }
    EXPECT_EQ(tm.keys.keys_left(), 0u);
  }
  static std::string record(const std::string& file, int n) {
    const size_t from = static_cast<size_t>(n - 1) * kRecord;
    return from < file.size() ? file.substr(from, kRecord) : std::string();
  }
  // The file as the model says: before, with the form's nine records put in
  // (a record beyond the end of before reads as zero bytes).
  static std::string with(std::string before, int base, const std::array<std::string, 9>& records) {
    const size_t end = static_cast<size_t>(base + 138) * kRecord;
    if (before.size() < end) before.resize(end, '\0');
    for (int k = 0; k < 9; ++k)
      before.replace(static_cast<size_t>(base + 130 + k - 1) * kRecord, kRecord, records[static_cast<size_t>(k)]);
    return before;
  }
  static void expect_file(const std::string& after, const std::string& model) {
    ASSERT_EQ(after.size(), model.size());
    for (int n = 1; static_cast<size_t>(n) * kRecord <= model.size(); ++n)
      EXPECT_EQ(test::printed_text(record(after, n)), test::printed_text(record(model, n))) << "record " << n;
  }

  test::TestMachine tm;
  SharedBlock block = default_short_block();
};

class LayoutFileModel : public ::testing::Test {
 protected:
  static std::string record(const std::string& file, int n) { return FarnRun::record(file, n); }
  static std::string with(std::string before, int base, const std::array<std::string, 9>& records) {
    return FarnRun::with(std::move(before), base, records);
  }
  static void expect_file(const std::string& after, const std::string& model) { FarnRun::expect_file(after, model); }
};

// SYSPARAM of 170 records, every byte outside the layouts foreign, the
// layouts of both forms foreign too: each save replaces exactly its form's
// nine records with the standard values of the resource.
TEST_F(LayoutFileModel, TheStandardFormsWriteTheirNineRecords) {
  const struct {
    const char* what;
    const char* keys;
    int base;
    Layout layout;
  } cases[] = {
      {"standard receipt", "2NYY{ESC}", 0, standard(false)},
      {"standard receipt for a 40-column printer", "2YYY{ESC}", 0, forty_columns()},
      {"standard invoice", "3NYY{ESC}", 20, standard(true)},
      {"40 columns asked of the invoice too", "3YYY{ESC}", 20, [] {
         Layout l = forty_columns();
         l.invoice = true;
         return l;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string before(170 * kRecord, 'g');
    for (int n = 130; n <= 170; ++n)
      before.replace(static_cast<size_t>(n - 1) * kRecord, kRecord, std::string(kRecord, static_cast<char>('a' + n % 26)));
    FarnRun farn;
    farn.tm.folder.write("SYSPARAM.RND", before);
    farn.run(c.keys);
    expect_file(farn.tm.folder.read("SYSPARAM.RND"), with(before, c.base, images(c.layout)));
  }
}

// Stored values out of their ranges, read by the load rules and written
// back as read by a personalisation left at once with Esc and saved: copies
// 0 or 10 as 1, lines between receipts 100 or -1 as 0, a header line whose
// flag is neither Y nor N as an empty line, other flags as N, the amount to
// 2 decimals.
TEST_F(LayoutFileModel, APersonalisationSavesDamagedValuesAsTheyAreRead) {
  const struct {
    const char* what;
    int copies, between;
    const char* flags;  // header 1 flag, signature, automatic, French
    double amount, amount_saved;
  } cases[] = {
      {"copies 0, between 100", 0, 100, " xyz", 2500.555, 2500.56},
      {"copies 10, between -1", 10, -1, "\xffNYY", 1e-7, 0},
      {"an amount too large to show", 1, 0, "YNNN", 1e300, 1e300},
      {"an amount that is no number", 1, 0, "YNNN", std::nan(""), 0},
      {"a negative amount", 1, 0, "YNNN", -5, -5},
      {"an amount of no end", 1, 0, "YNNN", -HUGE_VAL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout receipt = standard(false), stored = standard(true);
    stored.header[0] = "OPEN SUNDAYS";
    stored.expand[0] = std::string(1, c.flags[0]);
    stored.signature = std::string(1, c.flags[1]);
    stored.auto_print = std::string(1, c.flags[2]);
    stored.french = std::string(1, c.flags[3]);
    stored.copies = c.copies;
    stored.between = c.between;
    stored.amount = c.amount;
    std::string before = with(with(std::string(129 * kRecord, 'g'), 0, images(receipt)), 20, images(stored));
    FarnRun farn;
    farn.tm.folder.write("SYSPARAM.RND", before);
    farn.run("5{PGDN}{PGDN}{PGDN}{ESC}Y{ESC}");
    Layout saved = stored;
    if (c.flags[0] != 'Y' && c.flags[0] != 'N') saved.header[0] = "", saved.expand[0] = "N";
    if (saved.signature != "Y") saved.signature = "N";
    if (saved.auto_print != "Y") saved.auto_print = "N";
    if (saved.french != "Y") saved.french = "N";
    if (c.copies < 1 || c.copies > 9) saved.copies = 1;
    if (c.between < 0 || c.between > 99) saved.between = 0;
    saved.amount = c.amount_saved;
    expect_file(farn.tm.folder.read("SYSPARAM.RND"), with(before, 20, images(saved)));
  }
}

// A SYSPARAM that ends before the layouts (the suite's general records
// only, or cut inside a layout record): the save writes the form's records
// at their places; what lies between reads as zero bytes, so the form not
// saved stays "not set up" (its FORM_CPI 0) for the sales front end.
TEST_F(LayoutFileModel, ASaveOnAShortFileLeavesTheOtherFormNotSetUp) {
  const struct {
    const char* what;
    size_t length;
    const char* keys;
    int base;
  } cases[] = {
      {"the invoice on 10 records", 10 * kRecord, "3NYY{ESC}", 20},
      {"the receipt on 10 records", 10 * kRecord, "2NYY{ESC}", 0},
      {"the receipt on a file cut inside record 131", 130 * kRecord + 5, "2YYY{ESC}", 0},
      {"the invoice on an empty file", 0, "3NYY{ESC}", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before(c.length, 'g');
    FarnRun farn;
    farn.tm.folder.write("SYSPARAM.RND", before);
    farn.run(c.keys);
    const std::string after = farn.tm.folder.read("SYSPARAM.RND");
    const Layout layout = c.base == 20 ? standard(true) : c.keys[1] == 'Y' ? forty_columns() : standard(false);
    expect_file(after, with(before, c.base, images(layout)));
    if (c.base == 20) {
      EXPECT_EQ(test::raw::i16(record(after, 132), 33), 0);
    }
  }
}

// The invoice personalised at the widest values each item takes, in a
// Canadian installation (the French flag offered) with the receipt set up
// (the amount offered): the last heading field at line and column 999,
// the separator, 999 lines at 17 characters per inch, messages and the last
// header line of 35 characters, 9 copies, the largest amount.
TEST_F(LayoutFileModel, APersonalisationAtTheWidestValuesStoresThemAsTyped) {
  const std::string wide = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";  // 35
  const std::string keys = "5{PGDN}"                                   // page 1 as it is
                           "{END}{TAB}999{ENTER}{TAB}999{ENTER}Y"      // page 2: field 28
                           "{END}2Y"                                   // page 3: a printed line
                           "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{TAB}999{ENTER}{TAB}17{ENTER}"
                           "{TAB}" + wide + "{ENTER}{TAB}" + std::string(wide.rbegin(), wide.rend()) + "{ENTER}"
                           "{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{TAB}" + wide + "{ENTER}Y"
                           "Y9YY{TAB}9999999.99{ENTER}Y"               // the options, page 4 correct
                           "Y{ESC}";                                   // saved
  const Layout receipt = standard(false);
  const std::string before = with(with(std::string(129 * kRecord, 'g'), 0, images(receipt)), 20, images(standard(true)));
  FarnRun farn;
  farn.block.COUNTRY_CODE = "C";
  farn.tm.folder.write("SYSPARAM.RND", before);
  farn.run(keys);
  Layout want = standard(true);
  want.heading[27] = {999, 999};
  want.separator = 2;
  want.form_lines = 999;
  want.cpi = 17;
  want.message_1 = wide;
  want.message_2 = std::string(wide.rbegin(), wide.rend());
  want.header[3] = wide;
  want.expand[3] = "Y";
  want.signature = "Y";
  want.copies = 9;
  want.auto_print = "Y";
  want.french = "Y";
  want.amount = 9999999.99;
  expect_file(farn.tm.folder.read("SYSPARAM.RND"), with(before, 20, images(want)));
}

// The printed layout grids the goldens hold, against lines built here from
// the grid's rules: line 1 the last digit of each column (the first digit
// on every fifth from 10), line 2 ":" on every fifth column or its second
// digit from 10, line 3 ":" or the third digit from 100, then the body
// lines (a "." line on every fifth and the last, ":" on every fifth column,
// the line number at the start); the pitch's control strings of an Epson
// around them.
TEST(LayoutGridModel, TheGoldenGridsFollowTheRules) {
  const auto digit = [](int n, int which) { return std::to_string(n)[static_cast<size_t>(which - 1)]; };
  const auto grid = [&](int columns, int lines) {
    std::string out;
    for (int c = 1; c <= columns; ++c) out += c >= 10 && c % 5 == 0 ? digit(c, 1) : digit(c, static_cast<int>(std::to_string(c).size()));
    out += "\n";
    if (lines >= 2) {
      out += "2";
      for (int c = 2; c <= columns; ++c) out += c % 5 != 0 ? ' ' : c >= 10 ? digit(c, 2) : ':';
      out += "\n";
    }
    if (lines > 2) {
      out += "3";
      for (int c = 2; c <= columns; ++c) out += c % 5 != 0 ? ' ' : c >= 100 ? digit(c, 3) : ':';
      out += "\n";
    }
    for (int l = 4; l <= lines; ++l) {
      const std::string number = std::to_string(l);
      for (int c = 1; c <= columns; ++c) {
        char ch = l % 5 == 0 || l == lines ? '.' : ' ';
        if (c % 5 == 0) ch = ':';
        if (c == 1) ch = number.back();
        if (l % 5 == 0 && c <= static_cast<int>(number.size())) ch = number[static_cast<size_t>(c - 1)];
        out += ch;
      }
      out += "\n";
    }
    return out;
  };
  const struct {
    const char* golden;
    int columns, lines;
    const char *on, *off;
  } cases[] = {
      {"farn_grid_12x3_10cpi.txt", 12, 3, "", ""},
      {"farn_grid_20x12_12cpi.txt", 20, 12, "<1B>M", "<1B>P"},
      {"farn_grid_250x150_17cpi.txt", 250, 150, "<0F>", "<12>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::golden_text(c.golden), c.on + grid(c.columns, c.lines) + "\n" + c.off) << c.golden;
}

// Two stations: while this one personalises the receipt, another saves the
// invoice. This save writes the receipt's nine records only, so the other
// station's invoice stands.
TEST_F(LayoutFileModel, AReceiptSaveKeepsTheInvoiceAnotherStationSavedMeanwhile) {
  const std::string before = with(with(std::string(129 * kRecord, 'g'), 0, images(standard(false))), 20,
                                  images(standard(true)));
  Layout theirs = forty_columns();
  theirs.invoice = true;
  theirs.amount = 75.5;
  const auto their_records = images(theirs);
  FarnRun farn;
  farn.tm.folder.write("SYSPARAM.RND", before);
  bool saved_meanwhile = false;
  farn.tm.keys.on_read([&] {
    if (saved_meanwhile || farn.tm.row_text(3).find("Page 1") == std::string::npos) return;
    auto station = farn.tm.second_station();
    station->files().open(1, "SYSPARAM.RND", dos::FileMode::kRandom, static_cast<int>(kRecord));
    station->files().lock(1);
    std::string records;
    for (const std::string& r : their_records) records += r;
    station->files().put_records(1, 150, records);
    station->files().unlock(1);
    station->files().close(1);
    saved_meanwhile = true;
  });
  farn.run("41{ENTER}7{ENTER}{ESC}Y{ESC}");  // Company Name at line 1, column 7
  ASSERT_TRUE(saved_meanwhile);
  Layout mine = standard(false);
  mine.heading[0] = {1, 7};
  expect_file(farn.tm.folder.read("SYSPARAM.RND"), with(with(before, 20, their_records), 0, images(mine)));
}

// Stored numbers out of every range and message bytes that are no text,
// shown on the pages, and a negative number (which the editor refuses) in
// the item where the user presses Esc: Esc still ends the editor, and the
// save writes what was read back byte for byte.
TEST_F(LayoutFileModel, EscLeavesANegativeStoredNumberAndTheSaveKeepsEveryValue) {
  Layout stored = standard(true);
  stored.heading[0] = {150, 32767};
  stored.heading[27] = {-1, 1000};
  stored.detail = {-5, 32767, 0, 0, 0, 0, 999};
  stored.first_detail_line = -1;
  stored.max_detail_lines = 32767;
  stored.separator = -32768;
  stored.form_lines = -5;
  stored.cpi = 99;
  stored.message_1 = std::string("\0\xff\x1b\x07") + "END";
  stored.message_2 = std::string(35, '\xfe');
  stored.header[1] = std::string("\x1b" "E\x0d\x0a");
  stored.amount = 1e300;
  const struct {
    const char* what;
    std::array<int, 5> payment;
    const char* keys;
  } cases[] = {
      {"a negative detail column, Esc on page 3", {68, 14, 31, 48, 83}, "5{PGDN}{PGDN}{ESC}Y{ESC}"},
      {"a negative payment column, Esc on page 4", {-1, 1000, 0, 0, 0}, "5{PGDN}{PGDN}{PGDN}{ESC}Y{ESC}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout l = stored;
    l.payment = c.payment;
    if (c.payment[0] < 0) l.detail[0] = 5;
    const std::string before =
        with(with(std::string(129 * kRecord, 'g'), 0, images(standard(false))), 20, images(l));
    FarnRun farn;
    farn.tm.folder.write("SYSPARAM.RND", before);
    farn.run(c.keys);
    expect_file(farn.tm.folder.read("SYSPARAM.RND"), before);
  }
}

// The standard invoice sets no amount of its own: 0 in a run of FARN that
// has not loaded one, else the amount an earlier personalisation of the
// invoice loaded in the same run.
TEST_F(LayoutFileModel, TheStandardInvoiceTakesTheAmountLoadedEarlierInTheRun) {
  const struct {
    const char* what;
    const char* keys;
    double amount;
  } cases[] = {
      {"the standard invoice alone", "3NYY{ESC}", 0},
      {"after a personalisation left unsaved", "5{ESC}N3NYY{ESC}", 500.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout stored = standard(true);
    stored.amount = 500.25;
    const std::string before =
        with(with(std::string(129 * kRecord, 'g'), 0, images(standard(false))), 20, images(stored));
    FarnRun farn;
    farn.tm.folder.write("SYSPARAM.RND", before);
    farn.run(c.keys);
    Layout want = standard(true);
    want.amount = c.amount;
    expect_file(farn.tm.folder.read("SYSPARAM.RND"), with(before, 20, images(want)));
  }
}

// The printers of the forms (the shared block's 16 entries of 4 bytes:
// type and port index, 2-byte little-endian each) after the layout grid's
// "Ready" prompt: the report printer's entry rewritten as the prompt left
// it (User Defined, stored as 99, comes back as 16; a port index of 0 as 1;
// a type of 0 stays 0), the other fifteen byte for byte as they were.
TEST_F(LayoutFileModel, TheGridsReadyPromptRewritesOnlyTheReportPrintersEntry) {
  const struct {
    const char* what;
    int type, port, type_after, port_after;
  } cases[] = {
      {"an Epson on LPT2", 5, 2, 5, 2},
      {"User Defined on port 0", 99, 0, 16, 1},
      {"no printer type", 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FarnRun farn;
    farn.block.CALLER_NAME = "MENU0702";
    farn.block.PAGE_LENGTH = 66;
    std::string printers = le16(static_cast<int16_t>(c.type)) + le16(static_cast<int16_t>(c.port));
    for (int k = 2; k <= 16; ++k) printers += std::string(4, static_cast<char>('a' + k));
    farn.block.FORM_PRINTERS = printers;
    bool at_ready = false, left = false;
    std::string handed;
    farn.tm.keys.on_read([&] {
      if (farn.tm.screen_text().find("How many characters per inch?") != std::string::npos) at_ready = true;
      if (at_ready && !left && farn.tm.row_text(19).find("desired action") != std::string::npos) {
        left = true;
        handed = farn.block.FORM_PRINTERS;
        farn.tm.keys.type("{ESC}");
      }
    });
    farn.run("1Y{TAB}12{ENTER}{TAB}3{ENTER}{TAB}10{ENTER}Y{SPACE}");
    ASSERT_TRUE(left);
    EXPECT_EQ(test::printed_text(handed),
              test::printed_text(le16(static_cast<int16_t>(c.type_after)) + le16(static_cast<int16_t>(c.port_after)) +
                                 printers.substr(4)));
  }
}

}  // namespace
}  // namespace orv
