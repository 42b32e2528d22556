// Whole frames of the loop on a real GL device and a fake clock: what is
// drawn after an overrun, and what an inactive window still does.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/CXi.h"
#include "engine/Game.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/Clock.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "tests/support/GlTest.h"
#include "world/MapSceneEntity.h"

namespace {

class ShellFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_NE(testsupport::GlWindow(&why), nullptr) << why;
    g_game = new Game();
    Game& game = *g_game;
    game.dx_gr->system = game.system;
    game.dx_gr->map_scene = game.map_scene;
    game.xi->system = game.system;
    ASSERT_EQ(game.dx_gr->Init(), kGrInitOk);
    // One draw call per quad, every quad sent (these sample an empty slot),
    // so the calls of the last present tell which frame's queue it drew.
    game.dx_gr->SetBatchedDraw(false);
    game.dx_gr->SetSkipInvisible(false);
    game.map_scene->State.SceneId = 0;  // no scene: the queue is the test's
    platform::InstallFakeClock(&clock);
    InitFrameTiming(timing);
    ResetPlayTimeLatches();
  }
  void TearDown() override {
    platform::InstallFakeClock(nullptr);
    ReleaseGame();
  }
  // Queues n plain quads as a scene would, then runs the frame.
  void Frame(int n) {
    CDx_Gr& gr = *g_game->dx_gr;
    gr.ClearSprites();
    for (int i = 0; i < n; ++i) {
      SpriteParams p{};
      p.x = 10 * i;
      p.w = p.h = 8;
      p.source_w = p.source_h = 8;
      p.scale_x = p.scale_y = 1.0f;
      p.colour = 0xFFFFFFFFu;
      gr.SetSprite(&p);
    }
    ASSERT_TRUE(RunFrame(*g_game, timing));
  }
  int DrawnQuads() const { return g_game->dx_gr->DrawCallsLastFrame(); }
  System& sys() { return *g_game->system; }

  platform::FakeClock clock;
  FrameTiming timing;
};

TEST_F(ShellFrame, AfterAnOverrunOneDrawIsLeftOutAndTheSceneGoesOn) {
  sys().TimerMode = 1;
  sys().FrameSkip = 1;
  Frame(1);
  EXPECT_EQ(DrawnQuads(), 1);
  EXPECT_EQ(timing.skip_next_draw, 0);

  clock.counter_read_us = 20000;  // every counter read now takes 20 ms: the frame overruns
  Frame(2);
  EXPECT_EQ(DrawnQuads(), 2);  // drawn: the overrun is found after the drawing
  EXPECT_EQ(timing.skip_next_draw, 1);

  clock.counter_read_us = 5;
  Frame(3);
  EXPECT_EQ(DrawnQuads(), 2);  // this frame's queue was not drawn
  EXPECT_EQ(timing.skip_next_draw, 0);
  Frame(4);
  EXPECT_EQ(DrawnQuads(), 4);
  EXPECT_EQ(sys().PlayFrames, 4u);  // every frame counted, drawn or not
}

// A scene that has reported a failure it cannot go on from ends the loop
// after its frame, before anything is presented.
TEST_F(ShellFrame, AFatalEndFromTheSceneEndsTheLoop) {
  Frame(2);
  RequestFatalEnd();
  EXPECT_FALSE(RunFrame(*g_game, timing));
  ResetFatalEnd();
  EXPECT_TRUE(RunFrame(*g_game, timing));
}

TEST_F(ShellFrame, WithoutFrameSkipEveryFrameIsDrawn) {
  sys().TimerMode = 1;
  sys().FrameSkip = 0;
  clock.counter_read_us = 20000;
  Frame(1);
  Frame(2);
  EXPECT_EQ(DrawnQuads(), 2);
  EXPECT_EQ(timing.skip_next_draw, 0);
}

TEST_F(ShellFrame, InactiveWindowDrawsNothingWaitsAndCountsPlayTime) {
  Frame(1);
  ASSERT_EQ(DrawnQuads(), 1);
  sys().WindowActive = 0;
  const std::uint32_t before = clock.Ms();
  clock.sleep0_calls = 0;
  clock.sleep1_calls = 0;
  Frame(3);
  EXPECT_EQ(DrawnQuads(), 1);
  EXPECT_GE(clock.Ms() - before, 16u);
  EXPECT_GT(clock.sleep1_calls, 0u);
  EXPECT_EQ(clock.sleep0_calls, 1u);  // only the yield at the end of the frame
  EXPECT_EQ(sys().PlayFrames, 2u);
}

// (The offscreen driver has no window frame, so only the geometry is seen.)
TEST_F(ShellFrame, FullScreenSwitchCoversTheDisplayAndRestoresThePlacement) {
  ASSERT_TRUE(platform::VideoInit());  // the GL window's video, seen by the window layer
  SDL_Window* window = platform::MainWindow();
  SDL_SetWindowSize(window, 1280, 720);
  SDL_SetWindowPosition(window, 40, 30);
  platform::Rect display;
  ASSERT_TRUE(platform::GetPrimaryMonitorRect(&display));

  sys().FullScreenToggleRequest = 1;
  Frame(0);
  EXPECT_EQ(sys().FullScreen, ~0);
  EXPECT_EQ(sys().ConfigValues[0], ~0);
  EXPECT_EQ(sys().FullScreenToggleRequest, 0);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(x, display.left);
  EXPECT_EQ(y, display.top);
  EXPECT_EQ(w, display.right - display.left);
  EXPECT_EQ(h, display.bottom - display.top);

  sys().FullScreenToggleRequest = 1;
  Frame(0);
  EXPECT_EQ(sys().FullScreen, 0);
  EXPECT_EQ(sys().ConfigValues[0], 0);
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

}  // namespace
