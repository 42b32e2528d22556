// Whole battles on the demo data through the battle frame, commanded by
// keys: a victory paid and left for the field, and a defeat that ends at
// the title. Blows do no damage yet, so the tests beat the enemies or the
// party by setting their state once the commands are in.
#include <gtest/gtest.h>

#include "battle/rules/BattleTypes.h"
#include "engine/Game.h"
#include "engine/System.h"
#include "menus/Menu.h"
#include "tests/battle/BattleBench.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

constexpr int kZ = 1;

class CommandBenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMenuIcDXBtl::ResetInputLatches();
    bench = std::make_unique<BattleBench>();
    ASSERT_TRUE(bench->ok()) << bench->why();
    bench->SetParty({40, 41, 42, 43, 44});
    bench->world().State.PartyOrder.Absent[43] = 1;
    bench->world().State.PartyOrder.Absent[44] = 1;
  }
  void TearDown() override { bench.reset(); }

  WorldState& state() { return bench->world().State; }
  MenuStateBlock& menu() { return bench->world().MenuStateBlock; }
  void Frame(int buttons) {
    bench->game().system->Input.ButtonBits = buttons;
    bench->Frame();
  }
  // Every member attacks: Z on the command and on the target, released in
  // between. The frames it took.
  int AttackWithEveryone() {
    for (int n = 1; n <= 600; ++n) {
      const std::int32_t c = menu().MainMenuState;
      Frame(c == 5 || c == 4 ? kZ : 0);
      if (state().CommandsEntered == 1) return n;
    }
    return -1;
  }
  // Z pressed afresh every other frame until the result box has finished.
  int TurnResultPages() {
    for (int n = 1; n <= 2000; ++n) {
      Frame(n % 2 ? kZ : 0);
      if (menu().TargetWindowState == 8) return n;
    }
    return -1;
  }
  std::unique_ptr<BattleBench> bench;
};

TEST_F(CommandBenchTest, AVictoryByKeysPaysTheStandingMembersAndReturnsToTheField) {
  SeededDraws draws(99);
  bench->Begin(9);
  bench->Frame();
  const std::int32_t money = state().Money;
  const std::int32_t exp40 = bench->world().Characters[40][CharacterRecord::Experience];
  const std::int32_t exp43 = bench->world().Characters[43][CharacterRecord::Experience];
  std::int64_t worth = 0, gold = 0;
  for (int e = 0; e < 6; ++e) {
    const int id = state().FormationTable.EnemyIds[9][e];
    if (id <= 0) continue;
    worth += bench->world().Monsters[id - 1][MonsterRecord::ExperienceGiven];
    gold += bench->world().Monsters[id - 1][MonsterRecord::GoldGiven];
  }
  ASSERT_GT(worth, 0);

  ASSERT_GT(AttackWithEveryone(), 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(state().PartyCommandKind[s], BattleCommand::Attack) << s;
  EXPECT_EQ(state().PartyCommandKind[3], BattleCommand::NoAction);  // absent
  for (auto& e : bench->battle().Enemies)
    if (e[EnemyBattler::Absent] == 0) {
      e[EnemyBattler::Hp] = 0;
      e[EnemyBattler::Dead] = 1;
    }
  ASSERT_GT(bench->RunUntil([&] { return bench->battle().Control[BattleControl::BattleOverCounter] > 0; }, 3000), 0);
  EXPECT_EQ(menu().TargetWindowState, 1);
  EXPECT_EQ(state().Money, money + gold);
  EXPECT_EQ(bench->world().Characters[40][CharacterRecord::Experience], exp40 + worth);
  EXPECT_EQ(bench->world().Characters[43][CharacterRecord::Experience], exp43);  // not with the party

  ASSERT_GT(TurnResultPages(), 0);
  ASSERT_GT(bench->RunUntil([&] { return state().SceneId == kSceneField; }, 200), 0);
  EXPECT_EQ(state().BattleSetupDone, 0);
  EXPECT_EQ(state().FledFlag, 0);
  EXPECT_EQ(state().EventBattleLatch, 1);
  EXPECT_EQ(state().Money, money + gold);
}

TEST_F(CommandBenchTest, ADefeatShowsItsPageAndEndsAtTheTitle) {
  SeededDraws draws(5);
  bench->Begin(9);
  bench->Frame();
  ASSERT_GT(AttackWithEveryone(), 0);
  for (int s = 0; s < 5; ++s) {
    auto& m = bench->battle().Party[s];
    m[PartyBattler::Hp] = 0;
    m[PartyBattler::DownFlag] = 1;
  }
  ASSERT_GT(bench->RunUntil([&] { return bench->battle().Control[BattleControl::BattleOverCounter] > 0; }, 3000), 0);
  bench->Frame();  // the windows show the defeat page
  EXPECT_EQ(bench->battle().Control[BattleControl::PartyDefeated], 1);
  ASSERT_GT(TurnResultPages(), 0);
  ASSERT_GT(bench->RunUntil([&] { return state().SceneId == kSceneTitle; }, 200), 0);
  EXPECT_EQ(state().Money, 0);
  EXPECT_EQ(state().CurrentMap, 0);
  EXPECT_EQ(bench->world().State.FieldMapState.LayerBuffer, nullptr);
}

}  // namespace
