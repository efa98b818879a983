/*
 * Sorts many host errno values into a few DOS error numbers and throws them; since EROFS and EBUSY
 * share a number, only the message text tells them apart.
 */
#include "platform/host_errors.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"

namespace dos {

int dos_error_number(int host_errno) {
  switch (host_errno) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case EISDIR:
    case ETXTBSY:
    case ELOOP: return kPathFileAccessError;
    case EAGAIN: return kPermissionDenied;  // a conflicting lock (EWOULDBLOCK is the same value)
    case EEXIST:
    case ENOTEMPTY: return kFileAlreadyExists;
    case EXDEV: return kRenameAcrossDisks;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EBADF: return kBadFileNumber;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case ENOMEM: return kOutOfMemory;
    // EINTR would land here as a device failure, so the write loops retry it before they throw.
    default: return kDeviceIoError;
  }
}

// Takes errno by value, so building the message cannot change it; a caller that cleans up first,
// say with close, must save errno beforehand.
void throw_host_error(int host_errno, const std::string& doing) {
  throw Error(dos_error_number(host_errno), doing + ": " + std::strerror(host_errno));
}

}  // namespace dos
