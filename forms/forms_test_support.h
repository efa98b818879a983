// The forms tests' FARN: its text resource open as file 98 on a test
// machine, and a handler that records each failure it is asked about.
// Header-only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/statement.h"
#include "shared/block/shared_block.h"
#include "shared/entry/field_io.h"
#include "tests/support/program_resource.h"
#include "tests/support/test_machine.h"
#include "utilities/text_resource.h"

namespace orv::forms::test {

struct RecordedError {
  int error;
  int statement;
};

// Answers every failure with what the test's reaction says (retry by default,
// after calling it), recording each.
class RecordingHandler : public dos::ErrorHandler {
 public:
  std::function<dos::Resume(const dos::Error&, int)> react = [](const dos::Error&, int) {
    return dos::Resume::kRetry;
  };
  std::vector<RecordedError> seen;
  dos::Resume on_error(const dos::Error& error, int statement) override {
    seen.push_back({error.number(), statement});
    return react(error, statement);
  }
};

class FarnMachine {
 public:
  FarnMachine() {
    resource = orv::test::program_resource(m.folder, m.files, "FARN", 98, {"MESS", "HEAD", "DET", "P40"});
    messages = resource.messages();
    statements.arm(&handler);
  }

  orv::test::TestMachine m;
  SharedBlock block = default_short_block();
  FieldIo io{m.screen, m.keys, block, {}};
  TextResource resource;
  std::vector<std::string> messages;
  RecordingHandler handler;
  dos::Statements statements;
};

}  // namespace orv::forms::test
