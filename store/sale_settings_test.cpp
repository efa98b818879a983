/*
 * Tests the record functions with settings and card records built in memory, and
 * read_sale_settings() on a test machine whose tender file is empty or very short. The drawer
 * cases compare the whole command as printed text, with control and high bytes as hex in angle
 * brackets, and the tender label cases cover no cards, two cards and all five.
 */
#include "store/sale_settings.h"

#include <gtest/gtest.h>

#include "platform/file_table.h"
#include "shared/block/shared_block.h"
#include "store/system_layouts.h"
#include "tests/support/golden.h"
#include "tests/support/test_machine.h"

namespace orv::sale_settings {
namespace {

// The drawer record of the settings: port, characters 27, 112 and 0, two
// pulses, the speed as stored.
dos::Record drawer(int16_t port, int16_t speed, const char* cash_only = " ", const char* active = "Y") {
  using namespace pscc;
  dos::Record r = default_settings();
  DRAWER_ACTIVE.set(r, active);
  DRAWER_PORT.set(r, port);
  DRAWER_CHAR1.set(r, 27);
  DRAWER_PULSES.set(r, 2);
  DRAWER_BAUD.set(r, speed);
  DRAWER_CHAR2.set(r, 112);
  DRAWER_CHAR3.set(r, 0);
  DRAWER_CASH_ONLY.set(r, cash_only);
  return r;
}

// The speed bytes come low byte first: 1200 is hex 04B0 and prints as <B0><04>, while 9600 is hex
// 2580 and prints as <80>%, because 25 is the percent sign. Speeds 0, 20001 and -5 all expect the
// 9600 bytes.
TEST(SaleSettings, TheDrawerOpeningCommandByPort) {
  const struct {
    int16_t port, speed;
    const char* cash_only;
    const char* active;
    const char* command;
  } cases[] = {
      {3, 1200, "N", "Y", "COM3:<1B><00><02><00><B0><04>p<00><00><00>N"},
      {6, 0, " ", "Y", "LPT2:<1B><00><02><00><80>%p<00><00><00>Y"},
      {9, 20001, "Y", "Y", "@UPCDOpen(CASHDWR,1,0)<1B><00><02><00><80>%p<00><00><00>Y"},
      {10, 9600, "N", "Y", "@UPCDOpen(CASHDWR,2,0)<1B><00><02><00><80>%p<00><00><00>N"},
      {12, -5, "N", "Y", "@UPCDOpen(CASHDWR,1,0)<1B><00><02><00><80>%p<00><00><00>N"},
      {3, 1200, "N", "N", ""},
      {3, 1200, "N", " ", ""},
  };
  for (const auto& c : cases) {
    const std::string command = drawer_setup(drawer(c.port, c.speed, c.cash_only, c.active));
    EXPECT_EQ(test::printed_text(command), c.command) << "port " << c.port << " active " << c.active;
    if (!command.empty()) {
      // The first drawer character is 27, the escape byte, and no port part contains it, so
      // counting from there measures the 11 bytes behind the port.
      EXPECT_EQ(command.size() - command.find('\x1b'), 11u) << "port " << c.port;
    }
  }
}

TEST(SaleSettings, PoleMultiStoreAndBankAccounts) {
  using namespace pscc;
  const struct {
    const char* width;
    const char* setup;
  } widths[] = {{"25", "320"}, {"  ", "320"}, {"16", "316"}, {"20", "320"}, {"15", "320"}};
  // The setup is the model digit 3 plus the width: 16 and 20 pass, while 15, 25 and blanks become
  // 20.
  for (const auto& w : widths) {
    dos::Record r = default_settings();
    POLE_MODEL.set(r, "3");
    POLE_WIDTH.set(r, w.width);
    EXPECT_EQ(pole_setup(r), w.setup) << "width \"" << w.width << "\"";
  }
  const struct {
    const char* polling;
    const char* head_office;
    int16_t mode;
  } stores[] = {{"N", "Y", 1}, {" ", "N", 1}, {"Y", "Y", 3}, {"Y", "N", 2}, {"Y", " ", 2}};
  for (const auto& s : stores) {
    dos::Record r = default_settings();
    POLLING_ACTIVE.set(r, s.polling);
    HEAD_OFFICE.set(r, s.head_office);
    EXPECT_EQ(multistore_mode(r), s.mode) << s.polling << s.head_office;
  }
  dos::Record r = default_settings();
  CHANGE_IN_US.set(r, "Y");
  // The Canadian account is still blank, so the cash account stands in for it.
  EXPECT_EQ(bank_accounts(r, "101000"), "101000101000Y");
  CDN_BANK_ACCOUNT.set(r, "101500");
  EXPECT_EQ(bank_accounts(r, "101000"), "101000101500Y");
}

TEST(SaleSettings, CardEntriesAndTheTenderLabels) {
  dos::Record card = blank_record(pscc::kCard);
  pscc::CARD_MERCHANT_NO.set(card, "45");
  card.set_text(57, 24, "Store Card Deluxe Plus");
  const struct {
    int record;
    const char* start;
  } records[] = {{2, "0145"}, {5, "0445"}, {8, "0745"}, {9, "0045"}, {12, "0045"}};
  // Each start is 0, the card digit and the 45 of the merchant number: record 5 gives 0, 4, 45.
  for (const auto& r : records) {
    const std::string entry = card_table_entry(r.record, card);
    EXPECT_EQ(entry.substr(0, 4), r.start) << "record " << r.record;
    EXPECT_EQ(entry.size(), 82u) << "record " << r.record;
  }
  EXPECT_EQ(card_label(card), "Store Card Deluxe Plus");

  const std::vector<std::string> labels = {"", "Cash", "Check", "CC1", "CC2", "CC3", "CC4", "CC5",
                                           "Gift Certificate", "Credit Note", "Coupon"};
  EXPECT_EQ(tender_labels(labels, {"VISA", "MasterCard"}),
            (std::vector<std::string>{"", "Cash", "Check", "VISA", "MasterCard", "Gift Certificate", "Credit Note",
                                      "Coupon"}));
  // Ten labels less the five placeholders leave five, plus element 0 makes 6; with five cards all
  // ten stay and the size is 11.
  EXPECT_EQ(tender_labels(labels, {}).size(), 6u);
  EXPECT_EQ(tender_labels(labels, {"A", "B", "C", "D", "E"}).size(), 11u);
  EXPECT_EQ(numbered_entry(1, "Net 30"), "1 Net 30      ");
  EXPECT_EQ(numbered_entry(33, "Net 30 days and more"), "33Net 30 days ");
}

// A store with nothing set up, or a tender file of no known length (its
// settings record read, no tender row): the defaults, the labels without
// cards, and nothing left open.
TEST(SaleSettings, AStoreWithoutSetUpGivesTheDefaults) {
  const std::vector<std::string> labels = {"", "Cash", "Check", "CC1", "CC2", "Coupon"};
  for (const size_t tender_bytes : {size_t{0}, size_t{100}}) {
    test::TestMachine tm;
    tm.folder.write("PSCC.RND", std::string(tender_bytes, 'N'));
    // An empty tender file leaves the default Y of both posting flags, while 100 bytes of N are
    // read as a settings record that turns both off.
    const std::string posting = tender_bytes == 0 ? "Y" : "N";
    SharedBlock block = default_short_block();
    // With the interface on, the receivables files are opened too, so the checks below cover the
    // terms count and the cash customer.
    block.AR_INTERFACE_FLAG = "Y";
    block.PROFIT_CENTER_CODE = "A";
    read_sale_settings(tm.files, block, labels, "Included");
    EXPECT_EQ(block.TENDER_COUNT, 3) << tender_bytes;
    // CC1 and CC2 drop out without cards, so Coupon moves from label 5 to entry 3.
    EXPECT_EQ(block.TENDER_TABLE[3], "Coupon") << tender_bytes;
    EXPECT_EQ(block.FORM_MODE, 1) << tender_bytes;
    EXPECT_EQ(block.REP_COUNT, 0) << tender_bytes;
    EXPECT_EQ(block.TERMS_COUNT, 0) << tender_bytes;
    EXPECT_EQ(block.CASH_CUSTOMER_RECORD, 0) << tender_bytes;
    EXPECT_EQ(block.CITY_TAX_STATUS, "E       ") << tender_bytes;
    EXPECT_EQ(block.SALE_PROFIT_CENTER, "A ") << tender_bytes;
    EXPECT_EQ(block.GL_POST, posting) << tender_bytes;
    EXPECT_EQ(block.POST_LINKED, posting) << tender_bytes;
    EXPECT_EQ(block.BANK_ACCOUNTS, "") << tender_bytes;
    EXPECT_EQ(block.CARD_COUNT, 0) << tender_bytes;
    EXPECT_FALSE(tm.files.is_open(2));
    EXPECT_FALSE(tm.files.is_open(4));
  }
}

}  // namespace
}  // namespace orv::sale_settings
