/*
 * Draws grids on the headless screen and checks the cells painted, the value columns handed back,
 * and the titles SPGDBODY writes back. The fixture's draw turns plain lists into arrays that start
 * at element 1; some tests then call SPGDBODY directly to reuse the changed titles or pass arrays
 * of their own.
 */
#include "shared/entry/input_grid.h"

#include <gtest/gtest.h>

#include <vector>

#include "shared/entry/field_test_support.h"
#include "tests/support/box_joints.h"
#include "tests/support/golden.h"

namespace orv {
namespace {

class InputGridTest : public FieldTest {
 protected:
  // Draws the grid with the headings on row 2 and the table from row 4.
  void draw(std::vector<std::string> headings, std::vector<std::string> column_titles, std::vector<int16_t> widths,
            int16_t body_rows = 3) {
    headings.insert(headings.begin(), "");
    titles = std::move(column_titles);
    titles.insert(titles.begin(), "");
    widths.insert(widths.begin(), 0);
    // -7 is a value no heading yields here, so an element that was not written shows, as element 0
    // must.
    head_cols.assign(headings.size(), -7);
    screen.locate(2, 40);
    SPGDBODY(io, 4, body_rows, static_cast<int16_t>(headings.size() - 1), headings,
             static_cast<int16_t>(titles.size() - 1), titles, widths, head_cols);
  }

  // Kept between calls, because SPGDBODY writes spaced titles back into it.
  std::vector<std::string> titles;
  std::vector<int16_t> head_cols;
};

// The sale-screen shape: three headings (the middle one a placeholder) over a
// table of columns 10, 20 and 9 wide.
TEST_F(InputGridTest, HeadingsAndTableOfThreeColumns) {
  draw({"Invoice  ######", "++++", "Clerk  ########"}, {"Code", "Description", "Qty"}, {10, 20, 9});
  test::expect_golden("spgdbody_10_20_9.txt", test::screen_area_text(screen, 2, 1, 10, 80) +
                                                  test::screen_area_attributes(screen, 2, 1, 10, 80));
  EXPECT_EQ(test::box_mismatches(screen), "") << "the heading rule joins the sides and column lines";
  // G = (77 - 17 - 6 - 17) / 2 = 18: "Invoice" from column 2, the
  // placeholder from 2 + 17 + 18 = 37, "Clerk" ending at column 78.
  EXPECT_EQ(head_cols, (std::vector<int16_t>{-7, 2 + 7 + 2, 37 + 4 + 2, 62 + 5 + 2}));
  EXPECT_EQ(titles, (std::vector<std::string>{"", "C o d e", "Description", "Q t y"}));
  EXPECT_EQ(screen.foreground(), block.COLOUR_NORMAL);
  EXPECT_EQ(screen.background(), block.COLOUR_BACKGROUND);
}

TEST_F(InputGridTest, WithoutHeadingsOnlyTheTableIsDrawnAndTheColumnsAreUntouched) {
  draw({}, {"A"}, {4}, 1);
  std::vector<int16_t> cols{5, 6};
  std::vector<std::string> none{""};
  SPGDBODY(io, 4, 1, 0, none, 1, titles, std::vector<int16_t>{0, 4}, cols);
  EXPECT_EQ(cols, (std::vector<int16_t>{5, 6}));
  EXPECT_EQ(row_text(2), "");
}

TEST_F(InputGridTest, ASingleHeadingEndsAtColumn78) {
  struct Case {
    std::string heading;
    int label;
  };
  for (const auto& [heading, label] : {Case{"Date  ######", 4}, Case{"A very long heading  ##############", 19}}) {
    screen.cls();
    draw({heading}, {"Code"}, {6});
    // A heading is painted with a blank on each side. "Date  ######" has 12 characters, so its
    // cells run from 65 to 78, and its value column is 65 + 4 + 2 = 71.
    const int start = 77 - static_cast<int>(heading.size());
    EXPECT_EQ(row_text(2).substr(static_cast<size_t>(start - 1)), " " + heading) << heading;
    EXPECT_EQ(screen.attribute_at(2, 78), screen.attribute_at(2, start)) << heading;
    EXPECT_EQ(head_cols[1], start + label + 2) << heading;
  }
}

TEST_F(InputGridTest, ColumnsWiderThanTheScreenStartAtColumnOneAndStopAtColumn80) {
  draw({}, {"Wide", "Wider"}, {50, 50}, 2);
  EXPECT_EQ(screen.character_at(4, 1), 0xC9);
  // The first column's fill ends at 51 and its separator is at 52, so column 80 still lies in the
  // second column's fill.
  EXPECT_EQ(screen.character_at(4, 80), 0xCD);
  // From row 4 down: top edge, titles, rule, two body rows, bottom edge, and a row below the
  // table.
  const std::string left_side = {'\xC9', '\xBA', '\xCC', '\xBA', '\xBA', '\xC8', ' '};
  for (int row = 4; row <= 10; ++row) EXPECT_EQ(screen.character_at(row, 1), static_cast<unsigned char>(left_side[row - 4])) << row;
}

TEST_F(InputGridTest, HeadingsThatDoNotFitAreDrawnWithoutGapsAndCutAtColumn80) {
  // The two need 84 of 77 columns, so the gap is 0. The second is still placed from the right, at
  // 77 - 40 = 37, over the end of the first.
  draw({std::string(40, 'A'), std::string(40, 'B')}, {"X"}, {4});
  EXPECT_EQ(head_cols[1], 2 + 40 + 2);
  EXPECT_EQ(row_text(2).substr(0, 3), "  A");
  EXPECT_EQ(screen.character_at(2, 80), ' ');
}

TEST_F(InputGridTest, AShortTitleIsSpacedOutAgainOnASecondCall) {
  // Spacing n characters gives 2n - 1, and blanks count too: 2, 3, 5, then 9, where 18 is no
  // longer below 12.
  draw({}, {"Ab"}, {12});
  EXPECT_EQ(titles[1], "A b");
  std::vector<std::string> none{""};
  std::vector<int16_t> cols{0};
  SPGDBODY(io, 4, 3, 0, none, 1, titles, std::vector<int16_t>{0, 12}, cols);
  EXPECT_EQ(titles[1], "A   b");
  SPGDBODY(io, 4, 3, 0, none, 1, titles, std::vector<int16_t>{0, 12}, cols);
  EXPECT_EQ(titles[1], "A       b");
  SPGDBODY(io, 4, 3, 0, none, 1, titles, std::vector<int16_t>{0, 12}, cols);
  EXPECT_EQ(titles[1], "A       b") << "9 characters are not shorter than half of 12";
}

}  // namespace
}  // namespace orv
