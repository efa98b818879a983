// The totals of one transaction as posting books them: the item copies with
// the unit factor and tax code the posting loop found for each line (kept in
// the copy's bytes 81-89), the header's discount, restocking and tax
// statuses, and from them the net sales, the discount rate the lines are
// reduced by, the city and state taxes and the positive stock lines' net
// that a package sale is spread over. Posting decides the statuses on their
// whole text, and taxes each line by the one line tax rule of the system.
// Called by the posting loop once per transaction, after its first item pass.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"
#include "shared/basic/line_taxes.h"
#include "shared/index/record_layout.h"

namespace orv {

// The two fields posting adds to its copy of an item record, in bytes the
// sales program leaves unused: the unit factor of the product and its tax
// code.
inline constexpr DoubleField COPY_UNIT_FACTOR{"COPY_UNIT_FACTOR", 81};
inline constexpr TextField COPY_TAX_CODE{"COPY_TAX_CODE", 89, 1};

// The header's part of the totals, as the posting loop reads the header.
struct TotalsHeader {
  double discount = 0;          // HDR_DISCOUNT
  bool discount_is_pct = false; // HDR_DISCOUNT_IS_PCT "Y"
  double restock = 0;           // HDR_RESTOCK
  bool restock_is_pct = false;  // HDR_RESTOCK_IS_PCT "Y"
  double city_rate = 0;
  CityTaxStatus city = CityTaxStatus::kNone;
  double state_rate = 0;
  bool state_extra = false;     // the state status is "E"
  bool tax_on_tax = false;      // SALE_CENTER_FLAG "Y" for the sale's division and profit centre
  bool restock_firm = false;    // the client firm whose "R" lines are free of state tax under 4.00
};

// The city status as posting decides it: the text without trailing blanks
// "E" is extra, "I" or "Incl" included, anything else no city tax.
CityTaxStatus posting_city_status(std::string_view status_text);
// The state status: extra only when the text without trailing blanks is "E".
bool posting_state_extra(std::string_view status_text);

struct PostingTotals {
  double POST_LINE_TOTAL = 0;     // net sales
  double POST_DISCOUNT_RATE = 0;  // (discount + restocking) / gross, 0 when the gross is 0
  double POST_CITY_TAX = 0;       // extra and included together
  double POST_STATE_TAX = 0;
  double POST_TAX_TOTAL = 0;
  double POST_POSITIVE_NET = 0;   // absolute nets of the positive stock lines
  double discount = 0;
  double restocking = 0;
  double gross_line_total = 0;    // recomputed from the copies
};

// COMPUTE_TOTALS over the item copies; pass1_gross is the gross line total
// of the first item pass, on which the discount and restocking are taken.
PostingTotals COMPUTE_TOTALS(std::span<const dos::Record> copies, const TotalsHeader& header,
                             double pass1_gross);

// The line's gross amount: qty x price x (1 - discount % / 100) x multiplier
// / factor, rounded to 2 decimals.
double gross_line_amount(const dos::Record& item, double factor);

}  // namespace orv
