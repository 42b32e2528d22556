#include "platform/Text16.h"

#include <gtest/gtest.h>

#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

TEST(Text16, BoundedJoinTruncatesAndTerminates) {
  char16_t buf[8];
  EXPECT_TRUE(text16::Join(buf, u"abc", u"def"));
  EXPECT_EQ(std::u16string(buf), u"abcdef");
  EXPECT_FALSE(text16::Join(buf, u"abcdef", u"ghij"));
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_FALSE(text16::Append(buf, u"x"));
  EXPECT_EQ(text16::Length(buf), 7u);
}

TEST(Text16, Utf8RoundTripAndNativePath) {
  const char16_t* s = u"ファイルが見つかりません \U0001F600";
  EXPECT_EQ(text16::FromUtf8(text16::ToUtf8(s)), std::u16string(s));
  EXPECT_EQ(text16::ToNativePath(u"data\\sys\\a.txt"), "data/sys/a.txt");
  const char16_t lone[] = {0xD800, u'a', 0};
  EXPECT_EQ(text16::ToUtf8(lone), "\xEF\xBF\xBD" "a");
}

TEST(FileIo, AtomicWriteKeepsOldFileOnFailure) {
  testsupport::TempDir dir;
  dir.write("f.bin", "old contents");
  std::u16string path = dir.game_path() + u"f.bin";
  platform::SetWriteLimitForTests(3);
  EXPECT_FALSE(platform::WriteFileAtomic(path.c_str(), "new contents", 12));
  platform::SetWriteLimitForTests(0);
  EXPECT_EQ(dir.read("f.bin"), "old contents");
  EXPECT_TRUE(platform::WriteFileAtomic(path.c_str(), "new", 3));
  EXPECT_EQ(dir.read("f.bin"), "new");
}

TEST(FileIo, FolderIsNotAReadableFile) {
  testsupport::TempDir dir;
  EXPECT_FALSE(platform::FileReadable(dir.game_path().c_str()));
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(platform::ReadFileBytes((dir.game_path() + u"missing").c_str(), out));
}
