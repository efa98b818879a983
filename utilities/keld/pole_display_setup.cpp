#include "utilities/keld/pole_display_setup.h"

#include <cmath>

#include "platform/file_table.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "printing/port_options.h"
#include "shared/basic/basic_text.h"
#include "shared/entry/field_editor.h"
#include "shared/entry/messages.h"
#include "shared/entry/pick_window.h"
#include "store/system_layouts.h"
#include "utilities/keld/device_answers.h"
#include "utilities/keld/keld.h"

namespace orv {

namespace {

// The job's own statements (the open is KELD's device answer 34400).
constexpr int kReadPoleSettingsStatement = 34100;
constexpr int kSendPoleTestStatement = 34410;
constexpr int kClosePoleStatement = 34420;
constexpr int kSavePoleSettingsStatement = 34500;

enum : int {
  kPoleDisplayTitle = 7,
  kNone = 27,
  kWidthPrompt = 45,
  kPortTitle = 73,
  kPressEnterToTest = 83,
  kNumbersShownQuestion = 84,
  kPoleInactive = 85,
};

constexpr int kModelCount = 5;  // four models and None
constexpr int kPortCount = 9;   // COM1-4, LPT1-4 and None
constexpr int kDefaultWidth = 20;

// A stored number as a 2-character text, as STR$ gives it and its last two
// characters keep it: " 0", " 3", "20".
std::string two_characters(int n) {
  const std::string text = (n < 0 ? "" : " ") + std::to_string(n);
  return text.substr(text.size() >= 2 ? text.size() - 2 : 0);
}

int stored_number(const dos::Record& r, const TextField& field) {
  const double value = basic_val(field.get(r));
  return std::abs(value) < 100 ? static_cast<int>(value) : 0;
}

}  // namespace

void Keld::pole_display() { PoleDisplaySetUp(set_up_job()).run(); }

std::vector<std::string> PoleDisplaySetUp::test_lines(int model, int width) {
  const std::string t = std::string("12345678901234567890").substr(0, static_cast<size_t>(width));
  switch (model) {
    case 1: return {"\x0E" + t, "\x0F" + t};
    case 2: return {"!#1" + t, "!#2" + t};
    case 3: return {"\x1B\x3D\x02", t, t};
    case 4: return {"\x11\x0A", t + t};
    default: return {};
  }
}

void PoleDisplaySetUp::run() {
  read_start_values();
  if (choose_model() && choose_port()) {
    enter_width();
    test_display();
  }
  if (model_ == 0) {
    clear_row(job_, 24);  // the menu's hint line may still stand there
    SPSPACE(job_.io, job_.message(kPoleInactive), 24, 0);
  }
  save();
  clear_row(job_, 24);
}

void PoleDisplaySetUp::read_start_values() {
  const dos::Record r = read_job_settings(job_, kReadPoleSettingsStatement);
  model_ = stored_number(r, pscc::POLE_MODEL);
  port_ = stored_number(r, pscc::POLE_PORT);
  width_ = stored_number(r, pscc::POLE_WIDTH);
}

// The model: "None" or Esc store no pole display.
bool PoleDisplaySetUp::choose_model() {
  std::vector<std::string> models{"", "ADM 787/788", "Aedex PSD-216", "Epson DM-D101", "Ultimate PD220XL",
                                  job_.message(kNone)};
  int16_t row = 24, column = 0, count = kModelCount;
  std::string style;
  int16_t choice = static_cast<int16_t>(model_ >= 1 && model_ < kModelCount ? model_ : kModelCount);
  SPOPTWIN(job_.io, row, column, job_.message(kPoleDisplayTitle), count, models, style, choice);
  if (choice < 1 || choice >= kModelCount) {
    model_ = port_ = 0;
    return false;
  }
  model_ = choice;
  return true;
}

// The port: "None", and Esc too, store no pole display (a model without a
// port is no display).
bool PoleDisplaySetUp::choose_port() {
  std::vector<std::string> ports{""};
  for (int n = 1; n <= 4; ++n) ports.push_back("COM" + std::to_string(n) + ":");
  for (int n = 1; n <= 4; ++n) ports.push_back("LPT" + std::to_string(n) + ":");
  ports.push_back(job_.message(kNone));
  int16_t row = 24, column = 0, count = kPortCount;
  std::string style;
  int16_t choice = static_cast<int16_t>(port_ >= 1 && port_ < kPortCount ? port_ : kPortCount);
  SPOPTWIN(job_.io, row, column, job_.message(kPoleDisplayTitle) + job_.message(kPortTitle), count, ports, style,
           choice);
  if (choice < 1 || choice >= kPortCount) {
    model_ = port_ = 0;
    return false;
  }
  port_ = choice;
  return true;
}

// The width: 16-20, anything else taken as 20.
void PoleDisplaySetUp::enter_width() {
  dos::Screen& screen = job_.io.screen;
  clear_row(job_, 24);
  screen.locate(24, 17);
  screen.print(job_.message(kWidthPrompt));
  std::string text = std::to_string(width_ >= 16 && width_ <= 20 ? width_ : kDefaultWidth);
  int16_t exit_keys = 0;
  std::string key;
  SPINPUT(job_.io, 24, 62, 2, 0, -1, 0, 0, exit_keys, 2, key, text);
  const double typed = basic_val(text);
  width_ = typed >= 16 && typed <= 20 ? static_cast<int>(std::nearbyint(typed)) : kDefaultWidth;
  if (width_ < 16 || width_ > 20) width_ = kDefaultWidth;
  clear_row(job_, 24);
}

// "Press <Enter> to test pole display.": Enter opens the display and sends
// the test text; nothing is sent to a display that could not be opened.
void PoleDisplaySetUp::test_display() {
  centred_on_row(job_, 24, job_.message(kPressEnterToTest));
  job_.io.screen.show_cursor(false);
  const std::string key = wait_key(job_.io);
  clear_row(job_, 24);
  dos::FileTable& files = job_.files;
  job_.answers.begin_pole_test();
  if (key == dos::keys::kEnter) {
    const std::string port = "COM" + std::to_string(port_);
    job_.answers.set_pole_device(port_ <= 4 && job_.io.block.COUNTRY_CODE == "B" ? port : device_text());
    const bool opened = job_.statements.stmt(kOpenPoleStatement, [&] {
      files.open(kPoleDeviceFile, device_text(), dos::FileMode::kOutput);
    });
    if (opened) {
      for (const std::string& line : test_lines(model_, width_))
        job_.statements.stmt(kSendPoleTestStatement, [&] { files.print_line(kPoleDeviceFile, line); });
    }
    job_.statements.stmt(kClosePoleStatement, [&] { files.close(kPoleDeviceFile); });
  }
  std::string answer = "N";
  if (!job_.answers.pole_failed()) {
    int16_t column = 0;
    SPYESNO(job_.io, job_.message(kNumbersShownQuestion), 24, column, 1, answer, 0);
  }
  if (answer == "N") model_ = port_ = 0;
}

// The device of the port: a COM port at the model's speed (or with the
// options of its port file in country "B"), an LPT port without a colon.
// Reading the port file is part of the open.
std::string PoleDisplaySetUp::device_text() const {
  if (port_ > 4) return "LPT" + std::to_string(port_ - 4);
  const std::string port = "COM" + std::to_string(port_);
  if (job_.io.block.COUNTRY_CODE == "B")
    return port + ":" + read_port_file_options(job_.files, kPoleDeviceFile, port, ",RS,DS,CD");
  return port + (model_ == 4 ? ":4800,N,8,2,RS,DS,CD" : ":9600,N,8,2,RS,DS,CD");
}

void PoleDisplaySetUp::save() {
  save_job_settings(job_, kSavePoleSettingsStatement, [&](dos::Record& r) {
    pscc::POLE_MODEL.set(r, std::to_string(model_));
    pscc::POLE_PORT.set(r, two_characters(port_));
    pscc::POLE_WIDTH.set(r, two_characters(width_));
  });
}

}  // namespace orv
