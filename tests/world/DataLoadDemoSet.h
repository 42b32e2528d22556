// The builder's demo data set for the load tests. ctest runs every test in
// a process of its own and the sounds take seconds to encode, so the set is
// built once per build of the builder and content (under a lock, for tests
// running side by side) and each test gets its own copy made of hard links,
// which it may rename or remove files in freely.
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/DemoData.h"

namespace demoset {

// A folder (ending with '/') holding dir.txt and data/, or "" when the
// builder failed.
inline std::string CachedFolder() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string base = std::string(TAMSI_BINARY_DIR) + "/demo-data-cache/";
  fs::create_directories(base, ec);
  // The key: the builder library's time stamp and the content's bytes.
  std::string key = std::to_string(
      fs::last_write_time(std::string(TAMSI_BINARY_DIR) + "/libtamsi_tools.a", ec).time_since_epoch().count());
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(DemoContentDir(), ec)) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    key += f + ss.str();
  }
  char name[32];
  std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(key));
  std::string dir = base + name + "/";

  int fd = ::open((base + "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  bool ok = fs::exists(dir + "complete", ec);
  if (!ok) {
    for (const auto& e : fs::directory_iterator(base, ec))
      if (e.is_directory()) fs::remove_all(e.path(), ec);  // sets of older builds
    std::string tmp = base + name + ".tmp/";
    ok = BuildDemoData(tmp);
    if (ok) {
      std::ofstream(tmp + "complete") << "1";
      fs::rename(tmp, dir, ec);
      ok = !ec;
    }
  }
  if (fd >= 0) {
    ::flock(fd, LOCK_UN);
    ::close(fd);
  }
  return ok ? dir : "";
}

// The cached set into folder (ending with '/'), linked file by file.
inline bool CopyInto(const std::string& folder) {
  std::string from = CachedFolder();
  if (from.empty()) return false;
  std::error_code ec;
  std::filesystem::copy(from, folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::create_hard_links |
                            std::filesystem::copy_options::overwrite_existing,
                        ec);
  return !ec;
}

}  // namespace demoset
