/*
 * Gives tests a scratch folder, a record of message boxes and a PNG writer. The folder and the
 * capture tie their effect to object lifetime: constructors create the folder or install the
 * message sink, destructors remove them again. File names given to a folder are joined to its path
 * as they are, so they use forward slashes, and only game_path() converts to the game's spelling.
 * The PNG writer stands apart and reports failure by its return value.
 */
#include "tests/support/TestSupport.h"

#include <png.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/MessageBox.h"
#include "platform/Text16.h"

namespace testsupport {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tamsi-test-XXXXXX").string();
  // mkdtemp replaces the X's inside tmpl itself, so path_ must be built from it afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The iterator visits only what lies inside the folder, so the folder itself needs its own call.
  // Errors go to ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::game_path() const { return text16::FromNativePath(path_); }

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p(path_ + name);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempDir::read(const std::string& name) const {
  std::ifstream f(path_ + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

MessageCapture::MessageCapture() {
  platform::SetMessageSink([this](const std::u16string& t, const std::u16string& c) {
    boxes_.push_back({t, c});
  });
}

// The sink holds a pointer to this object, so it has to go before boxes_ does.
MessageCapture::~MessageCapture() { platform::SetMessageSink(nullptr); }

std::vector<std::string> MessageCapture::texts() const {
  std::vector<std::string> out;
  for (auto& b : boxes_) out.push_back(text16::ToUtf8(b.text.c_str()));
  return out;
}

namespace {

// libpng reports a failed write by a long jump back here; nothing with a
// destructor lives in this frame.
bool WritePngRows(png_structp png, png_infop info, std::FILE* f, int w, int h, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& argb, int w, int h) {
  if (w <= 0 || h <= 0 || argb.size() < static_cast<std::size_t>(w) * h) return false;
  std::vector<png_byte> rgb(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
    // 0xFF102030 becomes the bytes 10 20 30; the narrowing casts drop the higher bits, and alpha
    // is not written.
    rgb[3 * i] = static_cast<png_byte>(argb[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(argb[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(argb[i]);
  }
  std::vector<png_bytep> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * w * 3;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && WritePngRows(png, info, f, w, h, rows.data());
  // Runs after success and failure alike, and passes null for whichever struct was not created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so that the file is closed even when ok is false; it can also report a
  // buffered write that failed late.
  return std::fclose(f) == 0 && ok;
}

}  // namespace testsupport
