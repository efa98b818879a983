/*
 * Runs the system-file readers and writers against real files in a temporary folder. Most tests
 * write the raw bytes of a file, open it on number 2 and compare what a reader returns, or the
 * bytes a save leaves, with values worked out by hand from the field positions. Raw images keep
 * the expected bytes independent of the layouts under test. A second station on the same folder
 * supplies the lock conflicts and the competing save.
 */
#include "store/system_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "platform/host_file_table.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "shared/block/shared_block.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv {
namespace {

using test::le16;
using test::RawRecord;

constexpr int kFile = 2;

class SystemFilesTest : public ::testing::Test {
 protected:
  // Both stations work on folder_, which is declared before them: members are built in declaration
  // order and destroyed in reverse, so the path exists before either station and the folder
  // outlives both.
  SystemFilesTest() : station_(folder_.path()), other_(folder_.path()) {}
  dos::FileTable& files() { return station_.files(); }
  void open(const char* name, int length) {
    files().open(kFile, name, dos::FileMode::kRandom, length);
  }

  dos::TempFolder folder_;
  test::Station station_;
  test::Station other_;  // a second station sharing the data folder
};

TEST(PsccLengthRule, EachLengthIsClassifiedAndCounted) {
  // 1,600 is also 25 × 64, so it comes out as kCurrent only because file_form compares the exact
  // lengths before it tests for whole 64-byte records. The old-layout length 3,072 is 48 × 64, and
  // over 80 it gives 38.4, counted as 38.
  const struct { int64_t length; pscc::FileForm form; int records; } cases[] = {
      {0, pscc::FileForm::kNew, 0},      {1200, pscc::FileForm::kShort, 15},
      {1600, pscc::FileForm::kCurrent, 20}, {1280, pscc::FileForm::kOld, 16},
      {3072, pscc::FileForm::kOld, 38},  {64, pscc::FileForm::kOld, 1},
      {80, pscc::FileForm::kDamaged, 1}, {1240, pscc::FileForm::kDamaged, 16},  // 15.5 to the even 16
      {1320, pscc::FileForm::kDamaged, 16},  // 16.5 to the even 16
      {825, pscc::FileForm::kDamaged, 10},
  };
  for (auto c : cases) {
    EXPECT_EQ(pscc::file_form(c.length), c.form) << c.length;
    EXPECT_EQ(pscc::record_count(c.length), c.records) << c.length;
  }
}

TEST_F(SystemFilesTest, ASettingsSaveIntoAnEmptyFileWritesTheWholeNewFile) {
  open("PSCC.RND", 80);
  pscc::update_settings(files(), kFile, [](dos::Record& s) { pscc::POLE_MODEL.set(s, "2"); });
  const std::string bytes = folder_.read("PSCC.RND");
  ASSERT_EQ(bytes.size(), 1600u);
  EXPECT_EQ(pscc::file_form(files().lof(kFile)), pscc::FileForm::kCurrent);
  std::string settings = pscc::default_settings().bytes();
  // POLE_MODEL is byte 16 counted from 1, hence index 15 here.
  settings[15] = '2';
  EXPECT_EQ(bytes.substr(0, 80), settings);
  for (int record = 2; record <= 20; ++record) {
    std::string want(80, ' ');
    // CARD_NAME starts at byte 57, offset 56. Record 15 is the one row of a new file that is not
    // wholly blank.
    if (record == 15) want.replace(56, 14, "Cash & Checks ");
    EXPECT_EQ(bytes.substr(static_cast<size_t>(record - 1) * 80, 80), want) << "record " << record;
  }
  EXPECT_TRUE(pscc::list_tenders(files(), kFile).empty());
}

TEST_F(SystemFilesTest, EachScreenReplacesOnlyItsOwnBytes) {
  // A fill of "z" in every byte shows up any byte a save changes outside its own fields, which a
  // blank or default record could hide.
  RawRecord first(80, 'z');
  folder_.write("PSCC.RND", first.bytes() + std::string(1120, ' '));
  open("PSCC.RND", 80);
  // Posting options, pole display, cash drawer: each saved once.
  pscc::update_settings(files(), kFile, [](dos::Record& s) {
    pscc::GL_REALTIME.set(s, "N");
    pscc::STORE_DIVISION.set(s, "07");
  });
  pscc::update_settings(files(), kFile, [](dos::Record& s) { pscc::POLE_WIDTH.set(s, "18"); });
  pscc::update_settings(files(), kFile, [](dos::Record& s) { pscc::DRAWER_CHAR3.set(s, 7); });
  const std::string bytes = folder_.read("PSCC.RND");
  EXPECT_EQ(bytes.size(), 1200u);  // a record-1 save leaves the tender rows alone
  // Offsets are field positions less one: GL_REALTIME 0, STORE_DIVISION 20, DRAWER_CHAR3 22,
  // POLE_WIDTH 24. All three saves must show together, since each reads record 1 afresh and so
  // keeps what the earlier ones wrote.
  std::string want = first.bytes();
  want.replace(0, 1, "N");
  want.replace(20, 2, "07");
  want.replace(22, 2, le16(7));
  want.replace(24, 2, "18");
  EXPECT_EQ(bytes.substr(0, 80), want);
  const dos::Record s = pscc::read_settings(files(), kFile);
  EXPECT_FALSE(pscc::gl_realtime(s));
  EXPECT_EQ(pscc::pole_width(s), 18);
}

TEST_F(SystemFilesTest, ALockHeldByAnotherStationStopsTheSaveAndAFailedSaveLetsGo) {
  open("PSCC.RND", 80);
  other_.files().open(9, "PSCC.RND", dos::FileMode::kRandom, 80);
  other_.files().lock(9);
  try {
    pscc::update_settings(files(), kFile, [](dos::Record&) {});
    FAIL() << "saved under another station's lock";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kPermissionDenied);
  }
  // Still 0 bytes: the lock failed before the new-file write could begin.
  EXPECT_EQ(folder_.read("PSCC.RND").size(), 0u);
  other_.files().unlock(9);
  // The callback throws while the lock is held, so only the unwinding of update_settings can
  // release it.
  EXPECT_THROW(pscc::update_settings(files(), kFile,
                                     [](dos::Record&) { throw dos::Error(dos::kDiskFull); }),
               dos::Error);
  EXPECT_NO_THROW(other_.files().lock(9));  // the failed save released its lock
}

TEST_F(SystemFilesTest, TheTenderListingFollowsRecordOrderAndTheReadersTest) {
  std::string file = pscc::default_settings().bytes();
  for (int record = 2; record <= 20; ++record) {
    RawRecord card(80);
    if (record == 3) card.put(1, "11111");
    // Record 15 carries a merchant number here to show that it is skipped by its record number,
    // not because it is blank.
    if (record == 15) card.put(1, "CASH-NOT-A-CARD");
    // Set up by the 30-character test, not by the first-two test, so this record alone separates
    // the two listings below.
    if (record == 16) card.put(1, "  22222");  // begins with two blanks
    if (record == 20) card.put(1, "33333");
    file += card.bytes();
  }
  folder_.write("PSCC.RND", file);
  open("PSCC.RND", 80);
  auto records = [](const std::vector<pscc::Tender>& tenders) {
    std::string s;
    for (const auto& t : tenders) s += std::to_string(t.record) + " ";
    return s;
  };
  EXPECT_EQ(records(pscc::list_tenders(files(), kFile)), "3 16 20 ");
  EXPECT_EQ(records(pscc::list_tenders(files(), kFile, pscc::MerchantTest::kFirstTwo)), "3 20 ");
  files().close(kFile);
  // 1,200 bytes give a count of 15, so records 16 and 20 drop out and record 3 remains.
  folder_.write("PSCC.RND", file.substr(0, 1200));
  open("PSCC.RND", 80);
  EXPECT_EQ(records(pscc::list_tenders(files(), kFile)), "3 ");
}

// A station's file table that, after the first record it reads by GET,
// lets another station act: the moment between two reads of one listing.
class ActingAfterTheFirstRead : public dos::HostFileTable {
 public:
  using HostFileTable::HostFileTable;
  std::function<void()> after_first_read;
  void get(int number, int64_t record, dos::Record& buffer) override {
    HostFileTable::get(number, record, buffer);
    // The hook is emptied before it runs, so it fires once, even if it should read through this
    // same table.
    if (after_first_read) std::exchange(after_first_read, nullptr)();
  }
};

// A station lists the tenders while another saves the whole tender file
// under its lock, as the tender set-up does, with every card renamed: the
// listing finds the cards of one save or the other, never some of each.
TEST_F(SystemFilesTest, AListingWhileAnotherStationSavesFindsOneTenderFileWhole) {
  // Each card begins with the prefix, such as OLD102 for record 2, so three characters tell which
  // save it came from.
  const auto tender_file = [](const std::string& prefix) {
    std::string file = pscc::default_settings().bytes();
    for (int record = 2; record <= 20; ++record) {
      RawRecord card(80);
      if (record != 15) card.put(1, prefix + std::to_string(100 + record));
      file += card.bytes();
    }
    return file;
  };
  folder_.write("PSCC.RND", tender_file("OLD"));
  const std::string saved = tender_file("NEW");
  other_.files().open(kFile, "PSCC.RND", dos::FileMode::kRandom, 80);
  const auto save_at_the_other_station = [&] {
    other_.files().lock(kFile);
    other_.files().put_records(kFile, 1, saved);
    other_.files().unlock(kFile);
  };
  test::NoDevices devices;
  ActingAfterTheFirstRead listing(dos::Drives({{'C', folder_.path()}}), devices);
  listing.after_first_read = save_at_the_other_station;
  listing.open(kFile, "PSCC.RND", dos::FileMode::kRandom, 80);
  const std::vector<pscc::Tender> tenders = pscc::list_tenders(listing, kFile);
  // The hook is still set if the listing never went through get. Saving now makes the check of the
  // file's final bytes hold on either path.
  if (listing.after_first_read) save_at_the_other_station();  // no moment between two reads: saved after
  ASSERT_EQ(folder_.read("PSCC.RND"), saved);
  // Records 2 to 20 are 19 cards, less record 15.
  ASSERT_EQ(tenders.size(), 18u);
  const std::string first = tenders.front().card.bytes().substr(0, 3);
  for (const pscc::Tender& t : tenders)
    EXPECT_EQ(t.card.bytes().substr(0, 3), first) << "record " << t.record << " of the other save";
}

TEST_F(SystemFilesTest, DivisionTableTakesWholeRecordsAndIsCut) {
  // Record 1 claims 40 divisions, records 2-6 are filler and 36 division records follow, so
  // neither the claim nor the records held sets the result: the limit of 34 does.
  std::string file = RawRecord(73).put(1, le16(40)).bytes();
  for (int r = 2; r <= 6; ++r) file += RawRecord(73, 'g').bytes();
  for (int d = 1; d <= 36; ++d)
    file += RawRecord(73, 'x').put(1, d < 10 ? "0" + std::to_string(d) : std::to_string(d)).bytes();
  folder_.write("SYSPARAM.RND", file);
  open("SYSPARAM.RND", 73);
  SharedBlock block;
  sysparam::load_division_table(files(), kFile, block);
  EXPECT_EQ(block.DIVISION_COUNT, 34);
  // Entry 1 is record 7, which starts after six 73-byte records.
  EXPECT_EQ(block.DIVISION_TABLE[1], file.substr(6 * 73, 73));
  EXPECT_EQ(block.DIVISION_TABLE[34].substr(0, 2), "34");

  // A count of 0 reads none of the division records present.
  files().close(kFile);
  folder_.write("SYSPARAM.RND", RawRecord(73).put(1, le16(0)).bytes() + file.substr(73));
  open("SYSPARAM.RND", 73);
  sysparam::load_division_table(files(), kFile, block);
  EXPECT_EQ(block.DIVISION_COUNT, 0);
  // A count beyond the records held is cut to them.
  files().close(kFile);
  // Eight records after the first make nine in all; records 7-9 are divisions, so the claimed 5
  // becomes 3.
  folder_.write("SYSPARAM.RND", RawRecord(73).put(1, le16(5)).bytes() + file.substr(73, 8 * 73));
  open("SYSPARAM.RND", 73);
  sysparam::load_division_table(files(), kFile, block);
  EXPECT_EQ(block.DIVISION_COUNT, 3);
}

TEST_F(SystemFilesTest, FormsSetUpByThePitchOfEachForm) {
  using sysparam::FormsSetUp;
  const struct {
    int16_t receipt_cpi, invoice_cpi;
    FormsSetUp expected;
  } cases[] = {{0, 0, FormsSetUp::kNone},
               {12, 0, FormsSetUp::kReceiptOnly},
               {0, 17, FormsSetUp::kInvoiceOnly},
               {10, 12, FormsSetUp::kBoth}};
  for (const auto& c : cases) {
    std::string file(73 * 160, ' ');
    // FORM_CPI is at byte 33 of records 132 and 152. Both must be written in every case: two
    // blanks left there would read as 8224, a pitch other than zero.
    file.replace(131 * 73 + 32, 2, le16(c.receipt_cpi));
    file.replace(151 * 73 + 32, 2, le16(c.invoice_cpi));
    folder_.write("SYSPARAM.RND", file);
    open("SYSPARAM.RND", 73);
    EXPECT_EQ(sysparam::forms_set_up(files(), kFile), c.expected) << c.receipt_cpi << "/" << c.invoice_cpi;
    files().close(kFile);
  }
  // With no layout records to read, both pitches come back as 0 and the answer is kNone.
  folder_.write("SYSPARAM.RND", "");
  open("SYSPARAM.RND", 73);
  EXPECT_EQ(sysparam::forms_set_up(files(), kFile), FormsSetUp::kNone);
}

TEST_F(SystemFilesTest, ClerkListKeepsPasswordAndNameOfAtMost60Clerks) {
  open("SYSPASWD.RND", 62);
  EXPECT_TRUE(syspaswd::read_clerk_list(files(), kFile).empty());
  // The count says 70 and 70 clerk records follow, so only the limit of 60 can shorten the list.
  files().put(kFile, 1, RawRecord(62).put(1, le16(70)).record());
  for (int i = 1; i <= 70; ++i)
    files().put(kFile, i + 1, RawRecord(62, 'q').put(13, "Clerk " + std::to_string(i)).record());
  const auto clerks = syspaswd::read_clerk_list(files(), kFile);
  ASSERT_EQ(clerks.size(), 60u);
  // 12 password bytes, 7 of name and 18 of fill make the 37 bytes kept; the other 25 of the record
  // are dropped.
  EXPECT_EQ(clerks[0], std::string(12, 'q') + "Clerk 1" + std::string(18, 'q'));
}

}  // namespace
}  // namespace orv
