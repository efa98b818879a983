// orvsoakcheck DATA FRESH LOGS [--meant TEXT]... [--grand-z FILE] [--removals N] [--division DV] [--day YYMMDD]
//              [--location LL] [--fiscal-year YY] [--unposted INVOICE]...
// orvsoakcheck --count DATA
//
// The soak run's checks on the store in DATA, against the fresh store FRESH
// it started from and the run's logs in LOGS: every till's log (till-*.log)
// and the invoices a posting run said it posted (posted.txt, one a line).
// --meant names a text that a PSERRORS line may hold; --removals how many
// removals of posted invoices ran; --grand-z the
// printout of the last grand Z, recounted for --division (01) and --day
// (961206). The recount of what posting writes besides the ledger takes the
// stations' inventory location (--location, 01) and fiscal year of calendar
// months (--fiscal-year, the year of --day). --unposted names a transaction
// posting must leave unposted (and name in PSERRORS). Prints one line per
// check and each fault found; exits 1 when a check failed. With --count it
// prints the transactions of DATA's PSBDY and how many are posted.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/soak/soak_check.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc == 3 && std::string(argv[1]) == "--count") {
    // The progress line's figures: PSBDY's transactions and those posted.
    int total = 0, posted = 0;
    for (const orv::soak::Transaction& t : orv::soak::transactions(read_file(fs::path(argv[2]) / "PSBDY.RND"))) {
      ++total;
      posted += t.header[65] == 'Y';
    }
    std::printf("%d %d\n", total, posted);
    return 0;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: orvsoakcheck DATA FRESH LOGS [--meant TEXT]...\n");
    return 2;
  }
  const fs::path data = argv[1], fresh = argv[2], logs = argv[3];
  orv::soak::Evidence evidence;
  std::string grand_z, division = "01", day = "961206", fiscal_year;
  orv::soak::Store store;
  for (int k = 4; k + 1 < argc; k += 2) {
    const std::string option = argv[k];
    if (option == "--meant") evidence.events_meant.emplace_back(argv[k + 1]);
    if (option == "--unposted") evidence.left_unposted.insert(argv[k + 1]);
    if (option == "--grand-z") grand_z = argv[k + 1];
    if (option == "--division") division = argv[k + 1];
    if (option == "--day") day = argv[k + 1];
    if (option == "--removals") evidence.removals = std::atoi(argv[k + 1]);
    if (option == "--location") store.settings.location = argv[k + 1];
    if (option == "--fiscal-year") fiscal_year = argv[k + 1];
  }
  store.settings.fiscal_year = std::atoi((fiscal_year.empty() ? day.substr(0, 2) : fiscal_year).c_str()) % 100;
  store.body = read_file(data / "PSBDY.RND");
  store.details = read_file(data / "PSHDR.RND");
  store.body_at_start = read_file(fresh / "PSBDY.RND");
  store.events = read_file(data / "PSERRORS.RND");
  store.events_at_start = read_file(fresh / "PSERRORS.RND");
  store.balances = read_file(data / "GLBUDGET.RND");
  store.balances_at_start = read_file(fresh / "GLBUDGET.RND");
  if (fs::exists(data / "POSTJRNL.RND")) store.journal = read_file(data / "POSTJRNL.RND");
  for (const fs::directory_entry& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("GLBKET") && name.ends_with(".RND")) store.entries[name] = read_file(entry.path());
  }
  for (const auto& [folder, files] : {std::pair{data, &store.files}, std::pair{fresh, &store.files_at_start}})
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".RND") (*files)[entry.path().filename().string()] = read_file(entry.path());
  for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("till-") || !name.ends_with(".log")) continue;
    for (orv::soak::TillSale& sale : orv::soak::read_till_log(read_file(entry.path())))
      evidence.sales.push_back(std::move(sale));
  }
  std::istringstream posted(read_file(logs / "posted.txt"));
  for (std::string invoice; std::getline(posted, invoice);)
    if (!invoice.empty()) evidence.posted.insert(invoice);

  int done = 0;
  for (const orv::soak::TillSale& sale : evidence.sales) done += sale.done;
  std::printf("till sales: %zu begun, %d done\n", evidence.sales.size(), done);
  int failed = 0;
  std::vector<orv::soak::Result> results = orv::soak::check_store(store, evidence);
  if (!grand_z.empty()) results.push_back(orv::soak::grand_z_recount(read_file(grand_z), store.body, division, day));
  for (const orv::soak::Result& result : results) {
    std::printf("%-50s %s\n", result.check.c_str(), result.passed ? "passed" : "FAILED");
    for (const std::string& fault : result.faults) std::printf("    %s\n", fault.c_str());
    if (result.faults_found > static_cast<int>(result.faults.size()))
      std::printf("    ... and %d more\n", result.faults_found - static_cast<int>(result.faults.size()));
    failed += !result.passed;
  }
  if (!orv::soak::holds_ledger_entries(store))
    std::printf("%-50s %s\n", "ledger checks", "not run: no GLBKET file holds an entry");
  std::printf("checks: %d failed\n", failed);
  return failed == 0 ? 0 : 1;
}
