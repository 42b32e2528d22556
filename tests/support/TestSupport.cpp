#include "tests/support/TestSupport.h"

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
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::u16string TempDir::game_path() const {
  std::u16string p = text16::FromUtf8(path_);
  for (auto& c : p)
    if (c == u'/') c = u'\\';
  return p;
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p(path_ + name);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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

MessageCapture::~MessageCapture() { platform::SetMessageSink(nullptr); }

std::vector<std::string> MessageCapture::texts() const {
  std::vector<std::string> out;
  for (auto& b : boxes_) out.push_back(text16::ToUtf8(b.text.c_str()));
  return out;
}

}  // namespace testsupport
