/*
 * Runs the walk and the cash-customer look-up against real record files in a temporary folder. The
 * fixture opens an empty PSBDY, write_file fills it with a control record and short data records,
 * and walk_all turns the walk into one line of text to compare. The control counts are given
 * separately from the records, so a test can make the two disagree.
 */
#include "store/transaction_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "store/transaction_layouts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"

namespace orv {
namespace {

using test::le16;
using test::le32;
using test::RawRecord;

constexpr int kFile = 2;

class WalkTest : public ::testing::Test {
 protected:
  WalkTest() : station_(folder_.path()) {
    files().open(kFile, "PSBDY.RND", dos::FileMode::kRandom, 128);
  }
  dos::FileTable& files() { return station_.files(); }

  // Writes record 1 and the data records given by their first byte and, for
  // headers, the two counts.
  struct Rec {
    char kind;
    int16_t items = 0;
    int16_t payments = 0;
  };
  // Data records go to file records 2 onwards, with the item count at byte 62 and the payment
  // count at 64. Nothing is cut off, so a second call with fewer records leaves the later ones of
  // the first in place.
  void write_file(int32_t body_count, const std::vector<Rec>& recs, int16_t layaways = 0) {
    files().put(kFile, 1, RawRecord(128).put(1, le32(body_count)).put(5, le16(layaways)).record());
    int32_t n = 2;
    for (const Rec& r : recs)
      files().put(kFile, n++, RawRecord(128).put(1, std::string(1, r.kind))
                                  .put(62, le16(r.items)).put(64, le16(r.payments)).record());
  }
  std::string walk_all(int32_t first = 1) {
    TransactionWalk walk(files(), kFile, first);
    TransactionExtent t;
    dos::Record h;
    std::string out;
    // The guard turns a walk that fails to move on into a wrong result instead of a test that
    // hangs.
    for (int guard = 0; guard < 1000 && walk.next(t, h); ++guard)
      out += std::to_string(t.header_record) + ":" + std::to_string(t.item_count) + "/" +
             std::to_string(t.payment_count) + " ";
    return out;
  }

  // Declared before station_, which is built from its path; members are destroyed in reverse, so
  // the station goes before the folder does.
  dos::TempFolder folder_;
  test::Station station_;
};

TEST_F(WalkTest, AnEmptyFileHasNoTransactions) {
  EXPECT_EQ(read_body_control(files(), kFile).body_record_count, 0);
  EXPECT_EQ(walk_all(), "");
}

TEST_F(WalkTest, JumpsFromHeaderToHeaderByTheCounts) {
  // The header at 2 has 2 items and 1 payment, so the next is 2 + 1 + 2 + 1 = 6. That one is empty
  // and leads to 7.
  write_file(7, {{'H', 2, 1}, {'B'}, {'B'}, {'P'}, {'H', 0, 0}, {'H', 1, 0}, {'B'}});
  EXPECT_EQ(walk_all(), "2:2/1 6:0/0 7:1/0 ");
}

TEST_F(WalkTest, BadCountsNeverHangOrOverrun) {
  // Item count -1, a payment count of 300, a header whose items run past the
  // last data record, and a stray record between transactions.
  write_file(11, {{'H', -1, 0}, {'H', 1, 300}, {'B'}, {'P'}, {'P'}, {'P'}, {'P'}, {'P'}, {'x'},
                  {'H', 500, 2}, {'B'}});
  // The payment count 300 is held to 5, so the header at 3 leads to 3 + 1 + 1 + 5 = 10, the stray
  // record, which is stepped over. At 11 the last record is 12, so 500 items become 1 and no
  // payment fits.
  EXPECT_EQ(walk_all(), "2:0/0 3:1/5 11:1/0 ");
}

TEST_F(WalkTest, CountsOfRecordOneAreCutToTheFile) {
  write_file(4000, {{'H', 0, 0}, {'H', 0, 0}}, 9000);
  const BodyControl c = read_body_control(files(), kFile);
  EXPECT_EQ(c.body_record_count, 2);
  EXPECT_EQ(c.posted_layaway_count, 2);
  EXPECT_EQ(walk_all(), "2:0/0 3:0/0 ");
  // The file still holds headers, but a negative count makes record 1 the last one, and the walk
  // starts at 2.
  write_file(-5, {{'H', 0, 0}});
  EXPECT_EQ(walk_all(), "");
}

TEST_F(WalkTest, PostingStartsPastTheKeptLayaways) {
  write_file(4, {{'H', 0, 0}, {'H', 1, 0}, {'B'}, {'H', 0, 0}}, 1);
  const BodyControl c = read_body_control(files(), kFile);
  // One kept layaway gives a start at data record 2, which is file record 3; the header at 2 is
  // passed by.
  EXPECT_EQ(walk_all(c.posted_layaway_count + 1), "3:1/0 5:0/0 ");
}

TEST_F(WalkTest, CashCustomerCount) {
  files().open(4, "PSHDR.RND", dos::FileMode::kRandom, 128);
  EXPECT_EQ(read_pshdr_count(files(), 4), 0);
  files().put(4, 1, RawRecord(128).put(1, le16(3)).record());
  // Writing record 3 makes the file three records long although record 2 was not written, so the
  // stored count of 3 is cut to 2.
  files().put(4, 3, RawRecord(128).record());
  EXPECT_EQ(read_pshdr_count(files(), 4), 2);  // the file holds 2 detail records

  // The header at record 7: detail record 3 is its own, record 2 another
  // sale's.
  files().put(4, 2, RawRecord(128).put(123, le32(5)).record());
  files().put(4, 3, RawRecord(128).put(123, le32(7)).record());
  const int16_t count = read_pshdr_count(files(), 4);
  dos::Record header = RawRecord(128).put(1, "H").put(69, le16(0)).put(74, "CASH  ").record();
  dos::Record details;
  struct Case {
    int16_t pshdr_rec;
    bool found;
  };
  // 0 and 1 are no detail records, 2 names the header at 5, and 4 and 9 lie past the last counted
  // record, 3. The empty StoppedRemoval does not stand, so PSHDR alone is searched.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{4, false}, Case{9, false}}) {
    psbdy::HDR_PSHDR_REC.set(header, c.pshdr_rec);
    EXPECT_EQ(read_cash_customer(files(), 4, count, {}, header, 7, details), c.found) << "HDR_PSHDR_REC " << c.pshdr_rec;
  }
}

}  // namespace
}  // namespace orv
