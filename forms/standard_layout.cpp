/*
 * Builds a form's standard layout from the text resource and, if the user agrees, saves it as the
 * form's layout. standard_form_job runs the steps in order: load_standard_layout fills a local
 * FormLayout from HEAD and DET, set_up_standard_form may put the P40 values over it, and
 * save_form_layout is reached only after a Y to the save question. The resource is read by
 * position, so the order of reads must match the order of its lines and items. Until the save, the
 * changes are in the local layout alone.
 */
#include "forms/standard_layout.h"

#include "platform/dos_error.h"
#include "shared/basic/basic_text.h"
#include "shared/basic/formula.h"
#include "shared/entry/messages.h"

namespace orv::forms {

namespace {

// The numeric value of item k of a resource line, as a BASIC integer.
int16_t item_number(const std::string& line, int k) {
  // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  // 32767.4 still fits as 32767, while 32767.5 raises the overflow error, which names the whole
  // resource line.
  const double v = basic_val(FNFIELD(line, k));
  if (v < -32768.5 || v >= 32767.5) throw dos::Error(dos::kOverflow, "resource item " + line);
  return static_cast<int16_t>(v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5));
}

// Called before a count is relied on, so that a wrong resource stops the load instead of shifting
// every later line or running past the heading array.
void expect_count(int found, int wanted, const char* what) {
  if (found != wanted)
    throw dos::Error(dos::kIllegalFunctionCall,
                     std::string("layout resource: ") + what + " count " + std::to_string(found));
}

const std::string& message_of(const std::vector<std::string>& messages, int k) {
  static const std::string none;
  return k >= 0 && static_cast<size_t>(k) < messages.size() ? messages[static_cast<size_t>(k)] : none;
}

// Takes off one blank at most: "Receipt " becomes "Receipt".
std::string without_trailing_blank(std::string word) {
  if (!word.empty() && word.back() == ' ') word.pop_back();
  return word;
}

// The line of four header lines with flags, signature line and lines
// between receipts, as DET's last line and P40's line 4 hold it.
void take_header_line(const std::string& line, FormLayout& l) {
  // Text and flag alternate: n = 2 takes items 5 and 6. The four pairs use up items 1 to 8, so the
  // signature line is item 9.
  for (int n = 0; n < 4; ++n) {
    l.HEADER_LINE[static_cast<size_t>(n)] = FNFIELD(line, 2 * n + 1);
    l.HEADER_EXPAND[static_cast<size_t>(n)] = FNFIELD(line, 2 * n + 2);
  }
  l.SIGNATURE_LINE = FNFIELD(line, 9);
  l.LINES_BETWEEN_RECEIPTS = item_number(line, 10);
}

void take_length_line(const std::string& line, FormLayout& l) {
  l.FORM_LINES = item_number(line, 1);
  l.FORM_CPI = item_number(line, 2);
  l.GENERAL_MESSAGE_1 = FNFIELD(line, 3);
  l.GENERAL_MESSAGE_2 = FNFIELD(line, 4);
}

void reset_options(FormLayout& l) {
  l.COPIES = 1;
  l.AUTO_PRINT = "N";
  l.PRINT_FRENCH = "N";
}

}  // namespace

FormLayout load_standard_layout(const TextResource& res, const std::vector<std::string>& messages, Form form) {
  // The form's words come from the messages; the resource supplies the fields and settings below.
  FormLayout l = empty_layout(form, message_of(messages, kReceiptWordMessage),
                              message_of(messages, kInvoiceWordMessage));
  const std::string head = res.parameters("HEAD");
  l.first_page_count = item_number(head, 1);
  l.heading_row_offset = item_number(head, 2);
  expect_count(l.first_page_count, sysparam::kHeadingFieldsPerRecord, "first heading page");
  int at = 0;
  auto heading_line = [&](int k) {
    const std::string line = res.line("HEAD", ++at);
    HeadingField& f = l.heading[static_cast<size_t>(k)];
    f.name = FNFIELD(line, 1);
    f.length = item_number(line, 2);
    f.line = item_number(line, 3);
    f.column = item_number(line, 4);
    return line;
  };
  for (int k = 0; k < l.first_page_count; ++k) {
    const std::string line = heading_line(k);
    // The second page's count stands only on the last line of the first page, so it must be picked
    // up here before the second loop can run.
    if (k == l.first_page_count - 1) l.second_page_count = item_number(line, 5);
  }
  expect_count(l.second_page_count, sysparam::kHeadingFieldsPerRecord, "second heading page");
  for (int k = 0; k < l.second_page_count; ++k) heading_line(l.first_page_count + k);

  const std::string det = res.parameters("DET");
  l.detail_count = item_number(det, 1);
  l.detail_row_offset = item_number(det, 2);
  expect_count(l.detail_count, sysparam::kDetailFieldCount, "detail");
  at = 0;
  auto column_line = [&](ColumnField& f) {
    const std::string line = res.line("DET", ++at);
    f.name = FNFIELD(line, 1);
    f.length = item_number(line, 2);
    f.column = item_number(line, 3);
  };
  for (ColumnField& f : l.detail) column_line(f);
  const std::string settings = res.line("DET", ++at);
  l.FIRST_DETAIL_LINE = item_number(settings, 1);
  l.MAX_DETAIL_LINES = item_number(settings, 2);
  l.DETAIL_SEPARATOR = item_number(settings, 3);
  l.payment_count = item_number(settings, 4);
  expect_count(l.payment_count, sysparam::kPaymentFieldCount, "payment");
  for (ColumnField& f : l.payment) column_line(f);
  take_length_line(res.line("DET", ++at), l);
  take_header_line(res.line("DET", ++at), l);
  reset_options(l);
  l.AUTO_PRINT_AMOUNT = 0;
  l.OTHER_FORM_CPI = 0;
  return l;
}

// Changes only positions and settings, so layout must already hold the names and print lengths.
// AUTO_PRINT_AMOUNT and OTHER_FORM_CPI keep their values too.
void apply_forty_column_layout(const TextResource& res, FormLayout& l) {
  const std::string first = res.parameters("P40");
  const std::string second = res.line("P40", 1);
  for (int k = 1; k <= sysparam::kHeadingFieldsPerRecord; ++k) {
    HeadingField& a = l.heading[static_cast<size_t>(k - 1)];
    a.line = item_number(first, 2 * k - 1);
    a.column = item_number(first, 2 * k);
    HeadingField& b = l.heading[static_cast<size_t>(sysparam::kHeadingFieldsPerRecord + k - 1)];
    b.line = item_number(second, 2 * k - 1);
    b.column = item_number(second, 2 * k);
  }
  const std::string detail = res.line("P40", 2);
  for (int k = 1; k <= sysparam::kDetailFieldCount; ++k)
    l.detail[static_cast<size_t>(k - 1)].column = item_number(detail, k);
  l.FIRST_DETAIL_LINE = item_number(detail, 8);
  l.MAX_DETAIL_LINES = item_number(detail, 9);
  l.DETAIL_SEPARATOR = item_number(detail, 10);
  // One line holds it all: items 1 to 7 are the detail columns, 8 to 10 the settings and 11 to 15
  // the payment columns.
  for (int k = 1; k <= sysparam::kPaymentFieldCount; ++k)
    l.payment[static_cast<size_t>(k - 1)].column = item_number(detail, 10 + k);
  take_length_line(res.line("P40", 3), l);
  take_header_line(res.line("P40", 4), l);
  reset_options(l);
}

bool set_up_standard_form(FieldIo& io, const TextResource& resource, const std::vector<std::string>& messages,
                          FormLayout& layout) {
  dos::Screen& screen = io.screen;
  const SharedBlock& b = io.block;
  screen.color(b.COLOUR_NORMAL);
  screen.cls();
  SPBORDER(io, 1, 21);
  const std::string title = message_of(messages, kInitializeMessage) + message_of(messages, kStandardWordMessage) +
                            without_trailing_blank(layout.form_word);
  screen.color(b.COLOUR_NORMAL);
  screen.locate(2, 20);
  screen.print(title);
  screen.locate(3, 20);
  std::string underline;
  // One frame character for each title character keeps the rule as long as the title.
  for (size_t i = 0; i < title.size(); ++i) underline += b.FRAME_CHAR_21;
  screen.print(underline);

  std::string forty, initialise;
  int16_t column = 5;
  SPYESNO(io, message_of(messages, kFortyColumnMessage), 5, column, 0, forty, b.COLOUR_NORMAL);
  // Set again so that the second question starts from column 5 whatever the first call left in the
  // variable.
  column = 5;
  SPYESNO(io, message_of(messages, kInitializeMessage) + without_trailing_blank(layout.form_word_lower) +
                  message_of(messages, kToStandardsMessage),
          6, column, 0, initialise, b.COLOUR_NORMAL);
  // The 40-column answer takes effect only after this test, so an N here leaves layout untouched
  // even after a Y to the first question.
  if (initialise != "Y") return false;
  if (forty == "Y") apply_forty_column_layout(resource, layout);
  return true;
}

bool ask_save_changes(FieldIo& io, const std::vector<std::string>& messages) {
  io.screen.color(io.block.COLOUR_NORMAL);
  io.screen.locate(25, 1);
  // Clears the row first, so that no older text shows beside the question.
  io.screen.print(std::string(79, ' '));
  std::string answer;
  int16_t column = 0;
  SPYESNO(io, message_of(messages, kSaveChangesMessage), 25, column, 0, answer, io.block.COLOUR_NORMAL);
  return answer == "Y";
}

void standard_form_job(FieldIo& io, dos::Statements& statements, dos::FileTable& files,
                       const TextResource& resource, const std::vector<std::string>& messages, Form form,
                       double amount) {
  FormLayout layout = load_standard_layout(resource, messages, form);
  // Must follow the load, which sets the amount to 0. The 40-column values do not touch it, so it
  // reaches the save unchanged.
  layout.AUTO_PRINT_AMOUNT = amount;
  // Without a Y to the set-up the save question is not asked and nothing is written.
  if (!set_up_standard_form(io, resource, messages, layout)) return;
  if (ask_save_changes(io, messages)) save_form_layout(statements, files, io.block, layout);
}

}  // namespace orv::forms
