// The field on the demo data, frame by frame through the main loop's own
// frame on a real GL device: a new game in the town, walking, running,
// people and walls in the way, the map scrolling, the town's exit, a map
// change that fails, and a random encounter on the field outside.
#include <gtest/gtest.h>

#include "engine/CDx_Gr.h"
#include "engine/CReSur.h"
#include "engine/CXi.h"
#include "engine/Game.h"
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
    MapSceneEntity& m = world();
    m.ResetForNewGame();
    m.State.ObjectInitPending = 1;
    m.State.MapSetupPending = 1;
    m.ReleaseLayerBuffer();
    sys().PlayFrames = 0;
    sys().PlayWraps = 0;
    m.FieldObjects[0][FieldObject::MapX] = 2208;
    m.FieldObjects[0][FieldObject::MapY] = 2736;
    sys().BgmRestartRequest = 0;
    m.State.PictureReloadPending = 0;
    m.State.CurrentMap = 901;
    m.State.CountdownMap = 901;
    ASSERT_TRUE(m.LoadMapByNumber(901)) << testing::PrintToString(boxes.texts());
    m.ClearMenuState();
    m.State.SceneId = kSceneField;
    ASSERT_TRUE(g_game->LoadStartStats());
    m.State.FieldMapState.FadeLevel = 255;
    m.State.FieldMapState.FadeOutRequest = 0;
    m.State.FieldMapState.FadeInRequest = 1;
    sys().BgmFadeOutRequest = 0;
    sys().BgmFadeInRequest = 1;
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

TEST_F(FieldPlay, NewGameWalksTheTownToItsExitPastPeopleAndWalls) {
  SeededDraws draws(7);
  NewGame();
  // The screen fades in; the player, placed mid-step by the new game,
  // comes to rest and the first idle frame enters the map.
  Frames(60);
  EXPECT_EQ(world().State.FieldMapState.FadeLevel, 0);
  EXPECT_EQ(world().State.MapSetupPending, 0);
  EXPECT_EQ(sys().BgmTrack, 6);
  EXPECT_EQ(world().State.EncountersEnabled, 0);
  ASSERT_EQ(TileX(), kDemoStartTileX);
  ASSERT_EQ(TileY(), kDemoStartTileY);

  // West along the road: the map scrolls under the player, who stays in the
  // middle of the screen, until the person standing on the road stops them.
  const int screenX = player()[FieldObject::ScreenX];
  const int cameraX = player()[FieldObject::CameraX];
  Walk(platform::kVkLeft, 3);
  EXPECT_EQ(TileX(), kDemoStartTileX - 3);
  EXPECT_EQ(player()[FieldObject::ScreenX], screenX);
  // The camera is set as each step starts; the drawing shifts the tiles by
  // the step's progress meanwhile.
  EXPECT_EQ(player()[FieldObject::CameraX], cameraX - 2 * 48);
  EXPECT_EQ(world().FieldObjects[4][FieldObject::ScreenX],
            world().FieldObjects[4][FieldObject::MapX] - player()[FieldObject::MapX] + screenX);
  Walk(platform::kVkLeft, 14);
  EXPECT_EQ(TileX(), 32) << "stopped by the person at (30, 57)";
  EXPECT_EQ(world().State.PlayerBlocked, 1);
  EXPECT_EQ(Partner(), 4);

  // Back east at a run: 8 frames a step.
  Hold(platform::kVkRight);
  Hold(kVkX);
  int frames = 0;
  do {
    Frames(1);
    ++frames;
  } while (!field::AtRest(player()));
  EXPECT_EQ(frames, 8);
  Hold(platform::kVkRight, false);
  Hold(kVkX, false);
  Walk(platform::kVkRight, 13, true);
  EXPECT_EQ(TileX(), kDemoStartTileX);

  // South to the gate: the exit is touched on the gate's row, and the town
  // wall stops the player there.
  Walk(platform::kVkDown, 5);
  EXPECT_EQ(TileY(), 62);
  Walk(platform::kVkDown, 2);
  EXPECT_EQ(TileY(), 62) << "the town wall";
  EXPECT_EQ(Partner(), 42) << "the exit object on the player's tile";
  EXPECT_EQ(world().State.PlayerBlocked, 1);
  EXPECT_EQ(world().State.CurrentMap, 901);
  EXPECT_TRUE(boxes.boxes().empty()) << testing::PrintToString(boxes.texts());
}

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

TEST_F(FieldPlay, ARandomEncounterOnTheFieldHandsOverToTheBattle) {
  NewGame();
  Frames(60);
  // Out of the town's gate as its exit does it.
  ASSERT_TRUE(field::ChangeMap(world(), {900, 1056, 96, -1, 900}, 42));
  world().State.MapSetupPending = 1;
  ScriptedDraws draws({0});  // 40 steps
  Frames(1);
  EXPECT_EQ(world().State.EncountersEnabled, 1);
  EXPECT_EQ(sys().BgmTrack, 5);
  int steps = 0;
  while (world().State.BattleRequest == 0 && steps < 60) {
    Walk(steps % 2 ? platform::kVkUp : platform::kVkDown, 1);
    ++steps;
  }
  EXPECT_EQ(steps, 41);
  draws.Add({3});  // the next countdown, armed while the screen fades
  int frames = 0;
  while (world().State.SceneId == kSceneField && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(world().State.SceneId, kSceneBattle);
  EXPECT_EQ(world().State.CurrentMap, 900);
  EXPECT_EQ(world().State.RandomBattleFlag, 1);
  EXPECT_EQ(world().State.FormationIndex, 0) << "the battle picks the field's group";
  EXPECT_EQ(world().State.BattleSetupDone, 0);
  EXPECT_EQ(sys().BgmTrack, 4);
  EXPECT_EQ(sys().BgmTrackBeforeBattle, 5);
  EXPECT_EQ(world().State.FieldMapState.FadeInRequest, 1);
}

}  // namespace
