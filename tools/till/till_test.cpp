// The till appends each sale whole, after the last counted record, and never
// leaves part of one counted: records a killed till left past the count are
// written over, a cash customer's details link both ways, and a lock another
// station holds is waited for within the bound, nothing written when it runs out.
#include "tools/till/till.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/record.h"
#include "platform/temp_folder.h"
#include "store/transaction_layouts.h"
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

}  // namespace
}  // namespace orv::till
