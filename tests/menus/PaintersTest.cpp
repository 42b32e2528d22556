// The window painters' quads, the pulsing highlight, the common window step
// and the cursor auto-repeat, on a renderer queue read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/CDx_Gr.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/menus/QueuedQuads.h"
#include "world/MapSceneEntity.h"

namespace {

using menutest::QueuedQuad;
using menutest::QueuedQuads;

// A Game whose renderer only queues (no device is needed for that).
class Painters : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    g_game->dx_gr->system = g_game->system;
    ResetPainterLatches();
    menu_ = std::make_unique<Menu>();  // takes its pointers from g_game
  }
  void TearDown() override {
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
    ResetPainterLatches();
  }
  std::vector<QueuedQuad> Drawn() {
    std::vector<QueuedQuad> q = QueuedQuads(*g_game->dx_gr);
    g_game->dx_gr->ClearSprites();
    return q;
  }
  WorldState& state() { return g_game->map_scene->State; }
  std::unique_ptr<Menu> menu_;
  Menu& menu() { return *menu_; }
};

constexpr std::uint32_t kFill = 0x7FFFFFFF, kFrame = 0xBFFFFFFF;

TEST_F(Painters, WindowIsNineSlicesOfItsSkin) {
  state().WindowSkin = 2;
  menu().DrawWindow(100, 50, 200, 80);
  const std::vector<QueuedQuad> want = {
      {104, 54, 192, 72, 32, 0, 16, 16, kFill},   {100, 50, 4, 4, 32, 16, 4, 4, kFrame},
      {296, 50, 4, 4, 44, 16, 4, 4, kFrame},      {100, 126, 4, 4, 32, 28, 4, 4, kFrame},
      {296, 126, 4, 4, 44, 28, 4, 4, kFrame},     {104, 50, 192, 4, 36, 16, 4, 4, kFrame},
      {100, 54, 4, 72, 32, 20, 4, 4, kFrame},     {104, 126, 192, 4, 36, 28, 4, 4, kFrame},
      {296, 54, 4, 72, 44, 20, 4, 4, kFrame},
  };
  EXPECT_EQ(Drawn(), want);
}

// The outer rectangle each painter gives, from its fill quad (x - 4, ...).
struct Case {
  const char* what;
  int painter;  // 0 scaled, 1 from centre, 2 cursor bar, 3 band frame
  int x, y, w, h, step;
  int skin;
  // expected outer rectangle and fill source x; quads 0 = nothing
  int ox, oy, ow, oh, fill_sx, quads;
};

TEST_F(Painters, OpeningWindowsBarsAndBandFrames) {
  const Case cases[] = {
      {"scaled, closed", 0, 10, 20, 400, 80, 0, 0, 0, 0, 0, 0, 0, 0},
      {"scaled, half open from the top-left", 0, 10, 20, 400, 80, 4, 0, 10, 20, 200, 40, 0, 9},
      {"scaled, open, skin 9", 0, 10, 20, 400, 80, 8, 9, 10, 20, 400, 80, 144, 9},
      {"from centre, half open", 1, 16, 576, 1248, 144, 4, 0, 328, 612, 624, 72, 0, 9},
      {"from centre, negative step", 1, 16, 576, 1248, 144, -1, 0, 0, 0, 0, 0, 0, 0},
      {"cursor bar, open: 6 high", 2, 468, 518, 384, 6, 8, 5, 468, 518, 384, 6, 160, 9},
      {"cursor bar, half open about its middle", 2, 308, 5, 430, 80, 4, 0, 308, 25, 430, 40, 160, 9},
      {"cursor bar, closed", 2, 308, 5, 430, 80, 0, 0, 0, 0, 0, 0, 0, 0},
      {"band frame, open", 3, 999, 100, 1, 1, 8, 0, 28, 100, 158, 88, 176, 9},
      {"band frame, half open", 3, 999, 100, 1, 1, 4, 0, 28, 122, 158, 44, 176, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state().WindowSkin = c.skin;
    const std::int32_t step = c.step;
    switch (c.painter) {
      case 0: menu().DrawWindowScaled(c.x, c.y, c.w, c.h, &step); break;
      case 1: menu().DrawWindowFromCentre(c.x, c.y, c.w, c.h, &step); break;
      case 2: menu().DrawCursorBar(c.x, c.y, c.w, c.h, &step); break;
      default: menu().DrawBandFrame(c.x, c.y, c.w, c.h, &step); break;
    }
    const std::vector<QueuedQuad> q = Drawn();
    ASSERT_EQ(static_cast<int>(q.size()), c.quads);
    if (!c.quads) continue;
    EXPECT_EQ(q[0].x, c.ox + 4);
    EXPECT_EQ(q[0].y, c.oy + 4);
    EXPECT_EQ(q[0].w, c.ow - 8);
    EXPECT_EQ(q[0].h, c.oh - 8);  // negative for a bar under 8 high
    EXPECT_EQ(q[0].sx, c.fill_sx);
    EXPECT_EQ(q[0].colour, kFill);
    EXPECT_EQ(q[1].x, c.ox);  // top-left corner
    EXPECT_EQ(q[1].y, c.oy);
    EXPECT_EQ(q[4].x, c.ox + c.ow - 4);  // bottom-right corner
    EXPECT_EQ(q[4].y, c.oy + c.oh - 4);
  }
}

TEST_F(Painters, BarEdgesShineWithTheHighlightOfTheBarBefore) {
  const std::int32_t open = 8;
  state().FieldMapState.HighlightAlpha = 40;
  menu().DrawCursorBar(0, 0, 100, 40, &open);
  std::vector<QueuedQuad> q = Drawn();
  EXPECT_EQ(q[0].colour, kFill);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(q[i].colour, kFrame) << i;  // the earliest bar
  state().FieldMapState.HighlightAlpha = 100;
  menu().DrawCursorBar(0, 0, 100, 40, &open);
  q = Drawn();
  for (int i = 1; i < 9; ++i) EXPECT_EQ(q[i].colour, 0x68FFFFFFu) << i;  // (40 + 64) << 24
  menu().DrawCursorBar(0, 0, 100, 40, &open);
  EXPECT_EQ(Drawn()[1].colour, 0xA4FFFFFFu);  // (100 + 64) << 24
  // The band frame keeps its own colour latch.
  menu().DrawBandFrame(0, 0, 0, 0, &open);
  EXPECT_EQ(Drawn()[1].colour, kFrame);
}

TEST(Highlight, RunsUpAndDownWithAPeriodOf64Frames) {
  std::int32_t alpha = 0;
  HighlightLatch latch;
  std::vector<std::int32_t> seen;
  for (int f = 0; f < 66; ++f) {
    StepHighlight(alpha, latch);
    seen.push_back(alpha);
  }
  EXPECT_EQ(seen[0], 4);
  EXPECT_EQ(seen[31], 128);
  EXPECT_EQ(seen[32], 124);
  EXPECT_EQ(seen[63], 0);
  EXPECT_EQ(seen[64], 4);
  // Out of range either way, it falls.
  alpha = -8;
  StepHighlight(alpha, latch);
  EXPECT_EQ(alpha, -12);
  alpha = 200;
  StepHighlight(alpha, latch);
  EXPECT_EQ(alpha, 196);
}

TEST(WindowStateStep, OpensOverEightFramesAndClosesOverEight) {
  std::int32_t state = kWindowClosed, counter = 0;
  WindowStepResult r = StepWindowState(state, counter, true, true, false, true);
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(state, kWindowOpening);
  EXPECT_EQ(counter, 1);
  for (int f = 2; f <= 8; ++f) {
    StepWindowState(state, counter, true, true, false, true);
    EXPECT_EQ(counter, f);
  }
  StepWindowState(state, counter, true, true, false, true);
  EXPECT_EQ(state, kWindowOpenWaiting);
  StepWindowState(state, counter, true, true, true, true);  // the key still held: no close yet
  EXPECT_EQ(state, kWindowOpenWaiting);
  StepWindowState(state, counter, false, false, false, false);
  EXPECT_EQ(state, kWindowActive);
  r = StepWindowState(state, counter, false, false, true, true);
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(state, kWindowClosing);
  EXPECT_EQ(counter, 7);
  int frames = 1;
  while (state == kWindowClosing) {
    r = StepWindowState(state, counter, false, false, true, true);
    EXPECT_FALSE(r.reset);
    ++frames;
  }
  EXPECT_EQ(frames, 9);  // seven more steps down, then the frame at 0
  EXPECT_EQ(state, kWindowClosedWaiting);
  r = StepWindowState(state, counter, true, false, false, true);  // X still held
  EXPECT_EQ(state, kWindowClosedWaiting);
  EXPECT_FALSE(r.reset);
  r = StepWindowState(state, counter, true, false, false, false);
  EXPECT_EQ(state, kWindowClosed);
  EXPECT_TRUE(r.reset);
  // Released and X already down: active and closing in the one frame.
  state = kWindowOpenWaiting;
  counter = 8;
  r = StepWindowState(state, counter, false, false, true, true);
  EXPECT_TRUE(r.closed);
  EXPECT_EQ(state, kWindowClosing);
  // A locked window neither opens nor reads keys.
  state = kWindowLocked;
  r = StepWindowState(state, counter, true, true, true, true);
  EXPECT_EQ(state, kWindowLocked);
  EXPECT_FALSE(r.opened);
}

// The frames (1-based) on which a key held from frame 1 moves the cursor.
std::vector<int> MovesWhileHeld(std::int32_t threshold, std::int32_t counter, int frames) {
  KeyRepeatPhase phase;
  std::vector<int> moves;
  for (int f = 1; f <= frames; ++f)
    if (StepKeyRepeat(counter, phase, threshold, false, true, true, true) != 0) moves.push_back(f);
  return moves;
}

TEST(KeyRepeat, MovesAtOnceThenAfterTheThresholdThenQuickly) {
  EXPECT_EQ(MovesWhileHeld(kKeyRepeatMenus, kKeyRepeatMenus, 58), (std::vector<int>{1, 49, 52, 55, 58}));
  EXPECT_EQ(MovesWhileHeld(kKeyRepeatBattle, kKeyRepeatBattle, 65), (std::vector<int>{1, 57, 61, 65}));
  // A cleared counter first climbs to the threshold.
  EXPECT_EQ(MovesWhileHeld(kKeyRepeatMenus, 0, 52), (std::vector<int>{49, 52}));
}

TEST(KeyRepeat, ReleaseRearmsAndAHeldZStopsTheMove) {
  std::int32_t c = 0;
  KeyRepeatPhase phase{true};
  EXPECT_EQ(StepKeyRepeat(c, phase, 48, false, false, true, true), 0);
  EXPECT_EQ(c, 48);
  EXPECT_FALSE(phase.fast);
  EXPECT_EQ(StepKeyRepeat(c, phase, 48, true, false, false, true), 0);  // up, but Z held
  EXPECT_EQ(c, 48);
  EXPECT_EQ(StepKeyRepeat(c, phase, 48, true, true, true, true), -1);  // both: the first key
  EXPECT_EQ(c, 1);
}

}  // namespace
