// MENU, the stand-in of the point-of-sale menu: a pick window of every job
// of the seven programs, each started with the CALLER_NAME it expects (the
// menu's own name, or the entry code that selects the job: SALK for KELD's
// removal of posted invoices, PIXO for GRAX's receipts detail report, QUAM
// and RYDO for HULV's layaway and rental reports), the change of division
// and profit centre and of the accounting date, and the sign-off back to
// ORVANTIS. A program whose file is not in the program directory answers
// "not installed" and the menu comes back. Started at the end of an
// unattended posting run (RUN_MODE "AUTO"), it ends the run.
//
// The sales program and the printing program take part in the sale cycle,
// whose settings the sales front end fills into the long part of the
// shared block: started from here, without the front end, they are handed
// the same settings, read from the store's files as the front end reads
// them (its set-up checks and its question left out; the sale is made in
// the menu's profit centre). Every other program gets the long part empty,
// as from any short-form program: posting in particular takes a block
// without a transaction as its batch run from the menu.
//
// Resource: MESS 1 the title, 2 the key hint, 3 "Division: ", 4 "Profit
// centre: ", 5 "Clerk: ", 6 " is not installed.", 7 ". Please wait ...",
// 8 the key hint of the date field, 9 not used, 10 "What is the accounting
// date?", 11 the divisions window title, 12 the profit centres window title,
// 13 the key hint of the division and profit centre windows, 14 the jobs
// window title, 15 "Included" (the cash customer's included city tax).
// JOBS: one line per job: the item text, the program code ("*DIV", "*DATE"
// and "*OFF" for the menu's own jobs), the code placed in CALLER_NAME
// ("MENU" for the menu's own name) and the loading message.
#pragma once

#include <string>
#include <vector>

#include "suite/stand_in.h"

namespace orv {

FrameTable menu_frame();

// One job of the menu.
struct MenuJob {
  std::string text, program, caller, loading;
};

class PosMenu : public StandIn {
 public:
  PosMenu(dos::Machine& machine, SharedBlock& block) : StandIn(machine, block, menu_frame()) {}

  const std::vector<MenuJob>& jobs() const { return jobs_; }

 protected:
  void job() override;

 private:
  void read_jobs();
  void draw_menu();
  // The job picked, or 0 when the user left the window.
  // The job picked, 0 when the clerk signs off, kNoJobPicked for a key
  // that leaves the menu where it is.
  int pick_job();
  static constexpr int kNoJobPicked = -1;
  void start(const MenuJob& job);
  // The long part of the block for the program of a job: the sale settings
  // for the sales program and the printing program, else empty.
  void prepare_long_part(const MenuJob& job);
  void change_division();
  void change_date();
  std::string pick_code(const std::string& title, const std::vector<std::pair<std::string, std::string>>& codes,
                        const std::string& current);

  std::vector<MenuJob> jobs_;  // element 0 unused
  int last_choice_ = 1;
};

}  // namespace orv
