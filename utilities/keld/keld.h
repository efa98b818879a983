// KELD, the point-of-sale utilities and set-up program. Started from the
// point-of-sale menu it reads the tender file's settings (converting the
// tender file of the previous release once), shows the utilities menu and
// hands over to the set-up program the user picks; started with the entry
// code SALK it removes the posted invoices and returns to the menu; started
// by the sales program it runs only the tender set-up and hands back.
//
// Its own case of the error handler: a program picked that is not installed
// (error 53 at the hand-over) shows message 72 and hands over through
// CALLER_NAME, or to MENU when that program is missing too; a second missing
// program there ends KELD with the error's report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/record.h"
#include "utilities/frame.h"
#include "utilities/keld/device_answers.h"
#include "utilities/keld/set_up_job.h"

namespace orv {

// The tender file and the parameter file of the driver and the conversion,
// by number.
inline constexpr int kTenderFile = 2;
inline constexpr int kParameterFile = 6;

class Keld : public ProgramFrame {
 public:
  Keld(dos::Machine& machine, SharedBlock& block);

  // The messages of the driver, by their numbers in MESS.
  enum Message {
    kReturningToMenu = 4,
    kReturningToSales = 5,
    kReturningToMasterMenu = 6,
    kPleaseWait = 9,
    kNotInstalled = 72,
    kTenderFileDamaged = 92,
  };

  // The valid division codes, sorted (element 0 unused).
  const std::vector<std::string>& division_codes() const { return division_codes_; }

 protected:
  void job() override;
  std::optional<dos::Resume> own_error_case(const dos::Error& error, int statement) override;

 private:
  // The driver's steps.
  void build_division_codes();
  void read_tender_settings();
  void menu();
  [[noreturn]] void leave(const std::string& text, const std::string& code, bool keep_caller_name);

  // The tender set-up (keld_tenders.cpp).
  void tender_setup();

  // The upgrade of an old tender file (keld_upgrade.cpp): true when the file
  // was converted; false when it is refused, which the driver answers by
  // returning to MENU. upgrade_under_way: a conversion was stopped part way,
  // which the next start finishes.
  bool upgrade_tender_file();
  bool upgrade_under_way();

  // The removal of posted invoices (keld_removal.cpp), and the finish of
  // one stopped between its two file replacements.
  void remove_posted_invoices();
  bool ask_cut_off(std::string& cut_off);
  bool finish_interrupted_removal();
  void clear_row(int row);

  // The set-up jobs of the devices and options, each in its own file: the
  // card-authorization package, the cash drawer, the pole display and the
  // posting options.
  void card_authorizations();
  void cash_drawer();
  void pole_display();
  void posting_options();
  SetUpJob set_up_job();

  std::vector<std::string> division_codes_;
  // The drawer's and the pole display's failure marks and texts.
  DeviceAnswers device_answers_;
  // KELD's copy of the settings record of PSCC (bytes 1-35 are its fields).
  dos::Record settings_;
  // The tender file was converted at this start: the tender set-up runs at
  // once and saves without asking.
  bool converted_ = false;
  // The upgrade was refused: KELD returns to MENU at once.
  bool upgrade_refused_ = false;
};

}  // namespace orv
