/*
 * Opens files on both sides of each boundary SPCLOSE works with, calls it once per flag value, and
 * checks which numbers are still open.
 */
#include "shared/entry/file_closing.h"

#include <gtest/gtest.h>

#include "platform/temp_folder.h"
#include "tests/support/station.h"

namespace orv {
namespace {

TEST(FileClosing, KeepsFilesFiftyToNinetyEightForTheNextProgramOrClosesAll) {
  for (const char* flag : {"N", "Y", ""}) {
    dos::TempFolder folder;
    test::Station station(folder.path());
    dos::FileTable& files = station.files();
    // Under "N" 49 and 50 must differ, as must 98 and 99; the other flags close all seven.
    for (int number : {1, 2, 49, 50, 51, 98, 99}) {
      files.open(number, "F" + std::to_string(number) + ".RND", dos::FileMode::kRandom, 10);
    }
    SharedBlock block;
    block.CLOSE_ALL_FLAG = flag;
    SPCLOSE(files, block);
    const bool keep = std::string(flag) == "N";
    for (int number : {1, 2, 49, 99}) EXPECT_FALSE(files.is_open(number)) << flag << " " << number;
    for (int number : {50, 51, 98}) EXPECT_EQ(files.is_open(number), keep) << flag << " " << number;
  }
}

}  // namespace
}  // namespace orv
