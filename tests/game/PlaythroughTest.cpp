// The whole game on the demo data, played by keys through the play-script
// harness with a seeded random source: the main road from New game to the
// ending and back to the title, and the branch to the second boss. Between
// landmarks the player is put down near the next one (long walks are slow
// under the sanitizers); every event is set off by keys and every battle is
// fought by commands entered in the battle command window.
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

#include "tests/field/EventPlayFixture.h"
#include "tests/support/BattleByKeys.h"
#include "tests/support/FieldMenuByKeys.h"
#include "world/BattleSceneEntity.h"
#include "battle/rules/BattleTypes.h"

namespace {

class Playthrough : public eventplay::EventPlay {
 protected:
  void SetUp() override {
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    EventPlay::SetUp();
  }
  // Holds a direction into an exit; a battle met on the way is fought.
  void Walk(const std::string& key, int map) {
    for (int tries = 0; tries < 4 && st().CurrentMap != map; ++tries) {
      play().Key(key, true);
      Until([&] { return st().CurrentMap == map || st().SceneId == kSceneBattle; }, 400);
      play().Key(key, false);
      if (st().SceneId == kSceneBattle) Fight();
    }
    ASSERT_EQ(st().CurrentMap, map);
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0 &&
                                   st().PlayerInputEnabled == 1; },
                      300));
  }
  // A battle by keys, back to the field.
  void Fight(int weakenTo = 0) {
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
    if (weakenTo > 0) {
      // The demo's bosses are level-30 monsters of 60,000 HP and more: a
      // party fresh from New game does a point or two a blow and cannot
      // win in any time CI can give. Their HP is cut once the battle is set
      // up; the blows, the win and the settlement are the game's own.
      ASSERT_TRUE(Until([&] { return st().BattleSetupDone == 1; }, 200));
      for (auto& e : play().battle().Enemies)
        if (e[EnemyBattler::Absent] == 0) e[EnemyBattler::Hp] = weakenTo;
    }
    const testsupport::BattleOutcome o = testsupport::FightByKeys(play(), 20000);
    ASSERT_TRUE(o.left) << "still in battle after " << o.frames << " frames, " << o.turns << " turns";
    EXPECT_GE(o.turns, 1);
    std::printf("battle %d: %d frames, %d turns, fled %d defeat %d\n", battles_, o.frames, o.turns, st().FledFlag,
                st().DefeatFlag);
    ++battles_;
  }
  // Stands the player below object `obj` of this map and talks to it.
  void TalkFromBelow(int obj) {
    const FieldObject& o = world().FieldObjects[obj];
    PutPlayer(o[FieldObject::MapX] / 48, o[FieldObject::MapY] / 48 + 1, 0);
    TalkTo("Up", obj);
  }
  int battles_ = 0;
};

TEST_F(Playthrough, TheMainRoadFromNewGameToTheEndingAndBackToTheTitle) {
  NewGame();
  ASSERT_EQ(st().CurrentMap, 901);
  const std::int32_t startMoney = st().Money;

  // A townsperson.
  PutPlayer(12, 51, 0);
  TalkTo("Up", 3);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 18);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();

  // The inn: a night's rest for 15.
  PutPlayer(30, 32, 0);
  Walk("Up", 902);
  StayAtInn();
  EXPECT_EQ(st().Money, startMoney - 15);
  PutPlayer(27, 32, 10);
  Walk("Down", 901);

  // The item shop, through its door: one of its first goods (price 10) bought.
  PutPlayer(20, 49, 0);
  Walk("Up", 907);
  const int potions = Count(1);
  const std::int32_t money = st().Money;
  TalkFromBelow(32);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return ms().ShopState == kWindowActive; }, 60)) << "shop state " << ms().ShopState;
  Run("press Z; wait 12; press Z; wait 12; press Z; wait 12; press Right; wait 2; press Z; wait 12");
  EXPECT_EQ(Count(1), potions + 1);
  EXPECT_LT(st().Money, money);
  Run("press X; wait 12; press X; wait 12; press X");
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 60));
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  PutPlayer(11, 26, 10);
  Walk("Down", 901);

  // Out of the town, over the fields, into the caves.
  PutPlayer(44, 61, 10);
  Walk("Down", 900);
  PutPlayer(77, 2, 0);
  Walk("Up", 906);
  PutPlayer(21, 5, 0);
  Walk("Up", 910);

  // A chest.
  const int found = Count(23);
  PutPlayer(34, 39, 0);
  TalkTo("Up", 36);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(Count(23), found + 1);
  EXPECT_EQ(st().EventFlags[94], 1);

  // The pair who join.
  PutPlayer(8, 18, 0);
  Walk("Up", 911);
  PutPlayer(28, 21, 0);
  TalkTo("Up", 1);
  WaitPage();
  Run("press Z");
  AnswerYes();
  ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 94 && ms().TalkState == 4; }, 80));
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(st().EventFlags[22], 1);
  EXPECT_EQ(st().PartyOrder.Absent[43], 0);
  EXPECT_EQ(st().PartyOrder.Absent[44], 0);

  // Down a level, and up and down its passage until its monsters come out:
  // a fight by commands, the cave's music again afterwards.
  PutPlayer(55, 45, 10);
  Walk("Down", 912);
  {
    const std::int32_t music = play().sys().BgmTrack;
    EXPECT_NE(music, 0) << "the cave has its music";
    const int here = st().CurrentMap;
    const std::int32_t money = st().Money;
    for (int k = 0; k < 40 && st().SceneId != kSceneBattle; ++k) {
      PutPlayer(60, 50, 0);
      play().Key("Up", true);
      Until([&] { return st().SceneId == kSceneBattle; }, 40);
      play().Key("Up", false);
    }
    ASSERT_EQ(st().SceneId, kSceneBattle) << "no monsters met";
    EXPECT_EQ(st().RandomBattleFlag, 1);
    Fight();
    ASSERT_TRUE(Until([&] { return st().FieldMapState.FadeLevel == 0 && st().PlayerInputEnabled == 1; }, 300));
    EXPECT_EQ(st().CurrentMap, here);
    EXPECT_GT(st().Money, money) << "the win was paid";
    EXPECT_EQ(play().sys().BgmTrack, music);
    EXPECT_EQ(st().EventFlags[19], 0) << "a cave battle is not the boss's";
  }

  // Saved in a slot from the field menu, quit to the title from it, and
  // Continue taken from that slot: all by keys. The party comes back on
  // the same map and tile with its money, flags and items.
  {
    struct Here {
      std::int32_t map, x, y, money;
      std::vector<std::int32_t> flags;
      std::vector<std::pair<int, int>> items;
      bool operator==(const Here&) const = default;
    };
    auto here = [&] {
      Here h{st().CurrentMap, player()[FieldObject::MapX], player()[FieldObject::MapY], st().Money,
             std::vector<std::int32_t>(std::begin(st().EventFlags.Flags), std::end(st().EventFlags.Flags)), {}};
      const Inventory& inv = world().Data.Inventory;
      for (int e = 0; e < inv.Count; ++e) h.items.push_back({inv.Entries[e].ItemId, inv.Quantities[e]});
      return h;
    };
    constexpr int kSlot = 2;  // row 1, column 0
    const std::string file = play().folder() + "save0003.dat";
    std::filesystem::remove(file);
    ASSERT_TRUE(testsupport::SaveInSlotByKeys(play(), kSlot));
    const Here saved = here();
    EXPECT_EQ(saved.map, 912);
    EXPECT_FALSE(saved.items.empty());
    ASSERT_TRUE(testsupport::QuitToTitleByKeys(play()));
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(st().Money, 0) << "the title starts from a cleared world";
    ASSERT_TRUE(testsupport::ContinueFromSlotByKeys(play(), kSlot));
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0; }, 300));
    EXPECT_EQ(st().CurrentMap, 912);
    EXPECT_EQ(st().EventFlags[22], 1);
    EXPECT_EQ(here(), saved);
    EXPECT_TRUE(play().messages().boxes().empty()) << ::testing::PrintToString(play().messages().texts());
  }

  // The first boss: his question, the battle by commands, his item and flag.
  PutPlayer(18, 29, 0);
  Walk("Up", 913);
  const int prize = Count(147);
  PutPlayer(20, 11, 0);
  TalkTo("Up", 1);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 76);
  AnswerYes();
  Fight(3);
  ASSERT_TRUE(Until([&] { return world().Data.TalkTextState.MessageNumber == 77 && ms().TalkState == 4; }, 200))
      << "message " << world().Data.TalkTextState.MessageNumber << ", scene " << st().SceneId;
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(st().EventFlags[19], 1);
  EXPECT_EQ(Count(147), prize + 1);

  // The way back to the town.
  PutPlayer(60, 53, 10);
  Walk("Down", 912);
  PutPlayer(60, 53, 10);
  Walk("Down", 911);
  PutPlayer(8, 12, 0);
  Walk("Up", 910);
  PutPlayer(31, 65, 10);
  Walk("Down", 906);
  PutPlayer(22, 45, 10);
  Walk("Down", 900);
  PutPlayer(22, 2, 0);
  Walk("Up", 901);

  // The elder's ending talk, the picture scene, the title.
  TalkFromBelow(9);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 81);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return st().SceneId == kScenePicture; }, 200));
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneTitle; }, 3000));
  EXPECT_GE(battles_, 1);
  EXPECT_TRUE(play().messages().boxes().empty()) << ::testing::PrintToString(play().messages().texts());
}

TEST_F(Playthrough, TheBranchOverTheSnowToTheSecondBoss) {
  NewGame();
  PutPlayer(44, 61, 10);
  Walk("Down", 900);
  PutPlayer(2, 20, 5);
  Walk("Left", 917);
  PutPlayer(23, 13, 0);
  Walk("Up", 914);
  PutPlayer(60, 54, 10);
  Walk("Down", 915);
  PutPlayer(17, 23, 0);
  Walk("Up", 916);
  const int prize = Count(30);
  TalkFromBelow(1);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 98);
  AnswerYes();
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
  EXPECT_EQ(st().FormationIndex, 81);
  Fight();
  ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 200));
  // The guardian is too strong for a new party: the lost talk, and back
  // to the title.
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 100);
  EXPECT_EQ(st().DefeatFlag, 1);
  WaitPage();
  Run("press Z");
  ASSERT_TRUE(Until([&] { return st().SceneId == kSceneTitle; }, 600)) << "scene " << st().SceneId;
  EXPECT_EQ(st().EventFlags[20], 0);
  EXPECT_EQ(Count(30), prize);
  EXPECT_EQ(st().CurrentMap, 0);
  EXPECT_EQ(st().Money, 0);
  // And a new game from there starts afresh in the town.
  NewGame();
  EXPECT_EQ(st().CurrentMap, 901);
  EXPECT_EQ(st().PartyOrder.Absent[43], 1);
  EXPECT_TRUE(play().messages().boxes().empty()) << ::testing::PrintToString(play().messages().texts());
}

}  // namespace
