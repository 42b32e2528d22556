// The program folder as the game spells it: canonical, backslashes, ending
// with one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ExeDir.h"
#include "platform/Text16.h"
#include "tests/support/TestSupport.h"

namespace {

// Real files in a temporary folder drive the conversion of a program's path into its folder. The
// path goes through a symbolic link and a parent step, and link/b/../tamsi has to come out as the
// real folder a, so neither the link's name nor the dots may survive.
TEST(ShellExeDir, FolderIsCanonicalAndEndsWithABackslash) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("a/b"));
  dir.write("a/tamsi", "");
  std::filesystem::create_symlink(dir.file("a"), dir.file("link"));
  char16_t out[520];
  ASSERT_TRUE(platform::FolderOfNativePath((dir.path() + "link/b/../tamsi").c_str(), out, 520));
  const std::u16string folder(out);
  EXPECT_EQ(folder.find(u"link"), std::u16string::npos);
  EXPECT_EQ(folder.find(u".."), std::u16string::npos);
  EXPECT_EQ(folder.substr(folder.size() - 3), u"\\a\\");
  char16_t real[520];
  // The direct path to the same file must give identical text, however the file was reached.
  ASSERT_TRUE(platform::FolderOfNativePath(dir.file("a/tamsi").c_str(), real, 520));
  EXPECT_EQ(std::u16string(out), std::u16string(real));
  EXPECT_EQ(text16::ToNativePath(out).back(), '/');
}

TEST(ShellExeDir, TooSmallABufferOrAMissingFileIsRefused) {
  testsupport::TempDir dir;
  dir.write("tamsi", "");
  char16_t tiny[4];
  EXPECT_FALSE(platform::FolderOfNativePath(dir.file("tamsi").c_str(), tiny, 4));
  EXPECT_EQ(tiny[0], 0);  // not a cut-short folder
  char16_t out[520];
  EXPECT_FALSE(platform::FolderOfNativePath(dir.file("none/tamsi").c_str(), out, 520));
  // The running program's own folder ends in a backslash too, so a file name can be appended
  // directly.
  ASSERT_TRUE(platform::GetExeDir(out, 520));
  EXPECT_EQ(out[text16::Length(out) - 1], u'\\');
}

}  // namespace
