// The whole game on the demo data, played by keys through the play-script
// harness with a seeded random source: the main road from New game to the
// ending and back to the title, and the branch to the second boss. Between
// landmarks the player is put down near the next one (long walks are slow
// under the sanitizers); every event is set off by keys, every purchase and
// every piece of armour is chosen by keys, and every battle is fought by
// commands entered in the battle command window.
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
    seed_by_second_ = true;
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
  void Fight() {
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
    const testsupport::BattleOutcome o = last_ = testsupport::FightByKeys(play(), 20000);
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
  // A chest below which the player stands: opened, its talk read.
  void OpenChest(int obj) {
    TalkFromBelow(obj);
    WaitPage();
    Run("press Z");
    WaitTalkClosed();
  }
  // The keeper `obj` asked to sell: one of each goods row in `rows` bought
  // in turn (a row twice buys two), then the farewell.
  void Shop(int obj, std::initializer_list<int> rows) {
    TalkFromBelow(obj);
    WaitPage();
    Run("press Z");
    ASSERT_TRUE(Until([&] { return ms().ShopState == kWindowActive; }, 60)) << "shop state " << ms().ShopState;
    Run("press Z; wait 12; press Z; wait 12");  // buy, one at a time
    for (int row : rows) {
      for (int i = 0; i < 20 && ms().TargetCursor != row; ++i) Run("press Down; wait 2");
      ASSERT_EQ(ms().TargetCursor, row);
      const std::int32_t money = st().Money;
      Run("press Z; wait 12; press Right; wait 2; press Z; wait 12");
      EXPECT_LT(st().Money, money) << "row " << row << " was not bought";
    }
    Run("press X; wait 12; press X; wait 12; press X");
    ASSERT_TRUE(Until([&] { return ms().TalkState == 4; }, 60));
    WaitPage();
    Run("press Z");
    WaitTalkClosed();
  }
  // The party slot of character `c`.
  int Slot(int c) {
    for (int s = 0; s < kPartySlots; ++s)
      if (st().PartyOrder.PartyIds[s] == c) return s;
    return -1;
  }
  void Equip(int c, int slot, int item) {
    ASSERT_TRUE(testsupport::EquipByKeys(play(), Slot(c), slot, item));
  }
  // From the lower cave (912) up and out, over the fields, into the town.
  void BackToTown() {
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
  }
  int battles_ = 0;
  testsupport::BattleOutcome last_;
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

  // The cave's two chests: a sword, and gold.
  const int found = Count(23);
  std::int32_t money0 = st().Money;
  PutPlayer(34, 39, 0);
  TalkTo("Up", 36);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();
  EXPECT_EQ(Count(23), found + 1);
  EXPECT_EQ(st().EventFlags[94], 1);
  OpenChest(37);
  EXPECT_EQ(st().Money, money0 + 3000);
  EXPECT_EQ(st().EventFlags[95], 1);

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
    // Monsters that run away pay nothing; one felled pays.
    if (last_.felled > 0) EXPECT_GT(st().Money, money) << "the win was paid";
    else EXPECT_EQ(st().Money, money) << "the monsters ran away";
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

  // The lower cave's treasure: gold and the dragon mail.
  money0 = st().Money;
  OpenChest(34);
  EXPECT_EQ(st().Money, money0 + 20000);
  OpenChest(35);
  EXPECT_EQ(Count(87), 1);

  // Nothing in the caves' shops of the first days stands against the
  // shadow man: back to the town for the star-iron arms sold since the
  // pair joined, a night at the inn, and everyone armed by keys.
  BackToTown();
  PutPlayer(62, 39, 0);
  Walk("Up", 904);
  money0 = st().Money;
  Shop(35, {0, 6, 9, 12});          // sword, bow, axe, shield
  Shop(36, {0, 0, 3, 4, 5, 5});     // two helmets, mail, breastplate, two robes
  EXPECT_EQ(money0 - st().Money, 22000);
  for (int item : {24, 44, 54, 64, 84, 85}) EXPECT_EQ(Count(item), 1) << item;
  for (int item : {74, 86}) EXPECT_EQ(Count(item), 2) << item;
  PutPlayer(19, 26, 10);
  Walk("Down", 901);
  PutPlayer(30, 32, 0);
  Walk("Up", 902);
  StayAtInn();
  PutPlayer(27, 32, 10);
  Walk("Down", 901);
  Equip(40, 0, 24);
  Equip(40, 2, 74);
  Equip(40, 3, 87);
  Equip(41, 3, 86);
  Equip(42, 0, 44);
  Equip(42, 3, 85);
  Equip(43, 0, 54);
  Equip(43, 1, 64);
  Equip(43, 2, 74);
  Equip(43, 3, 84);
  Equip(44, 3, 86);
  {
    const CharacterRecord& sora = world().Characters[40];
    EXPECT_EQ(sora[CharacterRecord::Attack], sora[CharacterRecord::PowerBase] + 3400);
    EXPECT_GE(sora[CharacterRecord::Defence], 1900);
  }

  // Down again to the shadow man's hall, whose two chests give a dagger
  // and the dragon shield.
  PutPlayer(44, 61, 10);
  Walk("Down", 900);
  PutPlayer(77, 2, 0);
  Walk("Up", 906);
  PutPlayer(21, 5, 0);
  Walk("Up", 910);
  PutPlayer(8, 18, 0);
  Walk("Up", 911);
  PutPlayer(55, 45, 10);
  Walk("Down", 912);
  PutPlayer(18, 29, 0);
  Walk("Up", 913);
  OpenChest(33);
  OpenChest(34);
  EXPECT_EQ(Count(69), 1);
  Equip(40, 1, 69);

  // The first boss: his question, the battle by commands, his item and flag.
  const int prize = Count(147);
  PutPlayer(20, 11, 0);
  TalkTo("Up", 1);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 76);
  AnswerYes();
  Fight();
  EXPECT_EQ(st().DefeatFlag, 0) << "the shadow man won";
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
  BackToTown();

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
