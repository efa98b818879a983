/*
 * Holds the part of stmt that runs out of line: reporting a completion, and turning a caught Error
 * into a retry, a skip or a ProgramFailure.
 */
#include "platform/statement.h"

namespace dos {

namespace {

[[noreturn]] void end_program(const Error& error, int statement) {
  throw ProgramFailure(error.number(), statement, failure_report(error, statement));
}

}  // namespace

std::string failure_report(const Error& error, int statement) {
  return std::string(error.what()) + " in line " + std::to_string(statement);
}

void Statements::told_completed(int number) {
  // Cleared before the call, so a completed() that arms a handler leaves the flag set.
  tell_completed_ = false;
  if (handler_ != nullptr) handler_->completed(number);
}

bool Statements::retry_after(const Error& error, int number) {
  if (handler_ == nullptr) end_program(error, number);
  tell_completed_ = true;
  Resume answer;
  try {
    answer = handler_->on_error(error, number);
  } catch (const Error& inner) {
    end_program(inner, number);
  }
  if (answer == Resume::kLeave) end_program(error, number);
  return answer == Resume::kRetry;
}

}  // namespace dos
