// The field on the demo data, frame by frame through the main loop's own
// frame on a real GL device: a map change at the town's exit that fails.
// (The walk through the town and the encounter outside are played from the
// title by keys in FieldRoadPlayTest and BattleRoadPlayTest.)
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/CReSur.h"
#include "engine/CXi.h"
#include "engine/Game.h"
#include "menus/Menu.h"
#include "engine/Shell.h"
#include "engine/System.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/Text16.h"
#include "tests/support/GlTest.h"
#include "tests/support/TestSupport.h"
#include "tests/world/DataLoadDemoSet.h"
#include "tools/lib/DemoMaps.h"
#include "world/BattleRng.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kVkX = 'X';

class FieldPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_NE(testsupport::GlWindow(&why), nullptr) << why;
    ASSERT_TRUE(demoset::CopyInto(dir.path()));
    g_game = new Game();
    Game& game = *g_game;
    game.dx_gr->system = game.system;
    game.dx_gr->map_scene = game.map_scene;
    game.xi->system = game.system;
    ASSERT_EQ(game.dx_gr->Init(), kGrInitOk);
    text16::Join(game.system->DataPath, dir.game_path().c_str(), u"data\\");
    game.system->SoundMode = 0;
    ResetReSurLatches();
    ASSERT_TRUE(game.LoadGameData()) << testing::PrintToString(boxes.texts());
    platform::KeyboardReset();
    platform::InstallFakeClock(&clock);
    InitFrameTiming(timing);
    ResetPlayTimeLatches();
    field::ResetLatches();
    field::ResetHeldExit();
  }
  void TearDown() override {
    platform::KeyboardReset();
    platform::InstallFakeClock(nullptr);
    ReleaseGame();
    ResetReSurLatches();
  }

  // The title's start of a new game.
  void NewGame() {
    ASSERT_TRUE(CTitleIcDX::StartGame(*g_game, true)) << testing::PrintToString(boxes.texts());
  }
  void Hold(int vk, bool down = true) { platform::KeyboardSetForTests(vk, down); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(RunFrame(*g_game, timing));
  }
  // Frames with the key held until the player has taken `steps` whole steps
  // (or stands refused), then lets go.
  void Walk(int vk, int steps, bool run = false) {
    Hold(vk);
    if (run) Hold(kVkX);
    for (int s = 0; s < steps; ++s) {
      int frames = 0;
      do {
        ASSERT_TRUE(RunFrame(*g_game, timing));
        ++frames;
      } while (!field::AtRest(player()) && frames < 100);
    }
    Hold(vk, false);
    if (run) Hold(kVkX, false);
  }
  int TileX() { return player()[FieldObject::MapX] / 48; }
  int TileY() { return player()[FieldObject::MapY] / 48; }

  MapSceneEntity& world() { return *g_game->map_scene; }
  System& sys() { return *g_game->system; }
  FieldObject& player() { return world().FieldObjects[0]; }
  int Partner() { return world().Data.TalkTextState.TalkPartner; }

  testsupport::TempDir dir;
  testsupport::MessageCapture boxes;
  platform::FakeClock clock;
  FrameTiming timing;
};

TEST_F(FieldPlay, AFailedMapChangeKeepsTheTownAndShowsItsMessageOnce) {
  SeededDraws draws(7);
  NewGame();
  Frames(60);
  Walk(platform::kVkDown, 5);
  Frames(1);
  ASSERT_EQ(Partner(), 42);
  const std::uint16_t* layers = world().State.FieldMapState.LayerBuffer;
  const int x = player()[FieldObject::MapX], y = player()[FieldObject::MapY];
  std::remove((dir.path() + "data/scn/m900l.dat").c_str());
  world().State.FieldMapState.FadeLevel = 255;
  world().State.PlayerInputEnabled = 0;

  EXPECT_FALSE(field::ChangeMap(world(), {900, 1056, 96, -1, 900}, 42));
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(world().State.CurrentMap, 901);
  EXPECT_EQ(world().State.CountdownMap, 901);
  EXPECT_EQ(world().State.FieldMapState.LayerBuffer, layers);
  EXPECT_EQ(world().State.FieldMapState.MapWidth, kDemoMap901Width);
  EXPECT_EQ(player()[FieldObject::MapX], x);
  EXPECT_EQ(player()[FieldObject::MapY], y);
  EXPECT_EQ(world().State.PlayerInputEnabled, 1);
  // The exit is held while the player stands on it, so no second try (and
  // no second message) follows; the screen fades back in.
  EXPECT_TRUE(field::ExitHeld(world(), 42));
  Frames(60);
  EXPECT_EQ(world().State.FieldMapState.FadeLevel, 0);
  EXPECT_TRUE(field::ExitHeld(world(), 42));
  Walk(platform::kVkUp, 1);
  Frames(1);
  EXPECT_FALSE(field::ExitHeld(world(), 42));
  EXPECT_EQ(boxes.boxes().size(), 1u);

  // A target beyond the map's edge lands on its nearest tile.
  ASSERT_TRUE(field::ChangeMap(world(), {904, 9999, 9999, 10, -1}, 39));
  EXPECT_EQ(player()[FieldObject::MapX], 48 * (30 - 2));
  EXPECT_EQ(player()[FieldObject::MapY], 48 * (30 - 1));
  EXPECT_EQ(player()[FieldObject::CameraX], 48 * 30 - 96 - 1248);
  EXPECT_EQ(player()[FieldObject::Facing], 10);
}

}  // namespace
