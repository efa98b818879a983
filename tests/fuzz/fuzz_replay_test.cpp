// A fixed sample of the bad-input campaign, replayed: damaged stores, a cut
// resource, a damaged block and hand-over, each must end by a hand-over or
// the frame's failure report, with no exception escaping and no data file
// changed that the program only reads. The cases are those of orvfuzz with
// the same number, program and kind ("orvfuzz 80471 1 HULV block").
#include <gtest/gtest.h>

#include "tests/fuzz/fuzz_cases.h"

namespace orv::fuzz {
namespace {

TEST(BadInputCampaign, SampleCasesEndByTheSystemsOwnPath) {
  struct Case {
    uint64_t number;
    const char* program;
    Damage damage;
    const char* outcome = nullptr;  // how the report comes out, where it matters
  };
  // One of each kind of damage, most of them in a file the program's report
  // or print reads: GRAX over a transaction count past the file, a cut
  // transaction file and a restocking charge of infinity (which stops the
  // report before it prints); HULV over a printer setting of 159 and a tax
  // rate out of all measure, and a handed block whose division entry is 300
  // bytes long; TOVY's print over a cut tender file and a discount of
  // -3.4e38; the sales list over a cut tender file; the sign-on over a
  // setting holding a byte above 127; FARN over a resource cut short; a
  // hand-over damaged in its block; WINQ over a rep file of a part record;
  // HULV over a state tax rate that is no number (which ended it by the
  // failure report half way through the printout), KELD over a tender file
  // cut short (which it took for the previous release's and converted), FARN
  // over a key script with keys its fields do not take; JEBA over a line
  // quantity near the largest 4-byte real (whose entries, each balanced,
  // left the period's balances adding up to 4.8e24). Then damaged amounts,
  // rates and factors among good transactions, where a report goes out whole
  // or not at all: GRAX's receipts detail and Z and HULV's report stopped at
  // a late invoice (all three printed the lines before it), HULV's layaway
  // and rental reports and TOVY's receipt stopped, and GRAX, HULV and TOVY printing whole over figures out of all
  // measure. Then a printer that fails as a held report goes out: given up
  // (N), GRAX's receipts detail and HULV's report start the top program
  // (they ended by the failure report); waited for (Y), HULV's report of two
  // held blocks and GRAX's receipts detail print every byte once. Then the
  // files beside the data: TOVY's print over a store without SYSPARAM (it
  // made an empty one), GRAX's Z over a folder in the product lines' place
  // (reported, with nothing of the report printed) and a posting run over a
  // folder in the lock map's place (it waited for ever). Then a posting run
  // over a sale dated September 31 (it posted the sale into October), a disk that fills as a posting run writes
  // its ledgers and as the removal of posted invoices writes its new files
  // (each run again with room must leave the files as one run does) and as
  // GRAX's Z goes to the screen-report file (reported, MOTZ not started), and
  // FARN's standard invoice from a resource whose lines run on to their
  // last column. Last, the day's later posting run over the ledgers of its
  // earlier one, the customers' sales file counting -1 customers (the
  // sale that meets it is not posted, and says why), the first sale left
  // posted alone over a commission file counting 34 records, past its end
  // (not posted, handed on to the print), and the removal of
  // posted invoices over a cash-customer file counting 34 details where it
  // holds two (every sale not posted stands after it).
  static constexpr const char* kStopped = "stopped at a damaged invoice";
  static constexpr const char* kWhole = "printed whole";
  static constexpr const char* kGivenUp = "given up";
  static constexpr const char* kOnce = "waited, printed every byte once";
  const Case cases[] = {
      {504, "GRAX", Damage::kCount},      {504, "GRAX", Damage::kTruncate}, {504, "GRAX", Damage::kReal},
      {502, "HULV", Damage::kCount},      {500, "HULV", Damage::kReal},     {80471, "HULV", Damage::kBlock},
      {511, "TOVY", Damage::kTruncate},   {514, "TOVY", Damage::kReal},     {40, "LURF", Damage::kTruncate},
      {9, "ORVANTIS", Damage::kCode},     {14, "FARN", Damage::kResource},  {5, "GRAX", Damage::kHandOver},
      {3, "WINQ", Damage::kPartial},      {3201614, "HULV", Damage::kReal}, {9004, "KELD", Damage::kTruncate},
      {101, "FARN", Damage::kKeys},       {80000318, "JEBA", Damage::kReal},
      {300000036, "GRAX", Damage::kAmounts, kStopped}, {300000078, "GRAX", Damage::kAmounts, kStopped},
      {300000012, "HULV", Damage::kAmounts, kStopped}, {300000066, "TOVY", Damage::kAmounts, kStopped},
      {700000023, "HULV", Damage::kAmounts, kStopped}, {700000006, "HULV", Damage::kAmounts, kStopped},
      {300000000, "GRAX", Damage::kAmounts, kWhole},   {300000001, "HULV", Damage::kAmounts, kWhole},
      {200000009, "TOVY", Damage::kAmounts, kWhole},
      {500000023, "GRAX", Damage::kPrinter, kGivenUp},   {500000024, "HULV", Damage::kPrinter, kGivenUp},
      {500000112, "HULV", Damage::kPrinter, kOnce},      {500000111, "GRAX", Damage::kPrinter, kOnce},
      {96246, "TOVY", Damage::kFiles},  {96077, "GRAX", Damage::kFiles},  {96002, "JEBA", Damage::kFiles},
      {138907, "JEBA", Damage::kValues}, {140147, "JEBA", Damage::kDisk}, {141008, "KELD", Damage::kDisk},
      {144002, "GRAX", Damage::kDisk},   {142003, "FARN", Damage::kLines}, {310477, "JEBA", Damage::kLedgers},
      {370001, "JEBA", Damage::kLedgers},
      {341009, "KELD", Damage::kCount},
  };
  for (const Case& c : cases) {
    CaseOptions options;
    options.program = c.program;
    options.damage = static_cast<int>(c.damage);
    const CaseResult r = run_case(c.number, options);
    EXPECT_FALSE(r.fault) << "case " << c.number << " " << r.program << "\n" << r.what << "\nkeys " << r.keys << "\n"
                          << r.ending;
    if (c.outcome != nullptr) {
      EXPECT_EQ(r.outcome, c.outcome) << "case " << c.number << " " << r.program;
    }
  }
}

}  // namespace
}  // namespace orv::fuzz
