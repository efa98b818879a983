#include "platform/lock_presence.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/mapped_copy.h"

namespace dos {

namespace {

constexpr const char* kMapName = ".ORVLOCKS";
constexpr char kMagic[8] = {'O', 'R', 'V', 'L', 'O', 'C', 'K', '2'};
constexpr size_t kHeader = 64;
constexpr size_t kSlots = 4096;
constexpr size_t kMapBytes = kHeader + kSlots * sizeof(uint32_t);
// How often a station that waited on a map's maker looks again at a map
// found unmade before it gives up the map (and reads the exact way).
constexpr int kMakingRounds = 16;

static_assert(std::atomic<uint32_t>::is_always_lock_free, "the counters are shared between processes");

// File systems whose pages one host shares with every program on it. On
// the others (NFS, SMB, FUSE and whatever is unknown) a map would not be
// seen by stations on other computers, so none is used.
bool shares_pages_on_this_host(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case 0x2fc12fc1:  // zfs
      return true;
    default:
      return false;
  }
}

bool set_lock(int fd, short type, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// The folder an open file really lies in, whatever name reached it.
std::string real_folder(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[PATH_MAX];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return "";
  const std::string whole(path, static_cast<size_t>(n));
  const size_t slash = whole.rfind('/');
  return slash == 0 ? "/" : whole.substr(0, slash);
}

void raise_counter(std::atomic<uint32_t>* counter) {
  uint32_t stored = counter->load(std::memory_order_seq_cst);
  for (;;) {
    const uint32_t now = stored ^ kCounterSalt;
    // A count that cannot grow any more stays as it is and still changes.
    const uint32_t next = (now & kLockHolders) == kLockHolders ? now + (kAnnouncement - 1) : now + kAnnouncement;
    if (counter->compare_exchange_weak(stored, next ^ kCounterSalt, std::memory_order_seq_cst)) return;
  }
}

// Never below 0: a count that went missing must not wrap round to a count
// nobody lowers.
void lower_counter(std::atomic<uint32_t>* counter) {
  uint32_t stored = counter->load(std::memory_order_seq_cst);
  while (((stored ^ kCounterSalt) & kLockHolders) != 0 &&
         !counter->compare_exchange_weak(stored, ((stored ^ kCounterSalt) - 1) ^ kCounterSalt,
                                         std::memory_order_seq_cst)) {
  }
}

}  // namespace

// One folder's map, open and mapped. Every station holds a read lock on
// byte 0 of the map file while it has the map open; a station that can take
// a write lock there is alone, and clears what dead stations left.
class LockPresenceMap {
 public:
  // Opens the folder's map; one this station clears stays its alone when
  // keep_alone is set, until share() is called.
  static std::shared_ptr<LockPresenceMap> open(const std::string& folder, bool keep_alone);
  // The map open as an inherited descriptor, or null when it is none.
  static std::shared_ptr<LockPresenceMap> inherited(int fd);
  void share() { set_lock(fd_, F_RDLCK, false); }
  ~LockPresenceMap() {
    if (base_ != nullptr) {
      munmap(base_, kMapBytes);
      unguard_counter_pages(base_);
    }
    if (fd_ >= 0 && owns_fd_) ::close(fd_);
  }

  std::atomic<uint32_t>* counter(ino_t inode) {
    const size_t slot = static_cast<size_t>(inode * 0x9E3779B97F4A7C15ull >> 52) % kSlots;
    return reinterpret_cast<std::atomic<uint32_t>*>(static_cast<char*>(base_) + kHeader) + slot;
  }
  bool writable() const { return writable_; }
  bool cleared() const { return cleared_; }
  int descriptor() const { return fd_; }
  const std::string& folder() const { return folder_; }
  uint32_t mark() const { return static_cast<uint32_t>(inode_ % 0xFFFFFFFEull) + 1; }
  // Whether the folder still names this map.
  bool still_named() const {
    struct stat st {};
    return lstat((folder_ + "/" + kMapName).c_str(), &st) == 0 && st.st_ino == inode_ && st.st_dev == device_;
  }

 private:
  void unmap_counters() {
    munmap(base_, kMapBytes);
    unguard_counter_pages(base_);
    base_ = nullptr;
  }
  // Maps the counters, guarded against pages gone missing.
  bool map_counters(int protection) {
    void* base = mmap(nullptr, kMapBytes, protection, MAP_SHARED, fd_, 0);
    if (base == MAP_FAILED) return false;
    if (!guard_counter_pages(base, kMapBytes)) {
      munmap(base, kMapBytes);
      return false;
    }
    base_ = base;
    return true;
  }

  int fd_ = -1;
  bool owns_fd_ = true;
  void* base_ = nullptr;
  bool writable_ = false;
  bool cleared_ = false;
  std::string folder_;
  ino_t inode_ = 0;
  dev_t device_ = 0;
};

std::shared_ptr<LockPresenceMap> LockPresenceMap::open(const std::string& folder, bool keep_alone) {
  auto map = std::make_shared<LockPresenceMap>();
  map->folder_ = folder;
  const std::string path = folder + "/" + kMapName;
  // A new map may be written by whoever may make files in the folder (a
  // folder shared by the stations' group gives the group the map too).
  map->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  const bool created = map->fd_ >= 0;
  struct stat dir {};
  if (created && ::stat(folder.c_str(), &dir) == 0) fchmod(map->fd_, dir.st_mode & 0666);
  if (map->fd_ < 0) map->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  map->writable_ = map->fd_ >= 0;
  if (map->fd_ < 0) map->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (map->fd_ < 0) return nullptr;
  struct stat st {};
  if (fstat(map->fd_, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  map->inode_ = st.st_ino;
  map->device_ = st.st_dev;
  // A map whose maker was stopped before it gave the map its room or its
  // mark leaves it so for the stations that waited on it: the first of them
  // to find itself alone then makes it, as a new one. Each round either
  // ends or met another station taking its turn to make the map.
  for (int round = 0; round < kMakingRounds; ++round) {
    if (map->writable_ && set_lock(map->fd_, F_WRLCK, false)) {
      // No other station has the map open: a new map is given its room on
      // the disk before it is mapped (a full disk then gives no map, never
      // a signal), an old one cleared of what stations that died left
      // raised.
      if (posix_fallocate(map->fd_, 0, static_cast<off_t>(kMapBytes)) != 0 ||
          !map->map_counters(PROT_READ | PROT_WRITE)) {
        if (created) unlink(path.c_str());
        return nullptr;
      }
      std::memset(map->base_, 0, kHeader);
      std::memcpy(map->base_, kMagic, sizeof kMagic);
      for (size_t slot = 0; slot < kSlots; ++slot)
        reinterpret_cast<std::atomic<uint32_t>*>(static_cast<char*>(map->base_) + kHeader)[slot].store(
            kCounterSalt, std::memory_order_relaxed);
      map->cleared_ = true;
      if (!keep_alone && !set_lock(map->fd_, F_RDLCK, false)) return nullptr;
      return map;
    }
    // Others have it open; wait for one that may be clearing it to finish.
    // A map shorter than its counters is used all the same: the counters
    // whose pages are gone read as raised.
    if (!set_lock(map->fd_, F_RDLCK, true)) return nullptr;
    if (fstat(map->fd_, &st) != 0) return nullptr;
    if (st.st_size >= static_cast<off_t>(kHeader)) {
      if (!map->map_counters(map->writable_ ? PROT_READ | PROT_WRITE : PROT_READ)) return nullptr;
      if (std::memcmp(map->base_, kMagic, sizeof kMagic) == 0) return map;
      map->unmap_counters();
    }
    set_lock(map->fd_, F_UNLCK, false);
  }
  return nullptr;
}

std::shared_ptr<LockPresenceMap> LockPresenceMap::inherited(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kHeader)) return nullptr;
  auto map = std::make_shared<LockPresenceMap>();
  map->fd_ = fd;
  map->owns_fd_ = false;
  map->inode_ = st.st_ino;
  map->device_ = st.st_dev;
  map->writable_ = (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
  if (!map->writable_ || !map->map_counters(PROT_READ | PROT_WRITE)) return nullptr;
  if (std::memcmp(map->base_, kMagic, sizeof kMagic) != 0) return nullptr;
  return map;
}

LockPresence::LockPresence(LockPresenceMaps* maps, std::shared_ptr<LockPresenceMap> map, ino_t inode, bool trusted)
    : maps_(maps), map_(std::move(map)), inode_(inode), trusted_(trusted && map_ != nullptr) {}

LockPresence::~LockPresence() = default;

const std::atomic<uint32_t>* LockPresence::counter() const { return trusted_ ? map_->counter(inode_) : nullptr; }

uint32_t LockPresence::mark() const { return trusted_ ? map_->mark() : 0; }

int LockPresence::map_descriptor() const { return map_ ? map_->descriptor() : -1; }

void LockPresence::raise() {
  if (!map_ || !map_->writable())
    throw LastingAccessError("this station may not announce locks in its data folder (.ORVLOCKS)");
  also_.reset();
  announced_in_.clear();
  // A map deleted or replaced from outside: the stations that opened the
  // file since use the folder's map of the moment, so the lock is
  // announced there too.
  if (!map_->still_named()) {
    std::shared_ptr<LockPresenceMap> now = maps_->named(map_->folder());
    if (now && now != map_ && now->writable()) also_ = now;
  }
  raise_counter(map_->counter(inode_));
  announced_in_.push_back(map_->mark());
  if (also_) {
    raise_counter(also_->counter(inode_));
    announced_in_.push_back(also_->mark());
    std::sort(announced_in_.begin(), announced_in_.end());
  }
}

void LockPresence::lower() {
  if (!map_ || !map_->writable()) return;
  lower_counter(map_->counter(inode_));
  if (also_) lower_counter(also_->counter(inode_));
  also_.reset();
}

LockPresenceMaps::LockPresenceMaps() = default;

LockPresenceMaps::Adoption::~Adoption() {
  if (--maps_.adopting_ > 0) return;
  for (const auto& map : maps_.held_) map->share();
  maps_.held_.clear();
}
LockPresenceMaps::~LockPresenceMaps() = default;

std::shared_ptr<LockPresenceMap> LockPresenceMaps::named(const std::string& folder) {
  std::weak_ptr<LockPresenceMap>& known = maps_[folder];
  std::shared_ptr<LockPresenceMap> map = known.lock();
  if (map && map->still_named()) return map;
  std::shared_ptr<LockPresenceMap> now = LockPresenceMap::open(folder, adopting_ > 0);
  if (!now) return map;  // none to be had: the one this station has, if any
  known = now;
  if (adopting_ > 0 && now->cleared()) held_.push_back(now);
  return now;
}

std::unique_ptr<LockPresence> LockPresenceMaps::of(int fd) {
  if (!shares_pages_on_this_host(fd)) return nullptr;
  struct stat file {};
  const std::string folder = real_folder(fd);
  if (fstat(fd, &file) != 0 || folder.empty()) return std::make_unique<LockPresence>(this, nullptr, 0, false);
  std::shared_ptr<LockPresenceMap> map = named(folder);
  // Other stations may trust the map this one could not open: its reads
  // take the exact way, and it takes no lock it cannot announce.
  if (!map) return std::make_unique<LockPresence>(this, nullptr, file.st_ino, false);
  return std::make_unique<LockPresence>(this, map, file.st_ino, trusting_ && file.st_nlink == 1);
}

bool LockPresenceMaps::withdraw_inherited(int descriptor, ino_t inode, const std::vector<uint32_t>& announced) {
  const std::shared_ptr<LockPresenceMap> map = LockPresenceMap::inherited(descriptor);
  if (!map) return false;
  if (std::binary_search(announced.begin(), announced.end(), map->mark())) lower_counter(map->counter(inode));
  return true;
}

}  // namespace dos
