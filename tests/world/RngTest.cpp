// The random source and its test seam.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "world/BattleRng.h"

namespace {

// While a ScriptedDraws lives, Draw hands out its values in order and the script notes the range
// of each request. Percent goes through the same path, which is why {0, 99} appears among the
// requests.
TEST(BattleRngTest, ScriptedDrawsComeBackInOrder) {
  ScriptedDraws script({3, 0, 99, 7});
  EXPECT_TRUE(BattleRng::HookInstalled());
  EXPECT_EQ(BattleRng::Draw(0, 22), 3);
  EXPECT_EQ(BattleRng::Draw(0, 1), 0);
  EXPECT_FALSE(BattleRng::Percent(99));  // U(0..99) = 99 fails a rate of 99
  // Added values queue behind those still waiting, so the 7 is drawn before the -5.
  script.Add({-5});
  EXPECT_EQ(BattleRng::Draw(1, 7), 7);
  EXPECT_EQ(BattleRng::Draw(-10, -5), -5);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Used(), 5u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> want = {{0, 22}, {0, 1}, {0, 99}, {1, 7}, {-10, -5}};
  EXPECT_EQ(script.Requests(), want);
  EXPECT_EQ(script.Faults(), 0u);
}

TEST(BattleRngTest, ScriptFaultsAreCaught) {
  std::vector<std::string> faults;
  {
    // The handler turns a fault into a noted text, and the draw is answered with the low end of
    // its range. The list stands outside the block because it is read after the script is gone.
    ScriptedDraws script({5, 100, 2, 4}, [&](const std::string& what) { faults.push_back(what); });
    EXPECT_EQ(BattleRng::Draw(0, 5), 5);
    EXPECT_EQ(BattleRng::Draw(0, 99), 0);  // 100 is outside: answered with the low end
    EXPECT_EQ(BattleRng::Draw(3, 9), 3);   // 2 is below the range
    // This draw still uses up the 4, which leaves the script empty for the next one.
    EXPECT_EQ(BattleRng::Draw(5, 4), 5);   // an empty range fits no value
    EXPECT_EQ(BattleRng::Draw(4, 6), 4);   // the script ran out
    EXPECT_EQ(script.Faults(), 4u);
  }
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_NE(faults[0].find("100"), std::string::npos) << faults[0];
  EXPECT_NE(faults[3].find("ran out"), std::string::npos) << faults[3];
  EXPECT_FALSE(BattleRng::HookInstalled());
}

TEST(BattleRngDeathTest, ScriptFaultWithoutHandlerStopsTheTest) {
  // In this style the child process starts the test program afresh and runs just this test, rather
  // than carrying on from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ScriptedDraws script({12});
        BattleRng::Draw(0, 11);
      },
      "outside the requested U\\(0..11\\)");
}

TEST(BattleRngTest, SeededDrawsRepeatLikeDrawsWithinOneSecond) {
  SeededDraws seeded(12345);
  const std::int32_t first = BattleRng::Draw(0, 1000000);
  EXPECT_EQ(BattleRng::Draw(0, 1000000), first);  // a fresh generator each time
  EXPECT_EQ(first, BattleRng::DrawWithSeed(12345, 0, 1000000));
  seeded.SetSeed(54321);
  EXPECT_EQ(BattleRng::Draw(0, 1000000), BattleRng::DrawWithSeed(54321, 0, 1000000));
  // The three calls of Draw count; the two of DrawWithSeed do not pass through the hook.
  EXPECT_EQ(seeded.Count(), 3u);
}

TEST(BattleRngTest, DrawsStayInTheClosedRangeAndReachBothEnds) {
  std::set<std::int32_t> seen;
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    const std::int32_t v = BattleRng::DrawWithSeed(seed, -2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    seen.insert(v);
  }
  // All values lie in -2..2, so five different ones mean that both ends came up.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(BattleRng::DrawWithSeed(1, 7, 7), 7);
  EXPECT_EQ(BattleRng::DrawWithSeed(1, 9, 3), 9);  // an empty range gives its low end
  // No hook is installed here, so the value is unknown and just its range can be checked.
  const std::int32_t live = BattleRng::Draw(0, 99);
  EXPECT_GE(live, 0);
  EXPECT_LE(live, 99);
}

TEST(BattleRngTest, SeedIsSecondsPlusThreadPlusProcess) {
  const auto ids = static_cast<std::uint32_t>(::syscall(SYS_gettid)) + static_cast<std::uint32_t>(::getpid());
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint32_t seed = BattleRng::CurrentSeed();
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  // The clock may tick during the test, so the seed is held between two readings. Unsigned
  // subtraction undoes any wrap of the sum.
  EXPECT_GE(seed - ids, before);
  EXPECT_LE(seed - ids, after);
}

}  // namespace
