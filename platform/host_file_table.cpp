#include "platform/host_file_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/beneath.h"
#include "platform/dos_error.h"
#include "platform/host_errors.h"
#include "platform/lock_presence.h"
#include "platform/mapped_copy.h"
#include "platform/name_text.h"

namespace dos {

namespace {

// The presence byte: far past any data, so a lock on the data range below it
// never touches it.
constexpr off_t kPresence = off_t{1} << 62;
constexpr char kEndOfText = '\x1a';

struct flock lock_range(short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fl;
}

// Places (or with F_UNLCK removes) an open-file-description lock without
// waiting; false when another open file holds a conflicting one.
bool set_lock(int fd, short type, off_t start, off_t length) {
  struct flock fl = lock_range(type, start, length);
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  throw_host_error(errno, "file lock");
}

// True when another open file holds a lock that conflicts with one of type.
bool lock_conflicts(int fd, short type, off_t start, off_t length) {
  struct flock fl = lock_range(type, start, length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) throw_host_error(errno, "file lock test");
  return fl.l_type != F_UNLCK;
}

// The marks of the lock presence maps that the stations trusting one hold on
// a file: one byte each, past the presence byte.
constexpr off_t kMarks = kPresence + 1;
constexpr off_t kMarkRange = off_t{1} << 32;

// The shape of another station's whole-file lock, as the host describes a
// lock that conflicts: anything else is a momentary hold of a range.
bool is_whole_file_lock(const struct flock& fl) {
  return fl.l_type == F_WRLCK && fl.l_start == 0 && fl.l_len == kPresence;
}

bool whole_file_locked_elsewhere(int fd) {
  struct flock fl = lock_range(F_RDLCK, 0, kPresence);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) throw_host_error(errno, "file lock test");
  return is_whole_file_lock(fl);
}

// Takes a lock of type on the range without waiting on a whole-file lock:
// another station's momentary hold of a range, for one access of a few
// microseconds, is waited out (a bounded number of times); another
// station's whole-file lock gives false at once.
bool take_range(int fd, short type, off_t start, off_t length) {
  constexpr int kAttempts = 4000;
  for (int attempt = 0;; ++attempt) {
    if (set_lock(fd, type, start, length)) return true;
    struct flock fl = lock_range(type, start, length);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) throw_host_error(errno, "file lock test");
    if (is_whole_file_lock(fl) || attempt == kAttempts) return false;
    if (fl.l_type != F_UNLCK) sched_yield();
  }
}

// One access's momentary hold of its range (a read lock to read, a write
// lock to write): while it lasts no other station holds the whole-file
// lock, and none can take it. Made only while this table does not hold the
// whole-file lock itself, whose range it would split.
class RangeHold {
 public:
  [[gnu::noinline]] RangeHold(int fd, short type, int64_t start, int64_t length, const std::string& dos_name)
      : fd_(fd) {
    start_ = std::clamp<int64_t>(start, 0, kPresence - 1);
    length_ = std::clamp<int64_t>(length, 1, kPresence - start_);
    if (!take_range(fd, type, start_, length_))
      throw Error(kPermissionDenied, dos_name + " is locked by another station");
  }
  ~RangeHold() {
    struct flock fl = lock_range(F_UNLCK, start_, length_);
    fcntl(fd_, F_OFD_SETLK, &fl);
  }
  RangeHold(const RangeHold&) = delete;
  RangeHold& operator=(const RangeHold&) = delete;

 private:
  int fd_;
  off_t start_ = 0;
  off_t length_ = 1;
};

bool is_sequential_output(FileMode mode) { return mode == FileMode::kOutput || mode == FileMode::kAppend; }

// A program's file (.EXE, .COM), which the programs only ever read: their
// own resources, whether a program is installed.
bool is_program_file(const HostName& name) {
  const size_t dot = name.dos_path.rfind('.');
  if (dot == std::string::npos || name.dos_path.find('\\', dot) != std::string::npos) return false;
  std::string extension = name.dos_path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return extension == "EXE" || extension == "COM";
}

// Opens for reading and writing where the host allows it, else (an installed
// program file, a read-only share, or the executable of a running program,
// which every program opens as its own file 98) for reading only; always
// beneath the drive's folder. A program's file opens for reading only at
// once: while any station held it open for writing, even for a moment, the
// host would refuse to start that program at every station ("text file
// busy"). Only a regular file is a data file: a FIFO or a device planted
// under a file's name is refused (75) without waiting on it.
int open_host_file(const HostName& name, int flags, bool* writable) {
  flags |= O_NONBLOCK;
  const bool program = is_program_file(name);
  int fd = open_beneath(name.root, name.relative, (program ? O_RDONLY : O_RDWR) | flags, 0666);
  *writable = fd >= 0 && !program;
  const int refused = errno;
  if (fd < 0 && !program && (refused == EACCES || refused == EROFS || refused == ETXTBSY))
    fd = open_beneath(name.root, name.relative, O_RDONLY | O_NONBLOCK);
  if (fd < 0) throw_host_error(refused, "open " + name.dos_path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw LastingAccessError(name.dos_path + " is not a data file");
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The folder part of a path below a drive's folder ("" for the drive's own).
std::string parent_of(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string::npos ? "" : relative.substr(0, slash);
}

// Whether the name still names the open file: another station may have put
// a new file in its place between the open and the presence lock.
bool still_named(const HostName& name, std::pair<unsigned long, unsigned long> inode) {
  ScopedDescriptor named(open_beneath(name.root, name.relative, O_PATH));
  struct stat st {};
  return named.get() >= 0 && fstat(named.get(), &st) == 0 && st.st_dev == inode.first && st.st_ino == inode.second;
}

// Makes the folder's list of names reach the disk.
void flush_folder(const std::string& root, const std::string& folder, const std::string& doing) {
  ScopedDescriptor dir(open_beneath(root, folder, O_RDONLY | O_DIRECTORY));
  if (dir.get() < 0 || fsync(dir.get()) != 0) throw_host_error(errno, doing);
}


[[noreturn]] void in_use(const std::string& dos_name) {
  throw Error(kPathFileAccessError, dos_name + " is in use by another station");
}

// Kept out of line, so that the record reads that check for it stay short.
[[noreturn, gnu::noinline, gnu::cold]] void bad_record_number(int64_t record) {
  throw Error(kBadRecordNumber, "record " + std::to_string(record));
}

// Out of line too: a scan reads into a buffer of the record's size already.
[[gnu::noinline]] void size_buffer(Record& buffer, int record_length) { buffer = Record(record_length); }

}  // namespace

// The counter a record access watches when its file has none of its own in
// a lock presence map: always raised, so that every access asks the host.
const std::atomic<uint32_t> kAlwaysAsk{~kCounterSalt};
// The counter a record read watches while this table holds the file's
// whole-file lock: no station can take or give up the lock then, so it
// never announces one and never changes.
const std::atomic<uint32_t> kNeverAsk{kCounterSalt};

void InPlaceFile::unmap() {
  if (map != nullptr) munmap(const_cast<char*>(map), capacity);
  map = nullptr;
  capacity = 0;
  known = 0;
}

// One open host file. Its map, what it knows of the file's length and the
// counter its fast reads watch are its InPlaceFile: read_watch, the
// announcements, or kNeverAsk while this table holds the whole-file lock, so
// that a read tests one counter and not the lock too (set by watch()
// whenever either changes).
struct HostFileTable::Shared : InPlaceFile {
  int fd = -1;
  bool writable = false;
  std::pair<unsigned long, unsigned long> inode;
  std::string root, folder;   // the drive's folder and the file's folder below it
  bool name_pending = false;  // created here, its folder not yet flushed
  bool stand_in = false;      // an empty file in memory for one that is not there
  int lock_holders = 0;       // numbers of this table holding the whole-file lock
  int exclusive_holders = 0;  // numbers of this table open for output or append
  // The file's counter in its folder's lock presence map; null where the
  // folder's file system has none (every access then asks the host).
  std::unique_ptr<LockPresence> presence;
  // What a record access looks at before it reads: the presence's counter,
  // or kAlwaysAsk where there is none. One load, where the presence would
  // take three.
  const std::atomic<uint32_t>* announcements = &kAlwaysAsk;
  int64_t at_least = 0;  // the length the file had when last looked at or written to

  Shared() { read_watch = &kAlwaysAsk; }
  ~Shared() {
    unmap();
    if (fd >= 0) ::close(fd);
  }

  int64_t size() {
    struct stat st {};
    if (fstat(fd, &st) != 0) throw_host_error(errno, "file length");
    at_least = st.st_size;
    return st.st_size;
  }

  // Makes the view cover [0, end) as far as the file reaches; returns how
  // many bytes the view holds. Asks the host only when end lies beyond what
  // it knows of; the mapping is made with room to spare, so a file that grows
  // record by record is mapped again only now and then (the pages of a shared
  // mapping past the old end become the file's once it reaches them).
  size_t view(int64_t end) {
    if (end <= static_cast<int64_t>(known)) return known;
    const size_t length = static_cast<size_t>(size());
    if (length > capacity) {
      unmap();
      const size_t room = std::max(length + length / 2, size_t{1} << 20);
      catch_missing_pages();
      void* m = mmap(nullptr, room, PROT_READ, MAP_SHARED, fd, 0);
      if (m == MAP_FAILED) throw_host_error(errno, "file view");
      map = static_cast<const char*>(m);
      capacity = room;
    }
    known = length;
    return known;
  }

  // count bytes at offset; what lies past the end reads as zero bytes.
  // Returns false when some of them lay past the end. A file shortened by
  // another program since the view last looked reads as its new length
  // says: the copy that met the missing pages is taken again after asking
  // the host for the length.
  //
  // The common case, bytes the view already holds, is this inline copy and
  // nothing more; every other case goes to read_other, kept out of line so
  // that a scan's read stays a bounds check and a memcpy.
  bool read(int64_t offset, char* out, size_t count) {
    if (holds(offset, count) && copy_from_mapping(out, map + offset, count)) return true;
    return read_other(offset, out, count);
  }

  // The first count bytes of the length bytes at offset, read as read()
  // reads all of them (true when all of them lay inside the file), the rest
  // not copied: the few bytes of a record that an index probe looks at.
  bool read_leading(int64_t offset, size_t length, char* out, size_t count) {
    if (holds(offset, length) && copy_from_mapping(out, map + offset, count)) return true;
    return read_leading_other(offset, length, out, count);
  }

  [[gnu::noinline]] bool read_leading_other(int64_t offset, size_t length, char* out, size_t count) {
    std::string whole(length, '\0');
    const bool all = read_other(offset, whole.data(), length);
    if (count > 0) std::memcpy(out, whole.data(), count);
    return all;
  }

  bool holds(int64_t offset, size_t count) const {
    return count > 0 && offset >= 0 && static_cast<uint64_t>(offset) + count <= known;
  }

  // A read the view does not hold whole, or one whose copy met a page gone
  // missing (the view held it, so that is the only way it got here).
  [[gnu::noinline]] bool read_other(int64_t offset, char* out, size_t count) {
    if (holds(offset, count)) shortened();
    return read_slowly(offset, out, count);
  }

  bool read_slowly(int64_t offset, char* out, size_t count) {
    for (;;) {
      const size_t have = view(offset + static_cast<int64_t>(count));
      size_t n = 0;
      if (offset < static_cast<int64_t>(have)) n = std::min(count, have - static_cast<size_t>(offset));
      if (n > 0 && !copy_from_mapping(out, map + offset, n)) {
        shortened();
        continue;
      }
      if (n < count) std::memset(out + n, 0, count - n);
      return n == count;
    }
  }

  // The file is shorter than the view knew, and the map has a page of zeros
  // in place of the missing one: it is made again for what the host now
  // says the file holds.
  void shortened() { unmap(); }

  // Whether the announcements are what a read that began with them saw:
  // then no station took or gave up a lock while it copied.
  bool unchanged_since(uint32_t seen) const {
    std::atomic_thread_fence(std::memory_order_acquire);
    return announcements->load(std::memory_order_relaxed) == seen;
  }

  void set_presence(std::unique_ptr<LockPresence> p) {
    presence = std::move(p);
    trust_presence();
  }
  void trust_presence() {
    announcements = presence && presence->counter() ? presence->counter() : &kAlwaysAsk;
    watch();
  }
  void watch() { read_watch = lock_holders > 0 ? &kNeverAsk : announcements; }
};

// The record length of a channel that no fast record read takes.
constexpr size_t kNoFastRead = ~size_t{0};

// One open number. Its mode, record length, position and EOF, and its
// file, are its InPlaceChannel.
struct HostFileTable::Channel : InPlaceChannel {
  // The record length where a record read can go the fast way (a random
  // file of 128- or 256-byte records), kNoFastRead otherwise: one test of
  // it against the buffer's size covers the mode, the length and the
  // buffer. Set when the channel is first looked up by its number.
  size_t fast_length = kNoFastRead;
  std::string dos_name;
  std::shared_ptr<Shared> file;
  std::unique_ptr<DeviceSink> device;
  bool locked = false;
  bool alone = false;  // holds the presence byte's write lock
  int width = 255;
  // Output held back (hold_output): the bytes as they would have gone out,
  // and the column the hold began at. While held_at shows the last block's
  // room, the bytes a line put there are its own and block.size is not
  // counted yet (take_held_room).
  bool holding = false;
  std::vector<HeldBlock> held;  // the last one takes the next bytes
  size_t held_sent = 0;         // the blocks a failed release had sent
  int held_from_column = 1;
};

namespace {
// The channel of reads_by_number_ for the numbers a read finds no channel
// of: its fast length takes no buffer, so every read goes to get_otherwise,
// and nothing of it is ever read or written past that test. Constant
// initialized, so that its fast length holds before any table is made.
constinit HostFileTable::Channel no_record_reads;
}  // namespace

HostFileTable::HostFileTable(Drives drives, Devices& devices) : drives_(std::move(drives)), devices_(devices) {
  reads_by_number_.fill(&no_record_reads);
  // A write past the host's file-size limit fails with EFBIG, which is the
  // full disk (61) of DOS, instead of ending the program with a signal.
  std::signal(SIGXFSZ, SIG_IGN);
}

HostFileTable::~HostFileTable() {
  try {
    close_all();
  } catch (const Error&) {
    // A device that fails while the table goes away has nobody left to tell.
  }
}

void HostFileTable::check_free(int number) const {
  if (number < kFirst || number > kLast) throw Error(kBadFileNumber, "file number " + std::to_string(number));
  if (channels_.count(number)) throw Error(kFileAlreadyOpen, "file #" + std::to_string(number) + " is already open");
}

HostFileTable::Channel& HostFileTable::channel(int number) {
  const bool in_range = number >= kFirst && number <= kLast;
  if (in_range && by_number_[static_cast<size_t>(number)] != nullptr) return *by_number_[static_cast<size_t>(number)];
  auto it = channels_.find(number);
  if (it == channels_.end()) throw Error(kBadFileNumber, "file #" + std::to_string(number) + " is not open");
  Channel& c = *it->second;
  if (in_range) {
    const bool fast = c.mode == FileMode::kRandom && (c.record_length == 128 || c.record_length == 256);
    c.fast_length = fast ? static_cast<size_t>(c.record_length) : kNoFastRead;
    in_place_[number] = by_number_[static_cast<size_t>(number)] = reads_by_number_[static_cast<size_t>(number)] = &c;
  }
  return c;
}

const HostFileTable::Channel& HostFileTable::channel(int number) const {
  return const_cast<HostFileTable*>(this)->channel(number);
}

HostFileTable::Channel& HostFileTable::channel(int number, std::initializer_list<FileMode> modes) {
  Channel& c = channel(number);
  if (std::find(modes.begin(), modes.end(), c.mode) == modes.end())
    throw Error(kBadFileMode, "file #" + std::to_string(number) + " is not open for this");
  return c;
}

std::shared_ptr<HostFileTable::Shared> HostFileTable::share(int fd, const HostName& host, bool writable) {
  const std::string& host_path = host.host_path;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    throw_host_error(e, "open " + host_path);
  }
  const std::pair<unsigned long, unsigned long> inode{st.st_dev, st.st_ino};
  if (auto existing = by_inode_[inode].lock()) {
    ::close(fd);
    if (writable && !existing->writable) throw LastingAccessError(host_path + " is open read-only");
    return existing;
  }
  auto shared = std::make_shared<Shared>();
  shared->fd = fd;
  shared->writable = writable;
  shared->inode = inode;
  shared->root = host.root;
  shared->folder = parent_of(host.relative);
  shared->set_presence(presence_maps_.of(fd));
  by_inode_[inode] = shared;
  return shared;
}

void HostFileTable::open_device(int number, const std::string& name, FileMode mode) {
  if (!is_sequential_output(mode)) throw Error(kBadFileMode, name + " opens for output only");
  const size_t colon = name.find(':');
  const std::string device = name.substr(0, colon);
  const std::string options = colon == std::string::npos ? "" : name.substr(colon + 1);
  auto c = std::make_unique<Channel>();
  c->mode = mode;
  c->dos_name = device;
  c->device = devices_.open(device, options);
  c->width = device.rfind("LPT", 0) == 0 || device == "PRN" ? 80 : 255;
  channels_[number] = std::move(c);
}

// Output, append and an exclusive open hold the file alone: the presence
// byte's write lock keeps every other station out until the last such number
// closes. Output empties the file, append goes on at its end.
void HostFileTable::begin_alone(Shared& file, Channel& c) {
  if (is_sequential_output(c.mode) && !file.writable) throw LastingAccessError(c.dos_name + " is read-only");
  const bool first = file.exclusive_holders == 0;
  if (first && !set_lock(file.fd, F_WRLCK, kPresence, 1)) in_use(c.dos_name);
  try {
    if (c.mode == FileMode::kOutput) {
      file.unmap();
      if (ftruncate(file.fd, 0) != 0) throw_host_error(errno, "empty " + c.dos_name);
    } else if (c.mode == FileMode::kAppend) {
      c.position = file.size();
    }
  } catch (const Error&) {
    if (first) set_lock(file.fd, F_RDLCK, kPresence, 1);
    throw;
  }
  ++file.exclusive_holders;
  c.alone = true;
}

void HostFileTable::open(int number, std::string_view name, FileMode mode, int record_length) {
  open_file(number, name, mode, record_length, is_sequential_output(mode));
}

void HostFileTable::open_exclusive(int number, std::string_view name, FileMode mode, int record_length) {
  if (mode != FileMode::kRandom && mode != FileMode::kBinary)
    throw Error(kBadFileMode, "only a random or binary file opens exclusively");
  open_file(number, name, mode, record_length, true);
}

// The open file under the name, shared by this table's numbers, holding its
// presence. A name that another station filled with a new file between the
// open and the presence lock is opened again, so that no station is left on
// a file that no name reaches any more.
std::shared_ptr<HostFileTable::Shared> HostFileTable::open_shared(const HostName& host, FileMode mode) {
  constexpr int kAttempts = 8;
  for (int attempt = 1;; ++attempt) {
    bool writable = false;
    const int fd = open_host_file(host, mode == FileMode::kInput ? 0 : O_CREAT, &writable);
    std::shared_ptr<Shared> file = share(fd, host, writable);
    if (file.use_count() > 1) return file;  // open here already, under its presence
    if (!set_lock(file->fd, F_RDLCK, kPresence, 1)) in_use(host.dos_path);
    if (still_named(host, file->inode)) {
      hold_mark(*file);
      return file;
    }
    if (attempt == kAttempts) in_use(host.dos_path);
  }
}

// The mark of the lock presence map this open trusts, held on the file, and
// the host asked whether another station holds the whole-file lock now: a
// lock that the map does not tell of (a map made anew while it was held) is
// found here, and the file read the exact way for as long as it is open.
void HostFileTable::hold_mark(Shared& file) {
  if (!file.presence) return;
  const uint32_t mark = file.presence->mark();
  if (mark != 0) set_lock(file.fd, F_RDLCK, kMarks + mark, 1);
  if (mark != 0 && whole_file_locked_elsewhere(file.fd)) {
    file.presence->distrust();
    set_lock(file.fd, F_UNLCK, kMarks + mark, 1);
  }
  file.trust_presence();
}

void HostFileTable::open_to_read(int number, std::string_view name, int record_length) {
  open_file(number, name, FileMode::kRandom, record_length, false, true);
}

void HostFileTable::open_file(int number, std::string_view name, FileMode mode, int record_length, bool alone,
                              bool absent_reads_empty) {
  check_free(number);
  if (record_length < 1 || record_length > 32767)
    throw Error(kIllegalFunctionCall, "record length " + std::to_string(record_length));
  const std::string trimmed = upper_case(trim_blanks(name));
  const std::string device = trimmed.substr(0, trimmed.find(':'));
  if (!device.empty() && devices_.is_device(device)) return open_device(number, trimmed, mode);
  // DOS's device names are devices in every directory and with any extension.
  const std::string dos_device = dos_device_of(trimmed);
  if (!dos_device.empty()) {
    if (!is_sequential_output(mode)) throw Error(kBadFileMode, dos_device + " opens for output only");
    auto c = std::make_unique<Channel>();
    c->mode = mode;
    c->dos_name = dos_device;
    c->device = open_dos_device(dos_device);
    c->width = dos_device.rfind("LPT", 0) == 0 || dos_device == "PRN" ? 80 : 255;
    channels_[number] = std::move(c);
    return;
  }

  const HostName host = drives_.resolve(name);
  if (host.is_directory) throw LastingAccessError(host.dos_path + " is a directory");
  if (mode == FileMode::kInput && !host.exists) throw Error(kFileNotFound, "file not found: " + host.dos_path);
  std::shared_ptr<Shared> file;
  if (!host.exists && absent_reads_empty) {
    // An empty file of this number's own, held in memory and named nowhere:
    // no other station can see it, so it needs no presence or marks.
    file = std::make_shared<Shared>();
    file->fd = memfd_create("absent", MFD_CLOEXEC);
    if (file->fd < 0) throw_host_error(errno, "open " + host.dos_path);
    file->stand_in = true;
  } else {
    file = open_shared(host, mode);
    if (!host.exists) file->name_pending = true;
  }

  auto c = std::make_unique<Channel>();
  c->mode = mode;
  c->record_length = record_length;
  c->dos_name = host.dos_path;
  if (alone) begin_alone(*file, *c);
  c->in_place = file.get();
  c->file = std::move(file);
  channels_[number] = std::move(c);
}

void HostFileTable::close(int number) {
  auto it = channels_.find(number);
  if (it == channels_.end()) return;
  // What a device holds back goes out while the channel is still open: a
  // CLOSE that cannot send it fails and keeps it, and a retried CLOSE sends
  // every byte once.
  if (it->second->holding) release_output(number);
  if (it->second->device) it->second->device->flush();
  std::unique_ptr<Channel> c = std::move(it->second);
  channels_.erase(it);
  by_number_[static_cast<size_t>(number)] = nullptr;
  reads_by_number_[static_cast<size_t>(number)] = &no_record_reads;
  in_place_[number] = nullptr;
  if (c->device) return c->device->close();
  Shared& file = *c->file;
  if (c->locked && --file.lock_holders == 0) release_lock(file);
  file.watch();
  if (c->alone && --file.exclusive_holders == 0) set_lock(file.fd, F_RDLCK, kPresence, 1);
  // A sequential file written to its end is checked to its close: a failure
  // the host reports only there is the program's error too.
  if (is_sequential_output(c->mode) && c->file.use_count() == 1) {
    const int fd = file.fd;
    file.unmap();
    file.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) throw_host_error(errno, "close " + c->dos_name);
  }
}

void HostFileTable::close_all() {
  std::vector<int> numbers;
  for (const auto& entry : channels_) numbers.push_back(entry.first);
  std::string first_failure;
  int first_number = 0;
  for (int number : numbers) {
    try {
      close(number);
    } catch (const Error& e) {
      if (first_number == 0) {
        first_number = e.number();
        first_failure = e.what();
      }
    }
  }
  if (first_number != 0) throw Error(first_number, first_failure);
}

bool HostFileTable::is_open(int number) const { return channels_.count(number) != 0; }

// An access to [start, start + length) that happens wholly while no other
// station holds the whole-file lock, or fails with 70. While this table holds
// the lock, nothing is asked. While no station announces one, access runs at
// once and counts if the announcements are still as they were after it;
// otherwise (and when the map is not trusted) it runs again under a
// momentary hold of its range. access may run twice: it sets everything it
// changes.
template <class Access>
inline void HostFileTable::guarded(Channel& c, int64_t start, int64_t length, Access&& access) {
  Shared& f = *c.file;
  if (f.lock_holders > 0) return access();
  const uint32_t seen = f.announcements->load(std::memory_order_acquire);
  if (!announces_lock(seen)) {
    access();
    if (f.unchanged_since(seen)) return;
  }
  const RangeHold hold(f.fd, F_RDLCK, start, length, c.dos_name);
  access();
}

// A write under a momentary write lock of its range (unless this table holds
// the whole-file lock), so it never lands inside another station's lock.
void HostFileTable::write_guarded(Channel& c, int64_t offset, std::string_view bytes) {
  if (!c.file->writable) throw LastingAccessError(c.dos_name + " is read-only");
  if (c.file->lock_holders > 0) return write_at(c, offset, bytes);
  const RangeHold hold(c.file->fd, F_WRLCK, offset, static_cast<int64_t>(bytes.size()), c.dos_name);
  write_at(c, offset, bytes);
}

// Writes every byte or none past the old end: a write that extends the file
// and fails part way (a full disk, the file-size limit) is cut back to the
// length the file had, so no partial record stays behind.
void HostFileTable::write_at(Channel& c, int64_t offset, std::string_view bytes) {
  if (!c.file->writable) throw LastingAccessError(c.dos_name + " is read-only");
  // A write inside what the file was last seen to hold does not extend it
  // (unless another program shortened the file meanwhile): the host is
  // asked for the length only for one that may.
  const int64_t end = offset + static_cast<int64_t>(bytes.size());
  const int64_t length_before = end <= c.file->at_least ? end : c.file->size();
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(c.file->fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int failure = errno;
      if (offset + static_cast<int64_t>(done) > length_before && ftruncate(c.file->fd, length_before) != 0) {
        // The cut failed too; the failure of the write is what the caller hears.
      }
      throw_host_error(failure, "write " + c.dos_name);
    }
    done += static_cast<size_t>(n);
  }
  c.file->at_least = std::max(c.file->at_least, end);
}

// The channel of a record access: one load for an open random file, the
// checks and their errors out of line, so that a record read keeps a short
// frame.
inline HostFileTable::Channel& HostFileTable::random_channel(int number) {
  Channel* fast = number >= kFirst && number <= kLast ? by_number_[static_cast<size_t>(number)] : nullptr;
  return fast != nullptr && fast->mode == FileMode::kRandom ? *fast : checked_random_channel(number);
}

HostFileTable::Channel& HostFileTable::checked_random_channel(int number) {
  return channel(number, {FileMode::kRandom});
}

// GET's work once the channel and the record number are checked: the
// buffer sized only when it is not the record's size already, the copy out
// of the view and the position after the record, between two looks at the
// announcements (no call to the host while no station announces a lock, nor
// took or gave one up meanwhile). Inline in get and get_held, so that a
// record read is one call.
inline void HostFileTable::read_record(Channel& c, int64_t record, Record& buffer) {
  if (buffer.size() != c.record_length) size_buffer(buffer, c.record_length);
  Shared& f = *c.file;
  const uint32_t seen = f.announcements->load(std::memory_order_acquire);
  if (f.lock_holders == 0 && announces_lock(seen)) return read_record_exactly(c, record, buffer);
  c.past_end = !f.read((record - 1) * c.record_length, buffer.bytes().data(), buffer.bytes().size());
  c.position = record * c.record_length;
  if (f.lock_holders == 0 && !f.unchanged_since(seen)) read_record_exactly(c, record, buffer);
}

void HostFileTable::read_record_exactly(Channel& c, int64_t record, Record& buffer) {
  const int64_t offset = (record - 1) * c.record_length;
  const RangeHold hold(c.file->fd, F_RDLCK, offset, c.record_length, c.dos_name);
  c.past_end = !c.file->read(offset, buffer.bytes().data(), buffer.bytes().size());
  c.position = record * c.record_length;
}

// The read of a scan, in a frame of its own: a record of 128 or 256 bytes
// that the view holds whole, into a buffer of its size already, while no
// station announces a lock, copied with no call and nothing saved on the
// stack. Its tests are one of the channel's fast length against the
// buffer, one of the end against the view and one of the counter the
// file's reads watch (read_watch, which stands for the lock this table
// holds too), read again after the copy. False, with nothing read or changed, for every other read, which
// read_record() then makes as it stands. A copy that met a page gone missing
// and a lock taken or given up during the copy go on out of line, as
// read_record() goes on from them. kHeld: the caller has made sure that the
// view holds the record (get_held), which is then not asked again.
template <bool kHeld>
[[gnu::always_inline]] inline bool HostFileTable::read_in_view(Channel& c, int64_t record, Record& buffer) {
  const size_t length = c.fast_length;
  if (buffer.bytes().size() != length) return false;
  Shared& f = *c.file;
  const int64_t end = record * static_cast<int64_t>(length);
  const int64_t offset = end - static_cast<int64_t>(length);
  if (!kHeld && static_cast<uint64_t>(end) > f.known) return false;
  const std::atomic<uint32_t>& watched = *f.read_watch;
  const uint32_t seen = watched.load(std::memory_order_acquire);
  if (announces_lock(seen)) return false;
  char* const out = buffer.bytes().data();
  const bool whole = length == 128 ? copy_fixed_from_mapping<128>(out, f.map + offset)
                                   : copy_fixed_from_mapping<256>(out, f.map + offset);
  if (!whole) {
    read_after_missing_page(c, record, buffer, seen);
    return true;
  }
  c.past_end = false;
  c.position = end;
  std::atomic_thread_fence(std::memory_order_acquire);
  if (watched.load(std::memory_order_relaxed) != seen) read_record_exactly(c, record, buffer);
  return true;
}

// read_record() from a copy that met a page gone missing on.
void HostFileTable::read_after_missing_page(Channel& c, int64_t record, Record& buffer, uint32_t seen) {
  Shared& f = *c.file;
  c.past_end = !f.read_other((record - 1) * c.record_length, buffer.bytes().data(), buffer.bytes().size());
  c.position = record * c.record_length;
  if (f.lock_holders == 0 && !f.unchanged_since(seen)) read_record_exactly(c, record, buffer);
}

void HostFileTable::get(int number, int64_t record, Record& buffer) {
  if (static_cast<unsigned>(number) <= static_cast<unsigned>(kLast) && record >= 1 &&
      read_in_view<false>(*reads_by_number_[static_cast<size_t>(number)], record, buffer))
    return;
  get_otherwise(number, record, buffer);
}

void HostFileTable::get_otherwise(int number, int64_t record, Record& buffer) {
  Channel& c = random_channel(number);
  if (record < 1) bad_record_number(record);
  read_record(c, record, buffer);
}

// get with only the record's first bytes copied out; whether the record
// lay past the end (EOF) is told of the whole record, as get tells it.
int HostFileTable::get_leading(int number, int64_t record, std::span<char> out) {
  Channel& c = random_channel(number);
  if (record < 1) bad_record_number(record);
  const size_t length = static_cast<size_t>(c.record_length);
  const int64_t offset = (record - 1) * c.record_length;
  guarded(c, offset, c.record_length, [&] {
    c.past_end = !c.file->read_leading(offset, length, out.data(), std::min(out.size(), length));
  });
  c.position = record * c.record_length;
  return c.record_length;
}

// The records' bytes where the map holds them, guarded as a read of the
// whole range is: a look that met a page gone missing (the file shortened
// meanwhile) is not used, and the map is made again for the next read. It
// is not made again either when the guard would look once more (a lock
// taken or given up meanwhile): the map holds zeros where the page was.
bool HostFileTable::look_at_records_otherwise(int number, int64_t first, int64_t count, RecordsLook look) {
  Channel& c = random_channel(number);
  if (first < 1 || count < 1) return false;
  Shared& f = *c.file;
  const int64_t start = (first - 1) * c.record_length, end = (first - 1 + count) * c.record_length;
  if (end > static_cast<int64_t>(f.known) && static_cast<int64_t>(f.view(end)) < end) return false;
  int64_t last = 0;
  bool whole = true;
  guarded(c, start, end - start, [&] {
    if (whole) whole = look_in_mapping([&] { last = look(f.map + start); });
  });
  if (!whole) {
    f.shortened();
    return false;
  }
  c.past_end = false;
  c.position = last * c.record_length;
  return true;
}

// A record inside the bytes the view already knows the file to hold is
// held: the file reached that far, and one shortened since reads as get()
// reads it (zero bytes past its new end), just as it would had it been
// shortened between the length check and the read. Only a record beyond
// what the view knows asks the host for the length.
bool HostFileTable::get_held(int number, int64_t record, Record& buffer) {
  Channel* fast = number >= kFirst && number <= kLast ? by_number_[static_cast<size_t>(number)] : nullptr;
  if (fast == nullptr || fast->mode != FileMode::kRandom) return FileTable::get_held(number, record, buffer);
  if (record < 1) return false;
  const int64_t end = record * fast->record_length;
  if (end > static_cast<int64_t>(fast->file->known) && static_cast<int64_t>(fast->file->view(end)) < end) return false;
  if (!read_in_view<true>(*fast, record, buffer)) read_record(*fast, record, buffer);
  return true;
}

void HostFileTable::put(int number, int64_t record, const Record& buffer) {
  Channel& c = channel(number, {FileMode::kRandom});
  if (record < 1) bad_record_number(record);
  std::string bytes = buffer.bytes();
  bytes.resize(static_cast<size_t>(c.record_length), '\0');
  write_guarded(c, (record - 1) * c.record_length, bytes);
  c.position = record * c.record_length;
}

void HostFileTable::put_records(int number, int64_t first, std::string_view bytes) {
  Channel& c = channel(number, {FileMode::kRandom});
  if (first < 1) bad_record_number(first);
  if (bytes.size() % static_cast<size_t>(c.record_length) != 0) bad_record_number(first);
  write_guarded(c, (first - 1) * c.record_length, bytes);
  c.position = (first - 1) * c.record_length + static_cast<int64_t>(bytes.size());
}

int HostFileTable::record_length_otherwise(int number) const { return channel(number).record_length; }

int64_t HostFileTable::lof(int number) {
  Channel& c = channel(number);
  return c.file ? c.file->size() : 0;
}

bool HostFileTable::eof(int number) {
  Channel& c = channel(number);
  if (!c.file || is_sequential_output(c.mode)) return true;
  if (c.mode != FileMode::kInput) return c.past_end;
  char next = 0;
  bool at_end = false;
  guarded(c, c.position, 1, [&] { at_end = !c.file->read(c.position, &next, 1) || next == kEndOfText; });
  return at_end;
}

void HostFileTable::lock(int number) {
  Channel& c = channel(number);
  if (!c.file) throw Error(kBadFileMode, c.dos_name + " is a device");
  if (c.locked) return;
  if (c.file->lock_holders == 0) {
    if (!c.file->writable && !c.file->stand_in) throw LastingAccessError(c.dos_name + " is read-only");
    if (!c.file->stand_in) take_whole_file_lock(*c.file, c.dos_name);
  }
  ++c.file->lock_holders;
  c.file->watch();
  c.locked = true;
}

// Announced before it is taken, so that no station reads past it without
// asking, and withdrawn when it is refused: by another station's lock or
// momentary hold of a range, or because a station that trusts a map this
// one could not announce in (one deleted or replaced from outside) has the
// file open, and would read through it.
void HostFileTable::take_whole_file_lock(Shared& file, const std::string& dos_name) {
  if (file.presence) file.presence->raise();
  bool taken = false;
  try {
    taken = take_range(file.fd, F_WRLCK, 0, kPresence);
    if (taken && file.presence) {
      off_t from = 1;
      const auto trusted_elsewhere = [&](off_t to) {
        return to > from && lock_conflicts(file.fd, F_WRLCK, kMarks + from, to - from);
      };
      bool untold = false;
      for (const uint32_t mark : file.presence->announced_in()) {
        untold = untold || trusted_elsewhere(mark);
        from = static_cast<off_t>(mark) + 1;
      }
      if (untold || trusted_elsewhere(kMarkRange)) {
        set_lock(file.fd, F_UNLCK, 0, kPresence);
        taken = false;
      }
    }
  } catch (const Error&) {
    if (file.presence) file.presence->lower();
    throw;
  }
  if (!taken) {
    if (file.presence) file.presence->lower();
    throw Error(kPermissionDenied, dos_name + " is locked by another station");
  }
}

void HostFileTable::unlock(int number) {
  Channel& c = channel(number);
  if (!c.locked) return;
  c.locked = false;
  if (--c.file->lock_holders == 0) release_lock(*c.file);
  c.file->watch();
}

void HostFileTable::release_lock(Shared& file) {
  set_lock(file.fd, F_UNLCK, 0, kPresence);
  if (file.presence) file.presence->lower();
}

std::string HostFileTable::get_bytes(int number, int64_t position, int count) {
  Channel& c = channel(number, {FileMode::kBinary, FileMode::kRandom, FileMode::kInput});
  if (position < 1) throw Error(kBadRecordNumber, "position " + std::to_string(position));
  c.position = position - 1;
  return read_bytes(number, count);
}

std::string HostFileTable::read_bytes(int number, int count) {
  Channel& c = channel(number, {FileMode::kBinary, FileMode::kRandom, FileMode::kInput});
  if (count < 0) throw Error(kIllegalFunctionCall, "byte count " + std::to_string(count));
  std::string out(static_cast<size_t>(count), '\0');
  guarded(c, c.position, count, [&] { c.past_end = !c.file->read(c.position, out.data(), out.size()); });
  c.position += count;
  return out;
}

void HostFileTable::put_bytes(int number, int64_t position, std::string_view bytes) {
  Channel& c = channel(number, {FileMode::kBinary});
  if (position < 1) throw Error(kBadRecordNumber, "position " + std::to_string(position));
  write_guarded(c, position - 1, bytes);
  c.position = position - 1 + static_cast<int64_t>(bytes.size());
}

void HostFileTable::seek(int number, int64_t position) {
  Channel& c = channel(number);
  if (!c.file) throw Error(kBadFileMode, c.dos_name + " is a device");
  if (position < 1) throw Error(kBadRecordNumber, "position " + std::to_string(position));
  c.position = (position - 1) * (c.mode == FileMode::kRandom ? c.record_length : 1);
}

int64_t HostFileTable::position(int number) const {
  const Channel& c = channel(number);
  return c.mode == FileMode::kRandom ? c.position / c.record_length + 1 : c.position + 1;
}

bool HostFileTable::read_byte(Channel& c, char& out) {
  if (!c.file->read(c.position, &out, 1) || out == kEndOfText) return false;
  ++c.position;
  return true;
}

std::string HostFileTable::line_input(int number) {
  Channel& c = channel(number, {FileMode::kInput});
  const int64_t from = c.position;
  std::string line;
  guarded(c, 0, kPresence, [&] {
    c.position = from;
    line = read_line(c);
  });
  return line;
}

std::string HostFileTable::input_item(int number) {
  Channel& c = channel(number, {FileMode::kInput});
  const int64_t from = c.position;
  std::string item;
  guarded(c, 0, kPresence, [&] {
    c.position = from;
    item = read_item(c);
  });
  return item;
}

std::string HostFileTable::read_line(Channel& c) {
  char first = 0;
  if (!c.file->read(c.position, &first, 1) || first == kEndOfText)
    throw Error(kInputPastEnd, "input past end of " + c.dos_name);
  std::string line;
  char ch;
  while (read_byte(c, ch)) {
    if (ch == '\n') break;
    if (ch == '\r') {
      const int64_t at = c.position;
      if (read_byte(c, ch) && ch != '\n') c.position = at;
      break;
    }
    line += ch;
  }
  return line;
}

std::string HostFileTable::read_item(Channel& c) {
  char ch = 0;
  bool have = false;
  while ((have = read_byte(c, ch)) && (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n')) {
  }
  if (!have) throw Error(kInputPastEnd, "input past end of " + c.dos_name);
  std::string item;
  const bool quoted = ch == '"';
  if (!quoted) item += ch;
  // The item runs to its closing quote, or to a comma or the line end.
  while ((have = read_byte(c, ch))) {
    if (quoted ? ch == '"' : (ch == ',' || ch == '\r' || ch == '\n')) break;
    item += ch;
  }
  if (quoted) {
    while ((have = read_byte(c, ch)) && ch != ',' && ch != '\r' && ch != '\n') {
    }
  }
  if (have && ch == '\r') {
    const int64_t at = c.position;
    if (read_byte(c, ch) && ch != '\n') c.position = at;
  }
  if (!quoted) {
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
  }
  return item;
}

namespace {

// The column after text printed from column: a line end goes back to the
// first column, a backspace one back (never before the first), any other
// byte one on.
// True when no byte of text is below 14, as CR, LF and backspace are (and
// the few other control bytes that share the test go the longer way): eight
// bytes at a time, the last eight overlapping those before, each word told
// in a few operations (a byte below 14 borrows into its top bit).
bool no_byte_below_14(std::string_view text) {
  const auto below_14 = [](auto word) {
    using Word = decltype(word);
    constexpr Word kOnes = static_cast<Word>(0x0101010101010101u), kTops = static_cast<Word>(0x8080808080808080u);
    return ((word - 14 * kOnes) & ~word & kTops) != 0;
  };
  const auto load = [&]<class Word>(Word, size_t at) {
    Word word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  };
  const size_t n = text.size();
  if (n >= 8) {
    for (size_t at = 0; at + 8 < n; at += 8)
      if (below_14(load(uint64_t{}, at))) return false;
    return !below_14(load(uint64_t{}, n - 8));
  }
  if (n >= 4) return !below_14(load(uint32_t{}, 0)) && !below_14(load(uint32_t{}, n - 4));
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) < 14) return false;
  return true;
}

int column_after(int column, std::string_view text) {
  // Most texts (a report's fields and lines) have none of the bytes that
  // move the column otherwise.
  if (no_byte_below_14(text)) return column + static_cast<int>(text.size());
  if (text.empty()) return column;  // its data may be null, which memrchr does not take
  const char* cr = static_cast<const char*>(memrchr(text.data(), '\r', text.size()));
  const char* lf = static_cast<const char*>(memrchr(text.data(), '\n', text.size()));
  const char* line_end = std::max(cr, lf);  // null when the text has neither
  if (line_end != nullptr) {
    column = 1;
    text.remove_prefix(static_cast<size_t>(line_end - text.data()) + 1);
  }
  if (text.find('\b') == std::string_view::npos) return column + static_cast<int>(text.size());
  for (const char ch : text) column = ch == '\b' ? std::max(column - 1, 1) : column + 1;
  return column;
}

// The column after text and then end. A line end in end starts the column
// again whatever text left, so text, a whole report line, is not read for
// it; end is a PRINT's line end or nothing, read byte by byte.
int column_after(int column, std::string_view text, std::string_view end) {
  const auto is_line_end = [](char ch) { return ch == '\r' || ch == '\n'; };
  if (std::none_of(end.begin(), end.end(), is_line_end)) column = column_after(column, text);
  for (const char ch : end)
    column = ch == '\r' || ch == '\n' ? 1 : ch == '\b' ? std::max(column - 1, 1) : column + 1;
  return column;
}

}  // namespace

// Appends text to the bytes of the PRINT as the channel's width lays it out
// (a line end before a character that would pass the width), counting the
// column on. On a channel without a width (255) nothing wraps: the text goes
// as it is, and only its column is counted.
void HostFileTable::lay_out(const Channel& c, int& column, std::string_view text) {
  if (c.width >= 255) {
    out_.append(text);
    column = column_after(column, text);
    return;
  }
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') {
      column = 1;
    } else if (ch == '\b') {
      column = std::max(column - 1, 1);
    } else {
      if (column > c.width) {
        out_ += "\r\n";
        column = 1;
      }
      ++column;
    }
    out_ += ch;
  }
}

namespace {

// n bytes to to: a piece of a few bytes (a report's field, a tab's blanks)
// in two moves that may overlap, with no call; a longer one by memcpy.
inline void copy_piece(char* to, const char* from, size_t n) {
  const auto ends = [&]<class Word>(Word) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  };
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    ends(uint64_t{});
  } else if (n >= 4) {
    ends(uint32_t{});
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

// The room of the last held block shown in place (held_at, held_end) for a
// held report on a device without a width, whose lines FileTable's
// print_line copies there: the bytes it took are counted into the block
// before the table holds or sends anything else, and the room shown again
// after.
void HostFileTable::take_held_room(Channel& c) {
  if (c.held_at == nullptr) return;
  c.held.back().size = static_cast<size_t>(c.held_at - c.held.back().bytes.get());
  c.held_at = c.held_end = nullptr;
}

void HostFileTable::show_held_room(Channel& c) {
  if (!c.holding || !c.device || c.width < 255 || c.held.empty()) return;
  HeldBlock& block = c.held.back();
  c.held_at = block.bytes.get() + block.size;
  c.held_end = block.bytes.get() + kHeldBlock;
}

// The held bytes lie in blocks of kHeldBlock, each taken whole, so a long
// report grows without copying what it holds, and each block is one write
// of its release. A PRINT that fits the last block is copied onto it where
// it stands; one that does not goes to hold_in_new_blocks().
[[gnu::always_inline]] inline void HostFileTable::hold_bytes(Channel& c, std::string_view text, std::string_view end) {
  take_held_room(c);
  if (!c.held.empty()) {
    HeldBlock& block = c.held.back();
    if (kHeldBlock - block.size >= text.size() + end.size()) {
      char* at = block.bytes.get() + block.size;
      copy_piece(at, text.data(), text.size());
      at += text.size();
      for (const char ch : end) *at++ = ch;  // a line end, two bytes at most
      block.size += text.size() + end.size();
      show_held_room(c);
      return;
    }
  }
  hold_in_new_blocks(c, text, end);
  show_held_room(c);
}

// Room is made before any byte is copied: a hold that cannot grow takes
// none of the PRINT's bytes and fails it as out of memory.
void HostFileTable::hold_in_new_blocks(Channel& c, std::string_view text, std::string_view end) {
  const size_t room = c.held.empty() ? 0 : kHeldBlock - c.held.back().size;
  const size_t more = (text.size() + end.size() - room + kHeldBlock - 1) / kHeldBlock;
  const size_t before = c.held.size();
  size_t filling = before == 0 ? 0 : before - 1;
  try {
    c.held.reserve(before + more);
    for (size_t n = 0; n < more; ++n) c.held.push_back({std::make_unique_for_overwrite<char[]>(kHeldBlock), 0});
  } catch (const std::bad_alloc&) {
    c.held.resize(before);
    throw Error(kOutOfMemory, "no room to hold the output for " + c.dos_name);
  }
  for (std::string_view part : {text, end}) {
    while (!part.empty()) {
      HeldBlock& block = c.held[filling];
      const size_t n = std::min(part.size(), kHeldBlock - block.size);
      std::memcpy(block.bytes.get() + block.size, part.data(), n);
      block.size += n;
      part.remove_prefix(n);
      if (block.size == kHeldBlock) ++filling;
    }
  }
}

// The bytes are laid out in one buffer of the table that keeps its room
// from PRINT to PRINT, so a PRINT costs no allocation.
//
// A device channel without a width (the printer of a report) lays nothing
// out: the text and its line end go to the sink as they are, which takes
// them straight onto the bytes it holds, and only the column is counted.
void HostFileTable::emit(Channel& c, std::string_view text, std::string_view end) {
  // Held output (hold_output) is laid out as it would go out, so its
  // release sends the very bytes.
  if (c.device && c.width >= 255) {
    const int column = column_after(c.column, text, end);
    if (c.holding) [[unlikely]] {
      hold_bytes(c, text, end);
    } else {
      c.device->write_joined(text, end);
    }
    c.column = column;
    return;
  }
  out_.clear();
  int column = c.column;
  lay_out(c, column, text);
  lay_out(c, column, end);
  // The column moves only once the bytes are out, so a retried PRINT
  // starts where the failed one did.
  if (c.holding) [[unlikely]] {
    hold_bytes(c, out_, {});
  } else if (c.device) {
    c.device->write(out_);
  } else {
    write_at(c, c.position, out_);
    c.position += static_cast<int64_t>(out_.size());
  }
  c.column = column;
}

void HostFileTable::hold_output(int number) {
  Channel& c = output_channel(number);
  if (c.holding) return;
  c.holding = true;
  c.held_from_column = c.column;
}

// A block that fails is not taken, and the retry goes on from it.
void HostFileTable::release_output(int number) {
  Channel& c = output_channel(number);
  if (!c.holding) return;
  take_held_room(c);
  for (; c.held_sent < c.held.size(); ++c.held_sent) {
    const std::string_view block(c.held[c.held_sent].bytes.get(), c.held[c.held_sent].size);
    if (c.device) {
      c.device->write(block);
    } else {
      write_at(c, c.position, block);
      c.position += static_cast<int64_t>(block.size());
    }
  }
  end_hold(c);
}

void HostFileTable::drop_held_output(int number) {
  Channel& c = output_channel(number);
  if (!c.holding) return;
  c.column = c.held_from_column;
  end_hold(c);
}

void HostFileTable::end_hold(Channel& c) {
  c.holding = false;
  c.held_at = c.held_end = nullptr;
  std::vector<HeldBlock>().swap(c.held);
  c.held_sent = 0;
}

namespace {

[[noreturn, gnu::noinline, gnu::cold]] void not_open_for_output(int number) {
  throw Error(kBadFileMode, "file #" + std::to_string(number) + " is not open for this");
}

}  // namespace

// The channel of a PRINT or TAB: open for output or append (else 54),
// told by its mode at once, as every report line asks it; a number looked
// up before is found with one load.
inline HostFileTable::Channel& HostFileTable::output_channel(int number) {
  Channel* const known = number >= kFirst && number <= kLast ? by_number_[static_cast<size_t>(number)] : nullptr;
  Channel& c = known != nullptr ? *known : channel(number);
  if (c.mode != FileMode::kOutput && c.mode != FileMode::kAppend) [[unlikely]]
    not_open_for_output(number);
  return c;
}

void HostFileTable::print(int number, std::string_view text) { emit(output_channel(number), text); }

// A line of a held report to a device without a width (a report's
// printer) has nothing to lay out and ends in column 1: it goes onto the
// held bytes at once.
void HostFileTable::print_line_otherwise(int number, std::string_view text) {
  Channel& c = output_channel(number);
  if (c.holding && c.device && c.width >= 255) {
    hold_bytes(c, text, "\r\n");
    c.column = 1;
    return;
  }
  emit(c, text, "\r\n");
}

int HostFileTable::column(int number) const { return channel(number).column; }

void HostFileTable::tab(int number, int column) {
  Channel& c = output_channel(number);
  column = std::max(column, 1);
  if (c.column > column) emit(c, "\r\n");
  // The blanks to the column, from a line of them where it is long enough
  // (a report's page heading tabs to column 120 and more).
  static constexpr std::string_view kBlanks =
      "                                                                                                    "
      "                                                                                                    "
      "                                                       ";
  static_assert(kBlanks.size() == 255);
  const size_t blanks = static_cast<size_t>(column - c.column);
  // On a held report's printer without a width the blanks end at the
  // column, with nothing to lay out or read for it.
  if (blanks <= kBlanks.size() && c.holding && c.device && c.width >= 255) {
    hold_bytes(c, kBlanks.substr(0, blanks), {});
    c.column = column;
    return;
  }
  if (blanks <= kBlanks.size()) return emit(c, kBlanks.substr(0, blanks));
  emit(c, std::string(blanks, ' '));
}

void HostFileTable::set_width(int number, int width) {
  if (width < 1 || width > 255) throw Error(kIllegalFunctionCall, "width " + std::to_string(width));
  Channel& c = channel(number);
  take_held_room(c);
  c.width = width;
  show_held_room(c);
}

void HostFileTable::refuse_if_open_anywhere(const HostName& name) {
  const std::string& dos_name = name.dos_path;
  bool writable = false;
  const int fd = open_host_file(name, 0, &writable);
  bool open_elsewhere = false;
  try {
    open_elsewhere = lock_conflicts(fd, F_WRLCK, kPresence, 1);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  if (open_elsewhere) throw Error(kPathFileAccessError, dos_name + " is open");
}

void HostFileTable::kill(std::string_view name) {
  const std::vector<HostName> files = drives_.matching(name);
  if (files.empty()) throw Error(kFileNotFound, "file not found: " + std::string(name));
  for (const HostName& file : files) {
    refuse_if_open_anywhere(file);
    if (unlink_beneath(file.root, file.relative) != 0) throw_host_error(errno, "delete " + file.dos_path);
  }
}

void HostFileTable::rename(std::string_view from, std::string_view to) {
  const HostName source = drives_.resolve(from);
  if (!source.exists) throw Error(kFileNotFound, "file not found: " + source.dos_path);
  if (drives_.drive_of(from) != drives_.drive_of(to)) throw Error(kRenameAcrossDisks, "rename across drives");
  const HostName target = drives_.resolve(to);
  if (target.exists) throw Error(kFileAlreadyExists, target.dos_path + " already exists");
  refuse_if_open_anywhere(source);
  if (rename_beneath(source.root, source.relative, target.relative, true) != 0)
    throw_host_error(errno, "rename " + source.dos_path);
}

void HostFileTable::fail_next(Step step, int error_number, int times) {
  failing_[static_cast<int>(step)] = Failing{error_number, times};
}

void HostFileTable::failing_at(Step step) {
  Failing& f = failing_[static_cast<int>(step)];
  if (f.times <= 0) return;
  --f.times;
  throw Error(f.error_number, step == Step::kFlush ? "flush failed" : "replace failed");
}

void HostFileTable::flush(int number) {
  Channel& c = channel(number);
  failing_at(Step::kFlush);
  if (c.device) return c.device->flush();
  Shared& file = *c.file;
  if (fsync(file.fd) != 0) throw_host_error(errno, "flush " + c.dos_name);
  if (file.name_pending) {
    flush_folder(file.root, file.folder, "flush the folder of " + c.dos_name);
    file.name_pending = false;
  }
}

namespace {

// A file held against every other station while a replace runs: through
// this table's own open file when it has one (its presence lock raised to a
// write lock, and set back after), else through a descriptor of its own,
// whose lock goes with it.
class HeldForReplace {
 public:
  HeldForReplace() = default;
  HeldForReplace(const HeldForReplace&) = delete;
  HeldForReplace& operator=(const HeldForReplace&) = delete;
  ~HeldForReplace() {
    if (own_ != nullptr && raised_) set_lock(own_->fd, F_RDLCK, kPresence, 1);
  }

  // False when another station has the file open.
  bool hold(int fd, HostFileTable::Shared* own) {
    if (own != nullptr) {
      ::close(fd);
      own_ = own;
      if (own->exclusive_holders > 0) return true;
      raised_ = set_lock(own->fd, F_WRLCK, kPresence, 1);
      return raised_;
    }
    fd_.reset(fd);
    return set_lock(fd, F_WRLCK, kPresence, 1);
  }
  int descriptor() const { return own_ != nullptr ? own_->fd : fd_.get(); }

 private:
  HostFileTable::Shared* own_ = nullptr;
  bool raised_ = false;
  ScopedDescriptor fd_;
};

}  // namespace

// Both files are held against every other station, their names checked to
// still be the files held, the new file flushed, the name moved over the old
// one by the host's rename (which a crash cannot split) and the folder
// flushed, so that the move itself is on the disk when this returns.
void HostFileTable::replace(std::string_view from, std::string_view onto) {
  const HostName source = drives_.resolve(from);
  if (!source.exists) throw Error(kFileNotFound, "file not found: " + source.dos_path);
  const HostName target = drives_.resolve(onto);
  if (drives_.drive_of(from) != drives_.drive_of(onto) || source.root != target.root ||
      parent_of(source.relative) != parent_of(target.relative))
    throw Error(kRenameAcrossDisks, source.dos_path + " is not in the folder of " + target.dos_path);
  if (source.is_directory || target.is_directory) throw LastingAccessError("a folder is not replaced");
  if (source.relative == target.relative) throw Error(kPathFileAccessError, source.dos_path + " is the file itself");
  failing_at(Step::kReplace);

  std::pair<unsigned long, unsigned long> inodes[2];
  HeldForReplace held[2];
  const HostName* names[2] = {&source, &target};
  Shared* moved = nullptr;
  for (int i = 0; i < 2; ++i) {
    const HostName& name = *names[i];
    if (i == 1 && !name.exists) break;
    bool writable = false;
    const int fd = open_host_file(name, 0, &writable);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      const int e = errno;
      ::close(fd);
      throw_host_error(e, "replace " + name.dos_path);
    }
    inodes[i] = {st.st_dev, st.st_ino};
    const std::shared_ptr<Shared> own = by_inode_[inodes[i]].lock();
    if (i == 0) moved = own.get();
    if (!held[i].hold(fd, own.get())) in_use(name.dos_path);
    if (!still_named(name, inodes[i])) in_use(name.dos_path);
  }
  if (fsync(held[0].descriptor()) != 0) throw_host_error(errno, "flush " + source.dos_path);
  if (rename_beneath(source.root, source.relative, target.relative) != 0)
    throw_host_error(errno, "replace " + target.dos_path);
  // This table's numbers on the new file now reach it by the target's name
  // (which is also what a hand-over checks them against).
  if (moved != nullptr) {
    for (auto& [number, c] : channels_) {
      if (c->file.get() == moved) c->dos_name = target.dos_path;
    }
    moved->name_pending = false;
  }
  flush_folder(target.root, parent_of(target.relative), "flush the folder of " + target.dos_path);
}

std::string HostFileTable::find(std::string_view pattern) {
  std::vector<HostName> files;
  try {
    files = drives_.matching(pattern);
  } catch (const Error& e) {
    if (e.number() != kPathNotFound) throw;
  }
  if (files.empty()) return "";
  const std::string& path = files.front().dos_path;
  return path.substr(path.rfind('\\') + 1);
}

std::vector<KeptFile> HostFileTable::keep_across_exec(int first, int last) {
  std::vector<KeptFile> kept;
  std::vector<int> devices;
  for (const auto& [number, c] : channels_) {
    if (number < first || number > last) continue;
    // A file that was not there is not there for the next program either.
    if (!c->file || c->file->stand_in) {
      devices.push_back(number);
      continue;
    }
    const auto survive_exec = [](int fd) {
      const int flags = fcntl(fd, F_GETFD);
      if (flags < 0 || fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) != 0) throw_host_error(errno, "hand on file");
    };
    survive_exec(c->file->fd);
    // A read past the end leaves the position there; the next program takes
    // positions only up to just past the end, so it gets the end.
    const int64_t position = std::min(c->position, c->file->size());
    kept.push_back(KeptFile{number, c->file->fd, c->mode, c->record_length, position, c->locked, c->column,
                            c->width, c->dos_name, c->alone});
    // A lock's announcement goes on too: the map stays open (and so in use)
    // until the next program has announced the lock itself.
    if (c->locked && c->file->presence && c->file->presence->map_descriptor() >= 0) {
      kept.back().presence_map = c->file->presence->map_descriptor();
      survive_exec(kept.back().presence_map);
    }
  }
  for (int number : devices) close(number);
  return kept;
}

// A hand-over is trusted no further than it can be checked: each descriptor
// must be the very file its name resolves to (device and inode), a position
// must lie within the file (up to just past its end), and the sharing locks
// the file held are taken again, so a lock mark with no lock behind it, or
// a file open for output elsewhere, refuses the hand-over.
void HostFileTable::adopt(const std::vector<KeptFile>& files) {
  const LockPresenceMaps::Adoption adoption(presence_maps_);
  // The maps the program before kept open for its locks' announcements,
  // closed once every lock is announced here.
  std::vector<int> inherited_maps;
  struct CloseInherited {
    std::vector<int>& fds;
    ~CloseInherited() {
      std::sort(fds.begin(), fds.end());
      fds.erase(std::unique(fds.begin(), fds.end()), fds.end());
      for (int fd : fds) ::close(fd);
    }
  } close_inherited{inherited_maps};
  for (const KeptFile& kept : files) {
    check_free(kept.number);
    const std::string which = "handed-on file #" + std::to_string(kept.number) + " (" + kept.dos_name + ")";
    const int access = fcntl(kept.descriptor, F_GETFL);
    struct stat st {};
    if (access < 0 || fstat(kept.descriptor, &st) != 0) throw Error(kBadFileNumber, which + " is not open");
    HostName named;
    try {
      named = drives_.resolve(kept.dos_name);
    } catch (const Error&) {
      throw Error(kInternalError, which + " names no file");
    }
    struct stat named_st {};
    const int named_fd = named.exists ? open_beneath(named.root, named.relative, O_PATH) : -1;
    const bool same = named_fd >= 0 && fstat(named_fd, &named_st) == 0 && S_ISREG(st.st_mode) &&
                      named_st.st_dev == st.st_dev && named_st.st_ino == st.st_ino;
    if (named_fd >= 0) ::close(named_fd);
    if (!same) throw Error(kInternalError, which + " is another file than its name");
    if (kept.position < 0 || kept.position > st.st_size)
      throw Error(kInternalError, which + " has a position outside the file");
    fcntl(kept.descriptor, F_SETFD, FD_CLOEXEC);
    const std::pair<unsigned long, unsigned long> inode{st.st_dev, st.st_ino};
    std::shared_ptr<Shared> file = by_inode_[inode].lock();
    const bool first = !file;
    if (first) {
      file = std::make_shared<Shared>();
      file->fd = kept.descriptor;
      file->writable = (access & O_ACCMODE) == O_RDWR;
      file->inode = inode;
      file->root = named.root;
      file->folder = parent_of(named.relative);
      file->set_presence(presence_maps_.of(kept.descriptor));
      // The marks the program before held are its own: this one holds its.
      set_lock(file->fd, F_UNLCK, kMarks, kMarkRange);
      hold_mark(*file);
    }
    const bool alone = kept.alone || is_sequential_output(kept.mode);
    if ((alone && file->exclusive_holders == 0 && !set_lock(file->fd, F_WRLCK, kPresence, 1)) ||
        (first && !alone && !set_lock(file->fd, F_RDLCK, kPresence, 1)))
      throw Error(kInternalError, which + " is open at another station");
    if (kept.locked && file->lock_holders == 0 && !set_lock(file->fd, F_WRLCK, 0, kPresence))
      throw Error(kInternalError, which + " is marked locked but another station holds its lock");
    if (first) by_inode_[inode] = file;
    auto c = std::make_unique<Channel>();
    c->mode = kept.mode;
    c->record_length = kept.record_length;
    c->dos_name = kept.dos_name;
    c->position = kept.position;
    c->locked = kept.locked;
    c->alone = alone;
    c->column = kept.column;
    c->width = kept.width;
    // A handed-on lock is announced by this program, and then the
    // announcement of the program before, which its map kept, withdrawn; a
    // map that this one found abandoned and cleared stays its alone until
    // then (see LockPresenceMaps::Adoption).
    if (c->locked && file->lock_holders++ == 0 && file->presence) {
      bool announced = true;
      try {
        file->presence->raise();
      } catch (const Error&) {
        announced = false;  // the one before stays announced: it costs the exact way, never a read through
      }
      const bool is_data_file = std::any_of(files.begin(), files.end(),
                                            [&](const KeptFile& k) { return k.descriptor == kept.presence_map; });
      if (announced && kept.presence_map >= 0 && !is_data_file &&
          LockPresenceMaps::withdraw_inherited(kept.presence_map, st.st_ino, file->presence->announced_in()))
        inherited_maps.push_back(kept.presence_map);
    }
    if (alone) ++file->exclusive_holders;
    file->watch();
    c->in_place = file.get();
    c->file = std::move(file);
    channels_[kept.number] = std::move(c);
  }
}

namespace {

// The sink of NUL: takes everything, keeps nothing.
class DiscardSink : public DeviceSink {
 public:
  void write(std::string_view) override {}
  void close() override {}
};

// The sink of CON: the screen.
class ConsoleSink : public DeviceSink {
 public:
  explicit ConsoleSink(std::function<void(std::string_view)> print) : print_(std::move(print)) {}
  void write(std::string_view bytes) override { print_(bytes); }
  void close() override {}

 private:
  std::function<void(std::string_view)> print_;
};

}  // namespace

std::unique_ptr<DeviceSink> HostFileTable::open_dos_device(const std::string& device) {
  if (device == "NUL") return std::make_unique<DiscardSink>();
  if (device == "CON") {
    if (!console_) throw Error(kDeviceUnavailable, "CON has no screen here");
    return std::make_unique<ConsoleSink>(console_);
  }
  if (device == "AUX" || device == "CLOCK$") throw Error(kBadFileName, device + " is no file");
  return devices_.open(device, "");
}

HostFileTable::HeldFile::~HeldFile() {
  if (fd_ >= 0) ::close(fd_);
}

void HostFileTable::HeldFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw_host_error(errno, "write " + dos_name_);
    if (n == 0) throw Error(kDiskFull, "write " + dos_name_);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void HostFileTable::HeldFile::finish() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) throw_host_error(errno, "close " + dos_name_);
}

std::unique_ptr<HostFileTable::HeldFile> HostFileTable::hold_alone(const HostName& name, Hold how) {
  if (name.is_directory) throw LastingAccessError(name.dos_path + " is a directory");
  int flags = O_WRONLY | O_NONBLOCK;
  if (how == Hold::kCreateNew) flags |= O_CREAT | O_EXCL;
  if (how == Hold::kEmpty || how == Hold::kAppend) flags |= O_CREAT;
  if (how == Hold::kAppend) flags |= O_APPEND;
  const int fd = open_beneath(name.root, name.relative, flags, 0666);
  if (fd < 0) throw_host_error(errno, "open " + name.dos_path);
  auto held = std::make_unique<HeldFile>(fd, name.dos_path);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw LastingAccessError(name.dos_path + " is not a data file");
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The presence byte's write lock conflicts with every open of the file,
  // this table's own too, and keeps every later open out.
  if (!set_lock(fd, F_WRLCK, kPresence, 1)) in_use(name.dos_path);
  if (how == Hold::kEmpty && ftruncate(fd, 0) != 0) throw_host_error(errno, "empty " + name.dos_path);
  return held;
}

}  // namespace dos
