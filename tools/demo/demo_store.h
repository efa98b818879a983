// The demo store a new user starts in: a hardware and rental company with two
// divisions (the first with a front counter and a rental desk as profit
// centres), three clerks of levels 1, 5 and 9, three cards and the cash bank
// in the tender file, general-ledger accounts with the special accounts and
// distribution rules posting needs, 200 customers (the cash customer first),
// 500 products with their index, four representatives and one business day of
// transactions of every type, all written through the system's own record
// layouts by the fixture builder. The same seed gives the same store, byte
// for byte.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/store_builder.h"

namespace orv::demo {

// The demo's business day and the clerks it signs on with.
inline constexpr const char* kBusinessDay = "961206";
struct DemoClerk {
  const char* code;
  const char* password;
  const char* name;
  const char* level;
};
inline constexpr DemoClerk kClerks[] = {{"CLERK", "COUNTER", "Pat Lindqvist", "1"},
                                        {"SUPER", "FLOOR5", "Sam Okafor", "5"},
                                        {"MANAGER", "LAKE9", "Morgan Reyes", "9"}};

// Fills store with the demo store generated from seed.
void build_demo_store(test::StoreBuilder& store, uint64_t seed);

// The generator's random numbers: a 64-bit SplitMix sequence, the same on
// every machine and compiler.
class DemoRandom {
 public:
  explicit DemoRandom(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // A whole number from low to high, both included.
  int between(int low, int high);
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[static_cast<size_t>(between(0, static_cast<int>(N) - 1))];
  }

 private:
  uint64_t state_;
};

}  // namespace orv::demo
