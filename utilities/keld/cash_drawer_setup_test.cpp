#include "utilities/keld/cash_drawer_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "store/system_files.h"
#include "store/system_layouts.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/station.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

using test::le16;

// The drawer set-up from the utilities menu (item 7): the port's letter, the
// entries as typed (each field cleared first), the test's key and the
// answers that follow; F10 at the menu afterwards.
class CashDrawerSetUpTest : public test::KeldTest {
 protected:
  CashDrawerSetUpTest() { test::standard_store(store); }

  // A stored active drawer.
  void store_drawer(int port, int c1, int pulses, int baud = 0, int c2 = 0, int c3 = 0) {
    dos::Record& r = store.settings();
    pscc::DRAWER_ACTIVE.set(r, "Y");
    pscc::DRAWER_PORT.set(r, static_cast<int16_t>(port));
    pscc::DRAWER_CHAR1.set(r, static_cast<int16_t>(c1));
    pscc::DRAWER_PULSES.set(r, static_cast<int16_t>(pulses));
    pscc::DRAWER_BAUD.set(r, static_cast<int16_t>(baud));
    pscc::DRAWER_CHAR2.set(r, static_cast<int16_t>(c2));
    pscc::DRAWER_CHAR3.set(r, static_cast<int16_t>(c3));
    pscc::DRAWER_CASH_ONLY.set(r, "N");
  }
  void set_up(const std::string& keys) { run("7" + keys + "{F10}"); }
  std::string pscc_file() const { return tm.folder.read("PSCC.RND"); }
  dos::Record settings() const { return stored_settings(); }
  static std::string entry(const std::string& value) { return "{TAB}" + value + "{ENTER}"; }
};

// Each port and mode opens its device and sends the bytes of the mode.
TEST_F(CashDrawerSetUpTest, TheTestSendsTheModesBytesToThePort) {
  const struct Case {
    const char* what;
    std::string keys;
    const char* device;
    const char* options;
    std::string bytes;
  } cases[] = {
      {"LPT1 mode 9", "E" + entry("9") + entry("0"), "LPT1", "",
       std::string("\x1B\x3D\x01\x1B\x70\x00\x20\x20\x20\x0D\x0A", 11)},
      {"LPT1 mode 24", "E" + entry("24") + entry("27") + entry("112"), "LPT1", "",
       std::string("\x1B\x70\x00", 3) + std::string(21, ' ') + "\r\n"},
      {"COM1 mode 5", "A" + entry("5") + entry("7") + entry("9600"), "COM1", "9600,N,8,1,BIN",
       std::string(5, '\x07')},
      {"LPT2 mode 3", "F" + entry("3") + entry("27") + entry("112") + entry("48"), "LPT2", "", "\x1B\x70\x30"},
      {"Willow 1", "I", "@UPC", "", "DOpen(CASHDWR,1,0)"},
      {"Willow 2", "J", "@UPC", "", "DOpen(CASHDWR,2,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.run("7" + c.keys + "{ENTER}Y{F10}");
    ASSERT_EQ(h.tm.devices.opens().size(), 1u);
    EXPECT_EQ(h.tm.devices.opens()[0].name, c.device);
    EXPECT_EQ(h.tm.devices.opens()[0].options, c.options);
    EXPECT_EQ(h.tm.devices.bytes(c.device), c.bytes);
    const dos::Record r = h.stored_settings();
    EXPECT_EQ(pscc::DRAWER_ACTIVE.get(r), "Y");
    EXPECT_EQ(pscc::DRAWER_CASH_ONLY.get(r), "Y");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// The stored drawer is offered: its port lit, its mode and codes in the
// fields, and what is typed is saved in the drawer's bytes alone.
TEST_F(CashDrawerSetUpTest, SavesTheDrawersBytesOnly) {
  store_drawer(6, 27, 3, 0, 112, 48);
  pscc::POLE_WIDTH.set(store.settings(), "18");
  pscc::STORE_DIVISION.set(store.settings(), "02");
  store.write(tm.files);
  const std::string before = pscc_file();
  // Enter keeps every stored value; the test is skipped by the space bar.
  tm.keys.type("7{ENTER}{ENTER}{ENTER}{ENTER}{ENTER} Y{F10}");
  Keld keld(tm.machine, block);
  dos::run_in_process([&] { keld.run(); });
  const std::string after = pscc_file();
  EXPECT_TRUE(tm.devices.opens().empty());
  dos::Record r = settings();
  EXPECT_EQ(pscc::DRAWER_PORT.get(r), 6);
  EXPECT_EQ(pscc::DRAWER_PULSES.get(r), 3);
  EXPECT_EQ(pscc::DRAWER_CHAR2.get(r), 112);
  EXPECT_EQ(pscc::DRAWER_CHAR3.get(r), 48);
  EXPECT_EQ(pscc::DRAWER_CASH_ONLY.get(r), "Y");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    if (i + 1 == 27) continue;
    EXPECT_EQ(after[i], before[i]) << "byte " << i + 1;
  }
}

// A drawer that stops answering is told once, with the pulses and the code,
// and saved inactive.
TEST_F(CashDrawerSetUpTest, AFailedSendIsToldOnceAndTheDrawerSavedInactive) {
  tm.devices.fail_writes("LPT1", dos::kDeviceFault, 5, 1);
  set_up("E" + entry("5") + entry("7") + "{ENTER}" + " " + " ");
  EXPECT_EQ(tm.devices.bytes("LPT1"), "\x07");
  EXPECT_TRUE(showed("Cash drawer not responding to 5 beeps of ASCII character 7."));
  EXPECT_TRUE(showed("Cash drawer is inactive."));
  EXPECT_EQ(tm.keys.keys_left(), 0u);  // two messages, one space each
  EXPECT_EQ(pscc::DRAWER_ACTIVE.get(settings()), "N");
  EXPECT_EQ(pscc::DRAWER_PORT.get(settings()), 5);
}

// The failure texts name the device or the codes of the failing send.
TEST_F(CashDrawerSetUpTest, FailureTextsNameWhatFailed) {
  const struct Case {
    const char* what;
    std::string keys;
    const char* device;
    bool at_open;
    const char* text;
  } cases[] = {
      {"COM1 not there", "A" + entry("1") + entry("7") + entry("9600"), "COM1", true,
       "Cash drawer not responding to COM1:."},
      {"LPT2 not there", "F" + entry("1") + entry("7"), "LPT2", true, "Cash drawer not responding to LPT2:."},
      {"two codes", "E" + entry("2") + entry("27") + entry("112"), "LPT1", false,
       "Cash drawer not responding to ASCII character 27 + 112."},
      {"three codes", "E" + entry("3") + entry("27") + entry("112") + entry("48"), "LPT1", false,
       "Cash drawer not responding to ASCII character 27 + 112 + 48."},
      {"a code past 255", "E" + entry("1") + entry("300"), "", false,
       "Cash drawer not responding to ASCII character 300."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    if (*c.device != '\0') {
      if (c.at_open)
        h.tm.devices.fail_opens(c.device, dos::kDeviceUnavailable);
      else
        h.tm.devices.fail_writes(c.device, dos::kDeviceFault);
    }
    h.run("7" + c.keys + "{ENTER}  {F10}");
    EXPECT_TRUE(h.showed(c.text)) << testing::PrintToString(h.bottom_rows);
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
    EXPECT_EQ(h.tm.devices.bytes("LPT1") + h.tm.devices.bytes("LPT2") + h.tm.devices.bytes("COM1"), "");
  }
}

// Country "B": the options come from COM2PORT.BAT with ",BIN", no baud is
// asked and 0 is stored; a missing port file is the port not answering.
TEST_F(CashDrawerSetUpTest, CountryBTakesThePortFile) {
  block.COUNTRY_CODE = "B";
  tm.folder.write("COM2PORT.BAT", "\"2400,N,8,1\"\r\n");
  set_up("B" + entry("1") + entry("7") + "{ENTER}Y");
  ASSERT_EQ(tm.devices.opens().size(), 1u);
  EXPECT_EQ(tm.devices.opens()[0].options, "2400,N,8,1,BIN");
  EXPECT_EQ(pscc::DRAWER_BAUD.get(settings()), 0);

  test::KeldHarness h;
  test::standard_store(h.store);
  h.block.COUNTRY_CODE = "B";
  h.run("7C" + entry("1") + entry("7") + "{ENTER}  {F10}");
  EXPECT_TRUE(h.showed("Cash drawer not responding to COM3:."));
  EXPECT_TRUE(h.tm.devices.opens().empty());
}

// The list holds all eleven ports, lettered; None saves the drawer inactive
// on port 11 without a test.
TEST_F(CashDrawerSetUpTest, NoneOfTheElevenPortsSavesTheDrawerInactive) {
  store_drawer(1, 7, 5, 9600);
  std::string list;
  tm.keys.on_read([&] {
    if (list.empty() && tm.screen_text().find("Cash Drawer Port") != std::string::npos) list = tm.screen_text();
    note_bottom_rows();
  });
  set_up("K ");
  for (const char* item : {"A. COM1:", "D. COM4:", "E. LPT1:", "H. LPT4:", "I. Willow 1", "J. Willow 2", "K. None"})
    EXPECT_NE(list.find(item), std::string::npos) << item << "\n" << list;
  EXPECT_TRUE(showed("Cash drawer is inactive."));
  EXPECT_TRUE(tm.devices.opens().empty());
  EXPECT_EQ(pscc::DRAWER_ACTIVE.get(settings()), "N");
  EXPECT_EQ(pscc::DRAWER_PORT.get(settings()), 11);
}

// Esc at the list, F10 or Esc in any entry: PSCC stays as it was, byte for
// byte.
TEST_F(CashDrawerSetUpTest, LeavingUnansweredChangesNothing) {
  for (const char* keys : {"{ESC}", "A{F10}", "A{ENTER}{ESC}", "E{TAB}3{ENTER}{ENTER}{F10}",
                                  "A{ENTER}{ENTER}{F10}"}) {
    SCOPED_TRACE(keys);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.store.write(h.tm.files);
    const std::string before = h.tm.folder.read("PSCC.RND");
    h.run_on_written_store(std::string("7") + keys + "{F10}");
    EXPECT_EQ(h.tm.folder.read("PSCC.RND"), before);
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// The rate is kept in two bytes: one above 20000 is asked again.
TEST_F(CashDrawerSetUpTest, ABaudRateOutOfRangeIsAskedAgain) {
  set_up("A" + entry("1") + entry("7") + entry("38400") + entry("0") + entry("19200") + "{ENTER}Y");
  EXPECT_EQ(pscc::DRAWER_BAUD.get(settings()), 19200);
  ASSERT_EQ(tm.devices.opens().size(), 1u);
  EXPECT_EQ(tm.devices.opens()[0].options, "19200,N,8,1,BIN");
}

// While the drawer screen waits for the user, another station reads PSCC
// (as a sale's start does) without waiting.
TEST_F(CashDrawerSetUpTest, AnotherStationReadsTheSettingsWhileTheScreenWaits) {
  bool read_meanwhile = false;
  tm.keys.on_read([&] {
    if (read_meanwhile || tm.screen_text().find("Cash Drawer Port") == std::string::npos) return;
    auto other = tm.second_station();
    other->files().open(1, "PSCC.RND", dos::FileMode::kRandom, 80);
    dos::Record r;
    other->files().get(1, 1, r);
    other->files().close(1);
    read_meanwhile = true;
  });
  set_up("{ESC}");
  EXPECT_TRUE(read_meanwhile);
}

}  // namespace
}  // namespace orv
