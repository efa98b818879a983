/*
 * Checks the journal's byte format on one small plan: its encoded size, a full read back once the
 * commit mark is added, and the refusal of cut, altered or taken-back bytes.
 */
#include "store/posting_journal.h"

#include <gtest/gtest.h>

namespace orv::postjrnl {
namespace {

// The two entries differ in record length, so a decoder stepping by the wrong length would lose
// the second one. The image of zero bytes shows that images are binary, not text ended by a NUL.
Plan two_record_plan() {
  Plan p;
  p.header_record = 7;
  p.invoice_no = "000123";
  p.date = "940315";
  p.type = 'S';
  p.entries.push_back({"INVENT01", 4, 3, "abcd", "abCD"});
  p.entries.push_back({"GLBKET03", 6, 12, std::string(6, '\0'), "NEWREC"});
  return p;
}

TEST(PostingJournal, LayoutsArePinned) {
  EXPECT_EQ(kHead.length, 64);
  EXPECT_EQ(kEntryHead.length, 20);
  EXPECT_EQ(encode(Plan{}).size(), 64u + 4u);
  // Each entry is its 20-byte head plus two images: 64 + 28 + 32 + 4 = 128 bytes.
  EXPECT_EQ(encode(two_record_plan()).size(), 64u + 20 + 8 + 20 + 12 + 4);
}

TEST(PostingJournal, ACommittedPlanReadsBackWhole) {
  const std::string bytes = encode(two_record_plan()) + std::string(kCommitMark);
  const Reading r = decode(bytes);
  ASSERT_EQ(r.state, State::kCommitted);
  EXPECT_EQ(r.plan.header_record, 7);
  EXPECT_EQ(r.plan.invoice_no, "000123");
  EXPECT_EQ(r.plan.date, "940315");
  EXPECT_EQ(r.plan.type, 'S');
  ASSERT_EQ(r.plan.entries.size(), 2u);
  EXPECT_EQ(r.plan.entries[0].file, "INVENT01");
  EXPECT_EQ(r.plan.entries[0].record, 3);
  EXPECT_EQ(r.plan.entries[0].old_image, "abcd");
  EXPECT_EQ(r.plan.entries[0].new_image, "abCD");
  EXPECT_EQ(r.plan.entries[1].old_image, std::string(6, '\0'));
  EXPECT_EQ(r.plan.entries[1].new_image, "NEWREC");
}

TEST(PostingJournal, AnythingShortOfTheWholePlanAndItsMarkIsNoPlan) {
  const std::string whole = encode(two_record_plan()) + std::string(kCommitMark);
  // Starts at 1 because a cut at 0 leaves no bytes, which is kEmpty.
  for (size_t cut = 1; cut < whole.size(); ++cut)
    EXPECT_EQ(decode(whole.substr(0, cut)).state, State::kIncomplete) << "cut at " << cut;
  std::string flipped = whole;
  // Offset 70 lies in the first entry's file name and turns INVENT01 into INVENT11. The structure
  // still parses, so only the check sum can catch it.
  flipped[70] ^= 1;
  EXPECT_EQ(decode(flipped).state, State::kIncomplete);
  std::string taken_back = whole;
  taken_back.replace(whole.size() - kCommitMark.size(), kCommitMark.size(), kCommitMark.size(), '\0');
  EXPECT_EQ(decode(taken_back).state, State::kIncomplete);
  EXPECT_EQ(decode("").state, State::kEmpty);
  EXPECT_EQ(decode(std::string(200, '\0')).state, State::kEmpty);
}

}  // namespace
}  // namespace orv::postjrnl
