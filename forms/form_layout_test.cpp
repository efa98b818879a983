/*
 * Exercises loading and saving of a form layout against a real SYSPARAM file in a test folder. The
 * fixture writes raw 73-byte records, runs a load or save through the machine's statements and
 * file table, then compares either the layout's fields or the file's bytes. Expected bytes are put
 * together by hand, so an error shared by the load and the save cannot hide itself. The later
 * tests add a second station on the same folder, which holds the lock, or saves in the middle of a
 * load; the recording handler's reaction decides whether a failed statement is retried or given
 * up.
 */
#include "forms/form_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "forms/forms_test_support.h"
#include "platform/dos_error.h"
#include "platform/fake_devices.h"
#include "platform/file_table.h"
#include "platform/host_file_table.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv::forms {
namespace {

using orv::test::le16;
using orv::test::le_double;
using orv::test::RawRecord;

// Each test gets a new machine and folder, so SYSPARAM does not exist until store() or a save
// makes it.
class FormLayoutTest : public ::testing::Test {
 protected:
  // SYSPARAM with the given records (number, bytes) and nothing else.
  void store(const std::vector<std::pair<int, std::string>>& records) {
    // Record n starts at byte (n - 1) * 73, so record 7 fills bytes 438 to 510. Records left out
    // before the highest one become zero bytes, and an empty list gives a file of length 0. Each
    // entry must be exactly 73 bytes, since another length would shift what follows it.
    std::string file;
    for (const auto& [n, bytes] : records) {
      const size_t at = static_cast<size_t>(n - 1) * 73;
      if (file.size() < at + 73) file.resize(at + 73, '\0');
      file.replace(at, 73, bytes);
    }
    f.m.folder.write("SYSPARAM.RND", file);
  }
  // Starts from a fresh empty layout each time, so what a test finds in it is either a default or
  // came from the file. File number 5 keeps clear of the 2 used by the save.
  FormLayout load(Form form) {
    FormLayout l = empty_layout(form, "Receipt ", "Invoice ");
    load_form_layout(f.statements, f.m.files, f.block, 5, l);
    return l;
  }
  // Another station holding SYSPARAM locked as file 1.
  static void lock_on(orv::test::Station& other) {
    // The lock stays until the caller unlocks file 1 or the station goes away, so the station must
    // outlive the part of the test that needs it.
    other.files().open(1, "SYSPARAM.RND", dos::FileMode::kRandom, 73);
    other.files().lock(1);
  }
  std::string sysparam() const { return f.m.folder.read("SYSPARAM.RND"); }
  std::string record(const std::string& file, int n) const { return file.substr(static_cast<size_t>(n - 1) * 73, 73); }

  test::FarnMachine f;
};

TEST_F(FormLayoutTest, FormNeverSavedReadsAsZerosWithDefaultOptions) {
  // One record makes the file non-empty but ends it at byte 511, far short of record 150. The load
  // therefore runs in full and finds nothing stored for the invoice; COPIES must still come out as
  // 1 and the flags as "N".
  store({{7, RawRecord(73).put(1, "01").bytes()}});
  const FormLayout l = load(Form::kInvoice);
  for (const HeadingField& h : l.heading) EXPECT_EQ(h.line + h.column, 0);
  EXPECT_EQ(l.FORM_CPI, 0);
  EXPECT_EQ(l.FORM_LINES, 0);
  EXPECT_EQ(l.COPIES, 1);
  EXPECT_EQ(l.LINES_BETWEEN_RECEIPTS, 0);
  EXPECT_EQ(l.HEADER_LINE[0], "");
  EXPECT_EQ(l.HEADER_EXPAND[3], "N");
  EXPECT_EQ(l.SIGNATURE_LINE + l.AUTO_PRINT + l.PRINT_FRENCH, "NNN");
  EXPECT_EQ(l.AUTO_PRINT_AMOUNT, 0);
  EXPECT_FALSE(f.m.files.is_open(5));
}

// An empty SYSPARAM, or none at all (a load only reads: it makes none).
TEST_F(FormLayoutTest, EmptyOrMissingFileChangesNothing) {
  // The missing case has to come first: store() creates the file, and it would still be there for
  // a second pass.
  for (const bool there : {false, true}) {
    SCOPED_TRACE(there ? "empty" : "missing");
    if (there) store({});
    FormLayout l = empty_layout(Form::kReceipt, "Receipt ", "Invoice ");
    // Values that differ from the empty layout's own, so that a load which reset the fields would
    // be noticed.
    l.FORM_CPI = 12;
    l.heading[7].line = 10;
    l.COPIES = 3;
    load_form_layout(f.statements, f.m.files, f.block, 5, l);
    EXPECT_EQ(l.FORM_CPI, 12);
    EXPECT_EQ(l.heading[7].line, 10);
    EXPECT_EQ(l.COPIES, 3);
    EXPECT_FALSE(f.m.files.is_open(5));
    if (there) EXPECT_EQ(sysparam(), "");
    else EXPECT_FALSE(f.m.folder.exists("SYSPARAM.RND"));
  }
}

// Record base+138 with the given bytes at 37-55 over header line 4.
std::string options_record(const std::string& flag4, const std::string& signature, int16_t between,
                           int16_t copies, const std::string& auto_print, const std::string& french,
                           double amount) {
  // The layout of the bytes, counted from 1: text 1-35, its flag 36, signature 37, amount 42-49,
  // lines between 50-51, copies 52-53, automatic print 54, French 55.
  return RawRecord(73).put(1, std::string(35, 'h')).put(36, flag4).put(37, signature).put(42, le_double(amount))
      .put(50, le16(between)).put(52, le16(copies)).put(54, auto_print).put(55, french).bytes();
}

TEST_F(FormLayoutTest, StoredOptionsAreTakenAsReadersMust) {
  const struct {
    const char* what;
    Form form;
    std::string flag4, signature;
    int16_t between, copies;
    std::string auto_print, french;
    double amount;
    // expected
    std::string header4, expand4, signature_read;
    int16_t between_read, copies_read;
    std::string auto_read, french_read;
    double amount_read;
  } cases[] = {
      {"in range", Form::kInvoice, "Y", "Y", 99, 9, "Y", "Y", 500.004, std::string(35, 'h'), "Y", "Y", 99, 9, "Y", "Y", 500.0},
      {"flag N keeps the text", Form::kInvoice, "N", "N", 0, 1, "N", "N", 12.345, std::string(35, 'h'), "N", "N", 0, 1, "N", "N", 12.35},
      {"out of range", Form::kInvoice, " ", "x", 100, 0, "y", "n", 0, "", "N", "N", 0, 1, "N", "N", 0},
      {"below range", Form::kInvoice, "\0", "\0", -1, 10, "\0", "\0", 0, "", "N", "N", 0, 1, "N", "N", 0},
      {"receipt amount bytes never read", Form::kReceipt, "Y", "N", 9, 2, "Y", "N", 500, std::string(35, 'h'), "Y", "N", 9, 2, "Y", "N", 0},
  };
  for (const auto& c : cases) {
    const int base = c.form == Form::kInvoice ? 150 : 130;
    // Taking one character through c_str() yields a single zero byte for the "\0" rows, whose
    // strings are empty because the literal ends at its first character. The record is number 158
    // for the invoice and 138 for the receipt.
    store({{base + 8, options_record(std::string(c.flag4.c_str(), 1), std::string(c.signature.c_str(), 1), c.between,
                                     c.copies, std::string(c.auto_print.c_str(), 1), std::string(c.french.c_str(), 1),
                                     c.amount)}});
    const FormLayout l = load(c.form);
    EXPECT_EQ(l.HEADER_LINE[3], c.header4) << c.what;
    EXPECT_EQ(l.HEADER_EXPAND[3], c.expand4) << c.what;
    EXPECT_EQ(l.SIGNATURE_LINE, c.signature_read) << c.what;
    EXPECT_EQ(l.LINES_BETWEEN_RECEIPTS, c.between_read) << c.what;
    EXPECT_EQ(l.COPIES, c.copies_read) << c.what;
    EXPECT_EQ(l.AUTO_PRINT, c.auto_read) << c.what;
    EXPECT_EQ(l.PRINT_FRENCH, c.french_read) << c.what;
    EXPECT_DOUBLE_EQ(l.AUTO_PRINT_AMOUNT, c.amount_read) << c.what;
  }
}

FormLayout sample_invoice() {
  FormLayout l = empty_layout(Form::kInvoice, "Receipt ", "Invoice ");
  for (int k = 0; k < kHeadingFieldCount; ++k) {
    l.heading[static_cast<size_t>(k)].line = static_cast<int16_t>(k + 1);
    l.heading[static_cast<size_t>(k)].column = static_cast<int16_t>(100 + k);
  }
  for (int k = 0; k < 7; ++k) l.detail[static_cast<size_t>(k)].column = static_cast<int16_t>(10 * k + 1);
  for (int k = 0; k < 5; ++k) l.payment[static_cast<size_t>(k)].column = static_cast<int16_t>(20 * k + 2);
  l.FIRST_DETAIL_LINE = 19;
  l.MAX_DETAIL_LINES = 10;
  l.DETAIL_SEPARATOR = 2;
  l.FORM_LINES = 66;
  l.FORM_CPI = 17;
  l.GENERAL_MESSAGE_1 = "THANK YOU";
  l.GENERAL_MESSAGE_2 = "COME AGAIN";
  l.HEADER_LINE = {"ONE", "", "THREE", "FOUR"};
  l.HEADER_EXPAND = {"Y", "N", "N", "Y"};
  l.SIGNATURE_LINE = "Y";
  l.AUTO_PRINT_AMOUNT = 250.5;
  l.LINES_BETWEEN_RECEIPTS = 9;
  l.COPIES = 2;
  l.AUTO_PRINT = "Y";
  l.PRINT_FRENCH = "Y";
  return l;
}

TEST_F(FormLayoutTest, SavedRecordsHoldTheImagesAndLeaveTheOtherFormUnchanged) {
  std::vector<std::pair<int, std::string>> before;
  // The fill covers the receipt's records, the gap up to 150 and two records past 158, so a write
  // outside the invoice's nine shows up as a lost "z".
  for (int n = 130; n <= 160; ++n) before.push_back({n, std::string(73, 'z')});
  store(before);
  const FormLayout saved = sample_invoice();
  ASSERT_TRUE(save_form_layout(f.statements, f.m.files, f.block, saved));
  EXPECT_TRUE(f.handler.seen.empty());
  EXPECT_FALSE(f.m.files.is_open(kSaveFile));

  const std::string file = sysparam();
  for (int n = 130; n <= 160; ++n) {
    const bool invoice_record = n >= 150 && n <= 158;
    // The invoice's own records pass here whatever they hold; several of them are compared in full
    // below.
    EXPECT_EQ(invoice_record || record(file, n) == std::string(73, 'z'), true) << "record " << n;
  }
  // The images at the stored offsets, built here by hand.
  std::string heads;
  for (int k = 1; k <= 14; ++k) heads += le16(static_cast<int16_t>(14 + k)) + le16(static_cast<int16_t>(113 + k));
  EXPECT_EQ(record(file, 151), heads + std::string(17, ' '));
  std::string det;
  // Seven detail columns, three detail settings, five payment columns, then form length and pitch:
  // 17 integers, 34 bytes, with the pitch last at bytes 33-34.
  for (int k = 0; k < 7; ++k) det += le16(static_cast<int16_t>(10 * k + 1));
  det += le16(19) + le16(10) + le16(2);
  for (int k = 0; k < 5; ++k) det += le16(static_cast<int16_t>(20 * k + 2));
  det += le16(66) + le16(17);
  EXPECT_EQ(record(file, 152), det + std::string(39, ' '));
  EXPECT_EQ(record(file, 153), "THANK YOU" + std::string(64, ' '));
  EXPECT_EQ(record(file, 155), "ONE" + std::string(32, ' ') + "Y" + std::string(37, ' '));
  // The two zero integers are bytes 38-41, between the signature flag and the amount; the save
  // writes them as zeros, not blanks.
  EXPECT_EQ(record(file, 158), "FOUR" + std::string(31, ' ') + "YY" + le16(0) + le16(0) + le_double(250.5) +
                                   le16(9) + le16(2) + "YY" + std::string(18, ' '));

  FormLayout read = empty_layout(Form::kInvoice, "Receipt ", "Invoice ");
  load_form_layout(f.statements, f.m.files, f.block, 5, read);
  EXPECT_EQ(read.heading[27].column, 127);
  // Header text comes back padded to its full 35 characters, so it does not equal the shorter
  // string that was saved. Its flag is "N", and the text is kept all the same.
  EXPECT_EQ(read.HEADER_LINE[2], "THREE" + std::string(30, ' '));
  EXPECT_EQ(read.HEADER_EXPAND, saved.HEADER_EXPAND);
  EXPECT_EQ(read.AUTO_PRINT_AMOUNT, 250.5);
  // The letter z is byte 0x7A, so two of them read as one integer give 0x7A7A. They come from
  // record 132, which the invoice's save must not touch.
  EXPECT_EQ(read.OTHER_FORM_CPI, 0x7a7a);  // the receipt's bytes 33-34 as stored
}

TEST_F(FormLayoutTest, ReceiptSaveLeavesItsAmountBytesBlank) {
  FormLayout l = sample_invoice();
  // Only the offsets change, sending the records to 130-138. The amount of 250.5 stays in the
  // layout, so the blanks expected at bytes 42-49 show that the save left it out.
  l.offset = 0;
  l.other_offset = 20;
  ASSERT_TRUE(save_form_layout(f.statements, f.m.files, f.block, l));
  EXPECT_EQ(record(sysparam(), 138).substr(41, 8), std::string(8, ' '));
  // No file was stored beforehand: the save creates it, and its last record, 138, sets the size at
  // 10074 bytes.
  EXPECT_EQ(sysparam().size(), 138u * 73);
}

TEST_F(FormLayoutTest, AnotherStationsLockMakesTheSaveWaitBeforeItWritesAnything) {
  store({{7, std::string(73, 'd')}});
  const std::string before = sysparam();
  orv::test::Station other(f.m.folder.path());
  lock_on(other);
  // Runs at the moment the save fails, which is where the file must still be unchanged. Unlocking
  // before answering retry matters, as the repeated statement would otherwise fail again.
  f.handler.react = [&](const dos::Error&, int) {
    EXPECT_EQ(sysparam(), before);
    other.files().unlock(1);
    return dos::Resume::kRetry;
  };
  ASSERT_TRUE(save_form_layout(f.statements, f.m.files, f.block, sample_invoice()));
  // A single failure, at the statement that takes the lock, means the retry repeated that step
  // alone and no write was tried before it.
  ASSERT_EQ(f.handler.seen.size(), 1u);
  EXPECT_EQ(f.handler.seen[0].error, dos::kPermissionDenied);
  EXPECT_EQ(f.handler.seen[0].statement, 41120);
  EXPECT_EQ(record(sysparam(), 152).substr(32, 2), le16(17));
}

TEST_F(FormLayoutTest, GivenUpLockWritesNothing) {
  store({{7, std::string(73, 'd')}});
  const std::string before = sysparam();
  orv::test::Station other(f.m.folder.path());
  lock_on(other);
  // Resuming at the next statement leaves the save without its lock. It must notice this, skip the
  // writes, still close file 2 and return false.
  f.handler.react = [](const dos::Error&, int) { return dos::Resume::kNext; };
  EXPECT_FALSE(save_form_layout(f.statements, f.m.files, f.block, sample_invoice()));
  EXPECT_EQ(sysparam(), before);
  EXPECT_FALSE(f.m.files.is_open(kSaveFile));
}

// A station's file table that, after the first record it reads, lets
// another station act: the moment between two reads of one load.
class ActingAfterTheFirstRead : public dos::HostFileTable {
 public:
  using HostFileTable::HostFileTable;
  std::function<void()> after_first_read;
  void get(int number, int64_t record, dos::Record& buffer) override {
    HostFileTable::get(number, record, buffer);
    // The record is already in the buffer when the other station acts, so the load goes on with
    // old bytes in hand. The exchange empties the hook before calling it, so later reads do not
    // set it off again.
    if (after_first_read) std::exchange(after_first_read, nullptr)();
  }
};

// A station printing loads the layout while another saves a layout whose
// heading and header lines differ, the save landing after the load's first
// read: the load finds one layout whole, never the first records of one
// with the last of the other.
TEST_F(FormLayoutTest, ALoadWhileAnotherStationSavesFindsOneLayoutWhole) {
  FormLayout one = sample_invoice(), other = sample_invoice();
  // Every heading column moves by one, giving 101 to 128 against 100 to 127, so any heading field
  // tells which layout it came from.
  for (HeadingField& h : other.heading) h.column = static_cast<int16_t>(h.column + 1);
  other.HEADER_LINE = {"FIVE", "SIX", "", "EIGHT"};
  ASSERT_TRUE(save_form_layout(f.statements, f.m.files, f.block, one));
  dos::FakeDevices devices;
  ActingAfterTheFirstRead printing(dos::Drives({{'C', f.m.folder.path()}}), devices);
  orv::test::Station setting_up(f.m.folder.path());
  // The save is expected to succeed in the middle of the load, so the load cannot get its whole
  // layout by keeping writers out.
  printing.after_first_read = [&] { ASSERT_TRUE(save_form_layout(f.statements, setting_up.files(), f.block, other)); };
  FormLayout l = empty_layout(Form::kInvoice, "Receipt ", "Invoice ");
  load_form_layout(f.statements, printing, f.block, 5, l);
  EXPECT_EQ(printing.after_first_read, nullptr) << "the other station saved amid the load";
  const bool first = l.heading[0].column == one.heading[0].column;
  EXPECT_EQ(l.HEADER_LINE[0].starts_with("ONE"), first) << "heading of one layout, header lines of the other";
  EXPECT_EQ(l.heading[27].column, (first ? one : other).heading[27].column);
}

}  // namespace
}  // namespace orv::forms
