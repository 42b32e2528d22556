// Whole rounds on the demo data through the battle frame: the turn goes
// round in speed order, escapes succeed or fail by their roll, and a party
// asleep with nothing to wake it wakes and fights on.
#include <gtest/gtest.h>

#include <vector>

#include "battle/rules/BattleTypes.h"
#include "tests/battle/BattleBench.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// One turn as the battle frame runs it: who acted and for how many frames.
struct Turn {
  int actor;
  int frames;
};

class TurnEngineBenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.reset();  // one bench at a time
    bench = std::make_unique<BattleBench>();
    ASSERT_TRUE(bench->ok()) << bench->why();
    bench->SetParty({40, 41, 42, 43, 44});
  }
  void TearDown() override { bench.reset(); }

  BattleControl& control() { return bench->battle().Control; }
  PartyBattler& party(int s) { return bench->battle().Party[s]; }
  EnemyBattler& enemy(int s) { return bench->battle().Enemies[s]; }

  // Runs the round to its end; the turns in the order they were taken.
  std::vector<Turn> RunRound(int max_frames = 3000) {
    std::vector<Turn> turns;
    int position = -1;
    for (int n = 0; n < max_frames && !bench->RoundOver(); ++n) {
      const int before = control()[BattleControl::TurnPosition];
      bench->Frame();
      if (before != position || turns.empty()) {
        turns.push_back({control()[BattleControl::CurrentActor], 0});
        position = before;
      }
      ++turns.back().frames;
    }
    return turns;
  }

  std::unique_ptr<BattleBench> bench;
};

TEST_F(TurnEngineBenchTest, RoundOfAttacksHandsTheTurnRoundInSpeedOrder) {
  SeededDraws draws(1234);
  bench->Begin(9);  // four monsters of the demo
  bench->Frame();   // the set-up frame: no commands yet
  ASSERT_EQ(bench->world().State.BattleSetupDone, 1);
  // Blows land: nobody may fall within the round, or a fallen battler's turn
  // would take no frames.
  for (int e = 0; e < 6; ++e) {
    if (enemy(e)[EnemyBattler::Hp] > 0) enemy(e)[EnemyBattler::Hp] = enemy(e)[EnemyBattler::MaxHp] = 30000;
    // The enemies attack too: their own tables would also have them cast,
    // guard or flee.
    std::int32_t* table = &control()[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * e];
    table[0] = EnemyActionKind::Attack;
    table[3] = 100;
  }
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Hp] = party(s)[PartyBattler::MaxHp] = 9999;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Attack, s % 4});
  bench->EnterCommands();
  const std::vector<Turn> turns = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(turns.size(), 11u);

  std::vector<int> order;
  for (int i = 0; i < 11; ++i) {
    order.push_back(control()[BattleControl::TurnOrder + 2 * i]);
    if (i > 0) {
      EXPECT_GE(control()[BattleControl::TurnOrder + 2 * i - 1], control()[BattleControl::TurnOrder + 2 * i + 1])
          << "keys fall along the order";
    }
    const int b = order.back();
    const int spd = b < 5 ? party(b)[PartyBattler::Spd] : enemy(b - 5)[EnemyBattler::Spd];
    const int key = control()[BattleControl::TurnOrder + 2 * i + 1];
    EXPECT_GE(key, spd - spd / 64) << b;
    EXPECT_LE(key, spd + spd / 32 - spd / 64) << b;
  }
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const int b = turns[i].actor;
    EXPECT_EQ(b, order[i]) << "turn " << i;
    const bool filled = b < 5 || bench->world().State.FormationTable.EnemyIds[9][b - 5] != 0;
    EXPECT_EQ(turns[i].frames, b < 5 ? 88 : filled ? 96 : 1) << "battler " << b;
  }
  for (int s = 0; s < 5; ++s) EXPECT_EQ(bench->world().State.BattleStance[s], 0) << s;
  // Nobody was poisoned: the end of the round took one frame and the turn
  // order starts over.
  EXPECT_EQ(control()[BattleControl::TurnPosition], 0);
  EXPECT_EQ(bench->world().State.CommandsEntered, 0);
}

TEST_F(TurnEngineBenchTest, EscapeSucceedsOrFailsByItsRoll) {
  // Seeds in turn until the roll has gone both ways.
  bool seen[2] = {false, false};
  for (std::uint32_t seed = 1; seed <= 40 && !(seen[0] && seen[1]); ++seed) {
    SetUp();
    SeededDraws draws(seed);
    bench->Begin(0);
    bench->Frame();
    bench->Command(0, {BattleCommand::Escape});
    for (int s = 1; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
    bench->EnterCommands();
    const std::vector<Turn> turns = RunRound();
    ASSERT_TRUE(bench->RoundOver());
    int frames = -1;
    for (const Turn& t : turns)
      if (t.actor == 0) frames = t.frames;
    const bool succeeds = party(0)[PartyBattler::Escaped] == 1;
    seen[succeeds] = true;
    EXPECT_EQ(frames, succeeds ? 96 : 1) << seed;
    if (succeeds) {
      EXPECT_EQ(party(0)[PartyBattler::Flip], 1) << seed;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

// A sleeping party that nothing can ever wake: everybody asleep, or the
// enemies' tables hold only Guard and NoAction. At the round's end the
// sleepers wake and the fight goes on; nobody is counted as escaped, so a
// boss fight (formation 80) is not handed over as won.
TEST_F(TurnEngineBenchTest, SleepersNothingCanWakeAreWokenAndTheFightGoesOn) {
  struct Case {
    const char* what;
    int formation;
    bool enemies_asleep;
  };
  for (const Case& c : {Case{"everybody asleep", 9, true}, Case{"everybody asleep, boss", 80, true},
                        Case{"enemies only guard", 9, false}}) {
    SetUp();
    SeededDraws draws(7);
    bench->Begin(c.formation);
    bench->Frame();
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::Ailments + Ailment::Sleep] = 1;
      bench->Command(s, {s == 0 ? BattleCommand::Escape : BattleCommand::Guard});
    }
    for (int s = 0; s < 6; ++s) {
      if (c.enemies_asleep) enemy(s)[EnemyBattler::Ailments + Ailment::Sleep] = 1;
      std::int32_t* table = &control()[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * s];
      if (!c.enemies_asleep) {
        for (int k = 0; k < 7; ++k) table[4 * k + 3] = 0;
        table[28] = EnemyActionKind::Guard;
      }
    }
    bench->EnterCommands();
    ASSERT_GE(bench->RunUntil([&] { return bench->RoundOver(); }, 2000), 0) << c.what;
    ASSERT_GE(bench->RunUntil([&] { return bench->world().State.CommandsEntered == 0; }, 200), 0) << c.what;
    for (int s = 0; s < 5; ++s) {
      EXPECT_EQ(party(s)[PartyBattler::Escaped], 0) << c.what << " " << s;
      EXPECT_EQ(party(s)[PartyBattler::Ailments + Ailment::Sleep], 0) << c.what << " " << s;
    }
    EXPECT_EQ(bench->world().State.PartyCommandKind[1], BattleCommand::Guard) << c.what << ": it kept its guard";
    EXPECT_EQ(control()[BattleControl::BattleOverCounter], 0) << c.what;
    // The woken party acts in the next round.
    for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
    bench->EnterCommands();
    bench->Frame();
    EXPECT_EQ(control()[BattleControl::RoundStarted], 1) << c.what;
  }
}

// Against enemies that do strike, a sleeping party is left asleep: their
// blows wake it.
TEST_F(TurnEngineBenchTest, SleepingPartyFacingBlowsIsNotWoken) {
  SeededDraws draws(3);
  bench->Begin(9);
  bench->Frame();
  for (int s = 0; s < 5; ++s) {
    party(s)[PartyBattler::Ailments + Ailment::Sleep] = 1;
    bench->Command(s, {BattleCommand::Guard});
  }
  for (int s = 0; s < 6; ++s) {
    std::int32_t* table = &control()[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * s];
    for (int k = 0; k < 7; ++k) table[4 * k + 3] = 0;
    table[3] = 10;  // a blow now and then
    table[0] = EnemyActionKind::Attack;
    table[28] = EnemyActionKind::Guard;
    enemy(s)[EnemyBattler::Accuracy] = 0;  // blows that never land wake nobody
  }
  bench->EnterCommands();
  ASSERT_GE(bench->RunUntil([&] { return bench->RoundOver(); }, 3000), 0);
  int asleep = 0;
  for (int s = 0; s < 5; ++s) asleep += party(s)[PartyBattler::Ailments + Ailment::Sleep];
  EXPECT_EQ(asleep, 5);
}

}  // namespace
