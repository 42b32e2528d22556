/*
 * Checks the bounded UTF-16 string helpers, the UTF-8 and native path conversions, and the file
 * layer's reads and atomic writes. The string tests compare results in memory. The file tests each
 * work in a temporary folder of their own, build the path as UTF-16 from its game path, and look
 * at what is left on disk afterwards. The tests of temporary files rely on the writer naming its
 * file after the target, ".tmp" and a process id, so they plant files under such names before
 * calling the writer or the sweep.
 */
#include "platform/Text16.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileIo.h"
#include "tests/support/TestSupport.h"

TEST(Text16, BoundedJoinTruncatesAndTerminates) {
  char16_t buf[8];
  EXPECT_TRUE(text16::Join(buf, u"abc", u"def"));
  EXPECT_EQ(std::u16string(buf), u"abcdef");
  // Ten characters are offered to an eight-unit buffer: seven fit beside the terminator, and false
  // reports the cut.
  EXPECT_FALSE(text16::Join(buf, u"abcdef", u"ghij"));
  EXPECT_EQ(std::u16string(buf), u"abcdefg");
  EXPECT_FALSE(text16::Append(buf, u"x"));
  EXPECT_EQ(text16::Length(buf), 7u);
}

TEST(Text16, Utf8RoundTripAndNativePath) {
  const char16_t* s = u"ファイルが見つかりません \U0001F600";
  EXPECT_EQ(text16::FromUtf8(text16::ToUtf8(s)), std::u16string(s));
  EXPECT_EQ(text16::ToNativePath(u"data\\sys\\a.txt"), "data/sys/a.txt");
  EXPECT_EQ(text16::FromNativePath("/tmp/データ/sys/a.txt"), u"\\tmp\\データ\\sys\\a.txt");
  // A high surrogate with no low one after it becomes U+FFFD (EF BF BD), and the letter behind it
  // must not be swallowed.
  const char16_t lone[] = {0xD800, u'a', 0};
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // \xBD escape.
  EXPECT_EQ(text16::ToUtf8(lone), "\xEF\xBF\xBD" "a");
}

TEST(FileIo, AtomicWriteKeepsOldFileOnFailure) {
  testsupport::TempDir dir;
  dir.write("f.bin", "old contents");
  std::u16string path = dir.game_path() + u"f.bin";
  // The limit of 3 is below the 12 bytes offered, so this write cannot complete.
  platform::SetWriteLimitForTests(3);
  EXPECT_FALSE(platform::WriteFileAtomic(path.c_str(), "new contents", 12));
  platform::SetWriteLimitForTests(0);
  EXPECT_EQ(dir.read("f.bin"), "old contents");
  EXPECT_TRUE(platform::WriteFileAtomic(path.c_str(), "new", 3));
  EXPECT_EQ(dir.read("f.bin"), "new");
}

TEST(FileIo, FolderIsNotAReadableFile) {
  testsupport::TempDir dir;
  // On Linux a folder can be opened for reading, so a successful open alone would not prove a
  // readable file.
  EXPECT_FALSE(platform::FileReadable(dir.game_path().c_str()));
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(platform::ReadFileBytes((dir.game_path() + u"missing").c_str(), out));
}

// A file that opens but whose read fails (this process's memory file gives
// an I/O error at offset 0) is a failure, not an empty or short file.
TEST(FileIo, AReadErrorIsAFailureNotAShortFile) {
  // Asserted first, so that the failure below comes from the read and not from the open.
  ASSERT_TRUE(platform::FileReadable(u"\\proc\\self\\mem"));
  // Filled beforehand, so the check for empty shows that a failed read clears the caller's vector.
  std::vector<std::uint8_t> out{1, 2, 3};
  EXPECT_FALSE(platform::ReadFileBytes(u"\\proc\\self\\mem", out, 64));
  EXPECT_TRUE(out.empty());
  std::vector<std::uint8_t> whole;
  testsupport::TempDir dir;
  dir.write("f.bin", "abc");
  EXPECT_TRUE(platform::ReadFileBytes((dir.game_path() + u"f.bin").c_str(), whole));
  EXPECT_EQ(whole.size(), 3u);
}

namespace {
// The id of a process that has ended.
pid_t DeadPid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  // An ended child keeps its id as a zombie until it is waited for, and would still look alive to
  // a probe by signal.
  waitpid(child, &status, 0);
  return child;
}
}  // namespace

// A write killed part way leaves its temporary file; the next write of the
// file, or the start-up sweep, removes it, and never one of a live writer.
TEST(FileIo, TemporariesOfKilledWritesAreRemoved) {
  testsupport::TempDir dir;
  dir.write("f.bin", "old");
  const std::string dead = "f.bin.tmp" + std::to_string(DeadPid());
  // The parent outlives this test, and its id differs from the one the writer puts in its own
  // temporary name.
  const std::string live = "f.bin.tmp" + std::to_string(getppid());
  dir.write(dead, std::string(65536, 'x'));
  dir.write(live, "busy");
  dir.write("f.bin.tmpnotes", "a file of the player's");
  dir.write("g.bin.tmp" + std::to_string(DeadPid()), "another file's");
  std::u16string path = dir.game_path() + u"f.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(path.c_str(), "new", 3));
  EXPECT_EQ(dir.read("f.bin"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.file(dead)));
  EXPECT_TRUE(std::filesystem::exists(dir.file(live)));
  EXPECT_TRUE(std::filesystem::exists(dir.file("f.bin.tmpnotes")));
  std::size_t others = 0;
  // rfind from position 0 tests for a prefix.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) others += e.path().filename().string().rfind("g.bin.tmp", 0) == 0;
  EXPECT_EQ(others, 1u) << "only the written file's own are swept";

  const std::string dead2 = "g.bin.tmp" + std::to_string(DeadPid());
  dir.write(dead2, "torn");
  platform::RemoveStaleTemporaries((dir.game_path() + u"g.bin").c_str());
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind("g.bin.tmp", 0), 0u) << e.path();
}

// A link planted under the temporary name is never written through.
TEST(FileIo, AtomicWriteNeverFollowsALinkAtItsTemporaryName) {
  testsupport::TempDir dir;
  dir.write("victim", "precious");
  const std::string tmp = "f.bin.tmp" + std::to_string(getpid());
  std::filesystem::create_symlink(dir.file("victim"), dir.file(tmp));
  std::u16string path = dir.game_path() + u"f.bin";
  ASSERT_TRUE(platform::WriteFileAtomic(path.c_str(), "new", 3));
  EXPECT_EQ(dir.read("victim"), "precious");
  EXPECT_EQ(dir.read("f.bin"), "new");
  struct stat st;
  // lstat reports on the name itself; stat would follow a link and see a regular file either way.
  EXPECT_EQ(lstat(dir.file("f.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}
