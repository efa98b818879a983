#include "platform/mapped_copy.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace dos {

namespace {

using mapped_copy_detail::copying;
using mapped_copy_detail::page_went_missing;

struct sigaction previous_action;
uintptr_t page_size = 4096;

// The guarded counter mappings: a few, looked up from the signal handler,
// so a fixed table of atomics.
constexpr int kGuarded = 64;
std::atomic<uintptr_t> guarded_begin[kGuarded];
std::atomic<uintptr_t> guarded_end[kGuarded];

bool in_guarded_counters(uintptr_t address) {
  for (int i = 0; i < kGuarded; ++i) {
    const uintptr_t begin = guarded_begin[i].load(std::memory_order_acquire);
    if (begin != 0 && address >= begin && address < guarded_end[i].load(std::memory_order_acquire)) return true;
  }
  return false;
}

// A fault inside a copy: the page of the file is gone. A page of zero bytes
// is put in its place, so the copy runs on to its end; the caller learns of
// it and maps the file again for what it now holds.
void on_bus_error(int signal, siginfo_t* info, void* context) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
  if (in_guarded_counters(address)) {
    void* page = reinterpret_cast<void*>(address & ~(page_size - 1));
    void* fresh = mmap(page, page_size, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh != MAP_FAILED) {
      std::memset(fresh, 0xff, page_size);
      return;
    }
  }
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

bool guard_counter_pages(const void* base, size_t length) {
  catch_missing_pages();
  const uintptr_t begin = reinterpret_cast<uintptr_t>(base);
  for (int i = 0; i < kGuarded; ++i) {
    uintptr_t free_slot = 0;
    if (!guarded_begin[i].compare_exchange_strong(free_slot, begin, std::memory_order_acq_rel)) continue;
    guarded_end[i].store(begin + length, std::memory_order_release);  // before the mapping is touched
    return true;
  }
  return false;
}

void unguard_counter_pages(const void* base) {
  const uintptr_t begin = reinterpret_cast<uintptr_t>(base);
  for (int i = 0; i < kGuarded; ++i) {
    uintptr_t mine = begin;
    if (guarded_begin[i].compare_exchange_strong(mine, 0, std::memory_order_acq_rel)) return;
  }
}

}  // namespace dos
