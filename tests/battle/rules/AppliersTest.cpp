// The effect appliers, called as resolution calls them: one case for each
// kind of effect, with the success and affected flags and the number left
// in the pop-up value.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/battle/rules/RulesBench.h"

namespace {

using rulesbench::RulesBench;
using rulesbench::kItem;
using rulesbench::kMagic;

// Each case sets a caster, a spell or item record and a target through the bench, calls one
// applier directly, then reads the battlers back. Random rolls come from a scripted list, so
// amounts are exact. A pop-up above zero is a loss and one below zero a gain; single-target
// numbers go to slot 0 of the target's side, all-target numbers to the target's own slot. Heals
// and attacks leave just that number for the landing step, while drains, cures and stat changes
// alter the battler at once. Calling SetUp again inside a case starts it from a fresh state.
class AppliersTest : public RulesBench {
 protected:
  // Member 1 casts spell 30 of the given type and power.
  void MemberCasts(int type, int power, int code = 0) {
    // Success is set by hand because the applier reads it but does not roll it; the roll belongs
    // to the cast frame, which these cases bypass. The last two arguments of MemberDoes choose the
    // other side and a single target.
    Spell(30, type, power, code);
    MemberDoes(1, kMagic, 0, 0, false, false);
    P(1)[PartyBattler::MagicId] = 30;
    P(1)[PartyBattler::Success] = 1;
  }
  // The enemy's spell sits in record 31, apart from the member's 30, so a case can tell whose
  // spell supplied the type and power.
  void EnemyCasts(int k, int type, int power) {
    Spell(31, type, power);
    EnemyDoes(k, EnemyBattler::ActMagic, 0, 0, false, false);
    E(k)[EnemyBattler::MagicId] = 31;
    E(k)[EnemyBattler::Success] = 1;
  }
};

// Power 3 x magic power 20 is 60, and the scripted 59 adds 59/32 = 1, so the gain is 61. It is
// stored as -61 in party slot 0 although member 3 is the target.
TEST_F(AppliersTest, HealGivesTheVarianceOfPowerTimesMagicPowerAsAGain) {
  MemberCasts(1, 3);
  P(1)[PartyBattler::MgcPow] = 20;
  ScriptedDraws d({59});
  EXPECT_EQ(r20.CastMagicPartyOnParty(3), 1);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], -61);  // the single-target register
  EXPECT_EQ(P(3)[PartyBattler::PopUp], 0);
  EXPECT_EQ(P(3)[PartyBattler::Affected], 1);

  // On an enemy: the number lands as a gain of HP.
  SetUp();
  MemberCasts(1, 2);
  P(1)[PartyBattler::MgcPow] = 20;
  Enemy(2, 300);
  // The landing step finds its battler through the caster's stored target, not through the
  // argument given to the applier, so both must name enemy 2.
  P(1)[PartyBattler::EnemyTarget] = 2;
  ScriptedDraws d2({0});
  EXPECT_EQ(r20.CastMagicPartyOnEnemy(2), 1);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], -40);
  // Phase 0, tick 1 is when a spell lands. Landing subtracts the number in the register: 300 -
  // (-40) = 340.
  At(0, 1);
  r21.ApplyActionEffects();
  EXPECT_EQ(E(2)[EnemyBattler::Hp], 340);
}

TEST_F(AppliersTest, CuresClearTheirAilments) {
  struct Row { int type; std::vector<int> cured; } rows[] = {
      {4, {Ailment::Poison}}, {5, {Ailment::Paralysis}}, {6, {Ailment::Sleep}}, {7, {Ailment::Confusion}},
      {9, {Ailment::Silence}},
      {10, {Ailment::Poison, Ailment::Paralysis, Ailment::Sleep, Ailment::Confusion, Ailment::Stone, Ailment::Silence}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    SetUp();
    MemberCasts(r.type, 1);
    // With all ailments set beforehand, the loop below catches a cure that clears too much as well
    // as one that clears too little.
    for (int a = 0; a < kAilmentCount; ++a) P(2)[PartyBattler::Ailments + a] = 1;
    EXPECT_EQ(r20.CastMagicPartyOnParty(2), 1);
    for (int a = 0; a < kAilmentCount; ++a) {
      bool cured = std::find(r.cured.begin(), r.cured.end(), a) != r.cured.end();
      EXPECT_EQ(P(2)[PartyBattler::Ailments + a], cured ? 0 : 1) << a;
    }
    EXPECT_EQ(P(2)[PartyBattler::Affected], 1);
  }
}

// The resistance roll comes first and passes when the draw is at or above the target's rate: at
// rate 10, a 10 passes and a 9 is resisted. The variance is drawn only after a pass and only when
// the damage before it is at least 1.
TEST_F(AppliersTest, AttackMagicRollsResistanceThenDealsAtLeastOne) {
  struct Row { int mgcDef, resist; std::vector<std::int32_t> draws; int affected, value; } rows[] = {
      {25, 10, {10}, 1, 1},     // 2 x 10 - 25 < 1: still 1; the roll passes at the rate
      {10, 10, {10, 9}, 1, 10},  // V(10) = 10 + 9/32
      {10, 10, {9}, 0, 0},      // resisted below the rate
  };
  for (const Row& r : rows) {
    SetUp();
    MemberCasts(13, 2, 4);
    Enemy(0);
    E(0)[EnemyBattler::MgcDef] = r.mgcDef;
    E(0)[EnemyBattler::MagicResistance] = r.resist;
    ScriptedDraws d(r.draws);
    // The applier answers 1 even when the target resists: the result says the type was handled,
    // not that it took effect.
    EXPECT_EQ(r20.CastMagicPartyOnEnemy(0), 1);
    // An empty script proves how many draws were made; one roll more or less would shift the draws
    // of whatever follows.
    EXPECT_EQ(d.Remaining(), 0u);
    EXPECT_EQ(E(0)[EnemyBattler::Affected], r.affected);
    EXPECT_EQ(E(0)[EnemyBattler::PopUp], r.value);
  }
  // A caster whose success roll failed deals nothing.
  SetUp();
  MemberCasts(13, 2);
  P(1)[PartyBattler::Success] = 0;
  Enemy(0);
  // 99 passes the resistance roll, so the zero below can come only from the caster's failed
  // success.
  ScriptedDraws d({99});
  r20.CastMagicPartyOnEnemy(0);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 0);
}

TEST_F(AppliersTest, RaisingCancelsALoweringFirstAndNeverStacks) {
  MemberCasts(15, 2);
  P(2)[PartyBattler::Def] = 5;
  P(2)[PartyBattler::DefBase] = 10;
  P(2)[PartyBattler::DownFlags + 1] = 1;
  // Undoing a lowering goes straight back to the base value, 5 to 10, and needs no draw.
  ScriptedDraws none({});
  r20.CastMagicPartyOnParty(2);
  EXPECT_EQ(P(2)[PartyBattler::Def], 10);
  EXPECT_EQ(P(2)[PartyBattler::DownFlags + 1], 0);
  EXPECT_EQ(P(2)[PartyBattler::UpFlags + 1], 0);
  {
    ScriptedDraws d({0});
    r20.CastMagicPartyOnParty(2);  // now raised: V(2 x 10)
  }
  EXPECT_EQ(P(2)[PartyBattler::Def], 20);
  EXPECT_EQ(P(2)[PartyBattler::UpFlags + 1], 1);
  EXPECT_EQ(P(2)[PartyBattler::Affected], 1);
  r20.CastMagicPartyOnParty(2);  // raised already: nothing
  EXPECT_EQ(P(2)[PartyBattler::Def], 20);
  // The flag was 1 after the cast before, so a cast without effect must clear it and not merely
  // leave it alone.
  EXPECT_EQ(P(2)[PartyBattler::Affected], 0);

  // Each raising type works on its own stat.
  const int types[5] = {14, 15, 16, 28, 29};
  // The order matters: index k picks the stat here and also its offset in the up and down flags,
  // so Def is 1 and Spd is 2.
  const int fields[5] = {PartyBattler::Pow, PartyBattler::Def, PartyBattler::Spd, PartyBattler::MgcPow,
                         PartyBattler::MgcDef};
  for (int k = 0; k < 5; ++k) {
    SetUp();
    MemberCasts(types[k], 2);
    P(3)[fields[k]] = 7;
    ScriptedDraws d({0});
    r20.CastMagicPartyOnParty(3);
    EXPECT_EQ(P(3)[fields[k]], 14) << types[k];
    EXPECT_EQ(P(3)[PartyBattler::UpFlags + k], 1) << types[k];
  }
}

TEST_F(AppliersTest, LoweringChangesTheStatWhateverTheRollAndTheSuccess) {
  // Resisted (magic resistance 100): affected stays 0 for the pop-ups, yet
  // the stat falls and its down flag is set.
  EnemyCasts(0, 17, 2);
  // At resistance 100 even a draw of 99 is below the rate, so the spell is resisted, yet the
  // variance is still drawn and Pow still goes from 50 to 25.
  Member(3)[PartyBattler::MagicResistance] = 100;
  {
    ScriptedDraws d({99, 0});  // the resistance roll, then the variance
    r20.CastMagicEnemyOnParty(3);
    EXPECT_EQ(d.Remaining(), 0u);
  }
  EXPECT_EQ(P(3)[PartyBattler::Affected], 0);
  EXPECT_EQ(P(3)[PartyBattler::Pow], 25);
  EXPECT_EQ(P(3)[PartyBattler::DownFlags + 0], 1);

  // The caster's failed spell changes nothing of it either, and the
  // applier leaves the caster's success as it was.
  SetUp();
  EnemyCasts(0, 17, 2);
  E(0)[EnemyBattler::Success] = 0;
  {
    ScriptedDraws d({50, 0});
    r20.CastMagicEnemyOnParty(3);
  }
  EXPECT_EQ(P(3)[PartyBattler::Pow], 25);
  EXPECT_EQ(P(3)[PartyBattler::Affected], 1);
  EXPECT_EQ(E(0)[EnemyBattler::Success], 0);

  // Through: Pow / power, with the enemy's own spell's power.
  SetUp();
  EnemyCasts(0, 17, 2);
  {
    ScriptedDraws d({50, 0});
    r20.CastMagicEnemyOnParty(3);
  }
  EXPECT_EQ(P(3)[PartyBattler::Pow], 25);
  EXPECT_EQ(P(3)[PartyBattler::DownFlags + 0], 1);
  EXPECT_EQ(P(3)[PartyBattler::Affected], 1);

  // A raised stat is brought back to its base first.
  SetUp();
  MemberCasts(18, 2);
  Enemy(0)[EnemyBattler::Def] = 30;
  E(0)[EnemyBattler::UpFlags + 1] = 1;
  {
    // Going back from 30 to the base of 10 takes the resistance roll alone; a variance is drawn
    // only when the stat is really divided.
    ScriptedDraws d({50});
    r20.CastMagicPartyOnEnemy(0);
  }
  EXPECT_EQ(E(0)[EnemyBattler::Def], 10);
  EXPECT_EQ(E(0)[EnemyBattler::UpFlags + 1], 0);

  // Pow 1 halved is 0: no effect.
  SetUp();
  // The division is on whole numbers, 1 / 2 = 0, and a result of zero leaves the stat as it was
  // instead of wiping it out.
  MemberCasts(17, 2);
  Enemy(0)[EnemyBattler::Pow] = 1;
  {
    ScriptedDraws d({50});
    r20.CastMagicPartyOnEnemy(0);
  }
  EXPECT_EQ(E(0)[EnemyBattler::Pow], 1);
  EXPECT_EQ(E(0)[EnemyBattler::Affected], 0);
}

// A power of 0 is treated as a divisor of 1, which avoids dividing by zero. The stat stays at 40
// but still counts as lowered.
TEST_F(AppliersTest, ALoweringOfPowerZeroLowersAsLittleAsPossible) {
  MemberCasts(19, 0);
  Enemy(0)[EnemyBattler::Spd] = 40;
  ScriptedDraws d({50, 0});
  EXPECT_EQ(r20.CastMagicPartyOnEnemy(0), 1);
  EXPECT_EQ(E(0)[EnemyBattler::Spd], 40);  // V(40 / 1)
  EXPECT_EQ(E(0)[EnemyBattler::DownFlags + 2], 1);
}

TEST_F(AppliersTest, ReleaseBarrierReflectAndGuard) {
  MemberCasts(20, 1);
  Enemy(1);
  E(1)[EnemyBattler::Barrier] = 1;
  E(1)[EnemyBattler::Reflect] = 1;
  E(1)[EnemyBattler::Pow] = 80;
  E(1)[EnemyBattler::UpFlags + 0] = 1;
  E(1)[EnemyBattler::Def] = 5;
  E(1)[EnemyBattler::DownFlags + 1] = 1;
  // Type 20 returns both changed stats to their bases, 80 to 40 and 5 to 10, whichever way they
  // had moved, and needs no draws.
  EXPECT_EQ(r20.CastMagicPartyOnEnemy(1), 1);
  EXPECT_EQ(E(1)[EnemyBattler::Pow], 40);
  EXPECT_EQ(E(1)[EnemyBattler::Def], 10);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(E(1)[EnemyBattler::UpFlags + k], 0);
    EXPECT_EQ(E(1)[EnemyBattler::DownFlags + k], 0);
  }
  EXPECT_EQ(E(1)[EnemyBattler::Barrier], 0);
  EXPECT_EQ(E(1)[EnemyBattler::Reflect], 0);

  SetUp();
  MemberCasts(21, 1);
  r20.CastMagicPartyOnParty(4);
  EXPECT_EQ(P(4)[PartyBattler::Barrier], 1);
  MemberCasts(22, 1);
  r20.CastMagicPartyOnParty(4);
  EXPECT_EQ(P(4)[PartyBattler::Reflect], 1);
  // Type 32 joins the barrier to a raising of Def. It is cast on member 2 because member 4 already
  // has a barrier from the cast above.
  MemberCasts(32, 2);
  {
    ScriptedDraws d({0});
    r20.CastMagicPartyOnParty(2);
  }
  EXPECT_EQ(P(2)[PartyBattler::Barrier], 1);
  EXPECT_EQ(P(2)[PartyBattler::Def], 20);
  EXPECT_EQ(P(2)[PartyBattler::UpFlags + 1], 1);
}

// An answer of 0 tells the caller that this applier has no effect for the type; the number
// register must then stay untouched.
TEST_F(AppliersTest, UnknownTypesAreLeftAlone) {
  for (int type : {0, 2, 3, 8, 11, 12, 26, 27, 33}) {
    SetUp();
    MemberCasts(type, 1);
    EXPECT_EQ(r20.CastMagicPartyOnParty(2), 0) << type;
    EXPECT_EQ(P(0)[PartyBattler::PopUp], 0);
  }
}

TEST_F(AppliersTest, DrainsMoveThePoolFromTargetToCaster) {
  // HP: 30 drawn, the target has only 12.
  MemberCasts(23, 1);
  P(1)[PartyBattler::MgcPow] = 40;
  Enemy(0, 12);
  {
    // The first draw is the resistance roll and the second sets the amount, one more than the
    // draw: 29 gives 30. That is cut to the 12 HP the target has, and the caster gains the 12
    // actually taken, not the 30.
    ScriptedDraws d({50, 29});
    r20.CastMagicPartyOnEnemy(0);
  }
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 0);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 112);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 12);
  EXPECT_EQ(P(1)[PartyBattler::PopUp], -12);
  EXPECT_EQ(C()[BattleControl::HpDrain], 1);

  // MP from one enemy to another; HP and EN untouched.
  SetUp();
  EnemyCasts(1, 25, 1);
  Enemy(1);
  Enemy(3);
  {
    // A draw of 4 moves 5 MP, from 40 and 40 to 45 for the caster and 35 for the target.
    ScriptedDraws d({50, 4});
    r20.CastMagicEnemyOnEnemy(3);
  }
  EXPECT_EQ(E(1)[EnemyBattler::Mp], 45);
  EXPECT_EQ(E(3)[EnemyBattler::Mp], 35);
  EXPECT_EQ(E(3)[EnemyBattler::Hp], 500);
  EXPECT_EQ(E(3)[EnemyBattler::En], 20);
  EXPECT_EQ(C()[BattleControl::MpDrain], 1);

  // EN.
  SetUp();
  MemberCasts(24, 1);
  Enemy(0);
  {
    ScriptedDraws d({50, 9});
    r20.CastMagicPartyOnEnemy(0);
  }
  EXPECT_EQ(E(0)[EnemyBattler::En], 10);
  EXPECT_EQ(P(1)[PartyBattler::En], 40);
  EXPECT_EQ(C()[BattleControl::EnDrain], 1);

  // On oneself nothing moves, but the flag is set.
  SetUp();
  MemberCasts(23, 1);
  {
    ScriptedDraws d({50, 5});
    r20.CastMagicPartyOnParty(1);
  }
  EXPECT_EQ(P(1)[PartyBattler::Hp], 100);
  EXPECT_EQ(C()[BattleControl::HpDrain], 1);
}

TEST_F(AppliersTest, AnHpDrainWithoutMagicPowerDrainsOne) {
  MemberCasts(23, 1);
  P(1)[PartyBattler::MgcPow] = 0;
  Enemy(0);
  ScriptedDraws d({50});  // the resistance roll only: no draw from an empty range
  r20.CastMagicPartyOnEnemy(0);
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(d.Faults(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 499);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 101);
}

TEST_F(AppliersTest, AnAllTargetDrainAddsUpInTheCastersNumber) {
  Spell(30, 23, 1);
  // The last argument marks the action as all-target, which MemberCasts cannot do, so the spell is
  // set up by hand here.
  MemberDoes(1, kMagic, 0, 0, false, true);
  P(1)[PartyBattler::MagicId] = 30;
  P(1)[PartyBattler::Success] = 1;
  P(1)[PartyBattler::MgcPow] = 20;
  Enemy(0);
  Enemy(1);
  Enemy(2);
  ScriptedDraws d({50, 4, 50, 6, 50, 1});
  // The caller loops over the targets. Each call writes its own target's number, 5, 7 and 2, and
  // adds to the caster's, which must not be reset between calls: -14.
  for (int e = 0; e < 3; ++e) r20.CastMagicPartyOnEnemyAll(e);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 5);
  EXPECT_EQ(E(1)[EnemyBattler::PopUp], 7);
  EXPECT_EQ(E(2)[EnemyBattler::PopUp], 2);
  EXPECT_EQ(P(1)[PartyBattler::PopUp], -14);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 114);
}

TEST_F(AppliersTest, SameSideDrainBySlotZeroLeavesTheGainInTheRegister) {
  // Member 0 drains member 2: party slot 0's pop-up value is both the
  // single-target register and the caster's own, and ends as the gain.
  Spell(30, 23, 1);
  MemberDoes(0, kMagic, 0, 2, true, false);
  P(0)[PartyBattler::MagicId] = 30;
  P(0)[PartyBattler::MgcPow] = 20;
  ScriptedDraws d({0, 50, 9});  // success, resistance, drain 10
  // The whole cast frame runs here, so the success roll is drawn too and Success is not preset. HP
  // still moves the right way for both members because a drain changes it directly, not through
  // the register.
  CastFrame();
  EXPECT_EQ(P(0)[PartyBattler::PopUp], -10);
  EXPECT_EQ(P(2)[PartyBattler::Hp], 90);
  EXPECT_EQ(P(0)[PartyBattler::Hp], 110);
}

class AppliersItemTest : public RulesBench {
 protected:
  // Unlike MemberCasts this leaves Success alone, since item use has no success roll: the applier
  // itself sets the flag to 1, as the cases check.
  void MemberUses(int type, int value) {
    Item(40, type, value);
    MemberDoes(1, kItem, 0, 0, false, false);
    P(1)[PartyBattler::ItemId] = 40;
  }
};

TEST_F(AppliersItemTest, HealsRestoreMpAndCure) {
  MemberUses(2, 80);
  EXPECT_EQ(r20.UseItemPartyOnParty(3), 1);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], -80);
  EXPECT_EQ(P(1)[PartyBattler::Success], 1);
  EXPECT_EQ(P(3)[PartyBattler::Affected], 1);
  // This runs without a new SetUp, so a heal of 0 must overwrite the -80 checked above.
  MemberUses(2, 0);
  r20.UseItemPartyOnParty(3);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], 0);

  // MP: raised past nothing here; the number is a gain.
  SetUp();
  Item(41, 4, 50);
  Enemy(1);
  Enemy(2)[EnemyBattler::Mp] = 20;
  // EnemyDoes takes the member target before the enemy target, the reverse of MemberDoes; here 2
  // is an enemy, on the user's own side.
  EnemyDoes(1, EnemyBattler::ActItem, 0, 2, true, false);
  E(1)[EnemyBattler::ItemId] = 41;
  EXPECT_EQ(r20.UseItemEnemyOnEnemy(2), 1);
  EXPECT_EQ(E(2)[EnemyBattler::Mp], 70);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], -50);

  // Item types are numbered apart from spell types: 6 cures Sleep and 7 Paralysis here, while for
  // spells 5 is Paralysis, 6 Sleep and 7 Confusion. The two tables cannot be shared.
  struct Row { int type; std::vector<int> cured; } rows[] = {
      {5, {Ailment::Poison}}, {6, {Ailment::Sleep}}, {7, {Ailment::Paralysis}}, {9, {Ailment::Confusion}},
      {10, {Ailment::Silence}},
      {11, {Ailment::Poison, Ailment::Paralysis, Ailment::Sleep, Ailment::Confusion, Ailment::Stone, Ailment::Silence}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    SetUp();
    Item(42, r.type, 0);
    Enemy(0);
    EnemyDoes(0, EnemyBattler::ActItem, 4, 0, false, false);
    E(0)[EnemyBattler::ItemId] = 42;
    for (int a = 0; a < kAilmentCount; ++a) P(4)[PartyBattler::Ailments + a] = 1;
    EXPECT_EQ(r20.UseItemEnemyOnParty(4), 1);
    for (int a = 0; a < kAilmentCount; ++a) {
      bool cured = std::find(r.cured.begin(), r.cured.end(), a) != r.cured.end();
      EXPECT_EQ(P(4)[PartyBattler::Ailments + a], cured ? 0 : 1) << a;
    }
    EXPECT_EQ(E(0)[EnemyBattler::Success], 1);
  }
}

}  // namespace
