/*
 * Keeps a record per device in memory, which the sinks and the test's queries share. An open
 * checks the name and options, then hands out a sink that appends to that record. Failures armed
 * beforehand are counted down there, so they reach whichever sink makes the next call.
 */
#include "platform/fake_devices.h"

#include "platform/dos_error.h"
#include "platform/host_devices.h"
#include "platform/name_text.h"

namespace dos {

// Refers back to its FakeDevices, which must outlive it. Destroying an open sink lowers the open
// count without meeting an armed close failure.
class FakeDevices::Sink : public DeviceSink {
 public:
  Sink(FakeDevices& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  ~Sink() override {
    if (open_) --owner_.devices_[name_].open;
  }
  void write(std::string_view bytes) override {
    if (!open_) throw Error(kBadFileNumber, name_ + " is closed");
    State& s = owner_.devices_[name_];
    // Comes before the append, so a failed write leaves none of its bytes and a retry records them
    // once.
    maybe_fail(s.write_failure, "writing to " + name_);
    s.bytes += bytes;
  }
  void close() override {
    if (!open_) return;
    // Cleared before the failure can throw: the count drops once, and a second close does nothing.
    open_ = false;
    State& s = owner_.devices_[name_];
    --s.open;
    maybe_fail(s.close_failure, "closing " + name_);
  }

 private:
  FakeDevices& owner_;
  std::string name_;
  bool open_ = true;
};

std::string FakeDevices::key(std::string_view name) {
  const std::string u = upper_case(name);
  return u == "PRN" ? "LPT1" : u;
}

// With times 1 and after 2, two calls pass and the third throws.
void FakeDevices::maybe_fail(Failure& f, const std::string& what) {
  if (f.times <= 0) return;
  if (f.after > 0) {
    --f.after;
    return;
  }
  --f.times;
  throw Error(f.error_number, what + " (test failure)");
}

bool FakeDevices::is_device(std::string_view name) const { return is_dos_device(name); }

std::unique_ptr<DeviceSink> FakeDevices::open(std::string_view name, std::string_view options) {
  if (!is_dos_device(name)) throw Error(kBadFileName, std::string(name) + " is no device");
  check_device_options(name, options);
  const std::string k = key(name);
  State& s = devices_[k];
  maybe_fail(s.open_failure, "opening " + k);
  ++s.open;
  // Keeps PRN as PRN, though its state is filed under LPT1.
  opens_.push_back({upper_case(name), std::string(options)});
  return std::make_unique<Sink>(*this, k);
}

std::string FakeDevices::bytes(std::string_view name) const {
  const auto it = devices_.find(key(name));
  return it == devices_.end() ? "" : it->second.bytes;
}

int FakeDevices::open_count(std::string_view name) const {
  const auto it = devices_.find(key(name));
  return it == devices_.end() ? 0 : it->second.open;
}

void FakeDevices::fail_opens(std::string_view name, int error_number, int times) {
  devices_[key(name)].open_failure = {error_number, times};
}

void FakeDevices::fail_writes(std::string_view name, int error_number, int times, int after) {
  // Replaces any failure still pending, its countdown included.
  devices_[key(name)].write_failure = {error_number, times, after};
}

void FakeDevices::fail_closes(std::string_view name, int error_number, int times) {
  devices_[key(name)].close_failure = {error_number, times};
}

}  // namespace dos
