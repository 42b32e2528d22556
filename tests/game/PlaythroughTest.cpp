// The whole game on the demo data, played by keys through the play-script
// harness with a seeded random source: the main road from New game to the
// ending and back to the title, and the branch to the second boss. The
// player walks every step by the arrow keys (a shortest way planned on each
// map's collision grid), every event is set off by keys, every purchase and
// every piece of armour is chosen by keys, and every battle met on the way
// is fought by commands entered in the battle command window.
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/Game.h"
#include "tests/field/EventPlayFixture.h"
#include "tests/support/BattleByKeys.h"
#include "tests/support/FieldMenuByKeys.h"
#include "tests/support/FieldWalk.h"
#include "world/BattleSceneEntity.h"
#include "battle/rules/BattleTypes.h"

namespace {

class Playthrough : public eventplay::EventPlay {
 protected:
  void SetUp() override {
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    seed_by_second_ = true;
    // The monsters use their whole action tables (spells, guard, flight);
    // the party heals and revives as a player does, and most seeds win the
    // first boss. CI plays this one; TAMSI_PLAY_SEED plays another, for
    // sweeps by hand.
    seed_ = 9;
    if (const char* e = std::getenv("TAMSI_PLAY_SEED"))
      seed_ = static_cast<std::uint32_t>(std::strtoul(e, nullptr, 10));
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
    ASSERT_EQ(st().CurrentMap, map) << "at (" << player()[FieldObject::MapX] << ", " << player()[FieldObject::MapY]
                                    << ") talk " << ms().TalkState << " menu " << ms().MainMenuState << " shop "
                                    << ms().ShopState << " input " << st().PlayerInputEnabled;
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0 &&
                                   st().PlayerInputEnabled == 1; },
                      300));
  }
  // A battle by keys, back to the field.
  void Fight() {
    ASSERT_TRUE(Until([&] { return st().SceneId == kSceneBattle; }, 200));
    random_ = st().RandomBattleFlag;
    const std::int32_t money = st().Money;
    const testsupport::BattleOutcome o = last_ = testsupport::FightLikeAPlayer(play(), 20000);
    ASSERT_TRUE(o.left) << "still in battle after " << o.frames << " frames, " << o.turns << " turns";
    EXPECT_GE(o.turns, 1);
    std::printf("battle %d: map %d formation %d, %d frames, %d turns, %d heals, felled %d, fled %d defeat %d, "
                "gold %+d, HP",
                battles_, st().CurrentMap, st().FormationIndex, o.frames, o.turns, o.heals, o.felled, st().FledFlag,
                st().DefeatFlag, st().Money - money);
    battle_gold_ += st().Money - money;
    for (int s = 0; s < st().PartyOrder.PartySize; ++s) {
      const CharacterRecord& c = world().Characters[st().PartyOrder.PartyIds[s]];
      std::printf(" %d/%d", c[CharacterRecord::Hp], c[CharacterRecord::MaxHp]);
    }
    std::printf("\n");
    ++battles_;
  }
  // Walks the player by keys to tile (x, y) of this map; battles met on
  // the way are fought.
  void WalkOn(int x, int y) {
    ASSERT_TRUE(testsupport::WalkByKeys(play(), x, y, [&] { Fight(); }));
  }
  // Steps onto the way out at tile (x, y) and waits until map `map` is up.
  void Leave(int x, int y, int map) {
    ASSERT_TRUE(testsupport::WalkByKeys(play(), x, y, [&] { Fight(); }, true));
    ASSERT_EQ(st().CurrentMap, map);
    ASSERT_TRUE(Until([&] { return st().MapSetupPending == 0 && st().FieldMapState.FadeLevel == 0 &&
                                   st().PlayerInputEnabled == 1; },
                      300));
  }
  // Stands the player below object `obj` of this map and talks to it.
  void TalkFromBelow(int obj) {
    const FieldObject& o = world().FieldObjects[obj];
    WalkOn(o[FieldObject::MapX] / 48, o[FieldObject::MapY] / 48 + 1);
    TalkTo("Up", obj);
  }
  // A chest below which the player stands: opened, its talk read.
  void OpenChest(int obj) {
    const FieldObject& o = world().FieldObjects[obj];
    WalkOn(o[FieldObject::MapX] / 48, o[FieldObject::MapY] / 48 + 1);
    chest_money_ = st().Money;
    TalkTo("Up", obj);
    WaitPage();
    Run("press Z");
    WaitTalkClosed();
  }
  // The keeper `obj` asked to sell: one of each goods row in `rows` bought
  // in turn (a row twice buys two), then the farewell.
  void Shop(int obj, std::initializer_list<int> rows, const char* shot = nullptr) {
    TalkFromBelow(obj);
    WaitPage();
    Run("press Z");
    ASSERT_TRUE(Until([&] { return ms().ShopState == kWindowActive; }, 60)) << "shop state " << ms().ShopState;
    Run("press Z; wait 12; press Z; wait 12");  // buy, one at a time
    for (int row : rows) {
      for (int i = 0; i < 20 && ms().TargetCursor != row; ++i) Run("press Down; wait 2");
      ASSERT_EQ(ms().TargetCursor, row);
      const std::int32_t money = st().Money;
      if (shot) Shot(shot);
      shot = nullptr;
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
    Leave(60, 54, 911);
    Leave(8, 11, 910);
    Leave(31, 66, 906);
    Leave(22, 46, 900);
    Leave(22, 1, 901);
  }
  int battles_ = 0;
  std::int32_t battle_gold_ = 0;  // paid by the battles so far
  testsupport::BattleOutcome last_;
  std::int32_t random_ = 0;
  std::int32_t chest_money_ = 0;  // before the last chest was opened  // the last battle was a random encounter
};

TEST_F(Playthrough, TheMainRoadFromNewGameToTheEndingAndBackToTheTitle) {
  NewGame();
  ASSERT_EQ(st().CurrentMap, 901);
  const std::int32_t startMoney = st().Money;

  // A townsperson.
  WalkOn(12, 51);
  TalkTo("Up", 3);
  EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 18);
  WaitPage();
  Run("press Z");
  WaitTalkClosed();

  // The inn: a night's rest for 15.
  WalkOn(30, 32);
  Walk("Up", 902);
  WalkOn(20, 9);
  StayAtInn();
  EXPECT_EQ(st().Money, startMoney - 15);
  Leave(27, 33, 901);

  // The item shop, through its door: one of its first goods (price 10) bought.
  WalkOn(20, 49);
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
  Leave(11, 27, 901);

  // Out of the town, over the fields, into the caves.
  Leave(44, 62, 900);
  Leave(77, 1, 906);
  Leave(21, 4, 910);

  // The cave's two chests: a sword, and gold.
  const int found = Count(23);
  OpenChest(36);
  EXPECT_EQ(Count(23), found + 1);
  EXPECT_EQ(st().EventFlags[94], 1);
  OpenChest(37);
  EXPECT_EQ(st().Money, chest_money_ + 3000);
  EXPECT_EQ(st().EventFlags[95], 1);

  // The pair who join.
  Leave(8, 17, 911);
  WalkOn(28, 21);
  JoinThePair();

  // Down a level, and up and down its passage until its monsters come out:
  // a fight by commands, the cave's music again afterwards.
  Leave(55, 46, 912);
  {
    const std::int32_t music = play().sys().BgmTrack;
    EXPECT_NE(music, 0) << "the cave has its music";
    const int here = st().CurrentMap;
    const std::int32_t money = st().Money;
    const int before = battles_;
    for (int k = 0; k < 40 && battles_ == before; ++k) WalkOn(60, k % 2 ? 50 : 44);
    ASSERT_GT(battles_, before) << "no monsters met";
    EXPECT_EQ(random_, 1);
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
  OpenChest(34);
  EXPECT_EQ(st().Money, chest_money_ + 20000);
  OpenChest(35);
  EXPECT_EQ(Count(87), 1);

  // Nothing in the caves' shops of the first days stands against the
  // shadow man: back to the town for the star-iron arms sold since the
  // pair joined, a night at the inn, and everyone armed by keys.
  BackToTown();
  WalkOn(62, 39);
  Walk("Up", 904);
  const std::int32_t money0 = st().Money;
  Shop(35, {0, 6, 9, 12});          // sword, bow, axe, shield
  Shop(36, {0, 0, 3, 4, 5, 5}, "shop-star-iron");  // two helmets, mail, breastplate, two robes
  EXPECT_EQ(money0 - st().Money, 22000);
  std::printf("arms: %d gold on hand, %d of it from %d battles; %d spent\n", money0, battle_gold_, battles_,
              money0 - st().Money);
  for (int item : {24, 44, 54, 64, 84, 85}) EXPECT_EQ(Count(item), 1) << item;
  for (int item : {74, 86}) EXPECT_EQ(Count(item), 2) << item;
  Leave(19, 27, 901);
  // What is left buys medicine for the boss's fire.
  WalkOn(20, 49);
  Walk("Up", 907);
  const int medicine = Count(3);
  Shop(32, {2, 2, 2, 2, 2});
  EXPECT_EQ(Count(3), medicine + 5);
  Leave(11, 27, 901);
  WalkOn(30, 32);
  Walk("Up", 902);
  WalkOn(20, 9);
  StayAtInn();
  Leave(27, 33, 901);
  // Who wears what: character, equipment slot, item.
  const int kArms[][3] = {{40, 0, 24}, {40, 2, 74}, {40, 3, 87}, {41, 3, 86}, {42, 0, 44}, {42, 3, 85},
                          {43, 0, 54}, {43, 1, 64}, {43, 2, 74}, {43, 3, 84}, {44, 3, 86}};
  for (const auto& a : kArms) Equip(a[0], a[1], a[2]);
  {
    const CharacterRecord& sora = world().Characters[40];
    EXPECT_EQ(sora[CharacterRecord::Attack],
              sora[CharacterRecord::PowerBase] + world().Data.ItemRecords[24][ItemRecord::Value]);
    EXPECT_GE(sora[CharacterRecord::Defence], 1900);
  }

  // Down again to the shadow man's hall, whose two chests give a dagger
  // and the dragon shield.
  Leave(44, 62, 900);
  Leave(77, 1, 906);
  Leave(21, 4, 910);
  Leave(8, 17, 911);
  Leave(55, 46, 912);
  Leave(18, 28, 913);
  OpenChest(33);
  OpenChest(34);
  EXPECT_EQ(Count(69), 1);
  Equip(40, 1, 69);

  // The first boss: his question, the battle by commands, his item and flag.
  const int prize = Count(147);
  WalkOn(20, 11);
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
  Leave(60, 54, 912);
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
  Leave(44, 62, 900);
  Leave(1, 20, 917);
  Leave(23, 12, 914);
  Leave(60, 55, 915);
  Leave(17, 22, 916);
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

// The first boss alone, over several seeds: the party as the main road
// brings it to his hall (the pair joined, everyone at level 7 in the arms
// the road buys and finds, five bottles of medicine), fought as a player
// fights. Most seeds must win, not only the one the road plays.
class ShadowManAlone : public eventplay::EventPlay {
 protected:
  void SetUp() override {}
  // A new game on this seed, the party made ready, the boss's battle
  // fought; true when the party won.
  bool Won(int seed) {
    play_.reset();
    ResetFieldMenuLatches();
    ResetQuitSaveLatches();
    seed_by_second_ = true;
    seed_ = static_cast<std::uint32_t>(seed);
    EventPlay::SetUp();
    if (::testing::Test::HasFatalFailure()) return false;
    NewGame();
    st().PartyOrder.Absent[43] = st().PartyOrder.Absent[44] = 0;
    st().EventFlags[22] = 1;
    // Character, then weapon, shield, helmet, armour (0 keeps what is worn).
    const int kArms[][5] = {{40, 24, 69, 74, 87}, {41, 0, 0, 0, 86}, {42, 44, 0, 0, 85},
                            {43, 54, 64, 74, 84}, {44, 0, 0, 0, 86}};
    for (const auto& a : kArms) {
      CharacterRecord& c = world().Characters[a[0]];
      c[CharacterRecord::Level] = 7;
      for (int k = 0; k < 4; ++k)
        if (a[k + 1] != 0) c[CharacterRecord::Equipment + k] = a[k + 1];
    }
    EXPECT_TRUE(play().game().RecalcParty());
    for (const auto& a : kArms) {
      CharacterRecord& c = world().Characters[a[0]];
      c[CharacterRecord::Hp] = c[CharacterRecord::MaxHp];
      c[CharacterRecord::Mp] = c[CharacterRecord::MaxMp];
      c[CharacterRecord::En] = c[CharacterRecord::MaxEn];
    }
    Inventory& bag = world().Data.Inventory;
    bag.Entries[bag.Count] = {bag.Count, 3};
    bag.Quantities[bag.Count++] = 5;
    GoTo(913, 20, 11, 0);
    TalkTo("Up", 1);
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, 76);
    AnswerYes();
    if (!Until([&] { return st().SceneId == kSceneBattle; }, 200)) return false;
    EXPECT_EQ(st().FormationIndex, 80);
    const testsupport::BattleOutcome o = testsupport::FightLikeAPlayer(play(), 20000);
    EXPECT_TRUE(o.left) << "still in battle after " << o.frames << " frames";
    std::printf("seed %d: %d turns, %d heals, defeat %d\n", seed, o.turns, o.heals, st().DefeatFlag);
    const bool won = o.left && st().DefeatFlag == 0;
    // His last words (or the lost talk) read, so the next game starts clean.
    EXPECT_TRUE(Until([&] { return ms().TalkState == 4; }, 200));
    EXPECT_EQ(world().Data.TalkTextState.MessageNumber, won ? 77 : 82);
    WaitPage();
    Run("press Z");
    EXPECT_TRUE(Until([&] { return ms().TalkState == 0 || st().SceneId == kSceneTitle; }, 600));
    return won;
  }
};

TEST_F(ShadowManAlone, FallsToThePartyTheRoadArmsInMostSeeds) {
  constexpr int kSeeds = 12;
  int won = 0;
  for (int seed = 1; seed <= kSeeds; ++seed) won += Won(seed) ? 1 : 0;
  EXPECT_GE(won, kSeeds - 1);
}

}  // namespace
