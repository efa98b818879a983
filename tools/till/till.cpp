/*
 * Reads whole transactions out of one pair of files as raw record strings, restamps copies of
 * them, and appends each copy to another pair. model_sales expects both files already open under
 * kBodyFile and kDetailsFile, while append_sale opens and closes those same two numbers itself, so
 * the model files must be closed before the first append. A Sale carries no record numbers that
 * hold in the target files; both links between header and details are set during the append.
 */
#include "tools/till/till.h"

#include "platform/dos_error.h"
#include "platform/file_table.h"
#include "store/transaction_layouts.h"
#include "store/transaction_walk.h"

namespace orv::till {

namespace {

constexpr int kLength = kTransactionRecordLength;

std::string record_bytes(dos::FileTable& files, int file_no, int32_t record) {
  dos::Record r(kLength);
  files.get(file_no, record, r);
  return r.bytes();
}

bool refused_by_another_station(const dos::Error& e) {
  return e.number() == dos::kPermissionDenied || e.number() == dos::kPathFileAccessError;
}

// One try of the append, both files opened and locked afresh.
int32_t append_once(dos::FileTable& files, std::string_view body_name, std::string_view details_name,
                    const Sale& sale) {
  files.open(kBodyFile, body_name, dos::FileMode::kRandom, kLength);
  files.lock(kBodyFile);
  files.open(kDetailsFile, details_name, dos::FileMode::kRandom, kLength);
  files.lock(kDetailsFile);
  // Read only once the lock is held, so that no other till can pick the same place. Record 1 is
  // the control record, so with 4 counted records the last is 5 and the header goes to 6.
  const int32_t header_record = read_body_control(files, kBodyFile).body_record_count + 2;

  dos::Record header(kLength);
  // The body must hold at least its header; front() of an empty vector is undefined.
  header.assign(sale.body.front());
  psbdy::HDR_PSHDR_REC.set(header, 0);
  if (!sale.details.empty()) {
    // The details first, counted, so that a header never names a detail
    // record that the next sale may write over.
    const int16_t detail_record = static_cast<int16_t>(read_pshdr_count(files, kDetailsFile) + 2);
    dos::Record details(kLength);
    details.assign(sale.details);
    pshdr::PSHDR_BODY_REC.set(details, header_record);
    files.put(kDetailsFile, detail_record, details);
    dos::Record control(kLength);
    // The control record is read back before its count is set, so its other bytes survive.
    files.get(kDetailsFile, 1, control);
    pshdr::PSHDR_COUNT.set(control, static_cast<int16_t>(detail_record - 1));
    files.put(kDetailsFile, 1, control);
    psbdy::HDR_PSHDR_REC.set(header, detail_record);
  }
  files.put(kBodyFile, header_record, header);
  dos::Record r(kLength);
  for (size_t k = 1; k < sale.body.size(); ++k) {
    r.assign(sale.body[k]);
    files.put(kBodyFile, header_record + static_cast<int32_t>(k), r);
  }
  // The count last: only now is the sale in the file.
  dos::Record control(kLength);
  files.get(kBodyFile, 1, control);
  // The count leaves out the control record: a header at 6 with four body records ends at record
  // 9, giving 6 - 1 + 4 - 1 = 8.
  psbdy::BODY_RECORD_COUNT.set(control, header_record - 1 + static_cast<int32_t>(sale.body.size()) - 1);
  files.put(kBodyFile, 1, control);
  files.unlock(kDetailsFile);
  files.unlock(kBodyFile);
  files.close(kDetailsFile);
  files.close(kBodyFile);
  return header_record;
}

}  // namespace

std::vector<Sale> model_sales(dos::FileTable& files) {
  std::vector<Sale> sales;
  const int16_t detail_count = read_pshdr_count(files, kDetailsFile);
  TransactionWalk walk(files, kBodyFile);
  TransactionExtent place;
  dos::Record header(kLength);
  while (walk.next(place, header)) {
    if (is_void(header)) continue;
    const int16_t items = psbdy::HDR_ITEM_COUNT.get(header);
    const int16_t payments = psbdy::HDR_PAYMENT_COUNT.get(header);
    if (place.item_count != items || place.payment_count != payments) continue;  // not whole
    Sale sale;
    // The range starts at the header itself, which puts it at the front of body, where new_sale
    // and append_once look for it.
    for (int32_t r = place.header_record; r < place.next_record(); ++r)
      sale.body.push_back(record_bytes(files, kBodyFile, r));
    dos::Record details(kLength);
    if (read_cash_customer(files, kDetailsFile, detail_count, {}, header, place.header_record, details))
      sale.details = details.bytes();
    sales.push_back(std::move(sale));
  }
  return sales;
}

Sale new_sale(const Sale& model, std::string_view invoice) {
  Sale sale = model;
  dos::Record header(kLength);
  header.assign(sale.body.front());
  psbdy::HDR_INVOICE_NO.set(header, invoice);
  psbdy::HDR_POSTED.set(header, "N");
  psbdy::HDR_LINK.set(header, 0);
  psbdy::HDR_PSHDR_REC.set(header, 0);
  sale.body.front() = header.bytes();
  if (!sale.details.empty()) {
    dos::Record details(kLength);
    details.assign(sale.details);
    pshdr::PSHDR_INVOICE_NO.set(details, invoice);
    sale.details = details.bytes();
  }
  return sale;
}

Appended append_sale(dos::FileTable& files, std::string_view body_name, std::string_view details_name,
                     const Sale& sale, void (*pause)(), int max_tries) {
  Appended appended;
  for (int attempt = 1;; ++attempt) {
    try {
      appended.header_record = append_once(files, body_name, details_name, sale);
      return appended;
    } catch (const dos::Error& e) {
      // Both numbers are freed whichever step failed, so the next try can open them again.
      files.close(kDetailsFile);
      files.close(kBodyFile);
      // With max_tries 3, two refusals are each followed by a pause and the third is rethrown;
      // other errors leave at once. Even a max_tries of 0 makes one try.
      if (!refused_by_another_station(e) || attempt >= max_tries) throw;
      ++appended.waits;
      pause();
    }
  }
}

}  // namespace orv::till
