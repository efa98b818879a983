#include "salesfront/winq.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/file_table.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/host_file.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::IndexRun;
using test::StoreBuilder;

// The nine layout records of a form whose print positions are set at the
// given pitch (0: the form has none), the invoice's options with an amount.
std::array<dos::Record, 9> form_records(int16_t cpi, double amount = 0) {
  std::array<dos::Record, 9> records;
  for (dos::Record& r : records) r = blank_record(sysparam::kRecordLength);
  sysparam::FORM_CPI.set(records[2], cpi);
  sysparam::AUTO_PRINT_AMOUNT.set(records[8], amount);
  return records;
}

// A store whose set-up is complete: two cards (records 2 and 5), the cash
// bank, both forms, the special accounts a sale needs, representatives (one
// deleted, one code twice), terms, types, the cash customer and "NON" in
// the index of location 01.
void complete_store(StoreBuilder& store, bool with_non_stock_product = true) {
  store.tender(1, "VISA", "4500112233", "110100");
  store.tender(4, "MasterCard", "5100445566", "110200");
  store.cash_bank("101000");
  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  sysparam::PROFIT_CENTER_FLAG.set(store.division("01", "Main Street Store", 7.0f, 0.0f, "BB", "Rental desk"), "Y");
  store.division("02", "Harbour Store", 6.0f, 5.0f, "  ", "");
  store.form_layout(sysparam::kReceiptLayoutBase, form_records(10));
  store.form_layout(sysparam::kInvoiceLayoutBase, form_records(12, 250.004));
  for (int k : {1, 6, 7, 8, 9, 12, 13, 14}) store.special_account(k, "1" + std::to_string(k) + "0000");
  store.distribution_rule("???", "400000", "500000");
  store.rep("R02", "Carl Stone");
  store.rep("*@*", "Gone Away");
  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone again");
  store.term("Net 30 days", 30, 0);
  store.term("2% 10 net 30", 30, 10);
  store.customer_type("Retail");
  store.customer_type("Contractor");
  arcusts::STORE_GST_NUMBER.set(store.customer_header(), "R123456789");
  store.customer("C00001", "Northwind Traders");
  dos::Record& cash = store.customer("CASH  ", "Cash customer");
  arcusts::CUST_STATE_TAX_STATUS.set(cash, "I");
  arcusts::CUST_CITY_TAX_STATUS.set(cash, "I");
  store.product("WIDGET", "Widget, blue", "HW1");
  if (with_non_stock_product) store.product("NON", "Non-stock item", "NON");
}

class WinqTest : public ::testing::Test {
 public:
  WinqTest() {
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "KELD0702.EXE", "FARN0702.EXE",
                             "VOSK0702.EXE", "GIRT0702.EXE", "HABZ0702.EXE", "KIVE0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.write("WINQ0702.EXE", test::read_host_file(ORV_WINQ_PROGRAM));
    complete_store(*store);
    // As the menu hands it over: the short part filled, the long part empty.
    block = from_bytes(to_bytes(default_short_block(), BlockForm::kShort), BlockForm::kLong);
    block.CALLER_NAME = "MENU0702";
    block.AR_INTERFACE_FLAG = "Y";
    block.PROFIT_CENTER_CODE = "AA";
    block.DIVISION_COUNT = 3;
    block.DIVISION_TABLE[1] = division_entry("01", "Main Street Store", 7.0f, 8.0f, "AA");
    block.DIVISION_TABLE[2] = division_entry("01", "Main Street Store", 7.0f, 0.0f, "BB");
    block.DIVISION_TABLE[3] = division_entry("02", "Harbour Store", 6.0f, 5.0f, "  ");
    block.DIVISION_TABLE[1].replace(41, 29, FNPAD("Front counter", 29));
    block.DIVISION_TABLE[2].replace(41, 29, FNPAD("Rental desk", 29));
    block.DIVISION_TABLE[2][70] = 'Y';
    tm.keys.on_read([this] {
      row_24_at_key = tm.row_text(24);
      if (tm.row_text(25).find("Do you wish") != std::string::npos) row_25_at_key = tm.row_text(25);
      if (on_key) on_key();
    });
  }

  // Writes the store, lets change alter its files, types keys and runs WINQ.
  dos::Ending run(const std::string& keys = "", const std::function<void()>& change = {}) {
    store->write(tm.files);
    if (change) change();
    tm.keys.type(keys);
    Winq winq(tm.machine, block);
    try {
      return dos::run_in_process([&] { winq.run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  SharedBlock handed(const dos::Ending& ending) { return from_bytes(ending.hand_over.block, BlockForm::kLong); }
  std::string file_path(const std::string& name) const { return tm.folder.path() + "/" + name; }
  // Rewrites record_no of a data file with what edit makes of it.
  void patch(const std::string& name, int length, int record_no, const std::function<void(dos::Record&)>& edit) {
    tm.files.open(199, name, dos::FileMode::kRandom, length);
    dos::Record r = blank_record(length);
    tm.files.get(199, record_no, r);
    edit(r);
    tm.files.put(199, record_no, r);
    tm.files.close(199);
  }

  test::TestMachine tm;
  std::unique_ptr<StoreBuilder> store = std::make_unique<StoreBuilder>();
  SharedBlock block;
  std::string row_24_at_key, row_25_at_key;
  std::function<void()> on_key;
};

// Each gap in the set-up is named alone on row 24; after the space bar the
// set-up program of that gap is started with WINQ's name to come back to.
TEST_F(WinqTest, EachGapNamesItselfAndStartsItsSetUpProgram) {
  const struct Case {
    const char* gap;
    std::function<void(WinqTest&)> make;
    const char* message;
    const char* target;
  } cases[] = {
      {"a tender file of 1,280 bytes",
       [](WinqTest& t) { std::filesystem::resize_file(t.file_path("PSCC.RND"), 1280); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"an empty tender file", [](WinqTest& t) { std::filesystem::resize_file(t.file_path("PSCC.RND"), 0); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"a blank cash bank account",
       [](WinqTest& t) { t.patch("PSCC.RND", 80, 15, [](dos::Record& r) { pscc::CARD_GL_ACCOUNT.set(r, ""); }); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"no tender file and no special accounts either",
       [](WinqTest& t) {
         std::filesystem::remove(t.file_path("PSCC.RND"));
         std::filesystem::remove(t.file_path("GLSPACCT.RND"));
       },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"neither form laid out",
       [](WinqTest& t) {
         for (int record : {132, 152}) t.patch("SYSPARAM.RND", 73, record, [](dos::Record& r) { sysparam::FORM_CPI.set(r, 0); });
       },
       "Form print positions not set up.", "FARN0702"},
      {"no distribution rule",
       [](WinqTest& t) { t.patch("GLSPACCT.RND", 17, 1, [](dos::Record& r) { glspacct::DISTRIBUTION_COUNT.set(r, 0); }); },
       "General ledger special accounts not set up.", "HABZ0702"},
      {"special account 9 blank",
       [](WinqTest& t) { t.patch("GLSPACCT.RND", 17, 10, [](dos::Record& r) { glspacct::SPECIAL_ACCOUNT.set(r, ""); }); },
       "General ledger special accounts not set up.", "HABZ0702"},
      {"record 18 flagged with a blank account",
       [](WinqTest& t) {
         t.patch("GLSPACCT.RND", 17, 18, [](dos::Record& r) { glspacct::SPECIAL_ACCOUNT_FLAG.set(r, "@"); });
       },
       "General ledger special accounts not set up.", "HABZ0702"},
      {"only deleted representatives",
       [](WinqTest& t) {
         for (int record : {2, 3, 4, 5}) t.patch("ARSALREP.RND", 64, record, [](dos::Record& r) { arsalrep::REP_CODE.set(r, "*@*"); });
       },
       "Sales representatives are not set up.", "VOSK0702"},
      {"no terms", [](WinqTest& t) { std::filesystem::remove(t.file_path("ARTERM.RND")); },
       "Customer terms are not set up.", "VOSK0702"},
      {"no types", [](WinqTest& t) { std::filesystem::remove(t.file_path("ARTYPE.RND")); },
       "Customer types are not set up.", "VOSK0702"},
      {"no customer index", [](WinqTest& t) { std::filesystem::resize_file(t.file_path("ARINDEX.RND"), 0); },
       "Cash customer not set up.", "GIRT0702"},
      {"the index entry leads to another customer",
       [](WinqTest& t) { t.patch("ARCUSTS.RND", 350, 3, [](dos::Record& r) { arcusts::CUSTOMER_CODE.set(r, "CASH 2"); }); },
       "Cash customer not set up.", "GIRT0702"},
      {"no NON", [](WinqTest& t) { std::filesystem::remove(t.file_path("INDEX01.RND")); },
       "Set up 'NON' as a product code for all divisions.", "KIVE0702"},
  };
  for (const Case& c : cases) {
    tm.files.close_all();
    for (const char* name : {"PSCC", "SYSPARAM", "GLSPACCT", "ARSALREP", "ARTERM", "ARTYPE", "ARINDEX", "ARCUSTS", "INDEX01"})
      std::filesystem::remove(file_path(std::string(name) + ".RND"));
    block.CALLER_NAME = "MENU0702";
    row_24_at_key.clear();
    const dos::Ending ending = run("{SPACE}", [&] { c.make(*this); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.gap << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target) << c.gap;
    EXPECT_EQ(handed(ending).CALLER_NAME, "WINQ0702") << c.gap;
    EXPECT_EQ(trim_text(row_24_at_key), std::string(c.message) + " Press <space> to continue.") << c.gap;
    EXPECT_TRUE(tm.screen.cursor_visible()) << c.gap;
    EXPECT_EQ(tm.keys.keys_left(), 0u) << c.gap;
  }
}

// Stores that pass every check although they look short of something.
TEST_F(WinqTest, StoresThatPassEveryCheckReachTheSalesProgram) {
  const struct Case {
    const char* store;
    std::function<void(WinqTest&)> make;
  } cases[] = {
      {"a tender file of 1,200 bytes", [](WinqTest& t) { std::filesystem::resize_file(t.file_path("PSCC.RND"), 1200); }},
      {"only the invoice laid out",
       [](WinqTest& t) { t.patch("SYSPARAM.RND", 73, 132, [](dos::Record& r) { sysparam::FORM_CPI.set(r, 0); }); }},
      {"special account 13 from record 18",
       [](WinqTest& t) {
         t.patch("GLSPACCT.RND", 17, 14, [](dos::Record& r) { glspacct::SPECIAL_ACCOUNT_FLAG.set(r, " "); });
         t.patch("GLSPACCT.RND", 17, 18, [](dos::Record& r) {
           glspacct::SPECIAL_ACCOUNT_FLAG.set(r, "@");
           glspacct::SPECIAL_ACCOUNT.set(r, "230000");
         });
       }},
      {"the receivables interface off, no terms, types or cash customer",
       [](WinqTest& t) {
         t.block.AR_INTERFACE_FLAG = "N";
         for (const char* name : {"ARTERM.RND", "ARTYPE.RND", "ARINDEX.RND", "ARCUSTS.RND"})
           std::filesystem::remove(t.file_path(name));
       }},
  };
  for (const Case& c : cases) {
    tm.files.close_all();
    block.AR_INTERFACE_FLAG = "Y";
    block.CALLER_NAME = "MENU0702";
    const dos::Ending ending = run("AA{ENTER}", [&] { c.make(*this); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.store << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702") << c.store;
    EXPECT_EQ(handed(ending).CALLER_NAME, "WINQ0702") << c.store;
  }
}

// The non-stock product counts in either run of the index, but only live.
TEST_F(WinqTest, NonStockProductIsLookedForInBothRunsAndOnlyLive) {
  const struct {
    IndexRun run;
    int16_t pointer;
    const char* target;
  } cases[] = {{IndexRun::kB, 2, "LURF0702"}, {IndexRun::kA, 0, "KIVE0702"}, {IndexRun::kB, -1, "KIVE0702"}};
  for (const auto& c : cases) {
    tm.files.close_all();
    std::filesystem::remove(file_path("INDEX01.RND"));
    store = std::make_unique<StoreBuilder>();
    complete_store(*store, false);
    store->product_index_entry("NON", c.pointer, c.run);
    const dos::Ending ending = run("AA{ENTER}{SPACE}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target) << "pointer " << c.pointer;
  }
}

}  // namespace
}  // namespace orv
