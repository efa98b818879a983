// Reading out of a memory map of a file that other programs may shorten.
// A map reads the page cache with no system call, but a page past the file's
// end, after someone else truncated the file, is not there: the host answers
// the read with a SIGBUS that would end the program. copy_from_mapping
// catches exactly that fault (on this thread, inside this copy) and reports
// it, so the file table can look at the file's new length and read on.
// Every other SIGBUS keeps its usual effect.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>

namespace dos {

// Makes copy_from_mapping catch its faults; called before a file is first
// mapped (more calls do nothing).
void catch_missing_pages();

// A mapping of counters that another program may shorten (the lock presence
// map): a page of it that is gone reads, and takes writes, as a page of this
// program's own whose every byte is 0xff, whoever touches it, so that a
// counter there reads as raised instead of ending the program. False when no
// more mappings can be guarded (the mapping must then not be used).
bool guard_counter_pages(const void* base, size_t length);
void unguard_counter_pages(const void* base);

namespace mapped_copy_detail {
// Whether this thread is inside a copy out of a mapping, and whether a page
// went missing during it. Volatile, and fenced below, so that the compiler
// neither drops nor moves the stores around the copy.
inline thread_local volatile bool copying = false;
inline thread_local volatile bool page_went_missing = false;
}  // namespace mapped_copy_detail

// Runs copy, which copies out of a mapped file, as a copy the fault
// handler watches: false when a page of the source was gone.
template <class Copy>
inline bool watched_copy(Copy&& copy) {
  using namespace mapped_copy_detail;
  copying = true;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copying = false;
  if (!page_went_missing) return true;
  page_went_missing = false;
  return false;
}

// Copies count bytes from a mapped file to out. False when a page of the
// source was gone (the file was shortened under the map): out then holds
// zero bytes for it, and the map holds a page of zeros where the file's page
// was, so it must be mapped again before it is read from once more.
// REQUIRES: catch_missing_pages() was called.
inline bool copy_from_mapping(char* out, const char* from, size_t count) {
  // The record lengths of the files a scan reads record by record copied
  // as lengths known here, in a few moves where they stand; any other
  // length by the library's copy.
  return watched_copy([&] {
    if (count == 128) {
      std::memcpy(out, from, 128);
    } else if (count == 256) {
      std::memcpy(out, from, 256);
    } else {
      std::memcpy(out, from, count);
    }
  });
}

// copy_from_mapping of a length known where it stands: a few moves and no
// call, for the record reads of a scan.
template <size_t kCount>
inline bool copy_fixed_from_mapping(char* out, const char* from) {
  return watched_copy([&] { std::memcpy(out, from, kCount); });
}

// Runs look, which reads straight out of a mapped file, as copy_from_mapping
// copies: false when a page it read was gone (it read zero bytes there, and
// the map must be made again before it is read from once more).
// REQUIRES: catch_missing_pages() was called.
template <class Look>
inline bool look_in_mapping(Look&& look) {
  return watched_copy(look);
}

}  // namespace dos
