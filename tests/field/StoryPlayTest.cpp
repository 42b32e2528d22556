// The story's main road on the demo data, through the play-script harness:
// a new game, a talk in the town, a night at the inn, upstairs and back,
// out over the fields to the caves, a chest, the pair who join, the first
// boss's question starting its battle, and the ending handing over to the
// picture scene and back to the title. Long walks between landmarks are
// skipped by putting the player on a tile; every event is reached and set
// off by keys.
#include "tests/field/EventPlayFixture.h"

namespace {

using StoryPlay = eventplay::EventPlay;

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
  // The night: paid for, the party restored, dark, then light again.
  StayAtInn("question_box");
  EXPECT_EQ(st().Money, money - 15);
  EXPECT_EQ(lead[CharacterRecord::Hp], lead[CharacterRecord::MaxHp]);
  EXPECT_EQ(lead[CharacterRecord::Ailments + 0], 0);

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
  JoinThePair();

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
