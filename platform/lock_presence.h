// Whether any station may hold a whole-file lock on a file, told without a
// system call, so that record reads of a file nobody locks cost none.
//
// Each folder of data files holds a small shared map, the file .ORVLOCKS (a
// name no DOS program can spell, and that no directory search shows): one
// counter per slot, the slot chosen by the file's inode. A station raises
// its file's counter before it asks the host for the lock and lowers it
// after it released the lock; a reader that finds the counter at 0 knows no
// lock is held (nor was held when its read began) and reads; any other
// value only sends it to the exact question to the host. A counter left
// raised by a holder that died (SIGKILL, a crash) therefore never lets a
// read through a lock; it only costs those readers the exact check, until
// the first station that opens the map while no other station has it open
// clears it.
//
// On a file system whose pages are not shared by one host (a network file
// system: stations on other computers would not see the map) no map is used
// and every read takes the exact check. Where the map should be but cannot
// be opened or written (a full file table, a read-only folder), reads take
// the exact check and whole-file locks are refused with 75, since other
// stations would not learn of them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dos {

class LockPresenceMap;

// One file's counter in its folder's map.
class LockPresence {
 public:
  LockPresence(std::shared_ptr<LockPresenceMap> map, std::atomic<uint32_t>* counter);
  ~LockPresence();
  // False when no station announces a lock on the file (or on a file that
  // shares its slot): a read may go ahead without asking the host.
  bool may_be_locked() const { return counter_ == nullptr || counter_->load(std::memory_order_seq_cst) != 0; }
  // The counter itself, for a reader that looks at it before every record;
  // null when this station has none (may_be_locked() is then always true).
  const std::atomic<uint32_t>* counter() const { return counter_; }
  // Announces a lock about to be taken; throws dos::Error(75) when this
  // station may not write the map (it must then not take the lock).
  void raise();
  // Withdraws an announcement, after the lock was released.
  void lower();
  // True when this station found the map abandoned and cleared it: a lock
  // handed on by the program before was announced in the cleared map and
  // must be announced again.
  bool cleared_at_open() const;

 private:
  std::shared_ptr<LockPresenceMap> map_;  // keeps the mapping while the file is open
  std::atomic<uint32_t>* counter_;
};

// The maps of the folders one station (file table) has files open in.
class LockPresenceMaps {
 public:
  LockPresenceMaps();
  ~LockPresenceMaps();
  // The counter of the open file fd, which lies in the folder folder_path;
  // null on a file system where no map is used, and when maps are off.
  std::unique_ptr<LockPresence> of(int fd, const std::string& folder_path);
  // Off: no map is used, every record access asks the host (for a data
  // folder that other computers reach over the network while a station on
  // this one reaches it on its own disk).
  void set_enabled(bool on) { enabled_ = on; }

  // While one lives, a map this station clears stays its alone (other
  // stations opening it wait), so that the locks handed on by the program
  // before are announced again before any station reads the cleared map.
  class Adoption {
   public:
    explicit Adoption(LockPresenceMaps& maps) : maps_(maps) { ++maps_.adopting_; }
    ~Adoption();
    Adoption(const Adoption&) = delete;
    Adoption& operator=(const Adoption&) = delete;

   private:
    LockPresenceMaps& maps_;
  };

 private:
  std::map<std::pair<dev_t, ino_t>, std::weak_ptr<LockPresenceMap>> maps_;
  int adopting_ = 0;
  bool enabled_ = true;
  std::vector<std::shared_ptr<LockPresenceMap>> held_;  // cleared, still ours alone
};

}  // namespace dos
