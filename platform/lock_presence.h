// Whether any station may hold a whole-file lock on a file, told without a
// system call, so that record reads of a file nobody locks cost none.
//
// Each folder of data files holds a small shared map, the file .ORVLOCKS (a
// name no DOS program can spell, and that no directory search shows): one
// counter per slot, the slot chosen by the file's inode. A station raises
// its file's counter before it asks the host for the lock and lowers it
// after it released the lock. The counter holds the number of stations
// announcing a lock (its low bits) and how often one was announced (its high
// bits), so it changes at every announcement and every withdrawal: a reader
// that finds no announcement, copies its record, and then finds the counter
// as it was has read a record that no lock holder changed meanwhile; any
// other answer sends it the exact way (the access made under a momentary
// lock of its range at the host). A counter left raised by a holder that
// died (SIGKILL, a crash) therefore never lets a read through a lock; it
// only costs those readers the exact way, until the first station that opens
// the map while no other station has it open clears it. A station that
// died making the map (before it had its room on the disk or its mark)
// leaves it to be made by the next station alone with it, one that waited
// on the maker too.
//
// The map of a file is the map of the folder it really lies in, whatever
// folder or link the name that opened it went through; a file with more
// than one name (hard links) is read the exact way by every station, since
// stations reaching it through other folders announce in other maps.
//
// What the map cannot be trusted for is read the exact way, and a station
// still announces its own locks wherever it can:
// - on a file system whose pages are not shared by one host (a network file
//   system: stations on other computers would not see the map) no map is
//   used;
// - with the setting lock_map off, reads do not trust the map, but locks are
//   announced in it all the same, for the stations that do;
// - a file found locked at the host when it is opened, with the lock not
//   announced (a map made anew while a lock was held), is read the exact way
//   for as long as it stays open;
// - a map deleted or replaced from outside: a station announcing a lock
//   checks that its map is still the one the folder names and announces in
//   that one too; a station that opens a file later uses the folder's map of
//   the moment. Each station trusting a map for a file holds a mark of that
//   map on the file at the host, so that a lock which stations trusting a
//   map it cannot reach would not see is refused (70) until they close the
//   file;
// - a map shortened from outside never raises a signal: a counter whose
//   page is gone reads as announced;
// - where the map should be but cannot be opened, reserved or written (a
//   full disk, a full file table, a read-only folder), reads take the exact
//   way and whole-file locks are refused with 75, since other stations would
//   not learn of them.
// A map whose bytes a host program rewrites is beyond what the stations can
// guard: the map is the system's own file.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lock_counter.h"

namespace dos {

class LockPresenceMap;
class LockPresenceMaps;

// One open file's counter in its folder's map.
class LockPresence {
 public:
  LockPresence(LockPresenceMaps* maps, std::shared_ptr<LockPresenceMap> map, ino_t inode, bool trusted);
  ~LockPresence();
  LockPresence(const LockPresence&) = delete;
  LockPresence& operator=(const LockPresence&) = delete;

  // The counter a reader may trust, looked at before and after every
  // record; null when this open trusts none (every read goes the exact way).
  const std::atomic<uint32_t>* counter() const;
  // The mark of the map this open trusts, held at the host on the file's
  // marks byte (1 and up); 0 when it trusts none.
  uint32_t mark() const;
  // Announces a lock about to be taken, in this file's map and in the map
  // the folder names now when that is another; throws dos::Error(75) when
  // this station may not write a map (it must then not take the lock).
  void raise();
  // Withdraws an announcement, after the lock was released.
  void lower();
  // Reads of this open trust the map no more (the file was found locked
  // at the host with no announcement of it).
  void distrust() { trusted_ = false; }
  // The marks of the maps the last raise() announced in, in increasing order.
  const std::vector<uint32_t>& announced_in() const { return announced_in_; }
  // The descriptor of the map this open announces in (-1 for none), which a
  // hand-over keeps open across exec so that the map never looks unused
  // while locks announced in it are handed on.
  int map_descriptor() const;

 private:
  LockPresenceMaps* maps_;
  std::shared_ptr<LockPresenceMap> map_;  // keeps the mapping while the file is open
  std::shared_ptr<LockPresenceMap> also_;  // the folder's map of the moment, when another
  ino_t inode_;
  bool trusted_;
  std::vector<uint32_t> announced_in_;
};

// The maps of the folders one station (file table) has files open in.
class LockPresenceMaps {
 public:
  LockPresenceMaps();
  ~LockPresenceMaps();
  // The counter of the open file fd; null on a file system where no map is
  // used.
  std::unique_ptr<LockPresence> of(int fd);
  // Off: reads trust no map, every record access asks the host (for a data
  // folder that other computers reach over the network while a station on
  // this one reaches it on its own disk); locks are still announced.
  void set_enabled(bool on) { trusting_ = on; }

  // The folder's map as it is named now (opened, or made, when it is not the
  // one this station has); null when there is none to be had.
  std::shared_ptr<LockPresenceMap> named(const std::string& folder);

  // Withdraws an announcement that the program before made, for the file of
  // inode, in the map open as descriptor (kept across exec), when that map
  // is one of the marks this program announced the same lock in again (else
  // it stays raised: it costs the exact way, never a read through the lock).
  // False when the descriptor is no map (it must then be left alone).
  static bool withdraw_inherited(int descriptor, ino_t inode, const std::vector<uint32_t>& announced);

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
  std::map<std::string, std::weak_ptr<LockPresenceMap>> maps_;  // by folder
  int adopting_ = 0;
  bool trusting_ = true;
  std::vector<std::shared_ptr<LockPresenceMap>> held_;  // cleared, still ours alone
};

}  // namespace dos
