// The window side of the shell: the 16:9 sizing rule, the message step
// with its accelerators and activation, the start-up derivation of the
// settings, and the two per-frame fades.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Game.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "platform/Keyboard.h"
#include "platform/MainWindow.h"
#include "platform/Window.h"
#include "world/MapSceneEntity.h"

namespace {

using platform::Rect;

TEST(ShellSizing, FitSizingRectKeepsTheClientAreaSixteenToNine) {
  const int ex = 16, ey = 39;  // frame extents around the client area
  struct Case {
    int edge;
    Rect in, out;
  };
  // Client areas: 1280 x 461 (too wide), 800 x 720 (too narrow), 1600 x 500.
  const Case cases[] = {
      {platform::kSizeRight, {100, 50, 1396, 550}, {100, 50, 1396, 809}},
      {platform::kSizeLeft, {100, 50, 1396, 550}, {100, 50, 1396, 809}},
      {platform::kSizeBottom, {100, 50, 916, 809}, {100, 50, 1396, 809}},
      {platform::kSizeTop, {100, 50, 916, 809}, {100, 50, 1396, 809}},
      {platform::kSizeTopLeft, {100, 50, 916, 809}, {-380, 50, 916, 809}},
      {platform::kSizeTopLeft, {100, 50, 1716, 589}, {100, -350, 1716, 589}},
      {platform::kSizeTopRight, {100, 50, 916, 809}, {100, 50, 1396, 809}},
      {platform::kSizeTopRight, {100, 50, 1716, 589}, {100, -350, 1716, 589}},
      {platform::kSizeBottomLeft, {100, 50, 916, 809}, {-380, 50, 916, 809}},
      {platform::kSizeBottomLeft, {100, 50, 1716, 589}, {100, 50, 1716, 989}},
      {platform::kSizeBottomRight, {100, 50, 916, 809}, {100, 50, 1396, 809}},
      {platform::kSizeBottomRight, {100, 50, 1716, 589}, {100, 50, 1716, 989}},
      // Results truncate toward zero: 1001 x 0.5625 = 563.06.
      {platform::kSizeRight, {0, 0, 1017, 100}, {0, 0, 1017, 602}},
      // Not an edge: left alone.
      {0, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {9, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    FitSizingRect(c.edge, &r, ex, ey);
    EXPECT_EQ(r.left, c.out.left) << "edge " << c.edge;
    EXPECT_EQ(r.top, c.out.top) << "edge " << c.edge;
    EXPECT_EQ(r.right, c.out.right) << "edge " << c.edge;
    EXPECT_EQ(r.bottom, c.out.bottom) << "edge " << c.edge;
  }
}

TEST(ShellSizing, ExactlySixteenToNineCornerMovesTheHorizontalEdge) {
  Rect r{0, 0, 1280, 720};
  FitSizingRect(platform::kSizeBottomRight, &r, 0, 0);
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(r.bottom, 720);
  Rect flat{0, 0, 500, 0};  // no client height: no division fault
  FitSizingRect(platform::kSizeTopLeft, &flat, 0, 0);
  EXPECT_EQ(flat.top, -281);
}

// A Game for the parts that reach g_game.
class ShellWithGame : public ::testing::Test {
 protected:
  void SetUp() override {
    g_game = new Game();
    Game::ResetBgmFadeLatch();
  }
  void TearDown() override {
    g_game->DeleteObjects();
    delete g_game;
    g_game = nullptr;
  }
  System& sys() { return *g_game->system; }
  FieldMapState& fade() { return *g_game->map_scene->GetGameState(); }
};

TEST_F(ShellWithGame, FreshGameHasTheStartValues) {
  EXPECT_EQ(sys().WindowActive, 1);
  EXPECT_EQ(sys().BgmRestartRequest, 1);
  EXPECT_EQ(g_game->map_scene->State.SceneId, kSceneTitle);
  EXPECT_EQ(g_game->map_scene->State.PictureReloadPending, 1);
}

TEST_F(ShellWithGame, BgmFadeInLastsVolumeOverStepFrames) {
  struct Case {
    int volume;
    int frames;  // calls that still step the fade
  };
  // step = 500 below a volume of 100, else volume / 100.
  const Case cases[] = {{5000, 100}, {500, 100}, {10000, 100}, {50, 0}, {0, 0}};
  for (const Case& c : cases) {
    sys().BgmVolume = c.volume;
    sys().BgmFadeInRequest = 1;
    sys().BgmFadeCounter = 77;  // the opening frame starts it from 0
    for (int i = 0; i < c.frames; ++i) {
      EXPECT_EQ(g_game->StepBgmFade(), 1);
      ASSERT_EQ(sys().BgmFadeInRequest, 1) << "volume " << c.volume << " frame " << i;
      EXPECT_EQ(sys().BgmFadeCounter, i + 1);
    }
    g_game->StepBgmFade();
    EXPECT_EQ(sys().BgmFadeInRequest, 0) << "volume " << c.volume;
    EXPECT_EQ(sys().BgmFadeCounter, 0);
  }
  // Without a request nothing moves.
  sys().BgmFadeCounter = 5;
  g_game->StepBgmFade();
  EXPECT_EQ(sys().BgmFadeCounter, 5);
}

TEST_F(ShellWithGame, ScreenFadeStepsByFiveAndClearsBothRequestsAtZero) {
  fade().FadeLevel = 0;
  fade().FadeOutRequest = 1;
  for (int i = 0; i < 51; ++i) g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 255);
  g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 255);  // held
  EXPECT_EQ(fade().FadeOutRequest, 1);

  fade().FadeOutRequest = 0;
  fade().FadeInRequest = 1;
  for (int i = 0; i < 50; ++i) g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 5);
  EXPECT_EQ(fade().FadeInRequest, 1);
  g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 0);
  EXPECT_EQ(fade().FadeInRequest, 0);

  // A level off the grid of 5 neither wraps nor sticks.
  fade().FadeLevel = 253;
  fade().FadeOutRequest = 1;
  g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 255);
  fade().FadeOutRequest = 0;
  fade().FadeLevel = 3;
  fade().FadeInRequest = 1;
  g_game->StepScreenFade();
  EXPECT_EQ(fade().FadeLevel, 0);
  EXPECT_EQ(fade().FadeInRequest, 0);
}

// The message step, fed with SDL events on SDL's headless video driver.
class ShellMessages : public ShellWithGame {
 protected:
  void SetUp() override {
    ShellWithGame::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(platform::VideoInit());
    while (PumpMessage() && platform::PeekWindowMessage()) {
    }
  }
  void TearDown() override {
    platform::KeyboardReset();
    platform::VideoQuit();
    ShellWithGame::TearDown();
  }
  static void Key(SDL_Keycode k, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
};

TEST_F(ShellMessages, EscapeEndsInTheQuitMessageOneMessagePerCall) {
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(PumpMessage());  // Esc -> command 40 -> close posted
  EXPECT_TRUE(PumpMessage());  // close -> destroy -> quit posted
  EXPECT_FALSE(PumpMessage());  // quit
}

TEST_F(ShellMessages, WindowCloseButtonEndsInTheQuitMessage) {
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(PumpMessage());
  EXPECT_FALSE(PumpMessage());
}

TEST_F(ShellMessages, AltEnterRequestsTheFullScreenSwitch) {
  Key(SDLK_RETURN);
  EXPECT_TRUE(PumpMessage());
  EXPECT_EQ(sys().FullScreenToggleRequest, 0);  // plain Enter is no accelerator
  Key(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(PumpMessage());
  EXPECT_EQ(sys().FullScreenToggleRequest, 1);
  Key(SDLK_ESCAPE, KMOD_LALT);  // Alt+Esc is not the Esc accelerator
  EXPECT_TRUE(PumpMessage());
  EXPECT_TRUE(PumpMessage());
  EXPECT_TRUE(PumpMessage());
}

TEST_F(ShellMessages, FocusDrivesWindowActive) {
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(PumpMessage());
  EXPECT_EQ(sys().WindowActive, 0);  // one message per call
  EXPECT_TRUE(PumpMessage());
  EXPECT_EQ(sys().WindowActive, 1);
}

// Input that has no window message (mouse moves, typed text, stick
// movement) comes far faster than one message per frame; it must not hold
// back the messages behind it.
TEST_F(ShellMessages, InputWithoutAMessageDoesNotHoldBackTheClose) {
  for (int i = 0; i < 300; ++i) {
    SDL_Event e{};
    e.type = i % 3 == 0 ? SDL_MOUSEMOTION : i % 3 == 1 ? SDL_TEXTINPUT : SDL_CONTROLLERAXISMOTION;
    SDL_PushEvent(&e);
  }
  Key(SDLK_ESCAPE);
  EXPECT_TRUE(PumpMessage());   // Esc -> close posted
  EXPECT_TRUE(PumpMessage());   // close -> quit posted
  EXPECT_FALSE(PumpMessage());  // quit
  // With nothing but such input waiting, no message waits.
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&e);
  EXPECT_FALSE(platform::PeekWindowMessage());
}

TEST_F(ShellMessages, KeysReachTheSnapshotWhateverTheMessageStep) {
  // Three key events wait; the snapshot sees all of them before the loop
  // has taken any.
  Key(SDLK_z);
  Key(SDLK_LEFT);
  Key(SDLK_F1);
  SDL_PumpEvents();
  EXPECT_NE(platform::GetAsyncKeyState('Z'), 0);
  EXPECT_NE(platform::GetAsyncKeyState(platform::kVkLeft), 0);
  EXPECT_NE(platform::GetAsyncKeyState(platform::kVkF1), 0);
}

// A user's resize of the real window is corrected to 16:9, and the
// correction itself is not corrected again.
class ShellResize : public ShellWithGame {
 protected:
  void SetUp() override {
    ShellWithGame::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platform::VideoInit());
    previous = platform::MainWindow();
    // One window for the program: destroying the last GL window unloads
    // Mesa, whose leftovers would then read as leaks.
    static SDL_Window* made = platform::CreateMainWindow("Tamsi", 1280, 720);
    window = made;
    if (!window) GTEST_SKIP() << "no window on the offscreen driver: " << SDL_GetError();
    platform::SetMainWindow(window);
    SDL_SetWindowSize(window, 1280, 720);
    Drain();
  }
  void TearDown() override {
    // Video and the window stay up for the rest of the program.
    platform::SetMainWindow(previous);
    ShellWithGame::TearDown();
  }
  void Drain() {
    while (platform::PeekWindowMessage()) PumpMessage();
  }
  void UserResize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    e.window.data1 = w;
    e.window.data2 = h;
    SDL_PushEvent(&e);
    Drain();
  }
  SDL_Window* window = nullptr;
  SDL_Window* previous = nullptr;
};

TEST_F(ShellResize, DraggedEdgesKeepTheClientAreaSixteenToNine) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  struct Case {
    int w, h, want_w, want_h;
  };
  const Case cases[] = {
      {1000, 562, 1000, 562},  // width dragged from the window above: height follows
      {1000, 900, 1600, 900},  // height dragged: width follows
      {800, 800, 1422, 800},   // both: too narrow, the right edge moves
      {1600, 500, 1600, 900},  // both: too wide, the bottom edge moves
  };
  SDL_SetWindowSize(window, 1000, 562);
  Drain();
  for (const Case& c : cases) {
    UserResize(c.w, c.h);
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, c.want_w) << c.w << " x " << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << " x " << c.h;
  }
}

TEST(ShellSettings, NoGameIniGivesTheDocumentedDefaults) {
  System s;
  DeriveSettings(s);
  EXPECT_EQ(s.FullScreen, 0);
  EXPECT_EQ(s.FullScreenToggleRequest, 0);
  EXPECT_EQ(s.VSync, 1);
  EXPECT_EQ(s.TimerMode, 0);
  EXPECT_EQ(s.PacingPattern, 1);
  EXPECT_EQ(s.FrameSkip, 0);
  EXPECT_EQ(s.Input.InputModeSetting, 1);
  EXPECT_EQ(s.SoundMode, 2);
  EXPECT_EQ(s.BgmVolume, 0);
  EXPECT_EQ(s.SeVolume, 0);
  EXPECT_EQ(s.DataDirRelative, 1);
  EXPECT_EQ(s.FontChoice, 1);
  EXPECT_EQ(s.FontQuality, 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Input.PadMap[i], 0);
  EXPECT_FLOAT_EQ(s.TexelInset, 0.000001f);
  EXPECT_EQ(s.ConfigValues[1], 1);
  EXPECT_EQ(s.ConfigValues[2], 0);
}

TEST(ShellSettings, DerivedFieldsFollowTheirBytes) {
  System s;
  s.OptionBytesA[2] = 1;   // start in full screen through the opening frame
  s.OptionBytesA[3] = 7;   // any nonzero vsync byte
  s.OptionBytesB[4] = 2;   // input mode 1 only for the byte 1
  s.OptionBytesB[5] = 4;   // out of range: timer mode unchanged
  s.OptionBytesB[6] = 2;
  s.OptionBytesB[7] = 9;
  s.OptionBytesB[8] = 3;   // out of range: sound mode unchanged
  s.OptionBytesB[10] = 0;
  s.BgmVolume = 3;
  s.SeVolume = 10;
  s.Input.PadMap[2] = 5;
  DeriveSettings(s);
  EXPECT_EQ(s.FullScreen, 0);
  EXPECT_EQ(s.FullScreenToggleRequest, 1);
  EXPECT_EQ(s.VSync, 1);
  EXPECT_EQ(s.Input.InputModeSetting, 0);
  EXPECT_EQ(s.TimerMode, 0);
  EXPECT_EQ(s.PacingPattern, 2);
  EXPECT_EQ(s.FrameSkip, 1);
  EXPECT_EQ(s.SoundMode, 0);
  EXPECT_EQ(s.FontQuality, 0);
  EXPECT_EQ(s.BgmVolume, 1500);
  EXPECT_EQ(s.SeVolume, 5000);
  // The configuration page sees the steps, not the volumes.
  EXPECT_EQ(s.ConfigValues[4], 3);
  EXPECT_EQ(s.ConfigValues[5], 10);
  EXPECT_EQ(s.ConfigValues[8], 5);
}

}  // namespace
