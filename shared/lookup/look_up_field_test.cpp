/*
 * Types scripted keys into SPSCROLL over a two-run index and checks the code, flags, name and
 * beeps that come out. The constructor writes the index and hooks the key reads, so shown[k] is
 * the field as it stood after k keys when no window was opened. field() makes one call and can be
 * repeated within a test; the flags, positions and pointer carry over from one call to the next,
 * while shown and beeps start afresh.
 */
#include "shared/lookup/look_up_field.h"

#include <gtest/gtest.h>

#include "shared/lookup/look_up_test_support.h"
#include "shared/lookup/look_up_window.h"

namespace orv {
namespace {

constexpr int16_t kRow = 10, kCol = 20, kNameRow = 25, kNameCol = 30;

class LookUpFieldTest : public test::LookUpTest {
 protected:
  LookUpFieldTest() {
    write_two_runs();
    // The hook stays in place for the whole test, so keys read by the list window add to shown as
    // well. Column 20 on the screen is position 19 in the string.
    keys.on_read([this] { shown.push_back(screen.row_text(kRow).substr(kCol - 1, 6)); });
  }

  // One field from the typed keys; the code shown at every key read is
  // noted.
  void field(std::string_view script, std::string start = "") {
    keys.type(script);
    code = std::move(start);
    shown.clear();
    beeps = screen.beeps();
    const int16_t caller_file_no = file_no;
    int16_t top = 0, left = 0, rows = 0;
    SPSCROLL(io, files(), 6, 0, file_no, {}, 1, 1, count_a, count_b, kRow, kCol, kNameRow, kNameCol,
             test::kMasterFile, 30, 12, 6, -1, 0, blank_ok, found_a, found_b, pos_a, pos_b, pointer, key, code, top,
             left, rows, kind, mask, "", list_a, list_b, 0, link_offset, 0, 0, 0, 0, 0, "", 0, "", 0, 0, 0, "", 0, "",
             "Code", "Name", "", "", title);
    // The screen counts beeps over the whole test; the difference is this field's share.
    beeps = screen.beeps() - beeps;
    EXPECT_EQ(file_no, caller_file_no);
    // A key left over means that the field ended sooner than the script expected.
    EXPECT_EQ(keys.keys_left(), 0u) << script;
  }
  std::string name_shown() const { return screen.row_text(kNameRow).substr(kNameCol - 1, 30); }

  int16_t file_no = -test::kIndexFile, count_a = 12, count_b = 9, list_a = 12, list_b = 9;
  int16_t blank_ok = 0, link_offset = 0, found_a = 7, found_b = 7, pointer = 7;
  float pos_a = 0, pos_b = 0;
  std::string kind = "AR", mask, title = "Enter customer code", key = "?", code;
  std::vector<std::string> shown;
  int beeps = 0;
};

TEST_F(LookUpFieldTest, ACodeOfEitherRunIsFoundAndShownWithItsName) {
  struct Case {
    std::string typed;
    int16_t found_a, found_b;
  };
  // The run that holds the code gets -1 and the other 0, so each case also checks which run was
  // searched with success.
  for (const Case& c : {Case{"A45000", 0, -1}, Case{"A10000", -1, 0}, Case{"A30000", -1, 0}, Case{"A65000", 0, -1}}) {
    field("{ENTER}", c.typed);
    EXPECT_EQ(code, c.typed) << c.typed;
    EXPECT_EQ(found_a, c.found_a) << c.typed;
    EXPECT_EQ(found_b, c.found_b) << c.typed;
    EXPECT_GT(pointer, 0) << c.typed;
    EXPECT_EQ(name_shown(), test::LookUpTest::pad("CUSTOMER " + c.typed, 30)) << c.typed;
    EXPECT_EQ(key, "") << c.typed;
    EXPECT_EQ(beeps, 0) << c.typed;
  }
}

TEST_F(LookUpFieldTest, AMissingCodeBecomesTheNextLiveCodeAndASecondEnterTakesIt) {
  struct Case {
    std::string typed, replaced;
  };
  // A52000: A55000 of run B is deleted; A87000: A90000 of run A is deleted;
  // A00000 is deleted in run A.
  for (const Case& c : {Case{"A52000", "A60000"}, Case{"A87000", "A95000"}, Case{"A00000", "A05000"},
                        Case{"A36000", "A40000"}}) {
    field("{ENTER}{ENTER}", c.typed);
    // This is the field after the first Enter, before the second takes the offered code.
    EXPECT_EQ(shown.at(1), c.replaced) << c.typed;
    EXPECT_EQ(code, c.replaced) << c.typed;
    // Both beeps come from the first Enter; the second finds the code and is silent.
    EXPECT_EQ(beeps, 2) << c.typed;
    EXPECT_TRUE(found_a != 0 || found_b != 0) << c.typed;
    EXPECT_EQ(name_shown(), test::LookUpTest::pad("CUSTOMER " + c.replaced, 30)) << c.typed;
  }
}

TEST_F(LookUpFieldTest, ACodeAboveEveryCodeIsBlankedAndEndsTheFieldWhenBlankIsAllowed) {
  blank_ok = -1;
  field("{ENTER}", "A99999");
  // Empty, not six spaces: the search clears the code after it was padded.
  EXPECT_EQ(code, "");
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(found_a, 0);
  EXPECT_EQ(found_b, 0);
  EXPECT_EQ(pointer, 0);
}

TEST_F(LookUpFieldTest, ABlankCodeWithoutBlankAllowedSuggestsACode) {
  field("{ENTER}{ENTER}", "A99999");
  EXPECT_EQ(shown.at(1), "A95000") << "the last code is offered";
  // Two beeps for a code with nothing above it, and two more for the blank that is not allowed.
  EXPECT_EQ(beeps, 4);
  EXPECT_EQ(code, "A95000");
  EXPECT_EQ(found_b, -1);
}

TEST_F(LookUpFieldTest, F4AndF3WalkTheWholeListBothWays) {
  const std::vector<std::string> all = live_codes();
  std::string script;
  // Two presses more than there are codes: the first of them blanks the field, the second beeps.
  for (size_t i = 0; i <= all.size() + 1; ++i) script += "{F4}";
  script += "{F3}{ENTER}";
  field(script);
  // shown[0] is the field before the first key; shown[k] after k keys.
  std::vector<std::string> up(shown.begin() + 1, shown.begin() + 1 + static_cast<long>(all.size()));
  EXPECT_EQ(up, all);
  EXPECT_EQ(shown.at(all.size() + 1), "******") << "F4 past the last code blanks the field";
  EXPECT_EQ(beeps, 2) << "one more F4 beeps twice";
  EXPECT_EQ(code, all.back()) << "F3 then shows the last code";

  script.clear();
  // The last direction is forgotten between calls, so the first F3 on a blank code starts from the
  // last one.
  for (size_t i = 0; i <= all.size() + 1; ++i) script += "{F3}";
  script += "{F4}{ENTER}";
  field(script);
  std::vector<std::string> down(shown.begin() + 1, shown.begin() + 1 + static_cast<long>(all.size()));
  std::reverse(down.begin(), down.end());
  EXPECT_EQ(down, all);
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(code, all.front());
}

TEST_F(LookUpFieldTest, KeptAsTypedAndWildCardCodesEndTheField) {
  // TEXO is in kKeepAsTypedKinds, so A60000 is not offered for the missing A52000, though the two
  // beeps still sound.
  kind = "TEXO";
  field("{ENTER}", "A52000");
  EXPECT_EQ(code, "A52000");
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(found_a, 0);
  EXPECT_EQ(found_b, 0);
  EXPECT_EQ(pointer, 0);
  kind = "AR";
  field("{ENTER}", "A?1");
  EXPECT_EQ(code, "A?1   ");
  EXPECT_EQ(found_a + found_b, 0);
}

TEST_F(LookUpFieldTest, F5WithoutAListOrWithTooFewEntries) {
  // Without a list F5 only ends the field, and the code is still looked up on the way out.
  list_a = list_b = 0;
  field("{F5}", "A45000");
  EXPECT_EQ(key, block.KEY_F5);
  EXPECT_EQ(found_b, -1);
  list_a = 3;
  list_b = 2;
  // The field decides by these flags whether a row was chosen, and the call above left found_b at
  // -1.
  found_a = found_b = 0;
  // 3 + 2 entries are too few for a list. The space answers the message, the step from a blank
  // code reaches the first live one, and Enter takes it.
  field("{F5} {ENTER}");
  EXPECT_EQ(code, "A05000") << "the pass goes on as after F4";
  EXPECT_EQ(found_b, -1);
}

TEST_F(LookUpFieldTest, ARowChosenInTheWindowEndsTheField) {
  // The list merges the runs: from A30000 the highlight passes A35000 of run B and stops on A40000
  // of run A.
  field("{F5}{DOWN}{DOWN}{ENTER}", "A30000");
  EXPECT_EQ(code, "A40000");
  EXPECT_EQ(key, "");
  EXPECT_EQ(found_a, -1);
  // A short filtered window: only the customers of division 02.
  link_offset = test::kDivisionOffset;
  mask = "02";
  field("{F5}{DOWN}{F10}");
  EXPECT_EQ(code, "A35000");
  EXPECT_EQ(key, block.KEY_F10);
  EXPECT_EQ(found_b, -1);
  EXPECT_EQ(name_shown(), test::LookUpTest::pad("CUSTOMER A35000", 30));
}

TEST_F(LookUpFieldTest, ASingleRunIndexIsReadFromRecordTwoInBothRoles) {
  // 000300 has pointer 0 and counts as deleted, so the code offered for 000250 is 000400.
  write_index({{"000100", 2}, {"000200", 3}, {"000300", 0}, {"000400", 4}}, {});
  file_no = test::kIndexFile;
  count_a = list_a = 4;
  count_b = list_b = 0;
  field("{ENTER}{ENTER}", "000250");
  EXPECT_EQ(code, "000400");
  EXPECT_EQ(found_a, -1);
}

}  // namespace
}  // namespace orv
