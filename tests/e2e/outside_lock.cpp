// Holds a whole-file lock on a data file from outside the suite, as another
// station's program holds one, until it is killed (or for two minutes at
// most, so that a test that dies cannot leave it behind for ever).
// Usage: orv_outside_lock FILE READY_FILE
// READY_FILE is made once the lock is held.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orv_outside_lock FILE READY_FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDWR);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from byte 0 to the end, however far the file grows
  if (::fcntl(fd, F_SETLKW, &whole) != 0) {
    std::perror("lock");
    return 1;
  }
  const int ready = ::open(argv[2], O_WRONLY | O_CREAT, 0644);
  if (ready < 0) {
    std::perror(argv[2]);
    return 1;
  }
  ::close(ready);
  ::alarm(120);
  for (;;) ::pause();
}
