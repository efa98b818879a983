// The cash drawer's set-up (KELD's "Set up cash drawer port"): the port the
// drawer hangs on, picked from a lettered list of the eleven ports (COM1-4,
// LPT1-4, the terminal's drawers Willow 1 and 2, None); for COM and LPT
// ports the mode ("pulses"), the codes the mode sends and, for a serial
// drawer, its baud rate (1-20000; installations with country code "B" take
// their serial options from COMnPORT.BAT instead); a test that opens the
// drawer on file 19; whether it opens only on cash payments. The drawer's
// bytes of the PSCC settings record (5-11, 14-15, 19-20, 23-24, 27) are saved
// at the end and only they; Esc at the list, or F10 or Esc in an entry,
// leaves the job with nothing saved. A drawer that does not answer its test
// is told by KELD's device answers and saved inactive.
#pragma once

#include "utilities/keld/set_up_job.h"

namespace orv {

inline constexpr int kDrawerDeviceFile = 19;
// The drawer ports as stored: 1-4 COM1-COM4, 5-8 LPT1-LPT4, 9 and 10 the
// terminal's drawers, 11 none.
inline constexpr int kDrawerPortCount = 11;
inline constexpr int kNoDrawerPort = 11;

class CashDrawerSetUp {
 public:
  explicit CashDrawerSetUp(SetUpJob job) : job_(job) {}
  void run();

 private:
  struct Settings {
    std::string active = "N";
    int port = 0, c1 = 0, pulses = 0, baud = 0, c2 = 0, c3 = 0;
    std::string cash_only = "Y";
  };
  void read_start_values();
  bool choose_port();
  bool enter_port_settings();
  // One numeric entry on row 24: false when F10 or Esc left it.
  bool enter_number(int prompt, int prompt_column, int entry_column, int digits, int& value);
  void test_drawer();
  void send_opening_characters();
  std::string device_name() const;
  void save();

  SetUpJob job_;
  Settings s_;
  bool failed_ = false;
};

}  // namespace orv
