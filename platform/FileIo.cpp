#include "platform/FileIo.h"

#include <fcntl.h>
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
  std::fclose(f);
  return true;
}

long ReadFilePart(const char16_t* path, long offset, void* buf, std::size_t n) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return -1;
  long got = 0;
  if (std::fseek(f, offset, SEEK_SET) == 0) got = static_cast<long>(std::fread(buf, 1, n, f));
  std::fclose(f);
  return got;
}

bool WriteFileAtomic(const char16_t* path, const void* data, std::size_t n) {
  std::string target = text16::ToNativePath(path);
  if (target.empty()) return false;
  std::string tmp = target + ".tmp" + std::to_string(getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace platform
