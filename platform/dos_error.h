// The failures of the DOS machine, by the error numbers the programs' error
// handlers dispatch on. Every platform call that fails throws dos::Error; the
// program frame catches it at the statement that made the call.
#pragma once

#include <stdexcept>
#include <string>

namespace dos {

// The error numbers of the compiled BASIC run time that the programs test.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kInternalError = 51,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& detail)
      : std::runtime_error(detail.empty() ? "error " + std::to_string(number)
                                          : detail + " (error " + std::to_string(number) + ")"),
        number_(number) {}
  explicit Error(int number) : Error(number, "") {}

  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace dos
