// The clock of the report programs' lock tests: a fake clock that, after a
// number of pauses of a waiting error handler, runs the test's release (the
// other station lets its lock go).
#pragma once

#include <functional>

#include "platform/clock.h"

namespace orv::test {

class ReleasingClock : public dos::FakeClock {
 public:
  using dos::FakeClock::FakeClock;
  void pause(double seconds) override {
    dos::FakeClock::pause(seconds);
    ++pauses;
    if (pauses == release_after && release) release();
  }
  int pauses = 0;
  int release_after = -1;
  std::function<void()> release;
};

}  // namespace orv::test
