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

// Error 75 that no wait mends: the name is a folder or a device, not a data
// file; the file is open read-only; the station may not announce its locks
// in the data folder. DOS gives 75 for a file another station holds as
// well, which a retry does mend: a handler that waits for a locked file
// takes these for the failures they are.
class LastingAccessError : public Error {
 public:
  explicit LastingAccessError(const std::string& detail) : Error(kPathFileAccessError, detail) {}
};

// Errors 70 and 75 that another station's hold on the file may explain,
// and so a retry may mend.
inline bool is_locked_file(const Error& error) {
  return (error.number() == kPermissionDenied || error.number() == kPathFileAccessError) &&
         dynamic_cast<const LastingAccessError*>(&error) == nullptr;
}

}  // namespace dos
