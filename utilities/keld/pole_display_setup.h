// The pole display's set-up (KELD's "Set up pole display"): the model and
// the port from two pick lists, the characters it shows (16-20, else 20),
// a test text sent on file 19 in the model's line selection, and the user's
// word that the digits appeared. Its bytes of the PSCC settings record (16,
// 17-18, 25-26) are saved at the end and only they. A display that cannot be
// opened is told by KELD's device answers, gets nothing sent, and is saved
// as none, as are a "No" to the question, "None" and Esc in either list.
#pragma once

#include <string>

#include "utilities/keld/set_up_job.h"

namespace orv {

inline constexpr int kPoleDeviceFile = 19;

class PoleDisplaySetUp {
 public:
  explicit PoleDisplaySetUp(SetUpJob job) : job_(job) {}
  void run();

  // The test text of a model at a width, line by line as it is sent (each
  // line then ended by CR LF).
  static std::vector<std::string> test_lines(int model, int width);

 private:
  void read_start_values();
  bool choose_model();
  bool choose_port();
  void enter_width();
  void test_display();
  std::string device_text() const;
  void save();

  SetUpJob job_;
  int model_ = 0, port_ = 0, width_ = 0;
};

}  // namespace orv
