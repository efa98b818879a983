// The devices of the tests. Every device accepts what the host accepts (the
// same name and option checks), keeps the bytes it was sent, and can be made
// to fail its next opens, writes or closes with a given DOS error number, once or
// n times, as a printer out of paper or a drawer not attached would.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace dos {

class FakeDevices : public Devices {
 public:
  struct Open {
    std::string name;     // upper case, without the colon
    std::string options;  // as given
  };

  bool is_device(std::string_view name) const override;
  // Checks name and options as the host does, then fails if told to.
  std::unique_ptr<DeviceSink> open(std::string_view name, std::string_view options) override;

  // Every byte written to the device (PRN counts as LPT1), over all its opens.
  std::string bytes(std::string_view name) const;
  // Every open that succeeded, in order.
  const std::vector<Open>& opens() const { return opens_; }
  // Sinks of the device still open.
  int open_count(std::string_view name) const;

  // The next `times` opens, or writes, of the device fail with error_number;
  // for writes, after the next `after` writes have gone through, so that a
  // printer can run out of paper amid a job.
  void fail_opens(std::string_view name, int error_number, int times = 1);
  void fail_writes(std::string_view name, int error_number, int times = 1, int after = 0);
  // The next `times` closes of the device fail with error_number once the
  // device is closed, as a print program that refused the job is known only
  // when it ends.
  void fail_closes(std::string_view name, int error_number, int times = 1);

 private:
  struct Failure {
    int error_number = 0;
    int times = 0;
    int after = 0;  // calls that still go through before the first failure
  };
  struct State {
    std::string bytes;
    int open = 0;
    Failure open_failure, write_failure, close_failure;
  };
  class Sink;
  static std::string key(std::string_view name);
  static void maybe_fail(Failure& f, const std::string& what);

  std::map<std::string, State> devices_;
  std::vector<Open> opens_;
};

}  // namespace dos
