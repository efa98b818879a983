// The benchmark store: a store of many transactions generated from a seed and
// written through the system's own record layouts (the test fixture builder),
// so that every benchmark scans what the programs will meet at a store. And
// the floor every benchmark figure is divided by: `cat` of the same files,
// timed in the same run.
//
// With the default sizes: 100,000 transactions in PSBDY (a header, 1-8 items
// and 1-2 payments each; sales, returns, layaways, deposits, pick-ups,
// cancellations, gift certificates and expenses; dates of 1996 and 1997;
// layaways and rentals outstanding and settled, further deposits linked to
// their layaway; unit costs on every line), a cash customer's details in
// PSHDR for every tenth sale, 5,000 products in INVENT01 and INDEX01 (run A,
// with the last 200 in run B by the addition rule), a few divisions, clerks,
// tenders, accounts, customers and representatives. The same seed gives the
// same files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::bench {

struct BenchStoreSize {
  int transactions = 100000;
  int products = 5000;
  uint32_t seed = 1996;
};

struct BenchStore {
  std::string folder;                      // the data folder (drive C of a station over it)
  int64_t psbdy_records = 0;               // records in PSBDY, record 1 included
  std::vector<std::string> product_codes;  // the 12-character INDEX keys, in INVENT order
  // The host path of a data file of the store: path("PSBDY") is .../PSBDY.RND.
  std::string path(const std::string& name) const { return folder + "/" + name + ".RND"; }
};

// Writes the store into folder (an existing, empty folder).
BenchStore write_bench_store(const std::string& folder, const BenchStoreSize& size = {});

// The store of this benchmark run with the default sizes, written once into a
// temporary folder on first use and removed when the process ends.
const BenchStore& bench_store();

// Wall-clock seconds of `cat` of the given host files into /dev/null: the
// best of runs runs, after one run that brings the files into the page cache.
double cat_seconds(const std::vector<std::string>& host_paths, int runs = 5);

}  // namespace orv::bench
