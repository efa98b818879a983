#include "forms/farn.h"

#include <vector>

#include "forms/layout_editor.h"
#include "forms/layout_grid.h"
#include "forms/standard_layout.h"
#include "platform/program_control.h"
#include "platform/screen.h"
#include "shared/basic/basic_text.h"
#include "shared/entry/menu_window.h"
#include "utilities/program_tables.h"

namespace orv {

namespace {

constexpr int kMenuItems = 6;
// What "M" asks of the point-of-sale menu, as every set-up program does.
constexpr char kMasterMenuRequest[] = "ZANTRAVE";

}  // namespace

Farn::Farn(dos::Machine& machine, SharedBlock& block)
    : ProgramFrame(machine, block, farn_frame()), printer_(machine, io(), statements(), farn_frame().form) {}

void Farn::job() {
  std::vector<std::string> items(1);
  for (int k = 2; k <= kMenuItems + 1; ++k) items.push_back(rtrim_text(message(k)));
  SharedBlock& b = block();
  for (;;) {
    machine().screen.color(b.COLOUR_NORMAL, b.COLOUR_BACKGROUND);
    machine().screen.cls();
    std::string key, choice;
    SPMENWIN(io(), kMenuItems, message(kMenuTitleMessage), items, key, choice);
    if (key == b.KEY_F10 || (key.empty() && choice == "6")) {
      // CALLER_NAME as it came is the way back; the menu when it names no
      // program here, or FARN itself: the viewer of a grid printed to the
      // screen comes back under FARN's name, and FARN would start itself
      // again at every Esc.
      const std::string caller = b.CALLER_NAME;
      const bool present = caller != own_name() && machine().control.is_program_name(caller) &&
                           program_file_present(machine().files, caller);
      leave(kCallerMessage, present ? caller : program_name("MENU"));
    }
    if (choice == "M") {
      b.MENU_REQUEST = kMasterMenuRequest;
      leave(kMasterMenuMessage, program_name("MENU"));
    }
    run_choice(choice);
  }
}

void Farn::run_choice(const std::string& choice) {
  dos::FileTable& files = machine().files;
  if (choice == "1") return grid();
  if (choice == "2" || choice == "3") {
    return forms::standard_form_job(io(), statements(), files, resource(), messages(),
                                    choice == "2" ? forms::Form::kReceipt : forms::Form::kInvoice, invoice_amount_);
  }
  if (choice == "4" || choice == "5") return personalise(choice == "4" ? forms::Form::kReceipt : forms::Form::kInvoice);
}

void Farn::personalise(forms::Form form) {
  forms::FormLayout layout = forms::load_standard_layout(resource(), messages(), form);
  layout.AUTO_PRINT_AMOUNT = invoice_amount_;  // kept when the file holds no layouts
  forms::load_form_layout(statements(), machine().files, block(), kFarnLoadFile, layout);
  forms::edit_layout(io(), messages(), layout);
  if (form == forms::Form::kInvoice) invoice_amount_ = layout.AUTO_PRINT_AMOUNT;
  if (forms::ask_save_changes(io(), messages())) forms::save_form_layout(statements(), machine().files, block(), layout);
}

void Farn::grid() {
  forms::layout_grid_job(printer_, messages());
  if (printer_.to_screen_report()) orderly_exit({"", program_name("MOTZ")});
}

void Farn::leave(int message_no, const std::string& target) {
  orderly_exit({rtrim_text(message(message_no)) + rtrim_text(message(kPleaseWaitMessage)), target});
}

}  // namespace orv
