#include "bench/bench_store.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <stdexcept>

#include "platform/file_table.h"
#include "platform/temp_folder.h"
#include "shared/basic/formula.h"
#include "store/transaction_layouts.h"
#include "tests/support/station.h"
#include "tests/support/store_builder.h"

extern char** environ;

namespace orv::bench {

namespace {

using test::IndexRun;
using test::StoreBuilder;
using test::Transaction;

constexpr int kPsbdyFile = 1;
constexpr int kPshdrFile = 2;
constexpr int kChunk = 1000;  // transactions made by one builder before they are written

// A generator that gives the same numbers on every host: the engine's output
// is fixed by the standard, and the ranges are taken from it by arithmetic
// of our own rather than by the library's distributions.
class Draw {
 public:
  explicit Draw(uint32_t seed) : engine_(seed) {}
  int upto(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }  // 0 .. n-1
  bool chance(int percent) { return upto(100) < percent; }

 private:
  std::mt19937 engine_;
};

const char* const kClerks[] = {"SMITH", "JONES", "BROWN", "LEE"};
const char* const kLines[] = {"HW1", "HW2", "GAR", "PNT", "ELE", "PLU", "TOO", "R01"};

std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string product_code(int k) { return "P" + std::to_string(100000 + k * 7); }

void masters(StoreBuilder& store, const BenchStoreSize& size, Draw& draw, std::vector<std::string>& codes) {
  store.tender(1, "VISA", "4500000001", "110100");
  store.tender(2, "MasterCard", "5100000002", "110200");
  store.cash_bank("101000");
  store.division("01", "Main Street Store", 7.0f, 8.0f, "AA", "Front counter");
  store.division("02", "Harbour Store", 6.0f, 5.0f, "AA", "Front counter");
  for (const char* clerk : kClerks) store.clerk(clerk, clerk);
  // Every account keeps its balances per division, so the store posts.
  for (const char* no : {"101000", "110100", "110200", "120000", "130000", "210000", "220000", "230000", "400000",
                         "500000", "530000"}) {
    dos::Record& account = store.account(no, no);
    for (const char* key : {"01AA", "02AA", "01  ", "02  "}) store.budget_cell(account, key);
  }
  store.special_account(1, "101000");
  for (const auto& [k, no] : {std::pair{6, "120000"}, {7, "530000"}, {8, "220000"}, {9, "210000"}, {10, "210000"},
                              {12, "130000"}, {13, "230000"}, {14, "101000"}, {15, "101000"}})
    store.special_account(k, no);
  store.distribution_rule("???", "400000", "500000");
  store.customer("CASH  ", "Cash customer");
  for (int c = 1; c <= 50; ++c) store.customer("C000" + two_digits(c), "Customer " + std::to_string(c));
  store.rep("R01", "Ann Rivers");
  store.rep("R02", "Carl Stone");
  // INVENT order is a shuffle of the key order, as products come in over
  // the years; the last 200 added stand in run B.
  std::vector<int> order(static_cast<size_t>(size.products));
  for (int k = 0; k < size.products; ++k) order[static_cast<size_t>(k)] = k;
  for (int k = size.products - 1; k > 0; --k) std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(draw.upto(k + 1))]);
  for (int k = 0; k < size.products; ++k) {
    const std::string code = product_code(order[static_cast<size_t>(k)]);
    const IndexRun run = k >= size.products - 200 ? IndexRun::kB : IndexRun::kA;
    store.product(code, "Product " + code, kLines[draw.upto(8)], run);
    codes.push_back(code + std::string(12 - code.size(), ' '));
  }
}

// One generated transaction in the chunk's builder.
Transaction* transaction(StoreBuilder& chunk, int number, Draw& draw, const std::vector<std::string>& codes) {
  using namespace psbdy;
  static const char kTypes[] = "SSSSSSSSSSSSSSRRLDPCGX";
  const char type = kTypes[draw.upto(static_cast<int>(sizeof kTypes) - 1)];
  const int day = number * 730 / 100001;  // two years of trading, in order
  const int month = day / 61 % 12 + 1;
  const std::string date = (day < 365 ? "96" : "97") + two_digits(month) + two_digits(day % 28 + 1);
  Transaction& t = chunk.transaction(type, std::to_string(number), date);
  HDR_CLERK_PASSWORD.set(t.header, scramble_password(kClerks[draw.upto(4)], kDefaultPasswordKey));
  HDR_DIVISION.set(t.header, draw.chance(80) ? "01" : "02");
  HDR_TIME.set(t.header, two_digits(8 + draw.upto(12)) + ":" + two_digits(draw.upto(60)) + ":" + two_digits(draw.upto(60)));
  if (draw.chance(30)) HDR_SALESREP.set(t.header, draw.chance(50) ? "R01" : "R02");
  if (type == TRANSACTION_TYPE::EXPENSE) HDR_EXPENSE_ACCOUNT.set(t.header, "400000");
  double total = 0;
  const int items = 1 + draw.upto(6);
  for (int i = 0; i < items; ++i) {
    const std::string& code = codes[static_cast<size_t>(draw.upto(static_cast<int>(codes.size())))];
    const float qty = static_cast<float>(1 + draw.upto(4));
    const double price = (100 + draw.upto(20000)) / 100.0;
    dos::Record& item = t.item(code, "Product " + code, qty, price);
    ITEM_PRODUCT_LINE.set(item, kLines[draw.upto(8)]);
    ITEM_UNIT_COST.set(item, FNROUND(price * 0.6, 2));
    total += qty * price;
  }
  // Layaways and rentals: every fourth a further deposit without items,
  // linked to the layaway before it (append sets the link); of the others
  // one in three a rental and half still outstanding. Every tenth sale
  // has its cash customer's details. Worked out from the number alone, so
  // the generator's draws, and the rest of the store, stay as they were.
  if (type == TRANSACTION_TYPE::LAYAWAY) {
    if (number % 4 == 0) {
      t.items.clear();
      HDR_LINK.set(t.header, -1);
      total = 20;
    } else {
      if (number % 3 == 0) HDR_ALTERNATE.set(t.header, "Y");
      if (number % 2 == 0) HDR_OUTSTANDING.set(t.header, "Y");
      total = FNROUND(total / 4, 2);
    }
  }
  if (type == TRANSACTION_TYPE::SALE && number % 10 == 0) {
    dos::Record& details = t.details("Customer " + std::to_string(number));
    pshdr::PSHDR_ADDRESS1.set(details, "12 Harbour Road");
    pshdr::PSHDR_ADDRESS2.set(details, "Port Alder");
    pshdr::PSHDR_PHONE.set(details, "555-0100");
  }
  if (draw.chance(20)) {
    t.payment(TENDER_CODE::FIRST_CARD + draw.upto(2), FNROUND(total / 2, 2));
    t.payment(TENDER_CODE::CASH, FNROUND(total - FNROUND(total / 2, 2), 2));
  } else {
    t.payment(draw.upto(3) + 1, FNROUND(total, 2));
  }
  return &t;
}

// Where append has got to: the last PSBDY and PSHDR records written and the
// header of the last layaway, which a further deposit links to.
struct Appended {
  int64_t body = 1;
  int16_t details = 1;
  int32_t last_layaway = 0;
};

// Appends the chunk's transactions to PSBDY from record body + 1 on, and
// their cash customers' details to PSHDR.
void append(dos::FileTable& files, const std::deque<Transaction*>& chunk, Appended& at) {
  int64_t& body = at.body;
  for (const Transaction* t : chunk) {
    dos::Record header = t->header;
    psbdy::HDR_ITEM_COUNT.set(header, static_cast<int16_t>(t->items.size()));
    psbdy::HDR_PAYMENT_COUNT.set(header, static_cast<int16_t>(t->payments.size()));
    const int32_t header_record = static_cast<int32_t>(body + 1);
    if (psbdy::HDR_LINK.get(header) < 0) {
      psbdy::HDR_LINK.set(header, at.last_layaway);
    } else if (psbdy::HDR_TRANS_TYPE.view(header) == "L") {
      at.last_layaway = header_record;
    }
    if (t->cash_customer && at.details < INT16_MAX) {
      dos::Record detail = *t->cash_customer;
      pshdr::PSHDR_BODY_REC.set(detail, header_record);
      files.put(kPshdrFile, ++at.details, detail);
      psbdy::HDR_PSHDR_REC.set(header, at.details);
    }
    files.put(kPsbdyFile, ++body, header);
    for (const dos::Record& r : t->items) files.put(kPsbdyFile, ++body, r);
    for (const dos::Record& r : t->payments) files.put(kPsbdyFile, ++body, r);
  }
}

}  // namespace

BenchStore write_bench_store(const std::string& folder, const BenchStoreSize& size) {
  BenchStore store;
  store.folder = folder;
  Draw draw(size.seed);
  {
    StoreBuilder builder;
    masters(builder, size, draw, store.product_codes);
    builder.write(folder);  // the master files, and PSBDY and PSHDR empty
  }
  test::Station station(folder);
  dos::FileTable& files = station.files();
  files.open(kPsbdyFile, "PSBDY.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  files.lock(kPsbdyFile);
  files.open(kPshdrFile, "PSHDR.RND", dos::FileMode::kRandom, kTransactionRecordLength);
  Appended at;
  for (int first = 1; first <= size.transactions; first += kChunk) {
    StoreBuilder chunk;
    std::deque<Transaction*> made;  // the builder keeps them, in a deque: the pointers stay good
    for (int n = first; n < first + kChunk && n <= size.transactions; ++n)
      made.push_back(transaction(chunk, n, draw, store.product_codes));
    append(files, made, at);
  }
  const int64_t body = at.body;
  dos::Record pshdr_control = blank_record(pshdr::kControl);
  pshdr::PSHDR_COUNT.set(pshdr_control, static_cast<int16_t>(at.details - 1));
  files.put(kPshdrFile, 1, pshdr_control);
  files.close(kPshdrFile);
  dos::Record control = blank_record(psbdy::kControl);
  psbdy::BODY_RECORD_COUNT.set(control, static_cast<int32_t>(body - 1));
  psbdy::POSTED_LAYAWAY_COUNT.set(control, 0);
  files.put(kPsbdyFile, 1, control);
  files.unlock(kPsbdyFile);
  files.close(kPsbdyFile);
  store.psbdy_records = body;
  return store;
}

const BenchStore& bench_store() {
  static const std::unique_ptr<dos::TempFolder> folder = std::make_unique<dos::TempFolder>();
  static const BenchStore store = write_bench_store(folder->path());
  return store;
}

double cat_seconds(const std::vector<std::string>& host_paths, int runs) {
  std::vector<std::string> words = {"cat"};
  words.insert(words.end(), host_paths.begin(), host_paths.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  auto once = [&] {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int failed = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start cat");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cat failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  once();
  double best = once();
  for (int r = 1; r < runs; ++r) best = std::min(best, once());
  return best;
}

}  // namespace orv::bench
