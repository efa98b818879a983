/*
 * Builds both file images in memory in one pass over the transactions, then puts a control record
 * in front of each, since the counts are known only at the end. Two running record numbers, one
 * per file, must stay in step with the bytes appended, because the links between headers, layaways
 * and details are taken from them.
 */
#include "tests/support/posted_store.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

#include "platform/record.h"
#include "store/transaction_layouts.h"

namespace orv::test {

namespace {

constexpr int kLength = 128;

dos::Record blank() {
  dos::Record r(kLength);
  r.set_text(1, kLength, "");
  return r;
}

// Valid for days 0 to 35: day 29 gives 961130, day 30 gives 961201 and day 35 gives 961206.
std::string date_of(int day) {  // day 0 = 961101
  const int month = day < 30 ? 11 : 12;
  const int dd = day < 30 ? day + 1 : day - 29;
  char out[7];
  out[0] = '9';
  out[1] = '6';
  out[2] = static_cast<char>('0' + month / 10);
  out[3] = static_cast<char>('0' + month % 10);
  out[4] = static_cast<char>('0' + dd / 10);
  out[5] = static_cast<char>('0' + dd % 10);
  out[6] = '\0';
  return out;
}

}  // namespace

PostedStore posted_store(int transactions, uint32_t seed) {
  std::mt19937 random(seed);
  // Plain modulo on the generator's output, as the standard library's distributions may differ
  // between implementations. Adding, dropping or reordering a draw changes everything generated
  // after it for the same seed.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  std::string body;
  std::string details;
  // The number of the last record used; 1 is the control record, so the first header is record 2.
  int32_t body_record = 1;
  int16_t detail_record = 1;
  std::vector<int32_t> layaways;  // header records of earlier layaways
  for (int t = 0; t < transactions; ++t) {
    dos::Record h = blank();
    psbdy::RECORD_KIND.set(h, "H");
    psbdy::HDR_DIVISION.set(h, "01");
    // Of ten equally likely values, six give S, one R, two L and one P.
    const int kind = pick(10);
    const char type = kind < 6 ? 'S' : kind < 7 ? 'R' : kind < 9 ? 'L' : 'P';
    psbdy::HDR_TRANS_TYPE.set(h, std::string(1, type));
    psbdy::HDR_INVOICE_NO.set(h, std::to_string(100000 + t).substr(0, 6));
    // Spreads the transactions over the 36 days in rising order: with 72, t = 71 falls on day 35.
    const int day = std::min(35, t * 36 / std::max(transactions, 1));
    psbdy::HDR_DATE.set(h, date_of(day));
    psbdy::HDR_POSTED.set(h, pick(10) < 7 ? "Y" : "N");
    psbdy::HDR_OUTSTANDING.set(h, type == 'L' && pick(2) == 0 ? "Y" : "N");
    psbdy::HDR_CUSTOMER.set(h, "CASH  ");
    // A P drawn before any L exists gets no link.
    if (type == 'P' && !layaways.empty()) psbdy::HDR_LINK.set(h, layaways[static_cast<size_t>(pick(
                                                                   static_cast<int>(layaways.size())))]);
    const int items = 1 + pick(3);
    const int payments = 1 + pick(2);
    psbdy::HDR_ITEM_COUNT.set(h, static_cast<int16_t>(items));
    psbdy::HDR_PAYMENT_COUNT.set(h, static_cast<int16_t>(payments));
    const int32_t header_record = ++body_record;
    if (type == 'L') layaways.push_back(header_record);
    // The bound keeps the detail number within its 16-bit field.
    if (pick(10) == 0 && detail_record < 32000) {
      dos::Record d = blank();
      pshdr::PSHDR_INVOICE_NO.set(d, psbdy::HDR_INVOICE_NO.get(h));
      pshdr::PSHDR_NAME.set(d, "Walk-in buyer " + std::to_string(t));
      pshdr::PSHDR_BODY_REC.set(d, header_record);
      details += d.bytes();
      psbdy::HDR_PSHDR_REC.set(h, ++detail_record);
    }
    // Appended only now, since the header's bytes must already hold its detail record number.
    body += h.bytes();
    for (int i = 0; i < items; ++i) {
      dos::Record item = blank();
      psbdy::RECORD_KIND.set(item, "B");
      psbdy::ITEM_PRODUCT.set(item, "WIDGET");
      psbdy::ITEM_QTY.set(item, 1.0F);
      psbdy::ITEM_PRICE.set(item, 9.99);
      psbdy::ITEM_UNIT_COST.set(item, 4.5);
      body += item.bytes();
    }
    for (int p = 0; p < payments; ++p) {
      dos::Record payment = blank();
      psbdy::PAY_TENDER.set(payment, "1");
      psbdy::PAY_AMOUNT.set(payment, 9.99);
      body += payment.bytes();
    }
    body_record += items + payments;
  }
  dos::Record control = blank();
  // Control record excluded: one transaction with 2 items and 1 payment ends at record 5, so the
  // count is 4.
  psbdy::BODY_RECORD_COUNT.set(control, body_record - 1);
  psbdy::POSTED_LAYAWAY_COUNT.set(control, 0);
  dos::Record details_control = blank();
  pshdr::PSHDR_COUNT.set(details_control, static_cast<int16_t>(detail_record - 1));
  return {control.bytes() + body, details_control.bytes() + details};
}

void write_posted_store(const std::string& folder, const PostedStore& store) {
  std::ofstream(folder + "/PSBDY.RND", std::ios::binary) << store.body;
  std::ofstream(folder + "/PSHDR.RND", std::ios::binary) << store.details;
}

}  // namespace orv::test
