#include "utilities/keld/posting_options.h"

#include <gtest/gtest.h>

#include <string>

#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tools/dump/dump.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

// The posting options from the utilities menu (item 9), F10 at the menu
// afterwards. The store has divisions 01 and 02; the polling program is
// installed unless a test takes it away.
class PostingOptionsTest : public test::KeldTest {
 protected:
  PostingOptionsTest() {
    test::standard_store(store);
    block.DIVISION_COUNT = 2;
    block.DIVISION_TABLE[1] = "02SOUTH STORE";
    block.DIVISION_TABLE[2] = "01MAIN STORE";
    tm.folder.write("CIWU0701.EXE", "polling program");
  }
  void set_up(const std::string& keys) { run("9" + keys + "{F10}"); }
  // Bytes 1-4 and 21-22 of the settings record.
  std::string stored() const {
    const dos::Record r = stored_settings();
    return r.text(1, 4) + "|" + pscc::STORE_DIVISION.get(r);
  }
};

// A remote store: its division and answers in POLLING.02, the screen as the
// user leaves it.
TEST_F(PostingOptionsTest, ARemoteStoreWritesItsTransfersForItsDivision) {
  std::string screen;
  tm.keys.on_read([&] {
    if (screen.empty() && tm.row_text(25).find("Are the above correct") != std::string::npos)
      screen = tm.screen_text();
  });
  set_up("Y302{ENTER}YN2Y");
  EXPECT_EQ(stored(), "YYYN|02");
  EXPECT_EQ(tm.folder.read("POLLING.02"), "YNSN    ");
  const std::string dumped = dump::dump_file("POLLING.02", tm.folder.read("POLLING.02"));
  EXPECT_NE(dumped.find("POLLING transfer record\nTRANSFER_INVENTORY = \"Y\"\nTRANSFER_AR = \"N\"\n"
                        "TRANSFER_GL = \"S\"\nTRANSFER_PO = \"N\"\n"),
            std::string::npos)
      << dumped;
  test::expect_golden("keld_posting_options.txt", screen);
}

// Each way through the screen, with what it stores and the polling file it
// writes (none for a head office).
TEST_F(PostingOptionsTest, EachModeStoresItsSettings) {
  const struct Case {
    const char* what;
    const char* keys;
    bool installed;
    const char* stored;
    const char* polling_file;
    const char* transfers;
  } cases[] = {
      {"no polling program", "NY", false, "NYNN|  ", "POLLING", "NNNN    "},
      {"no polling", "Y1Y", true, "YYNN|  ", "POLLING", "NNNN    "},
      {"Esc at the modes", "Y{ESC}Y", true, "YYNN|  ", "POLLING", "NNNN    "},
      {"head office 01", "Y201{ENTER}Y", true, "YYYY|01", "", ""},
      {"a typed code that names no file is asked again", "Y3A/{F10}{TAB}01{ENTER}NY{ESC}Y", true, "YYYN|01",
       "POLLING.01", "NYNN    "},
      {"F10 keeps a code not listed", "Y3{TAB}07{F10}NN3Y", true, "YYYN|07", "POLLING.07", "NNAN    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.block.DIVISION_COUNT = 2;
    h.block.DIVISION_TABLE[1] = "01MAIN STORE";
    h.block.DIVISION_TABLE[2] = "02SOUTH STORE";
    if (c.installed) h.tm.folder.write("CIWU0701.EXE", "polling program");
    h.run(std::string("9") + c.keys + "{F10}");
    const dos::Record r = h.stored_settings();
    EXPECT_EQ(r.text(1, 4) + "|" + pscc::STORE_DIVISION.get(r), c.stored);
    if (*c.polling_file != '\0') {
      EXPECT_EQ(h.tm.folder.read(c.polling_file), c.transfers);
    }
    EXPECT_TRUE(h.tm.files.find("POLLING*.*").empty() == (*c.polling_file == '\0'));
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// "N" at "Are the above correct" changes no file.
TEST_F(PostingOptionsTest, NotCorrectChangesNothing) {
  store.write(tm.files);
  const std::string before = tm.folder.read("PSCC.RND");
  run_on_written_store("9N302{ENTER}YN2N{F10}");
  EXPECT_EQ(tm.folder.read("PSCC.RND"), before);
  EXPECT_EQ(tm.files.find("POLLING*.*"), "");
  EXPECT_EQ(tm.keys.keys_left(), 0u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The drawer, the pole display, the posting options and the card package
// saved one after the other, in either order: each byte of the settings
// record is its own job's, and the bytes no job owns stay as they were.
TEST(SettingsJobs, EachJobKeepsItsOwnBytesInAnyOrder) {
  const std::string drawer = "7E{TAB}24{ENTER}{TAB}27{ENTER}{TAB}112{ENTER} N";
  const std::string pole = "821{TAB}16{ENTER} Y";
  const std::string posting = "9N201{ENTER}Y";
  const std::string package = "31";
  dos::Record expected = pscc::default_settings();
  pscc::DRAWER_ACTIVE.set(expected, "Y");
  pscc::DRAWER_PORT.set(expected, 5);
  pscc::DRAWER_CHAR1.set(expected, 27);
  pscc::DRAWER_PULSES.set(expected, 24);
  pscc::DRAWER_CHAR2.set(expected, 112);
  pscc::DRAWER_CASH_ONLY.set(expected, "N");
  pscc::POLE_MODEL.set(expected, "2");
  pscc::POLE_PORT.set(expected, " 1");
  pscc::POLE_WIDTH.set(expected, "16");
  pscc::GL_REALTIME.set(expected, "N");
  pscc::POLLING_ACTIVE.set(expected, "Y");
  pscc::HEAD_OFFICE.set(expected, "Y");
  pscc::STORE_DIVISION.set(expected, "01");
  pscc::AUTO_CARD_AUTH.set(expected, "Y");
  expected.set_text(40, 6, "KEPT36");
  for (const std::string& keys : {drawer + pole + posting + package, package + posting + pole + drawer}) {
    SCOPED_TRACE(keys);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.settings().set_text(40, 6, "KEPT36");
    h.block.DIVISION_COUNT = 1;
    h.block.DIVISION_TABLE[1] = "01MAIN STORE";
    h.tm.folder.write("CIWU0701.EXE", "polling program");
    h.tm.folder.write("NEBU.EXE", "package");
    h.run(keys + "{F10}");
    EXPECT_EQ(test::printed_text(h.stored_settings().bytes()), test::printed_text(expected.bytes()));
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

}  // namespace
}  // namespace orv
