/*
 * Prints one copy of a transaction on a receipt or fixed-length form, as text and control bytes
 * sent to one output file. print_copy walks the heading entries of a page in order; when it meets
 * the body marker it prints the items, and after the last item the totals and payments, then
 * trailer closes the copy. All of them share PrintState, where PAGE_LINES counts ended lines, and
 * CURRENT_LINE and BODY_LINE follow the head. Output goes through out, control, line_end and
 * place, because lines or bytes written past them would upset those counts.
 */
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/file_table.h"
#include "printing/report_line.h"
#include "reprint/print/print_state.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "store/transaction_layouts.h"

namespace orv::reprint {

namespace {

// Statement number that out runs its writes under; the grid fill in print_grid runs under the next
// one, 51211.
constexpr int kOutputStatement = 51210;

// Right-justified in width, never cut: a number keeps all its digits.
std::string rjust(const std::string& t, size_t width) {
  return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}
std::string using1(std::string_view tmpl, double v) { return print_using(tmpl, {v}); }
std::string without_first(const std::string& t) { return t.empty() ? t : t.substr(1); }
// Positions count from 1, so image(s, 2, 3) reads the characters at offsets 1 to 3. substr throws
// when the start lies past the end of PRINT_IMAGE and returns fewer characters when the image ends
// early.
std::string image(const PrintState& s, int pos, int len) { return s.PRINT_IMAGE.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len)); }

// A line without a product holds exactly twelve blanks here; an empty or shorter text would count
// as a product.
bool product_line(const LineImage& l) { return l.product != std::string(12, ' '); }
bool has_customer(const PrintState& s) { return s.run.block.CUSTOMER_RECORD > 0; }

// The form line the head stands on at the start of a line: one below the
// lines ended on this page.
int16_t head_line(const PrintState& s) { return static_cast<int16_t>(s.PAGE_LINES + 1); }

// The end of a page of a fixed-length form: a line the head stands in is
// ended, then line ends follow until the page holds FORM_LINES of them (a
// whole number of forms when what it printed ran past the form's end), so
// that the next page, copy or job starts at the top of a form.
void end_form(PrintState& s) {
  // FORM_LINES must be above 0, which the callers check, since it is the divisor here. With 42
  // lines to a form, 40 ended lines get 2 more, 42 get none, 45 run on to 84, and a page with
  // nothing on it still feeds a whole form.
  if (head_column(s) > 1) line_end(s);
  while (s.PAGE_LINES == 0 || s.PAGE_LINES % s.layout.FORM_LINES != 0) line_end(s);
}

// The discount line under a discounted item: where the layout places a
// description and a price but no discount column, for a discount above 0
// and below 99.99 on a price above 0. It carries the line's amount, which
// the item line then leaves out, so the amount prints exactly once whatever
// the discount.
bool discount_line(const PrintState& s, const LineImage& l) {
  return s.DETAIL_COLUMN[2] > 0 && s.DETAIL_COLUMN[4] > 0 && s.DETAIL_COLUMN[5] == 0 && l.disc_pct > 0 &&
         l.disc_pct < 99.99f && l.price > 0;
}

// The alternate flag changes the wording for some types only, and not always in both languages: a
// return has an alternate word in English but none in French. A type not listed gives empty text,
// which out then skips.
std::string type_name(const PrintState& s) {
  const bool alt = s.run.block.ALTERNATE_FLAG == "Y";
  const bool fr = s.french;
  switch (s.type) {
    case 'S': return fr ? "VENTE" : s.message(10);
    case 'R': return fr ? "RETOUR" : alt ? "Purchase" : s.message(11);
    case 'L': return fr ? (alt ? "PRETS" : "MISE COTE") : s.message(alt ? 12 : 13);
    case 'D': return fr ? "DEPOT" : s.message(14);
    case 'P': return fr ? (alt ? "ENVOI" : "EMPORTER") : s.message(alt ? 15 : 16);
    case 'C': return fr ? "ANNULATION" : s.message(alt ? 17 : 18);
    case 'G': return fr ? "BON/CAD" : s.message(19);
    case 'X': return fr ? "DEPENSES" : s.message(20);
    default: return "";
  }
}

// The same field sits at different places in the two sources, so each caller passes two position
// and length pairs: the first for the customer record, the second for the print image used when
// the transaction has no customer record.
std::string customer_text(const PrintState& s, int record_pos, int record_len, int image_pos, int image_len) {
  return trim_text(has_customer(s) ? s.customer.text(record_pos, record_len) : image(s, image_pos, image_len));
}

// Not a pure lookup: fetching a general message also sets MESSAGES_DONE, so call it only for a
// field that is about to be printed. Unknown field numbers give empty text.
std::string heading_text(PrintState& s, int field) {
  const SharedBlock& b = s.run.block;
  const dos::Record& h = s.run.header;
  switch (field) {
    case 1: return trim_text(b.COMPANY_NAME);
    case 2: return trim_text(b.DIVISION_CODE);
    case 3: return trim_text(b.DIVISION_NAME);
    // Fields 4 to 7 are the four header lines, held from index 0.
    case 4: case 5: case 6: case 7: return rtrim_text(s.layout.HEADER_LINE[static_cast<size_t>(field - 4)]);
    case 8: return type_name(s);
    case 9: return image(s, 2, 3);
    case 10: return image(s, 6, 23);
    case 11: {
      const std::string status = psbdy::HDR_STATE_TAX_STATUS.get(h);
      // A status starting with E prints the tax rate in its place. An empty status is fine here,
      // as index 0 of an empty std::string reads as a null character.
      return status[0] == 'E' ? print_using("##.#%", {psbdy::HDR_STATE_TAX_RATE.get(h)}) : rtrim_text(status);
    }
    case 12: return psbdy::HDR_INVOICE_NO.get(h);
    case 13: return FNDATFMT(b, psbdy::HDR_DATE.get(h));
    case 14:
      return s.french ? print_using("PAGE ##", {int32_t{s.PAGE_NO}})
                      : s.message(21) + print_using("##", {int32_t{s.PAGE_NO}});
    case 15: {
      const std::string code = customer_text(s, 7, 6, 37, 6);
      return s.french && !has_customer(s) && code == "CASH" ? "COMPTANT" : code;
    }
    case 16:
      if (has_customer(s)) return trim_text(s.customer.text(13, 30));
      // Without a customer record the name comes from the image, and only a blank name there falls
      // back to the standard wording, which French leaves empty.
      if (!is_blank(image(s, 74, 30))) return trim_text(image(s, 74, 30));
      return s.french ? "" : s.message(39);
    case 17: return customer_text(s, 43, 30, 104, 30);
    case 18: return customer_text(s, 73, 30, 134, 30);
    case 19: return customer_text(s, 103, 30, 164, 30);
    case 20: return customer_text(s, 133, 14, 194, 14);
    case 21: return customer_text(s, 147, 14, 208, 14);
    case 22: return customer_text(s, 320, 14, 222, 14);
    case 23: return s.CITY_STATUS_WORD;
    case 24: return s.STATE_STATUS_WORD;
    case 25: {
      const dos::TimeOfDay t = s.run.machine.clock.time_of_day();
      char hhmmss[9];
      // Each part is split into tens and units so that it keeps its leading zero: 9:05:07 becomes
      // 09:05:07.
      hhmmss[0] = static_cast<char>('0' + t.hour / 10);
      hhmmss[1] = static_cast<char>('0' + t.hour % 10);
      hhmmss[2] = ':';
      hhmmss[3] = static_cast<char>('0' + t.minute / 10);
      hhmmss[4] = static_cast<char>('0' + t.minute % 10);
      hhmmss[5] = ':';
      hhmmss[6] = static_cast<char>('0' + t.second / 10);
      hhmmss[7] = static_cast<char>('0' + t.second % 10);
      hhmmss[8] = 0;
      return (s.french ? "HEURE " : "Time ") + FNCLOCK(hhmmss);
    }
    case 26: return trim_text(b.USER_NAME);
    case 27: s.MESSAGES_DONE = true; return s.layout.GENERAL_MESSAGE_1;
    // Either message placed in the heading is enough to keep trailer from printing both messages
    // and the account line below them.
    case 28: s.MESSAGES_DONE = true; return s.layout.GENERAL_MESSAGE_2;
    default: return "";
  }
}

// Prints the centred header lines at the top of a page, before the placed headings. TOP_LINE is
// indexed from 1, while HEADER_LINE and HEADER_EXPAND are indexed from 0. Each printed line moves
// both CURRENT_LINE and, through line_end, PAGE_LINES.
void top_lines(PrintState& s) {
  const SharedBlock& b = s.run.block;
  const int cpi = s.layout.FORM_CPI;
  const int page_width = s.PAGE_WIDTH[cpi == 17 ? 2 : cpi == 12 ? 1 : 0];
  for (size_t n = 1; n <= 4; ++n) {
    if (!s.TOP_LINE[n]) continue;
    ++s.CURRENT_LINE;
    const bool expand = s.layout.HEADER_EXPAND[n - 1] == "Y";
    // Expanded characters take two columns each, so only half as many fit and the centring is
    // reckoned in that half width.
    const int width = expand ? page_width / 2 : page_width;
    std::string text = rtrim_text(s.layout.HEADER_LINE[n - 1]);
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(std::max(width, 0)));
    // A half rounds to the even number: in a width of 80, a text of 31 leaves 49 and gets 24
    // blanks, a text of 29 leaves 51 and gets 26.
    const int blanks = std::max(0, round_half_even_quotient(width - static_cast<int>(text.size()), 2));
    if (expand) control(s, b.EXPANDED_ON);
    out(s, std::string(static_cast<size_t>(blanks), ' ') + text);
    if (expand) control(s, b.EXPANDED_OFF);
    line_end(s);
  }
}

std::string decimal_text(double v) { return str_double(v); }

// Prints one column of an item line with the head already placed at c, except for a price with a
// multiplier, which does its own placing. The description, price and amount columns are remembered
// even when nothing prints in them, because the discount line and the trailer line up with them.
void body_field(PrintState& s, const LineImage& l, int kind, int c) {
  const bool product = product_line(l);
  const double q = FNROUND(l.qty, 4);
  switch (kind) {
    case 1:
      // NON stands for an item without a product code to show, so its column stays empty.
      if (rtrim_text(l.product) != "NON") out(s, rtrim_text(l.product));
      break;
    case 2:
      out(s, rtrim_text(l.description));
      s.DESCRIPTION_COLUMN = static_cast<int16_t>(c);
      break;
    case 3:
      if (!product) break;
      // A quantity of zero prints no number, though the at sign still follows when it is switched
      // on.
      if (q > 0) out(s, rjust(without_first(decimal_text(q)), 6));
      else if (q < 0) out(s, rjust(decimal_text(q), 6));
      if (s.QTY_AT_SIGN) out(s, "@");
      break;
    case 4:
      if (l.show_multiplier == "Y") {
        const double m = q != 0 ? static_cast<double>(l.multiplier) * q : static_cast<double>(l.multiplier);
        const std::string text = without_first(decimal_text(m)) + "#";
        // With the price at column 50, a text of 3 characters such as 12# starts at 46 and ends at
        // 48, leaving column 49 blank.
        place(s, std::max(1, c - 1 - static_cast<int>(text.size())));
        out(s, text);
        place(s, c);
      }
      if (product) {
        // Rounding before the whole-cents test removes binary noise, so 1.25 gives 125 and prints
        // with two decimals. A price of 0.125 gives 12.5, which is not whole, and prints with its
        // own decimals, up to five.
        const double cents = FNROUND(l.price * 100, 2);
        out(s, cents == std::floor(cents) ? using1("#####.##", l.price) : rjust(decimal_text(FNROUND(l.price, 5)), 8));
      }
      s.PRICE_COLUMN = static_cast<int16_t>(c);
      break;
    case 5:
      if (product && l.disc_pct > 0) out(s, rjust(without_first(str_single(l.disc_pct)) + "%", 4));
      s.DISCOUNT_COLUMN_SHOWN = true;
      break;
    case 6:
      if (product) out(s, l.uom);
      break;
    case 7: {
      s.AMOUNT_COLUMN = static_cast<int16_t>(c);
      if (!product) break;
      // The column is already stored above, so the discount line can place the amount there.
      if (discount_line(s, l)) break;
      const double a = FNROUND(l.LINE_AMOUNT, 2);
      if (a != 0) {
        out(s, using1("###,###.##", a));
      } else if (l.disc_pct > 99.99f) {
        out(s, rjust(s.french ? "SANS FRAIS" : "N/C", 10));
      } else {
        out(s, rjust(s.french ? "COMPRISE" : s.message(8), 10));
      }
      break;
    }
    default: break;
  }
}

void body_line_end(PrintState& s) {
  line_end(s);
  ++s.BODY_LINE;
}

bool page_full(const PrintState& s, int16_t marker_line) {
  return s.layout.FORM_LINES > 0 && s.layout.MAX_DETAIL_LINES > 0 &&
         s.PAGE_LINES - marker_line + 1 >= s.layout.MAX_DETAIL_LINES;
}

// The grid of one item, two lines per group of cells (Part of the body).
void print_grid(PrintState& s, const LineImage& l, int16_t marker_line) {
  if (s.run.MATRIX_MODE == "N" || l.SERIAL_CHAIN_HEAD <= 0) return;
  const std::string invoice = FNRJUST(rtrim_text(psbdy::HDR_INVOICE_NO.get(s.run.header)), 6);
  const std::string match_1 = has_customer(s) ? s.customer.text(7, 6) : image(s, 37, 6);
  int32_t first = l.SERIAL_CHAIN_HEAD;
  int16_t rows = 0, cols = 0, label_width = 0, cell_width = 0;
  s.grid.dimension(s.run.MATRIX_ROWS, s.run.MATRIX_COLS);
  s.run.statements.stmt(kOutputStatement + 1, [&] {
    // The start of the chain is copied inside the statement, so each run of it begins at the head
    // again whatever the call does to from.
    int32_t from = first;
    SPIVPP01(s.files(), "N", invoice, match_1, invoice, kInserialFile, from, rows, cols, label_width, cell_width, s.grid);
  });
  // Also guards the division below, where a width of -1 would divide by zero.
  if (cell_width <= 0) return;
  // A label width of 6 and a cell width of 5 give 30 / 6 = 5 cells, the row label counting as one.
  // A result of 0 or less never equals the count, so then only the end of a row flushes.
  const int per_line = (36 - label_width) / (cell_width + 1);
  std::string labels, values;
  int count = 0;
  // Prints the group gathered so far, headings above quantities, and turns the page when the body
  // is full. It must clear both texts, since an empty labels text is what tells the loop to start
  // a new group.
  auto flush = [&] {
    for (std::string* t : {&labels, &values}) {
      *t = rtrim_text(*t);
      // Shifts a line right by one cell only while it still fits 36 columns: 20 characters with
      // cells of 5 become 26, but 31 characters stay where they are.
      if (static_cast<int>(t->size()) + cell_width <= 35) *t = std::string(static_cast<size_t>(cell_width + 1), ' ') + *t;
    }
    for (const std::string* t : {&labels, &values}) {
      if (is_blank(*t)) continue;
      out(s, *t);
      body_line_end(s);
    }
    if (page_full(s, marker_line)) {
      ++s.PAGE_NO;
      // The old page is filled up before PAGE_LINES goes back to 0, because end_form measures the
      // form by that count. The new page gets blank lines down to the body and no headings, since
      // the item is still being printed.
      end_form(s);
      s.PAGE_LINES = 0;
      for (int i = 1; i < marker_line; ++i) line_end(s);
      s.CURRENT_LINE = s.PAGE_LINES = static_cast<int16_t>(std::max(0, marker_line - 1));
      s.BODY_LINE = marker_line;
    }
    labels.clear();
    values.clear();
    count = 0;
  };
  for (int i = 1; i <= rows; ++i) {
    bool row_empty = true;
    for (int k = 1; k <= cols; ++k)
      if (basic_val(s.grid.at(i, k)) != 0) row_empty = false;
    // Column 0 holds the row label and row 0 the column headings. The label prints on the upper
    // line, level with the headings, with blanks of the same width below it.
    for (int j = 0; j <= cols; ++j) {
      if (s.grid.at(i, 0).empty() && s.grid.at(0, j).empty()) continue;
      // A row's label shows only with a quantity in the row: read as a
      // number, a label such as "11" would print a row of nothing.
      const bool shown = j == 0 ? !row_empty : basic_val(s.grid.at(i, j)) != 0;
      if (!shown) continue;
      if (labels.empty()) {
        const std::string lead(static_cast<size_t>(label_width + 1), ' ');
        if (j == 0) {
          labels = FNRJUST(s.grid.at(i, 0), label_width) + " ";
          values = lead;
        } else {
          labels = lead + FNRJUST(s.grid.at(0, j), cell_width) + " ";
          values = lead + FNRJUST(s.grid.at(i, j), cell_width) + " ";
        }
      } else {
        labels += FNRJUST(s.grid.at(0, j), cell_width) + " ";
        values += FNRJUST(s.grid.at(i, j), cell_width) + " ";
      }
      if (++count == per_line) flush();
    }
    // Every row ends its group, one that showed nothing too: the body full
    // after the item's line ends the page there, before the next row's
    // lines would print past the body.
    flush();
  }
}

// Prints as many of the remaining items as the page takes and adds them to ITEMS_DONE, from which
// the next page goes on. With no items left it prints nothing, and print_copy still goes on to the
// totals.
void body(PrintState& s, int16_t marker_line) {
  const forms::FormLayout& lay = s.layout;
  s.BODY_LINE = marker_line;
  const int remaining = static_cast<int>(s.lines.size()) - s.ITEMS_DONE;
  int n = remaining;
  // Each item takes at least one line, so the detail limit also bounds the items; page_full stops
  // the loop sooner when items take more.
  if (lay.MAX_DETAIL_LINES > 0 && lay.FORM_LINES > 0) n = std::min(n, static_cast<int>(lay.MAX_DETAIL_LINES));
  int printed = 0;
  for (int i = 0; i < n; ++i) {
    const LineImage& l = s.lines[static_cast<size_t>(s.ITEMS_DONE + i)];
    s.DISCOUNT_COLUMN_SHOWN = false;
    int previous_kind = 0;
    for (const ColumnEntry& e : s.DETAIL_ORDER) {
      if (e.column <= 0 || s.BODY_LINE <= 0) continue;
      // A field placed in the first nine columns straight after the description belongs on a
      // second line of the item.
      if (previous_kind == 2 && e.column < 10) body_line_end(s);
      // A price with its multiplier places the multiplier first, ending two
      // columns before the price.
      if (e.kind != 4 || l.show_multiplier != "Y") place(s, e.column);
      body_field(s, l, e.kind, e.column);
      previous_kind = e.kind;
    }
    if (discount_line(s, l) && s.DESCRIPTION_COLUMN > 0 && s.PRICE_COLUMN > 0) {
      body_line_end(s);
      place(s, s.DESCRIPTION_COLUMN + 3);
      out(s, (s.french ? "MOINS " : s.message(22)) + print_using("##.#%", {l.disc_pct}) +
                 (s.french ? " ESCOMPTE" : s.message(23)));
      place(s, s.PRICE_COLUMN);
      // The discount on one unit, shown as a negative price: 10 percent off a price of 20 prints
      // -2.00. The amount beside it is that of the whole line.
      out(s, using1("#####.##", FNROUND(-FNROUND(static_cast<double>(l.disc_pct) * l.price / 100, 2), 2)));
      place(s, s.AMOUNT_COLUMN);
      out(s, using1("###,###.##", FNROUND(l.LINE_AMOUNT, 2)));
    }
    if (lay.DETAIL_SEPARATOR == 1) {
      body_line_end(s);
      body_line_end(s);
    } else if (lay.DETAIL_SEPARATOR == 2) {
      body_line_end(s);
      out(s, std::string(79, '-'));
      body_line_end(s);
    } else {
      body_line_end(s);
    }
    s.CURRENT_LINE = s.BODY_LINE;
    print_grid(s, l, marker_line);
    // PAGE_LINES is the reliable count: when place moves a field to the next line, BODY_LINE does
    // not see it.
    s.CURRENT_LINE = s.BODY_LINE = head_line(s);  // the grid's lines too
    ++printed;
    // Tested after the whole item, so an item's own lines stay together and may run past the
    // limit; only its grid can be split between pages.
    if (page_full(s, marker_line)) break;
  }
  // Added once at the end, because the loop finds its items by ITEMS_DONE + i.
  s.ITEMS_DONE += printed;
}

void totals_line(PrintState& s, int column, const std::string& text) {
  // Columns below 1 are raised to 1, as place ignores them and the text would start wherever the
  // head stands.
  place(s, std::max(1, column));
  out(s, text);
  line_end(s);
}

// A totals or payment line with an amount: label and amount template are
// as long as the French form (26 characters from column - 16, so the
// amount ends where a "###,###.##" at the column ends); a line of another
// length (a city-tax label with the GST number) starts where its amount
// still ends there.
void amount_line(PrintState& s, int column, const std::string& text) {
  // With the column at 60, a text of 26 starts at 44 and ends at 69, just where a ten-character
  // amount placed at 60 ends.
  totals_line(s, column + 10 - static_cast<int>(text.size()), text);
}

// Prints the block from the rule under the items down to the total, lined up on the amount column
// L. Types G and X show no total: a bare line end replaces the rule, and an empty line stands
// where the total would be.
void totals(PrintState& s) {
  const Totals& t = s.totals;
  const dos::Record& h = s.run.header;
  const bool fr = s.french;
  const int L = s.DETAIL_COLUMN[7];
  const bool no_total = s.type == 'G' || s.type == 'X';
  if (no_total) line_end(s);
  else totals_line(s, L, std::string(10, '-'));
  const double discount = psbdy::HDR_DISCOUNT.get(h), restock = psbdy::HDR_RESTOCK.get(h);
  auto subtotal = [&](double v) {
    amount_line(s, L, fr ? using1("SOUS-TOTAL      ###,###.##", v) : s.message(28) + using1("###,###.##", v));
  };
  // A discount counts with either sign, a restock charge only above zero. The gross subtotal
  // appears only when one of them follows to explain the difference.
  if (std::abs(discount) > 0 || restock > 0) {
    subtotal(t.GROSS_SUBTOTAL);
    if (std::abs(discount) > 0) {
      if (psbdy::HDR_DISCOUNT_IS_PCT.get(h) == "Y")
        amount_line(s, L, fr ? print_using("ESCOMPTE @##.#% ###,###.##", {discount, t.INVOICE_DISCOUNT})
                          : s.message(24) + print_using("@###.#%    ###,###.##", {discount, t.INVOICE_DISCOUNT}));
      else
        amount_line(s, L, fr ? using1("ESCOMPTE        ###,###.##", t.INVOICE_DISCOUNT)
                          : s.message(25) + using1("###,###.##", t.INVOICE_DISCOUNT));
    }
    if (restock > 0) {
      if (psbdy::HDR_RESTOCK_IS_PCT.get(h) == "Y")
        amount_line(s, L, fr ? print_using("REMIS ST @##.#% ###,###.##", {restock, t.RESTOCK_CHARGE})
                          : s.message(26) + print_using("@##.#%       ####.##", {restock, t.RESTOCK_CHARGE}));
      else
        amount_line(s, L, fr ? using1("REMIS ST        ###,###.##", t.RESTOCK_CHARGE)
                          : s.message(27) + using1("###,###.##", t.RESTOCK_CHARGE));
    }
  }
  // The net subtotal prints only when a tax line follows. State tax must exceed 0.009, so a
  // remainder of less than a cent does not bring out a line of zeros.
  if (t.CITY_TAX > 0 || t.STATE_TAX > 0.009) subtotal(t.NET_SUBTOTAL);
  if (t.CITY_TAX > 0) {
    const SharedBlock& b = s.run.block;
    // Eleven blanks replace a missing number so that, after a label of four characters, the text
    // still comes to 15; with the 11 characters of the amount template that makes 26.
    const std::string gst = b.COUNTRY_CODE == "U" ? "" : is_blank(s.run.GST_NUMBER) ? std::string(11, ' ') : "#" + s.run.GST_NUMBER;
    // Without a GST part (country U) the French label takes the 15 columns
    // the English one does.
    std::string label = (fr ? "TPS " : s.message(29)) + gst;
    if (label.size() < 15) label.resize(15, ' ');
    amount_line(s, L, label + using1("  ##,###.##", t.CITY_TAX));
  }
  if (t.STATE_TAX > 0.009)
    amount_line(s, L, fr ? using1("TVP              ##,###.##", t.STATE_TAX)
                      : s.message(30) + using1("##,###.##", t.STATE_TAX));
  if (no_total) {
    place(s, std::max(1, L - 16));
    line_end(s);
  } else if (s.type == 'R') {
    // The credit mark takes the last two of the 26 columns, so the digits of a return's total end
    // two columns left of the other amounts.
    amount_line(s, L, fr ? using1("TOTAL         ###,###.##CR", t.INVOICE_TOTAL)
                      : s.message(31) + using1("###,###.##cr", t.INVOICE_TOTAL));
  } else {
    amount_line(s, L, fr ? using1("TOTAL           ###,###.##", t.INVOICE_TOTAL)
                      : s.message(31) + using1("  ###,###.##", t.INVOICE_TOTAL));
  }
}

std::string foreign_cash(const PrintState& s, double amount) {
  return (s.run.block.COUNTRY_CODE == "C" ? " (U.S. " : " (Cdn ") + using1("$$####.##", amount) + ")";
}

// Besides the label, this sets NON_CASH_SEEN, on which payments decides about the signature line.
// A tender number outside the table gives an empty label and counts as non-cash. French translates
// the names listed here and cuts others to eight characters, as English does.
std::string tender_label(PrintState& s, int t) {
  if (t <= 0) {
    s.NON_CASH_SEEN = true;
    return s.french ? "MONTANT PAYE" : s.message(32);
  }
  const auto& table = s.run.block.TENDER_TABLE;
  const std::string label = static_cast<size_t>(t) < table.size() ? rtrim_text(table[static_cast<size_t>(t)]) : "";
  const std::string key = ucase_text(label);
  if (key != "CASH") s.NON_CASH_SEEN = true;
  if (s.french) {
    if (key == "CASH") return "COMPTANT";
    if (key == "CHEQUE") return "CHEQUE";
    if (key == "GIFT CERTIFICATE") return "BON/CAD";
    if (key == "CREDIT NOTE") return "NOTE CRED";
  }
  return label.substr(0, 8);
}

void payment_field(PrintState& s, const PaymentImage& p, int kind) {
  const int t = p.tender;
  // With a card_count of 4, tenders 3 to 6 are cards. Their reference goes through masked and
  // their expiry is not printed.
  const bool card = t >= 3 && t <= 2 + s.card_count;
  switch (kind) {
    case 1: out(s, tender_label(s, t)); break;
    case 2:
      // For tender 1 the expiry field carries an amount in the other currency, and the
      // authorisation field read below carries the change in that currency.
      if (t == 1 && basic_val(p.expiry) != 0) out(s, foreign_cash(s, basic_val(p.expiry)));
      else if (t != 1 && !is_blank(p.reference)) out(s, card ? masked(p.reference) : trim_text(p.reference));
      break;
    case 3:
      if (t != 1 && !card && !is_blank(p.expiry)) out(s, trim_text(p.expiry));
      break;
    case 4:
      if (t != 1 && !is_blank(p.auth_no)) out(s, trim_text(p.auth_no));
      break;
    case 5: {
      double a = FNROUND(p.amount, 2);
      if (s.type == 'C' && t > 0) a = -a;
      // Change is added back to show what was handed over: an amount of 20.00 with 5.00 change
      // prints 25.00.
      out(s, using1("###,###.##", p.change > 0 ? FNROUND(a + p.change, 2) : a));
      // Overwritten by each payment printed, so the change line below the payments shows that of
      // the last one.
      s.LAST_CHANGE = p.change;
      if (t == 1) s.LAST_FOREIGN_CHANGE = basic_val(p.auth_no);
      break;
    }
    default: break;
  }
}

// Prints a line for each payment and then one closing line, the first that applies of change,
// paid, charged to account and balance due. LAST_CHANGE and NON_CASH_SEEN are filled by
// payment_field while the columns print, so they are reset before the loop and read after it.
void payments(PrintState& s) {
  const Totals& t = s.totals;
  const bool fr = s.french;
  s.LAST_CHANGE = s.LAST_FOREIGN_CHANGE = 0;
  s.NON_CASH_SEEN = false;
  for (const PaymentImage& p : s.payments) {
    for (const ColumnEntry& e : s.PAYMENT_ORDER) {
      if (e.column <= 0) continue;
      place(s, e.column);
      payment_field(s, p, e.kind);
    }
    line_end(s);
  }
  const int P1 = s.PAYMENT_COLUMN[1], P2 = s.PAYMENT_COLUMN[2], P5 = s.PAYMENT_COLUMN[5];
  const int L = s.DETAIL_COLUMN[7];
  const double c = FNROUND(s.LAST_CHANGE, 2);
  if (!s.payments.empty() && c > 0.009) {
    if (s.LAST_FOREIGN_CHANGE != 0 && P1 > 0 && P2 > 0) {
      place(s, P1);
      out(s, "Change");
      place(s, P2);
      out(s, foreign_cash(s, s.LAST_FOREIGN_CHANGE));
      place(s, std::max(1, P5));
      out(s, using1("###,###.##", s.LAST_CHANGE));
      line_end(s);
    } else {
      amount_line(s, P5, fr ? using1("MONNAIE        ####,###.##", s.LAST_CHANGE)
                         : s.message(33) + using1("####,###.##", s.LAST_CHANGE));
    }
  } else if (FNROUND(t.TOTAL_PAID, 2) >= FNROUND(t.INVOICE_TOTAL, 2) || s.type == 'C') {
    totals_line(s, fr ? P5 - 3 : P5 - 2, fr ? "PAYE" : s.message(34));
  } else if (has_customer(s) && s.type != 'L' && s.type != 'D') {
    amount_line(s, P5, fr ? using1("CHARGE         ####,###.##", t.INVOICE_TOTAL - t.TOTAL_PAID)
                       : s.message(35) + using1("####,###.##", t.INVOICE_TOTAL - t.TOTAL_PAID));
  } else {
    amount_line(s, P5, fr ? using1("BALANCE         ####,###.##", t.INVOICE_TOTAL - t.TOTAL_PAID)
                       : s.message(36) + using1("####,###.##", t.INVOICE_TOTAL - t.TOTAL_PAID));
  }
  if (t.INCLUDED_CITY_TAX != 0) {
    line_end(s);
    line_end(s);
    place(s, std::max(1, L - 26));
    out(s, (fr ? "COMPRISE TPS#" : s.message(37)) + s.run.GST_NUMBER);
    place(s, std::max(1, L));
    out(s, using1("###,###.##", t.INCLUDED_CITY_TAX));
    line_end(s);
  }
  if (s.layout.SIGNATURE_LINE == "Y" && s.NON_CASH_SEEN) {
    line_end(s);
    line_end(s);
    line_end(s);
    totals_line(s, L - 26, fr ? "SIGNATURE _________________________" : "Signature _________________________");
  }
}

// Ends the copy so that the next one starts at the top of a form or on a fresh line. A
// fixed-length form is fed to its end and returns there; the spacing and paper cut below are for
// continuous paper only.
void trailer(PrintState& s) {
  const SharedBlock& b = s.run.block;
  const int c = s.DESCRIPTION_COLUMN > 0 ? s.DESCRIPTION_COLUMN : 1;
  if (!s.MESSAGES_DONE) {
    for (const std::string* m : {&s.layout.GENERAL_MESSAGE_1, &s.layout.GENERAL_MESSAGE_2}) {
      if (is_blank(*m)) continue;
      totals_line(s, c, *m);
    }
    if (b.COMPANY_NAME.substr(0, 7) == "VASKORN") {
      line_end(s);
      // The sign is turned, so a balance of -50 prints as 50.00 remaining.
      totals_line(s, c, using1("Amount remaining on account ###,###.##", -s.CUSTOMER_BALANCE));
    }
  }
  if (s.layout.FORM_LINES > 0) {
    end_form(s);
    return;
  }
  // A copy never ends inside a line: the next copy or job starts on a line
  // of its own.
  if (head_column(s) > 1) line_end(s);
  for (int i = 0; i < s.layout.LINES_BETWEEN_RECEIPTS; ++i) line_end(s);
  if (s.layout.LINES_BETWEEN_RECEIPTS != sysparam::PAPER_CUT_LINES || !printer_bytes_wanted(s)) return;
  // The second string is written in two parts because d and 0 are hexadecimal digits, and the
  // compiler would read them into the \x1b escape. Printer types without a sequence here are not
  // cut.
  const char* cut = b.PRINTER_TYPE == 6 ? "\x1bi" : b.PRINTER_TYPE == 11 ? "\x1b" "d0" : nullptr;
  if (cut == nullptr) return;
  control(s, cut);
  for (int i = 0; i < 4; ++i) line_end(s);
}

}  // namespace

void out(PrintState& s, std::string_view text) {
  if (text.empty()) return;
  s.run.statements.stmt(kOutputStatement, [&] { s.files().print(kOutputFile, text); });
}

// Sends bytes that take no room on the paper. They still move the file's column, so they are
// counted here and head_column subtracts them; sent through out they would push the rest of the
// line to the left.
void control(PrintState& s, std::string_view bytes) {
  out(s, bytes);
  s.CONTROL_COLUMNS += static_cast<int>(bytes.size());
}

// Ends a line and counts it. The control bytes belong to the line just ended, so their count
// starts again at 0.
void line_end(PrintState& s) {
  out(s, "\r\n");
  ++s.PAGE_LINES;
  s.CONTROL_COLUMNS = 0;
}

int head_column(const PrintState& s) { return s.run.machine.files.column(kOutputFile) - s.CONTROL_COLUMNS; }

// Moves the head to column c, counted from 1; a column of 0 or less leaves it where it is.
void place(PrintState& s, int c) {
  if (c <= 0) return;
  const int head = head_column(s);
  if (head > c) {
    if (s.run.block.PRINTER_PORT.substr(0, 4) == "LPT1" && printer_bytes_wanted(s)) {
      // Backing up keeps the field on the same line, printing over what is there: from column 30
      // to 25 takes five backspaces.
      out(s, std::string(static_cast<size_t>(head - c), '\b'));
    } else {
      // The field goes to the next line: the head's line moves with it,
      // so the fields after it still land on their own lines.
      line_end(s);
      ++s.CURRENT_LINE;
    }
  }
  // Read again, because the head may have gone back or to a new line, where it needs blanks from
  // column 1 up to c.
  const int now = head_column(s);
  if (now < c) out(s, std::string(static_cast<size_t>(c - now), ' '));
}

// Resets the counters and prints page after page until the items run out. MESSAGES_DONE is reset
// per copy and not per page, so a message placed on one page keeps trailer from repeating it after
// the last.
void print_copy(PrintState& s) {
  s.PAGE_NO = 1;
  s.CURRENT_LINE = 1;
  s.PAGE_LINES = 0;
  s.HEADING_INDEX = 1;
  s.ITEMS_DONE = 0;
  s.MESSAGES_DONE = false;
  s.DESCRIPTION_COLUMN = 0;
  top_lines(s);
  const int16_t marker_line = s.body_marker_line();
  for (;;) {
    bool body_printed = false;
    const int items_before = s.ITEMS_DONE;
    for (s.HEADING_INDEX = 1; s.HEADING_INDEX <= 29; ++s.HEADING_INDEX) {
      const HeadingEntry& e = s.HEADING_ORDER[static_cast<size_t>(s.HEADING_INDEX - 1)];
      // Fields 15 to 24 are the customer block; a line of 0 makes the test below pass over them
      // when the block is to be skipped.
      const int16_t line = e.field >= 15 && e.field <= 24 && s.CUSTOMER_SKIP_LINE > 0 ? int16_t{0} : e.line;
      if (line <= 0 || e.column <= 0) continue;
      // The head only moves down, so the entries must come in rising line order; one whose line is
      // already passed prints on the current line.
      while (s.CURRENT_LINE < line) {
        line_end(s);
        ++s.CURRENT_LINE;
      }
      place(s, e.column);
      if (e.field != kBodyMarker) {
        out(s, heading_text(s, e.field));
        continue;
      }
      body(s, marker_line);
      body_printed = true;
      // The totals wait for the page that finishes the items; earlier pages go straight on to the
      // headings below the body.
      if (s.ITEMS_DONE >= static_cast<int>(s.lines.size())) {
        totals(s);
        payments(s);
        // The heading fields placed below the body (the general messages
        // at a form's foot) count from the line the totals left the head on.
        s.CURRENT_LINE = s.BODY_LINE = head_line(s);
      }
    }
    // A further page only while it prints items: a layout whose body never
    // comes round cannot page on without end.
    const bool more = body_printed && s.ITEMS_DONE < static_cast<int>(s.lines.size()) &&
                      s.ITEMS_DONE > items_before && s.layout.FORM_LINES > 0;
    if (!more) break;
    ++s.PAGE_NO;
    // The form must be filled up while PAGE_LINES still holds the old page's count, and PAGE_NO
    // must be raised before the new headings print it.
    end_form(s);
    s.CURRENT_LINE = 1;
    s.PAGE_LINES = 0;
    top_lines(s);
  }
  trailer(s);
}

}  // namespace orv::reprint
