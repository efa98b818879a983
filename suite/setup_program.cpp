#include "suite/setup_program.h"

namespace orv {

FrameTable setup_frame(const std::string& code) {
  // Long form: WINQ's set-up checks send the sale settings through here and
  // get them back unchanged.
  return {code, BlockForm::kLong, KeyLineHiding::kNotHidden, RightsCheck::kNone, {"MESS"}};
}

void SetupProgram::job() {
  draw_screen(message(1), message(2));
  show(8, 40 - static_cast<int>(message(3).size()) / 2, message(3));
  const std::string asked_by = message(4) + block().CALLER_NAME + ".";
  show(10, 40 - static_cast<int>(asked_by.size()) / 2, asked_by);
  tell("");
  // The sales front end starts its set-up programs to have a gap filled and
  // checks again when they hand back; this one fills none, so going back
  // would send the clerk round the same two screens for ever. The point of
  // sale menu comes back instead.
  const bool sale_gate = block().CALLER_NAME == program_name("WINQ");
  // The program handed back to draws its menu window over what it finds
  // (KELD's utilities menu), so this screen goes first.
  clear_screen();
  orderly_exit({message(5) + message(6), sale_gate ? program_name("MENU") : caller_or_menu()});
}

}  // namespace orv
