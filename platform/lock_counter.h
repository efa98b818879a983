// A lock presence counter as it is stored (platform/lock_presence.h): what
// a record access reads of it to tell whether any station may hold the
// whole-file lock, with nothing of the host.
#pragma once

#include <cstdint>

namespace dos {

// The parts of a counter: the stations announcing a lock now, and the step
// one announcement adds (one more holder, and one more change). A counter is
// stored mixed with kCounterSalt, so that bytes another program zeroed (a
// map shortened and grown again) or a page gone (read as 0xff bytes) read
// as announced, never as free.
inline constexpr uint32_t kLockHolders = 0xFFFF;
inline constexpr uint32_t kAnnouncement = 0x10001;
inline constexpr uint32_t kCounterSalt = 0x5A5A5A5A;

// Whether a counter as stored tells of a lock (or cannot be trusted).
inline bool announces_lock(uint32_t stored) { return ((stored ^ kCounterSalt) & kLockHolders) != 0; }

}  // namespace dos
