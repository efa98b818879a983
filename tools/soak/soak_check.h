// The soak run's checker: what the store's raw files must show once every
// station is stopped and a last batch posting has run. It reads the bytes
// itself, from the record layouts (128-byte transaction records, 80-byte
// event lines, 160-byte ledger entries), and shares no reader with the
// programs it checks, so that a fault in theirs cannot hide one in the files.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orv::soak {

// A sale as a till logged it: begun ("B": its records as it was about to
// write them) and, once it was in the file, done ("D").
struct TillSale {
  std::string invoice;
  std::vector<std::string> body;  // 128-byte records, the header first
  std::string details;            // the PSHDR record, empty for none
  bool done = false;
};

// The sales of a till log's lines; a last line cut short by a kill is left
// out (its sale was then never written).
std::vector<TillSale> read_till_log(const std::string& text);

// The installation's settings that posting takes from the station rather
// than from the data files: the inventory location and the fiscal year
// (years of calendar months; this year's number, two digits).
struct PostingSettings {
  std::string location = "01";
  int fiscal_year = 96;
};

// What the checks work on: the store's files as bytes.
struct Store {
  std::string body;       // PSBDY.RND
  std::string details;    // PSHDR.RND
  std::string body_at_start;  // PSBDY.RND of the fresh store
  std::string journal;    // POSTJRNL.RND ("" when there is none)
  std::string events;     // PSERRORS.RND
  std::string events_at_start;  // PSERRORS.RND of the fresh store
  std::map<std::string, std::string> entries;  // GLBKETpp.RND by name
  std::string balances;           // GLBUDGET.RND
  std::string balances_at_start;  // GLBUDGET.RND of the fresh store
  // Every file of the data folder by name, now and in the fresh store: the
  // masters and the receivables, history and commission files posting writes.
  std::map<std::string, std::string> files, files_at_start;
  PostingSettings settings;
};

struct Result {
  std::string check;
  bool passed = true;
  std::vector<std::string> faults;  // the first few, each naming what it found
  int faults_found = 0;
};

struct Evidence {
  std::vector<TillSale> sales;     // every till's
  std::set<std::string> posted;    // invoices a posting run said it posted
  int removals = 0;                // removals of posted invoices run
  std::vector<std::string> events_meant;  // PSERRORS texts a run may write
  // Invoices that posting must leave unposted (their figures are no number,
  // their fiscal year names no file): each stays unposted, is named in a
  // PSERRORS line the run added, and is left out of the recounts.
  std::set<std::string> left_unposted;
};

// True when posting has written ledger entries (a GLBKET file counts one).
bool holds_ledger_entries(const Store& store);

// Every check, in order: records whole, sales once and whole, headers posted
// (those left unposted not, and named in PSERRORS), journal empty, event lines meant, and, when the store holds ledger entry
// files, the ledger entries once per invoice and balanced, and the balances
// of each period's accounts what its entries add to them, 0.00 in all; then,
// when the store's files are given, the open items, customer sales, product
// history and commissions recounted from the transactions posted since the
// store was fresh (the fresh store's unposted ones and the tills' sales).
std::vector<Result> check_store(const Store& store, const Evidence& evidence);

// The grand Z's figures that count transactions by kind, recounted from
// PSBDY for one division and day: the sales distribution's numbers (sales,
// returns, purchases (printed only beside returns), pick-ups, drop-offs and
// net sales), the voids, the gift
// certificates and expenses with their payments, the layaway and rental
// deposits (initial and cancelled) with theirs, and the layaways and rentals
// created. printout is what the report printed (control strings and all).
Result grand_z_recount(const std::string& printout, const std::string& body, const std::string& division,
                       const std::string& day);

// The headers of PSBDY by invoice number (a recount the report check uses):
// each header's record number and the bytes of its transaction.
struct Transaction {
  int record = 0;
  std::string header;
  std::vector<std::string> items, payments;
};
std::vector<Transaction> transactions(const std::string& body);

}  // namespace orv::soak
