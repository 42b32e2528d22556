// Shared fixtures for the tests: scratch folders on disk and a capture of
// the message boxes the game shows.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed at the end of
// the scope. path() ends with '/'.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The folder as the game spells paths: UTF-16 with backslashes, ending
  // with a backslash.
  std::u16string game_path() const;
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
};

// Collects message boxes while alive, instead of showing them.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  struct Box {
    std::u16string text, caption;
  };
  const std::vector<Box>& boxes() const { return boxes_; }
  // The texts in UTF-8, for readable failure output.
  std::vector<std::string> texts() const;

 private:
  std::vector<Box> boxes_;
};

// A frame read back from the renderer (0xAARRGGBB, top-left origin) as an
// RGB PNG file, for looking at; false when it cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& argb, int w, int h);

}  // namespace testsupport
