/*
 * Walks the user through four pages of fields and writes each accepted value straight into the
 * caller's FormLayout, so a value stays changed even when the editor is left early. run_page draws
 * a page, run_items moves between its items, and the item methods open one field and hand back the
 * key that ended it. That key alone decides where control goes next. Later items depend on values
 * set by earlier ones, such as the detail lines, the form's length and the lines between receipts,
 * so the order of the items matters.
 */
#include "forms/layout_editor.h"

#include <array>

#include "forms/layout_tables.h"
#include "platform/screen.h"
#include "shared/basic/basic_number.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"

namespace orv::forms {

namespace {

// FARN's messages on the pages.
enum Message {
  // The values are positions in the messages vector, so they must stay in step with the message
  // list the caller passes in.
  kFormCpiHint = 17,
  kCorrectQuestion = 20,
  kHeadingTitle = 30,
  kPageWord = 31,
  kHeadingHint = 32,
  kSeparatorHint = 33,
  kBlankLineText = 34,
  kPrintedLineText = 35,
  kNothingText = 36,
  kDetailTitle = 37,
  kFirstDetailLabel = 38,
  kMaximumLabel = 39,
  kDetailLinesLabel = 40,
  kSeparatorLabel = 41,
  kVariableLengthHint = 42,
  kVariableLengthTail = 43,
  kSlipLengthHint = 44,
  kColumnHint = 45,
  kPaymentTitle = 46,
  kFormLinesLabel = 47,
  kAtLabel = 48,
  kCpiLabel = 49,
  kGeneralMessageLabel = 50,
  kHeaderLineLabel = 51,
  kExpandLabel = 52,
  kSignatureLabel = 53,
  kLinesBetweenLabel = 54,
  kAmountLabel = 55,
  kCopiesLabel = 59,
  kAutoInvoicesLabel = 60,
  kAutoReceiptsLabel = 61,
  kPaperCutHint = 62,
  kPaperCutHintTail = 63,
  kFrenchReceiptsLabel = 64,
  kFrenchInvoicesLabel = 65,
};

// Both the width of the text fields and the length their values are padded to.
constexpr int kMessageLength = 35;
constexpr char kAmountTemplate[] = "#####,###.##";
// Exclusive bound: 9999999.99 is the largest amount taken. It fills the ten-character entry field,
// and with its commas the twelve positions of the template.
constexpr double kAmountLimit = 10000000;

// How a page's items ended.
enum class ItemsEnd { kPassed, kPageDown, kPageUp, kLeft };
// How a page ended: yes (its next pages done too), backwards (PgUp), or the
// editor left (Esc, F10).
enum class PageEnd { kYes, kBack, kLeft };

bool holds_zero_byte(const std::string& text) { return text.find('\0') != std::string::npos; }

// Keeps only references to the caller's objects, which must outlive it. Its one piece of state of
// its own is the direction of travel.
class LayoutEditor {
 public:
  LayoutEditor(FieldIo& io, const std::vector<std::string>& messages, FormLayout& layout)
      : io_(io), b_(io.block), screen_(io.screen), messages_(messages), l_(layout) {}

  void run() {
    // A form never saved holds zero bytes where its messages go: they are
    // taken as blanks, so the save stores blanks and nothing prints.
    for (std::string* text : {&l_.GENERAL_MESSAGE_1, &l_.GENERAL_MESSAGE_2})
      if (holds_zero_byte(*text)) *text = std::string(kMessageLength, ' ');
    // The result is dropped because nothing here depends on how the pages ended; the layout
    // already holds the values.
    run_page(1);
  }

 private:
  // A number outside the list gives an empty text, so a short message list leaves gaps on the
  // screen instead of reading out of range. The static string keeps the returned reference valid.
  const std::string& message(int k) const {
    static const std::string none;
    return k >= 0 && static_cast<size_t>(k) < messages_.size() ? messages_[static_cast<size_t>(k)] : none;
  }
  bool invoice() const { return l_.offset == sysparam::kInvoiceLayoutBase; }
  // Pages 1 and 2 have 14 fields each, page 3 has 7 columns and 3 further items, page 4 has 5
  // columns and 13 further items. A new item must be counted here as well as in its item method,
  // or the page ends before reaching it.
  int last_item(int page) const { return page <= 2 ? 14 : page == 3 ? 10 : 18; }

  // --- the screen --------------------------------------------------------

  void show(int row, int column, const std::string& text) {
    screen_.color(b_.COLOUR_NORMAL);
    screen_.locate(row, column);
    screen_.print(text);
  }
  void blank_row(int row) { show(row, 1, std::string(79, ' ')); }
  void centred(int row, const std::string& text) {
    blank_row(row);
    screen_.locate(row, 1);
    screen_.print(FNCENTRE(b_, screen_, text));
    screen_.color(b_.COLOUR_NORMAL);
  }
  // A number typed back: with its sign position, four characters wide.
  void show_number(int row, int column, int16_t value) { show(row, column, FNPAD(str_integer(value), 4)); }

  // Any value other than 1 and 2 reads as no separator, including negative ones from a stored
  // layout.
  std::string separator_text(int16_t value) const {
    return message(value == 1 ? kBlankLineText : value == 2 ? kPrintedLineText : kNothingText);
  }

  void draw(int page) {
    screen_.color(b_.COLOUR_NORMAL, b_.COLOUR_BACKGROUND);
    if (page <= 2) return draw_heading_page(page);
    if (page == 3) return draw_detail_page();
    draw_payment_page();
  }

  // The vectors start with one unused element so that the first field stands at index 1, as
  // SPSTHEAD gets its arrays counted from 1.
  void draw_heading_page(int page) {
    screen_.cls();
    // Page 2 continues in the same heading array where page 1 stopped.
    const size_t first = page == 1 ? 0 : static_cast<size_t>(l_.first_page_count);
    const int16_t count = page == 1 ? l_.first_page_count : l_.second_page_count;
    std::vector<std::string> names(1);
    std::vector<int16_t> lines(1), columns(1), widths(1);
    for (size_t k = first; k < first + static_cast<size_t>(count) && k < l_.heading.size(); ++k) {
      names.push_back(l_.heading[k].name);
      lines.push_back(l_.heading[k].line);
      columns.push_back(l_.heading[k].column);
      widths.push_back(l_.heading[k].length);
    }
    SPSTHEAD(io_, message(kHeadingTitle), count, names, lines, columns, widths, l_.form_type);
    show(3, 70, message(kPageWord) + std::to_string(page));
    centred(24, message(kHeadingHint));
  }

  // Shared by pages 3 and 4, whose tables differ only in title, fields and page number. The arrays
  // again count from 1.
  void draw_column_table(int title_message, std::span<const ColumnField> fields, int page) {
    std::vector<std::string> names(1);
    std::vector<int16_t> columns(1), widths(1);
    for (const ColumnField& f : fields) {
      names.push_back(f.name);
      columns.push_back(f.column);
      widths.push_back(f.length);
    }
    SPSTDET(io_, l_.form_word + message(title_message), static_cast<int16_t>(fields.size()), names, columns, widths,
            -1);
    show(2, 70, message(kPageWord) + std::to_string(page));
  }

  void draw_detail_page() {
    draw_column_table(kDetailTitle, l_.detail, 3);
    show(15, 1, message(kFirstDetailLabel) + table_number(l_.FIRST_DETAIL_LINE));
    show(16, 1, message(kMaximumLabel) + table_number(l_.MAX_DETAIL_LINES) + message(kDetailLinesLabel));
    show(17, 1, message(kSeparatorLabel) + separator_text(l_.DETAIL_SEPARATOR));
    centred(24, message(kColumnHint));
  }

  // n counts from 0 while the screen counts from 1. The text is padded to its full width so that
  // the flag after it stays in the same column however short the line is.
  std::string header_line_row(size_t n) const {
    return message(kHeaderLineLabel) + std::to_string(n + 1) + ": " + FNPAD(l_.HEADER_LINE[n], kMessageLength) +
           message(kExpandLabel) + l_.HEADER_EXPAND[n];
  }
  std::string french_label() const { return message(invoice() ? kFrenchInvoicesLabel : kFrenchReceiptsLabel) + " "; }
  // The amount belongs to the invoice alone, and a pitch of 0 for the other form counts as that
  // form not being set up. Drawing and item 18 both ask here, so they agree.
  bool asks_amount() const { return invoice() && l_.OTHER_FORM_CPI > 0; }
  // Row 24 is shared with hints and the French flag, so it is cleared before the label goes in.
  void show_amount_label() {
    blank_row(24);
    show(24, 1, message(kAmountLabel) + print_using(kAmountTemplate, {l_.AUTO_PRINT_AMOUNT}));
  }

  // The French flag and the amount share row 24. When both apply, the amount drawn last is the one
  // seen at first, and items 17 and 18 each repaint the row when they are reached.
  void draw_payment_page() {
    draw_column_table(kPaymentTitle, l_.payment, 4);
    show(13, 1, message(kFormLinesLabel) + l_.form_word + "? " + table_number(l_.FORM_LINES) + message(kAtLabel) +
                    FNPAD(trim_text(str_integer(l_.FORM_CPI)), 2) + message(kCpiLabel));
    show(14, 1, message(kGeneralMessageLabel) + l_.GENERAL_MESSAGE_1);
    show(15, 1, message(kGeneralMessageLabel) + l_.GENERAL_MESSAGE_2);
    for (size_t n = 0; n < 4; ++n) show(16 + static_cast<int>(n), 1, header_line_row(n));
    show(20, 1, message(kSignatureLabel) + l_.SIGNATURE_LINE);
    show(21, 1, message(kCopiesLabel) + str_integer(l_.COPIES));
    show(22, 1, message(kLinesBetweenLabel) + str_integer(l_.LINES_BETWEEN_RECEIPTS));
    show(23, 1, message(invoice() ? kAutoInvoicesLabel : kAutoReceiptsLabel) + l_.AUTO_PRINT);
    blank_row(24);
    if (b_.COUNTRY_CODE == "C") show(24, 1, french_label() + l_.PRINT_FRENCH);
    if (asks_amount()) show_amount_label();
  }

  // --- the fields --------------------------------------------------------

  // A whole number of at most digits characters at row, column; a negative
  // one, where refused, gets a beep and the field again. The value is shown
  // again one column left. Returns the key that ended the field.
  std::string number_field(int row, int column, int digits, int16_t& value, bool refuse_negative = true) {
    for (;;) {
      // Each round starts from the stored value, so a refused entry is replaced by the old number.
      std::string text = trim_text(str_integer(value));
      std::string key;
      int16_t exit_keys = -1;
      SPINPUT(io_, static_cast<int16_t>(row), static_cast<int16_t>(column), static_cast<int16_t>(digits), 0, -1, 0, 0,
              exit_keys, static_cast<int16_t>(digits), key, text);
      const int16_t typed = basic_cint(basic_val(text));
      if (refuse_negative && typed < 0) {
        // F10 (and Esc) still leaves the editor, keeping the value as it
        // was: a negative one read from a damaged file would otherwise hold
        // the user in the field.
        if (key == b_.KEY_F10) {
          show_number(row, column - 1, value);
          return key;
        }
        screen_.beep();
        continue;
      }
      // Stored before the caller looks at the key, so moving away with an arrow or a page key
      // keeps the entry just as Enter does.
      value = typed;
      show_number(row, column - 1, value);
      return key;
    }
  }

  std::string text_field(int row, int column, std::string& value) {
    std::string text = value;
    std::string key;
    int16_t exit_keys = -1;
    SPINPUT(io_, static_cast<int16_t>(row), static_cast<int16_t>(column), kMessageLength, 0, 0, 0, 0, exit_keys,
            kMessageLength, key, text);
    // Padded to full length, so an emptied field is stored as 35 blanks and not as an empty
    // string.
    value = FNPAD(text, kMessageLength);
    return key;
  }

  // A Y/N flag; anything but Y is stored as N, so a flag always reads back.
  std::string flag_field(int row, int column, std::string& flag) {
    std::string text = flag;
    std::string key;
    int16_t exit_keys = -1;
    SPINPUT(io_, static_cast<int16_t>(row), static_cast<int16_t>(column), 1, 0, 0, -1, 0, exit_keys, 1, key, text);
    flag = text == "Y" ? "Y" : "N";
    show(row, column, flag);
    return key;
  }

  // --- the items ---------------------------------------------------------

  // The key an item passed over answers: on in the direction of travel.
  std::string passed_over() const { return moving_up_ ? b_.KEY_UP : std::string(); }

  std::string heading_item(int page, int item, bool column) {
    // Items count from 1 within the page. With 14 fields on page 1, item 14 of page 2 is index 14
    // + 14 - 1 = 27, the last of the 28 fields.
    HeadingField& f = l_.heading[static_cast<size_t>((page == 1 ? 0 : l_.first_page_count) + item - 1)];
    const int row = kHeadingFirstRow - 1 + item;
    if (!column) return number_field(row, 36, 3, f.line);
    // A field whose line is 0 has its column reset before the column is asked, so an old column
    // does not linger beside it.
    if (f.line == 0) f.column = 0;
    return number_field(row, 52, 3, f.column);
  }

  // Items 1 to 7 are the columns, 8 the first detail line, 9 the detail lines per form, and
  // whatever is left is the separator.
  std::string detail_item(int item) {
    if (item <= 7) return number_field(kDetailFirstRow - 1 + item, 40, 3, l_.detail[static_cast<size_t>(item - 1)].column);
    if (item == 8) {
      blank_row(23);
      blank_row(24);
      show(15, 1, message(kFirstDetailLabel) + table_number(l_.FIRST_DETAIL_LINE));
      for (;;) {
        const std::string key = number_field(15, 41, 3, l_.FIRST_DETAIL_LINE);
        // A first detail line of 0 is refused only when going forward with Enter or Down. Up,
        // Home, End, the page keys and F10 still leave the item with 0 in it.
        if (l_.FIRST_DETAIL_LINE != 0 || !(key.empty() || key == b_.KEY_DOWN)) return key;
      }
    }
    if (item == 9) {
      centred(23, message(kVariableLengthHint) + l_.form_word_lower + message(kVariableLengthTail));
      centred(24, message(kSlipLengthHint));
      const std::string key = number_field(16, 12, 3, l_.MAX_DETAIL_LINES);
      blank_row(23);
      blank_row(24);
      // Keeps two settings from applying together: without a maximum of detail lines the form has
      // no fixed length, and with one there are no lines between receipts. It runs whatever key
      // ended the field, and form_length_item and item 15 of page 4 rely on it.
      if (l_.MAX_DETAIL_LINES == 0) {
        l_.FORM_LINES = 0;
      } else {
        l_.LINES_BETWEEN_RECEIPTS = 0;
      }
      return key;
    }
    centred(24, message(kSeparatorHint));
    // A stored 0 opens as an empty field, and an empty entry reads back as 0.
    std::string text = l_.DETAIL_SEPARATOR == 0 ? "" : trim_text(str_integer(l_.DETAIL_SEPARATOR));
    std::string key;
    int16_t exit_keys = -1;
    SPINPUT(io_, 17, 32, 1, 0, -1, 0, 0, exit_keys, 1, key, text);
    l_.DETAIL_SEPARATOR = basic_cint(basic_val(text));
    // The digit typed is replaced in place by its wording: 2 becomes the text for a printed line.
    show(17, 32, separator_text(l_.DETAIL_SEPARATOR));
    blank_row(24);
    return key;
  }

  std::string form_length_item() {
    // The label on row 13 contains the form's word, so both fields shift with its length: a word
    // of 7 letters puts them at columns 38 and 46.
    const int word = static_cast<int>(l_.form_word.size());
    // The length is asked only when the detail lines are limited; otherwise FORM_LINES keeps the 0
    // set on page 3 and the item goes straight to the pitch.
    if (l_.MAX_DETAIL_LINES > 0) {
      std::string key;
      do key = number_field(13, word + 31, 3, l_.FORM_LINES);
      while (l_.FORM_LINES == 0);
      if (key == b_.KEY_F10) return key;  // Esc leaves at once, as everywhere
    }
    centred(24, message(kFormCpiHint));
    std::string key;
    for (;;) {
      key = number_field(13, word + 39, 2, l_.FORM_CPI);
      const int16_t cpi = l_.FORM_CPI;
      // number_field has already stored the entry, so a refused pitch such as 11 is what the field
      // shows when it opens again.
      if (cpi == 0 || cpi == 10 || cpi == 12 || cpi == 17) break;
    }
    blank_row(24);
    return key;
  }

  // One item made of two fields. Any key but F10 goes from the text to its flag, and the flag's
  // key then decides where to move.
  std::string header_item(size_t n) {
    const int row = 16 + static_cast<int>(n);
    const std::string key = text_field(row, 16, l_.HEADER_LINE[n]);
    if (key == b_.KEY_F10) return key;
    return flag_field(row, 72, l_.HEADER_EXPAND[n]);
  }

  std::string amount_item() {
    show_amount_label();
    for (;;) {
      // Clears the twelve positions of the formatted amount, which starts two columns left of the
      // entry field and would otherwise show beside it.
      show(24, 44, std::string(12, ' '));
      std::string text = FNRJUST(trim_text(str_double(l_.AUTO_PRINT_AMOUNT)), 10);
      std::string key;
      int16_t exit_keys = -1;
      SPINPUT(io_, 24, 46, 10, 0, -1, 0, 0, exit_keys, 10, key, text);
      // Unlike the number fields, leaving here drops what was typed. The stored amount is printed
      // again because its place was blanked above.
      if (key == b_.KEY_F10) {
        show(24, 44, print_using(kAmountTemplate, {l_.AUTO_PRINT_AMOUNT}));
        return key;
      }
      const double amount = FNROUND(basic_val(text), 2);
      // The range is checked after rounding to cents, so what is compared is exactly what would be
      // stored. A refused amount such as -5 beeps, and the field opens again with the stored one.
      if (amount >= 0 && amount < kAmountLimit) {
        l_.AUTO_PRINT_AMOUNT = amount;
        show(24, 44, print_using(kAmountTemplate, {amount}));
        return key;
      }
      screen_.beep();
    }
  }

  std::string payment_item(int item) {
    if (item <= 5) return number_field(kDetailFirstRow - 1 + item, 40, 3, l_.payment[static_cast<size_t>(item - 1)].column);
    switch (item) {
      case 6: return form_length_item();
      case 7: return text_field(14, 18, l_.GENERAL_MESSAGE_1);
      case 8: return text_field(15, 18, l_.GENERAL_MESSAGE_2);
      case 9: case 10: case 11: case 12: return header_item(static_cast<size_t>(item - 9));
      case 13: return flag_field(20, 29, l_.SIGNATURE_LINE);
      // One character wide, so a typed count lies between 0 and 9.
      case 14: return number_field(21, 34, 1, l_.COPIES, false);
      case 15: {
        // A form of fixed length has no lines between receipts, so the item is set to 0, shown as
        // such and passed over without stopping.
        if (l_.FORM_LINES != 0) {
          l_.LINES_BETWEEN_RECEIPTS = 0;
          show_number(22, 33, 0);
          return passed_over();
        }
        centred(24, message(kPaperCutHint));
        centred(25, message(kPaperCutHintTail));
        const std::string key = number_field(22, 34, 2, l_.LINES_BETWEEN_RECEIPTS, false);
        blank_row(24);
        blank_row(25);
        return key;
      }
      case 16: return flag_field(23, 37, l_.AUTO_PRINT);
      case 17: {
        // Going up from item 18 outside Canada, this answers Up and the user lands on item 16;
        // going down it answers an empty key and item 18 follows.
        if (b_.COUNTRY_CODE != "C") return passed_over();
        blank_row(24);
        show(24, 1, french_label() + l_.PRINT_FRENCH);
        return flag_field(24, 34, l_.PRINT_FRENCH);
      }
      default:
        if (!asks_amount()) return passed_over();
        return amount_item();
    }
  }

  // --- the pages ---------------------------------------------------------

  ItemsEnd run_items(int page) {
    int item = 1;
    bool column = false;
    moving_up_ = false;
    const int last = last_item(page);
    for (;;) {
      // Each item method returns an empty key when its field ended without a navigation key, which
      // means go on to the next one.
      const std::string key = page <= 2 ? heading_item(page, item, column)
                              : page == 3 ? detail_item(item)
                                          : payment_item(item);
      if (key.empty()) {
        moving_up_ = false;
        // Only an empty key leads from a field's line to its column. Up and Down go to the line of
        // the neighbouring field.
        if (page <= 2 && !column) {
          column = true;
          continue;
        }
        ++item;
      } else if (key == b_.KEY_UP) {
        moving_up_ = true;
        if (item > 1) --item;
      } else if (key == b_.KEY_DOWN) {
        moving_up_ = false;
        ++item;
      } else if (key == b_.KEY_HOME) {
        moving_up_ = false;
        item = 1;
      } else if (key == b_.KEY_END) {
        moving_up_ = false;
        // If the last item is one that is passed over, End runs off the page: on page 4 of the
        // receipt, item 18 answers an empty key, item becomes 19 and the page counts as passed.
        item = last;
      } else if (key == b_.KEY_PGUP) {
        return ItemsEnd::kPageUp;
      } else if (key == b_.KEY_PGDN) {
        return ItemsEnd::kPageDown;
      } else if (key == b_.KEY_F10) {
        return ItemsEnd::kLeft;
      } else {
        continue;  // stays on the item and the value it was on
      }
      // Every move to an item opens it at its line; the step from line to column skips this by its
      // continue.
      column = false;
      if (item > last) return ItemsEnd::kPassed;
      // An item passed over at the top of the page has no item above it.
      if (item == 1) moving_up_ = false;
    }
  }

  bool correct() {
    blank_row(25);
    std::string answer;
    int16_t column = 0;
    SPYESNO(io_, message(kCorrectQuestion), 25, column, -1, answer, b_.COLOUR_NORMAL);
    return answer == "Y";
  }

  // Each page runs the next one inside itself, so going back is simply a return to the page
  // before.
  PageEnd run_page(int page) {
    draw(page);
    for (;;) {
      const ItemsEnd end = run_items(page);
      if (end == ItemsEnd::kLeft) return PageEnd::kLeft;
      if (end == ItemsEnd::kPageUp) {
        if (page > 1) return PageEnd::kBack;
        continue;  // page 1 starts again at its first item
      }
      // PgDn skips the question on pages 1 to 3, but page 4 asks it however it was ended, so the
      // editor never finishes with yes without an answer there.
      const bool yes = (end == ItemsEnd::kPageDown && page < 4) || correct();
      // The page stays on the screen and its items start again from the first, with the values
      // entered so far.
      if (!yes) continue;
      if (page == 4) return PageEnd::kYes;
      const PageEnd next = run_page(page + 1);
      // Yes and leaving pass up through all the pages at once; only PgUp stops here, and this page
      // must be drawn again because the next one replaced it.
      if (next != PageEnd::kBack) return next;
      draw(page);
    }
  }

  FieldIo& io_;
  const SharedBlock& b_;
  dos::Screen& screen_;
  const std::vector<std::string>& messages_;
  FormLayout& l_;
  // Set by run_items and read by passed_over, so that an item with nothing to ask is skipped in
  // the direction the user was going.
  bool moving_up_ = false;
};

}  // namespace

void edit_layout(FieldIo& io, const std::vector<std::string>& messages, FormLayout& layout) {
  LayoutEditor(io, messages, layout).run();
}

}  // namespace orv::forms
