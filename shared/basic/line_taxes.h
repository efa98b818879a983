// The sales taxes of one item line, the one rule by which the printed
// receipt, the sales reports and posting tax a transaction: the city tax
// charged on top of the line or contained in it, and the line's part of the
// state-taxable base (and of the base of the product lines that one client
// firm keeps free of state tax under 4.00). Each caller decides the statuses
// from its own fields (the printer by their first character, posting by the
// whole text) and passes them in.
#pragma once

#include "shared/basic/formula.h"

namespace orv {

enum class CityTaxStatus { kNone, kExtra, kIncluded };

struct LineTaxInput {
  double amount = 0;            // the line's net amount, rounded to 2 decimals
  bool city_taxable = false;    // the product's tax code is "E" or "I"
  CityTaxStatus city = CityTaxStatus::kNone;
  double city_rate = 0;         // percent
  bool state_taxable = false;   // ITEM_STATE_TAX_FLAG "E"
  bool tax_on_tax = false;      // SALE_CENTER_FLAG "Y": extra city tax is state-taxed too
  bool r_line = false;          // a line of the firm's "R" product lines
};

struct LineTaxes {
  double city_tax = 0;      // extra city tax, rounded to 4 decimals (summed, then rounded to 2)
  double included_tax = 0;  // city tax contained in the amount, rounded to 2 decimals
  double state_base = 0;    // the line's state-taxable amount
  double r_base = 0;        // the same, for a firm's "R" line; 0 otherwise
};

// City tax: extra = rate x amount / 100 (4 decimals); included = rate /
// (rate + 100) x amount (2 decimals). State base of a state-taxable line: the
// amount, plus the extra city tax when tax_on_tax; less the included city
// tax unless tax_on_tax (a price that contains city tax is state-taxed on
// the price without it, or whole when the sale centre taxes the tax).
// Inline, as the sales reports work it out for every line they scan, twice
// for a discounted invoice: where it stands it costs its arithmetic alone.
inline LineTaxes line_taxes(const LineTaxInput& in) {
  LineTaxes out;
  double c = 0;
  if (in.city_taxable) {
    if (in.city == CityTaxStatus::kExtra) {
      c = FNROUND(in.city_rate * in.amount / 100, 4);
      out.city_tax = c;
    } else if (in.city == CityTaxStatus::kIncluded) {
      c = FNROUND(in.city_rate / (in.city_rate + 100) * in.amount, 2);
      out.included_tax = c;
    }
  }
  if (in.state_taxable) {
    double b = in.amount;
    if (in.tax_on_tax && in.city != CityTaxStatus::kIncluded) b += c;
    if (!in.tax_on_tax && in.city == CityTaxStatus::kIncluded) b -= c;
    out.state_base = b;
    if (in.r_line) out.r_base = b;
  }
  return out;
}

// True when the firm's "R" lines of a transaction, whose state-taxable
// bases add up to r_base, go free of state tax: while they add up to less
// than 4.00. The bases are amounts in cents, with the extra city tax to 4
// decimals on a sale centre that taxes the tax, so their sum is compared at
// 4 decimals: 0.01 + 2.01 + 1.98 held in 8-byte reals falls a hair short of
// the 4.00 it is.
inline bool r_lines_free(double r_base) { return FNROUND(r_base, 4) < 4.00; }

// The state tax of a transaction: the firm's "R" lines leave the base while
// they add up to less than 4.00, and the tax is rate x base / 100 rounded to
// 2 decimals. Inline, worked out for every invoice a report scans.
inline double state_tax(double state_rate, double state_base, double r_base) {
  if (r_lines_free(r_base)) state_base -= r_base;
  return FNROUND(state_rate * state_base / 100, 2);
}

}  // namespace orv
