// The one place where failures of the host (errno values of Linux system
// calls) become the DOS error numbers that the programs' handlers dispatch
// on. Only the host implementations in platform/ call it.
#pragma once

#include <string>

namespace dos {

// The DOS error number for a host errno value; an errno with no DOS
// counterpart gives 57 (device I/O error).
int dos_error_number(int host_errno);

// Throws dos::Error with the DOS number for host_errno; the detail names what
// was being done and the host's own text, for the failure report.
[[noreturn]] void throw_host_error(int host_errno, const std::string& doing);

}  // namespace dos
