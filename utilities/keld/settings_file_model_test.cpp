// An outside check of what KELD's set-up jobs leave in the tender and
// settings file PSCC: each job driven on keys from the utilities menu, the
// file then read back as raw bytes at the record positions (80-byte
// records; record 1 the settings, 2-14 and 16-20 the tenders, 15 Cash &
// Checks), and held against a model of what the keys must leave. Nothing of
// the programs' layouts or routines is used for the reading or the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      // The pole display: model digit, port with a leading blank, width.
      {"pole model 4 on LPT4, width 20", foreign, "848" + entry("20") + " Y", {{16, "4"}, {17, " 8"}, {25, "20"}}},
      {"pole model 1 on COM1, width 16", foreign, "811" + entry("16") + " Y", {{16, "1"}, {17, " 1"}, {25, "16"}}},
      {"pole width 21 becomes 20", foreign, "822" + entry("21") + " Y", {{16, "2"}, {17, " 2"}, {25, "20"}}},
      {"pole numbers not seen", foreign, "833" + entry("16") + " N ", {{16, "0"}, {17, " 0"}, {25, "16"}}},
      {"pole None", foreign, "85 ", {{16, "0"}, {17, " 0"}, {25, " 0"}}},
      // Posting options without the polling program: the real-time answer;
      // the rest as a store without polling.
      {"posting batch, no polling program", foreign, "9NY", {{1, "N"}, {2, "Y"}, {3, "N"}, {4, "N"}, {21, "  "}}},
      {"posting real time, no polling program", foreign, "9 Y", {{1, "Y"}, {2, "Y"}, {3, "N"}, {4, "N"}, {21, "  "}}},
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

}  // namespace
}  // namespace orv
