#include "platform/mapped_copy.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace dos {

namespace {

using mapped_copy_detail::copying;
using mapped_copy_detail::page_went_missing;

struct sigaction previous_action;
uintptr_t page_size = 4096;

// A fault inside a copy: the page of the file is gone. A page of zero bytes
// is put in its place, so the copy runs on to its end; the caller learns of
// it and maps the file again for what it now holds.
void on_bus_error(int signal, siginfo_t* info, void* context) {
  if (copying) {
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(info->si_addr) & ~(page_size - 1));
    if (mmap(page, page_size, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED) {
      page_went_missing = true;
      return;
    }
  }
  // Not ours: what was there before (a sanitizer's report, or the default
  // ending of the program).
  if (previous_action.sa_flags & SA_SIGINFO) {
    if (previous_action.sa_sigaction) return previous_action.sa_sigaction(signal, info, context);
  } else if (previous_action.sa_handler != SIG_DFL && previous_action.sa_handler != SIG_IGN) {
    return previous_action.sa_handler(signal);
  }
  ::signal(SIGBUS, SIG_DFL);
  raise(SIGBUS);
}

bool install_handler() {
  page_size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous_action);
  return true;
}

}  // namespace

void catch_missing_pages() {
  static const bool installed = install_handler();
  (void)installed;
}

}  // namespace dos
