#include "salesfront/winq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "platform/file_table.h"
#include "salesfront/winq_test_support.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/sale_settings.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/kill_points.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"
#include "tools/resource/text_resource_builder.h"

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
    test::install_winq_programs(tm);
    complete_store(*store);
    block = test::menu_handed_block();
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
  // A data file cut to its first length bytes, or taken away.
  void cut(const std::string& name, size_t length) {
    std::string bytes = tm.folder.read(name);
    bytes.resize(length);
    tm.folder.write(name, bytes);
  }
  void erase(const std::string& name) {
    if (!tm.files.find(name).empty()) tm.files.kill(name);
  }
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
       [](WinqTest& t) { t.cut("PSCC.RND", 1280); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"an empty tender file", [](WinqTest& t) { t.cut("PSCC.RND", 0); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"a blank cash bank account",
       [](WinqTest& t) { t.patch("PSCC.RND", 80, 15, [](dos::Record& r) { pscc::CARD_GL_ACCOUNT.set(r, ""); }); },
       "Credit cards and cash bank account not set up.", "KELD0702"},
      {"no tender file and no special accounts either",
       [](WinqTest& t) {
         t.erase("PSCC.RND");
         t.erase("GLSPACCT.RND");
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
      {"no terms", [](WinqTest& t) { t.erase("ARTERM.RND"); },
       "Customer terms are not set up.", "VOSK0702"},
      {"no types", [](WinqTest& t) { t.erase("ARTYPE.RND"); },
       "Customer types are not set up.", "VOSK0702"},
      {"no customer index", [](WinqTest& t) { t.cut("ARINDEX.RND", 0); },
       "Cash customer not set up.", "GIRT0702"},
      {"the index entry leads to another customer",
       [](WinqTest& t) { t.patch("ARCUSTS.RND", 350, 3, [](dos::Record& r) { arcusts::CUSTOMER_CODE.set(r, "CASH 2"); }); },
       "Cash customer not set up.", "GIRT0702"},
      {"no NON", [](WinqTest& t) { t.erase("INDEX01.RND"); },
       "Set up 'NON' as a product code for all divisions.", "KIVE0702"},
  };
  for (const Case& c : cases) {
    tm.files.close_all();
    for (const char* name : {"PSCC", "SYSPARAM", "GLSPACCT", "ARSALREP", "ARTERM", "ARTYPE", "ARINDEX", "ARCUSTS", "INDEX01"})
      erase(std::string(name) + ".RND");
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
      {"a tender file of 1,200 bytes", [](WinqTest& t) { t.cut("PSCC.RND", 1200); }},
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
           t.erase(name);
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

// The front end only reads: its way to the sales program, and to the set-up
// program of a gap, changes no file, so a stop anywhere on it leaves the
// store as it was.
TEST_F(WinqTest, ItsRunChangesNoFile) {
  for (const bool gap : {false, true}) {
    SCOPED_TRACE(gap ? "a gap" : "complete");
    tm.files.close_all();
    store->write(tm.files);
    if (gap) erase("ARTERM.RND");
    tm.files.close_all();
    const std::map<std::string, std::string> before = test::folder_files(tm.folder.path());
    const test::KillPointRun whole = test::run_killed_at(0, [&] {
      tm.keys.type(gap ? " " : "AA{ENTER}");
      Winq winq(tm.machine, block);
      const dos::Ending ending = dos::run_in_process([&] { winq.run(); });
      return ending.kind == dos::Ending::Kind::kHandOver && ending.hand_over.target == (gap ? "VOSK0702" : "LURF0702") ? 0 : 1;
    });
    // (Its one change is the platform's set-up of the folder's lock map.)
    EXPECT_EQ(whole.exit_status, 0);
    EXPECT_LE(whole.changes, 1);
    const std::map<std::string, std::string> after = test::folder_files(tm.folder.path());
    for (const auto& [name, bytes] : after)
      EXPECT_TRUE(before.contains(name) ? before.at(name) == bytes : bytes.empty()) << name;
  }
}

// The sale settings read without the front end (as the point-of-sale menu
// reads them for the sales program and the printing program) are the ones
// the front end hands on, byte for byte, in the profit centre it sold in.
TEST_F(WinqTest, TheSaleSettingsReadWithoutTheFrontEndAreTheOnesItHandsOn) {
  const std::vector<std::string> labels = {"",        "Cash",         "Check",       "CC1",   "CC2", "CC3",
                                           "CC4",     "CC5", "Gift Certificate", "Credit Note", "Coupon"};
  const struct {
    const char* profit_centre;
    const char* receivables;
  } cases[] = {{"AA", "Y"}, {"BB", "Y"}, {"AA", "N"}};
  for (const auto& c : cases) {
    tm.files.close_all();
    block.CALLER_NAME = "MENU0702";
    block.PROFIT_CENTER_CODE = c.profit_centre;
    block.AR_INTERFACE_FLAG = c.receivables;
    SharedBlock read = block;
    const dos::Ending ending = run("{ENTER}");
    ASSERT_EQ(ending.hand_over.target, "LURF0702") << c.profit_centre << ": " << ending.failure;
    const SharedBlock handed_on = handed(ending);
    sale_settings::read_sale_settings(tm.files, read, labels, "Included");
    read.CALLER_NAME = handed_on.CALLER_NAME;
    EXPECT_EQ(to_bytes(read, BlockForm::kLong), to_bytes(handed_on, BlockForm::kLong)) << c.profit_centre;
    EXPECT_EQ(read.TENDER_COUNT, 7) << c.profit_centre;
    EXPECT_EQ(read.TENDER_TABLE[3], "VISA") << c.profit_centre;
    EXPECT_EQ(read.SALE_CENTER_FLAG, std::string(c.profit_centre) == "BB" ? "Y" : "N") << c.profit_centre;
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
    erase("INDEX01.RND");
    store = std::make_unique<StoreBuilder>();
    complete_store(*store, false);
    store->product_index_entry("NON", c.pointer, c.run);
    const dos::Ending ending = run("AA{ENTER}{SPACE}");
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target) << "pointer " << c.pointer;
  }
}

// The handed block as reviewable text: the variables WINQ writes, one a
// line, arrays entry by entry up to their counts, bytes below blank or above
// "~" as <XX>.
std::string sale_settings_text(const SharedBlock& b) {
  std::string out;
  auto line = [&](const std::string& name, const std::string& value) {
    out += name + " = \"" + test::printed_text(value) + "\"\n";
  };
  auto number = [&](const std::string& name, double value) {
    const bool whole = value == static_cast<double>(static_cast<int64_t>(value));
    out += name + " = " + (whole ? std::to_string(static_cast<int64_t>(value)) : std::to_string(value)) + "\n";
  };
  auto table = [&](const std::string& name, const auto& entries, int count) {
    for (int i = 1; i <= count; ++i) line(name + "(" + std::to_string(i) + ")", entries[static_cast<size_t>(i)]);
  };
  line("CALLER_NAME", b.CALLER_NAME);
  line("DIVISION_CODE", b.DIVISION_CODE);
  line("DIVISION_NAME", b.DIVISION_NAME);
  table("REP_TABLE", b.REP_TABLE, b.REP_COUNT);
  table("TERMS_TABLE", b.TERMS_TABLE, b.TERMS_COUNT);
  for (int i = 1; i <= b.TERMS_COUNT; ++i) {
    number("TERMS_VALUE_2(" + std::to_string(i) + ")", b.TERMS_VALUE_2[static_cast<size_t>(i)]);
    number("TERMS_VALUE_1(" + std::to_string(i) + ")", b.TERMS_VALUE_1[static_cast<size_t>(i)]);
  }
  table("TYPE_TABLE", b.TYPE_TABLE, b.TYPE_COUNT);
  table("CARD_TABLE", b.CARD_TABLE, b.CARD_COUNT);
  table("TENDER_TABLE", b.TENDER_TABLE, b.TENDER_COUNT);
  number("CUSTOMER_RECORD", b.CUSTOMER_RECORD);
  line("CARD_AUTH", b.CARD_AUTH);
  line("DRAWER_SETUP", b.DRAWER_SETUP);
  line("CITY_TAX_STATUS", b.CITY_TAX_STATUS);
  line("STATE_TAX_STATUS", b.STATE_TAX_STATUS);
  number("CASH_CUSTOMER_RECORD", b.CASH_CUSTOMER_RECORD);
  number("PARAM_AMOUNT", b.PARAM_AMOUNT);
  line("GL.POST$", b.GL_POST);
  line("SALE_CENTER_FLAG", b.SALE_CENTER_FLAG);
  line("STORE_GST_NUMBER", b.STORE_GST_NUMBER);
  line("POST_LINKED", b.POST_LINKED);
  number("AR_INDEX_COUNT", b.AR_INDEX_COUNT);
  number("REP_COUNT", b.REP_COUNT);
  number("TERMS_COUNT", b.TERMS_COUNT);
  number("TYPE_COUNT", b.TYPE_COUNT);
  number("CARD_COUNT", b.CARD_COUNT);
  number("TENDER_COUNT", b.TENDER_COUNT);
  number("SALE_TAX_RATE_B", b.SALE_TAX_RATE_B);
  number("SALE_TAX_RATE_A", b.SALE_TAX_RATE_A);
  line("SALE_PROFIT_CENTER", b.SALE_PROFIT_CENTER);
  line("DEFAULT_REP", b.DEFAULT_REP);
  number("MULTISTORE_MODE", b.MULTISTORE_MODE);
  line("POLE_SETUP", b.POLE_SETUP);
  number("POLE_PORT_NO", b.POLE_PORT_NO);
  number("FORM_MODE", b.FORM_MODE);
  line("BANK_ACCOUNTS", b.BANK_ACCOUNTS);
  return out;
}

// A remote store (store division 02, its products in INDEX02) with real-time
// posting, an active drawer on COM3, a 25-character pole and no Canadian bank
// account: what the sales program receives, variable by variable.
TEST_F(WinqTest, TheSaleSettingsHandedToTheSalesProgram) {
  using namespace pscc;
  // Only the store division's index holds "NON".
  store = std::make_unique<StoreBuilder>();
  complete_store(*store, false);
  dos::Record& settings = store->settings();
  GL_REALTIME.set(settings, "Y");
  POST_LINKED_FLAG.set(settings, "N");
  POLLING_ACTIVE.set(settings, "Y");
  HEAD_OFFICE.set(settings, "N");
  STORE_DIVISION.set(settings, "02");
  AUTO_CARD_AUTH.set(settings, "Y");
  DRAWER_ACTIVE.set(settings, "Y");
  DRAWER_PORT.set(settings, 3);
  DRAWER_CHAR1.set(settings, 27);
  DRAWER_PULSES.set(settings, 2);
  DRAWER_BAUD.set(settings, 0);
  DRAWER_CHAR2.set(settings, 112);
  DRAWER_CHAR3.set(settings, 0);
  POLE_MODEL.set(settings, "2");
  POLE_PORT.set(settings, " 6");
  POLE_WIDTH.set(settings, "25");
  CHANGE_IN_US.set(settings, "N");
  store->location("02");
  store->product("NON", "Non-stock item", "NON");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure << "\n" << tm.screen_text();
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  test::expect_golden("winq_sale_settings.txt", sale_settings_text(handed(ending)));
  test::expect_golden("winq_sale_screen.txt",
                      test::screen_area_text(tm.screen, 1, 1, 25, 80) +
                          test::screen_area_attributes(tm.screen, 1, 1, 25, 80));
}

// More representatives, terms, types and cards than the sale's tables hold:
// the first of each fill them, in file order before the sort.
TEST_F(WinqTest, LongListsFillTheTablesAndNoMore) {
  store = std::make_unique<StoreBuilder>();
  complete_store(*store);
  for (int n = 119; n >= 0; --n) {
    const std::string code = std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n);
    store->rep(code, "Rep " + code);
  }
  for (int n = 1; n <= 40; ++n) store->term("Term " + std::to_string(n), static_cast<int16_t>(n), 0);
  for (int n = 1; n <= 110; ++n) store->customer_type("Type " + std::to_string(n));
  for (int row : {2, 3, 5, 6}) store->tender(row, "Card " + std::to_string(row), "99" + std::to_string(row), "110000");
  const dos::Ending ending = run("AA{ENTER}");
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  const SharedBlock b = handed(ending);
  EXPECT_EQ(b.REP_COUNT, 100);
  // The two of complete_store and 98 of the 120 are kept, then sorted.
  EXPECT_EQ(b.REP_TABLE[1].substr(0, 3), "022");
  EXPECT_EQ(b.REP_TABLE[98].substr(0, 3), "119");
  EXPECT_EQ(b.REP_TABLE[99].substr(0, 3), "R01");
  EXPECT_EQ(b.REP_TABLE[100].substr(0, 3), "R02");
  EXPECT_EQ(b.TERMS_COUNT, 33);
  EXPECT_EQ(b.TERMS_TABLE[33], "33Term 31     ");
  EXPECT_EQ(b.TERMS_VALUE_1[33], 31);
  EXPECT_EQ(b.TYPE_COUNT, 100);
  EXPECT_EQ(b.TYPE_TABLE[99], "99Type 97     ");
  EXPECT_EQ(b.TYPE_TABLE[100].substr(2), "Type 98     ");
  EXPECT_EQ(b.CARD_COUNT, 5);
  EXPECT_EQ(b.CARD_TABLE[5].substr(0, 2), "05");
  EXPECT_EQ(b.TENDER_COUNT, 10);
  EXPECT_EQ(b.TENDER_TABLE[6], "MasterCard");
  EXPECT_EQ(b.TENDER_TABLE[7], "Card 5");
  EXPECT_EQ(b.TENDER_TABLE[8], "Gift Certificate");
}

// Division 01 has two profit centres: a clerk above level 1 is asked, a
// level-1 clerk works on the menu's profit centre when the division has it.
TEST_F(WinqTest, TheProfitCentreOfTheSale) {
  const struct Case {
    const char* clerk;
    const char* level;
    const char* menu_centre;
    const char* keys;
    bool asked;
    const char* centre;
    float rate_b;
    const char* flag;
  } cases[] = {
      {"level 9 picks BB", "9", "AA", "{TAB}BB{ENTER}", true, "BB", 0.0f, "Y"},
      {"level 9 takes the offered AA", "9", "AA", "{ENTER}", true, "AA", 8.0f, "N"},
      {"a navigation key asks again", "9", "AA", "{TAB}BB{UP}{ENTER}", true, "AA", 8.0f, "N"},
      {"a code not in the list is offered the nearest", "9", "AA", "{TAB}ZZ{ENTER}{ENTER}", true, "BB", 0.0f, "Y"},
      {"level 1 is not asked", "1", "BB", "", false, "BB", 0.0f, "Y"},
      {"level 1 on a centre the division lacks", "1", "ZZ", "{TAB}AA{ENTER}", true, "AA", 8.0f, "N"},
  };
  for (const Case& c : cases) {
    tm.files.close_all();
    block.USER_LEVEL = c.level;
    block.PROFIT_CENTER_CODE = c.menu_centre;
    std::string prompt;
    on_key = [&] { if (prompt.empty()) prompt = tm.row_text(24); };
    const dos::Ending ending = run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.clerk << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702") << c.clerk;
    const SharedBlock b = handed(ending);
    EXPECT_EQ(b.SALE_PROFIT_CENTER, c.centre) << c.clerk;
    EXPECT_EQ(b.SALE_TAX_RATE_A, 7.0f) << c.clerk;
    EXPECT_EQ(b.SALE_TAX_RATE_B, c.rate_b) << c.clerk;
    EXPECT_EQ(b.SALE_CENTER_FLAG, c.flag) << c.clerk;
    EXPECT_EQ(prompt.empty(), !c.asked) << c.clerk;
    if (c.asked) {
      EXPECT_EQ(prompt.substr(1, 45), "Which profit center are you working on: " + std::string(c.menu_centre) + " -")
          << c.clerk;
    }
    EXPECT_EQ(tm.keys.keys_left(), 0u) << c.clerk;
  }
}

// Asked again after the clerk browsed to another centre and left the field
// by a key that takes no code (or by "?"), the question offers the menu's
// centre with no name beside it: the browsed centre's name is gone.
TEST_F(WinqTest, AQuestionAskedAgainShowsNoNameOfTheCentreBrowsedTo) {
  for (const char* keys : {"{F4}{UP}", "{F4}{TAB}?{ENTER}"}) {
    tm.files.close_all();
    std::vector<std::string> rows;
    on_key = [&] { rows.push_back(trim_text(tm.row_text(24))); };
    const dos::Ending ending = run(std::string(keys) + "{ENTER}");
    ASSERT_EQ(ending.hand_over.target, "LURF0702") << keys << ": " << ending.failure;
    EXPECT_EQ(handed(ending).SALE_PROFIT_CENTER, "AA") << keys;
    ASSERT_GE(rows.size(), 2u) << keys;
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end() - 1,
                            [](const std::string& row) { return row.find("- Rental desk") != std::string::npos; }))
        << keys;
    EXPECT_EQ(rows.back(), "Which profit center are you working on: AA -") << keys;
  }
}

// F10 or Esc at the question, also on a division without an entry of its
// own (the question can be left no other way), returns to the menu.
TEST_F(WinqTest, LeavingTheProfitCentreQuestionReturnsToTheMenu) {
  const struct {
    const char* division;
    const char* keys;
  } cases[] = {{"01", "{F10}"}, {"01", "{ESC}"}, {"07", "{ENTER}AA{ENTER}{F10}"}};
  for (const auto& c : cases) {
    tm.files.close_all();
    block.DIVISION_CODE = c.division;
    store = std::make_unique<StoreBuilder>();
    complete_store(*store);
    store->location(c.division);
    store->product("NON", "Non-stock item", "NON");
    const dos::Ending ending = run(c.keys);
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << c.keys << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702") << c.keys;
    EXPECT_EQ(handed(ending).CALLER_NAME, "WINQ0702") << c.keys;
    EXPECT_EQ(trim_text(tm.row_text(24)), "Returning to point of sale menu. Please wait...") << c.keys;
    EXPECT_EQ(tm.keys.keys_left(), 0u) << c.keys;
  }
}

// The tender file locked by another station: silent retries for 20 seconds
// (the wait set, as none was), then the question; Y reads on.
TEST_F(WinqTest, ATenderFileLockedByAnotherStationIsWaitedFor) {
  std::unique_ptr<test::Station> other = tm.second_station();
  block.FILE_WAIT_SECONDS = 0;
  const double started = tm.clock.seconds_since_midnight();
  double asked_after = 0;
  on_key = [&] {
    if (asked_after == 0 && !row_25_at_key.empty()) {
      asked_after = tm.clock.seconds_since_midnight() - started;
      other->files().unlock(1);
    }
  };
  const dos::Ending ending = run("Y{ENTER}", [&] {
    other->files().open(1, "PSCC.RND", dos::FileMode::kRandom, 80);
    other->files().lock(1);
  });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "LURF0702");
  EXPECT_EQ(trim_text(row_25_at_key), "Permission denied in line 81010. Do you wish to wait?");
  EXPECT_GE(asked_after, 20.0);
  EXPECT_EQ(handed(ending).FILE_WAIT_SECONDS, 20);
  EXPECT_EQ(handed(ending).CARD_COUNT, 2);
}

// One representative is the sale's default one; without the receivables
// interface the receivables lists stay as the block held them and the tax
// statuses at their defaults.
TEST_F(WinqTest, OneRepresentativeAndASaleWithoutReceivables) {
  store = std::make_unique<StoreBuilder>();
  complete_store(*store);
  const dos::Ending with_both = run("{ENTER}", [&] {
    patch("ARSALREP.RND", 64, 1, [](dos::Record& r) { arsalrep::REP_RECORD_COUNT.set(r, 1); });
  });
  ASSERT_EQ(with_both.kind, dos::Ending::Kind::kHandOver) << with_both.failure;
  const SharedBlock one = handed(with_both);
  EXPECT_EQ(one.REP_COUNT, 1);
  EXPECT_EQ(one.REP_TABLE[1], "R02Carl Stone               ");
  EXPECT_EQ(one.DEFAULT_REP, one.REP_TABLE[1]);

  tm.files.close_all();
  block.AR_INTERFACE_FLAG = "N";
  block.TERMS_COUNT = 0;
  block.TYPE_COUNT = 0;
  block.AR_INDEX_COUNT = 17;
  block.CUSTOMER_RECORD = 9;
  const dos::Ending without = run("{ENTER}");
  ASSERT_EQ(without.kind, dos::Ending::Kind::kHandOver) << without.failure;
  const SharedBlock b = handed(without);
  EXPECT_EQ(without.hand_over.target, "LURF0702");
  EXPECT_EQ(b.TERMS_COUNT, 0);
  EXPECT_EQ(b.TYPE_COUNT, 0);
  EXPECT_EQ(b.AR_INDEX_COUNT, 17);
  EXPECT_EQ(b.CUSTOMER_RECORD, 9);
  EXPECT_EQ(b.CASH_CUSTOMER_RECORD, 0);
  EXPECT_EQ(b.CITY_TAX_STATUS, "E       ");
  EXPECT_EQ(b.STATE_TAX_STATUS, "E       ");
  EXPECT_EQ(b.REP_COUNT, 2);
  EXPECT_EQ(b.DEFAULT_REP, std::string(10, ' '));
}

// A number of the sale screen's layout in WINQ's resource past what a
// 2-byte integer holds (a line whose text runs on over its items) is an
// overflow, reported as such, never a place or a width on the screen.
TEST_F(WinqTest, ALayoutNumberPastAnIntegerIsAnOverflow) {
  const std::string digits(20, '7');
  const struct Case {
    const char* line;
    std::string damaged;
  } cases[] = {{"\"  Trans  \";10;2;2", "\"  Trans  \";10;2;" + digits},
               {"\"  Trans  \";10;2;2", "\"  Trans  \";10;-" + digits + ";2"},
               {"\"  Trans  \";10;2;2", "\"  Trans  \";" + digits + ";2;2"},
               {"\"Product Code\";12", "\"Product Code\";" + digits}};
  for (const Case& c : cases) {
    std::string source = test::resource_source("WINQ");
    const size_t at = source.find(c.line);
    ASSERT_NE(at, std::string::npos) << c.line;
    source.replace(at, std::string_view(c.line).size(), c.damaged);
    tm.folder.write("WINQ0702.EXE",
                    test::dos_image() + resource::build_text_resource(source, {"MESS", "DBOT", "DTOP", "DMID"}, "WINQ"));
    const dos::Ending ending = run();
    EXPECT_EQ(ending.kind, dos::Ending::Kind::kFailed) << c.damaged << ": " << ending.hand_over.target;
    EXPECT_EQ(ending.error_number, dos::kOverflow) << c.damaged << ": " << ending.failure;
  }
}

}  // namespace
}  // namespace orv
