// FARN, the point-of-sale forms set-up program. Started by the utilities
// program, by the sales front end when no form is set up, or by the
// point-of-sale menu, it offers "Point Of Sale Forms Set Up Menu": the form
// layout grid, the standard receipt and invoice, and the personalisation of
// either (the layout editor, then "Do you wish to save changes"). After each
// job the menu comes back. "M" hands over to the point-of-sale menu; Esc,
// F10 or item 6 back to the program named in CALLER_NAME (the menu when it
// names no program here). A grid printed to the screen-report file is shown
// by the viewer MOTZ, which comes back to FARN.
#pragma once

#include <string>

#include "forms/form_layout.h"
#include "printing/print_output.h"
#include "utilities/frame.h"

namespace orv {

// The file SYSPARAM is read on while a layout is loaded.
inline constexpr int kFarnLoadFile = 2;

class Farn : public ProgramFrame {
 public:
  Farn(dos::Machine& machine, SharedBlock& block);

  enum Message {
    kMenuTitleMessage = 1,
    kMasterMenuMessage = 8,
    kCallerMessage = 9,
    kPleaseWaitMessage = 10,
  };

 protected:
  void job() override;

 private:
  void run_choice(const std::string& choice);
  void personalise(forms::Form form);
  void grid();
  [[noreturn]] void leave(int message_no, const std::string& target);

  PrintOutput printer_;
  // The invoice amount in memory: 0 as FARN starts, then what the last
  // personalisation of the invoice loaded and edited; the standard invoice
  // is saved with it.
  double invoice_amount_ = 0;
};

}  // namespace orv
