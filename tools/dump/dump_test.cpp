/*
 * Checks the text that dump_file and known_file give for files of several kinds. The fixture
 * writes a sample store to a temporary folder and its tests read the files back, while the plain
 * tests build their bytes by hand with RawRecord, whose positions count from 1. Nearly all checks
 * look for a fragment of the dump, mostly a heading line followed by field lines, so a changed
 * label, field order or blank count inside a fragment fails the test. On failure many of them
 * print the dump.
 */
#include "tools/dump/dump.h"

#include <gtest/gtest.h>

#include "platform/temp_folder.h"
#include "store/posting_journal.h"
#include "store/transaction_layouts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/store_builder.h"

namespace orv::dump {
namespace {

// GoogleTest makes a new fixture object for each test, so a test may write over files in folder_
// without the others seeing it.
class DumpTest : public ::testing::Test {
 protected:
  DumpTest() {
    test::standard_store(store_);
    store_.write(folder_.path());
  }
  // The one name serves both to open the file and to choose its layout, so a test that wants the
  // two to differ calls dump_file directly.
  std::string dump(const char* name) { return dump_file(name, folder_.read(name)); }

  dos::TempFolder folder_;
  test::StoreBuilder store_;
};

TEST_F(DumpTest, TransactionRecordsAreToldByTheWalk) {
  const std::string out = dump("PSBDY.RND");
  // 4736 bytes / 128 = 37 records: the control record and the 36 that BODY_RECORD_COUNT tells of.
  // Its fields end at byte 7, so bytes 8 to 128 make 121 blanks. The password is expected as hex
  // bytes, and the fragment stops after the first four of them.
  EXPECT_NE(out.find("== PSBDY: 4736 bytes, 37 records of 128 bytes\n"
                     "-- record 1: PSBDY control record\n"
                     "BODY_RECORD_COUNT = 36\n"
                     "POSTED_LAYAWAY_COUNT = 0\n"
                     "BODY_CONTROL_FLAG = \" \"\n"
                     "(bytes 8-128) = 121 blanks\n"
                     "-- record 2: PSBDY header record\n"
                     "RECORD_KIND = \"H\"\n"
                     "HDR_CLERK_PASSWORD = 53 00 4d 00"),
            std::string::npos)
      << out.substr(0, 600);
  EXPECT_NE(out.find("-- record 3: PSBDY item record\nRECORD_KIND = \"B\"\n"
                     "ITEM_PRODUCT = \"WIDGET      \"\n"),
            std::string::npos);
  // Byte 1 of a payment record is blank, where the header has H and the item B, so its kind has to
  // come from its place in the walk.
  EXPECT_NE(out.find("-- record 4: PSBDY payment record\n(bytes 1-1) = 1 blank\n"
                     "PAY_TENDER = \"1\"\nPAY_REFERENCE = \"                \"\n"
                     "PAY_AMOUNT = 19.98\n"),
            std::string::npos);
  // These three fragments carry no record number, so they hold wherever in the file such a record
  // stands.
  EXPECT_NE(out.find("PSBDY header record (type X)\n"), std::string::npos);
  EXPECT_NE(out.find("HDR_EXPENSE_ACCOUNT = \"510000\"\n"), std::string::npos);
  EXPECT_NE(out.find("ITEM_QTY = 2\n"), std::string::npos);
}

TEST_F(DumpTest, IndexRunsAndArraysAreNamed) {
  // The lower-case name goes to dump_file only; the file itself is read by its upper-case name, as
  // a file system may tell the two apart.
  const std::string index = dump_file("index01.rnd", folder_.read("INDEX01.RND"));
  // Entries are 16 bytes: a 12-byte key, two data bytes shown in hex (20 20 is two blanks) and a
  // 2-byte pointer. Run B starts at record 2 and run A at record 202, and record 3 lies past the
  // end of run B, so it is shown as bytes without field names.
  EXPECT_NE(index.find("-- record 2: INDEX entry, run B entry 1\nINDEX_KEY = \"GADGET      \"\n"
                       "INDEX_DATA = 20 20\nRECORD_POINTER = 2\n"),
            std::string::npos);
  EXPECT_NE(index.find("-- record 202: INDEX entry, run A entry 1\nINDEX_KEY = \"NON         \"\n"),
            std::string::npos);
  EXPECT_NE(index.find("-- record 3: not in a run\n(bytes 1-16) = 16 blanks\n"), std::string::npos);
  const std::string accounts = dump("GLACCTS.RND");
  EXPECT_NE(accounts.find("DIVISION_KEY(34) = \"    \"\nBUDGET_RECORD_NO(34) = 0\n"),
            std::string::npos);
}

TEST_F(DumpTest, StrayBytesAndUnknownFilesAreShown) {
  std::string bytes = folder_.read("SYSPASWD.RND");
  // Two bytes beyond the last whole record are too few for a layout, yet must still show up in the
  // dump.
  bytes += "xy";
  const std::string out = dump_file("SYSPASWD.RND", bytes);
  EXPECT_NE(out.find("-- a partial record of 2 bytes\n\"xy\"\n"), std::string::npos);
  EXPECT_EQ(out.find("SMITH"), std::string::npos);  // passwords stay in their stored form
  EXPECT_EQ(dump_file("NOTES.TXT", "abc"), "unknown data file: NOTES.TXT\n");
  // A known name is not enough here: 1280 blanks under the name PSCC.RND must be answered with a
  // note about the layout.
  EXPECT_NE(dump_file("PSCC.RND", std::string(1280, ' ')).find("not the current layout"),
            std::string::npos);
}

TEST(Dump, SerialRecordsAreNamed) {
  // Bytes that are not put stay blank. The 4-byte SERIAL_NEXT at 75 ends at byte 78, which leaves
  // bytes 79-80 of the 80 as the two blanks expected below.
  const std::string bytes = test::RawRecord(80).put(1, "SHIRT       ").put(15, "M               ")
                                .put(73, test::le16(13)).put(75, test::le32(0)).bytes();
  const std::string out = dump_file("INSERIAL.RND", bytes);
  EXPECT_NE(out.find("-- record 1: INSERIAL detail record\nSERIAL_PRODUCT = \"SHIRT       \"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("SERIAL_KIND = 13\nSERIAL_NEXT = 0\n(bytes 79-80) = 2 blanks\n"), std::string::npos) << out;
}

// The count claims 2147483647 records, but only two follow record 1. One more than that count no
// longer fits a 32-bit int, so the count has to be cut down before record 1 is added to it.
TEST(Dump, ATransactionCountAsLargeAsItGoesIsCutToTheRecordsThere) {
  // BODY_RECORD_COUNT at its highest: the header and item that are there are
  // still told as such.
  const std::string bytes = test::RawRecord(128).put(1, test::le32(INT32_MAX)).bytes() +
                            test::RawRecord(128).put(1, "H").put(62, test::le16(1)).bytes() +
                            test::RawRecord(128).put(1, "B").bytes();
  const std::string out = dump_file("PSBDY.RND", bytes);
  EXPECT_NE(out.find("-- record 2: PSBDY header record\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-- record 3: PSBDY item record\n"), std::string::npos);
}

// Both values are NaNs that differ only in their lowest bit. Printed as plain numbers they could
// read the same, which would break the rule that two dumps agree exactly when the files do.
TEST(Dump, RealsOfDifferentBitsNeverDumpAlike) {
  // Two NaNs of different stored bits, in a 4-byte and an 8-byte real.
  auto item = [](const std::string& qty, const std::string& price) {
    // Record 1 counts two records, the header and the item. In the item the 4-byte real fills
    // bytes 49-52 and the 8-byte real bytes 53-60.
    return test::RawRecord(128).put(1, test::le32(2)).bytes() +
           test::RawRecord(128).put(1, "H").put(62, test::le16(1)).bytes() +
           test::RawRecord(128).put(1, "B").put(49, qty).put(53, price).bytes();
  };
  const std::string a = item(test::le32(0x7fc00000), test::le_bytes(0x7ff8000000000000ull, 8));
  const std::string b = item(test::le32(0x7fc00001), test::le_bytes(0x7ff8000000000001ull, 8));
  EXPECT_NE(dump_file("PSBDY.RND", a), dump_file("PSBDY.RND", b));
}

TEST_F(DumpTest, ProductLinesAreCountedFromRecordOne) {
  // A second builder writes into the folder the fixture has already filled, and the file read back
  // counts just its two lines.
  test::StoreBuilder lines;
  lines.product_line("HW1");
  lines.product_line("R01");
  lines.write(folder_.path());
  const std::string out = dump("INPRLINE.RND");
  EXPECT_NE(out.find("-- record 1: INPRLINE count record\nPRODUCT_LINE_COUNT = 2\n"), std::string::npos) << out;
  // Record 1 holds the count, so the second product line stands in record 3.
  EXPECT_NE(out.find("-- record 3: INPRLINE product line record\nPRODUCT_LINE_CODE = \"R01\"\n"),
            std::string::npos)
      << out;
}

// The files posting writes are known by their names with a period, year or
// location-and-year suffix, and counted from record 1.
TEST(Dump, PostingFilesAreKnownByTheirSuffixedNames) {
  struct Case {
    const char* name;
    int length;
    const char* record_2;
  };
  for (const Case& c : {Case{"GLBKET24.RND", 160, "GLBKET entry record"}, Case{"ARPROF24.RND", 106, "ARPROF record"},
                        Case{"ARSALE96.RND", 220, "ARSALE customer record"}, Case{"ARBKET.RND", 103, "ARBKET item record"},
                        Case{"INSA0196.RND", 400, "INSA product record"}, Case{"GLBUDGET.RND", 800, "GLBUDGET record"}}) {
    // GLBKET keeps its count in four bytes and the other counted files in two. Each case is two
    // records long, so a count of 1 takes in record 2.
    const std::string count = std::string(c.name).starts_with("GLBKET") ? test::le32(1) : test::le16(1);
    const std::string bytes = test::RawRecord(c.length).put(1, count).bytes() + test::RawRecord(c.length).bytes();
    const std::string out = dump_file(c.name, bytes);
    EXPECT_NE(out.find("-- record 2: " + std::string(c.record_2) + "\n"), std::string::npos) << c.name << "\n" << out;
  }
  // INSA needs both parts of its suffix: INSA0196 is known, INSA01 is not.
  EXPECT_FALSE(known_file("INSA01.RND"));
  // Array elements are numbered from 0: element 0 of these 8-byte reals starts at byte 211, so
  // element 1 starts at 211 + 8 = 219.
  const std::string budget = dump_file("GLBUDGET.RND", test::RawRecord(800).put(211 + 8, test::le_double(2.5)).bytes());
  EXPECT_NE(budget.find("CURRENT_YEARS_BALANCE(1) = 2.5\n"), std::string::npos) << budget;
}

// The receivables lists are counted from record 1 like the product lines:
// entries named by their fields, the module's own bytes shown as they stand.
TEST_F(DumpTest, CustomerTermsAndTypesAreCountedFromRecordOne) {
  test::StoreBuilder lists;
  lists.term("Net 30 days", 30, 0);
  // This description is exactly 12 characters, the full width of its field, so it is expected
  // without padding, while Contractor gets two blanks.
  lists.term("2% 10 net 30", 30, 10);
  lists.customer_type("Contractor");
  lists.write(folder_.path());
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"ARTERM.RND", "-- record 1: ARTERM count record\nTERMS_RECORD_COUNT = 2\n(bytes 3-22) = 20 blanks\n"},
      {"ARTERM.RND", "-- record 3: ARTERM terms record\nTERMS_DESCRIPTION = \"2% 10 net 30\"\n"
                     "(bytes 13-18) = 6 blanks\nTERMS_VALUE_1 = 30\nTERMS_VALUE_2 = 10\n"},
      {"ARTYPE.RND", "-- record 2: ARTYPE type record\nTYPE_DESCRIPTION = \"Contractor  \"\n"},
  };
  for (const auto& c : cases) {
    const std::string out = dump(c.file);
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.file << "\n" << out;
  }
}

TEST(Dump, ThePostingJournalShowsItsPlanAndWhatItAmountsTo) {
  postjrnl::Plan plan;
  plan.header_record = 9;
  plan.invoice_no = "000123";
  plan.date = "940315";
  plan.type = 'S';
  // The two images differ in their last two bytes only, and the dump must show each of them whole.
  plan.entries.push_back({"INVENT01", 4, 3, "abcd", "abCD"});
  const std::string body = postjrnl::encode(plan);
  // The commit mark behind the encoded plan is what makes it count as committed; the same body
  // without the mark is expected below as dropped.
  const std::string out = dump_file("POSTJRNL.RND", body + std::string(postjrnl::kCommitMark));
  EXPECT_NE(out.find("(committed: finished at the next run)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("JOURNAL_HEADER_RECORD = 9\n"), std::string::npos) << out;
  EXPECT_NE(out.find("-- entry 1\nENTRY_FILE = \"INVENT01    \"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("old image = \"abcd\"\nnew image = \"abCD\"\n"), std::string::npos) << out;
  EXPECT_NE(dump_file("POSTJRNL.RND", body).find("(no whole committed plan: dropped at the next run)"),
            std::string::npos);
  // The directory part is dropped at backslashes too, whatever separator the host system uses.
  EXPECT_TRUE(known_file("C:\\DATA\\POSTJRNL.RND"));
}

}  // namespace
}  // namespace orv::dump
