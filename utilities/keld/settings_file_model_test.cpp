// An outside check of what KELD's set-up jobs leave in the tender and
// settings file PSCC: each job driven on keys from the utilities menu, the
// file then read back as raw bytes at the record positions (80-byte
// records; record 1 the settings, 2-14 and 16-20 the tenders, 15 Cash &
// Checks), and held against a model of what the keys must leave. Nothing of
// the programs' layouts or routines is used for the reading or the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/config.h"
#include "platform/host_command_interpreter.h"
#include "tests/support/golden.h"
#include "tests/support/kill_points.h"
#include "tests/support/raw_bytes.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

using test::le16;

constexpr size_t kRecord = 80;

// A settings record every byte of which is something no job writes: lower
// case letters cycling, so that a byte kept or replaced shows by position.
std::string foreign_settings() {
  std::string r(kRecord, ' ');
  for (size_t i = 0; i < kRecord; ++i) r[i] = static_cast<char>('a' + i % 26);
  return r;
}

// Record 1 with pieces put at 1-based positions.
struct Expected {
  std::string bytes;
  Expected& put(int pos, const std::string& piece) {
    bytes.replace(static_cast<size_t>(pos - 1), piece.size(), piece);
    return *this;
  }
  Expected& put16(int pos, int v) { return put(pos, le16(static_cast<int16_t>(v))); }
};

// A stored, active drawer of mode 3 on COM2 at 2400 baud that opens on every
// payment, over the foreign record.
std::string stored_drawer() {
  return Expected{foreign_settings()}
      .put(5, "Y").put16(6, 2).put16(8, 27).put16(10, 3).put16(14, 2400).put16(19, 112).put16(23, 48).put(27, "N")
      .bytes;
}

// A drawer marked active whose numbers are out of every range: the port
// beyond the list, pulses and baud negative, a code above 255.
std::string damaged_drawer() {
  return Expected{foreign_settings()}.put(5, "Y").put16(6, 32767).put16(8, 300).put16(10, -1).put16(14, -1).bytes;
}

std::string entry(const std::string& value) { return "{TAB}" + value + "{ENTER}"; }

struct Case {
  const char* what;
  std::string settings;  // record 1 before the job
  std::string keys;      // from the utilities menu, F10 there afterwards
  // the bytes the job must leave in record 1 (all others as they were)
  std::vector<std::pair<int, std::string>> written;
};

std::string i16s(int v) { return le16(static_cast<int16_t>(v)); }

class SettingsFileModel : public test::KeldTest {
 protected:
  SettingsFileModel() {
    test::standard_store(store);
    block.DIVISION_COUNT = 2;
    block.DIVISION_TABLE[1] = "02HARBOUR STORE";
    block.DIVISION_TABLE[2] = "01MAIN STREET STORE";
  }

  // The store written with PSCC of the given record 1 over the standard
  // tenders (1,600 bytes or cut to 1,200).
  std::string lay_out(const std::string& settings, size_t length = 1600) {
    store.write(tm.files);
    std::string file = tm.folder.read("PSCC.RND");
    EXPECT_EQ(file.size(), 1600u);
    file.replace(0, kRecord, settings);
    file.resize(length);
    tm.folder.write("PSCC.RND", file);
    return file;
  }
};

// Each settings job replaces exactly its own bytes of record 1 with what the
// keys gave, keeps every other byte of the file, and keeps its length.
TEST_F(SettingsFileModel, EachJobLeavesItsOwnBytesAsKeyedAndNothingElse) {
  const std::string foreign = foreign_settings();
  const Case cases[] = {
      // The drawer: port, mode, codes, baud; the codes a mode does not ask
      // keep their start values (0 unless the stored drawer is active).
      {"drawer LPT1 mode 24", foreign, "7E" + entry("24") + entry("27") + entry("112") + " N",
       {{5, "Y"}, {6, i16s(5)}, {8, i16s(27)}, {10, i16s(24)}, {14, i16s(0)}, {19, i16s(112)}, {23, i16s(0)},
        {27, "N"}}},
      {"drawer COM4 mode 3 at the widest values", foreign,
       "7D" + entry("3") + entry("255") + entry("254") + entry("253") + entry("20000") + " Y",
       {{5, "Y"}, {6, i16s(4)}, {8, i16s(255)}, {10, i16s(3)}, {14, i16s(20000)}, {19, i16s(254)},
        {23, i16s(253)}, {27, "Y"}}},
      {"drawer pulses 999 on LPT4", foreign, "7H" + entry("999") + entry("0") + " Y",
       {{5, "Y"}, {6, i16s(8)}, {8, i16s(0)}, {10, i16s(999)}, {14, i16s(0)}, {19, i16s(0)}, {23, i16s(0)},
        {27, "Y"}}},
      {"drawer Willow 2 asks nothing but the cash question", foreign, "7J N",
       {{5, "Y"}, {6, i16s(10)}, {8, i16s(0)}, {10, i16s(0)}, {14, i16s(0)}, {19, i16s(0)}, {23, i16s(0)},
        {27, "N"}}},
      {"drawer None over an active one", stored_drawer(), "7K ",
       {{5, "N"}, {6, i16s(11)}, {8, i16s(27)}, {10, i16s(3)}, {14, i16s(2400)}, {19, i16s(112)}, {23, i16s(48)},
        {27, "N"}}},
      {"drawer mode 5 over a stored mode 3 keeps the codes it does not ask", stored_drawer(),
       "7A" + entry("5") + entry("7") + entry("9600") + " Y",
       {{5, "Y"}, {6, i16s(1)}, {8, i16s(7)}, {10, i16s(5)}, {14, i16s(9600)}, {19, i16s(112)}, {23, i16s(48)},
        {27, "Y"}}},
      {"drawer stored out of range: the entries start from their defaults", damaged_drawer(),
       "7E{ENTER}{ENTER} Y",
       {{5, "Y"}, {6, i16s(5)}, {8, i16s(300)}, {10, i16s(1)}, {14, i16s(0)}, {19, i16s(0)}, {23, i16s(0)},
        {27, "Y"}}},
      {"drawer left at the port list", damaged_drawer(), "7{ESC}", {}},
      {"drawer code 999 cannot be sent: saved inactive as typed", foreign,
       "7E" + entry("1") + entry("999") + "{ENTER}  ",
       {{5, "N"}, {6, i16s(5)}, {8, i16s(999)}, {10, i16s(1)}, {14, i16s(0)}, {19, i16s(0)}, {23, i16s(0)},
        {27, "Y"}}},
      // The pole display: model digit, port with a leading blank, width.
      {"pole model 4 on LPT4, width 20", foreign, "848" + entry("20") + " Y", {{16, "4"}, {17, " 8"}, {25, "20"}}},
      {"pole model 1 on COM1, width 16", foreign, "811" + entry("16") + " Y", {{16, "1"}, {17, " 1"}, {25, "16"}}},
      {"pole width 21 becomes 20", foreign, "822" + entry("21") + " Y", {{16, "2"}, {17, " 2"}, {25, "20"}}},
      {"pole numbers not seen", foreign, "833" + entry("16") + " N ", {{16, "0"}, {17, " 0"}, {25, "16"}}},
      {"pole None", foreign, "85 ", {{16, "0"}, {17, " 0"}, {25, " 0"}}},
      {"pole stored out of range: the lists and the width start from their defaults",
       Expected{foreign}.put(16, "-").put(17, "-5").put(25, "-1").bytes, "811{ENTER} Y",
       {{16, "1"}, {17, " 1"}, {25, "20"}}},
      {"pole stored out of range, None chosen: the width kept as it stood",
       Expected{foreign}.put(16, "9").put(17, "-5").put(25, "-1").bytes, "81{ENTER} ",
       {{16, "0"}, {17, " 0"}, {25, "-1"}}},
      // Posting options without the polling program: the real-time answer;
      // the rest as a store without polling.
      {"posting batch, no polling program", foreign, "9NY", {{1, "N"}, {2, "Y"}, {3, "N"}, {4, "N"}, {21, "  "}}},
      {"posting real time, no polling program", foreign, "9 Y", {{1, "Y"}, {2, "Y"}, {3, "N"}, {4, "N"}, {21, "  "}}},
      // A settings record of zero bytes (a save cut short by the disk).
      {"posting over zero bytes", std::string(kRecord, '\0'), "9NY",
       {{1, "N"}, {2, "Y"}, {3, "N"}, {4, "N"}, {21, "  "}}},
      {"pole None over zero bytes", std::string(kRecord, '\0'), "85 ", {{16, "0"}, {17, " 0"}, {25, " 0"}}},
      {"drawer None over zero bytes", std::string(kRecord, '\0'), "7K ", {{5, "N"}, {6, i16s(11)}, {27, "Y"}}},
  };
  for (const Case& c : cases) for (const size_t length : {1600u, 1200u}) {
    SCOPED_TRACE(std::string(c.what) + " on a file of " + std::to_string(length) + " bytes");
    test::KeldHarness h;
    test::standard_store(h.store);
    h.block = block;
    h.store.write(h.tm.files);
    std::string before = h.tm.folder.read("PSCC.RND");
    before.replace(0, kRecord, c.settings);
    before.resize(length);
    h.tm.folder.write("PSCC.RND", before);
    h.run_on_written_store(c.keys + "{F10}");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    const std::string after = h.tm.folder.read("PSCC.RND");
    Expected model{before};
    for (const auto& [pos, piece] : c.written) model.put(pos, piece);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
      if (after[i] != model.bytes[i])
        ADD_FAILURE() << "record " << i / kRecord + 1 << " byte " << i % kRecord + 1 << ": "
                      << int(static_cast<unsigned char>(after[i])) << " for "
                      << int(static_cast<unsigned char>(model.bytes[i]));
  }
}


// The posting options with the polling program installed: record 1's bytes
// 1-4 and 21-22 and, for a remote store (and a store without polling), the
// transfer record of POLLING.<division>; the head office writes none.
TEST_F(SettingsFileModel, PostingOptionsWriteTheSettingsAndTheTransferRecord) {
  const struct {
    const char* what;
    std::string keys;
    const char* bytes;  // record 1 bytes 1-4 and 21-22
    const char* polling_file;
    const char* transfers;  // its 8 bytes, or null when no file is written
    bool purchase_orders = false;
    const char* division = "  ";  // bytes 21-22 as stored
  } cases[] = {
      // Polling off keeps the division as read and writes that division's
      // transfer record with four N answers.
      {"no polling", "9N1Y", "NYNN07", "POLLING.07", "NNNN    ", false, "07"},
      {"head office 01", "9Y2{TAB}01{ENTER}Y", "YYYY01", "POLLING.01", nullptr},
      {"remote 02, inventory only, point-of-sale G/L", "9Y3{TAB}02{ENTER}YN2Y", "YYYN02", "POLLING.02", "YNSN    "},
      {"remote 01, everything, with purchase orders", "9N3{TAB}01{ENTER}YY3YY", "NYYN01", "POLLING.01", "YYAY    ",
       true},
      {"remote: a division not in the list is offered the nearest", "9Y3{TAB}03{ENTER}{ENTER}NN{ESC}Y", "YYYN02",
       "POLLING.02", "NNNN    "},
      // A stored division of bytes that are no code is taken as none: no
      // file of an odd name is made.
      {"a division of a slash and a dot", "9N1Y", "NYNN  ", "POLLING", "NNNN    ", false, "/."},
      {"a division of bytes above the letters", "9N1Y", "NYNN  ", "POLLING", "NNNN    ", false, "\xff\x01"},
      {"a division of wild cards, then head office", "9Y2{TAB}01{ENTER}Y", "YYYY01", "POLLING.01", nullptr,
       false, "*?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.block = block;
    h.block.PO_INTERFACE_FLAG = c.purchase_orders ? "Y" : "N";
    h.tm.folder.write("CIWU0701.EXE", "polling program");
    h.store.write(h.tm.files);
    std::string before = h.tm.folder.read("PSCC.RND");
    before.replace(0, kRecord, foreign_settings());
    before.replace(20, 2, c.division);
    h.tm.folder.write("PSCC.RND", before);
    const size_t files_before = test::folder_files(h.tm.folder.path()).size();
    h.run_on_written_store(c.keys + "{F10}");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    const std::string after = h.tm.folder.read("PSCC.RND");
    Expected model{before};
    model.put(1, std::string(c.bytes, 4)).put(21, std::string(c.bytes + 4, 2));
    EXPECT_EQ(after, model.bytes);
    h.tm.files.close_all();
    if (c.transfers)
      EXPECT_EQ(h.tm.folder.read(c.polling_file), c.transfers);
    else
      EXPECT_FALSE(h.tm.folder.exists(c.polling_file));
    EXPECT_EQ(test::folder_files(h.tm.folder.path()).size(), files_before + (c.transfers ? 1 : 0));
  }
}

// The tender set-up's save over a file of blank tender records (1,200 or
// 1,600 bytes): every row written as merchant number, telephone, discount,
// account and EDC flag in 56 bytes, the 14-character name and 10 blanks;
// the names of rows 1-13 from the default list (a record whose first bytes
// are four blanks and "Y" read as a blank row); a row walked through with
// no merchant number keeps only the EDC flag "N" (the flag is set without
// entry when the card package is off); rows never entered are 80 blanks;
// Cash & Checks and the settings record as they were; the file 20 records.
TEST_F(SettingsFileModel, TheTenderSaveWritesEveryRowAsTheKeysLeftIt) {
  const char* names[] = {"VISA", "MasterCard", "Diners Club", "AMEX", "Carte Blanche", "Discover", "enRoute",
                         "JCB", "Telecredit", "Telecheck", "World Check", "JBS", "NCRC"};
  const auto pad = [](std::string s, size_t n) { return s.append(n - s.size(), ' '); };
  const std::string cash = std::string(49, ' ') + "101000" + " " + pad("Cash & Checks", 14) + std::string(10, ' ');
  // the widest tender the grid takes, typed in the last row a file shows
  const std::string widest_keys =
      "Gift card 14ch{ENTER}abcdefghij0123456789klmnopqrst{ENTER}12345678901234{ENTER}99.99{ENTER}654321{ENTER}";
  const std::string widest =
      "ABCDEFGHIJ0123456789KLMNOPQRST" "12345678901234" "99.99" "654321" "N" "GIFT CARD 14CH" + std::string(10, ' ');
  for (const size_t length : {1200u, 1600u}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    const std::string settings = Expected{foreign_settings()}.put(13, "N").bytes;  // no card package
    std::string file = settings;
    for (int r = 2; r <= 14; ++r) file += std::string(kRecord, ' ');
    // Diners Club's record: four blanks and "Y" in front mark it blank.
    file.replace(3 * kRecord, 56, "    Y" + std::string(51, 'q'));
    file += cash;
    file.resize(length, ' ');
    h.tm.folder.write("PSCC.RND", file);
    // Down to the row above the last tender row, through it with Enter, and
    // the widest tender typed in the row after it.
    const int last_row = length == 1200 ? 14 : 18;
    std::string keys = "2";
    for (int r = 1; r < last_row - 1; ++r) keys += "{DOWN}";
    h.run_on_written_store(keys + "{ENTER}{ENTER}{ENTER}{ENTER}" + widest_keys + "{F10}Y{F10}");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);

    std::string model = settings;
    for (int row = 1; row <= 13; ++row)
      model += std::string(row == last_row - 1 ? 55 : 56, ' ') + (row == last_row - 1 ? "N" : "") +
               pad(names[row - 1], 14) + std::string(10, ' ');
    model += cash;
    for (int row = 14; row <= 18; ++row)
      model += row == last_row ? widest
               : row == last_row - 1 ? std::string(55, ' ') + "N" + std::string(24, ' ')
                                     : std::string(kRecord, ' ');
    const std::string after = h.tm.folder.read("PSCC.RND");
    ASSERT_EQ(after.size(), model.size());
    for (size_t r = 0; r < model.size() / kRecord; ++r)
      EXPECT_EQ(test::printed_text(after.substr(r * kRecord, kRecord)), test::printed_text(model.substr(r * kRecord, kRecord)))
          << "record " << r + 1;
  }
}

// A new, empty file: the first save of any job writes the 20 records, the
// settings record holding the defaults of a new file and the job's own
// bytes; Cash & Checks keeps its name; the typed account is stored.
TEST_F(SettingsFileModel, TheFirstSaveToANewFileWritesTheDefaultsAndTheJobsBytes) {
  Expected defaults{std::string(kRecord, ' ')};
  defaults.put(1, "YYNNN").put16(6, 0).put16(8, 0).put16(10, 0).put(12, "1N").put16(14, 0).put(16, "0 0");
  defaults.put16(19, 0).put(21, "  ").put16(23, 0).put(25, " 0Y1 ");
  const struct {
    const char* what;
    std::string keys;
    std::vector<std::pair<int, std::string>> written;
    const char* cash_account;
  } cases[] = {
      {"tender set-up", "2{END}{TAB}101000{ENTER}{F10}Y", {}, "101000"},
      {"tender set-up, a cash account not in the ledger", "2{END}{TAB}999999{ENTER}{F10}Y", {}, "999999"},
      {"cash drawer None", "7K ", {{6, i16s(11)}}, "      "},
      {"pole display", "835" + entry("18") + " Y", {{16, "3"}, {17, " 5"}, {25, "18"}}, "      "},
      {"posting options", "9NY", {{1, "N"}}, "      "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    h.tm.folder.write("PSCC.RND", "");
    h.run_on_written_store(c.keys + "{F10}");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    const std::string after = h.tm.folder.read("PSCC.RND");
    ASSERT_EQ(after.size(), 20 * kRecord);
    Expected model = defaults;
    for (const auto& [pos, piece] : c.written) model.put(pos, piece);
    EXPECT_EQ(test::printed_text(after.substr(0, kRecord)), test::printed_text(model.bytes));
    EXPECT_EQ(after.substr(14 * kRecord, 56), std::string(49, ' ') + c.cash_account + " ");
    EXPECT_EQ(after.substr(14 * kRecord + 56, 14), "Cash & Checks ");
  }
}

// Two stations: while this one's tender grid is open, the other saves the
// settings record (over a new, empty file its first save, all 20 records;
// over a whole file its drawer bytes). This station's save then replaces
// only its own bytes of the record as the file holds it: what the other
// station saved stands.
TEST_F(SettingsFileModel, ATenderSaveKeepsTheSettingsAnotherStationSavedMeanwhile) {
  Expected defaults{std::string(kRecord, ' ')};
  defaults.put(1, "YYNNN").put16(6, 0).put16(8, 0).put16(10, 0).put(12, "1N").put16(14, 0).put(16, "0 0");
  defaults.put16(19, 0).put(21, "  ").put16(23, 0).put(25, " 0Y1 ");
  const struct {
    const char* what;
    bool empty;
    std::string theirs;  // record 1 as the other station saves it
  } cases[] = {
      {"a new file", true, Expected{defaults}.put(1, "N").bytes},
      {"a whole file", false, Expected{foreign_settings()}.put(5, "Y").put16(6, 7).put16(8, 27).put(13, "N").bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    std::string file = h.tm.folder.read("PSCC.RND");
    file.replace(0, kRecord, Expected{foreign_settings()}.put(13, "N").bytes);
    h.tm.folder.write("PSCC.RND", c.empty ? std::string() : file);
    bool saved_meanwhile = false;
    h.tm.keys.on_read([&] {
      if (saved_meanwhile || h.tm.screen_text().find("Credit card information") == std::string::npos) return;
      auto station = h.tm.second_station();
      station->files().open(1, "PSCC.RND", dos::FileMode::kRandom, 80);
      station->files().lock(1);
      station->files().put_records(1, 1, c.empty ? c.theirs + std::string(19 * kRecord, ' ') : c.theirs);
      station->files().unlock(1);
      station->files().close(1);
      saved_meanwhile = true;
    });
    h.run_on_written_store("2{END}{TAB}101000{ENTER}{F10}Y{F10}");
    ASSERT_TRUE(saved_meanwhile);
    const std::string after = h.tm.folder.read("PSCC.RND");
    ASSERT_EQ(after.size(), 20 * kRecord);
    EXPECT_EQ(test::printed_text(after.substr(0, kRecord)), test::printed_text(c.theirs));
    EXPECT_EQ(after.substr(14 * kRecord + 49, 6), "101000");
  }
}

// The upgrade of a tender file of the earlier release (48 records of 64
// bytes): the settings the old record 1 carries over (bytes 5 posting
// linked, 6 drawer, 7-8 port, 9-10 first code, 11 real time, 12 polling,
// 13-14 pulses), the rest the defaults of a new file, written by the tender
// save that follows at once.
TEST_F(SettingsFileModel, AnOldTenderFileCarriesItsSettingsOver) {
  const struct {
    const char* what;
    const char* flags;  // old bytes 5, 6, 11, 12
    const char* carried;  // new bytes 1-5
    bool drawer_carried;
  } cases[] = {
      {"batch posting, link blank, drawer and polling on", " YNY", "NYYNY", true},
      {"batch posting not linked, drawer off", "NNNy", "NNNNN", false},
      {"real time of any other byte links the posting", "Ny  ", "YYNNN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    dos::HostCommandInterpreter host{h.tm.files, nullptr, dos::Config()};
    h.tm.shell.on_run([&](std::string_view line) { host.run(line); });
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    h.tm.files.close_all();
    std::string old(48 * 64, 'o');
    old.replace(4, 2, std::string(c.flags, 2));
    old.replace(10, 2, std::string(c.flags + 2, 2));
    old.replace(6, 4, le16(2) + le16(27));
    old.replace(12, 2, le16(3));
    h.tm.folder.write("PSCC.RND", old);
    h.run_on_written_store("{F10} {END}{TAB}101000{ENTER}{F10}{F10}");
    const int port = c.drawer_carried ? 2 : 0, code = c.drawer_carried ? 27 : 0, pulses = c.drawer_carried ? 3 : 0;
    Expected model{std::string(kRecord, ' ')};
    model.put(1, c.carried).put16(6, port).put16(8, code).put16(10, pulses).put(12, "1N").put16(14, 0);
    model.put(16, "0 0").put16(19, 0).put(21, "  ").put16(23, 0).put(25, " 0Y1 ");
    const std::string after = h.tm.folder.read("PSCC.RND");
    ASSERT_EQ(after.size(), 20 * kRecord);
    EXPECT_EQ(test::printed_text(after.substr(0, kRecord)), test::printed_text(model.bytes));
    EXPECT_EQ(h.tm.folder.read("PSCC.R92"), old);
  }
}

// With dual currency the Cash & Checks row takes its two banks from pick
// windows that start at the stored bank numbers; a stored number past the
// list (9) starts at its last entry, a byte that is no digit at its first.
// The save replaces bytes 12, 28, 29 and 30-35 and nothing else.
TEST_F(SettingsFileModel, DualCurrencyBanksOverStoredNumbersOfNoEntry) {
  const struct {
    const char* what;
    std::string keys;
    const char* written;  // bytes 12, 28, 29, 30-35
    const char* cash_account;
  } cases[] = {
      {"different banks, change in U.S. dollars", "{END}12Y", "12Y101500", "101000"},
      {"the same bank twice", "{END}22", "22 101500", "101500"},
      {"Enter on both lists: the last bank for the 9, the first for the byte", "{END}{ENTER}{ENTER}N", "21N101000",
       "101500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    h.block.DUAL_CURRENCY_FLAG = "Y";
    h.block.CALLER_NAME = "WINQ0702";  // the grid alone
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    std::string file = h.tm.folder.read("PSCC.RND");
    const std::string settings = Expected{foreign_settings()}.put(12, "9").put(28, "\xff").put(13, "N").bytes;
    file.replace(0, kRecord, settings);
    h.tm.folder.write("PSCC.RND", file);
    h.run_on_written_store(c.keys + "{F10}Y");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    const std::string after = h.tm.folder.read("PSCC.RND");
    ASSERT_EQ(after.size(), file.size());
    Expected model{settings};
    model.put(12, std::string(c.written, 1)).put(28, std::string(c.written + 1, 1));
    model.put(29, std::string(c.written + 2, 1)).put(30, std::string(c.written + 3, 6));
    EXPECT_EQ(test::printed_text(after.substr(0, kRecord)), test::printed_text(model.bytes));
    EXPECT_EQ(after.substr(14 * kRecord + 49, 6), c.cash_account);
  }
}

// Another station saving (its whole-file lock held) as KELD starts, or as
// the pole display job opens the file: KELD waits, asks, and once the other
// station has let go reads the file as that station left it; the pole
// display job keeps the other's byte beside its own.
TEST_F(SettingsFileModel, AJobThatMetAnotherStationsLockKeepsWhatThatStationSaved) {
  const struct {
    const char* what;
    bool at_start;
    std::string keys;
  } cases[] = {
      {"locked as KELD starts", true, "Y822" + entry("16") + " Y{F10}"},
      {"locked as the job opens the file", false, "8Y22" + entry("16") + " Y{F10}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    std::string before = h.tm.folder.read("PSCC.RND");
    before.replace(0, kRecord, foreign_settings());
    h.tm.folder.write("PSCC.RND", before);
    auto other = h.tm.second_station();
    other->files().open(1, "PSCC.RND", dos::FileMode::kRandom, 80);
    if (c.at_start) other->files().lock(1);
    bool locked = c.at_start, asked = false;
    h.tm.keys.on_read([&] {
      h.note_bottom_rows();
      if (!locked && h.tm.screen_text().find("Point of Sale Utilities Menu") != std::string::npos) {
        other->files().lock(1);
        locked = true;
      }
      if (asked || h.tm.row_text(25).find("Do you wish to wait?") == std::string::npos) return;
      asked = true;
      std::string settings = before.substr(0, kRecord);
      settings[0] = 'N';  // the other station's posting option
      other->files().put_records(1, 1, settings);
      other->files().unlock(1);
      other->files().close(1);
    });
    h.run_on_written_store(c.keys);
    EXPECT_TRUE(asked);
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    const std::string model = Expected{before}.put(1, "N").put(16, "2").put(17, " 2").put(25, "16").bytes;
    EXPECT_EQ(h.tm.folder.read("PSCC.RND"), model);
  }
}

// Tender records whose discount is a number too large for any print
// template, or a text that is none: the grid shows them (the former as
// stored) and a save without changes writes their records back unchanged.
TEST_F(SettingsFileModel, TheGridShowsAndKeepsDiscountsOfDamagedRecords) {
  for (const std::string& disc : {std::string("1E999"), std::string("-1E38"), std::string("nan  "),
                                  std::string("\xff\xff\xff\xff\xff")}) {
    SCOPED_TRACE(test::printed_text(disc));
    test::KeldHarness h;
    test::standard_store(h.store);
    h.block.CALLER_NAME = "WINQ0702";  // the grid alone
    h.store.write(h.tm.files);
    std::string file = h.tm.folder.read("PSCC.RND");
    file.replace(kRecord + 44, 5, disc);
    h.tm.folder.write("PSCC.RND", file);
    const dos::Ending ending = h.run_on_written_store("{F10}Y");
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    EXPECT_EQ(h.tm.folder.read("PSCC.RND").substr(0, 3 * kRecord), file.substr(0, 3 * kRecord));
  }
}

}  // namespace
}  // namespace orv
