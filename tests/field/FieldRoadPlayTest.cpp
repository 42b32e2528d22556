// The main road through the town, played on the real game by keys: New game
// from the title, the walk from the arrival tile past a person and along the
// town wall to the exit, the map scrolling under the player, and the field
// map outside with its music and encounters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/System.h"
#include "field/FieldState.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "tools/lib/DemoMaps.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

class FieldRoadPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayOptions o;
    o.present = false;  // nothing here is about pixels
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  // Holds the key (with X for a run) until the player has taken `steps`
  // whole steps or stands refused, then lets go.
  void Walk(const char* key, int steps, bool run = false) {
    ASSERT_TRUE(play_->Key(key, true));
    if (run) play_->Key("X", true);
    for (int s = 0; s < steps; ++s) {
      int frames = 0;
      do {
        ASSERT_TRUE(play_->Frame());
        ++frames;
      } while (!field::AtRest(player()) && frames < 100);
    }
    play_->Key(key, false);
    if (run) play_->Key("X", false);
  }
  MapSceneEntity& world() { return play_->world(); }
  WorldState& state() { return world().State; }
  FieldObject& player() { return world().FieldObjects[0]; }
  int TileX() { return player()[FieldObject::MapX] / 48; }
  int TileY() { return player()[FieldObject::MapY] / 48; }
  int Partner() { return world().Data.TalkTextState.TalkPartner; }

  std::unique_ptr<PlayScript> play_;
};

TEST_F(FieldRoadPlay, NewGameWalksTheTownPastPeopleAndWallsAndLeavesForTheField) {
  // New game: the first entry of the title menu.
  ASSERT_TRUE(play_->WaitUntil([&] { return world().MenuStateBlock.PartyColumnState == kWindowActive; }, 200));
  Run("press Z");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 300)) << play_->why();
  EXPECT_EQ(state().CurrentMap, 901);
  // The screen fades in; the player, placed mid-step by the new game, comes
  // to rest and the first idle frame enters the map.
  ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0 && state().MapSetupPending == 0; }, 120));
  Run("wait 4");
  EXPECT_EQ(play_->sys().BgmTrack, 6);
  EXPECT_EQ(state().EncountersEnabled, 0);
  ASSERT_EQ(TileX(), kDemoStartTileX);
  ASSERT_EQ(TileY(), kDemoStartTileY);

  // West along the road: the map scrolls under the player, who stays in the
  // middle of the screen, until the person standing on the road stops them.
  const int screenX = player()[FieldObject::ScreenX];
  const int cameraX = player()[FieldObject::CameraX];
  Walk("Left", 3);
  EXPECT_EQ(TileX(), kDemoStartTileX - 3);
  EXPECT_EQ(TileY(), kDemoStartTileY);
  EXPECT_EQ(player()[FieldObject::ScreenX], screenX);
  // The camera is set as each step starts; the drawing shifts the tiles by
  // the step's progress meanwhile.
  EXPECT_EQ(player()[FieldObject::CameraX], cameraX - 2 * 48);
  EXPECT_EQ(world().FieldObjects[4][FieldObject::ScreenX],
            world().FieldObjects[4][FieldObject::MapX] - player()[FieldObject::MapX] + screenX);
  Walk("Left", 14);
  EXPECT_EQ(TileX(), 32) << "stopped by the person at (30, 57)";
  EXPECT_EQ(state().PlayerBlocked, 1);
  EXPECT_EQ(Partner(), 4);

  // Back east at a run: 8 frames a step.
  ASSERT_TRUE(play_->Key("Right", true));
  ASSERT_TRUE(play_->Key("X", true));
  int frames = 0;
  do {
    ASSERT_TRUE(play_->Frame());
    ++frames;
  } while (!field::AtRest(player()) && frames < 100);
  EXPECT_EQ(frames, 8);
  play_->Key("Right", false);
  play_->Key("X", false);
  Walk("Right", 13, true);
  EXPECT_EQ(TileX(), kDemoStartTileX);

  // South to the gate: the exit is touched on the gate's row, and the town
  // wall stops the player there.
  Walk("Down", 5);
  EXPECT_EQ(TileY(), 62);
  Walk("Down", 2);
  EXPECT_EQ(TileY(), 62) << "the town wall";
  EXPECT_EQ(Partner(), 42) << "the exit object on the player's tile";
  EXPECT_EQ(state().PlayerBlocked, 1);

  // The exit's script takes the party out through the gate: the field map
  // 900, its music and its random encounters.
  ASSERT_TRUE(play_->WaitUntil([&] {
    return state().CurrentMap == 900 && state().FieldMapState.FadeLevel == 0 && state().MapSetupPending == 0;
  }, 240));
  EXPECT_EQ(state().CurrentMap, 900);
  EXPECT_EQ(state().CountdownMap, 900);
  EXPECT_EQ(TileX(), 1056 / 48);
  EXPECT_EQ(TileY(), 96 / 48);
  EXPECT_EQ(state().EncountersEnabled, 1);
  EXPECT_EQ(play_->sys().BgmTrack, 5);
  Walk("Down", 2);
  EXPECT_EQ(TileY(), 96 / 48 + 2) << "the player walks on the field";
  EXPECT_TRUE(play_->messages().boxes().empty()) << testing::PrintToString(play_->messages().texts());
}


// Onto the field's north exit at a run the moment the field has come up,
// and at once away from it on a diagonal (11 frames a step at a run): the
// screen, still partly dark, is black again before that step is walked.
// The map change ends the step: the party arrives in the town on its
// tile, at rest, and walks on whole tiles from there.
TEST_F(FieldRoadPlay, AStepBegunOnAnExitEndsWithTheMapChange) {
  ASSERT_TRUE(play_->WaitUntil([&] { return world().MenuStateBlock.PartyColumnState == kWindowActive; }, 200));
  Run("press Z");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0 && state().MapSetupPending == 0; }, 400));
  Walk("Down", 7);
  ASSERT_TRUE(play_->WaitUntil([&] { return state().CurrentMap == 900; }, 240));
  ASSERT_EQ(TileY(), 2);
  Run("down Up; down X");
  ASSERT_TRUE(play_->WaitUntil([&] { return field::AtRest(player()) && player()[FieldObject::MapY] == 48; }, 20));
  ASSERT_GT(state().FieldMapState.FadeLevel, 100) << "the exit is reached while the screen is still dark";
  Run("up Up; down Down; down Left");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().CurrentMap == 901; }, 40));
  Run("up Down; up Left; up X; wait 40");
  EXPECT_TRUE(field::AtRest(player()));
  EXPECT_EQ(player()[FieldObject::MapX], 2208);
  EXPECT_EQ(player()[FieldObject::MapY], 2928);
  Walk("Up", 2);
  EXPECT_EQ(player()[FieldObject::MapX], 2208);
  EXPECT_EQ(player()[FieldObject::MapY], 2928 - 2 * 48);
}

}  // namespace
