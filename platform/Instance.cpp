#include "platform/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

static int g_lock_fd = -1;

const char* InstanceLockPath(const char* name) {
  static std::string path;
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (dir && *dir) {
    path = std::string(dir) + "/" + name + ".lock";
  } else {
    // No runtime folder: a per-user name in the temporary folder.
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(getuid()) + ".lock";
  }
  return path.c_str();
}

bool AcquireInstanceLock(const char* name) {
  if (g_lock_fd >= 0) return true;
  // Never through a link, and only a plain file of our own: the temporary
  // folder is shared, and what another user left there under our name must
  // neither be written into nor keep the game from starting.
  int fd = ::open(InstanceLockPath(name), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file that cannot be made at all must not keep the game from
  // starting: run as the only instance.
  if (fd < 0) return true;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    ::close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_lock_fd = fd;
  MarkInstanceWindow(false);
  return true;
}

bool InstanceWindowExists(const char* name) {
  int fd = ::open(InstanceLockPath(name), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char c = 0;
  ssize_t n = ::pread(fd, &c, 1, 0);
  ::close(fd);
  return n == 1 && c == '1';
}

void MarkInstanceWindow(bool exists) {
  if (g_lock_fd < 0) return;
  char c = exists ? '1' : '0';
  if (::pwrite(g_lock_fd, &c, 1, 0) == 1) ::fdatasync(g_lock_fd);
}

void ReleaseInstanceLock() {
  if (g_lock_fd < 0) return;
  MarkInstanceWindow(false);
  ::close(g_lock_fd);
  g_lock_fd = -1;
}

}  // namespace platform
