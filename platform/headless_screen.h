// The headless presenter: the screen as UTF-8 text, for tests and golden
// files. Each of the 25 rows becomes its 80 glyphs (CP437 through the same
// table the terminal uses) with trailing blanks cut, followed by a line end.
#pragma once

#include <string>

#include "platform/screen.h"

namespace dos {

// The whole screen as UTF-8 text, 25 lines.
std::string screen_text(const Screen& screen);
// One row (1-25) as UTF-8, trailing blanks cut.
std::string screen_row_text(const Screen& screen, int row);

// Keeps the text of the last presented screen and counts beeps: a program
// test sees what the user would have seen at each keyboard read.
class HeadlessPresenter : public ScreenPresenter {
 public:
  void present(const Screen& screen) override;
  void beep() override { ++beeps_; }
  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }

  const std::string& last_text() const { return last_text_; }
  int presents() const { return presents_; }
  int beeps() const { return beeps_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }

 private:
  std::string last_text_;
  int presents_ = 0;
  int beeps_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
};

}  // namespace dos
