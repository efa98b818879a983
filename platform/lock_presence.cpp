#include "platform/lock_presence.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"

namespace dos {

namespace {

constexpr const char* kMapName = ".ORVLOCKS";
constexpr char kMagic[8] = {'O', 'R', 'V', 'L', 'O', 'C', 'K', '1'};
constexpr size_t kHeader = 64;
constexpr size_t kSlots = 4096;
constexpr size_t kMapBytes = kHeader + kSlots * sizeof(uint32_t);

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

}  // namespace

// One folder's map, open and mapped. Every station holds a read lock on
// byte 0 of the map file while it has the map open; a station that can take
// a write lock there is alone, and clears what dead stations left.
class LockPresenceMap {
 public:
  // Opens the folder's map; one this station clears stays its alone when
  // keep_alone is set, until share() is called.
  static std::shared_ptr<LockPresenceMap> open(const std::string& folder, bool keep_alone);
  void share() { set_lock(fd_, F_RDLCK, false); }
  ~LockPresenceMap() {
    if (base_ != nullptr) munmap(base_, kMapBytes);
    if (fd_ >= 0) ::close(fd_);
  }

  std::atomic<uint32_t>* counter(ino_t inode) {
    const size_t slot = static_cast<size_t>(inode * 0x9E3779B97F4A7C15ull >> 52) % kSlots;
    return reinterpret_cast<std::atomic<uint32_t>*>(static_cast<char*>(base_) + kHeader) + slot;
  }
  bool writable() const { return writable_; }
  bool cleared() const { return cleared_; }

 private:
  int fd_ = -1;
  void* base_ = nullptr;
  bool writable_ = false;
  bool cleared_ = false;
};

std::shared_ptr<LockPresenceMap> LockPresenceMap::open(const std::string& folder, bool keep_alone) {
  auto map = std::make_shared<LockPresenceMap>();
  const std::string path = folder + "/" + kMapName;
  // A new map may be written by whoever may make files in the folder (a
  // folder shared by the stations' group gives the group the map too).
  map->fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  struct stat dir {};
  if (map->fd_ >= 0 && ::stat(folder.c_str(), &dir) == 0) fchmod(map->fd_, dir.st_mode & 0666);
  if (map->fd_ < 0) map->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  map->writable_ = map->fd_ >= 0;
  if (map->fd_ < 0) map->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (map->fd_ < 0) return nullptr;
  struct stat st {};
  if (fstat(map->fd_, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (map->writable_ && set_lock(map->fd_, F_WRLCK, false)) {
    // No other station has the map open: a new map is sized and marked, an
    // old one cleared of what stations that died left raised.
    if (ftruncate(map->fd_, kMapBytes) != 0) return nullptr;
    map->base_ = mmap(nullptr, kMapBytes, PROT_READ | PROT_WRITE, MAP_SHARED, map->fd_, 0);
    if (map->base_ == MAP_FAILED) {
      map->base_ = nullptr;
      return nullptr;
    }
    std::memset(map->base_, 0, kMapBytes);
    std::memcpy(map->base_, kMagic, sizeof kMagic);
    map->cleared_ = true;
    if (!keep_alone && !set_lock(map->fd_, F_RDLCK, false)) return nullptr;
    return map;
  }
  // Others have it open; wait for one that may be clearing it to finish.
  if (!set_lock(map->fd_, F_RDLCK, true)) return nullptr;
  if (fstat(map->fd_, &st) != 0 || st.st_size != static_cast<off_t>(kMapBytes)) return nullptr;
  const int protection = map->writable_ ? PROT_READ | PROT_WRITE : PROT_READ;
  map->base_ = mmap(nullptr, kMapBytes, protection, MAP_SHARED, map->fd_, 0);
  if (map->base_ == MAP_FAILED) {
    map->base_ = nullptr;
    return nullptr;
  }
  if (std::memcmp(map->base_, kMagic, sizeof kMagic) != 0) return nullptr;
  return map;
}

LockPresence::LockPresence(std::shared_ptr<LockPresenceMap> map, std::atomic<uint32_t>* counter)
    : map_(std::move(map)), counter_(counter) {}

LockPresence::~LockPresence() = default;

void LockPresence::raise() {
  if (!map_ || !map_->writable())
    throw Error(kPathFileAccessError, "this station may not announce locks in its data folder (.ORVLOCKS is read-only)");
  counter_->fetch_add(1, std::memory_order_seq_cst);
}

void LockPresence::lower() {
  if (!map_ || !map_->writable()) return;
  // Never below 0: a count that went missing (a map cleared while a lock
  // was handed on) must not wrap round to a count nobody lowers.
  uint32_t now = counter_->load(std::memory_order_seq_cst);
  while (now != 0 && !counter_->compare_exchange_weak(now, now - 1, std::memory_order_seq_cst)) {
  }
}

bool LockPresence::cleared_at_open() const { return map_ && map_->cleared(); }

LockPresenceMaps::LockPresenceMaps() = default;

LockPresenceMaps::Adoption::~Adoption() {
  if (--maps_.adopting_ > 0) return;
  for (const auto& map : maps_.held_) map->share();
  maps_.held_.clear();
}
LockPresenceMaps::~LockPresenceMaps() = default;

std::unique_ptr<LockPresence> LockPresenceMaps::of(int fd, const std::string& folder_path) {
  if (!enabled_ || !shares_pages_on_this_host(fd)) return nullptr;
  struct stat file {};
  struct stat folder {};
  if (fstat(fd, &file) != 0 || stat(folder_path.c_str(), &folder) != 0)
    return std::make_unique<LockPresence>(nullptr, nullptr);
  const std::pair<dev_t, ino_t> key{folder.st_dev, folder.st_ino};
  std::shared_ptr<LockPresenceMap> map = maps_[key].lock();
  if (!map) {
    map = LockPresenceMap::open(folder_path, adopting_ > 0);
    // Other stations may trust the map this one could not open: its reads
    // ask the host each time, and it takes no lock it cannot announce.
    if (!map) return std::make_unique<LockPresence>(nullptr, nullptr);
    maps_[key] = map;
    if (adopting_ > 0 && map->cleared()) held_.push_back(map);
  }
  return std::make_unique<LockPresence>(map, map->counter(file.st_ino));
}

}  // namespace dos
