/*
 * Stops a commit at chosen steps, runs the next start over what is left on disk, and checks that
 * the posting ends up whole or not begun. The fixture lays out a small store with one unposted
 * sale; post() plans five records in four files and commits them, and a watch callback throws Stop
 * to cut the commit off. finish_at_start() and next_run() then recover, and the bytes of the files
 * are compared with those of an uninterrupted posting or with an earlier snapshot.
 */
#include "posting/write_set.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shared/block/shared_block.h"
#include "shared/index/data_files.h"
#include "store/transaction_layouts.h"
#include "platform/dos_error.h"
#include "tests/support/station.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

// A stop in the middle of a commit, as a power cut or a killed station.
struct Stop {};

constexpr int kPsbdy = 6;

// One transaction touching four files, as a posting's plan does: a product
// record, a history record appended, the entry file's head and a new entry,
// and a balance record that spans the page boundary at byte 4096.
struct PlannedFile {
  int file_no;
  const char* name;
  int record_length;
};
constexpr PlannedFile kFiles[] = {
    {16, "INVENT01", 256}, {17, "INSA0195", 400}, {14, "GLBKET05", 160}, {13, "GLBUDGET", 800}};
// Record 6 starts at offset 5 * 800 = 4000, so 96 of its bytes lie before 4096 and 704 after it.
constexpr int kBalanceRecord = 6;  // bytes 4001-4800 of GLBUDGET

class WriteSetTest : public ::testing::Test {
 protected:
  WriteSetTest() { lay_out_store(); }

  // PSBDY with the unposted sale at record 2; each other file with three
  // records of its own letter.
  void lay_out_store() {
    dos::Record control(kTransactionRecordLength);
    psbdy::BODY_RECORD_COUNT.set(control, 1);
    header = dos::Record(kTransactionRecordLength);
    // The blanks go in first, since each field set below overwrites only its own bytes.
    header.bytes().assign(kTransactionRecordLength, ' ');
    psbdy::RECORD_KIND.set(header, "H");
    psbdy::HDR_TRANS_TYPE.set(header, "S");
    psbdy::HDR_INVOICE_NO.set(header, "000123");
    psbdy::HDR_DATE.set(header, "940315");
    psbdy::HDR_POSTED.set(header, "N");
    psbdy::HDR_ITEM_COUNT.set(header, 0);
    psbdy::HDR_PAYMENT_COUNT.set(header, 0);
    std::string body = control.bytes() + header.bytes();
    tm.folder.write("PSBDY.RND", body);
    char letter = 'a';
    for (const PlannedFile& f : kFiles) {
      // GLBUDGET, the one with 800-byte records, gets six so that kBalanceRecord exists; the
      // others get three, which makes their record 4 an append.
      const int records = f.record_length == 800 ? kBalanceRecord : 3;
      tm.folder.write(std::string(f.name) + ".RND", std::string(static_cast<size_t>(f.record_length * records), letter++));
    }
  }

  void open_all(dos::FileTable& files) {
    open_data_file(files, block, kPsbdy, "PSBDY", kTransactionRecordLength);
    for (const PlannedFile& f : kFiles) open_data_file(files, block, f.file_no, f.name, f.record_length);
  }
  void close_all(dos::FileTable& files) {
    files.close(kPsbdy);
    for (const PlannedFile& f : kFiles) files.close(f.file_no);
  }

  static dos::Record image(int length, char c) {
    dos::Record r(length);
    r.bytes().assign(static_cast<size_t>(length), c);
    return r;
  }

  // The posting of the transaction: locks in the loop's order, the records
  // read through the set and planned, the commit.
  void post(dos::FileTable& files, const CommitWatch& watch = {}) {
    open_all(files);
    files.lock(kPsbdy);
    // Declared outside the try block, so that after a Stop its destructor runs once the files are
    // closed; an error from unlocking them then is swallowed there.
    WriteSet set(files, block);
    // The set takes no lock of its own on PSBDY, so commit() leaves it locked and post() unlocks
    // it at the end.
    set.join_locked(kPsbdy, "PSBDY");
    set.lock(14, "GLBKET05");
    set.lock(16, "INVENT01");
    set.lock(17, "INSA0195");
    set.lock(13, "GLBUDGET");
    dos::Record r;
    set.read(16, 3, r);
    r.bytes()[0] = 'P';
    set.write(16, 3, r);
    set.write(17, 4, image(400, 'H'));
    set.read(14, 1, r);
    r.bytes()[10] = '1';
    set.write(14, 1, r);
    set.write(14, 4, image(160, 'E'));
    set.read(14, 1, r);  // a later read sees the planned head
    EXPECT_EQ(r.bytes()[10], '1');
    r.bytes()[11] = '2';
    // This replaces the new image of the entry already planned, which keeps its place. The plan
    // therefore holds five records, and the watch sees indexes 0 to 4: INVENT01 record 3, INSA0195
    // record 4, GLBKET05 records 1 and 4, GLBUDGET record 6.
    set.write(14, 1, r);
    set.write(13, kBalanceRecord, image(800, 'B'));
    try {
      // Record 2 is written back whole from this copy with HDR_POSTED set, so the copy must match
      // what lay_out_store() put in the file.
      set.commit({kPsbdy, 2, header}, watch);
    } catch (const Stop&) {
      close_all(files);  // the files of a stopped station are closed with it
      files.close(kJournalFile);
      throw;
    }
    files.unlock(kPsbdy);
    close_all(files);
  }

  // The next run's start: the journal finished or dropped under the PSBDY
  // lock, and a transaction still unposted posted again from the start.
  JournalFinish next_run() {
    const JournalFinish finish = finish_at_start();
    // After a conflict the plan still waits in the journal, and a new posting would replace it.
    // After a finished plan the header already reads Y, so the sale is not posted twice.
    if (finish.kind != JournalFinish::Kind::kConflict && !posted()) post(tm.files);
    return finish;
  }
  JournalFinish finish_at_start() {
    dos::FileTable& files = tm.files;
    open_data_file(files, block, kPsbdy, "PSBDY", kTransactionRecordLength);
    files.lock(kPsbdy);
    const JournalFinish finish = finish_journal(files, block, kPsbdy);
    files.unlock(kPsbdy);
    files.close(kPsbdy);
    return finish;
  }

  // Record 2 starts at offset 128, and HDR_POSTED is byte 65 of it, counted from 0. The answer
  // holds only while the sale is at record 2.
  bool posted() const { return tm.folder.read("PSBDY.RND")[128 + 65] == 'Y'; }

  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> c;
    c["PSBDY"] = tm.folder.read("PSBDY.RND");
    for (const PlannedFile& f : kFiles) c[f.name] = tm.folder.read(std::string(f.name) + ".RND");
    // The journal is compared too, so one left behind shows up as a difference.
    c["POSTJRNL"] = tm.folder.read("POSTJRNL.RND");
    return c;
  }

  test::TestMachine tm;
  SharedBlock block = default_short_block();
  dos::Record header;
};

TEST_F(WriteSetTest, NothingReachesAFileBeforeTheCommit) {
  const auto before = contents();
  post(tm.files, [&](CommitStep step, int) {
    // The plan is committed here but no record is written yet, so the journal is the one
    // difference allowed and is blanked before comparing.
    if (step == CommitStep::kJournalCommitted) {
      auto now = contents();
      EXPECT_NE(now["POSTJRNL"], "");
      now["POSTJRNL"] = "";
      EXPECT_EQ(now, before);
    }
  });
  EXPECT_TRUE(posted());
  EXPECT_FALSE(tm.folder.exists("POSTJRNL.RND"));
}

struct CutPoint {
  const char* name;
  CommitStep step;
  // Tells the kRecordWritten steps apart by their place in the plan; the other steps report 0.
  int index;
};

// Without its commit mark the journal is no plan, and the sale is posted afresh. From the mark on,
// finish_journal() writes the records that still hold old images and marks the header. Both ways
// must end in the same bytes.
TEST_F(WriteSetTest, ARunCutOffAnywhereIsFinishedAsAnUninterruptedRun) {
  post(tm.files);
  const auto uninterrupted = contents();
  const std::vector<CutPoint> cuts = {
      {"journal written, no commit mark", CommitStep::kJournalWritten, 0},
      {"journal committed", CommitStep::kJournalCommitted, 0},
      {"after the product", CommitStep::kRecordWritten, 0},
      {"after the history", CommitStep::kRecordWritten, 1},
      {"after the entry head", CommitStep::kRecordWritten, 2},
      {"after the entry", CommitStep::kRecordWritten, 3},
      {"after the balance", CommitStep::kRecordWritten, 4},
      {"header marked", CommitStep::kHeaderMarked, 0},
  };
  for (const CutPoint& cut : cuts) {
    SCOPED_TRACE(cut.name);
    // lay_out_store() does not touch the journal, so one left by an earlier cut has to go first.
    if (tm.folder.exists("POSTJRNL.RND")) tm.files.kill("POSTJRNL.RND");
    lay_out_store();
    EXPECT_THROW(post(tm.files,
                      [&](CommitStep step, int i) {
                        if (step == cut.step && i == cut.index) throw Stop{};
                      }),
                 Stop);
    EXPECT_EQ(next_run().kind, cut.step == CommitStep::kJournalWritten ? JournalFinish::Kind::kDropped
                                                                      : JournalFinish::Kind::kFinished);
    EXPECT_EQ(contents(), uninterrupted);
  }
}

TEST_F(WriteSetTest, AJournalHalfWrittenIsDroppedAndTheSalePostedAgain) {
  post(tm.files);
  const auto uninterrupted = contents();
  lay_out_store();
  std::string journal;
  post(tm.files, [&](CommitStep step, int) {
    if (step == CommitStep::kJournalWritten) journal = tm.folder.read("POSTJRNL.RND");
  });
  lay_out_store();
  tm.folder.write("POSTJRNL.RND", journal.substr(0, journal.size() / 2));
  EXPECT_EQ(next_run().kind, JournalFinish::Kind::kDropped);
  EXPECT_EQ(contents(), uninterrupted);
}

TEST_F(WriteSetTest, ARecordTornAtThePageBoundaryGetsItsNewImage) {
  post(tm.files);
  const auto uninterrupted = contents();
  lay_out_store();
  EXPECT_THROW(post(tm.files,
                    [&](CommitStep step, int) {
                      if (step == CommitStep::kJournalCommitted) throw Stop{};
                    }),
               Stop);
  // The balance record's bytes up to 4096 reached the disk, the rest not.
  std::string budget = tm.folder.read("GLBUDGET.RND");
  const size_t start = (kBalanceRecord - 1) * 800;
  // Offsets 4000 to 4095 become new, up to a sector boundary (4096 = 8 * 512). standing() finds
  // this piece equal to the new image and the rest equal to the old, so the record counts as torn
  // and is written again whole.
  std::fill(budget.begin() + static_cast<long>(start), budget.begin() + 4096, 'B');
  tm.folder.write("GLBUDGET.RND", budget);
  EXPECT_EQ(next_run().kind, JournalFinish::Kind::kFinished);
  EXPECT_EQ(contents(), uninterrupted);
}

TEST_F(WriteSetTest, ARecordChangedByAnotherStationIsReportedNotOverwritten) {
  EXPECT_THROW(post(tm.files,
                    [&](CommitStep step, int i) {
                      if (step == CommitStep::kRecordWritten && i == 1) throw Stop{};
                    }),
               Stop);
  // Another station's own posting changed the balance record since.
  std::string budget = tm.folder.read("GLBUDGET.RND");
  // Byte 20 lies in the record's first 96-byte piece, which now matches neither the old image of
  // 'd' nor the new one of 'B', so standing() answers kChanged.
  budget[(kBalanceRecord - 1) * 800 + 20] = 'Z';
  tm.folder.write("GLBUDGET.RND", budget);
  const auto before = contents();
  const JournalFinish finish = next_run();
  EXPECT_EQ(finish.kind, JournalFinish::Kind::kConflict);
  EXPECT_EQ(finish.file, "GLBUDGET");
  EXPECT_EQ(finish.record, kBalanceRecord);
  EXPECT_EQ(finish.invoice_no, "000123");
  // GLBUDGET comes last in the plan, yet the GLBKET05 records before it must stay unwritten too,
  // because all records are examined before the first write. The journal must also remain.
  EXPECT_EQ(contents(), before);
  EXPECT_FALSE(posted());
}

TEST_F(WriteSetTest, AFinishWaitsForAFileAnotherStationHoldsLocked) {
  EXPECT_THROW(post(tm.files,
                    [&](CommitStep step, int) {
                      if (step == CommitStep::kJournalCommitted) throw Stop{};
                    }),
               Stop);
  const auto before = contents();
  std::unique_ptr<test::Station> other = tm.second_station();
  open_data_file(other->files(), block, 30, "GLBUDGET", 800);
  other->files().lock(30);
  open_data_file(tm.files, block, kPsbdy, "PSBDY", kTransactionRecordLength);
  tm.files.lock(kPsbdy);
  try {
    // The three files before GLBUDGET are already open and locked when its lock fails;
    // RecoveryFiles releases them all before the error gets out.
    finish_journal(tm.files, block, kPsbdy);
    ADD_FAILURE() << "the finish went past the lock";
  } catch (const dos::Error& e) {
    EXPECT_EQ(e.number(), dos::kPermissionDenied);
  }
  EXPECT_EQ(contents(), before);
  // The statement is tried again, with the files as the failed try left them.
  other->files().unlock(30);
  // The failed try left the journal open, and finish_journal() closes it before opening it again.
  EXPECT_EQ(finish_journal(tm.files, block, kPsbdy).kind, JournalFinish::Kind::kFinished);
  tm.files.close_all();
  EXPECT_TRUE(posted());
}

TEST_F(WriteSetTest, AHeaderMovedByARemovalIsFoundByInvoiceDateAndType) {
  EXPECT_THROW(post(tm.files,
                    [&](CommitStep step, int) {
                      if (step == CommitStep::kJournalCommitted) throw Stop{};
                    }),
               Stop);
  // A removal put a kept layaway before the sale: the sale is record 3 now.
  std::string body = tm.folder.read("PSBDY.RND");
  std::string layaway = body.substr(128, 128);
  // The copy keeps the sale's date but gets another type and invoice number, so record 2 no longer
  // matches the plan and the search has to go on to record 3.
  layaway[15] = 'L';
  layaway.replace(23, 6, "000099");
  body = body.substr(0, 128) + layaway + body.substr(128);
  body[0] = 2;
  tm.folder.write("PSBDY.RND", body);
  // next_run() would not do here: posted() looks at record 2, now the layaway, and would have the
  // sale posted again.
  EXPECT_EQ(finish_at_start().kind, JournalFinish::Kind::kFinished);
  const std::string after = tm.folder.read("PSBDY.RND");
  EXPECT_EQ(after[128 + 65], 'N');
  std::string expected = body;
  expected[256 + 65] = 'Y';
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace orv
