// Small helpers shared by the demo-data builders: parallel jobs, paths and
// names, whole-file writes and the build cache.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Runs job(0) .. job(count - 1) on up to 16 threads; stops handing out jobs
// after the first false. True when every job returned true.
template <class Job>
bool RunDemoJobs(int count, Job job) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto worker = [&]() {
    for (int j = next++; j < count && !failed; j = next++)
      if (!job(j)) failed = true;
  };
  const unsigned threads = std::min(std::max(1u, std::thread::hardware_concurrency()), 16u);
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();
  return !failed;
}

// The native path of a file named as the lists name it (inside dataDir).
std::string DemoNativePath(const std::string& dataDir, const std::u16string& name);
// prefix + two-digit n + ext, as in u"grp\\chr07.png".
std::u16string DemoNumberedName(const char16_t* prefix, int n, const char16_t* ext);

// Writes the bytes as the whole file at a native path.
inline bool WriteDemoFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Builds the files (names inside the data folder) into dataDir with
// build(), or copies them from a cache left by an earlier build. Building
// the whole demo set costs tens of CPU-seconds and every test that needs a
// data set builds one, so each kind of files is kept in a folder of the
// system's temporary folder named after stamp (the builder's
// __DATE__ __TIME__ __FILE__, so a rebuilt builder never reuses old files).
// TAMSI_DEMO_CACHE=0 turns the cache off.
bool BuildDemoFilesCached(const char* kind, const char* stamp, const std::string& dataDir,
                          const std::vector<std::u16string>& files, const std::function<bool()>& build);
