// The posting and multi-store options (KELD's "Set up posting options"):
// real-time or end-of-day posting of the general ledger, and, where the
// suite's polling program CIWU0701.EXE is installed, the store's part in
// multi-store polling (none, head office, or remote store with its division
// and what it transfers to the head office). Saved after "Are the above
// correct": for every installation that is not a head office the polling
// transfer record in POLLING.<division>, then bytes 1-4 and 21-22 of the
// PSCC settings record. A division code is only ever two letters, digits or
// blanks, so it never names another file.
#pragma once

#include <string>
#include <vector>

#include "utilities/keld/set_up_job.h"

namespace orv {

inline constexpr int kPollingFile = 25;

class PostingOptions {
 public:
  // division_codes: KELD's sorted list of the valid codes (element 0 unused).
  PostingOptions(SetUpJob job, const std::vector<std::string>& division_codes)
      : job_(job), division_codes_(division_codes) {}
  void run();

  // The polling file's name for a division: "POLLING." + the code, or
  // "POLLING" for a blank one.
  static std::string polling_file_name(const std::string& division);

 private:
  void read_start_values();
  void draw();
  void ask_real_time();
  void ask_polling();
  void enter_division(int prompt);
  void ask_transfers();
  void save();
  bool write_polling_file();

  SetUpJob job_;
  const std::vector<std::string>& division_codes_;
  std::string real_time_ = "Y", polling_ = "N", head_office_ = "N", division_ = "  ";
  std::string inventory_ = "N", receivables_ = "N", ledger_ = "N", purchase_orders_ = "N";
};

}  // namespace orv
