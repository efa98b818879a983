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
  };
  // The first found a date field no scripted key could leave (a block whose
  // accounting date is no date); the others stand for each kind of damage.
  const Case cases[] = {
      {80471, "HULV", Damage::kBlock},     {21033, "GRAX", Damage::kBlock},
      {30074, "GRAX", Damage::kCount},     {30027, "TOVY", Damage::kCount},
      {12, "HULV", Damage::kTruncate},     {40, "LURF", Damage::kTruncate},
      {7, "TOVY", Damage::kReal},          {9, "ORVANTIS", Damage::kCode},
      {3, "WINQ", Damage::kPartial},       {14, "FARN", Damage::kResource},
      {5, "GRAX", Damage::kHandOver},      {6, "TOVY", Damage::kBytes},
  };
  for (const Case& c : cases) {
    CaseOptions options;
    options.program = c.program;
    options.damage = static_cast<int>(c.damage);
    const CaseResult r = run_case(c.number, options);
    EXPECT_FALSE(r.fault) << "case " << c.number << " " << r.program << "\n" << r.what << "\nkeys " << r.keys << "\n"
                          << r.ending;
  }
}

}  // namespace
}  // namespace orv::fuzz
