// A file that collects from run to run (a trade log, the history) grows by one whole piece or
// not at all, whatever other runs append at the same time.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace {

bool write_all(int fd, const std::string &bytes) {
  const char *p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false; // a full disk: a short write first, then the reason
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

int lock(int fd, int how) {
  int r;
  while ((r = flock(fd, how)) != 0 && errno == EINTR) {
  }
  // A file system without locks is written without one.
  return r != 0 && (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) ? 0 : r;
}

} // namespace

append_status append_whole(int fd, const std::function<std::string(int64_t size)> &piece,
                           const char *remove_if_emptied) {
  if (lock(fd, LOCK_EX) != 0) return APPEND_FAILED;
  struct stat st;
  append_status status = APPENDED;
  int fault = 0;
  if (fstat(fd, &st) != 0) {
    status = APPEND_FAILED;
    fault = errno;
  } else if (st.st_nlink == 0) {
    status = APPEND_GONE; // removed from its folder since it was opened: nobody would find it
  } else {
    write_point("append: locked");
    if (!write_all(fd, piece(st.st_size)) || fsync(fd) != 0) {
      status = APPEND_FAILED;
      fault = errno;
      // Only this piece is taken back: under the lock nobody else has written after it. A file
      // that held nothing before goes again, if its name is given: a run that opened it since
      // finds it gone and makes it anew.
      if (ftruncate(fd, st.st_size) == 0 && st.st_size == 0 && remove_if_emptied) unlink(remove_if_emptied);
    } else {
      write_point("append: written");
    }
  }
  lock(fd, LOCK_UN);
  errno = fault;
  return status;
}

write_point_hook at_write_point;

void write_point(const char *point) {
  if (at_write_point) at_write_point(point);
}
