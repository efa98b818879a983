#include "reports/grax/grax.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "reports/grax/channel_printer.h"
#include "reports/grax/grax_test_store.h"
#include "tests/support/golden.h"
#include "tests/support/host_file.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using namespace psbdy;

// The printer library of the tests: the job goes to LPT1 with the control
// strings of one printer type, and every call is noted.
class TestPrinter : public ChannelPrinter {
 public:
  TestPrinter(dos::FileTable& files, SharedBlock& block) : ChannelPrinter(files, block), block_(block) {}
  void SPSPOOL(int16_t job_start) override {
    calls.push_back(job_start == -1 ? "job start" : "job end");
    ChannelPrinter::SPSPOOL(job_start);
  }
  void SPREADY(int16_t form, int16_t row) override {
    calls.push_back("ready form " + std::to_string(form) + " row " + std::to_string(row));
    ChannelPrinter::SPREADY(form, row);
    block_.PRINTER_TYPE = form == kReceiptsForm ? 6 : 5;
    block_.CONDENSED_ON = form == kReceiptsForm ? "\x1b!\x01" : "\x0f";
    block_.CONDENSED_OFF = form == kReceiptsForm ? std::string("\x1b!\x00", 3) : "\x12";
    block_.CONDEXP_ON = form == kReceiptsForm ? "\x1b!!" : "\x0e";
    block_.CONDEXP_OFF = form == kReceiptsForm ? "\x1b!\x01" : "\x14";
  }
  std::vector<std::string> calls;

 private:
  SharedBlock& block_;
};

class GraxTest : public ::testing::Test {
 protected:
  GraxTest() {
    tm.keys.set_idle_polls(100000);
    for (const char* name : {"ORVANTIS.EXE", "MENU0702.EXE", "MOTZ0702.EXE", "VOSK0702.EXE"})
      tm.folder.write(name, "stand-in");
    tm.folder.write("GRAX0702.EXE", test::read_host_file(ORV_GRAX_PROGRAM));
    test::grax_test_store(store);
    block.ACCOUNTING_DATE = "940215";
    block.COMPANY_NAME = "HARBOUR HARDWARE";
    block.CALLER_NAME = "MENU0702";
    tm.clock.set({1994, 2, 15}, 17 * 3600 + 5 * 60 + 9);
  }

  dos::Ending run(const std::string& keys) {
    store.write(tm.files);
    tm.keys.type(keys);
    grax = std::make_unique<Grax>(tm.machine, block, printer);
    try {
      return dos::run_in_process([this] { grax->run(); });
    } catch (const dos::ScriptExhausted& e) {
      ADD_FAILURE() << e.what() << "\n" << tm.screen_text();
      return {};
    }
  }
  SharedBlock handed(const dos::Ending& ending) { return from_bytes(ending.hand_over.block, BlockForm::kShort); }
  std::string printout() const { return test::escaped_printout(tm.devices.bytes("LPT1")); }

  // Division 01, all cashiers and reps, 14-15 February, then the answers
  // of the totals fields.
  static std::string z_keys(const std::string& rest) { return "01{ENTER}{ENTER}{ENTER}{TAB}021494{TAB}021594" + rest; }

  test::TestMachine tm;
  test::StoreBuilder store;
  SharedBlock block = default_short_block();
  TestPrinter printer{tm.files, block};
  std::unique_ptr<Grax> grax;
};

TEST_F(GraxTest, GrandZWithProductLinesTimeDistributionAndFloat) {
  const dos::Ending ending = run(z_keys("{ENTER}{ENTER}100{ENTER}Y"));
  ASSERT_EQ(ending.kind, dos::Ending::Kind::kHandOver) << ending.failure;
  EXPECT_EQ(ending.hand_over.target, "MENU0702");
  EXPECT_EQ(handed(ending).CALLER_NAME, "GRAX0702");
  EXPECT_EQ(printer.calls, (std::vector<std::string>{"job start", "ready form 2 row 23", "job end"}));
  test::expect_golden("grax_z_report.txt", printout());
}

}  // namespace
}  // namespace orv
