/*
 * Turns a failed device statement, known by its number alone, into a message and a failure mark,
 * then lets the job go on. begin_drawer_test has to run before the drawer's statements, because
 * the texts are built from the device, pulses and codes it stores. The marks stay set until the
 * next test begins, so they can be read once the statements have run.
 */
#include "utilities/keld/device_answers.h"

#include "shared/entry/messages.h"

namespace orv {

namespace {

// KELD's messages of the device answers.
enum : int {
  kAsciiCharacter = 3,
  kDrawerNotResponding = 63,
  kBeepsOf = 64,
  kPoleNotResponding = 87,
};

}  // namespace

void DeviceAnswers::begin_drawer_test(std::string device, int pulses, int c1, int c2, int c3) {
  drawer_device_ = std::move(device);
  pulses_ = pulses;
  c1_ = c1;
  c2_ = c2;
  c3_ = c3;
  drawer_failed_ = false;
  // Left set, this would silence the first failure of the next test.
  drawer_told_ = false;
}

std::optional<dos::Resume> DeviceAnswers::answer(const dos::Error&, int statement) {
  switch (statement) {
    case kOpenDrawerComStatement:
    case kOpenDrawerStatement:
    case kCloseDrawerStatement:
      if (!drawer_told_) tell(message_(kDrawerNotResponding) + drawer_device_ + ".");
      drawer_told_ = drawer_failed_ = true;
      // After a failed open the job still reaches the sends; if they fail too, they find
      // drawer_told_ set and add no second message.
      return dos::Resume::kNext;
    case kSendWillow1Statement:
    case kSendWillow2Statement:
    case kSendTwoStatement:
    case kSendThreeStatement:
    case kSendEscPosStatement:
    case kSendBlock24Statement:
    case kSendRepeatedStatement:
    case kSendOnceStatement:
      if (!drawer_told_) tell(sending_failure(statement));
      drawer_told_ = drawer_failed_ = true;
      return dos::Resume::kNext;
    case kOpenPoleStatement:
      tell(message_(kPoleNotResponding) + pole_device_ + ".");
      pole_failed_ = true;
      return dos::Resume::kNext;
    // Any other statement's failure is left to the caller, with no mark changed.
    default: return std::nullopt;
  }
}

// "Cash drawer not responding to ", the pulses and " beeps of " for the
// repeated send, "ASCII character " and the codes of the send, ".".
std::string DeviceAnswers::sending_failure(int statement) const {
  std::string text = message_(kDrawerNotResponding);
  if (statement == kSendRepeatedStatement) text += std::to_string(pulses_) + message_(kBeepsOf);
  text += message_(kAsciiCharacter) + std::to_string(c1_);
  // Codes 27 and 112 give "27 + 112"; sends not listed here name c1 alone.
  if (statement == kSendTwoStatement || statement == kSendThreeStatement || statement == kSendBlock24Statement)
    text += " + " + std::to_string(c2_);
  if (statement == kSendThreeStatement) text += " + " + std::to_string(c3_);
  return text + ".";
}

void DeviceAnswers::tell(const std::string& text) { SPSPACE(io_, text, 24, io_.block.COLOUR_MESSAGE); }

}  // namespace orv
