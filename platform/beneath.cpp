/*
 * Opens, deletes, renames and reads host files relative to a descriptor of the root folder instead
 * of by full path. Opening goes through openat2 or the component walk; deleting and renaming first
 * open the parent folder that way, then act on the bare name inside it. Failures travel in errno,
 * so descriptors are closed without disturbing it.
 */
#include "platform/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace dos {

namespace {

// A link that leads out, or one the walk does not follow, reads as missing.
int as_missing(int result) {
  // openat2 reports EXDEV for a path that leaves the root, and O_NOFOLLOW gives ELOOP on a link;
  // callers see ENOENT for both.
  if (result < 0 && (errno == EXDEV || errno == ELOOP)) errno = ENOENT;
  return result;
}

// Without openat2: one component at a time from the folder, never through a
// link (the last component is opened with O_NOFOLLOW too).
int walk_without_links(int root_fd, const std::string& relative, int flags, mode_t mode) {
  // The walk closes each folder it leaves, so it starts from a duplicate and the caller's
  // descriptor stays open.
  int dir = ::dup(root_fd);
  if (dir < 0) return -1;
  size_t at = 0;
  for (;;) {
    const size_t slash = relative.find('/', at);
    const std::string part = relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (slash == std::string::npos) {
      const int fd = ::openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
      ScopedDescriptor closing(dir);
      return fd;
    }
    const int next = ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Holds the old number, so the folder just left is closed at the end of this pass even though
    // dir has moved on to next.
    ScopedDescriptor closing(dir);
    if (next < 0) return -1;
    dir = next;
    at = slash + 1;
  }
}

// "DATA/PSBDY.RND" gives "DATA" and "PSBDY.RND"; "A.TXT" gives an empty parent, which
// open_beneath() turns into "." for the root itself.
std::pair<std::string, std::string> parent_and_name(const std::string& relative) {
  const size_t slash = relative.rfind('/');
  if (slash == std::string::npos) return {"", relative};
  return {relative.substr(0, slash), relative.substr(slash + 1)};
}

}  // namespace

ScopedDescriptor::~ScopedDescriptor() { reset(); }

void ScopedDescriptor::reset(int fd) {
  if (fd_ >= 0) {
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  fd_ = fd;
}

int open_beneath(const std::string& root, const std::string& relative, int flags, mode_t mode) {
  ScopedDescriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.get() < 0) return -1;
  const std::string path = relative.empty() ? "." : relative;
  open_how how{};
  how.flags = static_cast<unsigned long long>(flags | O_CLOEXEC);
  // openat2 fails with EINVAL on a nonzero mode when nothing is to be created, where open would
  // ignore it.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root_fd.get(), path.c_str(), &how, sizeof how);
  // Only a kernel without the call leads to the walk; any other failure is final, so a path the
  // kernel refused is not tried again.
  if (fd >= 0 || errno != ENOSYS) return as_missing(static_cast<int>(fd));
  return as_missing(walk_without_links(root_fd.get(), path, flags, mode));
}

int open_beneath_by_walk(const std::string& root, const std::string& relative, int flags, mode_t mode) {
  ScopedDescriptor root_fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.get() < 0) return -1;
  return as_missing(walk_without_links(root_fd.get(), relative.empty() ? "." : relative, flags, mode));
}

int unlink_beneath(const std::string& root, const std::string& relative) {
  const auto [parent, name] = parent_and_name(relative);
  ScopedDescriptor dir(open_beneath(root, parent, O_PATH | O_DIRECTORY));
  if (dir.get() < 0) return -1;
  // unlinkat does not follow a link in the last component: the link itself is removed, not its
  // target. With flags 0 a folder is not removed.
  return ::unlinkat(dir.get(), name.c_str(), 0);
}

int rename_beneath(const std::string& root, const std::string& from, const std::string& to, bool no_replace) {
  const auto [from_parent, from_name] = parent_and_name(from);
  const auto [to_parent, to_name] = parent_and_name(to);
  ScopedDescriptor from_dir(open_beneath(root, from_parent, O_PATH | O_DIRECTORY));
  if (from_dir.get() < 0) return -1;
  ScopedDescriptor to_dir(open_beneath(root, to_parent, O_PATH | O_DIRECTORY));
  if (to_dir.get() < 0) return -1;
  // RENAME_NOREPLACE makes the existence check and the rename one kernel step, so no file can
  // appear at the target in between.
  return ::renameat2(from_dir.get(), from_name.c_str(), to_dir.get(), to_name.c_str(),
                     no_replace ? RENAME_NOREPLACE : 0);
}

bool read_beneath(const std::string& root, const std::string& relative, std::string& bytes) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would block before the type check below
  // is reached.
  ScopedDescriptor fd(open_beneath(root, relative, O_RDONLY | O_NONBLOCK));
  if (fd.get() < 0) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // Cleared only after the checks, so an earlier failure leaves the caller's bytes as they were; a
  // read error later leaves a partial content behind.
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace dos
