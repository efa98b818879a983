// KELD's removal of posted invoices: the warning screen, the cut-off date
// and the question, then the removal itself (invoice_removal.h) with its
// progress on rows 19, 23 and 24.
#include "platform/screen.h"
#include "shared/basic/formula.h"
#include "shared/basic/print_template.h"
#include "shared/entry/date_field.h"
#include "shared/entry/messages.h"
#include "utilities/keld/invoice_removal.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

enum RemovalMessage {
  kTitle = 51,
  kFirstWarning = 52,
  kCutOffPrompt = 59,
  kBodyPass = 60,
  kRemovingInvoice = 61,
  kHeaderPass = 62,
  kContinueQuestion = 74,
  kBodyCountDisagrees = 90,
  kDetailsCountDisagrees = 91,
};

// The warning texts and the rows they stand on (column 9).
constexpr int kWarningRows[] = {7, 8, 9, 11, 13, 14, 15};

}  // namespace

bool Keld::finish_interrupted_removal() {
  return removal::finish_interrupted_removal(machine().files, statements(), removal::names(block()));
}

void Keld::remove_posted_invoices() {
  std::string cut_off;
  if (!ask_cut_off(cut_off)) return;
  SharedBlock& b = block();
  dos::Screen& screen = machine().screen;
  int64_t total = 0;
  removal::Screen shown;
  shown.pass = [&](int pass, int64_t records) {
    total = records;
    clear_row(24);
    screen.locate(24, 1);
    screen.print(FNCENTRE(b, screen, message(pass == 1 ? kBodyPass : kHeaderPass)));
    screen.locate(23, 29);
    screen.print(print_using("[       ] of [#######]", {static_cast<double>(total)}));
  };
  shown.progress = [&](int64_t record, const std::string* removed) {
    screen.locate(23, 30);
    screen.print(print_using("#######", {static_cast<double>(record)}));
    if (removed == nullptr) return;
    screen.locate(19, 5);
    screen.print(message(kRemovingInvoice) + print_using("[\\    \\]", {*removed}));
  };
  // Said before the files are opened: another station holding one keeps
  // the job waiting there.
  clear_row(24);
  screen.locate(24, 1);
  screen.print(FNCENTRE(b, screen, message(kBodyPass)));
  const removal::Outcome outcome =
      removal::remove_posted_invoices(machine().files, statements(), removal::names(b), cut_off, shown);
  clear_row(24);
  if (outcome == removal::Outcome::kBodyCountDisagrees) SPSPACE(io(), message(kBodyCountDisagrees), 24, b.COLOUR_MESSAGE);
  if (outcome == removal::Outcome::kDetailsCountDisagrees)
    SPSPACE(io(), message(kDetailsCountDisagrees), 24, b.COLOUR_MESSAGE);
}

// The warning screen and the cut-off date, on or before ACCOUNTING_DATE;
// false when the user leaves with F10 or answers N.
bool Keld::ask_cut_off(std::string& cut_off) {
  SharedBlock& b = block();
  dos::Screen& screen = machine().screen;
  screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
  screen.cls();
  SPBORDER(io(), 1, 20);
  screen.locate(3, 29);
  screen.print(message(kTitle));
  screen.locate(4, 29);
  std::string line;
  for (int k = 0; k < 22; ++k) line += b.FRAME_CHAR_21;
  screen.print(line);
  for (int k = 0; k < 7; ++k) {
    screen.locate(kWarningRows[k], 9);
    screen.print(message(kFirstWarning + k));
  }
  screen.locate(17, 9);
  screen.print(message(kCutOffPrompt));
  cut_off = b.ACCOUNTING_DATE;
  for (;;) {
    std::string key;
    SPDATE(io(), 17, 38, 1, kDateAnyValid, key, cut_off);
    if (key == b.KEY_F10) return false;
    if (!key.empty()) continue;
    if (cut_off <= b.ACCOUNTING_DATE) break;
    screen.beep();
  }
  std::string answer;
  int16_t column = 0;
  SPYESNO(io(), message(kContinueQuestion), 24, column, 1, answer, b.COLOUR_MESSAGE);
  return answer == "Y";
}

void Keld::clear_row(int row) {
  dos::Screen& screen = machine().screen;
  screen.locate(row, 1);
  screen.print(std::string(79, ' '));
}

}  // namespace orv
