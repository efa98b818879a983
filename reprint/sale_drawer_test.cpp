#include "reprint/sale_drawer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "shared/block/shared_block.h"
#include "tests/support/host_file.h"
#include "tests/support/raw_bytes.h"
#include "tests/support/test_machine.h"

namespace orv {
namespace {

using test::le16;

// DRAWER_SETUP as the sales front end builds it: the port part, then c1,
// mode, speed, c2, c3 as 2-byte integers and the cash-only flag.
std::string setup(const std::string& port, int c1, int mode, int speed = 9600, int c2 = 0, int c3 = 0) {
  return port + le16(static_cast<int16_t>(c1)) + le16(static_cast<int16_t>(mode)) + le16(static_cast<int16_t>(speed)) +
         le16(static_cast<int16_t>(c2)) + le16(static_cast<int16_t>(c3)) + "Y";
}

// The files of a folder, the platform's own (named from ".") left out.
std::vector<std::string> files_of(const dos::TempFolder& folder) {
  std::vector<std::string> names;
  for (const std::string& path : test::host_folder_files(folder.path())) {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!name.starts_with(".")) names.push_back(name);
  }
  return names;
}

class SaleDrawerTest : public ::testing::Test {
 protected:
  // Runs the routine with the keys typed (a space for each message).
  void open_drawer(const std::string& drawer_setup, std::string_view keys = "") {
    block.DRAWER_SETUP = drawer_setup;
    m.keys.type(keys);
    int16_t parameter = 0;
    SPLURF10(m.machine, io, statements, parameter);
    EXPECT_FALSE(m.files.is_open(kSaleDrawerFile));
  }
  // The clerk answered every message the keys were typed for, and no more
  // came (a second message would find no key).
  bool messages_answered() const { return m.keys.keys_left() == 0; }

  test::TestMachine m;
  SharedBlock block = default_short_block();
  FieldIo io{m.screen, m.keys, block, {}};
  dos::Statements statements;
};

TEST_F(SaleDrawerTest, EachModeSendsItsBytesToThePortNamed) {
  struct Case {
    std::string port;
    int c1, mode, c2, c3;
    std::string device, bytes;
  };
  const Case cases[] = {
      {"LPT1:", 7, 0, 0, 0, "LPT1", "\x07"},
      {"LPT1:", 7, 1, 0, 0, "LPT1", "\x07"},
      {"LPT2:", 27, 2, 112, 0, "LPT2", "\x1B\x70"},
      {"LPT1:", 27, 3, 112, 48, "LPT1", "\x1B\x70\x30"},
      {"LPT1:", 0, 9, 0, 0, "LPT1", std::string("\x1B\x3D\x01\x1B\x70\x00   \r\n", 11)},
      {"LPT1:", 27, 24, 112, 0, "LPT1", "\x1B\x70" + std::string(22, 'Z') + "\r\n"},
      {"COM2:", 7, 5, 0, 0, "COM2", std::string(5, '\x07')},
      {"COM1:", 27, 24, 112, 0, "COM1", "\x1B\x70" + std::string(22, 'Z') + "\r\n"},
      {"COM3:", 0, 9, 0, 0, "COM3", std::string("\x1B\x3D\x01\x1B\x70\x00   \r\n", 11)},
  };
  for (const Case& c : cases) {
    test::TestMachine fresh;
    FieldIo fresh_io{fresh.screen, fresh.keys, block, {}};
    block.DRAWER_SETUP = setup(c.port, c.c1, c.mode, 9600, c.c2, c.c3);
    int16_t parameter = 0;
    dos::Statements own;
    SPLURF10(fresh.machine, fresh_io, own, parameter);
    EXPECT_EQ(fresh.devices.bytes(c.device), c.bytes) << c.port << " mode " << c.mode;

  }
}

TEST_F(SaleDrawerTest, ASerialDrawerOpensAtItsStoredSpeed) {
  open_drawer(setup("COM2:", 7, 5, 2400));
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].name, "COM2");
  EXPECT_EQ(m.devices.opens()[0].options, "2400,N,8,1,BIN");
}

TEST_F(SaleDrawerTest, CountryBTakesThePortFilesOptions) {
  block.COUNTRY_CODE = "B";
  m.folder.write("COM1PORT.BAT", "\"1200,N,8,1\"\r\n");
  open_drawer(setup("COM1:", 7, 1));
  ASSERT_EQ(m.devices.opens().size(), 1u);
  EXPECT_EQ(m.devices.opens()[0].options, "1200,N,8,1,BIN");
  EXPECT_EQ(m.devices.bytes("COM1"), "\x07");
}

// The terminal's drawer driver gets its command and nothing after it.
TEST_F(SaleDrawerTest, TheTerminalDrawerGetsItsCommandAlone) {
  open_drawer(setup("@UPCDOpen(CASHDWR,2,0)", 7, 5));
  EXPECT_EQ(m.devices.bytes("@UPC"), "DOpen(CASHDWR,2,0)");
}

// Whatever goes wrong, the clerk is told once, nothing is sent, no file is
// made, and the sale goes on.
TEST_F(SaleDrawerTest, AFailureIsToldOnceAndOpensNothing) {
  struct Case {
    const char* what;
    std::string drawer_setup;
    std::string country;
    std::string port_file;
  };
  const Case cases[] = {
      {"no drawer", "", "U", ""},
      {"a damaged port", setup("PSBDY", 7, 5), "U", ""},
      {"a path for a port", setup("C:\\X.", 7, 5), "U", ""},
      {"LPT5", setup("LPT5:", 7, 5), "U", ""},
      {"a missing port file", setup("COM1:", 7, 5), "B", ""},
      {"a port file naming a device", setup("COM1:", 7, 5), "B", "LPT1"},
      {"a port file naming a path", setup("COM1:", 7, 5), "B", "\"9600,N,8,1,C:\\DATA\\X\""},
      {"a code past 255", setup("LPT1:", 300, 1), "U", ""},
  };
  for (const Case& c : cases) {
    test::TestMachine fresh;
    FieldIo fresh_io{fresh.screen, fresh.keys, block, {}};
    block.COUNTRY_CODE = c.country;
    block.DRAWER_SETUP = c.drawer_setup;
    if (!c.port_file.empty()) fresh.folder.write("COM1PORT.BAT", c.port_file + "\r\n");
    const auto before = files_of(fresh.folder);
    fresh.keys.type(" ");
    int16_t parameter = 0;
    dos::Statements own;
    SPLURF10(fresh.machine, fresh_io, own, parameter);
    EXPECT_EQ(fresh.keys.keys_left(), 0u) << c.what;  // the message came, once
    EXPECT_EQ(fresh.devices.bytes("LPT1") + fresh.devices.bytes("COM1"), "") << c.what;
    EXPECT_EQ(files_of(fresh.folder), before) << c.what;
    EXPECT_FALSE(fresh.files.is_open(kSaleDrawerFile)) << c.what;
  }
}

// A send that fails ends the repetition; the message is shown once.
TEST_F(SaleDrawerTest, AFailedSendEndsTheRepetition) {
  m.devices.fail_writes("LPT1", dos::kOutOfPaper, 1, 2);
  open_drawer(setup("LPT1:", 7, 5), " ");
  EXPECT_EQ(m.devices.bytes("LPT1"), "\x07\x07");
  EXPECT_TRUE(messages_answered());
}

}  // namespace
}  // namespace orv
