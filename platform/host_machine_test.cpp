#include "platform/host_machine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/temp_folder.h"

namespace dos {
namespace {

// A key of the stored passwords that is not 4 characters is refused at
// start, naming the setting and not showing the key.
TEST(HostMachine, APasswordKeyNotFourCharactersLongIsRefusedAtStart) {
  for (const char* key : {"ABC", "SECRETKEY", ""}) {
    TempFolder dir;
    dir.write("ORVANTIS.CFG", std::string("PASSWORD_KEY = ") + key + "\n");
    try {
      HostMachine host(dir.path());
      ADD_FAILURE() << "started with the key " << key;
    } catch (const Error& e) {
      const std::string what = e.what();
      EXPECT_EQ(e.number(), kIllegalFunctionCall);
      EXPECT_NE(what.find("PASSWORD_KEY"), std::string::npos) << what;
      if (*key) {
        EXPECT_EQ(what.find(key), std::string::npos) << what;
      }
    }
  }
}

}  // namespace
}  // namespace dos
