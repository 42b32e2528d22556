// The build cache shared by the processes that build a demo data set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"
#include "tools/lib/DemoJobs.h"

namespace {

// Points the system's temporary folder (and so the cache) into a scratch
// folder for the test's duration.
class AssetsCache : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old, hadTmp_ = true;
    setenv("TMPDIR", tmp_.path().c_str(), 1);
    unsetenv("TAMSI_DEMO_CACHE");
  }
  void TearDown() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    unsetenv("TAMSI_DEMO_CACHE");
  }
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
  std::string oldTmp_;
  bool hadTmp_ = false;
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
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path()))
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
