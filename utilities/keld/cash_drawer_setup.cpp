/*
 * Sets up the cash drawer: asks for its port and, on a COM or LPT port, for the codes that open
 * it, tries it on request and stores the result in the PSCC settings record. The answers collect
 * in s_, which starts from the stored drawer and reaches the file only in save(), so leaving the
 * port list or an entry early changes nothing on disk. The test comes before the save because a
 * drawer that fails it is stored as inactive. Device errors go through the numbered statements to
 * job_.answers, which is asked afterwards whether the drawer failed.
 */
#include "utilities/keld/cash_drawer_setup.h"

#include <cmath>

#include "platform/file_table.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "printing/cash_drawer.h"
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

// The job's own statements (the device's are KELD's device answers).
constexpr int kReadDrawerSettingsStatement = 31700;
constexpr int kSaveDrawerSettingsStatement = 31710;

// Numbers of the texts fetched with job_.message().
enum : int {
  kDrawerPortTitle = 26,
  kNone = 27,
  kCharacterPrompt = 28,
  kBaudPrompt = 29,
  kPulsesPrompt = 30,
  kPressEnterToOpen = 31,
  kOneMoment = 32,
  kThirdCharacterPrompt = 44,
  kCashOnlyQuestion = 46,
  kEscPosHint = 48,
  kSecondCharacterPrompt = 75,
  kDrawerInactive = 86,
};

// A port number is its place in the pick list: 1-4 are COM1-COM4, 5-8 are LPT1-LPT4, 9 and 10 the
// two Willow entries, and None comes last.
bool is_com(int port) { return port >= 1 && port <= 4; }
bool is_lpt(int port) { return port >= 5 && port <= 8; }
// The pulses value doubles as a mode: with 2, 3 or 24 the drawer takes a second code, and with 3 a
// third one as well.
bool asks_second(int pulses) { return pulses == 2 || pulses == 3 || pulses == 24; }

}  // namespace

// A new object for each visit, so answers from an abandoned set-up do not come back.
void Keld::cash_drawer() {
  CashDrawerSetUp(set_up_job()).run();
}

// Ports 9 and 10 skip the port settings, as their command does not depend on the codes. Choosing
// None and failing the test both end in a saved "N", whereas an early return saves nothing. The
// cash-only question is asked only for a drawer that did not fail.
void CashDrawerSetUp::run() {
  read_start_values();
  if (!choose_port()) return;
  if (s_.port < kNoDrawerPort) {
    s_.active = "Y";
    if ((is_com(s_.port) || is_lpt(s_.port)) && !enter_port_settings()) return;
    test_drawer();
    if (failed_) {
      s_.active = "N";
    } else {
      int16_t column = 0;
      SPYESNO(job_.io, job_.message(kCashOnlyQuestion), 24, column, 1, s_.cash_only, 0);
    }
  } else {
    s_.active = "N";
  }
  if (s_.active == "N") {
    clear_row(job_, 24);  // the menu's hint line may still stand there
    SPSPACE(job_.io, job_.message(kDrawerInactive), 24, 0);
  }
  save();
  clear_row(job_, 24);
}

// The stored drawer when it is active; a code its stored mode does not send
// starts at 0.
void CashDrawerSetUp::read_start_values() {
  const dos::Record r = read_job_settings(job_, kReadDrawerSettingsStatement);
  // For an inactive drawer the record's other fields are ignored, even though save() writes them,
  // so the entries begin with the defaults of s_.
  if (pscc::DRAWER_ACTIVE.get(r) != "Y") return;
  s_.port = pscc::DRAWER_PORT.get(r);
  s_.c1 = pscc::DRAWER_CHAR1.get(r);
  s_.pulses = pscc::DRAWER_PULSES.get(r);
  s_.baud = pscc::DRAWER_BAUD.get(r);
  if (asks_second(s_.pulses)) s_.c2 = pscc::DRAWER_CHAR2.get(r);
  if (s_.pulses == 3) s_.c3 = pscc::DRAWER_CHAR3.get(r);
  s_.cash_only = pscc::DRAWER_CASH_ONLY.get(r);
}

// The eleven ports in a lettered list (a numbered one holds ten), lit at the
// stored port, None when there is none.
bool CashDrawerSetUp::choose_port() {
  // The empty first element makes the list count from 1, so the choice can be used as the port
  // number directly.
  std::vector<std::string> ports{""};
  for (int n = 1; n <= 4; ++n) ports.push_back("COM" + std::to_string(n) + ":");
  for (int n = 1; n <= 4; ++n) ports.push_back("LPT" + std::to_string(n) + ":");
  ports.push_back("Willow 1");
  ports.push_back("Willow 2");
  ports.push_back(job_.message(kNone));
  int16_t row = 24, column = 0, count = kDrawerPortCount;
  std::string style = "A";
  // A stored port outside the list would light nothing, so it falls back to None.
  int16_t choice = static_cast<int16_t>(s_.port >= 1 && s_.port <= kDrawerPortCount ? s_.port : kNoDrawerPort);
  SPOPTWIN(job_.io, row, column, job_.message(kDrawerPortTitle), count, ports, style, choice);
  if (choice < 1 || choice > kDrawerPortCount) return false;
  s_.port = choice;
  return true;
}

// Pulses come first because they decide which codes are asked for. False means an entry was left
// with F10; run() then stops without saving, so values already put into s_ are dropped.
bool CashDrawerSetUp::enter_port_settings() {
  dos::Screen& screen = job_.io.screen;
  // The hint accompanies the pulses entry only, since enter_number() clears row 25 when it ends.
  clear_row(job_, 25);
  screen.locate(25, 11);
  screen.print(job_.message(kEscPosHint));
  int pulses = s_.pulses >= 1 && s_.pulses <= 999 ? s_.pulses : 1;
  if (!enter_number(kPulsesPrompt, 17, 61, 3, pulses)) return false;
  s_.pulses = pulses;
  if (!enter_number(kCharacterPrompt, 8, 67, 3, s_.c1)) return false;
  if (asks_second(s_.pulses) && !enter_number(kSecondCharacterPrompt, 8, 74, 3, s_.c2)) return false;
  if (s_.pulses == 3 && !enter_number(kThirdCharacterPrompt, 8, 74, 3, s_.c3)) return false;
  // The rate matters only for a COM port whose options are built from it. For country "B"
  // test_drawer() reads them from a port file instead, and the other ports have none, so 0 is
  // stored.
  if (!is_com(s_.port) || job_.io.block.COUNTRY_CODE == "B") {
    s_.baud = 0;
    return true;
  }
  // The rate is stored in two bytes: a rate outside 1-20000 is asked again.
  int baud = s_.baud >= 1 && s_.baud <= 20000 ? s_.baud : 9600;
  // A refused rate stays in the field for correction: 38400 is shown again as 38400. s_.baud
  // changes only once the rate is in range.
  do {
    if (!enter_number(kBaudPrompt, 19, 56, 5, baud)) return false;
  } while (baud < 1 || baud > 20000);
  s_.baud = baud;
  return true;
}

// Offers the current value as text on row 24 and edits it in place. An empty key accepts the
// entry; F10 returns false and leaves value untouched. After any other exit key the loop edits the
// same text again.
bool CashDrawerSetUp::enter_number(int prompt, int prompt_column, int entry_column, int digits, int& value) {
  dos::Screen& screen = job_.io.screen;
  clear_row(job_, 24);
  screen.locate(24, prompt_column);
  screen.print(job_.message(prompt));
  std::string text = std::to_string(value);
  std::string key;
  for (;;) {
    int16_t exit_keys = 1;
    SPINPUT(job_.io, 24, static_cast<int16_t>(entry_column), static_cast<int16_t>(digits), 0, -1, 0, 0, exit_keys,
            static_cast<int16_t>(digits), key, text);
    if (key.empty() || key == job_.io.block.KEY_F10) break;
  }
  clear_row(job_, 24);
  clear_row(job_, 25);
  if (!key.empty()) return false;
  // Rounds to the nearest whole number; in the default rounding mode a half goes to the even side,
  // 2.5 to 2.
  value = static_cast<int>(std::nearbyint(basic_val(text)));
  return true;
}

// "Press <Enter> to open the cash drawer.": Enter opens the drawer on file
// 19 and sends the mode's bytes, any other key ends the test untried.
void CashDrawerSetUp::test_drawer() {
  // Only the path through Enter sets failed_; any other key returns before it, and the drawer is
  // then not counted as failed.
  centred_on_row(job_, 24, job_.message(kPressEnterToOpen));
  job_.io.screen.show_cursor(false);
  const std::string key = wait_key(job_.io);
  if (key != dos::keys::kEnter) return;
  centred_on_row(job_, 24, job_.message(kOneMoment));
  dos::FileTable& files = job_.files;
  // Has to come before the open, so that an error there is already answered with this drawer's
  // device and codes.
  job_.answers.begin_drawer_test(device_name(), s_.pulses, s_.c1, s_.c2, s_.c3);
  const bool opened = is_com(s_.port)
                          ? job_.statements.stmt(kOpenDrawerComStatement,
                                                 [&] {
                                                   // The name is built here without a colon because the
                                                   // port file lookup takes it that way; the colon is
                                                   // added when the options follow.
                                                   const std::string port = "COM" + std::to_string(s_.port);
                                                   const std::string options =
                                                       job_.io.block.COUNTRY_CODE == "B"
                                                           ? read_port_file_options(files, kDrawerDeviceFile, port,
                                                                                    kDrawerPortSuffix)
                                                           : drawer_line_options(s_.baud);
                                                   files.open(kDrawerDeviceFile, port + ":" + options,
                                                              dos::FileMode::kOutput);
                                                 })
                          : job_.statements.stmt(kOpenDrawerStatement, [&] {
                              files.open(kDrawerDeviceFile, device_name(), dos::FileMode::kOutput);
                            });
  // Nothing is sent to a drawer that could not be opened.
  if (opened) send_opening_characters();
  // Runs after a failed open or send too, so that file 19 is free for the next test. The result is
  // asked for after this step, when all the device statements are over.
  job_.statements.stmt(kCloseDrawerStatement, [&] { files.close(kDrawerDeviceFile); });
  failed_ = job_.answers.drawer_failed();
  clear_row(job_, 24);
}

void CashDrawerSetUp::send_opening_characters() {
  dos::FileTable& files = job_.files;
  // One command opens a Willow drawer, numbered 1 for port 9 and 2 for port 10. The pulses and
  // codes play no part.
  if (s_.port == 9 || s_.port == 10) {
    job_.statements.stmt(s_.port == 9 ? kSendWillow1Statement : kSendWillow2Statement,
                         [&] { files.print(kDrawerDeviceFile, terminal_drawer_command(s_.port - 8)); });
    return;
  }
  const DrawerSend send = drawer_send(s_.pulses);
  // Each way of sending has its own statement number, by which the error handler can tell which
  // one failed. A single send keeps this starting value.
  int statement = kSendOnceStatement;
  switch (send) {
    case DrawerSend::kTwo: statement = kSendTwoStatement; break;
    case DrawerSend::kThree: statement = kSendThreeStatement; break;
    case DrawerSend::kEscPos: statement = kSendEscPosStatement; break;
    case DrawerSend::kBlock24: statement = kSendBlock24Statement; break;
    case DrawerSend::kRepeated: statement = kSendRepeatedStatement; break;
    case DrawerSend::kOnce: break;
  }
  // Sends as often as the mode asks, but stops at the first send that does not succeed, so a dead
  // drawer does not raise the same error for each remaining pulse.
  for (int n = drawer_send_count(s_.pulses); n > 0; --n) {
    const bool sent = job_.statements.stmt(statement, [&] {
      files.print(kDrawerDeviceFile, drawer_bytes(send, s_.c1, s_.c2, s_.c3, DrawerUse::kSetUpTest));
    });
    if (!sent) break;
  }
}

// The device as the failure texts name it: "COM1:", "LPT2:", "@UPC".
std::string CashDrawerSetUp::device_name() const {
  // LPT numbers start again at 1, so port 6 gives "LPT2:". Both Willow ports share one device
  // name; the command sent tells them apart.
  if (is_com(s_.port)) return "COM" + std::to_string(s_.port) + ":";
  if (is_lpt(s_.port)) return "LPT" + std::to_string(s_.port - 4) + ":";
  return std::string(kTerminalDrawerDevice);
}

// The record holds two-byte numbers. The limit of 20000 on the rate and the three-digit entry
// fields keep what is typed below 32767, so the casts do not wrap.
void CashDrawerSetUp::save() {
  save_job_settings(job_, kSaveDrawerSettingsStatement, [&](dos::Record& r) {
    pscc::DRAWER_ACTIVE.set(r, s_.active);
    pscc::DRAWER_PORT.set(r, static_cast<int16_t>(s_.port));
    pscc::DRAWER_CHAR1.set(r, static_cast<int16_t>(s_.c1));
    pscc::DRAWER_PULSES.set(r, static_cast<int16_t>(s_.pulses));
    pscc::DRAWER_BAUD.set(r, static_cast<int16_t>(s_.baud));
    pscc::DRAWER_CHAR2.set(r, static_cast<int16_t>(s_.c2));
    pscc::DRAWER_CHAR3.set(r, static_cast<int16_t>(s_.c3));
    pscc::DRAWER_CASH_ONLY.set(r, s_.cash_only);
  });
}

}  // namespace orv
