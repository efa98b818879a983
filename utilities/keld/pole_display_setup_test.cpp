#include "utilities/keld/pole_display_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_error.h"
#include "store/system_layouts.h"
#include "utilities/keld/keld_test_support.h"

namespace orv {
namespace {

// The pole display set-up from the utilities menu (item 8), F10 at the menu
// afterwards.
class PoleDisplaySetUpTest : public test::KeldTest {
 protected:
  PoleDisplaySetUpTest() { test::standard_store(store); }
  void set_up(const std::string& keys) { run("8" + keys + "{F10}"); }
  dos::Record settings() const { return stored_settings(); }
  // Model, port and width as stored.
  std::string stored() const {
    const dos::Record r = settings();
    return pscc::POLE_MODEL.get(r) + "|" + pscc::POLE_PORT.get(r) + "|" + pscc::POLE_WIDTH.get(r);
  }
};

TEST_F(PoleDisplaySetUpTest, EachModelSendsItsTestTextToThePort) {
  const struct Case {
    const char* what;
    const char* keys;  // model, port, width
    const char* device;
    const char* options;
    std::string bytes;
    const char* stored;
  } cases[] = {
      {"model 2 at 16", "22{TAB}16{ENTER}", "COM2", "9600,N,8,2,RS,DS,CD",
       "!#11234567890123456\r\n!#21234567890123456\r\n", "2| 2|16"},
      {"model 4 on COM1", "41{ENTER}", "COM1", "4800,N,8,2,RS,DS,CD",
       "\x11\n\r\n1234567890123456789012345678901234567890\r\n", "4| 1|20"},
      {"model 1 on LPT1", "15{TAB}18{ENTER}", "LPT1", "", "\x0E" "123456789012345678\r\n\x0F" "123456789012345678\r\n",
       "1| 5|18"},
      {"model 3, width out of range", "38{TAB}12{ENTER}", "LPT4", "",
       "\x1B=\x02\r\n12345678901234567890\r\n12345678901234567890\r\n", "3| 8|20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::KeldHarness h;
    test::standard_store(h.store);
    h.run(std::string("8") + c.keys + "{ENTER}Y{F10}");
    ASSERT_EQ(h.tm.devices.opens().size(), 1u);
    EXPECT_EQ(h.tm.devices.opens()[0].name, c.device);
    EXPECT_EQ(h.tm.devices.opens()[0].options, c.options);
    EXPECT_EQ(h.tm.devices.bytes(c.device), c.bytes);
    const dos::Record r = h.stored_settings();
    EXPECT_EQ(pscc::POLE_MODEL.get(r) + "|" + pscc::POLE_PORT.get(r) + "|" + pscc::POLE_WIDTH.get(r), c.stored);
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// A display that cannot be opened is told with its whole device text, gets
// nothing, and no display is stored.
TEST_F(PoleDisplaySetUpTest, AFailedOpenSendsNothingAndStoresNoDisplay) {
  tm.devices.fail_opens("COM2", dos::kDeviceUnavailable);
  set_up("22{TAB}16{ENTER}{ENTER}  ");
  EXPECT_TRUE(showed("Pole display not responding to COM2:9600,N,8,2,RS,DS,CD."));
  EXPECT_TRUE(showed("Pole display is inactive."));
  EXPECT_EQ(tm.devices.bytes("COM2"), "");
  EXPECT_EQ(stored(), "0| 0|16");
  EXPECT_EQ(tm.keys.keys_left(), 0u);
}

// A display that fails once it is open is no device answer: the frame asks
// whether to wait, and Y sends again.
TEST_F(PoleDisplaySetUpTest, AFailedSendAsksWhetherToWait) {
  tm.devices.fail_writes("COM1", dos::kDeviceTimeout);
  set_up("21{TAB}16{ENTER}{ENTER}YY");
  EXPECT_TRUE(showed("Device timeout in line 34410. Do you wish to wait?"));
  EXPECT_EQ(tm.devices.bytes("COM1"), "!#11234567890123456\r\n!#21234567890123456\r\n");
  EXPECT_EQ(stored(), "2| 1|16");
}

// Country "B": the port file gives the options; without it the display is
// told as "COM" + n.
TEST_F(PoleDisplaySetUpTest, CountryBTakesThePortFile) {
  block.COUNTRY_CODE = "B";
  tm.folder.write("COM1PORT.BAT", "\"9600,N,8,1\"\r\n");
  set_up("21{ENTER}{ENTER}Y");
  ASSERT_EQ(tm.devices.opens().size(), 1u);
  EXPECT_EQ(tm.devices.opens()[0].options, "9600,N,8,1,RS,DS,CD");

  test::KeldHarness h;
  test::standard_store(h.store);
  h.block.COUNTRY_CODE = "B";
  h.run("823{ENTER}{ENTER}  {F10}");
  EXPECT_TRUE(h.showed("Pole display not responding to COM3."));
  EXPECT_TRUE(h.tm.devices.opens().empty());
}

// No display is stored after "N" to the question, "None" or Esc in either
// list; the stored width stays.
TEST_F(PoleDisplaySetUpTest, NoDisplayIsStoredUnlessItShowedTheNumbers) {
  for (const char* keys : {"22{ENTER}{ENTER}N ", "5 ", "{ESC} ", "29 ", "2{ESC} "}) {
    SCOPED_TRACE(keys);
    test::KeldHarness h;
    test::standard_store(h.store);
    pscc::POLE_MODEL.set(h.store.settings(), "2");
    pscc::POLE_PORT.set(h.store.settings(), " 2");
    pscc::POLE_WIDTH.set(h.store.settings(), "18");
    h.run(std::string("8") + keys + "{F10}");
    EXPECT_TRUE(h.showed("Pole display is inactive."));
    const dos::Record r = h.stored_settings();
    EXPECT_EQ(pscc::POLE_MODEL.get(r) + "|" + pscc::POLE_PORT.get(r) + "|" + pscc::POLE_WIDTH.get(r), "0| 0|18");
    EXPECT_EQ(h.tm.keys.keys_left(), 0u);
  }
}

// A stored width outside 16-20 (a new file's " 0") is offered as 20, and
// the drawer's bytes beside the display's are kept.
TEST_F(PoleDisplaySetUpTest, AStoredWidthOfNoneIsOfferedAsTwenty) {
  pscc::DRAWER_CHAR3.set(store.settings(), 48);
  set_up("21{ENTER} Y");
  EXPECT_EQ(stored(), "2| 1|20");
  EXPECT_EQ(pscc::DRAWER_CHAR3.get(settings()), 48);
  EXPECT_TRUE(tm.devices.opens().empty());
}

}  // namespace
}  // namespace orv
