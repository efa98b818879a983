// Host files reached only beneath a drive's folder. Every open, create,
// delete, rename, directory change and listing of the file table and the
// command interpreter goes through these, so a symbolic link planted inside a
// drive folder can never lead a DOS path out of it: a link that stays inside
// the folder is followed, one that leads out fails as a missing path would
// (ENOENT, or ENOTDIR for a folder on the way). On Linux 5.6 and later the
// kernel checks this itself (openat2 with RESOLVE_BENEATH); on older kernels
// the path is walked one component at a time and no link is followed at all.
//
// root is the drive's host folder; relative is the path below it with "/"
// between components, "" for the folder itself. Each call returns what the
// host call returns (a descriptor, or 0), or -1 with errno set.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos {

// Owns a host descriptor (-1 for none) and closes it when it goes out of
// scope, leaving errno as the failure before it left it.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int fd = -1) : fd_(fd) {}
  ~ScopedDescriptor();
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes the descriptor held now and holds fd.
  void reset(int fd = -1);

 private:
  int fd_;
};

int open_beneath(const std::string& root, const std::string& relative, int flags, mode_t mode = 0);
// The walk open_beneath() falls back on where the kernel has no openat2:
// one component at a time, following no link at all.
int open_beneath_by_walk(const std::string& root, const std::string& relative, int flags, mode_t mode = 0);
int unlink_beneath(const std::string& root, const std::string& relative);
// Renames from to to, both below root; with no_replace an existing to is
// left alone and the call fails with EEXIST.
int rename_beneath(const std::string& root, const std::string& from, const std::string& to, bool no_replace = false);

// The bytes of a regular file beneath root (a FIFO or a device is refused
// with EINVAL rather than waited on); false with errno set when it cannot
// be read.
bool read_beneath(const std::string& root, const std::string& relative, std::string& bytes);

}  // namespace dos
