// An outside check of the removal of posted invoices (KELD started with the
// entry code SALK, cut-off the accounting date): PSBDY and PSHDR read back as
// raw 128-byte records and held against the files a model builds here from
// the old files' bytes by the removal rules: which transactions go, the new
// record of each kept header, the links both ways between a header (bytes
// 69-70) and its cash-customer record (bytes 123-126), and the counts of the
// two control records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/raw_bytes.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

using test::le16;
using test::le32;
using test::raw::at;
using test::raw::i16;
using test::raw::i32;

constexpr size_t kRecord = 128;

std::string rec(const std::string& file, int r) { return file.substr(static_cast<size_t>(r - 1) * kRecord, kRecord); }

class RemovalFileModel : public test::KeldTest {
 protected:
  RemovalFileModel() {
    block.CALLER_NAME = "SALK0702";
  }
  void add(char type, const char* invoice, const char* date, bool posted, bool outstanding, bool details) {
    test::Transaction& t = store.transaction(type, invoice, date);
    psbdy::HDR_POSTED.set(t.header, posted ? "Y" : "N");
    psbdy::HDR_OUTSTANDING.set(t.header, outstanding ? "Y" : "N");
    t.item("WIDGET", "Widget, blue", 1, 9.99);
    t.payment(TENDER_CODE::CASH, 9.99);
    if (details) t.details(std::string("Customer of ") + invoice);
  }
};

TEST_F(RemovalFileModel, TheNewFilesHoldTheKeptTransactionsLinkedBothWays) {
  add('S', "901", "961206", true, false, true);   // posted on the cut-off date: goes
  add('S', "902", "961207", true, false, false);  // posted the day after: stays
  add('L', "903", "961101", true, true, true);    // a layaway still outstanding: stays, counted
  add('S', "904", "961101", false, false, true);  // not posted: stays
  add('R', "905", "961101", true, false, true);   // posted: goes with its details
  add('S', "906", "961101", false, false, true);  // not posted, the last details record: stays
  store.write(tm.files);
  const std::string body = tm.folder.read("PSBDY.RND"), details = tm.folder.read("PSHDR.RND");

  // The model: walk the old body's headers by their counts.
  const int body_count = i32(rec(body, 1), 1), detail_count = i16(rec(details, 1), 1);
  const std::string cut_off = "961206";
  std::string new_body, new_details;
  std::vector<int> new_body_of_detail(static_cast<size_t>(detail_count) + 2, 0);
  std::vector<int> kept_detail;  // old detail records kept, in order
  int layaways = 0;
  struct Kept {
    int old_record, new_record, detail;
  };
  std::vector<Kept> kept;
  for (int i = 1; i <= body_count;) {
    const std::string h = rec(body, i + 1);
    if (h[0] != 'H') {
      ++i;
      continue;
    }
    const int span = 1 + i16(h, 62) + i16(h, 64);
    const bool goes = h[65] == 'Y' && at(h, 30, 6) <= cut_off && !(h[15] == 'L' && h[67] == 'Y');
    if (!goes) {
      kept.push_back({i + 1, static_cast<int>(new_body.size() / kRecord) + 2, i16(h, 69)});
      if (h[15] == 'L' && h[65] == 'Y') ++layaways;
      for (int r = i + 1; r < i + 1 + span; ++r) new_body += rec(body, r);
    }
    i += span;
  }
  for (int j = 2; j <= detail_count + 1; ++j)
    for (const Kept& k : kept)
      if (k.detail == j) kept_detail.push_back(j), new_body_of_detail[static_cast<size_t>(j)] = k.new_record;
  for (const Kept& k : kept) {
    int new_detail = 0;
    for (size_t d = 0; d < kept_detail.size(); ++d)
      if (kept_detail[d] == k.detail) new_detail = static_cast<int>(d) + 2;
    new_body.replace(static_cast<size_t>(k.new_record - 2) * kRecord + 68, 2, le16(static_cast<int16_t>(new_detail)));
  }
  for (int j : kept_detail)
    new_details += rec(details, j).replace(122, 4, le32(new_body_of_detail[static_cast<size_t>(j)]));
  const std::string body_model = (le32(static_cast<int32_t>(new_body.size() / kRecord)) +
                                  le16(static_cast<int16_t>(layaways)) + std::string(122, ' ')) + new_body;
  const std::string details_model =
      (le16(static_cast<int16_t>(new_details.size() / kRecord)) + std::string(126, ' ')) + new_details;

  ASSERT_EQ(kept.size(), 4u) << "902, 903, 904 and 906 stay";
  EXPECT_EQ(kept_detail.size(), 3u) << "the details of 903, 904 and 906";
  const dos::Ending ending = run_on_written_store("{ENTER}Y");
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  const std::string body_after = tm.folder.read("PSBDY.RND"), details_after = tm.folder.read("PSHDR.RND");
  ASSERT_EQ(body_after.size(), body_model.size());
  for (int r = 1; static_cast<size_t>(r) * kRecord <= body_model.size(); ++r)
    EXPECT_EQ(test::printed_text(rec(body_after, r)), test::printed_text(rec(body_model, r))) << "PSBDY record " << r;
  ASSERT_EQ(details_after.size(), details_model.size());
  for (int r = 1; static_cast<size_t>(r) * kRecord <= details_model.size(); ++r)
    EXPECT_EQ(test::printed_text(rec(details_after, r)), test::printed_text(rec(details_model, r)))
        << "PSHDR record " << r;
}

// Empty transaction files give copies that hold only their control
// records, with counts of 0.
TEST_F(RemovalFileModel, EmptyFilesGiveEmptyCopies) {
  store.write(tm.files);
  tm.folder.write("PSBDY.RND", "");
  tm.folder.write("PSHDR.RND", "");
  const dos::Ending ending = run_on_written_store("{ENTER}Y");
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(tm.folder.read("PSBDY.RND"), le32(0) + le16(0) + std::string(122, ' '));
  EXPECT_EQ(tm.folder.read("PSHDR.RND"), le16(0) + std::string(126, ' '));
}

}  // namespace
}  // namespace orv
