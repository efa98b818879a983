// The ON ERROR / RESUME mechanism of the programs. Every call that can fail
// is made as a numbered statement:
//
//   if (!statements.stmt(31200, [&] { files.put(2, 1, rec); })) { ...skipped... }
//
// stmt runs the operation; when it throws dos::Error, the armed ErrorHandler
// is asked with the error and the statement number and answers retry (run the
// operation again), next (give up on it and go on after it) or leave (end the
// program as for an unexpected failure). A handler may also leave by a
// hand-over (ProgramControl::chain or run throw HandOver, which passes through
// stmt untouched). stmt returns true when the operation completed and false
// when it was skipped. A dos::Error thrown by the handler itself, or a
// failure while no handler is armed, ends the program: stmt then throws
// ProgramFailure, which the program's main reports and exits non-zero on.
//
// Called by the program frame (which arms the program's handler as its first
// act) and by the library routines that have a handler of their own (they arm
// theirs with ScopedHandler for their duration).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <stdexcept>
#include <string>

#include "platform/dos_error.h"

namespace dos {

enum class Resume { kRetry, kNext, kLeave };

class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  // Decides what becomes of the failed statement. May throw HandOver to leave
  // the program by a hand-over.
  virtual Resume on_error(const Error& error, int statement) = 0;
  // A statement run while this handler was armed completed (a wait for a
  // locked file that it answered with retries is over). Told of the first
  // statement to complete after the handler was armed or asked about a
  // failure, the only statements after which what a handler keeps of its
  // answers can be over; the statements between complete untold.
  virtual void completed(int /*statement*/) {}
};

// The end of a program after a failure that no handler resolved. what() is
// the report shown to the user: the error's text and the statement number.
class ProgramFailure : public std::runtime_error {
 public:
  ProgramFailure(int error_number, int statement, const std::string& report)
      : std::runtime_error(report), error_number_(error_number), statement_(statement) {}
  int error_number() const { return error_number_; }
  int statement() const { return statement_; }

 private:
  int error_number_;
  int statement_;
};

// The body of a statement where it passes through a routine that is not a
// template (the program frame's stmt): a reference to any callable, neither
// copied nor owned, valid for the one call it is handed to. Statements run
// once per record in the scans, so the body must cost no allocation (a
// capturing lambda in a std::function would allocate on every record read).
class StatementBody {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, StatementBody>>>
  StatementBody(F&& f)  // NOLINT(google-explicit-constructor): lambdas pass straight in
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object) { (*static_cast<std::remove_reference_t<F>*>(object))(); }) {}
  void operator()() const { call_(object_); }

 private:
  void* object_;
  void (*call_)(void*);
};

class Statements {
 public:
  // The handler asked on failures from now on; nullptr disarms.
  void arm(ErrorHandler* handler) {
    handler_ = handler;
    tell_completed_ = true;
  }
  ErrorHandler* armed() const { return handler_; }

  // Runs op (a lambda, a StatementBody, any callable) as statement number;
  // true when it completed (the armed handler is told, as completed() says),
  // false when the handler answered next.
  //
  // A template, inline, since scans run a statement per record: a lambda
  // handed in straight is called where it stands, so a statement that
  // completes costs its body and a test of one flag, no call through a
  // pointer. Asking the handler after a failure is out of line.
  template <class Body>
  bool stmt(int number, Body&& op) {
    for (;;) {
      try {
        op();
        if (tell_completed_) told_completed(number);
        return true;
      } catch (const Error& error) {
        if (!retry_after(error, number)) return false;
      }
    }
  }

 private:
  // The handler's answer to a failure of statement number: true for retry,
  // false for next; leave, a failure of the handler itself, or a failure
  // while no handler is armed end the program (ProgramFailure).
  bool retry_after(const Error& error, int number);
  // The armed handler told that statement number completed; none is told
  // again until a handler is armed or asked.
  void told_completed(int number);

  ErrorHandler* handler_ = nullptr;
  // True from arming a handler or asking it until the next statement
  // completes.
  bool tell_completed_ = true;
};

// Arms a handler for the lifetime of the object and restores the one armed
// before (a library routine with a handler of its own).
class ScopedHandler {
 public:
  ScopedHandler(Statements& statements, ErrorHandler* handler)
      : statements_(statements), before_(statements.armed()) {
    statements_.arm(handler);
  }
  ~ScopedHandler() { statements_.arm(before_); }
  ScopedHandler(const ScopedHandler&) = delete;
  ScopedHandler& operator=(const ScopedHandler&) = delete;

 private:
  Statements& statements_;
  ErrorHandler* before_;
};

// The report of a failure that ends the program: "<error text> in line <n>".
std::string failure_report(const Error& error, int statement);

}  // namespace dos
