/*
 * Builds packed strings, a mode number and label lists from tender-file records and values the
 * caller has already read. Nothing here opens a file or keeps state, so the functions can be
 * called in any order. Several results join their fields without separators, so changing the width
 * of one shifts all that follow it.
 */
#include "salesfront/sale_settings.h"

#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/block/shared_block.h"
#include "store/system_files.h"
#include "store/system_layouts.h"

namespace orv::salesfront {

namespace {

constexpr int16_t kDefaultDrawerSpeed = 9600;
constexpr int16_t kHighestDrawerSpeed = 20000;
constexpr int kLastNumberedCardRecord = 8;

// The speed travels as two raw bytes, not digits, which keeps the part after the port at 11 bytes.
std::string int16_image(int16_t value) {
  dos::Record r(2);
  r.set_i16(1, value);
  return r.bytes();
}

std::string drawer_port_part(int16_t port) {
  // Zero and negative ports also land here; port 6 gives "LPT2:", while 9 falls through to the
  // last return.
  if (port < 5) return "COM" + std::to_string(port) + ":";
  if (port <= 8) return "LPT" + std::to_string(port - 4) + ":";
  if (port == 10) return "@UPCDOpen(CASHDWR,2,0)";
  return "@UPCDOpen(CASHDWR,1,0)";
}

}  // namespace

std::string drawer_setup(const dos::Record& settings) {
  using namespace pscc;
  if (DRAWER_ACTIVE.get(settings) != "Y") return "";
  int16_t speed = DRAWER_BAUD.get(settings);
  if (speed < 1 || speed > kHighestDrawerSpeed) speed = kDefaultDrawerSpeed;
  return drawer_port_part(DRAWER_PORT.get(settings)) + settings.text(DRAWER_CHAR1.pos, 2) +
         settings.text(DRAWER_PULSES.pos, 2) + int16_image(speed) + settings.text(DRAWER_CHAR2.pos, 2) +
         settings.text(DRAWER_CHAR3.pos, 2) + (DRAWER_CASH_ONLY.get(settings) == "N" ? "N" : "Y");
}

std::string pole_setup(const dos::Record& settings) {
  return pscc::POLE_MODEL.get(settings) + std::to_string(pscc::pole_width(settings));
}

int16_t multistore_mode(const dos::Record& settings) {
  if (pscc::POLLING_ACTIVE.get(settings) != "Y") return 1;
  return pscc::HEAD_OFFICE.get(settings) == "Y" ? 3 : 2;
}

std::string bank_accounts(const dos::Record& settings, const std::string& cash_bank_account) {
  const std::string cash = FNPAD(cash_bank_account, 6);
  const std::string canadian = pscc::CDN_BANK_ACCOUNT.get(settings);
  return cash + (canadian == std::string(6, ' ') ? cash : canadian) + pscc::CHANGE_IN_US.get(settings);
}

std::string card_table_entry(int record, const dos::Record& card) {
  // Record 2 gives '1' and record 8 gives '7'; record 1 shares '0' with records from 9 on.
  const char digit = record <= kLastNumberedCardRecord ? static_cast<char>('0' + record - 1) : '0';
  return std::string("0") + digit + card.text(1, pscc::kRecordLength);
}

std::string card_label(const dos::Record& card) { return rtrim_text(card.view(pscc::CARD_NAME.pos, 24)); }

std::vector<std::string> tender_labels(const std::vector<std::string>& labels,
                                       const std::vector<std::string>& card_names) {
  std::vector<std::string> out(1);
  // Element 0 takes a place in out, so the test with <= still admits kMaxTenders labels.
  for (size_t k = 1; k < labels.size() && out.size() <= kMaxTenders; ++k) {
    const std::string& label = labels[k];
    const bool placeholder = label.size() == 3 && label.starts_with("CC") && label[2] >= '1' && label[2] <= '5';
    if (!placeholder) {
      out.push_back(label);
      continue;
    }
    // Card names count from 0, so "CC1" takes element 0. With two cards "CC3" is dropped without a
    // gap, and the next label moves up.
    const size_t card = static_cast<size_t>(label[2] - '1');
    if (card < card_names.size()) out.push_back(card_names[card]);
  }
  return out;
}

std::string numbered_entry(int i, const std::string& description) {
  return FNPAD(std::to_string(i), 2) + FNPAD(description, 12);
}

}  // namespace orv::salesfront
