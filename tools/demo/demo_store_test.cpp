/*
 * These tests build the demo store from a seed, write it to a temporary folder and read it back
 * through the system's own layouts and readers, so a store that the programs could not use fails
 * here. The first test compares whole files between seeds. The fixture tests open one generated
 * store and check its clerks, ledger, customers, products, transactions and forms. The last test
 * goes further and runs the sale start-up program against the store for each clerk in each
 * division. The expected counts and codes are fixed numbers for seed 1996, so a change to the
 * generator usually needs a matching change here.
 */
#include "tools/demo/demo_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "forms/form_layout.h"
#include "platform/temp_folder.h"
#include "shared/basic/basic_text.h"
#include "shared/index/data_files.h"
#include "shared/index/sorted_index.h"
#include "store/ledger_layouts.h"
#include "store/product_lines.h"
#include "store/system_files.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "salesfront/winq.h"
#include "suite/installation.h"
#include "suite/top_program.h"
#include "tests/support/test_machine.h"
#include "tests/support/station.h"

namespace orv::demo {
namespace {

// The result is keyed by file name in a sorted map, so two folders compare equal whatever order
// the directory lists its entries in. A difference in either the set of names or any file's bytes
// makes the maps unequal.
std::map<std::string, std::string> files_of(const dos::TempFolder& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.')) continue;  // the platform's own (the lock presence map), no file of the store
    out[name] = folder.read(name);
  }
  return out;
}

// A new builder is used for each call, so nothing carries over from one generated store to the
// next and the seed alone decides the difference.
void generate(const dos::TempFolder& folder, uint64_t seed) {
  test::StoreBuilder store;
  build_demo_store(store, seed);
  store.write(folder.path());
}

// Two runs with seed 1996 must agree in every file. For seed 7 only the transaction file has to
// differ, since much of the store, such as the clerks, does not depend on the seed.
TEST(DemoStore, TheSameSeedGivesTheSameFilesByteForByte) {
  dos::TempFolder first, second, other;
  generate(first, 1996);
  generate(second, 1996);
  generate(other, 7);
  const auto a = files_of(first);
  // The store builder's 13 data files, INPRLINE, ARTERM, ARTYPE, INSERIAL,
  // GLBUDGET, and the harbour store's INVENT02 and INDEX02.
  EXPECT_EQ(a.size(), 20u);
  EXPECT_EQ(a, files_of(second));
  EXPECT_NE(a.at("PSBDY.RND"), files_of(other).at("PSBDY.RND"));
}

// The constructor body runs after the members are built, so the station exists before the store's
// files are written, and the files are opened later by name. The helpers work on channel 1; a test
// that reads several files closes that channel before it opens the next one.
class DemoStoreContents : public ::testing::Test {
 protected:
  DemoStoreContents() { generate(folder, 1996); }
  dos::FileTable& files() { return station.files(); }
  void open(const std::string& name, int length) {
    files().open(1, name + ".RND", dos::FileMode::kRandom, length);
  }
  // Opens and closes the file itself, so calls can follow one another on channel 1. The last
  // argument is the record where the counted records start: 2 where record 1 is only the header.
  int count_of(const std::string& name, int length, const Int16Field& count, int first = 2) {
    open(name, length);
    const int n = read_record_count(files(), 1, count, first);
    files().close(1);
    return n;
  }

  // The folder must stay declared ahead of the station: members are initialised in this order and
  // the station takes the folder's path.
  dos::TempFolder folder;
  test::Station station{folder.path()};
};

// A wrong password is tried as well, so a check that accepted everything would fail. The levels go
// into a set, where duplicates collapse, so all three must be present for it to equal 1, 5 and 9.
TEST_F(DemoStoreContents, ClerksOfThreeLevelsSignOnWithTheirPasswords) {
  open("SYSPASWD", syspaswd::kRecordLength);
  std::set<std::string> levels;
  for (const DemoClerk& c : kClerks) {
    const std::optional<Clerk> clerk = find_clerk(files(), 1, c.code);
    ASSERT_TRUE(clerk) << c.code;
    EXPECT_TRUE(password_matches(*clerk, c.password, "ORVS")) << c.code;
    EXPECT_FALSE(password_matches(*clerk, "WRONG", "ORVS")) << c.code;
    levels.insert(clerk->level);
  }
  EXPECT_EQ(levels, (std::set<std::string>{"1", "5", "9"}));
}

TEST_F(DemoStoreContents, TwoDivisionsThreeCardsAndTheLedgerPostingNeeds) {
  open("SYSPARAM", sysparam::kRecordLength);
  SharedBlock block;
  sysparam::load_division_table(files(), 1, block);
  files().close(1);
  std::set<std::string> divisions;
  // The division table is counted from 1, and the first two characters of an entry are the
  // division's number.
  for (int i = 1; i <= block.DIVISION_COUNT; ++i) divisions.insert(block.DIVISION_TABLE[static_cast<size_t>(i)].substr(0, 2));
  EXPECT_EQ(divisions, (std::set<std::string>{"01", "02"}));

  open("PSCC", pscc::kRecordLength);
  EXPECT_EQ(pscc::list_tenders(files(), 1).size(), 3u);
  EXPECT_EQ(pscc::cash_bank_account(files(), 1), "101000");
  files().close(1);

  open("GLSPACCT", glspacct::kRecordLength);
  dos::Record r;
  // Special account k is held in record k + 1, because record 1 holds the count: account 1 is in
  // record 2 and account 13 in record 14.
  for (int k : {1, 6, 7, 8, 9, 12, 13}) {
    files().get(1, k + 1, r);
    EXPECT_EQ(glspacct::SPECIAL_ACCOUNT_FLAG.get(r), "@") << "special account " << k;
  }
  EXPECT_GT(read_record_count(files(), 1, glspacct::DISTRIBUTION_COUNT, glspacct::kFirstRuleRecord), 0);
  files().close(1);
}

TEST_F(DemoStoreContents, TwoHundredCustomersFiveHundredProductsInEachStoreAndTheRepresentatives) {
  EXPECT_EQ(count_of("ARCUSTS", arcusts::kRecordLength, arcusts::CUSTOMER_COUNT), 200);
  EXPECT_EQ(count_of("ARSALREP", arsalrep::kRecordLength, arsalrep::REP_RECORD_COUNT), 4);
  for (const char* location : {"01", "02"}) {
    open(std::string("INDEX") + location, INDEX.record_length);
    dos::Record header;
    files().get(1, 1, header);
    // The index keeps its entries in two runs, each with its own count in the header. Only their
    // sum has to match the 500 products; how they are split is left open.
    EXPECT_EQ(RUN_A_COUNT.get(header) + RUN_B_COUNT.get(header), 500) << location;
    files().close(1);
    open(std::string("INVENT") + location, invent::kRecordLength);
    EXPECT_EQ(records_held(files(), 1), 500) << location;
    dos::Record master(invent::kRecordLength);
    files().get(1, 1, master);
    // The products start at record 1, with no header before them, and the first is the code NON,
    // padded with blanks to its 12 characters.
    EXPECT_EQ(invent::PRODUCT_CODE.get(master), "NON         ") << location;
    files().close(1);
  }
}

// Both summaries have an outstanding transaction to show, with the name
// and telephone typed in for it.
TEST_F(DemoStoreContents, AnOutstandingLayawayAndRentalWithTheirHoldersDetails) {
  using namespace psbdy;
  // The transactions and the details typed in for them are needed together, so both files stay
  // open, on channels 1 and 2, until the walk is over.
  open("PSBDY", kTransactionRecordLength);
  files().open(2, "PSHDR.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  const int16_t pshdr_count = read_pshdr_count(files(), 2);
  TransactionWalk walk(files(), 1);
  TransactionExtent place;
  dos::Record header, details;
  std::map<std::string, std::string> holders;  // alternate flag: name and telephone
  std::string account_holder;                   // those of the one held by an account customer
  while (walk.next(place, header)) {
    if (HDR_TRANS_TYPE.get(header) != "L" || HDR_OUTSTANDING.get(header) != "Y") continue;
    ASSERT_TRUE(read_cash_customer(files(), 2, pshdr_count, {}, header, place.header_record, details))
        << HDR_INVOICE_NO.get(header);
    // Name and telephone are joined by a bar so that one string holds both: an empty name leaves
    // the bar first, an empty telephone leaves it last. The key is the alternate flag, so two
    // entries mean that both kinds were found.
    holders[HDR_ALTERNATE.get(header)] = rtrim_text(pshdr::PSHDR_NAME.get(details)) + "|" + pshdr::PSHDR_PHONE.get(details);
    if (HDR_CUSTOMER.get(header) != kCashCustomer) account_holder = holders[HDR_ALTERNATE.get(header)];
  }
  ASSERT_EQ(holders.size(), 2u) << "a layaway (N) and a rental (Y)";
  for (const auto& [alternate, holder] : holders) {
    EXPECT_FALSE(holder.starts_with("|")) << alternate << ": no name";
    EXPECT_FALSE(holder.ends_with("|")) << alternate << ": no telephone";
  }
  files().close(2);
  files().close(1);
  // The layaway's customer is on account: the details typed in are the
  // customer's own, which the invoice prints from the receivables file.
  open("ARCUSTS", arcusts::kRecordLength);
  dos::Record customer(arcusts::kRecordLength);
  std::string on_file;
  // Record 1 is the file's header, so the customers are searched from record 2.
  for (int32_t r = 2; r <= records_held(files(), 1); ++r) {
    files().get(1, r, customer);
    if (arcusts::CUSTOMER_CODE.get(customer) != "C00012") continue;
    on_file = rtrim_text(arcusts::CUSTOMER_NAME.get(customer)) + "|" + arcusts::CUSTOMER_PHONE.get(customer);
    EXPECT_FALSE(is_blank(arcusts::CUSTOMER_ADDRESS_1.get(customer)));
  }
  // Both strings were put together in the same way, name, bar, telephone, so one comparison covers
  // both details.
  EXPECT_EQ(on_file, account_holder);
}

// The dates are texts of six digits, year first, so comparing them as text puts them in date
// order: 961205 comes before 961206. Transactions of earlier days must be posted, and those of the
// business day must not be.
TEST_F(DemoStoreContents, ABusinessDayOfEveryTransactionTypeNonePosted) {
  using namespace psbdy;
  open("PSBDY", kTransactionRecordLength);
  TransactionWalk walk(files(), 1);
  TransactionExtent place;
  dos::Record header;
  std::set<std::string> kinds;
  bool voided = false;
  int earlier = 0;
  while (walk.next(place, header)) {
    if (HDR_DATE.get(header) < kBusinessDay) {  // the days before, posted already
      EXPECT_EQ(HDR_POSTED.get(header), "Y");
      ++earlier;
      continue;
    }
    EXPECT_EQ(HDR_DATE.get(header), kBusinessDay);
    EXPECT_EQ(HDR_POSTED.get(header), "N");
    // The kind is the type letter followed by the alternate flag: an L with flag N gives LN, a
    // layaway, and with flag Y gives LY, a rental.
    kinds.insert(HDR_TRANS_TYPE.get(header) + HDR_ALTERNATE.get(header));
    voided = voided || is_void(header);
  }
  EXPECT_TRUE(voided);
  EXPECT_EQ(earlier, 12);
  EXPECT_EQ(kinds, (std::set<std::string>{"SN", "RN", "RY", "LN", "LY", "DN", "PN", "PY", "CN", "GN", "XN"}));
}

TEST_F(DemoStoreContents, TheStandardReceiptForFortyColumnsAndTheStandardInvoice) {
  open("SYSPARAM", sysparam::kRecordLength);
  EXPECT_EQ(sysparam::forms_set_up(files(), 1), sysparam::FormsSetUp::kBoth);
  forms::FormLayout receipt = forms::empty_layout(forms::Form::kReceipt, "Receipt ", "Invoice ");
  forms::FormLayout invoice = forms::empty_layout(forms::Form::kInvoice, "Receipt ", "Invoice ");
  forms::read_form_layout(files(), 1, receipt);
  forms::read_form_layout(files(), 1, invoice);
  files().close(1);
  // Every printed field of the receipt ends within the 40 columns of the
  // receipt printer; the invoice uses the full width.
  auto widest = [](const forms::FormLayout& l) {
    // A field's last column is column + length - 1, so one of 10 characters at column 31 ends
    // exactly at 40. Heading fields count only with a line above 0, detail and payment fields only
    // with a column above 0; the others are not printed.
    int w = 0;
    for (const auto& f : l.heading)
      if (f.line > 0) w = std::max(w, f.column + f.length - 1);
    for (const auto& f : l.detail)
      if (f.column > 0) w = std::max(w, f.column + f.length - 1);
    for (const auto& f : l.payment)
      if (f.column > 0) w = std::max(w, f.column + f.length - 1);
    return w;
  };
  const int receipt_width = widest(receipt);
  const int invoice_width = widest(invoice);
  // An empty layout has width 0 and would pass the limit of 40, so the receipt must also be wider
  // than 20.
  EXPECT_GT(receipt_width, 20);
  EXPECT_LE(receipt_width, 40);
  EXPECT_GT(invoice_width, 40);
  EXPECT_EQ(receipt.COPIES, 1);
  EXPECT_EQ(invoice.COPIES, 1);
}

TEST_F(DemoStoreContents, EveryProductLineTheProductsCarryIsAnInventoryProductLine) {
  open("INPRLINE", inprline::kRecordLength);
  const std::vector<std::string> codes = inprline::read_product_line_codes(files(), 1);
  files().close(1);
  const std::set<std::string> lines(codes.begin(), codes.end());
  // The set drops duplicates, so equal sizes mean that no product line code is listed twice.
  EXPECT_EQ(lines.size(), codes.size());
  open("INVENT01", invent::kRecordLength);
  dos::Record product(invent::kRecordLength);
  for (int32_t r = 1; r <= records_held(files(), 1); ++r) {
    files().get(1, r, product);
    EXPECT_TRUE(lines.count(invent::PRODUCT_LINE.get(product))) << "record " << r;
  }
  files().close(1);
}

}  // namespace
}  // namespace orv::demo

namespace orv::demo {
namespace {

// Every clerk of the demo store starts a sale in either division: the set-up
// is complete; in division 01, of two profit centres, level 9 and 5 are
// asked for the profit centre, level 1 is not; division 02 has one.
TEST(DemoStore, EveryClerkStartsASaleInEitherDivision) {
  struct Counter {
    const char* division;
    const char* profit_center;
    bool two_centres;
  };
  // Each of the six pairs of division and clerk gets its own machine, folder and store, so no run
  // sees what another left behind.
  for (const Counter& at : {Counter{"01", "AA", true}, Counter{"02", "  ", false}})
  for (const DemoClerk& clerk : kClerks) {
    SCOPED_TRACE(at.division);
    test::TestMachine tm;
    tm.keys.set_poll_limit(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE"}) tm.folder.write(name, "stand-in");
    tm.folder.link("WINQ0702.EXE", ORV_WINQ_PROGRAM);
    test::StoreBuilder store;
    build_demo_store(store, 1996);
    std::filesystem::create_directory(tm.folder.path() + "/DATA");
    store.write(tm.folder.path() + "/DATA");
    SharedBlock block = installation_block(Installation{}, 3);
    open_data_file(tm.files, block, 1, "SYSPARAM", sysparam::kRecordLength);
    // The division table has to be in the block before a division can be chosen from it.
    sysparam::load_division_table(tm.files, 1, block);
    tm.files.close(1);
    ASSERT_TRUE(choose_division(block, at.division, at.profit_center));
    block.USER_LEVEL = clerk.level;
    block.CALLER_NAME = "MENU0702";
    SharedBlock long_block = from_bytes(to_bytes(block, BlockForm::kShort), BlockForm::kLong);
    // Enter is typed only where the question is expected, for levels 5 and 9 in division 01. The
    // check at the end that no keys are left shows that the question was really asked there.
    const bool asked = at.two_centres && std::string(clerk.level) != "1";
    tm.keys.type(asked ? "{ENTER}" : "");
    Winq winq(tm.machine, long_block);
    const dos::Ending ending = dos::run_in_process([&] { winq.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << clerk.code << ": " << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "LURF0702") << clerk.code << "\n" << tm.screen_text();
    const SharedBlock handed = from_bytes(ending.hand_over.block, BlockForm::kLong);
    EXPECT_EQ(handed.SALE_PROFIT_CENTER, at.profit_center) << clerk.code;
    EXPECT_EQ(handed.TENDER_COUNT, 8) << clerk.code;  // three cards
    EXPECT_EQ(handed.REP_COUNT, 4) << clerk.code;
    EXPECT_EQ(handed.TERMS_COUNT, 4) << clerk.code;
    EXPECT_EQ(tm.keys.keys_left(), 0u) << clerk.code;
  }
}

}  // namespace
}  // namespace orv::demo
