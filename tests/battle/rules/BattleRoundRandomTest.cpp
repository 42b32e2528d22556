// Rounds of mixed commands on the demo data through the battle frame, with
// the demo monsters choosing their own actions: blows, spells and items of
// every kind, reflecting and guarded battlers, weapons that carry ailments,
// confused, sleeping and stoned battlers. However the round goes, HP only
// changes on a landing frame, each battler at most once per action, by the
// number its pop-up shows for the rest of the action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "tests/battle/BattleBench.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

struct Shown {
  int battler;
  bool all;
  int value;
};

class BattleRoundRandomTest : public ::testing::TestWithParam<int> {};

TEST_P(BattleRoundRandomTest, HpChangesOnlyAtLandingByWhatThePopUpShows) {
  const int formation = GetParam();
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(::testing::Message() << "formation " << formation << " seed " << seed);
    auto bench = std::make_unique<BattleBench>();
    ASSERT_TRUE(bench->ok()) << bench->why();
    bench->SetParty({40, 41, 42, 43, 44});
    bench->Begin(formation);
    std::mt19937 gen(seed);
    BattleRng::SetHookForTests([&](std::int32_t lo, std::int32_t hi) {
      return hi < lo ? lo : std::uniform_int_distribution<std::int32_t>(lo, hi)(gen);
    });
    auto U = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    bench->Frame();  // the set-up frame
    BattleSceneEntity& b = bench->battle();
    MapSceneEntity& w = bench->world();
    BattleControl& c = b.Control;
    // Nobody falls, so the round runs to its end whatever the rules decide.
    for (int s = 0; s < 5; ++s) b.Party[s][PartyBattler::Hp] = b.Party[s][PartyBattler::MaxHp] = 9000 + s;
    for (int e = 0; e < 6; ++e)
      if (b.Enemies[e][EnemyBattler::Absent] == 0) {
        b.Enemies[e][EnemyBattler::Hp] = b.Enemies[e][EnemyBattler::MaxHp] = 20000 + e;
        b.Enemies[e][EnemyBattler::Mp] = b.Enemies[e][EnemyBattler::MaxMp] = 999;
        b.Enemies[e][EnemyBattler::Attributes] = 14 + U(0, 5);  // blows carry Poison .. Silence
        if (U(0, 7) == 0) b.Enemies[e][EnemyBattler::Reflect] = 1;
        if (U(0, 9) == 0) b.Enemies[e][EnemyBattler::Barrier] = 1;
        if (U(0, 9) == 0) b.Enemies[e][EnemyBattler::Ailments + U(0, 5)] = 1;
      }
    Inventory& inv = w.Data.Inventory;
    inv.Entries[0] = {0, 1};  // herbs
    inv.Quantities[0] = 50;
    inv.Entries[1] = {1, 4};  // magic water
    inv.Quantities[1] = 50;
    if (inv.Count < 2) inv.Count = 2;
    for (int s = 0; s < 5; ++s) {
      w.Data.ItemRecords[b.Party[s][PartyBattler::Weapon]][ItemRecord::AttackCode] = 14 + U(0, 5);
      BattleBench::Order o;
      const int k = U(0, 9);
      if (k < 4) {
        o.command = BattleCommand::Attack;
      } else if (k < 7) {
        o.command = BattleCommand::Magic;
        o.magic_id = U(1, 120);
        if (o.magic_id == 86) o.magic_id = 85;  // a Down spell would fell a target
      } else if (k == 7) {
        o.command = BattleCommand::Item;
        o.item_id = U(0, 1) ? 1 : 4;
      } else {
        o.command = U(0, 1) ? BattleCommand::Guard : BattleCommand::Row;
      }
      o.enemy_target = U(0, 5);
      o.member_target = U(0, 4);
      o.own_side = U(0, 3) == 0;
      o.all_targets = U(0, 2) == 0;
      bench->Command(s, o);
      b.Party[s][PartyBattler::InventoryEntry] = o.item_id == 1 ? 0 : 1;
      if (U(0, 9) == 0) b.Party[s][PartyBattler::Reflect] = 1;
      if (U(0, 14) == 0) b.Party[s][PartyBattler::Ailments + U(0, 5)] = 1;
    }
    bench->EnterCommands();

    std::vector<Shown> shown;  // the numbers landed in the current action
    int action = -1, changes = 0;
    for (int n = 0; n < 4000 && !bench->RoundOver(); ++n) {
      int before[11];
      for (int i = 0; i < 11; ++i) before[i] = i < 5 ? b.Party[i][PartyBattler::Hp] : b.Enemies[i - 5][EnemyBattler::Hp];
      bench->Frame();
      // The end of the round (poison, knock-outs) is the settlement's, not a
      // landing.
      if (bench->RoundOver()) break;
      const int phase = c[BattleControl::ActionPhase], tick = c[BattleControl::PhaseTick];
      const int actor = c[BattleControl::CurrentActor];
      const int slot = actor < 5 ? 0 : c[BattleControl::EnemyActionSlot];
      const int key = 8 * c[BattleControl::TurnPosition] + slot;
      if (key != action) {
        action = key;
        shown.clear();
      }
      auto popup = [&](int i, bool all) {
        if (!all) i = i < 5 ? 0 : 5;
        return i < 5 ? b.Party[i][PartyBattler::PopUp] : b.Enemies[i - 5][EnemyBattler::PopUp];
      };
      // The numbers stay what was landed (the pop-ups may turn gains into
      // positive numbers for showing).
      if (phase >= 6 && phase <= 11) {
        for (const Shown& s : shown)
          EXPECT_EQ(std::abs(popup(s.battler, s.all)), std::abs(s.value)) << "battler " << s.battler << " frame " << n;
      }
      const bool all = actor < 5 ? b.Party[actor][PartyBattler::AllTargets] == 1
                                 : b.Enemies[actor - 5][EnemyBattler::AllTargets + slot] == 1;
      auto hp_now = [&](int i) { return i < 5 ? b.Party[i][PartyBattler::Hp] : b.Enemies[i - 5][EnemyBattler::Hp]; };
      int drained = 0;  // what the targets lost this frame
      for (int i = 0; i < 11; ++i)
        if (i != actor) drained += before[i] - hp_now(i);
      const bool drain = c[BattleControl::HpDrain] == 1;
      for (int i = 0; i < 11; ++i) {
        const int now = hp_now(i);
        const int most = i < 5 ? b.Party[i][PartyBattler::MaxHp] : b.Enemies[i - 5][EnemyBattler::MaxHp];
        if (now == before[i]) continue;
        ++changes;
        const int lost = before[i] - now;
        EXPECT_EQ(tick, 1) << "battler " << i << " frame " << n;
        EXPECT_TRUE(phase == 0 || phase == 5) << "battler " << i << " frame " << n;
        for (const Shown& s : shown) EXPECT_NE(s.battler, i) << "landed twice in one action, frame " << n;
        if (now == most && lost < 0) continue;  // a heal past the maximum is cut back
        // A drain's caster shows its gain in its own pop-up.
        if (i == actor && lost == popup(i, true)) continue;
        // ... and gains what it drained, which an all-target drain by slot 0
        // no longer holds there.
        if (i == actor && drain && lost == -drained) continue;
        // The caster of an all-target spell that the other side reflected
        // loses the earliest target's number, kept in slot 0 of its side.
        if (i == actor && all && lost == popup(i, false)) continue;
        // A drain by the register's own battler holds the gain there until
        // the pop-ups' sign rule turns it.
        const int value = drain && !all && lost > 0 ? std::abs(popup(i, all)) : popup(i, all);
        EXPECT_EQ(lost, value) << "battler " << i << " frame " << n << " actor " << actor;
        shown.push_back({i, all, lost});
      }
    }
    BattleRng::SetHookForTests(nullptr);
    EXPECT_TRUE(bench->RoundOver());
    EXPECT_GT(changes, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Formations, BattleRoundRandomTest, ::testing::Values(9, 3, 80, 81));

}  // namespace
