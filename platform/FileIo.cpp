#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Text16.h"

namespace platform {

static long g_write_limit = 0;

void SetWriteLimitForTests(long bytes) { g_write_limit = bytes; }

std::FILE* OpenFile(const char16_t* path, const char* mode) {
  std::string p = text16::ToNativePath(path);
  if (p.empty()) return nullptr;
  struct stat st;
  // A folder or a device is not a data file, whatever fopen would say.
  if (mode[0] == 'r' && (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return nullptr;
  return std::fopen(p.c_str(), mode);
}

bool FileReadable(const char16_t* path) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool ReadFileBytes(const char16_t* path, std::vector<std::uint8_t>& out, std::size_t max) {
  out.clear();
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::uint8_t buf[65536];
  while (out.size() < max) {
    std::size_t want = sizeof buf;
    if (max - out.size() < want) want = max - out.size();
    std::size_t got = std::fread(buf, 1, want, f);
    out.insert(out.end(), buf, buf + got);
    if (got < want) break;
  }
  // A read that stopped on an error is a failure, never a short file.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) out.clear();
  return !failed;
}

long ReadFilePart(const char16_t* path, long offset, void* buf, std::size_t n) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return -1;
  long got = 0;
  if (std::fseek(f, offset, SEEK_SET) == 0) got = static_cast<long>(std::fread(buf, 1, n, f));
  std::fclose(f);
  return got;
}

namespace {

// The temporary file of a write in progress: the target's name, ".tmp" and
// the writer's process id, in the target's folder.
std::string TemporaryName(const std::string& target, long pid) { return target + ".tmp" + std::to_string(pid); }

// The process id of name when it is a temporary file of base ("<base>.tmp<digits>").
bool TemporaryOf(const std::string& name, const std::string& base, long& pid) {
  const std::string prefix = base + ".tmp";
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  pid = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid > 0;
}

bool ProcessAlive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

void SyncFolder(const std::string& target) {
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

void RemoveStaleNative(const std::string& target) {
  std::string::size_type slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const long self = static_cast<long>(getpid());
  while (dirent* e = ::readdir(d)) {
    long pid = 0;
    if (!TemporaryOf(e->d_name, base, pid)) continue;
    // A temporary of a writer still running is its own; any other was left
    // by a write that never finished (our own id: an earlier process that
    // had it).
    if (pid != self && ProcessAlive(pid)) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

void RemoveStaleTemporaries(const char16_t* path) {
  std::string target = text16::ToNativePath(path);
  if (!target.empty()) RemoveStaleNative(target);
}

bool WriteFileAtomic(const char16_t* path, const void* data, std::size_t n) {
  std::string target = text16::ToNativePath(path);
  if (target.empty()) return false;
  RemoveStaleNative(target);
  std::string tmp = TemporaryName(target, static_cast<long>(getpid()));
  // A fresh file of our own: never an existing file, never through a link
  // someone planted under the temporary name.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  bool ok = true;
  while (done < n) {
    std::size_t chunk = n - done;
    if (g_write_limit > 0) {
      if (done >= static_cast<std::size_t>(g_write_limit)) { ok = false; break; }
      if (chunk > static_cast<std::size_t>(g_write_limit) - done) chunk = g_write_limit - done;
    }
    ssize_t w = ::write(fd, p + done, chunk);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) { ok = false; break; }
    done += static_cast<std::size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself is on disk only once the folder is.
  SyncFolder(target);
  return true;
}

}  // namespace platform
