/*
 * Drives Statements::stmt with lambdas that complete or throw, and checks what comes out: its
 * return value, the exception it lets through, and the questions and completions that a scripted
 * handler recorded. Each test makes its own Statements, so no armed handler or flag carries over
 * from one to the next.
 */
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
    // Comes after the question is noted and before an answer is taken, so the script may be empty.
    if (throws) throw Error(kDeviceFault);
    // A question beyond the script throws std::out_of_range, which stmt does not catch, so the
    // test fails rather than loops.
    const Resume answer = answers_.at(next_++);
    return answer;
  }
  void completed(int statement) override { told.push_back(statement); }
  std::vector<std::pair<int, int>> asked;
  std::vector<int> told;  // the statements completed() was told of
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
    // Tries 1 and 2 throw and use up both answers; try 3 completes.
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
  // Nothing is armed yet, so the failure ends the program without any question.
  EXPECT_THROW(s.stmt(10, [] { throw Error(kBadFileNumber); }), ProgramFailure);
  s.arm(&handler);
  try {
    s.stmt(20, [] { throw Error(kBadFileNumber); });
  } catch (const ProgramFailure& f) {
    // The handler's own error replaces kBadFileNumber, while the statement number stays that of
    // the failed statement.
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
    // stmt catches only Error, so inner is not asked here and its count stays at 1.
    EXPECT_THROW(s.stmt(2, [] { throw std::logic_error("hand-over"); }), std::logic_error);
  }
  // The scope has ended and outer is armed again, so this question goes to it.
  s.stmt(3, [] { throw Error(kOutOfPaper); });
  EXPECT_EQ(inner.asked.size(), 1u);
  EXPECT_EQ(outer.asked.size(), 1u);
}

// A handler keeps what its answers left (the frame's wait window) until a
// statement completes: it is told of the first to complete after it was
// armed or asked, whichever handler is armed then, and of no other.
TEST(Statements, TheHandlerIsToldOfTheFirstStatementToCompleteAfterItWasArmedOrAsked) {
  ScriptedHandler outer({Resume::kRetry, Resume::kNext}), inner({Resume::kRetry});
  Statements s;
  s.arm(&outer);
  s.stmt(1, [] {});
  s.stmt(2, [] {});
  int tries = 0;
  s.stmt(3, [&] {
    if (++tries < 2) throw Error(kPermissionDenied);
  });
  s.stmt(4, [] {});
  EXPECT_FALSE(s.stmt(5, [] { throw Error(kPermissionDenied); }));
  s.stmt(6, [] {});
  s.stmt(7, [] {});
  {
    ScopedHandler own(s, &inner);
    s.stmt(8, [] {});
    tries = 0;
    s.stmt(9, [&] {
      if (++tries < 2) throw Error(kPermissionDenied);
    });
    s.stmt(10, [] {});
  }
  s.stmt(11, [] {});
  s.stmt(12, [] {});
  // 1 is the first after arming, 3 completes after a retry, 5 was skipped so 6 is told in its
  // place, and 11 follows the re-arming by ScopedHandler's destructor.
  EXPECT_EQ(outer.told, (std::vector<int>{1, 3, 6, 11}));
  // 8 follows the arming and 9 a retry; 10 finds the flag already cleared.
  EXPECT_EQ(inner.told, (std::vector<int>{8, 9}));
}

}  // namespace
}  // namespace dos
