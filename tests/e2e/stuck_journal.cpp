// Leaves in a data folder the journal of a posting cut off after its commit
// whose product record another station has changed since: a committed plan
// for the first unposted sale of PSBDY that finds INVENT01 record 1 holding
// neither the plan's old nor its new image. The next posting run must stop
// on it.
// Usage: orv_stuck_journal DATA_FOLDER
#include <fstream>
#include <iostream>
#include <string>

#include "platform/file_table.h"
#include "store/posting_journal.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"
#include "tests/support/station.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orv_stuck_journal DATA_FOLDER\n";
    return 2;
  }
  orv::test::Station station(argv[1]);
  dos::FileTable& files = station.files();
  files.open(1, "PSBDY.RND", dos::FileMode::kRandom, orv::kTransactionRecordLength);
  orv::TransactionWalk walk(files, 1, 1);
  orv::TransactionExtent place;
  dos::Record header;
  while (walk.next(place, header)) {
    if (orv::psbdy::HDR_POSTED.get(header) != "N" || orv::is_void(header)) continue;
    orv::postjrnl::Plan plan;
    plan.header_record = place.header_record;
    plan.invoice_no = orv::psbdy::HDR_INVOICE_NO.get(header);
    plan.date = orv::psbdy::HDR_DATE.get(header);
    plan.type = orv::psbdy::HDR_TRANS_TYPE.get(header)[0];
    plan.entries.push_back({"INVENT01", 256, 1, std::string(256, '\x01'), std::string(256, '\x02')});
    std::ofstream(std::string(argv[1]) + "/POSTJRNL.RND", std::ios::binary)
        << orv::postjrnl::encode(plan) << orv::postjrnl::kCommitMark;
    std::cout << "INVOICE " << plan.invoice_no << "\n";
    return 0;
  }
  std::cerr << "no unposted sale\n";
  return 1;
}
