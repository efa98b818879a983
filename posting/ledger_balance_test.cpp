// A seeded store of transactions of every type and tender, posted one by
// one as the sales program hands them on, and in one batch run over a copy:
// every run's entries add up to 0.00 to the cent, so does each period's
// file, and the transactions made to miss an account stay unposted, are
// reported in PSERRORS and change no file.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/program_control.h"
#include "posting/jeba.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "store/ledger_layouts.h"
#include "store/posting_layouts.h"
#include "store/transaction_layouts.h"
#include "tests/support/hosted_machine.h"
#include "tests/support/memory_folder.h"
#include "tests/support/program_resource.h"
#include "tests/support/store_builder.h"

namespace orv {
namespace {

constexpr int kTransactions = 5000;

using Folder = test::MemoryFolder;

class Draw {
 public:
  explicit Draw(uint32_t seed) : engine_(seed) {}
  int upto(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return upto(100) < percent; }

 private:
  std::mt19937 engine_;
};

struct Seeded {
  test::StoreBuilder store;
  std::vector<std::string> faulty;  // the invoices made to miss an account
  std::vector<const test::Transaction*> made;
};

// Splits amount (in cents) over up to three tenders of the list.
void pay(test::Transaction& t, Draw& draw, int64_t cents, const std::vector<int>& tenders) {
  const int parts = 1 + draw.upto(3);
  for (int p = 0; p < parts && cents > 0; ++p) {
    const int64_t part = p == parts - 1 ? cents : cents * (1 + draw.upto(60)) / 100;
    dos::Record& r = t.payment(tenders[static_cast<size_t>(draw.upto(static_cast<int>(tenders.size())))],
                               static_cast<double>(part) / 100);
    psbdy::PAY_DISC_PCT.set(r, psbdy::PAY_TENDER.view(r) == "3" ? 2.5f : 0.0f);
    psbdy::PAY_REFERENCE.set(r, std::to_string(100 + draw.upto(900)));
    cents -= part;
  }
}

void seed_store(Seeded& s, uint32_t seed) {
  using namespace psbdy;
  test::StoreBuilder& store = s.store;
  Draw draw(seed);
  store.tender(1, "VISA", "4500123", "110100");
  store.tender(2, "MasterCard", "5100456", "110200");
  store.cash_bank("100000");
  for (const char* no : {"100000", "110100", "110200", "120000", "130000", "210000", "220000", "230000", "400000",
                         "400300", "500000", "500300", "510000", "530000"}) {
    dos::Record& account = store.account(no, no);
    store.budget_cell(account, "01  ");
    if (no[0] == '4') store.budget_cell(account, "02  ");
  }
  for (const auto& [k, no] : {std::pair{6, "120000"}, {7, "530000"}, {8, "220000"}, {9, "210000"}, {12, "130000"},
                              {13, "230000"}, {14, "100000"}})
    store.special_account(k, no);
  store.distribution_rule("HW?", "400000", "500000");
  store.distribution_rule("R??", "400300", "500300");
  store.customer("CASH  ", "Cash customer");
  for (int c = 1; c <= 5; ++c) store.customer("C0000" + std::to_string(c), "Customer " + std::to_string(c));
  static const char* const kLines[] = {"HW1", "HW2", "R01"};
  for (int p = 1; p <= 5; ++p) store.product("P" + std::to_string(p), "Product", kLines[p % 3]);
  store.rep("R01", "Ann Rivers", "2", "HW?");
  arsalrep::COMMISSION_RATE_1.set(store.rep("R02", "Carl Stone", "4", "???"), 5);
  // Cards are codes 3 and 4, so gift certificates 5, credit notes 6, coupons 7.
  const std::vector<int> money = {1, 2, 3, 4}, any = {1, 2, 3, 4, 5, 6, 7};
  static const char kTypes[] = "SSSSSSRRLLDPPCGX";
  for (int n = 1; n <= kTransactions; ++n) {
    const char type = kTypes[draw.upto(static_cast<int>(sizeof kTypes) - 1)];
    const std::string invoice = std::to_string(10000 + n);
    // Dates over the three fiscal years, so the batch run fills many periods.
    const int month = 1 + draw.upto(12);
    const std::string date = std::to_string(93 + draw.upto(3)) + (month < 10 ? "0" : "") + std::to_string(month) + "15";
    test::Transaction& t = store.transaction(type, invoice, date);
    s.made.push_back(&t);
    if (draw.chance(10)) HDR_DIVISION.set(t.header, "02");
    if (draw.chance(30)) HDR_SALESREP.set(t.header, draw.chance(50) ? "R01" : "R02");
    const bool on_account = type != TRANSACTION_TYPE::EXPENSE && draw.chance(35);
    if (on_account) HDR_CUSTOMER.set(t.header, "C0000" + std::to_string(1 + draw.upto(5)));
    int64_t total = 0;
    if (type == TRANSACTION_TYPE::DEPOSIT) {
      t.item("            ", "Deposit", 0, 0);
      total = 500 + draw.upto(5000);
    } else if (type == TRANSACTION_TYPE::GIFT_CERTIFICATE || type == TRANSACTION_TYPE::EXPENSE) {
      t.item("NON", "Certificate", 1, 0);
      total = 1000 + draw.upto(5000);
      ITEM_PRICE.set(t.items.back(), static_cast<double>(total) / 100);
      if (type == TRANSACTION_TYPE::EXPENSE) HDR_EXPENSE_ACCOUNT.set(t.header, "510000");
    } else {
      for (int i = 0, lines = 1 + draw.upto(3); i < lines; ++i) {
        const int p = 1 + draw.upto(5);
        const int qty = 1 + draw.upto(3);
        const int64_t price = 100 + draw.upto(10000);
        dos::Record& item = t.item("P" + std::to_string(p), "Product", static_cast<float>(qty),
                                   static_cast<double>(price) / 100);
        ITEM_PRODUCT_LINE.set(item, kLines[p % 3]);
        ITEM_UNIT_COST.set(item, static_cast<double>(price * 6 / 10) / 100);
        ITEM_INVENT_REC.set(item, static_cast<int16_t>(p));
        total += qty * price;
      }
    }
    switch (type) {
      case TRANSACTION_TYPE::LAYAWAY: pay(t, draw, total / 4, any); break;
      case TRANSACTION_TYPE::PICK_UP: {
        const int64_t deposits = total / 3;
        t.payment(TENDER_CODE::DEPOSIT_APPLIED, static_cast<double>(deposits) / 100);
        pay(t, draw, on_account ? (total - deposits) / 2 : total - deposits, money);
        break;
      }
      case TRANSACTION_TYPE::CANCELLATION: {
        const int64_t deposits = total / 3;
        t.payment(TENDER_CODE::DEPOSIT_APPLIED, static_cast<double>(deposits) / 100);
        pay(t, draw, deposits * draw.upto(100) / 100, money);  // what is paid back; the rest kept
        break;
      }
      case TRANSACTION_TYPE::EXPENSE: pay(t, draw, total, {1, 2}); break;
      default: pay(t, draw, on_account && draw.chance(50) ? total / 2 : total, any); break;
    }
    // One in fifty misses an account; one in fifty holds a figure whose
    // bytes are no number (NaN or infinite) or one out of all measure (near
    // the largest 4-byte real), in a field the posting works with.
    if (draw.chance(2)) {
      s.faulty.push_back(invoice);
      PAY_TENDER.set(t.payments.front(), draw.chance(50) ? "9" : "Z");
    } else if (draw.chance(2)) {
      s.faulty.push_back(invoice);
      const int kind = draw.upto(3);
      const double bad = kind == 0 ? std::nan("") : kind == 1 ? -HUGE_VAL : -3.0e38;
      // The figure out of all measure where posting takes it as stored (a
      // rate may multiply nothing, as a cancellation's state tax rate does).
      static constexpr int kAsStored[] = {0, 1, 3, 4, 8};
      dos::Record& item = t.items.front();
      switch (kind == 2 ? kAsStored[draw.upto(5)] : draw.upto(9)) {
        case 0: ITEM_QTY.set(item, static_cast<float>(bad)); break;
        case 1: ITEM_PRICE.set(item, bad); break;
        case 2: ITEM_DISC_PCT.set(item, static_cast<float>(bad)); break;
        case 3: ITEM_MULTIPLIER.set(item, static_cast<float>(bad)); break;
        case 4: ITEM_UNIT_COST.set(item, bad); break;
        case 5: HDR_DISCOUNT.set(t.header, static_cast<float>(bad)); break;
        case 6: HDR_RESTOCK.set(t.header, static_cast<float>(bad)); break;
        case 7:
          HDR_STATE_TAX_STATUS.set(t.header, "E");
          HDR_STATE_TAX_RATE.set(t.header, static_cast<float>(bad));
          break;
        default: PAY_AMOUNT.set(t.payments.back(), bad); break;
      }
    }
  }
}

class LedgerBalance : public ::testing::Test {
 protected:
  struct Run {
    dos::Ending ending;
    PostingOutcome outcome;
  };
  static Run run_jeba(const Folder& folder, SharedBlock block) {
    test::HostedMachine m(folder.path());
    Jeba jeba(m.machine, block);
    Run run;
    run.ending = dos::run_in_process([&] { jeba.run(); });
    run.outcome = jeba.outcome();
    return run;
  }
  static void write_store(const Seeded& s, const Folder& folder) {
    s.store.write(folder.path());
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "LURF0702.EXE", "TOVY0702.EXE"})
      folder.write(name, "stand-in");
    // The program's resource behind a load image of one page, as the
    // program reads its own executable.
    folder.write("JEBA0702.EXE",
                 test::dos_image() + resource::build_text_resource(test::resource_source("JEBA"), {"MESS"}, "JEBA"));
  }
  // The amounts of entries from..to of a GLBKET file (bytes from record from on).
  static double entries_sum(const std::string& bytes, int32_t from, int32_t to) {
    double sum = 0;
    for (int32_t n = from; n <= to; ++n) {
      dos::Record e(glbket::kRecordLength);
      e.assign(std::string_view(bytes).substr(static_cast<size_t>(n - from) * glbket::kRecordLength, glbket::kRecordLength));
      sum += glbket::GLE_AMOUNT.get(e);
    }
    return sum;
  }
  static int32_t entry_count(const std::string& bytes) {
    if (bytes.size() < static_cast<size_t>(glbket::kRecordLength)) return 0;
    dos::Record h(glbket::kRecordLength);
    h.assign(std::string_view(bytes).substr(0, glbket::kRecordLength));
    return glbket::ENTRY_COUNT.get(h);
  }
  static std::map<std::string, std::string> ledger_files(const Folder& folder) {
    std::map<std::string, std::string> all;
    for (const std::string& name : folder.file_names()) {
      if (name != "PSBDY.RND" && name != "PSERRORS.RND" && name.ends_with(".RND")) all[name] = folder.read(name);
    }
    return all;
  }
};

TEST_F(LedgerBalance, EveryRunAndEveryPeriodBalancesAndAMissedAccountPostsNothing) {
  Seeded s;
  seed_store(s, 1993);
  ASSERT_FALSE(s.faulty.empty());
  Folder single, batch;
  write_store(s, single);
  write_store(s, batch);
  SharedBlock block = default_short_block();

  // One run per transaction, as the sales program hands each on.
  size_t faulty_seen = 0;
  for (const test::Transaction* t : s.made) {
    const std::string invoice = trim_text(psbdy::HDR_INVOICE_NO.view(t->header));
    SCOPED_TRACE(invoice);
    const bool faulty = std::find(s.faulty.begin(), s.faulty.end(), invoice) != s.faulty.end();
    const int32_t before = entry_count(single.read("GLBKET15.RND", 0, glbket::kRecordLength));
    const auto files_before = faulty ? ledger_files(single) : std::map<std::string, std::string>{};
    SharedBlock b = block;
    b.CALLER_NAME = "LURF0702";
    b.GL_POST = "Y";
    b.FORM_OFFSET = -1;
    b.CURRENT_PERIOD = 15;
    b.TRANSACTION_RECORD = s.store.header_record_of(*t);
    const Run run = run_jeba(single, b);
    ASSERT_EQ(run.ending.kind, dos::Ending::Kind::kHandOver) << run.ending.failure;
    const int32_t after = entry_count(single.read("GLBKET15.RND", 0, glbket::kRecordLength));
    const char mark = single.read("PSBDY.RND", int64_t{b.TRANSACTION_RECORD - 1} * 128 + 65, 1)[0];
    if (faulty) {
      ++faulty_seen;
      EXPECT_EQ(mark, 'N');
      ASSERT_EQ(run.outcome.not_posted.size(), 1u);
      EXPECT_EQ(ledger_files(single), files_before);
    } else {
      ASSERT_EQ(mark, 'Y') << (run.outcome.not_posted.empty() ? "" : run.outcome.not_posted[0].reason);
      const std::string added =
          single.read("GLBKET15.RND", int64_t{before + 1} * glbket::kRecordLength, int64_t{after - before} * glbket::kRecordLength);
      EXPECT_EQ(std::llround(entries_sum(added, before + 2, after + 1) * 100), 0);
    }
  }
  EXPECT_EQ(faulty_seen, s.faulty.size());
  const std::string log = single.read("PSERRORS.RND");
  for (const std::string& invoice : s.faulty) EXPECT_NE(log.find("Invoice  " + invoice + " not posted"), std::string::npos) << invoice;

  // One batch run over the copy: each period's entries balance.
  block.CALLER_NAME = "MENU0702";
  block.RUN_MODE = "AUTO";
  const Run run = run_jeba(batch, block);
  EXPECT_EQ(run.outcome.posted, kTransactions - static_cast<int>(s.faulty.size()));
  EXPECT_EQ(run.outcome.not_posted.size(), s.faulty.size());
  int periods = 0;
  for (int p = 1; p <= 36; ++p) {
    const std::string bytes = batch.read("GLBKET" + std::string(p < 10 ? "0" : "") + std::to_string(p) + ".RND");
    if (bytes.empty()) continue;
    ++periods;
    EXPECT_EQ(std::llround(entries_sum(bytes.substr(glbket::kRecordLength), 2, entry_count(bytes) + 1) * 100), 0)
        << "period " << p;
  }
  EXPECT_GE(periods, 30);
}

}  // namespace
}  // namespace orv
