#include "store/transaction_layouts.h"

#include "platform/dos_error.h"
#include "shared/basic/formula.h"

namespace orv {

namespace psbdy {

const RecordLayout& header_layout(const dos::Record& header) {
  return HDR_TRANS_TYPE.get(header)[0] == TRANSACTION_TYPE::EXPENSE ? kExpenseHeader : kHeader;
}

void set_pay_tender(dos::Record& payment, int code) {
  if (code < 0 || code > 9)
    throw dos::Error(dos::kIllegalFunctionCall, "tender code " + std::to_string(code) +
                                                    " does not fit the one-digit field");
  PAY_TENDER.set(payment, std::string(1, static_cast<char>('0' + code)));
}

}  // namespace psbdy

std::string invoice_number_form(std::string_view entry) { return FNRJUST(entry, 6); }

bool is_void(const dos::Record& header) {
  return psbdy::HDR_INVOICE_NO.get(header) == psbdy::kVoidInvoice;
}

bool same_clerk(std::string_view stored_a, std::string_view stored_b, std::string_view key) {
  try {
    return FNUNSCR(stored_a, key).substr(0, 6) == FNUNSCR(stored_b, key).substr(0, 6);
  } catch (const dos::Error&) {
    // One damaged record names no clerk; it must not end the report or the
    // posting that compares it.
    return false;
  }
}

}  // namespace orv
