// One station's file table over a host data folder, for tests: drive C is the
// folder, so data-file names without drive and directory land in it. Two
// stations over one folder play two computers sharing the files. Header-only,
// so the tests of any folder can use it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/dos_error.h"
#include "platform/host_file_table.h"
#include "platform/paths.h"

namespace orv::test {

// A machine with no devices attached: every name is a file.
class NoDevices : public dos::Devices {
 public:
  bool is_device(std::string_view) const override { return false; }
  std::unique_ptr<dos::DeviceSink> open(std::string_view, std::string_view) override {
    throw dos::Error(dos::kDeviceUnavailable, "no devices in this test");
  }
};

class Station {
 public:
  explicit Station(const std::string& folder)
      : files_(dos::Drives({{'C', folder}}), devices_) {}
  dos::FileTable& files() { return files_; }

 private:
  NoDevices devices_;
  dos::HostFileTable files_;
};

}  // namespace orv::test
