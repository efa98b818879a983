/*
 * Runs the posting program in process on a store written to a test folder, with scripted keys, and
 * checks the posted marks, the event log, the block handed over and the program named as the next
 * one. The ledgers are recording ones, which note what they are given and can plan entries, so the
 * loop is tested apart from the real ledger updates. run() writes the store's files and then
 * posts; a test that alters a file by hand writes the store first and calls
 * run_on_written_store(), since run() would write over the change. The later tests kill the run,
 * hold locks from a second station or leave work half done.
 */
#include "posting/jeba.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/headless_screen.h"
#include "shared/basic/basic_text.h"
#include "shared/index/data_files.h"
#include "store/ledger_layouts.h"
#include "store/system_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/host_file.h"
#include "tests/support/kill_points.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::StoreBuilder;
using test::Transaction;

// What the ledger updates were handed, and what they plan.
class RecordingLedgers : public LedgerPostings {
 public:
  // The hook runs after the line is noted and while the program is still inside the transaction,
  // so it can look at the progress lines on the screen.
  void post_line(PostingContext&, PostingTransaction& t, int line, const dos::Record& product) override {
    lines.push_back({t.HDR_INVOICE_NO, line, trim_text(invent::PRODUCT_DESCRIPTION.get(product))});
    if (at_line) at_line();
  }
  // The plan runs before the copy is taken, so the recorded transaction includes the entries
  // planned for it.
  void post_ledgers(PostingContext& context, PostingTransaction& t) override {
    if (plan) plan(context, t);
    transactions.push_back(t);
  }
  struct Line {
    std::string invoice;
    int line;
    std::string product;
  };
  std::vector<Line> lines;
  std::vector<PostingTransaction> transactions;
  // Left empty, no entries are planned and the transactions post as balanced; a test sets it to
  // plan entries that do not balance or records to write.
  std::function<void(PostingContext&, PostingTransaction&)> plan;
  std::function<void()> at_line;
};

class JebaTest : public ::testing::Test {
 protected:
  // The files give each program that a run may chain to a file of its name. GL_POST starts as "Y",
  // so an "N" in the block handed over was put there by the run. The store has a cash bank and one
  // card, tender 3, which is why a batch run reports a card count of 1.
  JebaTest() {
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.link("JEBA0702.EXE", ORV_JEBA_PROGRAM);
    block = default_short_block();
    block.CALLER_NAME = "MENU0702";
    block.GL_POST = "Y";
    // Row 24 is noted at each keyboard read, because its messages are overwritten before the run
    // ends and the final screen no longer shows them.
    keys.on_read([this] {
      row_24.push_back(trimmed(tm.row_text(24)));
      // The space bar at a message that waits for it.
      if (keys.keys_left() == 0 && (row_24.back() + tm.row_text(25)).find("Press") != std::string::npos) keys.type(" ");
    });
    store.cash_bank("100000");
    store.tender(3, "VISA", "4500123", "110000");
  }

  // Two sales and a return of the day, a void sale and one already posted.
  void the_day() {
    // The references stay in use while further transactions are added, so the store builder must
    // keep its transactions at fixed addresses.
    Transaction& a = store.transaction('S', "000101", "940301");
    a.item("WIDGET", "Widget", 2, 10.00);
    a.payment(TENDER_CODE::CASH, 20.00);
    Transaction& v = store.transaction('S', "000102", "940301");
    psbdy::HDR_INVOICE_NO.set(v.header, "*VOID*");
    v.item("WIDGET", "Widget", 1, 10.00);
    Transaction& b = store.transaction('R', "000103", "940302");
    b.item("WIDGET", "Widget", 1, 10.00);
    b.payment(TENDER_CODE::CASH, 10.00);
    Transaction& done = store.transaction('S', "000104", "940302");
    psbdy::HDR_POSTED.set(done.header, "Y");
    done.item("GADGET", "Gadget", 1, 5.00);
    Transaction& c = store.transaction('S', "000105", "940303");
    c.item("GADGET", "Gadget", 3, 5.00);
    c.payment(3, 15.00);
    // Tests use these positions: 0 is sale 000101, 1 the void sale, 2 the return, 3 the sale
    // already posted and 4 sale 000105. An undisturbed batch run posts 0, 2 and 4 and leaves 1 and
    // 3 untouched.
    for (const Transaction* t : {&a, &v, &b, &done, &c}) headers.push_back(store.header_record_of(*t));
  }

  // Writing the store again sets every header back to its unposted state, which lets a test run
  // several cases over the same day.
  dos::Ending run(LedgerPostings* ledgers = nullptr) {
    store.write(tm.files);
    return run_on_written_store(ledgers);
  }
  // Settings, outcome and screen text are copied out here because the program object is gone when
  // this returns. The store's files must already be written.
  dos::Ending run_on_written_store(LedgerPostings* ledgers = nullptr) {
    Jeba jeba(tm.machine, block, ledgers != nullptr ? ledgers : &recording);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    settings = jeba.settings();
    outcome = jeba.outcome();
    last_screen = tm.screen_text();
    return ending;
  }
  SharedBlock handed(const dos::Ending& ending) const { return from_bytes(ending.hand_over.block, BlockForm::kLong); }

  std::string body() const { return tm.folder.read("PSBDY.RND"); }
  // Record numbers count from 1 and records are 128 bytes long, so record 2 is bytes 128 to 255.
  std::string header_bytes(int32_t record) const { return body().substr(static_cast<size_t>(record - 1) * 128, 128); }
  // The posted mark is at offset 65 of the header record, counted from 0.
  char posted(int32_t record) const { return header_bytes(record)[65]; }
  // The log's lines as they are read: a record that starts with a blank
  // goes on with the line before it.
  std::vector<std::string> event_lines() const {
    const std::string log = tm.folder.read("PSERRORS.RND");
    std::vector<std::string> lines;
    // The log is cut into records of 80 bytes, and a shorter rest at the end is not read. A
    // continuation loses its leading blanks and is joined with a single one, so a test can search
    // for a reason that runs over two records.
    for (size_t at = 0; at + 80 <= log.size(); at += 80) {
      const std::string record = trimmed(log.substr(at, 80));
      if (log[at] == ' ' && !lines.empty()) lines.back() += " " + record.substr(record.find_first_not_of(' '));
      else lines.push_back(record);
    }
    return lines;
  }
  // Sees only what stood on row 24 when the keyboard was read; a message shown and replaced
  // between two reads is not found.
  bool row_24_showed(const std::string& text) const {
    for (const std::string& row : row_24)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Every data file a posting run may open or write, with what it holds
  // ("missing" when it is not there, "a folder" for a folder of its name).
  std::map<std::string, std::string> data_files() const {
    // Contents are kept whole, so comparing two of these maps shows a changed byte as well as a
    // file that appeared or vanished.
    std::map<std::string, std::string> files;
    for (const char* name : {"PSCC", "SYSPARAM", "SYSPASWD", "GLACCTS", "GLINDEX", "GLSPACCT", "GLBUDGET", "GLBKET15",
                             "GLBKET16", "ARCUSTS", "ARINDEX", "INVENT01", "INDEX01", "INSA0194", "ARSALREP", "PSBDY",
                             "PSHDR", "INSERIAL", "POSTJRNL", "PSERRORS"}) {
      const std::string file = std::string(name) + ".RND";
      files[file] = !tm.folder.exists(file)                           ? "missing"
                    : test::is_host_folder(tm.folder / file) ? "a folder"
                                                                      : tm.folder.read(file);
    }
    return files;
  }
  static std::string trimmed(std::string row) {
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole row is erased and
    // the result is empty.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  test::TestMachine tm;
  // Refers to the keyboard inside tm, so tm has to be declared before it.
  dos::ScriptedKeyboard& keys = tm.keys;
  SharedBlock block;
  StoreBuilder store;
  RecordingLedgers recording;
  std::vector<int32_t> headers;
  std::vector<std::string> row_24;
  PostingSettings settings;
  PostingOutcome outcome;
  std::string last_screen;
};

TEST_F(JebaTest, BatchRunPostsEveryUnpostedSaleAndReturnsToTheMenu) {
  the_day();
  keys.type("Y");
  // The store is written here and not by run(), so that the bytes of the void and the posted
  // header can be taken before the run.
  store.write(tm.files);
  const std::string void_before = header_bytes(headers[1]);
  const std::string done_before = header_bytes(headers[3]);
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  const SharedBlock after = handed(ending);
  EXPECT_EQ(after.CALLER_NAME, "JEBA0702");
  EXPECT_EQ(after.GL_POST, "N");
  EXPECT_EQ(after.CARD_COUNT, 1);
  EXPECT_EQ(posted(headers[0]), 'Y');
  EXPECT_EQ(posted(headers[2]), 'Y');
  EXPECT_EQ(posted(headers[4]), 'Y');
  EXPECT_EQ(header_bytes(headers[1]), void_before);
  EXPECT_EQ(header_bytes(headers[3]), done_before);
  EXPECT_EQ(outcome.posted, 3);
  ASSERT_EQ(recording.transactions.size(), 3u);
  // Index 1 is the return 000103, the second transaction to reach the ledgers, as the void sale
  // before it is passed over. Its sign is -1 where a sale's is 1.
  EXPECT_EQ(recording.transactions[1].TYPE_SIGN, -1);
  EXPECT_NEAR(recording.transactions[2].TENDER_TOTAL[3], 15.00, 1e-9);
  EXPECT_NEAR(recording.transactions[2].POST_RECEIVED, 15.00, 1e-9);
  // A batch run hands the loop period 0, so suffix 15 must have been found from the sale's date.
  EXPECT_EQ(recording.transactions[0].PERIOD_SUFFIX, "15");
  EXPECT_NE(last_screen.find("Returning to point of sale main menu."), std::string::npos);
  // The journal exists only while a transaction is being committed, so none may be left after a
  // full run.
  EXPECT_FALSE(tm.folder.exists("POSTJRNL.RND"));
}

// The batch screen as the user sees it: at the question, and while a line
// of a sale is being posted (the transaction and product progress lines).
TEST_F(JebaTest, BatchScreenAtTheQuestionAndWhilePosting) {
  store.product("WIDGET", "Widget", "100");
  Transaction& a = store.transaction('S', "000101", "940301");
  // Names record 1 of the inventory, where the product was just put, so the line finds its product
  // and the progress lines have something to show.
  psbdy::ITEM_INVENT_REC.set(a.item("WIDGET", "Widget", 2, 10.00), 1);
  a.payment(TENDER_CODE::CASH, 20.00);
  std::string at_question, while_posting;
  // Only the first read is kept, which is the one at the question. The attributes of row 2 are
  // added because the text alone would not show a change in the title's colour.
  keys.on_read([&] {
    if (at_question.empty()) at_question = tm.screen_text() + test::screen_area_attributes(tm.screen, 2, 1, 2, 80);
  });
  // The sale has a single item line, so this is set once, in the middle of posting.
  recording.at_line = [&] { while_posting = tm.screen_text(); };
  keys.type("Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  test::expect_golden("jeba_batch_question.txt", at_question);
  test::expect_golden("jeba_batch_posting.txt", while_posting);
}

TEST_F(JebaTest, EscBetweenSalesAsksAndYStopsAfterTheSaleJustPosted) {
  the_day();
  // Esc after the first sale, kept on with N; nothing typed after the void
  // sale and the return; Esc again after the sale posted before, and Y
  // stops there: the last sale is left for the next run.
  keys.type("Y{ESC}N{NONE}{NONE}{ESC}Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_EQ(posted(headers[0]), 'Y');
  EXPECT_EQ(posted(headers[2]), 'Y');
  // The loop asks between transactions, so the answer Y leaves the last sale wholly unposted and
  // not half done.
  EXPECT_EQ(posted(headers[4]), 'N');
  EXPECT_TRUE(row_24_showed("Are you sure, you want to stop posting."));
}

TEST_F(JebaTest, NoAtTheQuestionChangesNoFile) {
  the_day();
  store.write(tm.files);
  // The files a batch run opens exist already, as in a store set up.
  for (const char* name : {"PSCC.RND", "GLSPACCT.RND", "PSBDY.RND", "PSHDR.RND"}) ASSERT_TRUE(tm.folder.exists(name));
  // A file that a run creates would also break the comparison, as it is noted as missing before;
  // that is why the files opened ahead of the question have to exist by now.
  const auto before = data_files();
  keys.type("N");
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(data_files(), before);
  // The return message is the last thing written to row 24, so it still stands there after the
  // hand-over.
  EXPECT_EQ(trimmed(dos::screen_row_text(tm.screen, 24)), FNCENTRE(block, tm.screen, "Returning to point of sale main menu."));
}

TEST_F(JebaTest, UnattendedRunFromTheTopProgramPostsWithoutAQuestion) {
  the_day();
  block.CALLER_NAME = "ORVANTIS";
  block.RUN_MODE = "AUTO";
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  // This caller's name is kept in the block, where a run started from the menu puts its own name.
  EXPECT_EQ(handed(ending).CALLER_NAME, "ORVANTIS");
  // Nobody is there to press a key in an unattended run, so even one wait at the keyboard would
  // hold it up.
  EXPECT_EQ(keys.waits(), 0);
  EXPECT_EQ(outcome.posted, 3);
}

TEST_F(JebaTest, SingleRunPostsTheSaleAndHandsItOn) {
  struct Case {
    int16_t form_offset;
    std::string target, caller;
    int16_t offset_after;
  };
  the_day();
  // With -20 nothing is to be printed: the sign is turned and the sale goes straight back to LURF
  // with offset 20. With 0 it goes on to TOVY, which is given LURF as its caller.
  for (const Case& c : {Case{-20, "LURF0702", "JEBA0702", 20}, Case{0, "TOVY0702", "LURF0702", 0}}) {
    SCOPED_TRACE(c.form_offset);
    // Cleared so that the count of one transaction below holds for each case and not for both
    // together.
    recording = {};
    // The block is set anew for each case because the run works on it directly: the first one
    // changes both the form offset and the caller's name.
    block.CALLER_NAME = "LURF0702";
    block.TRANSACTION_RECORD = headers[4];
    block.FORM_OFFSET = c.form_offset;
    block.GL_POST = "Y";
    // The sale's own date lies in period 15, so suffix 16 below shows that a single run takes the
    // period it was handed.
    block.CURRENT_PERIOD = 16;
    const dos::Ending ending = run();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, c.target);
    const SharedBlock after = handed(ending);
    EXPECT_EQ(after.CALLER_NAME, c.caller);
    EXPECT_EQ(after.FORM_OFFSET, c.offset_after);
    EXPECT_EQ(after.TRANSACTION_RECORD, headers[4]);
    EXPECT_EQ(posted(headers[4]), 'Y');
    EXPECT_EQ(posted(headers[0]), 'N');
    ASSERT_EQ(recording.transactions.size(), 1u);
    EXPECT_EQ(recording.transactions[0].PERIOD_SUFFIX, "16");
    EXPECT_EQ(keys.waits(), 0);
  }
}

TEST_F(JebaTest, SingleRunOfARecordNotToBePostedWritesNothing) {
  the_day();
  store.write(tm.files);
  const std::string body_before = body();
  struct Case {
    const char* name;
    int32_t record;
  };
  // The record after a header is its first item line, and 9999 lies beyond the file. The store is
  // not written again between cases, so the body must stay the same through all four runs.
  for (const Case& c : {Case{"already posted", headers[3]}, Case{"void", headers[1]},
                        Case{"an item record", headers[0] + 1}, Case{"past the end", 9999}}) {
    SCOPED_TRACE(c.name);
    block.CALLER_NAME = "LURF0702";
    block.TRANSACTION_RECORD = c.record;
    const dos::Ending ending = run_on_written_store();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    // The sales program has handed the sale over either way, so it goes on to printing even though
    // nothing was posted.
    EXPECT_EQ(ending.hand_over.target, "TOVY0702");
    EXPECT_EQ(body(), body_before);
    EXPECT_TRUE(recording.transactions.empty());
  }
}

TEST_F(JebaTest, SingleRunOutsideTheCalendarPostsNothing) {
  the_day();
  block.CALLER_NAME = "LURF0702";
  block.TRANSACTION_RECORD = headers[0];
  // Period 0 is outside the calendar. Unlike a batch run, which marks a sale dated outside it as
  // posted, a single run leaves the header at "N" and only logs the reason.
  block.CURRENT_PERIOD = 0;
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "TOVY0702");
  EXPECT_EQ(posted(headers[0]), 'N');
  EXPECT_TRUE(recording.transactions.empty());
  ASSERT_EQ(event_lines().size(), 1u) << tm.folder.read("PSERRORS.RND");
  EXPECT_NE(event_lines()[0].find("000101 not posted"), std::string::npos) << event_lines()[0];
}

TEST_F(JebaTest, AStoreAsARemovalLeavesItIsPostedFromItsFirstRecord) {
  // The removal kept a posted layaway after the unposted sale that stands
  // at data record 1, and counted it.
  Transaction& sale = store.transaction('S', "000201", "940310");
  sale.item("WIDGET", "Widget", 1, 10.00);
  Transaction& kept = store.transaction('L', "000150", "940201");
  psbdy::HDR_POSTED.set(kept.header, "Y");
  kept.item("GADGET", "Gadget", 1, 5.00);
  Transaction& old = store.transaction('S', "000090", "900101");
  old.item("GADGET", "Gadget", 1, 5.00);
  // The count of 1 belongs to the layaway behind the sale. A run that passed over one transaction
  // at the front because of it would miss the unposted sale.
  store.posted_layaway_count(1);
  keys.type("Y");
  store.write(tm.files);
  const int32_t sale_at = store.header_record_of(sale), kept_at = store.header_record_of(kept),
                old_at = store.header_record_of(old);
  const std::string kept_before = header_bytes(kept_at);
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  // File record 1 is the control record, so the first data record is file record 2.
  EXPECT_EQ(sale_at, 2);
  EXPECT_EQ(posted(sale_at), 'Y');
  EXPECT_EQ(header_bytes(kept_at), kept_before);
  // A date outside the calendar is marked, named, and posts nothing.
  EXPECT_EQ(posted(old_at), 'Y');
  // Three headers stand in the file, but only the sale reaches the ledgers: the layaway was posted
  // before, and the old sale is marked without being posted.
  ASSERT_EQ(recording.transactions.size(), 1u);
  ASSERT_EQ(event_lines().size(), 1u) << tm.folder.read("PSERRORS.RND");
  EXPECT_NE(event_lines()[0].find("Invoice 000090 dated"), std::string::npos);
  EXPECT_NE(event_lines()[0].find("outside the fiscal calendar: marked posted, nothing posted."), std::string::npos)
      << event_lines()[0];
}

// A header's date that is no date lies in no period, though as a text it
// falls between two period ends (September 31 after the end of September,
// a month 13 after December's): marked, named, and nothing posted, as a
// date outside the calendar.
TEST_F(JebaTest, ADateThatIsNoDateIsPostedNowhere) {
  Transaction& sale = store.transaction('S', "000201", "940310");
  sale.item("WIDGET", "Widget", 1, 10.00);
  Transaction& day = store.transaction('S', "000202", "940931");
  day.item("GADGET", "Gadget", 1, 5.00);
  Transaction& month = store.transaction('S', "000203", "941399");
  month.item("GADGET", "Gadget", 1, 5.00);
  keys.type("Y");
  store.write(tm.files);
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  // The mark alone does not tell the real date from the two false ones, as all three headers end
  // at "Y"; the recorded transactions and the log do.
  EXPECT_EQ(posted(store.header_record_of(sale)), 'Y');
  EXPECT_EQ(posted(store.header_record_of(day)), 'Y');
  EXPECT_EQ(posted(store.header_record_of(month)), 'Y');
  ASSERT_EQ(recording.transactions.size(), 1u);
  ASSERT_EQ(event_lines().size(), 2u) << tm.folder.read("PSERRORS.RND");
  // The log follows the order of the headers in the file, so the impossible day comes before the
  // impossible month.
  EXPECT_NE(event_lines()[0].find("Invoice 000202 dated"), std::string::npos) << event_lines()[0];
  EXPECT_NE(event_lines()[1].find("Invoice 000203 dated"), std::string::npos) << event_lines()[1];
  EXPECT_NE(event_lines()[1].find("outside the fiscal calendar"), std::string::npos) << event_lines()[1];
}

TEST_F(JebaTest, EachDivisionsLinesAreFoundInItsOwnInventory) {
  store.location("01");
  store.product("WIDGET", "Widget of 01", "100");
  store.location("02");
  // SPACER takes record 1 of location 02 and WIDGET record 2, so the record number 1 on the second
  // sale's line points to the wrong product there.
  store.product("SPACER", "Spacer of 02", "100");
  store.product("WIDGET", "Widget of 02", "100");
  Transaction& one = store.transaction('S', "000301", "940310");
  psbdy::ITEM_INVENT_REC.set(one.item("WIDGET", "Widget", 1, 10.00), 1);
  Transaction& two = store.transaction('S', "000302", "940310");
  psbdy::HDR_DIVISION.set(two.header, "02");
  // A record number that names another product is searched for again.
  psbdy::ITEM_INVENT_REC.set(two.item("WIDGET", "Widget", 1, 10.00), 1);
  keys.type("Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_EQ(recording.lines.size(), 2u);
  EXPECT_EQ(recording.lines[0].product, "Widget of 01");
  EXPECT_EQ(recording.lines[1].product, "Widget of 02");
  // The location comes from the header's division, which was set to "02" for the second sale only.
  EXPECT_EQ(recording.transactions[1].INVENTORY_LOCATION, "02");
}

TEST_F(JebaTest, PackageSaleSpreadsTheNetOverItsComponentsByCost) {
  Transaction& t = store.transaction('S', "000401", "940310");
  psbdy::ITEM_UNIT_COST.set(t.item("KIT", "Kit", 1, 100.00), 40.00);
  psbdy::ITEM_UNIT_COST.set(t.item("PART A", "Part A", 1, 0), 30.00);
  psbdy::ITEM_UNIT_COST.set(t.item("PART B", "Part B", 1, 0), 10.00);
  Transaction& u = store.transaction('S', "000402", "940310");
  // Components taken back: nothing positive to spread over, each line keeps
  // its own amount.
  psbdy::ITEM_UNIT_COST.set(u.item("KIT", "Kit", -1, 100.00), 40.00);
  psbdy::ITEM_UNIT_COST.set(u.item("PART A", "Part A", -1, 0), 30.00);
  keys.type("Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_EQ(recording.transactions.size(), 2u);
  // The costs add up to 40 + 30 + 10 = 80 and the net is 100, so the lines get 100 * 40 / 80 =
  // 50.00, 100 * 30 / 80 = 37.50 and 100 * 10 / 80 = 12.50. The shares add up to the net again.
  const PostingTransaction& p = recording.transactions[0];
  EXPECT_TRUE(p.PACKAGE_SALE);
  ASSERT_EQ(p.LINE_TABLE.size(), 3u);
  EXPECT_NEAR(p.LINE_TABLE[0].sales, 50.00, 1e-9);
  EXPECT_NEAR(p.LINE_TABLE[1].sales, 37.50, 1e-9);
  EXPECT_NEAR(p.LINE_TABLE[2].sales, 12.50, 1e-9);
  // With quantities of -1 the costs add up to -70, so no share is worked out: the kit keeps
  // -100.00 and the part its 0.
  const PostingTransaction& q = recording.transactions[1];
  EXPECT_TRUE(q.PACKAGE_SALE);
  EXPECT_NEAR(q.LINE_TABLE[0].sales, -100.00, 1e-9);
  EXPECT_NEAR(q.LINE_TABLE[1].sales, 0, 1e-9);
}

TEST_F(JebaTest, PaymentsAndChainsAreReadAsTheLedgersTakeThem) {
  // Differs from the cash bank 100000 of the fixture, which turns the currency split on; without
  // it the cash payment below would not be split.
  pscc::CDN_BANK_ACCOUNT.set(store.settings(), "120000");
  Transaction& layaway = store.transaction('L', "000601", "940301");
  layaway.item("WIDGET", "Widget", 1, 100.00);
  layaway.payment(TENDER_CODE::DEPOSIT_APPLIED, 0);
  Transaction& sale = store.transaction('S', "000602", "940302");
  sale.item("WIDGET", "Widget", 1, 100.00);
  // Two payments of the one card: both amounts, both merchant discounts.
  psbdy::PAY_DISC_PCT.set(sale.payment(3, 40.00), 2.5f);
  psbdy::PAY_DISC_PCT.set(sale.payment(3, 30.00), 2.5f);
  // Cash taken in the second currency: the foreign amount is the smaller
  // of the two numbers the payment holds as text.
  dos::Record& cash = sale.payment(TENDER_CODE::CASH, 30.00);
  psbdy::PAY_REFERENCE.set(cash, "41.10");
  psbdy::PAY_EXPIRY.set(cash, "40.95");
  Transaction& pick_up = store.transaction('P', "000603", "940303");
  pick_up.item("WIDGET", "Widget", 1, 100.00);
  pick_up.payment(TENDER_CODE::DEPOSIT_APPLIED, 25.00);
  Transaction& broken = store.transaction('C', "000604", "940303");
  broken.item("WIDGET", "Widget", 1, 100.00);
  store.write(tm.files);
  // The pick-up links to the layaway; the cancellation to an item record.
  std::string body = tm.folder.read("PSBDY.RND");
  // Writes the linked record number into the file itself, as four bytes with the lowest first, at
  // offset 85 of the header record.
  const auto link = [&](const Transaction& t, int32_t to) {
    const size_t at = static_cast<size_t>(store.header_record_of(t) - 1) * 128 + 85;
    for (int i = 0; i < 4; ++i) body[at + static_cast<size_t>(i)] = static_cast<char>((to >> (8 * i)) & 0xFF);
  };
  link(pick_up, store.header_record_of(layaway));
  link(broken, store.header_record_of(layaway) + 1);
  tm.folder.write("PSBDY.RND", body);
  keys.type("Y");
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_EQ(recording.transactions.size(), 4u);
  const PostingTransaction& s = recording.transactions[1];
  EXPECT_NEAR(s.TENDER_TOTAL[3], 70.00, 1e-9);
  // 2.5 % of 40.00 is 1.00 and of 30.00 is 0.75, together 1.75. Taking only the last payment of
  // the card would give 0.75 and a tender total of 30.00.
  EXPECT_NEAR(s.CARD_DISCOUNT[3], 1.75, 1e-9);
  // Both card payments and the cash count as received: 40 + 30 + 30 = 100.
  EXPECT_NEAR(s.POST_RECEIVED, 100.00, 1e-9);
  EXPECT_NEAR(s.POST_SPLIT_AMOUNT, 30.00, 1e-9);
  EXPECT_NEAR(s.POST_SPLIT_FOREIGN, 40.95, 1e-9);
  EXPECT_EQ(s.type_text, "Sale  ");
  const PostingTransaction& p = recording.transactions[2];
  // The link is followed to the layaway's header, and its invoice number is what the ledgers get.
  EXPECT_EQ(p.chained_invoices, std::vector<std::string>{"000601"});
  EXPECT_NEAR(p.POST_DEPOSITS, 25.00, 1e-9);
  EXPECT_EQ(p.type_text, "Pick up  ");
  // A link that does not lead to a header gives an empty chain, and the cancellation is still
  // handed to the ledgers with its sign of -1.
  EXPECT_TRUE(recording.transactions[3].chained_invoices.empty());
  EXPECT_EQ(recording.transactions[3].TYPE_SIGN, -1);
}

TEST_F(JebaTest, SecondCurrencySplitsOnlyWithASecondCurrencyAccount) {
  struct Case {
    std::string cdn;
    bool split;
  };
  // The three accounts are a blank one, the cash bank's own and a different one; only the last
  // gives a split.
  for (const Case& c : {Case{"      ", false}, Case{"100000", false}, Case{"120000", true}}) {
    SCOPED_TRACE(c.cdn);
    pscc::CDN_BANK_ACCOUNT.set(store.settings(), c.cdn);
    // Longer than one account, to show that the cash bank's 100000 replaces ABCDEF and that the
    // seven characters behind it stay.
    block.BANK_ACCOUNTS = "ABCDEF1234567";
    // The settings are read before the question is asked, so answering N is enough to test them
    // and posts nothing.
    keys.type("N");
    const dos::Ending ending = run();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(settings.SPLIT_CURRENCY, c.split);
    EXPECT_EQ(handed(ending).BANK_ACCOUNTS, "1000001234567");
  }
}

TEST_F(JebaTest, SpecialAccountsThirteenAndFourteenHaveASecondSource) {
  struct Case {
    const char* name;
    bool flag_18, flag_19;
    std::string thirteen, fourteen;
  };
  const std::vector<Case> cases = {
      {"both replaced", true, true, "180000", "190000"},
      {"neither flagged: records 14 and 15 hold", false, false, "130000", "140000"},
      {"only 18", true, false, "180000", "140000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Special account k stands in record k + 1, each 17 bytes long: account 13 is in record 14,
    // and its second source, account 17, is in record 18.
    std::string glspacct(19 * 17, ' ');
    glspacct[0] = glspacct[1] = '\0';
    // The first byte of a record is the flag and the six after it are the account. An account
    // without "@" counts as empty, so an unflagged record 18 or 19 replaces nothing.
    const auto put = [&](int record, bool flagged, const std::string& account) {
      glspacct.replace(static_cast<size_t>(record - 1) * 17, 7, (flagged ? "@" : " ") + account);
    };
    put(14, true, "130000");
    put(15, true, "140000");
    put(18, c.flag_18, "180000");
    put(19, c.flag_19, "190000");
    store.write(tm.files);
    // Written after the store, whose own files would otherwise replace this one.
    tm.folder.write("GLSPACCT.RND", glspacct);
    keys.type("N");
    const dos::Ending ending = run_on_written_store();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(settings.special_accounts[13], c.thirteen);
    EXPECT_EQ(settings.special_accounts[14], c.fourteen);
    // Record 13 was left blank, so the account before the two replaced ones must come out empty.
    EXPECT_EQ(settings.special_accounts[12], "");
  }
}

TEST_F(JebaTest, ATenderFileOfTheCashRecordAloneGivesNoCards) {
  store.write(tm.files);
  // Fifteen records of 80 bytes, all blank but for the cash bank account at offset 49 of the last.
  // The blank records before it must not be taken for cards.
  std::string pscc(15 * 80, ' ');
  pscc.replace(14 * 80 + 49, 6, "101000");
  tm.folder.write("PSCC.RND", pscc);
  keys.type("N");
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_TRUE(settings.cards.empty());
  EXPECT_EQ(settings.cash_bank_account, "101000");
  EXPECT_EQ(handed(ending).CARD_COUNT, 0);
  // The menu is forced on a batch run before the tender file is opened, so it does not depend on
  // what the file holds.
  EXPECT_EQ(handed(ending).GL_POST, "N");
}

TEST_F(JebaTest, ABatchRunAlwaysEndsAtTheMenu) {
  // An empty transaction file, and an empty tender file, with a block that
  // the sale cycle left asking for printing; a damaged transaction record
  // below 0 is a batch run too.
  for (const bool empty_tenders : {false, true}) for (const int32_t record : {0, -1}) {
    SCOPED_TRACE(testing::Message() << empty_tenders << " " << record);
    store.write(tm.files);
    if (empty_tenders) tm.folder.write("PSCC.RND", "");
    // Set again for every case, as the run writes into the block. With GL_POST left at "Y" and an
    // offset of 0 the exit would go to TOVY.
    block.TRANSACTION_RECORD = record;
    block.GL_POST = "Y";
    block.FORM_OFFSET = 0;
    keys.type("Y");
    const dos::Ending ending = run_on_written_store();
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(ending.hand_over.target, "MENU0702");
    // Tells a store with no transactions apart from a run the user refused or stopped.
    EXPECT_TRUE(outcome.nothing_to_post);
    EXPECT_EQ(handed(ending).GL_POST, "N");
  }
}

TEST_F(JebaTest, UnbalancedLedgerEntriesLeaveTheSaleUnpostedAndNamed) {
  the_day();
  // For the first sale -20.00 and 19.99 leave -0.01, which the log prints as "0.01-". For the
  // others the second entry is the first with its sign turned, so they balance.
  recording.plan = [](PostingContext&, PostingTransaction& t) {
    t.planned_entries.push_back({"400000", -20.00});
    if (t.HDR_INVOICE_NO == "000101") t.planned_entries.push_back({"100000", 19.99});
    else t.planned_entries.push_back({"100000", -t.planned_entries.back().amount});
  };
  keys.type("Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(posted(headers[0]), 'N');
  // One refused transaction does not end the run: the return and the last sale are still posted,
  // which makes the count 2.
  EXPECT_EQ(posted(headers[2]), 'Y');
  EXPECT_EQ(outcome.posted, 2);
  ASSERT_EQ(event_lines().size(), 1u) << tm.folder.read("PSERRORS.RND");
  EXPECT_NE(event_lines()[0].find("Invoice 000101 not posted: debits and credits differ by 0.01-"), std::string::npos)
      << event_lines()[0];
  EXPECT_TRUE(row_24_showed("1 transactions not posted: see PSERRORS."));
}

TEST_F(JebaTest, UnattendedRunThatLeavesSalesUnpostedFails) {
  the_day();
  // A single amount without an account and without a counterpart leaves all three postable
  // transactions of the day out of balance.
  recording.plan = [](PostingContext&, PostingTransaction& t) { t.planned_entries.push_back({"", 5.00}); };
  block.CALLER_NAME = "ORVANTIS";
  block.RUN_MODE = "AUTO";
  const dos::Ending ending = run();
  // With the same kind of fault an attended run shows a message and returns to the menu; here the
  // ending itself has to carry the reason.
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_NE(ending.failure.find("3 transactions not posted"), std::string::npos) << ending.failure;
  EXPECT_EQ(posted(headers[0]), 'N');
}

TEST_F(JebaTest, TooManyItemLinesAreReportedNotPosted) {
  Transaction& t = store.transaction('S', "000501", "940310");
  // One line more than the limit of 200, the smallest number that must be refused.
  for (int i = 0; i < 201; ++i) t.item("WIDGET", "Widget", 1, 1.00);
  keys.type("Y");
  const dos::Ending ending = run();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(posted(store.header_record_of(t)), 'N');
  ASSERT_EQ(event_lines().size(), 1u) << tm.folder.read("PSERRORS.RND");
  EXPECT_NE(event_lines()[0].find("more than 200 item lines"), std::string::npos);
}

// A batch run killed at every change, then run to its end, over a day whose
// last sale names more records than the file holds: the event log holds
// whole entries only, the reason that takes two of its records too, never
// the first record of an entry without the one that ends it.
TEST_F(JebaTest, AKilledRunLogsEachReasonWhole) {
  the_day();
  Transaction& past_the_end = store.transaction('S', "000106", "940303");
  // Keeps the store builder from setting the counts itself, so the header can claim 5 item lines
  // where one is written.
  past_the_end.keep_header_counts = true;
  past_the_end.item("WIDGET", "Widget", 1, 10.00);
  psbdy::HDR_ITEM_COUNT.set(past_the_end.header, 5);
  keys.type("Y");
  store.write(tm.files);
  // All files are closed before the folder is copied, so that each round starts from the same
  // contents with nothing held open.
  tm.files.close_all();
  const std::map<std::string, std::string> start = test::folder_files(tm.folder.path());
  const auto prepare = [&] { test::restore_folder_files(tm.folder.path(), start); };
  const auto post = [&] {
    run_on_written_store();
    return 0;
  };
  // An entry as logged, its date and time aside.
  const auto entries = [&] {
    // Cutting each line at "Invoice" drops the date and time, which lets the entries of two runs
    // be compared word for word.
    std::vector<std::string> out;
    for (const std::string& line : event_lines()) out.push_back(line.substr(line.find("Invoice")));
    return out;
  };
  std::vector<std::string> logged;
  const int changes = test::for_each_kill_point(prepare, post, [&](int kill) {
    // Round 0 is the run that is not killed. Its one entry is the pattern for all later rounds,
    // and the size check makes sure that it takes more than one record, since a shorter one could
    // not be torn.
    if (kill == 0) {
      logged = entries();
      ASSERT_EQ(logged.size(), 1u);
      ASSERT_GT(tm.folder.read("PSERRORS.RND").size(), 80u) << "the reason takes two records";
      return;
    }
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    // Runs once more without a kill, on the files as the killed run left them.
    test::run_killed_at(0, post);
    const std::vector<std::string> now = entries();
    // The faulty sale stays unposted, so the second run names it again: one entry if the first run
    // was killed before logging it, two if after.
    EXPECT_TRUE(now.size() == 1 || now.size() == 2) << now.size();
    for (const std::string& entry : now) EXPECT_EQ(entry, logged[0]);
  });
  // Guards against a loop that found no change to kill at, in which case the checks above would
  // prove nothing.
  EXPECT_GT(changes, 2);
}

// A batch run killed at every change over a day with a sale dated outside
// the calendar: whenever that sale stands marked posted, the event log names
// it, since the mark alone would tell the bookkeeper it reached the ledger.
TEST_F(JebaTest, AKilledRunNeverLeavesASaleOutsideTheCalendarMarkedUnnamed) {
  Transaction& sale = store.transaction('S', "000201", "940310");
  sale.item("WIDGET", "Widget", 1, 10.00);
  sale.payment(TENDER_CODE::CASH, 10.00);
  Transaction& old = store.transaction('S', "000090", "900101");
  old.item("GADGET", "Gadget", 1, 5.00);
  keys.type("Y");
  store.write(tm.files);
  tm.files.close_all();
  const int32_t old_at = store.header_record_of(old);
  const std::map<std::string, std::string> start = test::folder_files(tm.folder.path());
  const auto prepare = [&] { test::restore_folder_files(tm.folder.path(), start); };
  const auto post = [&] {
    run_on_written_store();
    return 0;
  };
  const auto named = [&] {
    int n = 0;
    // Adds 1 for each line that names the sale, since the comparison counts as 1 or 0.
    for (const std::string& line : event_lines()) n += line.find("Invoice 000090 dated") != std::string::npos;
    return n;
  };
  const int changes = test::for_each_kill_point(prepare, post, [&](int kill) {
    SCOPED_TRACE("killed before change " + std::to_string(kill));
    // Looked at before the second run, as that run would mark and log the sale itself and hide a
    // mark left without its entry.
    if (posted(old_at) == 'Y') {
      EXPECT_GE(named(), 1) << "marked posted and named nowhere";
    }
    if (kill == 0) return;
    test::run_killed_at(0, post);
    EXPECT_EQ(posted(old_at), 'Y');
    // A kill after the entry but before the mark makes the next run log the sale a second time.
    // Two entries are accepted; none would not be.
    EXPECT_TRUE(named() == 1 || named() == 2) << named();
  });
  EXPECT_GT(changes, 2);
}

// A clock whose waits let a test act while the program waits: here the
// second station lets go of its lock after a few tries.
class WaitingClock : public dos::FakeClock {
 public:
  void pause(double seconds) override {
    // The fake clock counts the wait first, then the hook acts inside the program's own wait. This
    // lets one thread play both stations in a fixed order.
    FakeClock::pause(seconds);
    if (on_pause) on_pause();
  }
  std::function<void()> on_pause;
};

TEST_F(JebaTest, AStationHoldingAFileIsWaitedForWithoutLimit) {
  struct Case {
    const char* file;
    int record_length;
    int statement;
  };
  const std::vector<Case> cases = {
      {"PSBDY", 128, 7210}, {"GLBKET15", 160, 7305}, {"INVENT01", 256, 7312}, {"GLBUDGET", 800, 7355}};
  the_day();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    keys.type("Y");
    store.write(tm.files);
    std::unique_ptr<test::Station> other = tm.second_station();
    // The second station holds its lock on a channel of its own file table, so the run meets it as
    // another user's.
    open_data_file(other->files(), block, 30, c.file, c.record_length);
    other->files().lock(30);
    WaitingClock clock;
    int pauses = 0;
    std::string shown;
    clock.on_pause = [&] {
      // The message is written before the pause, so the first pause already finds it on row 24; it
      // is wiped again after each one.
      if (++pauses == 1) shown = trimmed(tm.row_text(24));
      // Released in the 50th wait, so exactly 50 pauses show that the run tried again after every
      // one and went on as soon as the file was free.
      if (pauses == 50) other->files().unlock(30);
    };
    // Built from the parts of the test machine but with the waiting clock, as the hook has to be
    // called from the program's waits.
    dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
    Jeba jeba(machine, block, &recording);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
    EXPECT_EQ(pauses, 50);
    EXPECT_EQ(shown, FNCENTRE(block, tm.screen,
                              "Another user is using the files at line " + std::to_string(c.statement) + ". Please wait"));
    EXPECT_EQ(posted(headers[0]), 'Y');
    EXPECT_EQ(posted(headers[4]), 'Y');
    // Closes what the run left open before the next case writes the store again.
    tm.files.close_all();
  }
}

// A folder where a data file or the lock map should be is no station's
// lock: no wait ends it, so the run reports error 75 at its statement and
// ends, every data file as it was, where it would wait for ever.
TEST_F(JebaTest, AFolderInAFilesPlaceEndsTheRunWhereALockWouldBeWaitedFor) {
  the_day();
  for (const char* name : {"PSBDY.RND", "INVENT01.RND", ".ORVLOCKS"}) {
    SCOPED_TRACE(name);
    keys.type("Y");
    store.write(tm.files);
    tm.files.close_all();
    test::folder_in_place_of(tm.folder / name);
    const std::map<std::string, std::string> before = data_files();
    WaitingClock clock;
    int pauses = 0;
    clock.on_pause = [&] {
      // Ends a run that treats the folder as a lock, so that a failure shows as a failed test and
      // not as one that hangs.
      if (++pauses == 200) throw std::runtime_error("still waiting");
    };
    dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
    Jeba jeba(machine, block, &recording);
    const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
    ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed) << ending.failure;
    EXPECT_EQ(ending.error_number, dos::kPathFileAccessError);
    // Not a single wait is allowed, which shows that the error was told apart from a lock at its
    // first appearance.
    EXPECT_EQ(pauses, 0);
    // Each file as it was; a period's ledger file opened before may be made
    // empty, as a run makes it.
    for (const auto& [file, bytes] : data_files())
      EXPECT_TRUE(bytes == before.at(file) || (before.at(file) == "missing" && bytes.empty())) << file;
    tm.files.close_all();
    // The folder has to go before the next case, which writes a file of the same name.
    test::remove_host_folder(tm.folder / name);
  }
}

// A sale another station writes while this run waits for PSBDY's lock is
// posted with the details of its cash customer.
TEST_F(JebaTest, ASaleWrittenWhileTheRunWaitsForTheLockIsPostedWithItsDetails) {
  keys.type("Y");
  Transaction& first = store.transaction('S', "000201", "940301");
  first.item("WIDGET", "Widget", 1, 10.00);
  first.payment(TENDER_CODE::CASH, 10.00);
  store.write(tm.files);
  std::unique_ptr<test::Station> other = tm.second_station();
  dos::FileTable& at_till = other->files();
  open_data_file(at_till, block, 30, "PSBDY", 128);
  // Both files are open at the till before PSBDY is locked, so the sale can be written while the
  // run waits.
  open_data_file(at_till, block, 31, "PSHDR", 128);
  at_till.lock(30);
  WaitingClock clock;
  int pauses = 0;
  clock.on_pause = [&] {
    // Acts in the third wait only, when the run has already been refused the lock several times
    // and anything it read before would be out of date.
    if (++pauses != 3) return;
    // The till's sale: a copy of the first with details, written whole.
    dos::Record r(128), control(128);
    at_till.get(30, 1, control);
    // The count leaves out the control record, so the next free record is the count plus 2: with
    // the 3 records of the first sale that is record 5.
    const int32_t at = psbdy::BODY_RECORD_COUNT.get(control) + 2;
    // Copies header, item and payment from records 2 to 4 to records 5 to 7. Only the header
    // changes, getting its own invoice number and a link to details record 2.
    for (int k = 0; k < 3; ++k) {
      at_till.get(30, 2 + k, r);
      if (k == 0) psbdy::HDR_INVOICE_NO.set(r, "000202"), psbdy::HDR_PSHDR_REC.set(r, 2);
      at_till.put(30, at + k, r);
    }
    dos::Record details(128);
    details.set_text(1, 128, "");
    pshdr::PSHDR_INVOICE_NO.set(details, "000202");
    pshdr::PSHDR_NAME.set(details, "Dana Cole");
    pshdr::PSHDR_BODY_REC.set(details, at);
    at_till.put(31, 2, details);
    dos::Record details_control(128);
    details_control.set_text(1, 128, "");
    pshdr::PSHDR_COUNT.set(details_control, 1);
    at_till.put(31, 1, details_control);
    // With the new sale starting at record 5 the count becomes 6, which is twice three records. It
    // is written after the sale itself, so it does not cover records that are not there yet.
    psbdy::BODY_RECORD_COUNT.set(control, at + 1);
    at_till.put(30, 1, control);
    at_till.unlock(30);
  };
  dos::Machine machine{tm.files, tm.screen, tm.keys, clock, tm.devices, tm.shell, tm.control};
  Jeba jeba(machine, block, &recording);
  const dos::Ending ending = dos::run_in_process([&] { jeba.run(); });
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(pauses, 3);
  // A run that kept the count from before the lock would post only the first sale.
  ASSERT_EQ(recording.transactions.size(), 2u);
  EXPECT_EQ(recording.transactions[1].HDR_INVOICE_NO, "000202");
  EXPECT_EQ(trim_text(recording.transactions[1].customer_name), "Dana Cole");
  tm.files.close_all();
}

// A removal of posted invoices stopped between its replacements: PSBDY is
// the new one, PSHDR still the old one, whose record 2 names the header at
// record 2 as the removed sale that stood there did; the new details wait in
// PSHDR.NEW. Each sale is posted with its own cash customer: the kept one
// with those of PSHDR.NEW, the one written since with those of PSHDR.
TEST_F(JebaTest, WhileARemovalLiesStoppedEachSaleIsPostedWithItsOwnCashCustomer) {
  keys.type("Y");
  for (const char* invoice : {"000301", "000302"}) {
    Transaction& t = store.transaction('S', invoice, "940301");
    t.item("WIDGET", "Widget", 1, 10.00);
    t.payment(TENDER_CODE::CASH, 10.00);
    t.details(invoice == std::string("000301") ? "Kept Buyer" : "Dana Cole");
  }
  store.write(tm.files);
  // Record 1 of the details file is its control record, record 2 belongs to sale 000301 and record
  // 3 to sale 000302.
  const std::string details = tm.folder.read("PSHDR.RND");
  dos::Record control(128), gone(128);
  control.assign(details.substr(0, 128));
  // The new file holds the details of the kept sale alone, so its count is 1.
  pshdr::PSHDR_COUNT.set(control, 1);
  tm.folder.write("PSHDR.NEW", control.bytes() + details.substr(128, 128));
  gone.assign(details.substr(128, 128));
  // Only the invoice number and the name change. The record still points to the header at record
  // 2, so the invoice number is what shows that it does not belong to sale 000301.
  pshdr::PSHDR_INVOICE_NO.set(gone, "000290");
  pshdr::PSHDR_NAME.set(gone, "Gone Buyer");
  // The old file keeps its control record, gets the removed sale's details in record 2 and still
  // has those of sale 000302 in record 3.
  tm.folder.write("PSHDR.RND", details.substr(0, 128) + gone.bytes() + details.substr(256));
  tm.folder.write("PSREMOVE.NEW", "E:\\DATA\\PSBDY.RND E:\\DATA\\PSHDR.RND\r\n");
  const std::string new_details = tm.folder.read("PSHDR.NEW");

  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  ASSERT_EQ(recording.transactions.size(), 2u);
  EXPECT_EQ(recording.transactions[0].HDR_INVOICE_NO, "000301");
  EXPECT_EQ(trim_text(recording.transactions[0].customer_name), "Kept Buyer");
  EXPECT_EQ(recording.transactions[1].HDR_INVOICE_NO, "000302");
  EXPECT_EQ(trim_text(recording.transactions[1].customer_name), "Dana Cole");
  // The removal is left for KELD to finish.
  EXPECT_EQ(tm.folder.read("PSHDR.NEW"), new_details);
  EXPECT_TRUE(tm.folder.exists("PSREMOVE.NEW"));
}

TEST_F(JebaTest, APostingCutOffIsFinishedAtTheNextStart) {
  the_day();
  keys.type("Y");
  store.write(tm.files);
  // The first run stops right after the journal of the first sale is
  // committed.
  struct Stop {};
  // Each sale plans a record of the entry file.
  recording.plan = [](PostingContext& context, PostingTransaction& t) {
    dos::Record entry(160);
    context.writes.read(kGlBketFile, 2 + static_cast<int32_t>(context.writes.planned()), entry);
    entry.set_text(81, 6, t.HDR_INVOICE_NO);
    context.writes.write(kGlBketFile, 2, entry);
  };
  {
    Jeba jeba(tm.machine, block, &recording);
    jeba.commit_watch = [](CommitStep step, int) {
      // At this step the plan is on disk but none of its records has been written to the data
      // files, which is why the header still reads "N" below.
      if (step == CommitStep::kJournalCommitted) throw Stop{};
    };
    EXPECT_THROW(dos::run_in_process([&] { jeba.run(); }), Stop);
    // Lets go of the files, as a station that stopped would, so that the next run can open and
    // lock them.
    tm.files.close_all();
  }
  EXPECT_EQ(posted(headers[0]), 'N');
  EXPECT_TRUE(tm.folder.exists("POSTJRNL.RND"));
  // The second run is started for the return alone. That the first sale ends up posted as well
  // shows that the journal is finished before the run's own work.
  block.TRANSACTION_RECORD = headers[2];
  block.CALLER_NAME = "LURF0702";
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(posted(headers[0]), 'Y');
  EXPECT_EQ(posted(headers[2]), 'Y');
  // The journal must be gone once its plan is carried out, or the next start would take it up
  // again.
  EXPECT_FALSE(tm.folder.exists("POSTJRNL.RND"));
}

TEST_F(JebaTest, AJournalThatCannotBeFinishedStopsPosting) {
  the_day();
  store.write(tm.files);
  // A committed plan for the first sale whose product record another
  // station has changed since.
  postjrnl::Plan plan;
  plan.header_record = headers[0];
  plan.invoice_no = "000101";
  plan.date = "940301";
  plan.type = 'S';
  // The plan holds one image of the record filled with "o" and one filled with "n", while the file
  // is given "x" below. The record matches neither, so the run cannot tell how far the plan got.
  plan.entries.push_back({"INVENT01", 256, 1, std::string(256, 'o'), std::string(256, 'n')});
  tm.folder.write("POSTJRNL.RND", postjrnl::encode(plan) + std::string(postjrnl::kCommitMark));
  tm.folder.write("INVENT01.RND", std::string(256, 'x'));
  block.CALLER_NAME = "ORVANTIS";
  // In an unattended run the reason posting stopped becomes the ending's failure text, where the
  // test can read it.
  block.RUN_MODE = "AUTO";
  const dos::Ending ending = run_on_written_store();
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kFailed);
  EXPECT_NE(ending.failure.find("Posting stopped: Invoice 000101 was cut off and another station has since changed "
                                "INVENT01 record 1"),
            std::string::npos)
      << ending.failure;
  // The other station's record is kept, no further sale is posted on top of the unfinished one,
  // and the journal stays in place for the next start.
  EXPECT_EQ(tm.folder.read("INVENT01.RND"), std::string(256, 'x'));
  EXPECT_EQ(posted(headers[0]), 'N');
  EXPECT_EQ(posted(headers[2]), 'N');
  EXPECT_TRUE(tm.folder.exists("POSTJRNL.RND"));
}

}  // namespace
}  // namespace orv
