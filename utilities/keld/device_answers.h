// KELD's own answers to failures of its device statements. The cash
// drawer's test and the pole display's open are numbered so that a drawer or
// a display that does not answer is told to the user and marked failed, and
// the job goes on with its next statement, instead of the question "Do you
// wish to wait?":
//   31000 / 31100   opening the drawer's COM port (with its port file) /
//                   its LPT port or "@UPC": "Cash drawer not responding to "
//                   + the device + ".";
//   31200 - 31600   the drawer's sends: only the first failure of the test
//                   is told, naming the pulses (31500) and the codes sent;
//   31650           closing the drawer (a device that holds bytes back sends
//                   them then): told as the open is, unless already told;
//   34400           opening the pole display: "Pole display not responding
//                   to " + the whole device text + ".".
// Each message waits for the space bar on row 24, in COLOUR_MESSAGE.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/dos_error.h"
#include "platform/statement.h"
#include "shared/entry/field_io.h"

namespace orv {

// The drawer test's statements.
inline constexpr int kOpenDrawerComStatement = 31000;
inline constexpr int kOpenDrawerStatement = 31100;
inline constexpr int kSendWillow1Statement = 31200;
inline constexpr int kSendWillow2Statement = 31300;
inline constexpr int kSendTwoStatement = 31350;
inline constexpr int kSendThreeStatement = 31400;
inline constexpr int kSendEscPosStatement = 31420;
inline constexpr int kSendBlock24Statement = 31450;
inline constexpr int kSendRepeatedStatement = 31500;
inline constexpr int kSendOnceStatement = 31600;
inline constexpr int kCloseDrawerStatement = 31650;
// The pole display's open.
inline constexpr int kOpenPoleStatement = 34400;

class DeviceAnswers {
 public:
  using Messages = std::function<const std::string&(int)>;
  DeviceAnswers(FieldIo& io, Messages message) : io_(io), message_(std::move(message)) {}

  // A drawer test begins on device ("COM1:", "LPT2:", "@UPC") with the
  // mode and codes its failure texts name; its failure mark is cleared.
  void begin_drawer_test(std::string device, int pulses, int c1, int c2, int c3);
  bool drawer_failed() const { return drawer_failed_; }

  // A pole display test begins; its failure mark is cleared.
  void begin_pole_test() { pole_failed_ = false; }
  bool pole_failed() const { return pole_failed_; }
  // The device text the pole display's failure names.
  void set_pole_device(std::string device_text) { pole_device_ = std::move(device_text); }

  // The answer to a failure of statement, or nullopt when it is not one of
  // the device statements.
  std::optional<dos::Resume> answer(const dos::Error& error, int statement);

 private:
  std::string sending_failure(int statement) const;
  void tell(const std::string& text);

  FieldIo& io_;
  Messages message_;
  std::string drawer_device_;
  int pulses_ = 0, c1_ = 0, c2_ = 0, c3_ = 0;
  bool drawer_failed_ = false;
  bool drawer_told_ = false;
  std::string pole_device_;
  bool pole_failed_ = false;
};

}  // namespace orv
