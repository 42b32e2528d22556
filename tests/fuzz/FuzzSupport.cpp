/*
 * Fuzz inputs reach the loaders as real files, written below one temporary folder that the first
 * call of ScratchDir creates. DemoFiles keeps the bytes of its demo files in memory beside the
 * copies on disk, so Restore can write a file back without reading the demo folder again. Only the
 * last replaced index is remembered, so each Replace needs its Restore before the next one.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/System.h"
#include "platform/MessageBox.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"
#include "world/MapSceneEntity.h"

namespace fuzzsupport {

const std::string& ScratchDir() {
  static testsupport::TempDir dir;
  // A static initialiser, so the sink is installed on the first call only.
  static const bool quiet = [] {
    // TAMSI_FUZZ_VERBOSE=1 shows them on standard error, to see why an
    // input was refused.
    const bool verbose = std::getenv("TAMSI_FUZZ_VERBOSE") != nullptr;
    platform::SetMessageSink([verbose](const std::u16string& text, const std::u16string& caption) {
      if (verbose) std::fprintf(stderr, "[%s] %s\n", text16::ToUtf8(caption.c_str()).c_str(), text16::ToUtf8(text.c_str()).c_str());
    });
    return true;
  }();
  (void)quiet;
  return dir.path();
}

std::u16string GamePath(const std::string& native) { return text16::FromNativePath(native); }

std::u16string WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path p(ScratchDir() + name);
  std::filesystem::create_directories(p.parent_path());
  // Never through a link into the demo folder: the file is replaced.
  std::error_code ec;
  std::filesystem::remove(p, ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  // With size 0 the file is still created, but empty, and data is not touched.
  if (size) f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return GamePath(p.string());
}

std::u16string WriteScratch(const std::string& name, const std::string& bytes) {
  return WriteScratch(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

CLoadFile ScratchLoader() {
  // The returned loader is a copy that points at these two objects; they are never deleted, so its
  // pointers hold until exit.
  static System* sys = [] {
    auto* s = new System();
    text16::Copy(s->DataPath, GamePath(ScratchDir()).c_str());
    return s;
  }();
  static MapSceneEntity* world = new MapSceneEntity();
  CLoadFile files;
  files.system = sys;
  files.map_scene = world;
  return files;
}

std::string DemoDataDir() {
  const char* d = std::getenv("TAMSI_FUZZ_DATA");
  if (!d || !*d) return {};
  std::string s = d;
  // File names are appended directly, so "/demo" must become "/demo/"; the check above keeps
  // back() off an empty string.
  if (s.back() != '/') s += '/';
  return s;
}

std::string ReadDemoFile(const std::string& name) {
  const std::string dir = DemoDataDir();
  if (dir.empty()) return {};
  std::ifstream f(dir + name, std::ios::binary);
  if (!f) return {};
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace fuzzsupport

namespace fuzzsupport {

DemoFiles::DemoFiles(std::initializer_list<const char*> names) {
  for (const char* n : names) {
    names_.push_back(n);
    // A missing demo file gives empty bytes, and so an empty scratch copy.
    bytes_.push_back(ReadDemoFile(n));
    WriteScratch(std::string("data/") + n, bytes_.back());
  }
}

std::u16string DemoFiles::data_path() const { return GamePath(ScratchDir() + "data/"); }

bool DemoFiles::Replace(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return false;
  // With 13 names, byte 15 picks index 2; the list must not be empty, or this divides by zero.
  replaced_ = static_cast<int>(data[0] % names_.size());
  WriteScratch("data/" + names_[replaced_], data + 1, size - 1);
  return true;
}

void DemoFiles::Restore() {
  // Negative means no file is replaced, so a repeated call writes nothing.
  if (replaced_ < 0) return;
  WriteScratch("data/" + names_[replaced_], bytes_[replaced_]);
  replaced_ = -1;
}

}  // namespace fuzzsupport
