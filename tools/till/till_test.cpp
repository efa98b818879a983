// The till appends each sale whole, after the last counted record, and never
// leaves part of one counted: records a killed till left past the count are
// written over, a cash customer's details link both ways, and a lock another
// station holds is waited for within the bound, nothing written when it runs out.
#include "tools/till/till.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/record.h"
#include "platform/temp_folder.h"
#include "store/transaction_layouts.h"
#include "tests/support/kill_points.h"
#include "tests/support/station.h"

namespace orv::till {
namespace {

std::string record_of(char kind, char tag) {
  dos::Record r(kTransactionRecordLength);
  r.bytes()[0] = kind;
  r.bytes()[1] = tag;
  return r.bytes();
}

// A sale of two items and a payment, with or without a cash customer's details.
Sale model(bool cash) {
  dos::Record header(kTransactionRecordLength);
  psbdy::RECORD_KIND.set(header, "H");
  psbdy::HDR_TRANS_TYPE.set(header, "S");
  psbdy::HDR_INVOICE_NO.set(header, "  1001");
  psbdy::HDR_POSTED.set(header, "Y");
  psbdy::HDR_LINK.set(header, 77);
  psbdy::HDR_ITEM_COUNT.set(header, 2);
  psbdy::HDR_PAYMENT_COUNT.set(header, 1);
  Sale sale{{header.bytes(), record_of('B', '1'), record_of('B', '2'), record_of(' ', '1')}, ""};
  if (cash) sale.details = record_of(' ', 'c');
  return sale;
}

dos::Record get(dos::FileTable& files, const char* name, int32_t record) {
  files.open(9, name, dos::FileMode::kRandom, kTransactionRecordLength);
  dos::Record r(kTransactionRecordLength);
  files.get(9, record, r);
  files.close(9);
  return r;
}

void no_pause() {}

TEST(Till, EachSaleLiesWholeAfterTheLastCountedRecordWithItsDetailsLinkedBothWays) {
  dos::TempFolder folder;
  test::Station one(folder.path()), two(folder.path());
  const Sale first = new_sale(model(true), "100001");
  EXPECT_EQ(append_sale(one.files(), "PSBDY.RND", "PSHDR.RND", first, no_pause, 1).header_record, 2);
  // A till killed after its records, before its count: they lie past the count.
  std::string body = folder.read("PSBDY.RND");
  body += std::string(3 * kTransactionRecordLength, 'X');
  folder.write("PSBDY.RND", body);

  const Sale second = new_sale(model(false), "200001");
  const Appended appended = append_sale(two.files(), "PSBDY.RND", "PSHDR.RND", second, no_pause, 1);
  EXPECT_EQ(appended.header_record, 6);
  EXPECT_EQ(appended.waits, 0);

  const dos::Record control = get(one.files(), "PSBDY.RND", 1);
  EXPECT_EQ(psbdy::BODY_RECORD_COUNT.get(control), 8);
  for (const auto& [sale, at, invoice] : {std::tuple{&first, 2, "100001"}, std::tuple{&second, 6, "200001"}}) {
    const dos::Record header = get(one.files(), "PSBDY.RND", at);
    EXPECT_EQ(psbdy::HDR_INVOICE_NO.get(header), invoice);
    EXPECT_EQ(psbdy::HDR_POSTED.get(header), "N");
    EXPECT_EQ(psbdy::HDR_LINK.get(header), 0);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(get(one.files(), "PSBDY.RND", at + k).bytes(), sale->body[k]);
  }
  // Only the cash sale has details: record 2 of PSHDR, naming header 2.
  EXPECT_EQ(psbdy::HDR_PSHDR_REC.get(get(one.files(), "PSBDY.RND", 2)), 2);
  EXPECT_EQ(psbdy::HDR_PSHDR_REC.get(get(one.files(), "PSBDY.RND", 6)), 0);
  const dos::Record details = get(one.files(), "PSHDR.RND", 2);
  EXPECT_EQ(pshdr::PSHDR_BODY_REC.get(details), 2);
  EXPECT_EQ(pshdr::PSHDR_INVOICE_NO.get(details), "100001");
  EXPECT_EQ(pshdr::PSHDR_COUNT.get(get(one.files(), "PSHDR.RND", 1)), 1);
}

TEST(Till, ALockOfAnotherStationIsWaitedForAndNothingIsWrittenWhenTheTriesRunOut) {
  dos::TempFolder folder;
  test::Station till(folder.path());
  static test::Station* holder = nullptr;
  test::Station other(folder.path());
  holder = &other;
  other.files().open(1, "PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  other.files().lock(1);

  const Sale sale = new_sale(model(false), "100001");
  EXPECT_THROW(
      {
        try {
          append_sale(till.files(), "PSBDY.RND", "PSHDR.RND", sale, no_pause, 3);
        } catch (const dos::Error& e) {
          EXPECT_EQ(e.number(), dos::kPermissionDenied);
          throw;
        }
      },
      dos::Error);
  EXPECT_EQ(folder.read("PSBDY.RND"), "");

  // Released while the till waits: the sale goes in after the waits.
  static int pauses = 0;
  pauses = 0;
  const Appended appended = append_sale(
      till.files(), "PSBDY.RND", "PSHDR.RND", sale,
      [] {
        if (++pauses == 2) holder->files().unlock(1);
      },
      5);
  EXPECT_EQ(appended.waits, 2);
  EXPECT_EQ(appended.header_record, 2);
}

// The transaction files read from their bytes alone, as another station
// finds them: the counted PSBDY records walked header to header, each sale
// by its invoice number with its records, and the counted PSHDR records.
struct RawTransactions {
  std::map<std::string, std::vector<std::string>> sales;  // by invoice: header, items, payments
  std::map<std::string, std::string> details_of;           // by invoice: the PSHDR record its header names
  std::vector<std::string> faults;
};

int32_t little_endian(const std::string& bytes, size_t at, size_t width) {
  uint32_t v = 0;
  for (size_t k = width; k-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
  return width == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

RawTransactions read_raw(const std::string& body, const std::string& details) {
  constexpr size_t n = kTransactionRecordLength;
  RawTransactions raw;
  const auto record = [&](const std::string& file, int64_t r) { return file.substr(static_cast<size_t>(r - 1) * n, n); };
  const int64_t body_count = body.size() < 4 ? 0 : little_endian(body, 0, 4);
  const int64_t detail_count = details.size() < 2 ? 0 : little_endian(details, 0, 2);
  if (body.size() < static_cast<size_t>(body_count + 1) * n) raw.faults.push_back("PSBDY shorter than its count");
  if (details.size() < static_cast<size_t>(detail_count + 1) * n) raw.faults.push_back("PSHDR shorter than its count");
  if (!raw.faults.empty()) return raw;
  std::set<int64_t> named_details;
  int64_t r = 2;
  while (r <= body_count + 1) {
    const std::string header = record(body, r);
    const std::string invoice = header.substr(23, 6);
    const int64_t items = little_endian(header, 61, 2), payments = little_endian(header, 63, 2);
    if (header[0] != 'H' || items < 0 || payments < 0 || payments > 5) {
      raw.faults.push_back("record " + std::to_string(r) + " is no header");
      return raw;
    }
    if (r + items + payments > body_count + 1) {
      raw.faults.push_back("sale " + invoice + " counted in part");
      return raw;
    }
    if (raw.sales.count(invoice) != 0) raw.faults.push_back("invoice " + invoice + " twice");
    std::vector<std::string>& records = raw.sales[invoice];
    for (int64_t k = 0; k <= items + payments; ++k) records.push_back(record(body, r + k));
    const int64_t p = little_endian(header, 68, 2);
    if (p > 0) {
      if (p < 2 || p > detail_count + 1) {
        raw.faults.push_back("sale " + invoice + " names details past the count");
      } else {
        const std::string d = record(details, p);
        if (d.substr(3, 6) != invoice || little_endian(d, 122, 4) != r)
          raw.faults.push_back("details of " + invoice + " do not name it back");
        named_details.insert(p);
        raw.details_of[invoice] = d;
      }
    }
    r += 1 + items + payments;
  }
  // Details no header names: the leftover of a till stopped before its sale
  // was counted. No reader goes from them to a header, and the removal of
  // posted invoices copies only the details a header names.
  for (int64_t p = 2; p <= detail_count + 1; ++p)
    if (named_details.count(p) == 0 && record(details, p).substr(3, 6) != "200001")
      raw.faults.push_back("PSHDR record " + std::to_string(p) + " is nobody's");
  return raw;
}

// Two tills on one folder, one killed at every change of its append, the
// other appending before and after the kill with the files open all along:
// the killed till's sale is in the files whole or not at all, the other
// till's sales are whole with their details, and no invoice is in twice.
TEST(Till, ATillKilledAtAnyChangeLeavesTheOtherTillsSalesWholeAndNoSaleInPart) {
  dos::TempFolder folder;
  test::Station one(folder.path());
  const Sale first = new_sale(model(true), "100001");
  const Sale killed = new_sale(model(true), "200001");
  const Sale next = new_sale(model(true), "100002");
  append_sale(one.files(), "PSBDY.RND", "PSHDR.RND", first, no_pause, 1);
  const std::map<std::string, std::string> start = test::folder_files(folder.path());
  // A sale as the checker reads it: its records, its header's link to its
  // details aside (the record its details got is the till's choice).
  const auto as_written = [](const Sale& sale) {
    std::vector<std::string> records = sale.body;
    records[0].replace(68, 2, 2, '\0');
    return records;
  };
  const auto same = [&](std::vector<std::string> found, const Sale& sale) {
    found[0].replace(68, 2, 2, '\0');
    return found == as_written(sale);
  };
  int ended_whole = 0;
  const int changes = test::for_each_kill_point(
      [&] { test::restore_folder_files(folder.path(), start); },
      [&] {
        test::Station two(folder.path());
        append_sale(two.files(), "PSBDY.RND", "PSHDR.RND", killed, no_pause, 1);
        return 0;
      },
      [&](int kill) {
        SCOPED_TRACE("killed before change " + std::to_string(kill));
        // The other till, its folder's files held open across the kill.
        test::Station again(folder.path());
        again.files().open(1, "PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
        append_sale(again.files(), "PSBDY.RND", "PSHDR.RND", next, no_pause, 1);
        again.files().close(1);
        const RawTransactions raw = read_raw(folder.read("PSBDY.RND"), folder.read("PSHDR.RND"));
        EXPECT_EQ(raw.faults, std::vector<std::string>());
        ASSERT_EQ(raw.sales.count("100001"), 1u);
        ASSERT_EQ(raw.sales.count("100002"), 1u);
        EXPECT_TRUE(same(raw.sales.at("100001"), first));
        EXPECT_TRUE(same(raw.sales.at("100002"), next));
        for (const auto& [invoice, sale] : {std::pair{"100001", &first}, std::pair{"100002", &next}}) {
          ASSERT_EQ(raw.details_of.count(invoice), 1u) << invoice;
          EXPECT_EQ(raw.details_of.at(invoice).substr(9, 113), sale->details.substr(9, 113)) << invoice;
        }
        const bool whole = raw.sales.count("200001") == 1;
        if (whole) {
          ++ended_whole;
          EXPECT_TRUE(same(raw.sales.at("200001"), killed));
          EXPECT_EQ(raw.details_of.count("200001"), 1u);
        }
        EXPECT_EQ(raw.sales.size(), whole ? 3u : 2u);
        EXPECT_EQ(whole, kill == 0);
      });
  EXPECT_GT(changes, 4);
  EXPECT_EQ(ended_whole, 1);
}

}  // namespace
}  // namespace orv::till
