#include "utilities/keld/invoice_removal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"
#include "platform/statement.h"
#include "shared/block/shared_block.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "tests/support/kill_points.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "tools/dump/dump.h"

namespace orv {
namespace {

using test::StoreBuilder;
using test::Transaction;

constexpr int kLength = removal::kRecordLength;

// Record r (1-based) of a file image.
std::string record_of(const std::string& image, int r) {
  return image.substr(static_cast<size_t>(r - 1) * kLength, kLength);
}

// The new files as the rules make them, written out by the test from the
// records of the old ones: which records are kept, in which order, and
// what their links become.
struct Expected {
  std::string body;     // data records
  std::string details;  // detail records
  int16_t posted_layaways = 0;

  // Old records from .. from + count - 1 copied unchanged.
  void copy(const std::string& old_body, int from, int count) {
    for (int r = from; r < from + count; ++r) body += record_of(old_body, r);
  }
  // An old header with its links set to their new records.
  void header(const std::string& old_body, int r, int32_t link, int16_t pshdr_rec) {
    dos::Record h(kLength);
    h.assign(record_of(old_body, r));
    psbdy::HDR_LINK.set(h, link);
    psbdy::HDR_PSHDR_REC.set(h, pshdr_rec);
    body += h.bytes();
  }
  void detail(const std::string& old_details, int r, int32_t body_rec) {
    dos::Record d(kLength);
    d.assign(record_of(old_details, r));
    pshdr::PSHDR_BODY_REC.set(d, body_rec);
    details += d.bytes();
  }
  std::string body_file() const {
    dos::Record control(kLength);
    control.set_text(1, kLength, "");
    control.set_i32(1, static_cast<int32_t>(body.size() / kLength));
    control.set_i16(5, posted_layaways);
    return control.bytes() + body;
  }
  std::string details_file() const {
    dos::Record control(kLength);
    control.set_text(1, kLength, "");
    control.set_i16(1, static_cast<int16_t>(details.size() / kLength));
    return control.bytes() + details;
  }
};

// A store on a test machine and the removal run over its files.
struct RemovalRun {
  // The store written, its files kept as they were, the removal run.
  removal::Outcome run(const std::string& cut_off) {
    store.write(tm.files);
    old_body = tm.folder.read("PSBDY.RND");
    old_details = tm.folder.read("PSHDR.RND");
    return run_on_written_store(cut_off);
  }
  removal::Outcome run_on_written_store(const std::string& cut_off) {
    dos::Statements statements;
    return removal::remove_posted_invoices(tm.files, statements, removal::names(block), cut_off);
  }
  void expect_files(const Expected& e) const {
    EXPECT_EQ(dump::dump_file("PSBDY.RND", tm.folder.read("PSBDY.RND")), dump::dump_file("PSBDY.RND", e.body_file()));
    EXPECT_EQ(dump::dump_file("PSHDR.RND", tm.folder.read("PSHDR.RND")),
              dump::dump_file("PSHDR.RND", e.details_file()));
    EXPECT_FALSE(tm.folder.exists("PSBDY.NEW"));
    EXPECT_FALSE(tm.folder.exists("PSHDR.NEW"));
    EXPECT_FALSE(tm.folder.exists("PSREMOVE.NEW"));
  }
  Transaction& sale(const char* invoice, const char* date, const char* posted) {
    Transaction& t = store.transaction('S', invoice, date);
    psbdy::HDR_POSTED.set(t.header, posted);
    t.item("WIDGET", "Widget, blue", 1, 9.99);
    t.payment(TENDER_CODE::CASH, 9.99);
    return t;
  }

  test::TestMachine tm;
  SharedBlock block = default_short_block();
  StoreBuilder store;
  std::string old_body, old_details;
};

class InvoiceRemovalTest : public ::testing::Test, public RemovalRun {
 protected:
  // Three posted sales removed and an open layaway kept (its details
  // "Kept layaway"), the removal stopped between its two replacements: the
  // new PSBDY beside the old PSHDR, the new one and the marker beside them.
  void stop_between_the_replacements() {
    for (const char* invoice : {"1", "2", "3"}) sale(invoice, "961201", "Y").details("Removed " + std::string(invoice));
    Transaction& open = sale("4", "961201", "Y");
    psbdy::HDR_TRANS_TYPE.set(open.header, "L");
    psbdy::HDR_OUTSTANDING.set(open.header, "Y");
    open.details("Kept layaway");
    ASSERT_EQ(run("961205"), removal::Outcome::kDone);
    tm.folder.write("PSHDR.NEW", tm.folder.read("PSHDR.RND"));
    tm.folder.write("PSHDR.RND", old_details);
    tm.folder.write("PSREMOVE.NEW", "E:\\DATA\\PSBDY.RND E:\\DATA\\PSHDR.RND\r\n");
  }
};

// Each case: the store, the cut-off and the new files written by hand from
// the rules. Records are the old files' record numbers.
TEST(InvoiceRemoval, KeepsAndRemovesByTheRules) {
  struct Case {
    const char* name;
    std::function<void(RemovalRun&)> build;
    std::function<Expected(const std::string& body, const std::string& details)> expected;
  };
  const std::vector<Case> cases = {
      {"a posted sale of the cut-off date goes, the day after stays",
       [](RemovalRun& t) {
         t.sale("1", "961205", "Y");
         t.sale("2", "961206", "Y");
       },
       [](const std::string& b, const std::string&) {
         Expected e;
         e.copy(b, 5, 3);  // invoice 2 at records 5-7 becomes 2-4
         return e;
       }},
      {"an open layaway and an unposted sale stay, whatever their dates",
       [](RemovalRun& t) {
         Transaction& l = t.store.transaction('L', "1", "900101");
         psbdy::HDR_POSTED.set(l.header, "Y");
         psbdy::HDR_OUTSTANDING.set(l.header, "Y");
         l.payment(TENDER_CODE::CASH, 10);
         t.sale("2", "900101", "N");
         t.sale("3", "900101", "Y");
       },
       [](const std::string& b, const std::string&) {
         Expected e;
         e.copy(b, 2, 5);  // the layaway (2-3) and the unposted sale (4-6)
         e.posted_layaways = 1;
         return e;
       }},
      {"the cash customer's details follow their kept sale both ways",
       [](RemovalRun& t) {
         t.sale("1", "961201", "Y").details("Gone Buyer");
         t.sale("2", "961201", "N");
         t.sale("3", "961201", "N").details("Kept Buyer");
       },
       [](const std::string& b, const std::string& d) {
         Expected e;
         e.copy(b, 5, 3);      // sale 2 at 2-4
         e.header(b, 8, 0, 2);  // sale 3 at 5, its details now record 2
         e.copy(b, 9, 2);
         e.detail(d, 3, 5);
         return e;
       }},
      {"a chain whose posted layaway lies before the cut-off stays with its open pick-up",
       [](RemovalRun& t) {
         t.sale("1", "961201", "Y");
         Transaction& l = t.store.transaction('L', "2", "961120");
         psbdy::HDR_POSTED.set(l.header, "Y");
         l.payment(TENDER_CODE::CASH, 20);
         t.sale("3", "961201", "Y");
         Transaction& p = t.store.transaction('P', "4", "961205");
         psbdy::HDR_LINK.set(p.header, 5);  // the layaway's header
         psbdy::HDR_OUTSTANDING.set(p.header, "Y");
         p.payment(TENDER_CODE::CASH, 80);
       },
       [](const std::string& b, const std::string&) {
         Expected e;
         e.copy(b, 5, 2);        // the layaway at 2-3
         e.header(b, 10, 2, 0);  // the pick-up at 4, linked to 2
         e.copy(b, 11, 1);
         e.posted_layaways = 1;
         return e;
       }},
      {"a header with bad counts stays with the records up to the next header",
       [](RemovalRun& t) {
         Transaction& bad = t.sale("1", "900101", "Y");
         bad.keep_header_counts = true;
         psbdy::HDR_ITEM_COUNT.set(bad.header, 1200);
         t.sale("2", "900101", "Y");
         t.sale("3", "961210", "Y");
       },
       [](const std::string& b, const std::string&) {
         Expected e;
         e.copy(b, 2, 3);  // the bad header and its item and payment
         e.copy(b, 8, 3);  // sale 3
         return e;
       }},
      {"a payment beginning with H is no header",
       [](RemovalRun& t) {
         Transaction& gone = t.sale("1", "961201", "Y");
         gone.payments.front().set_text(1, 1, "H");
         Transaction& kept = t.sale("2", "961210", "Y");
         kept.payments.front().set_text(1, 1, "H");
       },
       [](const std::string& b, const std::string&) {
         Expected e;
         e.copy(b, 5, 3);
         return e;
       }},
      {"empty files give empty copies", [](RemovalRun&) {},
       [](const std::string&, const std::string&) { return Expected{}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemovalRun t;
    c.build(t);
    ASSERT_EQ(t.run("961205"), removal::Outcome::kDone);
    t.expect_files(c.expected(t.old_body, t.old_details));
  }
}

// Records past a file's count are a sale a till was stopped amid (its
// records and details written, not yet its counts): the removal takes each
// file as far as its count, as every other program does, and leaves them out.
TEST(InvoiceRemovalCounts, RecordsPastTheCountsAreLeftOut) {
  RemovalRun t;
  t.sale("1", "961201", "Y");
  t.sale("2", "961201", "N").details("Kept Buyer");
  t.sale("3", "961205", "N").details("Half-written Buyer");
  t.store.write(t.tm.files);
  std::string body = t.tm.folder.read("PSBDY.RND"), details = t.tm.folder.read("PSHDR.RND");
  body.replace(0, 4, dos::mkl(6));      // sale 3 (records 8-10) past it
  details.replace(0, 2, dos::mki(1));  // its details (record 3) past it
  t.tm.folder.write("PSBDY.RND", body);
  t.tm.folder.write("PSHDR.RND", details);
  ASSERT_EQ(t.run_on_written_store("961205"), removal::Outcome::kDone);
  Expected e;
  e.header(body, 5, 0, 2);  // sale 2 at 2, its details now record 2
  e.copy(body, 6, 2);
  e.detail(details, 2, 2);
  t.expect_files(e);
}

TEST(AgreedCount, IsTheCountCutToTheRecordsHeld) {
  const struct {
    int64_t length, count;
    std::optional<int32_t> agreed;
  } cases[] = {
      {0, 7, 0},         {128, 0, 0},           {128 * 4, 3, 3},        {128 * 4, 9, 3},
      {128 * 4, 2, 2},   {128 * 4, -1, {}},     {128 * 4 + 5, 3, 3},    {128 * 4 + 5, 4, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(removal::agreed_count(c.length, c.count), c.agreed) << c.length << " " << c.count;
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A sale as the sales program writes one with a cash customer's details
// while a removal lies stopped: its header after the body's last record,
// its details after the details' last, each naming the other, the counts
// raised. Returns the header's record.
int32_t write_sale_with_details(test::TestMachine& tm, const std::string& invoice) {
  std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND");
  dos::Record control(kLength);
  control.assign(record_of(body, 1));
  const int32_t header_record = psbdy::BODY_RECORD_COUNT.get(control) + 2;
  psbdy::BODY_RECORD_COUNT.set(control, header_record - 1);
  body.replace(0, kLength, control.bytes());
  dos::Record detail_control(kLength);
  detail_control.assign(record_of(details, 1));
  const int16_t detail_record = static_cast<int16_t>(pshdr::PSHDR_COUNT.get(detail_control) + 2);
  pshdr::PSHDR_COUNT.set(detail_control, static_cast<int16_t>(detail_record - 1));
  details.replace(0, kLength, detail_control.bytes());
  dos::Record header(kLength), detail(kLength);
  header.set_text(1, kLength, "");
  psbdy::RECORD_KIND.set(header, "H");
  psbdy::HDR_TRANS_TYPE.set(header, "L");
  psbdy::HDR_INVOICE_NO.set(header, invoice);
  psbdy::HDR_ITEM_COUNT.set(header, 0);
  psbdy::HDR_PAYMENT_COUNT.set(header, 0);
  psbdy::HDR_PSHDR_REC.set(header, detail_record);
  detail.set_text(1, kLength, "");
  pshdr::PSHDR_INVOICE_NO.set(detail, invoice);
  pshdr::PSHDR_NAME.set(detail, "Walk-in " + invoice);
  pshdr::PSHDR_BODY_REC.set(detail, header_record);
  body.resize(static_cast<size_t>(header_record - 1) * kLength);
  body += header.bytes();
  details.resize(static_cast<size_t>(detail_record - 1) * kLength);
  details += detail.bytes();
  tm.folder.write("PSBDY.RND", body);
  tm.folder.write("PSHDR.RND", details);
  return header_record;
}

// The details a header names, or "" when it names none its details name back.
std::string details_of(const test::TestMachine& tm, int32_t header_record) {
  const std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND");
  dos::Record header(kLength), detail(kLength), control(kLength);
  header.assign(record_of(body, header_record));
  control.assign(record_of(details, 1));
  const int p = psbdy::HDR_PSHDR_REC.get(header);
  if (p < 2 || p > pshdr::PSHDR_COUNT.get(control) + 1) return "";
  detail.assign(record_of(details, p));
  if (pshdr::PSHDR_BODY_REC.get(detail) != header_record) return "";
  std::string name = pshdr::PSHDR_NAME.get(detail);
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

// Stopped by a kill after its marker, the removal leaves the stations the
// live files to go on with; the next start of KELD finishes or undoes it
// without losing what they wrote meanwhile.
TEST_F(InvoiceRemovalTest, WhatTheStationsWroteWhileARemovalLayStoppedIsKept) {
  dos::Statements statements;
  const removal::Names names = removal::names(block);

  // Stopped between the two replacements: the new PSBDY, the old PSHDR.
  stop_between_the_replacements();
  const int32_t written = write_sale_with_details(tm, "5");
  EXPECT_TRUE(removal::finish_interrupted_removal(tm.files, statements, names));
  EXPECT_EQ(details_of(tm, 2), "Kept layaway");
  EXPECT_EQ(details_of(tm, written), "Walk-in 5");
  EXPECT_FALSE(tm.folder.exists("PSHDR.NEW") || tm.folder.exists("PSREMOVE.NEW"));

  // Stopped before the first: the live files as they were, written to since.
  const std::string body = tm.folder.read("PSBDY.RND");
  tm.folder.write("PSBDY.NEW", body.substr(0, kLength));
  tm.folder.write("PSHDR.NEW", std::string(kLength, ' '));
  tm.folder.write("PSREMOVE.NEW", "E:\\DATA\\PSBDY.RND E:\\DATA\\PSHDR.RND\r\n");
  const int32_t later = write_sale_with_details(tm, "6");
  EXPECT_TRUE(removal::finish_interrupted_removal(tm.files, statements, names));
  EXPECT_EQ(details_of(tm, written), "Walk-in 5");
  EXPECT_EQ(details_of(tm, later), "Walk-in 6");
  EXPECT_FALSE(tm.folder.exists("PSBDY.NEW") || tm.folder.exists("PSHDR.NEW") || tm.folder.exists("PSREMOVE.NEW"));
}

// The links of a pair of transaction files, read from their bytes: each
// counted header's invoice and the name of the details it names that name
// it back ("-" for none), then how many counted details no header names.
std::string links_of(const std::string& body, const std::string& details) {
  dos::Record control(kLength), header(kLength), detail(kLength);
  control.assign(record_of(body, 1));
  const int32_t body_count = psbdy::BODY_RECORD_COUNT.get(control);
  control.assign(record_of(details, 1));
  const int detail_count = pshdr::PSHDR_COUNT.get(control);
  std::vector<bool> named(static_cast<size_t>(detail_count) + 2, false);
  std::string out;
  for (int32_t r = 2; r <= body_count + 1;) {
    header.assign(record_of(body, r));
    if (psbdy::RECORD_KIND.get(header) != "H") return out + " record " + std::to_string(r) + " is no header";
    const int p = psbdy::HDR_PSHDR_REC.get(header);
    std::string name = "-";
    if (p >= 2 && p <= detail_count + 1) {
      detail.assign(record_of(details, p));
      if (pshdr::PSHDR_BODY_REC.get(detail) == r) {
        name = pshdr::PSHDR_NAME.get(detail);
        name.erase(name.find_last_not_of(' ') + 1);
        named[static_cast<size_t>(p)] = true;
      }
    }
    std::string invoice = psbdy::HDR_INVOICE_NO.get(header);
    invoice.erase(0, invoice.find_first_not_of(' '));
    out += invoice.substr(0, invoice.find_last_not_of(' ') + 1) + ":" + name + " ";
    r += 1 + psbdy::HDR_ITEM_COUNT.get(header) + psbdy::HDR_PAYMENT_COUNT.get(header);
  }
  return out + "unnamed details " + std::to_string(std::count(named.begin() + 2, named.end(), false));
}

// The finish of a removal stopped between its two replacements, with a
// sale the stations wrote meanwhile, killed at every change and then run
// again: the files are those of an uninterrupted finish, the sale with its
// own details and no details counted for no one.
TEST_F(InvoiceRemovalTest, AFinishKilledAnywhereAndRunAgainCarriesTheSalesDetailsOverOnce) {
  stop_between_the_replacements();
  tm.files.close_all();
  write_sale_with_details(tm, "5");
  const std::map<std::string, std::string> stopped = test::folder_files(tm.folder.path());
  const auto finish = [&] {
    test::Station station(tm.folder.path());
    dos::Statements statements;
    removal::finish_interrupted_removal(station.files(), statements, removal::names(block));
    return 0;
  };
  std::string whole;
  const auto finished_again = [&](int kill) {
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    if (kill > 0) finish();
    const std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND");
    if (kill == 0) whole = body + details;
    EXPECT_EQ(links_of(body, details), "4:Kept layaway 5:Walk-in 5 unnamed details 0");
    EXPECT_TRUE(body + details == whole) << "as an uninterrupted finish left them";
    EXPECT_FALSE(tm.folder.exists("PSHDR.NEW") || tm.folder.exists("PSREMOVE.NEW"));
  };
  const int changes = test::for_each_kill_point(
      [&] { test::restore_folder_files(tm.folder.path(), stopped); }, finish, finished_again);
  EXPECT_GT(changes, 3);
}

// A reader of the cash customers' details (as posting, the printing program
// and the reports read them) over the store of a removal stopped between its
// two replacements: each header's own details, or none.
struct WindowReader {
  static constexpr int kBody = 7, kDetails = 8, kSpare = 11;

  WindowReader(dos::FileTable& f, const SharedBlock& block) : files(f) {
    files.open(kBody, removal::names(block).body, dos::FileMode::kRandom, kLength);
    files.open(kDetails, removal::names(block).details, dos::FileMode::kRandom, kLength);
    count = read_pshdr_count(files, kDetails);
    stopped = find_stopped_removal(files, block, kSpare);
  }
  ~WindowReader() {
    files.close(kBody);
    files.close(kDetails);
  }
  // Invoice number and the details' name of every header, "-" for none.
  std::map<std::string, std::string> names_by_invoice() {
    std::map<std::string, std::string> found;
    TransactionWalk walk(files, kBody);
    TransactionExtent place;
    dos::Record header(kLength), details(kLength);
    while (walk.next(place, header)) {
      std::string name = "-";
      if (read_cash_customer(files, kDetails, count, stopped, header, place.header_record, details))
        name = pshdr::PSHDR_NAME.get(details);
      name.erase(name.find_last_not_of(' ') + 1);
      std::string invoice = psbdy::HDR_INVOICE_NO.get(header);
      invoice.erase(invoice.find_last_not_of(' ') + 1);
      invoice.erase(0, invoice.find_first_not_of(' '));
      found[invoice] = name;
    }
    EXPECT_FALSE(files.is_open(kSpare));
    return found;
  }

  dos::FileTable& files;
  int16_t count = 0;
  StoppedRemoval stopped;
};

// Sale 2 stays, and its new numbers (header 2, details 2) are those the
// removed sale 1 had: the old PSHDR names it back by that coincidence.
TEST_F(InvoiceRemovalTest, ReadersFindEachHeadersOwnDetailsWhileARemovalLiesStopped) {
  sale("1", "961201", "Y").details("Removed 1");
  sale("2", "961201", "N").details("Kept 2");
  sale("3", "961201", "Y").details("Removed 3");
  sale("4", "961201", "N");
  Transaction& layaway = sale("5", "961201", "Y");
  psbdy::HDR_TRANS_TYPE.set(layaway.header, "L");
  psbdy::HDR_OUTSTANDING.set(layaway.header, "Y");
  layaway.details("Kept layaway");
  const removal::Names names = removal::names(block);
  ASSERT_EQ(run("961205"), removal::Outcome::kDone);
  const std::map<std::string, std::string> kept = {{"2", "Kept 2"}, {"4", "-"}, {"5", "Kept layaway"}};
  EXPECT_EQ(WindowReader(tm.files, block).names_by_invoice(), kept);

  // Stopped between the replacements, a sale written since with its details.
  tm.folder.write("PSHDR.NEW", tm.folder.read("PSHDR.RND"));
  tm.folder.write("PSHDR.RND", old_details);
  tm.folder.write("PSREMOVE.NEW", "E:\\DATA\\PSBDY.RND E:\\DATA\\PSHDR.RND\r\n");
  write_sale_with_details(tm, "6");
  const std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND"),
                    new_details = tm.folder.read("PSHDR.NEW");
  std::map<std::string, std::string> in_window = kept;
  in_window["6"] = "Walk-in 6";
  {
    WindowReader reader(tm.files, block);
    ASSERT_TRUE(reader.stopped.stands());
    EXPECT_EQ(reader.names_by_invoice(), in_window);
    // Without the look into PSHDR.NEW: the removed sale's customer, or none.
    reader.stopped = {};
    EXPECT_EQ(reader.names_by_invoice().at("2"), "Removed 1");
    EXPECT_EQ(reader.names_by_invoice().at("5"), "-");
  }
  // A PSHDR.NEW another station holds alone is no details there, no failure.
  {
    std::unique_ptr<test::Station> other = tm.second_station();
    other->files().open_exclusive(1, names.new_details, dos::FileMode::kRandom, kLength);
    WindowReader reader(tm.files, block);
    ASSERT_TRUE(reader.stopped.stands());
    const std::map<std::string, std::string> found = reader.names_by_invoice();
    EXPECT_EQ(found.at("6"), "Walk-in 6");
    EXPECT_EQ(found.at("4"), "-");
  }
  // The readers wrote nothing.
  EXPECT_EQ(tm.folder.read("PSBDY.RND"), body);
  EXPECT_EQ(tm.folder.read("PSHDR.RND"), details);
  EXPECT_EQ(tm.folder.read("PSHDR.NEW"), new_details);

  // KELD's next start finishes the removal: everything reads as before.
  dos::Statements statements;
  EXPECT_TRUE(removal::finish_interrupted_removal(tm.files, statements, names));
  WindowReader after(tm.files, block);
  EXPECT_FALSE(after.stopped.stands());
  EXPECT_EQ(after.names_by_invoice(), in_window);
}

// The removal itself killed at every change, the stations going on: a
// station reading then finds every transaction as before the removal or as
// after it, each with its own details; a sale written then and the next
// start's finish leave that sale and the transactions of one or the other,
// linked both ways in the raw files, and no marker.
TEST_F(InvoiceRemovalTest, ARemovalKilledAnywhereLeavesEveryStationTheOldOrTheNewTransactions) {
  sale("1", "961201", "Y").details("Removed 1");
  sale("2", "961201", "N").details("Kept 2");
  sale("3", "961201", "Y").details("Removed 3");
  sale("4", "961201", "N");
  Transaction& layaway = sale("5", "961201", "Y");
  psbdy::HDR_TRANS_TYPE.set(layaway.header, "L");
  psbdy::HDR_OUTSTANDING.set(layaway.header, "Y");
  layaway.details("Kept layaway");
  store.write(tm.files);
  tm.files.close_all();
  const std::map<std::string, std::string> start = test::folder_files(tm.folder.path());
  const std::map<std::string, std::string> before = {
      {"1", "Removed 1"}, {"2", "Kept 2"}, {"3", "Removed 3"}, {"4", "-"}, {"5", "Kept layaway"}};
  const std::map<std::string, std::string> after = {{"2", "Kept 2"}, {"4", "-"}, {"5", "Kept layaway"}};
  const auto read_at_a_station = [&] {
    test::Station station(tm.folder.path());
    return WindowReader(station.files(), block).names_by_invoice();
  };
  const auto remove = [&] {
    test::Station station(tm.folder.path());
    dos::Statements statements;
    return static_cast<int>(removal::remove_posted_invoices(station.files(), statements, removal::names(block), "961205"));
  };
  const auto check = [&](int kill) {
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    const std::map<std::string, std::string> read = read_at_a_station();
    if (kill == 0) {
      EXPECT_EQ(read, after);
      EXPECT_FALSE(tm.folder.exists("PSBDY.NEW") || tm.folder.exists("PSHDR.NEW") || tm.folder.exists("PSREMOVE.NEW"));
      return;
    }
    EXPECT_TRUE(read == before || read == after);
    write_sale_with_details(tm, "6");
    {
      test::Station station(tm.folder.path());
      dos::Statements statements;
      removal::finish_interrupted_removal(station.files(), statements, removal::names(block));
    }
    const std::string links = links_of(tm.folder.read("PSBDY.RND"), tm.folder.read("PSHDR.RND"));
    EXPECT_TRUE(links == "1:Removed 1 2:Kept 2 3:Removed 3 4:- 5:Kept layaway 6:Walk-in 6 unnamed details 0" ||
                links == "2:Kept 2 4:- 5:Kept layaway 6:Walk-in 6 unnamed details 0")
        << links;
    EXPECT_FALSE(tm.folder.exists("PSREMOVE.NEW"));
  };
  const int changes =
      test::for_each_kill_point([&] { test::restore_folder_files(tm.folder.path(), start); }, remove, check);
  EXPECT_GT(changes, 5);
}

// Stopped before PSBDY was replaced, the live files are the old pair and
// are read as they stand; the work copies are not looked at.
TEST_F(InvoiceRemovalTest, ReadersLookNoFurtherWhileTheLiveFilesAreTheOldPair) {
  sale("1", "961201", "Y").details("Removed 1");
  sale("2", "961201", "N").details("Kept 2");
  store.write(tm.files);
  const std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND");
  ASSERT_EQ(run_on_written_store("961205"), removal::Outcome::kDone);
  tm.folder.write("PSBDY.NEW", tm.folder.read("PSBDY.RND"));
  tm.folder.write("PSHDR.NEW", tm.folder.read("PSHDR.RND"));
  tm.folder.write("PSBDY.RND", body);
  tm.folder.write("PSHDR.RND", details);
  tm.folder.write("PSREMOVE.NEW", "E:\\DATA\\PSBDY.RND E:\\DATA\\PSHDR.RND\r\n");
  WindowReader reader(tm.files, block);
  EXPECT_FALSE(reader.stopped.stands());
  const std::map<std::string, std::string> old_pair = {{"1", "Removed 1"}, {"2", "Kept 2"}};
  EXPECT_EQ(reader.names_by_invoice(), old_pair);
}

}  // namespace
}  // namespace orv
