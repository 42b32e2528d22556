// Frame pacing, timer modes, frame skip and the play-time count, on a fake
// clock that only moves when the loop waits or reads it.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/Clock.h"

namespace {

// Drives the frame timing calls by hand on a fake clock, so frame lengths come out as exact
// numbers. Run repeats the loop's order: begin the frame, spend the work time, wait out the rest,
// then step the pacing. The overrun test leaves out the wait and looks at the skip mark instead,
// and the play-time test needs no clock steps, only a System and its counters.
class ShellPacing : public ::testing::Test {
 protected:
  void SetUp() override { platform::InstallFakeClock(&clock); }
  void TearDown() override { platform::InstallFakeClock(nullptr); }

  // Runs frames of `work_us` each and returns the length of every frame in
  // milliseconds of the game's clock.
  std::vector<std::uint32_t> Run(int frames, int timer_mode, int pattern, std::uint64_t work_us,
                                 bool active = true) {
    FrameTiming t;
    InitFrameTiming(t);
    std::vector<std::uint32_t> starts;
    // One frame more than asked is run, because a length is the gap between two starts. Run(60,
    // ...) therefore waits 61 times, which the yield counts below rely on.
    for (int i = 0; i <= frames; ++i) {
      BeginFrame(t, timer_mode);
      starts.push_back(t.frame_start);
      clock.Advance(work_us);
      WaitOutFrame(t, active);
      AdvancePacing(t, pattern);
    }
    std::vector<std::uint32_t> lengths;
    // Unsigned subtraction stays right when the millisecond clock wraps: 0x00000008 - 0xFFFFFFF8
    // is 16.
    for (int i = 1; i <= frames; ++i) lengths.push_back(starts[i] - starts[i - 1]);
    return lengths;
  }

  // Shared by all runs within one test, so time and the sleep counts carry on from one Run to the
  // next.
  platform::FakeClock clock;
};

TEST_F(ShellPacing, TableHasEighteenOnesAndMakesSixtyFramesPerSecond) {
  int ones = std::accumulate(std::begin(FramePacingTable), std::end(FramePacingTable), 0);
  EXPECT_EQ(ones, 18);
  // 27 frames in 450 ms are 60 per second.
  EXPECT_EQ(27 * 16 + ones, 450);
}

TEST_F(ShellPacing, TimerModeZeroFollowsEachPattern) {
  // Pattern 1 makes 16 + 17 + 17 = 50 ms for three frames, again 60 per second; pattern 0 stays at
  // a flat 16.
  EXPECT_EQ(Run(6, 0, 1, 3000), (std::vector<std::uint32_t>{16, 17, 17, 16, 17, 17}));
  EXPECT_EQ(Run(4, 0, 0, 3000), (std::vector<std::uint32_t>{16, 16, 16, 16}));
  std::vector<std::uint32_t> cycle = Run(54, 0, 2, 3000);
  for (int i = 0; i < 54; ++i) EXPECT_EQ(cycle[i], 16u + FramePacingTable[i % 27]) << "frame " << i;
  EXPECT_EQ(std::accumulate(cycle.begin(), cycle.begin() + 27, 0u), 450u);
  EXPECT_EQ(clock.sleep1_calls, 0u);  // mode 0 only yields
}

TEST_F(ShellPacing, TimerModeOneCountsTicksWithoutSleeping) {
  // 16,666 ticks of a 1 MHz counter per frame: 60 frames make one second.
  std::vector<std::uint32_t> f = Run(60, 1, 1, 2000);
  std::uint32_t total = std::accumulate(f.begin(), f.end(), 0u);
  // 60 x 16,666 ticks are 999,960 us, just short of a second, and starts are read in whole
  // milliseconds, so 1 ms either way is allowed.
  EXPECT_GE(total, 999u);
  EXPECT_LE(total, 1001u);
  EXPECT_EQ(clock.sleep1_calls, 0u);
  EXPECT_EQ(clock.sleep0_calls, 61u);  // one yield per frame
}

TEST_F(ShellPacing, TimerModeTwoSleepsSixteenMillisecondsWithoutTheTable) {
  EXPECT_EQ(Run(6, 2, 2, 3000), (std::vector<std::uint32_t>{16, 16, 16, 16, 16, 16}));
  EXPECT_EQ(clock.sleep0_calls, 0u);
  EXPECT_GT(clock.sleep1_calls, 0u);
}

TEST_F(ShellPacing, TimerModeThreeDoesNotWait) {
  // The 5 ms are the work alone.
  EXPECT_EQ(Run(3, 3, 1, 5000), (std::vector<std::uint32_t>{5, 5, 5}));
}

TEST_F(ShellPacing, InactiveWindowWaitsSixteenMillisecondsInEveryMode) {
  for (int mode = 0; mode < 4; ++mode) {
    clock.sleep0_calls = 0;
    // Pattern 1 would give 17 ms frames in mode 0; an inactive window ignores it.
    EXPECT_EQ(Run(3, mode, 1, 1000, false), (std::vector<std::uint32_t>{16, 16, 16})) << "mode " << mode;
    EXPECT_EQ(clock.sleep0_calls, 0u) << "mode " << mode;
  }
}

TEST_F(ShellPacing, WaitSurvivesTheMillisecondClockWrapping) {
  clock.start_ms = 0xFFFFFFF8u;
  EXPECT_EQ(Run(3, 0, 1, 1000), (std::vector<std::uint32_t>{16, 17, 17}));
  EXPECT_LT(clock.Ms(), 100u);  // it did wrap
}

TEST_F(ShellPacing, OverrunMarksTheNextDrawSkipped) {
  struct Case {
    int mode;
    std::uint64_t work_us;
    bool overrun;
  };
  const Case cases[] = {
      {0, 10000, false}, {0, 17900, false}, {0, 18001, true},  // past 16 + T, T = 1 on entry 1
      {2, 18001, true},  {1, 10000, false}, {1, 17000, true}, {3, 100000, false},
  };
  for (const Case& c : cases) {
    FrameTiming t;
    // Fresh timing for each case, so a skip mark set by one cannot leak into the next.
    InitFrameTiming(t);
    t.pacing_index = 1;
    BeginFrame(t, c.mode);
    clock.Advance(c.work_us);
    TestOverrun(t);
    EXPECT_EQ(t.skip_next_draw, c.overrun ? 1 : 0) << "mode " << c.mode << " work " << c.work_us;
  }
}

TEST_F(ShellPacing, PlayTimeCountsOutsideTheTitleAndWraps) {
  ResetPlayTimeLatches();
  System s;
  CountPlayTime(s, 1);
  EXPECT_EQ(s.PlayFrames, 0u);  // title frames never count
  CountPlayTime(s, 4);
  CountPlayTime(s, 5);
  EXPECT_EQ(s.PlayFrames, 2u);

  s.PlayFrames = 0xFFFFFFFEu;
  CountPlayTime(s, 4);
  EXPECT_EQ(s.PlayFrames, 0xFFFFFFFFu);
  EXPECT_EQ(s.PlayWraps, 0u);
  // 0xFFFFFFFF + 1 rolls over to 0 and carries one into PlayWraps.
  CountPlayTime(s, 4);
  EXPECT_EQ(s.PlayFrames, 0u);
  EXPECT_EQ(s.PlayWraps, 1u);

  // The wrap count stops at its top.
  s.PlayFrames = 0xFFFFFFFFu;
  s.PlayWraps = 0xFFFFFFFFu;
  CountPlayTime(s, 3);
  EXPECT_EQ(s.PlayFrames, 0u);
  EXPECT_EQ(s.PlayWraps, 0xFFFFFFFFu);
  // With the wrap count full, frames go on counting from 0.
  CountPlayTime(s, 3);
  EXPECT_EQ(s.PlayFrames, 1u);
  EXPECT_EQ(s.PlayWraps, 0xFFFFFFFFu);
}

}  // namespace
