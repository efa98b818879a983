#include "store/inventory.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

TEST(InventoryLocation, OnlyTwoLettersDigitsOrBlanksNameAFile) {
  struct Case {
    std::string loc;
    bool names_a_file;
  };
  for (const Case& c : {Case{"01", true}, Case{"AB", true}, Case{"b2", true}, Case{"  ", true},
                        Case{"0", false}, Case{"012", false}, Case{"", false}, Case{"0/", false},
                        Case{"..", false}, Case{std::string("0\0", 2), false}, Case{"\xC9" "1", false}})
    EXPECT_EQ(location_names_a_file(c.loc), c.names_a_file) << "location \"" << c.loc << "\"";
}

TEST(InventoryLocation, SharedInventoryOrTheTransactionsDivision) {
  SharedBlock block;
  const dos::Record header = test::RawRecord(128).put(1, "H").put(71, "02").record();
  EXPECT_EQ(inventory_location(block, header), psbdy::HDR_DIVISION.get(header));
  block.SHARED_INVENTORY_FLAG = "Y";
  block.INVENTORY_OPTIONS = "YN07";
  EXPECT_EQ(inventory_location(block, header), "07");
}

TEST(ProductSearch, FindsRunAThenRunBAndNothingForABlankOrUnknownCode) {
  dos::TempFolder folder;
  test::Station station(folder.path());
  test::StoreBuilder store;
  store.product("A-ONE", "In run A", "100", test::IndexRun::kA);
  store.product("B-ONE", "In run B", "100", test::IndexRun::kB);
  store.write(station.files());
  dos::FileTable& files = station.files();
  files.open(3, "INDEX01.RND", dos::FileMode::kRandom, INDEX.record_length);
  const IndexCounts counts = read_index_counts(files, 3, INDEX);
  ProductSearch search(files, 3, counts.run_a, counts.run_b);
  EXPECT_GT(search.find("A-ONE       "), 0);
  EXPECT_GT(search.find("B-ONE       "), 0);
  EXPECT_NE(search.find("A-ONE       "), search.find("B-ONE       "));
  EXPECT_EQ(search.find("NOT-THERE   "), 0);
  EXPECT_EQ(search.find("            "), 0);
}

TEST(TaxOnTax, TheFlagOfTheTransactionsOwnDivisionEntry) {
  SharedBlock block;
  const auto entry = [](std::string code, std::string pc, char flag) {
    std::string e(73, ' ');
    e.replace(0, 2, code);
    e.replace(39, 2, pc);
    e[70] = flag;
    return e;
  };
  block.DIVISION_TABLE[1] = entry("01", "AA", 'N');
  block.DIVISION_TABLE[2] = entry("01", "BB", 'Y');
  block.DIVISION_TABLE[3] = entry("01", "BB", 'N');  // only the first entry counts
  block.DIVISION_TABLE[4] = entry("02", "CC", 'Y');  // past DIVISION_COUNT
  block.DIVISION_COUNT = 3;
  // The sale the block last carried says nothing of another transaction.
  block.SALE_CENTER_FLAG = "Y";
  struct Case {
    const char* division;
    const char* profit_center;
    bool tax_on_tax;
  };
  for (const Case& c : {Case{"01", "AA", false}, Case{"01", "BB", true}, Case{"02", "CC", false},
                        Case{"01", "ZZ", false}})
    EXPECT_EQ(sysparam::tax_on_tax(block, c.division, c.profit_center), c.tax_on_tax)
        << c.division << "/" << c.profit_center;
}

}  // namespace
}  // namespace orv
