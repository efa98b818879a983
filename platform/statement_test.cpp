#include "platform/statement.h"

#include <gtest/gtest.h>

#include <vector>

namespace dos {
namespace {

// A handler that answers from a script and notes what it was asked.
class ScriptedHandler : public ErrorHandler {
 public:
  explicit ScriptedHandler(std::vector<Resume> answers) : answers_(std::move(answers)) {}
  Resume on_error(const Error& error, int statement) override {
    asked.push_back({error.number(), statement});
    if (throws) throw Error(kDeviceFault);
    const Resume answer = answers_.at(next_++);
    return answer;
  }
  std::vector<std::pair<int, int>> asked;
  bool throws = false;

 private:
  std::vector<Resume> answers_;
  size_t next_ = 0;
};

TEST(Statements, RetryRunsTheStatementAgainUntilItCompletes) {
  ScriptedHandler handler({Resume::kRetry, Resume::kRetry});
  Statements s;
  s.arm(&handler);
  int tries = 0;
  EXPECT_TRUE(s.stmt(31200, [&] {
    if (++tries < 3) throw Error(kDeviceTimeout);
  }));
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(handler.asked, (std::vector<std::pair<int, int>>{{24, 31200}, {24, 31200}}));
}

TEST(Statements, NextSkipsTheStatementAndTellsTheCaller) {
  ScriptedHandler handler({Resume::kNext});
  Statements s;
  s.arm(&handler);
  EXPECT_FALSE(s.stmt(34400, [] { throw Error(kDeviceUnavailable); }));
  EXPECT_TRUE(s.stmt(34500, [] {}));
}

TEST(Statements, LeaveEndsTheProgramWithTheErrorAndLine) {
  ScriptedHandler handler({Resume::kLeave});
  Statements s;
  s.arm(&handler);
  try {
    s.stmt(1200, [] { throw Error(kDiskFull, "write PSBDY"); });
    FAIL() << "no failure";
  } catch (const ProgramFailure& f) {
    EXPECT_EQ(f.error_number(), kDiskFull);
    EXPECT_EQ(f.statement(), 1200);
    EXPECT_STREQ(f.what(), "write PSBDY (error 61) in line 1200");
  }
}

TEST(Statements, AnErrorInsideTheHandlerOrWithNoHandlerEndsTheProgram) {
  ScriptedHandler handler({});
  handler.throws = true;
  Statements s;
  EXPECT_THROW(s.stmt(10, [] { throw Error(kBadFileNumber); }), ProgramFailure);
  s.arm(&handler);
  try {
    s.stmt(20, [] { throw Error(kBadFileNumber); });
  } catch (const ProgramFailure& f) {
    EXPECT_EQ(f.error_number(), kDeviceFault);
    EXPECT_EQ(f.statement(), 20);
  }
}

TEST(Statements, OtherExceptionsPassThroughAndAScopedHandlerIsRestored) {
  ScriptedHandler outer({Resume::kNext}), inner({Resume::kNext});
  Statements s;
  s.arm(&outer);
  {
    ScopedHandler own(s, &inner);
    s.stmt(1, [] { throw Error(kOutOfPaper); });
    EXPECT_THROW(s.stmt(2, [] { throw std::logic_error("hand-over"); }), std::logic_error);
  }
  s.stmt(3, [] { throw Error(kOutOfPaper); });
  EXPECT_EQ(inner.asked.size(), 1u);
  EXPECT_EQ(outer.asked.size(), 1u);
}

}  // namespace
}  // namespace dos
