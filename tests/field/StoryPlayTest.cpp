// The story's main road on the demo data, through the play-script harness:
// a new game, a talk in the town, a night at the inn, upstairs and back,
// out over the fields to the caves, a chest, the pair who join, the first
// boss's question starting its battle, and the ending handing over to the
// picture scene and back to the title. Long walks between landmarks are
// skipped by putting the player on a tile; every event is reached and set
// off by keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Game.h"
#include "engine/System.h"
#include "field/CBGIcDX.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "world/MapSceneEntity.h"

namespace {

class StoryPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::PlayOptions o;
    o.sound = false;
    o.present = false;
    play_ = std::make_unique<testsupport::PlayScript>(o);
    ASSERT_TRUE(play_->started()) << play_->why();
  }
  testsupport::PlayScript& play() { return *play_; }
  MapSceneEntity& world() { return play_->world(); }
  WorldState& st() { return world().State; }
  MenuStateBlock& ms() { return world().MenuStateBlock; }
  FieldObject& player() { return world().FieldObjects[0]; }
  void Run(const std::string& s) { ASSERT_TRUE(play_->Run(s)) << play_->why(); }
  bool Until(const std::function<bool()>& p, int frames) { return play_->WaitUntil(p, frames); }

  // The player stands on tile (x, y) of this map, facing as given.
  void PutPlayer(int x, int y, int facing) {
    ASSERT_TRUE(Until([&] { return field::AtRest(player()) && st().EventWaitCounter == 0; }, 120));
    player()[FieldObject::MapX] = 48 * x;
    player()[FieldObject::MapY] = 48 * y;
    player()[FieldObject::Facing] = facing;
    CBGIcDX bg;
    bg.map_scene = &world();
    for (int j = 0; j < kFieldObjectCount; ++j) bg.PlaceObject(j);
    play().Frames(2);
  }
  // Holds a direction until the map is `map` and the new map is entered.
  void WalkTo(const std::string& key, int map) {
    play().Key(key, true);
    const bool reached = Until([&] { return st().CurrentMap == map; }, 400);
    play().Key(key, false);
    ASSERT_TRUE(reached) << "still on map " << st().CurrentMap;
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0 &&
                                   st().PlayerInputEnabled == 1; },
                      300));
  }
  // Pushes against the one standing beyond `key` and presses Z.
  void TalkTo(const std::string& key, int object) {
    Run("hold " + key + " 4");
    ASSERT_EQ(world().Data.TalkTextState.TalkPartner, object);
    Run("press Z");
    ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 40)) << "talk state " << ms().TalkState;
  }
  void WaitPage() {
    ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.CompletionFlag == 1; }, 400));
  }
  void WaitTalkClosed() { ASSERT_TRUE(Until([&] { return ms().TalkState == 0; }, 60)); }
  // Answers the open question with row 1 (yes).
  void AnswerYes() {
    WaitPage();
    ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
    Run("press Down; wait 1");
    ASSERT_EQ(st().QuestionAnswer, 1);
    Run("press Z");
  }
  // The frame on screen as a PPM when TAMSI_SCREENSHOTS names a folder.
  void Shot(const char* name) {
    const char* dir = std::getenv("TAMSI_SCREENSHOTS");
    if (!dir || !*dir) return;
    play().SetPresenting(true);
    play().Frames(1);
    const auto& px = play().Screen();
    std::FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 1280 720 255\n");
    for (std::uint32_t p : px) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    play().SetPresenting(false);
  }
  std::unique_ptr<testsupport::PlayScript> play_;
};

TEST_F(StoryPlay, TheMainRoadFromNewGameToTheEnding) {
  ASSERT_TRUE(Until([&] { return ms().PartyColumnState == kWindowActive; }, 300));
  Run("press Z");
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneField && st().MapSetupPending == 0 &&
                                 st().FieldMapState.FadeLevel == 0; },
                    300));
  ASSERT_EQ(st().CurrentMap, 901);

  // A townsperson: the old woman below the well.
  PutPlayer(12, 51, 0);
  TalkTo("Up", 3);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 18);
  WaitPage();
  Shot("talk_page");
  Run("press Z");
  WaitTalkClosed();

  // The inn, through its door.
  PutPlayer(30, 32, 0);
  WalkTo("Up", 902);
  const int hurt = st().PartyOrder.PartyIds[0];
  CharacterRecord& lead = world().Characters[hurt];
  lead[CharacterRecord::Hp] = 1;
  lead[CharacterRecord::Ailments + 0] = 1;
  const std::int32_t money = st().Money;
  PutPlayer(20, 9, 0);
  TalkTo("Up", 32);
  WaitPage();
  ASSERT_TRUE(Until([&] { return ms().PartyColumnState == 4; }, 60));
  Shot("question_box");
  Run("press Down; wait 1; press Z");
  ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 7 && ms().TalkState == 4; }, 80));
  EXPECT_EQ(st().Money, money - 15);
  EXPECT_EQ(lead[CharacterRecord::Hp], lead[CharacterRecord::MaxHp]);
  EXPECT_EQ(lead[CharacterRecord::Ailments + 0], 0);
  WaitPage();
  Run("press Z");
  // The night: dark, then light again, and the player moves again.
  ASSERT_TRUE(Until([&] { return st().FieldMapState.FadeLevel == 255; }, 120));
  ASSERT_TRUE(Until([&] { return st().FieldMapState.FadeLevel == 0 && st().PlayerInputEnabled == 1; }, 400));
  EXPECT_EQ(st().Money, money - 15);

  // Upstairs and back down.
  PutPlayer(36, 18, 0);
  WalkTo("Up", 903);
  PutPlayer(36, 17, 0);
  WalkTo("Up", 902);
  // Out of the inn, out of the town, over the fields to the caves.
  PutPlayer(27, 32, 10);
  WalkTo("Down", 901);
  PutPlayer(44, 61, 10);
  WalkTo("Down", 900);
  PutPlayer(77, 2, 0);
  WalkTo("Up", 906);
  PutPlayer(21, 5, 0);
  WalkTo("Up", 910);

  // A chest gives its find once.
  const Inventory& bag = world().Data.Inventory;
  auto count = [&](int item) {
    for (int i = 0; i < bag.Count; ++i)
      if (bag.Entries[i].ItemId == item) return bag.Quantities[i];
    return 0;
  };
  const int before = count(23);
  PutPlayer(34, 39, 0);
  TalkTo("Up", 36);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 70);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(count(23), before + 1);
  EXPECT_EQ(st().EventFlags[94], 1);
  Run("hold Up 4; press Z; wait 30");
  EXPECT_EQ(ms().TalkState, 0);
  EXPECT_EQ(count(23), before + 1);

  // The pair who join.
  PutPlayer(8, 18, 0);
  WalkTo("Up", 911);
  EXPECT_EQ(st().PartyOrder.Absent[43], 1);
  PutPlayer(28, 21, 0);
  TalkTo("Up", 1);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 92);
  WaitPage();
  Run("press Z");  // the second page
  AnswerYes();
  ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 94 && ms().TalkState == 4; }, 80));
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(st().EventFlags[22], 1);
  EXPECT_EQ(st().PartyOrder.Absent[43], 0);
  EXPECT_EQ(st().PartyOrder.Absent[44], 0);

  // Down to the shadow man; his question starts formation 80.
  PutPlayer(55, 45, 10);
  WalkTo("Down", 912);
  PutPlayer(18, 29, 0);
  WalkTo("Up", 913);
  PutPlayer(20, 11, 0);
  TalkTo("Up", 1);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 76);
  AnswerYes();
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
  EXPECT_EQ(st().FormationIndex, 80);
  EXPECT_EQ(st().RandomBattleFlag, 0);

  // As though the battle were won: back in the town, the elder waits.
  st().SceneId = kSceneField;
  st().EventFlags[19] = 1;
  st().EventBattleLatch = 0;
  world().ClearMenuState();
  ASSERT_TRUE(field::ChangeMap(world(), {901, 48 * 39, 48 * 15, 0, 901}, 0));
  st().ObjectInitPending = 1;
  st().MapSetupPending = 1;
  st().FieldMapState.FadeInRequest = 1;
  ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0; }, 300));
  TalkTo("Up", 9);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 81);
  WaitPage();
  Run("press Z");
  EXPECT_EQ(st().FieldMapState.SceneRequest, 1);
  ASSERT_TRUE(Until([&] { return st().SceneId == kScenePicture; }, 200));
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneTitle; }, 3000));
}

}  // namespace
