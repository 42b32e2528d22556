// The build cache shared by the processes that build a demo data set.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/lib/DemoJobs.h"

namespace {

// Points the user's cache folder (and the system's temporary folder) into
// scratch folders for the test's duration.
class AssetsCache : public ::testing::Test {
 protected:
  void SetUp() override {
    Save("XDG_CACHE_HOME", 0);
    Save("TMPDIR", 1);
    setenv("XDG_CACHE_HOME", (tmp_.path() + "cache").c_str(), 1);
    setenv("TMPDIR", shared_.path().c_str(), 1);
    unsetenv("TAMSI_DEMO_CACHE");
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      if (had_[i]) setenv(names_[i], old_[i].c_str(), 1);
      else unsetenv(names_[i]);
    }
    unsetenv("TAMSI_DEMO_CACHE");
  }
  void Save(const char* name, int i) {
    names_[i] = name;
    if (const char* v = std::getenv(name)) old_[i] = v, had_[i] = true;
  }
  const char* names_[2] = {};
  std::string old_[2];
  bool had_[2] = {};
  testsupport::TempDir shared_;
  // Builds "sub\a.txt" and "b.txt" into dir, counting the real builds.
  bool Build(const testsupport::TempDir& dir, const char* stamp = "stamp 1") {
    return BuildDemoFilesCached("test", stamp, dir.path(), {u"sub\\a.txt", u"b.txt"}, [&] {
      ++builds_;
      dir.write("sub/a.txt", "first " + std::to_string(builds_));
      dir.write("b.txt", "second");
      return true;
    });
  }
  testsupport::TempDir tmp_;
  int builds_ = 0;
};

TEST_F(AssetsCache, ALaterBuildCopiesTheFilesOfTheFirst) {
  testsupport::TempDir a, b;
  ASSERT_TRUE(Build(a));
  ASSERT_TRUE(Build(b));
  EXPECT_EQ(builds_, 1);
  EXPECT_EQ(b.read("sub/a.txt"), "first 1");
  EXPECT_EQ(b.read("b.txt"), "second");
}

TEST_F(AssetsCache, AnotherBuilderStampBuildsAgain) {
  testsupport::TempDir a, b;
  ASSERT_TRUE(Build(a, "stamp 1"));
  ASSERT_TRUE(Build(b, "stamp 2"));
  EXPECT_EQ(builds_, 2);
  EXPECT_EQ(b.read("sub/a.txt"), "first 2");
}

TEST_F(AssetsCache, ADamagedCacheIsBuiltAnew) {
  testsupport::TempDir a, b, c;
  ASSERT_TRUE(Build(a));
  int removed = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path() + "cache/tamsi"))
    if (e.path().filename().string().rfind("tamsi-demo-test-", 0) == 0 && e.is_directory())
      removed += std::filesystem::remove(e.path() / "b.txt");
  ASSERT_EQ(removed, 1);
  ASSERT_TRUE(Build(b));
  EXPECT_EQ(builds_, 2);
  EXPECT_EQ(b.read("b.txt"), "second");
  ASSERT_TRUE(Build(c));  // and the new cache serves again
  EXPECT_EQ(builds_, 2);
}

TEST_F(AssetsCache, CanBeTurnedOffAndAFailedBuildFillsNothing) {
  testsupport::TempDir a, b, c;
  setenv("TAMSI_DEMO_CACHE", "0", 1);
  ASSERT_TRUE(Build(a));
  ASSERT_TRUE(Build(b));
  EXPECT_EQ(builds_, 2);
  unsetenv("TAMSI_DEMO_CACHE");
  EXPECT_FALSE(BuildDemoFilesCached("test", "stamp 1", c.path(), {u"b.txt"}, [] { return false; }));
  ASSERT_TRUE(Build(c));
  EXPECT_EQ(builds_, 3);
}

}  // namespace

namespace {

// The cache lives in the user's own cache folder, private to the user, and
// nothing of it in the shared temporary folder.
TEST_F(AssetsCache, LivesInTheUsersOwnPrivateCacheFolder) {
  testsupport::TempDir a;
  ASSERT_TRUE(Build(a));
  struct stat st;
  ASSERT_EQ(lstat((tmp_.path() + "cache/tamsi").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path() + "cache/tamsi"))
    entries += e.path().filename().string().rfind("tamsi-demo-test-", 0) == 0;
  EXPECT_GE(entries, 1u);
  for (const auto& e : std::filesystem::directory_iterator(shared_.path()))
    EXPECT_NE(e.path().filename().string().rfind("tamsi-demo-", 0), 0u) << e.path();
}

// A cache folder that others may write, or that is a link, is never read
// from: every build is a real one.
TEST_F(AssetsCache, AFolderOthersCanWriteIsNotTrusted) {
  const std::string folder = tmp_.path() + "cache/tamsi";
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "writable by all" : "a link");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(tmp_.path() + "cache");
    if (kind == 0) {
      std::filesystem::create_directory(folder);
      chmod(folder.c_str(), 0777);
    } else {
      std::filesystem::create_directory(shared_.path() + "planted");
      std::filesystem::create_directory_symlink(shared_.path() + "planted", folder);
    }
    testsupport::TempDir a, b;
    builds_ = 0;
    ASSERT_TRUE(Build(a));
    ASSERT_TRUE(Build(b));
    EXPECT_EQ(builds_, 2);
    EXPECT_EQ(b.read("sub/a.txt"), "first 2");
  }
}

}  // namespace
