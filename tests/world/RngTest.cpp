// The random source and its test seam.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "world/BattleRng.h"

namespace {

TEST(BattleRngTest, ScriptedDrawsComeBackInOrder) {
  ScriptedDraws script({3, 0, 99, 7});
  EXPECT_TRUE(BattleRng::SourceInstalled());
  BattleRng rng;
  EXPECT_EQ(rng.Draw(0, 22), 3);
  EXPECT_EQ(rng.Draw(0, 1), 0);
  EXPECT_FALSE(rng.Percent(99));  // U(0..99) = 99 fails a rate of 99
  script.Add({-5});
  BattleRng next_call;  // the script runs on across calls
  EXPECT_EQ(next_call.Draw(1, 7), 7);
  EXPECT_EQ(next_call.Draw(-10, -5), -5);
  EXPECT_EQ(script.Remaining(), 0u);
  EXPECT_EQ(script.Used(), 5u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> want = {{0, 22}, {0, 1}, {0, 99}, {1, 7}, {-10, -5}};
  EXPECT_EQ(script.Requests(), want);
  EXPECT_EQ(script.Faults(), 0u);
}

TEST(BattleRngTest, ScriptFaultsAreCaught) {
  std::vector<std::string> faults;
  {
    ScriptedDraws script({5, 100, 2, 4}, [&](const std::string& what) { faults.push_back(what); });
    BattleRng rng;
    EXPECT_EQ(rng.Draw(0, 5), 5);
    EXPECT_EQ(rng.Draw(0, 99), 0);  // 100 is outside: answered with the low end
    EXPECT_EQ(rng.Draw(3, 9), 3);   // 2 is below the range
    EXPECT_EQ(rng.Draw(5, 4), 5);   // an empty range fits no value
    EXPECT_EQ(rng.Draw(4, 6), 4);   // the script ran out
    EXPECT_EQ(script.Faults(), 4u);
  }
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_NE(faults[0].find("100"), std::string::npos) << faults[0];
  EXPECT_NE(faults[3].find("ran out"), std::string::npos) << faults[3];
  EXPECT_FALSE(BattleRng::SourceInstalled());
}

TEST(BattleRngDeathTest, ScriptFaultWithoutHandlerStopsTheTest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ScriptedDraws script({12});
        BattleRng rng;
        rng.Draw(0, 11);
      },
      "outside the requested U\\(0..11\\)");
}

// The draws of one Mersenne Twister of a seed, in order.
std::vector<std::int32_t> Twister(std::uint32_t seed, int n, std::int32_t lo, std::int32_t hi) {
  std::mt19937 g(seed);
  std::vector<std::int32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(std::uniform_int_distribution<std::int32_t>(lo, hi)(g));
  return out;
}

TEST(BattleRngTest, OneCallDrawsInSequenceAndEveryCallRepeatsTheSeedsSequence) {
  SeededDraws seeded(12345);
  const std::vector<std::int32_t> want = Twister(12345, 4, 0, 1000000);
  for (int call = 0; call < 3; ++call) {
    BattleRng rng;
    std::vector<std::int32_t> got;
    for (int i = 0; i < 4; ++i) got.push_back(rng.Draw(0, 1000000));
    EXPECT_EQ(got, want) << "call " << call;
  }
  EXPECT_NE(want[0], want[1]);
  seeded.SetSeed(54321);
  BattleRng other;
  EXPECT_EQ(other.Draw(0, 1000000), Twister(54321, 1, 0, 1000000)[0]);
  EXPECT_EQ(seeded.Count(), 13u);
  EXPECT_EQ(seeded.Generators(), 4u);
}

TEST(BattleRngTest, TheClockSourceDrawsInSequenceAndRepeatsWithinOneSecond) {
  ASSERT_FALSE(BattleRng::SourceInstalled());
  // Two calls in a row fall in the same second unless the clock ticks
  // between them; a few tries get a pair that shares its second.
  bool same_second = false;
  for (int attempt = 0; attempt < 5 && !same_second; ++attempt) {
    const std::uint32_t seed = BattleRng::CurrentSeed();
    BattleRng first;
    BattleRng second;
    if (BattleRng::CurrentSeed() != seed) continue;
    same_second = true;
    const std::int32_t a = first.Draw(0, 1000000), b = first.Draw(0, 1000000);
    EXPECT_NE(a, b);  // equal once in a million
    EXPECT_EQ(second.Draw(0, 1000000), a);
    EXPECT_EQ(second.Draw(0, 1000000), b);
    EXPECT_EQ(a, Twister(seed, 1, 0, 1000000)[0]);
  }
  EXPECT_TRUE(same_second);
}

// Two U(0..99) of one call over many seconds: each of the 100 x 100 pairs
// has the chance 1 in 10000; equal pairs come 1 time in 100.
TEST(BattleRngTest, TwoDrawsOfOneCallAreIndependent) {
  constexpr int kSeconds = 40000;
  int equal = 0, both_low = 0, first_low = 0;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    BattleRng rng(seed);
    const std::int32_t a = rng.Draw(0, 99), b = rng.Draw(0, 99);
    equal += a == b;
    first_low += a < 50;
    both_low += a < 50 && b < 50;
  }
  // Tolerances: about four standard deviations.
  EXPECT_NEAR(equal / double(kSeconds), 0.01, 0.002);
  EXPECT_NEAR(first_low / double(kSeconds), 0.5, 0.01);
  EXPECT_NEAR(both_low / double(kSeconds), 0.25, 0.01);
}

TEST(BattleRngTest, DrawsStayInTheClosedRangeAndReachBothEnds) {
  std::set<std::int32_t> seen;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    BattleRng rng(seed);
    for (int i = 0; i < 10; ++i) {
      const std::int32_t v = rng.Draw(-2, 2);
      ASSERT_GE(v, -2);
      ASSERT_LE(v, 2);
      seen.insert(v);
    }
  }
  EXPECT_EQ(seen.size(), 5u);
  BattleRng rng(1);
  EXPECT_EQ(rng.Draw(7, 7), 7);
  EXPECT_EQ(rng.Draw(9, 3), 9);  // an empty range gives its low end
  BattleRng live;
  const std::int32_t v = live.Draw(0, 99);
  EXPECT_GE(v, 0);
  EXPECT_LE(v, 99);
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
