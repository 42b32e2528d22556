#include "tools/lib/DemoJobs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/Text16.h"

namespace {

namespace fs = std::filesystem;

// The user's own cache folder for the demo builds: $XDG_CACHE_HOME/tamsi,
// else ~/.cache/tamsi, made private to the user. Empty (no caching) when it
// cannot be made, or is not a folder of the user's that only the user can
// write: files found there are copied into data sets unchecked, so a folder
// that others could fill is never trusted.
fs::path UserCacheFolder() {
  fs::path base;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/') base = x;
  else if (const char* h = std::getenv("HOME"); h && h[0] == '/') base = fs::path(h) / ".cache";
  else return {};
  std::error_code ec;
  fs::create_directories(base, ec);
  const fs::path folder = base / "tamsi";
  ::mkdir(folder.c_str(), 0700);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    return {};
  return folder;
}

// The cache folder of one kind of files and one build of its builder, in
// the user's cache folder; empty when caching is off.
fs::path CacheFolder(const char* kind, const char* stamp) {
  if (const char* e = std::getenv("TAMSI_DEMO_CACHE"); e && std::string(e) == "0") return {};
  std::uint64_t h = 1469598103934665603ull;
  for (const char* c = stamp; *c; ++c) {
    h ^= static_cast<unsigned char>(*c);
    h *= 1099511628211ull;
  }
  char name[80];
  std::snprintf(name, sizeof name, "tamsi-demo-%s-%016llx", kind, static_cast<unsigned long long>(h));
  const fs::path folder = UserCacheFolder();
  return folder.empty() ? fs::path() : folder / name;
}

bool CopyFiles(const fs::path& from, const fs::path& to, const std::vector<std::u16string>& files) {
  std::error_code ec;
  for (const std::u16string& f : files) {
    const std::string rel = text16::ToNativePath(f.c_str());
    fs::create_directories((to / rel).parent_path(), ec);
    if (!fs::copy_file(from / rel, to / rel, fs::copy_options::overwrite_existing, ec) || ec) return false;
  }
  return true;
}

// Publishes freshly built files: copied into a private folder first, which
// then takes the cache's name in one rename, so no reader ever sees a
// half-filled cache. Caches of older builds go after a while.
void FillCache(const fs::path& cache, const std::string& dataDir, const std::vector<std::u16string>& files,
               const char* kind) {
  std::error_code ec;
  fs::path part = cache;
  part += ".part-" + std::to_string(std::random_device{}());
  if (CopyFiles(dataDir, part, files)) {
    std::FILE* mark = std::fopen((part / "complete").string().c_str(), "wb");
    if (mark && std::fclose(mark) == 0) fs::rename(part, cache, ec);
  }
  fs::remove_all(part, ec);  // left over when another process won
  const std::string prefix = std::string("tamsi-demo-") + kind + "-";
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(6);
  for (const auto& e : fs::directory_iterator(cache.parent_path(), ec)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0 && n.rfind(cache.filename().string(), 0) != 0 && e.last_write_time(ec) < old)
      fs::remove_all(e.path(), ec);
  }
}

// Holds the cache's lock file while alive: test programs that start
// together wait for the one that builds instead of all building at once.
class CacheLock {
 public:
  explicit CacheLock(const fs::path& cache) {
    if (cache.empty()) return;
    fd_ = ::open((cache.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~CacheLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

std::string DemoNativePath(const std::string& dataDir, const std::u16string& name) {
  return (fs::path(dataDir) / text16::ToNativePath(name.c_str())).string();
}

std::u16string DemoNumberedName(const char16_t* prefix, int n, const char16_t* ext) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return prefix + text16::FromUtf8(buf) + ext;
}

bool BuildDemoFilesCached(const char* kind, const char* stamp, const std::string& dataDir,
                          const std::vector<std::u16string>& files, const std::function<bool()>& build) {
  const fs::path cache = CacheFolder(kind, stamp);
  const CacheLock lock(cache);
  std::error_code ec;
  if (!cache.empty() && fs::exists(cache / "complete", ec)) {
    if (CopyFiles(cache, dataDir, files)) return true;
    fs::remove_all(cache, ec);  // damaged or from another file list: build it anew
  }
  if (!build()) return false;
  if (!cache.empty()) FillCache(cache, dataDir, files, kind);
  return true;
}
