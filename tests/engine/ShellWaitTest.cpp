// The frame wait sleeps through the frame and spins or yields only for its
// last fraction of a millisecond, keeping every timer mode's pacing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Shell.h"
#include "platform/Clock.h"

namespace {

class ShellWait : public ::testing::Test {
 protected:
  void SetUp() override { platform::InstallFakeClock(&clock); }
  void TearDown() override { platform::InstallFakeClock(nullptr); }

  // Frames of work_us each; the length of every frame in microseconds.
  std::vector<std::uint64_t> Run(int frames, int timer_mode, std::uint64_t work_us) {
    FrameTiming t;
    InitFrameTiming(t);
    std::vector<std::uint64_t> starts;
    for (int i = 0; i <= frames; ++i) {
      BeginFrame(t, timer_mode);
      starts.push_back(clock.now_us);
      clock.Advance(work_us);
      WaitOutFrame(t, true);
      AdvancePacing(t, 1);
    }
    std::vector<std::uint64_t> lengths;
    for (int i = 1; i <= frames; ++i) lengths.push_back(starts[i] - starts[i - 1]);
    return lengths;
  }

  platform::FakeClock clock;
};

TEST_F(ShellWait, ModeZeroSleepsAndYieldsOnlyNearTheEnd) {
  clock.yield_us = 2;  // a yield that returns at once, as on an idle machine
  const std::vector<std::uint64_t> f = Run(30, 0, 3000);
  // One sleep per frame; the yields cover at most the last millisecond.
  EXPECT_EQ(clock.fine_sleep_calls, 31u);
  EXPECT_LE(clock.sleep0_calls, 31u * 1000 / 2);
  for (std::size_t i = 0; i < f.size(); ++i) EXPECT_LE(f[i], (i % 3 == 0 ? 16000u : 17000u) + 1000) << i;
}

TEST_F(ShellWait, ModeOneSleepsThenReadsTheCounterForTheRest) {
  clock.counter_read_us = 1;
  const std::vector<std::uint64_t> f = Run(60, 1, 2000);
  EXPECT_EQ(clock.fine_sleep_calls, 61u);
  std::uint64_t total = 0;
  for (std::uint64_t us : f) total += us;
  EXPECT_NEAR(static_cast<double>(total), 1e6, 1000.0);
}

TEST_F(ShellWait, AFrameThatRanOverDoesNotSleep) {
  Run(3, 0, 20000);
  Run(3, 1, 20000);
  EXPECT_EQ(clock.fine_sleep_calls, 0u);
}

}  // namespace
