// The forms tests' FARN: its text resource built from resources/FARN.res.txt
// behind a minimal DOS header, open as file 98 on a test machine, and a
// handler that records each failure it is asked about. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/statement.h"
#include "shared/field_io.h"
#include "shared/shared_block.h"
#include "tests/support/test_machine.h"
#include "tools/resource/text_resource_builder.h"
#include "utilities/text_resource.h"

namespace orv::forms::test {

inline std::string farn_resource_source() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/resources/FARN.res.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A load image of one 512-byte page ("MZ", last-page count 0, 1 page).
inline std::string dos_image() {
  std::string image(512, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[4] = 1;
  return image;
}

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
    m.folder.write("FARN0702.EXE",
                   dos_image() + resource::build_text_resource(farn_resource_source(),
                                                               {"MESS", "HEAD", "DET", "P40"}, "FARN"));
    m.files.open(98, "FARN0702.EXE", dos::FileMode::kBinary);
    resource = TextResource::scan(m.files, 98, {"MESS", "HEAD", "DET", "P40"});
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
