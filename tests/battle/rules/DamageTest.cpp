// Blows and the landing arithmetic: critical, hit and evasion; the variance;
// the halvings of each pairing of sides; elements against immune, resisted
// and weak sets; the ailment rates by tier, scope and formation kind.
#include <gtest/gtest.h>

#include "battle/rules/BattlerView.h"
#include "tests/battle/rules/RulesBench.h"

namespace {

using rulesbench::RulesBench;
using rulesbench::kAttack;
using rulesbench::kGuard;
using rulesbench::kMagic;

// Attack and relation sets share one bit layout: elements such as this one sit in the low bits and
// ailments start at bit 16, so a single mask can carry both.
constexpr std::int32_t kFire = 1 << 0;
constexpr std::int32_t kPoisonBit = 1 << 16;
constexpr std::int32_t kSleepBit = 1 << 18;
constexpr std::int32_t kDownBit = 1 << 23;

// The rows fit c + draw/32 - c/64 in integer division. For c = 200 and draw 199 that is 200 + 6 -
// 3 = 203; with draw 0 it is 200 + 0 - 3 = 197. Below 32 the draw adds nothing, and below 64
// nothing is lost.
TEST(DamageVariance, FollowsTheFormulaAtTheEdgesOfItsDraw) {
  struct Row { int c, draw, want; } rows[] = {
      {1, 0, 1},      // U(0..0)
      {60, 59, 61},   // 60 + 59/32
      {60, 0, 60},
      {64, 0, 63},    // loses 64/64
      {200, 199, 203},
      {200, 0, 197},
  };
  for (const Row& r : rows) {
    ScriptedDraws d({r.draw});
    BattleRng rng;
    EXPECT_EQ(battle_rules::Variance(rng, r.c), r.want) << "c=" << r.c << " draw=" << r.draw;
    ASSERT_EQ(d.Requests().size(), 1u);
    // The bounds are inclusive, so the upper one is c - 1. Checking the request as well as the
    // result catches a changed range that happens to give the same number.
    EXPECT_EQ(d.Requests()[0], std::make_pair(0, r.c - 1));
  }
  ScriptedDraws none({});
  BattleRng rng;
  EXPECT_EQ(battle_rules::Variance(rng, 0), 0);  // no draw below 1
  EXPECT_EQ(none.Used(), 0u);
}

class DamageBlowTest : public RulesBench {};

// Runs one decision frame per row and then the landing frame, so both the stored outcome and the
// Hp it leads to are checked.
TEST_F(DamageBlowTest, DecisionRollsCriticalHitAndEvasionAndTheBaseDamage) {
  struct Row {
    const char* what;
    int pow, def;
    // Draws are consumed in the order critical, hit, evasion, variance. A row lists only those its
    // path needs: a critical skips hit and evasion, and a miss, an evasion or a base damage
    // floored to 1 skips the variance.
    std::vector<std::int32_t> draws;
    // A miss and an evasion are told apart here: a miss clears success but leaves affected at 1,
    // while an evasion keeps success and clears affected. The critical popup ignores Def: 2 * 100
    // = 200, then 200 + 199/32 - 200/64 = 203.
    int success, critical, affected, popup;
  } rows[] = {
      {"hit, Pow 50 on Def 10, top of the variance", 50, 10, {99, 0, 99, 39}, 1, 0, 1, 41},
      {"hit, bottom of the variance", 50, 10, {99, 0, 99, 0}, 1, 0, 1, 40},
      {"hit below the defence still deals 1", 20, 30, {99, 0, 99}, 1, 0, 1, 1},
      {"critical below the rate: double Pow, no evasion roll", 100, 10, {4, 199}, 1, 1, 1, 203},
      {"critical roll at the rate is no critical", 50, 10, {5, 0, 99, 0}, 1, 0, 1, 40},
      {"critical with no Pow deals 1", 0, 10, {0}, 1, 1, 1, 1},
      {"miss still rolls evasion, leaves 0", 50, 10, {99, 95, 99}, 0, 0, 1, 0},
      {"evaded", 50, 10, {99, 0, 9}, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row needs a fresh battle, since Hp, flags and counters left by the row before would
    // change the result.
    SetUp();
    P(0)[PartyBattler::Pow] = r.pow;
    Enemy(0)[EnemyBattler::Def] = r.def;
    MemberDoes(0, kAttack, 0, 0, false, false);
    C()[BattleControl::PartyBlowCounter] = 3;  // this frame is a blow frame
    ScriptedDraws d(r.draws);
    Frame(4, 3);
    // An empty script proves that no expected roll was skipped, for instance that the miss row
    // really did roll evasion.
    EXPECT_EQ(d.Remaining(), 0u);
    EXPECT_EQ(P(0)[PartyBattler::Success], r.success);
    EXPECT_EQ(P(0)[PartyBattler::CriticalHit], r.critical);
    EXPECT_EQ(E(0)[EnemyBattler::Affected], r.affected);
    EXPECT_EQ(E(0)[EnemyBattler::PopUp], r.popup);
    // The blow frame restarts the counter, which is what spaces the blows four frames apart.
    EXPECT_EQ(C()[BattleControl::PartyBlowCounter], 0);
    Frame(5, 1);  // the landing frame
    // Hp moves only on the landing frame, and only when the blow both succeeded and affected its
    // target; the popup holds the amount taken.
    EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - (r.success && r.affected ? r.popup : 0));
    TearDown();
  }
}

// One blow falls in every four frames. A member's action lasts 4 + 4 + 8 + 8 = 24 frames and gives
// 6 shakes; an enemy's lasts 4 * 8 = 32 and gives 8. The script holds draws for a single decision,
// so the later blows must not decide again.
TEST_F(DamageBlowTest, AMembersAttackShakesSixTimesAndAnEnemysEightAndDecidesOnce) {
  P(0)[PartyBattler::Critical] = 0;
  Enemy(0);
  MemberDoes(0, kAttack, 0, 0, false, false);
  // With a critical rate of 0 even a draw of 0 is no critical, because the draw must be below the
  // rate.
  ScriptedDraws d({0, 0, 99, 0});  // no critical, hit, not evaded, variance 0
  int shakes = 0;
  for (int phase = 4; phase <= 7; ++phase)
    for (int tick = 0; tick < (phase <= 5 ? 4 : 8); ++tick) {
      Frame(phase, tick);
      // A shake is counted by the offset 6 it sets, so the offset must have changed again by the
      // next frame or one blow would count twice.
      if (E(0)[EnemyBattler::ShakeX] == 6) ++shakes;
    }
  EXPECT_EQ(shakes, 6);
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - 40);

  SetUp();
  E(0)[EnemyBattler::Critical] = 0;
  Member(2);
  EnemyDoes(0, EnemyBattler::ActAttack, 2, 0, false, false);
  Enemy(0);
  E(0)[EnemyBattler::Critical] = 0;
  ScriptedDraws d2({0, 0, 99, 0});
  shakes = 0;
  bool struck_before_end = false;
  for (int phase = 4; phase <= 7; ++phase)
    for (int tick = 0; tick < 8; ++tick) {
      Frame(phase, tick);
      if (P(2)[PartyBattler::ShakeX] == 6) ++shakes;
      // The pose is sampled one tick before the action ends, because by the end of the loop it has
      // already been cleared.
      if (phase == 7 && tick == 6) struck_before_end = P(2)[PartyBattler::Hit] == 1;
    }
  EXPECT_EQ(shakes, 8);
  EXPECT_TRUE(struck_before_end);
  EXPECT_EQ(P(2)[PartyBattler::Hit], 0);  // the struck pose ends at tick 7 of phase 7
  EXPECT_EQ(P(2)[PartyBattler::Hp], 100 - 30);  // Pow 40 - Def 10
}

// The dead enemy 0 must not be hit. The first of the five draws picks the replacement and the
// other four are the usual decision. The new index is written back to the actor, so the landing
// strikes enemy 3 too.
TEST_F(DamageBlowTest, ATargetOutOfActionIsReplacedAndStaysTheTarget) {
  Enemy(0)[EnemyBattler::Dead] = 1;  // fell to an earlier actor
  Enemy(3);
  P(0)[PartyBattler::Critical] = 0;
  MemberDoes(0, kAttack, 0, 0, false, false);
  // The re-pick draws among the one candidate, then the decision.
  ScriptedDraws d({0, 0, 0, 99, 0});
  BlowPhases(true);
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(P(0)[PartyBattler::EnemyTarget], 3);
  EXPECT_EQ(E(3)[EnemyBattler::Hp], 500 - 40);
}

// Stone puts a target out of action as Dead does. The actor was aimed at enemy 0 but struck enemy
// 1, so the pose has to be cleared on the replacement and not on the slot first chosen.
TEST_F(DamageBlowTest, AnEnemyStruckAfterARepickLeavesTheStruckPoseWhenTheActionEnds) {
  Enemy(0)[EnemyBattler::Ailments + Ailment::Stone] = 1;
  Enemy(1);
  P(0)[PartyBattler::Critical] = 0;
  MemberDoes(0, kAttack, 0, 0, false, false);
  ScriptedDraws d({0, 0, 0, 99, 0});
  bool struck = false;
  for (int phase = 4; phase <= 7; ++phase)
    for (int tick = 0; tick < (phase <= 5 ? 4 : 8); ++tick) {
      Frame(phase, tick);
      struck = struck || E(1)[EnemyBattler::Hit] == 1;
    }
  EXPECT_TRUE(struck);
  EXPECT_EQ(E(1)[EnemyBattler::Hit], 0);
}

// Landing of a blow's number V under each pairing of sides.
class DamageHalvingTest : public RulesBench {};

// The pairing decides which halvings count: who has a row, whether a critical passes the guard,
// and whether a neutral blow is halved merely for striking its own side.
enum class Pair { MemberOnEnemy, MemberOnMember, EnemyOnMember, EnemyOnEnemy };
enum class Rel { Neutral, Immune, Resisted, Weak };

// Row, guard and resistance each add one halving, weakness doubles, and the result never falls
// below 1. Weak with three halvings gives 40 * 2 / 8 = 10; resisted with back row and guard turns
// 7 / 8 = 0 into 1. Between enemies, neutral and resisted both count one halving and weak counts
// none, hence 20, 20 and 80.
TEST_F(DamageHalvingTest, EachPairingCountsItsOwnHalvingsAndTheElementRelation) {
  struct Row {
    const char* what;
    Pair pair;
    // attackerBack is used only when a member attacks and targetBack only when a member is the
    // target; enemies are given no row.
    bool attackerBack, targetBack, guarding, critical;
    Rel rel;
    // v is the number the decision would have stored and want is what landing must make of it,
    // both in the popup and in the Hp lost.
    int v, want;
  } rows[] = {
      {"plain", Pair::MemberOnEnemy, false, false, false, false, Rel::Neutral, 40, 40},
      {"back row", Pair::MemberOnEnemy, true, false, false, false, Rel::Neutral, 40, 20},
      {"back row on a guard", Pair::MemberOnEnemy, true, false, true, false, Rel::Neutral, 40, 10},
      {"critical ignores the guard", Pair::MemberOnEnemy, false, false, true, true, Rel::Neutral, 40, 40},
      {"immune still takes 1", Pair::MemberOnEnemy, false, false, false, false, Rel::Immune, 40, 1},
      {"resisted", Pair::MemberOnEnemy, false, false, false, false, Rel::Resisted, 40, 20},
      {"resisted, back row, guard: one division by 8", Pair::MemberOnEnemy, true, false, true, false,
       Rel::Resisted, 7, 1},
      {"resisted, back row", Pair::MemberOnEnemy, true, false, false, false, Rel::Resisted, 40, 10},
      {"weak", Pair::MemberOnEnemy, false, false, false, false, Rel::Weak, 40, 80},
      {"weak, back row", Pair::MemberOnEnemy, true, false, false, false, Rel::Weak, 40, 40},
      {"weak, back row, guard", Pair::MemberOnEnemy, true, false, true, false, Rel::Weak, 40, 20},
      {"member on member: both rows", Pair::MemberOnMember, true, true, false, false, Rel::Neutral, 40, 10},
      {"member on member: the guard halves a critical", Pair::MemberOnMember, false, false, true, true,
       Rel::Neutral, 40, 20},
      {"member on member: weak with three halvings", Pair::MemberOnMember, true, true, true, false, Rel::Weak,
       40, 10},
      {"enemy on member: target's back row", Pair::EnemyOnMember, false, true, false, false, Rel::Neutral, 40,
       20},
      {"enemy on member: critical ignores the guard", Pair::EnemyOnMember, false, false, true, true,
       Rel::Neutral, 40, 40},
      {"enemy on member: guard", Pair::EnemyOnMember, false, false, true, false, Rel::Neutral, 40, 20},
      {"enemy on member: resisted, back row, guard", Pair::EnemyOnMember, false, true, true, false,
       Rel::Resisted, 40, 5},
      {"enemy on enemy: neutral is halved", Pair::EnemyOnEnemy, false, false, false, false, Rel::Neutral, 40,
       20},
      {"enemy on enemy: resisted the same", Pair::EnemyOnEnemy, false, false, false, false, Rel::Resisted, 40,
       20},
      {"enemy on enemy: weak", Pair::EnemyOnEnemy, false, false, false, false, Rel::Weak, 40, 80},
      {"enemy on enemy: neutral on a guard", Pair::EnemyOnEnemy, false, false, true, false, Rel::Neutral, 40,
       10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp();
    Enemy(0);
    Enemy(1);
    BattleAttributes* attackerAttr;
    BattleAttributes* targetAttr;
    std::int32_t* hp;
    std::int32_t* popup;
    switch (r.pair) {
      case Pair::MemberOnEnemy:
        // The third argument is the target's index on the opposing side, the fourth its index on
        // the actor's own side; the first flag chooses between them and the second asks for all
        // targets.
        MemberDoes(0, kAttack, 1, 0, false, false);
        P(0)[PartyBattler::BackRow] = r.attackerBack;
        P(0)[PartyBattler::CriticalHit] = r.critical;
        // Success, CriticalHit and Affected are normally the decision's output. Writing them by
        // hand lets the landing run alone, with no rolls.
        P(0)[PartyBattler::Success] = 1;
        E(1)[EnemyBattler::ActGuard] = r.guarding;
        E(1)[EnemyBattler::Affected] = 1;
        attackerAttr = &bs->PartyAttributes[0];
        targetAttr = &bs->EnemyAttributes[1];
        hp = &E(1)[EnemyBattler::Hp];
        // A single target's number sits in slot 0 of the target's side, whichever slot is struck,
        // so the popup is read at 0 while Hp and Affected belong to enemy 1.
        popup = &E(0)[EnemyBattler::PopUp];
        break;
      case Pair::MemberOnMember:
        MemberDoes(1, kAttack, 0, 3, true, false);
        P(1)[PartyBattler::BackRow] = r.attackerBack;
        P(1)[PartyBattler::CriticalHit] = r.critical;
        P(1)[PartyBattler::Success] = 1;
        P(3)[PartyBattler::BackRow] = r.targetBack;
        // A member guards through the command kind chosen for it, whereas an enemy has a flag of
        // its own, so the two sides are set up differently.
        ms->State.PartyCommandKind[3] = r.guarding ? kGuard : kAttack;
        P(3)[PartyBattler::Affected] = 1;
        attackerAttr = &bs->PartyAttributes[1];
        targetAttr = &bs->PartyAttributes[3];
        hp = &P(3)[PartyBattler::Hp];
        popup = &P(0)[PartyBattler::PopUp];
        break;
      case Pair::EnemyOnMember:
        EnemyDoes(0, EnemyBattler::ActAttack, 3, 0, false, false);
        E(0)[EnemyBattler::CriticalHit] = r.critical;
        E(0)[EnemyBattler::Success] = 1;
        P(3)[PartyBattler::BackRow] = r.targetBack;
        ms->State.PartyCommandKind[3] = r.guarding ? kGuard : kAttack;
        P(3)[PartyBattler::Affected] = 1;
        attackerAttr = &bs->EnemyAttributes[0];
        targetAttr = &bs->PartyAttributes[3];
        hp = &P(3)[PartyBattler::Hp];
        popup = &P(0)[PartyBattler::PopUp];
        break;
      case Pair::EnemyOnEnemy:
      // Sharing the default label means every path through the switch assigns the four pointers
      // used below.
      default:
        EnemyDoes(0, EnemyBattler::ActAttack, 0, 1, true, false);
        E(0)[EnemyBattler::CriticalHit] = r.critical;
        E(0)[EnemyBattler::Success] = 1;
        E(1)[EnemyBattler::ActGuard] = r.guarding;
        E(1)[EnemyBattler::Affected] = 1;
        attackerAttr = &bs->EnemyAttributes[0];
        targetAttr = &bs->EnemyAttributes[1];
        hp = &E(1)[EnemyBattler::Hp];
        popup = &E(0)[EnemyBattler::PopUp];
        break;
    }
    (*attackerAttr)[BattleAttributes::AttackSet] = kFire;
    // Neutral puts the element in none of the three sets, leaving the target with no relation to
    // it.
    if (r.rel == Rel::Immune) (*targetAttr)[BattleAttributes::ImmuneSet] = kFire;
    if (r.rel == Rel::Resisted) (*targetAttr)[BattleAttributes::ResistedSet] = kFire;
    if (r.rel == Rel::Weak) (*targetAttr)[BattleAttributes::WeaknessSet] = kFire;
    *popup = r.v;
    // Members and enemies start with different Hp, so the loss is measured from the value read
    // here.
    const int before = *hp;
    At(5, 1);
    // Landing an attack that carries no ailment needs no random number, so the script is empty.
    ScriptedDraws none({});
    r21.ApplyActionEffects();
    EXPECT_EQ(*popup, r.want);
    EXPECT_EQ(*hp, before - r.want);
    TearDown();
  }
}

// Aiming at all targets counts as one halving, as do a guard and a resistance. All targets,
// guarding and resisted give 40 / 8 = 5; all targets and weak give 40 * 2 / 2 = 40. Immunity still
// leaves 1.
TEST_F(DamageHalvingTest, AttackMagicHalvesForAllTargetsAndForAGuard) {
  struct Row {
    bool all, guarding;
    Rel rel;
    int want;
  } rows[] = {
      {false, false, Rel::Neutral, 40}, {false, true, Rel::Neutral, 20}, {true, false, Rel::Neutral, 20},
      {true, true, Rel::Neutral, 10},   {true, false, Rel::Resisted, 10}, {true, true, Rel::Resisted, 5},
      {true, false, Rel::Weak, 40},     {true, true, Rel::Weak, 20},      {false, false, Rel::Weak, 80},
      {true, false, Rel::Immune, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "all=" << r.all << " guard=" << r.guarding << " rel=" << int(r.rel));
    SetUp();
    Enemy(0);
    Spell(11, 13, 1, 2);
    MemberDoes(2, kMagic, 0, 0, false, r.all);
    P(2)[PartyBattler::MagicId] = 11;
    P(2)[PartyBattler::Success] = 1;
    E(0)[EnemyBattler::Affected] = 1;
    E(0)[EnemyBattler::ActGuard] = r.guarding;
    E(0)[EnemyBattler::PopUp] = 40;
    bs->PartyAttributes[2][BattleAttributes::AttackSet] = kFire;
    if (r.rel == Rel::Immune) bs->EnemyAttributes[0][BattleAttributes::ImmuneSet] = kFire;
    if (r.rel == Rel::Resisted) bs->EnemyAttributes[0][BattleAttributes::ResistedSet] = kFire;
    if (r.rel == Rel::Weak) bs->EnemyAttributes[0][BattleAttributes::WeaknessSet] = kFire;
    At(0, 1);
    r21.ApplyActionEffects();
    EXPECT_EQ(E(0)[EnemyBattler::PopUp], r.want);
    EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - r.want);
    TearDown();
  }
}

// The ailments an attack spell carries, on enemy 0.
class DamageAilmentTest : public RulesBench {
 protected:
  // Sets up a spell already decided as successful, with 10 damage pending, so that the next call
  // to ApplyActionEffects only has to land it and roll the ailments in attack.
  void Prepare(bool all, std::int32_t attack, int kind) {
    Enemy(0);
    Spell(11, 13, 1);
    MemberDoes(0, kMagic, 0, 0, false, all);
    P(0)[PartyBattler::MagicId] = 11;
    P(0)[PartyBattler::Success] = 1;
    E(0)[EnemyBattler::Affected] = 1;
    E(0)[EnemyBattler::PopUp] = 10;
    bs->PartyAttributes[0][BattleAttributes::AttackSet] = attack;
    ms->State.FormationIndex = 7;
    // The kind is looked up through FormationIndex, so the flag must be written at the same index
    // 7 set above.
    ms->State.FormationTable.KindFlags[7] = kind;
    At(0, 1);
  }
};

// Each rate is pinned by a pair of draws, the last that lands and the first that fails. The
// single-target rates are 40 neutral, 20 resisted and 66 weak; aiming at all targets halves them
// to 20, 10 and 33.
TEST_F(DamageAilmentTest, RatesByTierScopeAndFormationKind) {
  struct Row {
    bool all;
    Rel rel;
    int kind;
    int ailment;
    int draw;
    bool lands;
  } rows[] = {
      {false, Rel::Neutral, 0, Ailment::Poison, 39, true},  {false, Rel::Neutral, 0, Ailment::Poison, 40, false},
      {false, Rel::Resisted, 0, Ailment::Poison, 19, true}, {false, Rel::Resisted, 0, Ailment::Poison, 20, false},
      {false, Rel::Weak, 0, Ailment::Poison, 65, true},     {false, Rel::Weak, 0, Ailment::Poison, 66, false},
      {true, Rel::Neutral, 0, Ailment::Poison, 19, true},   {true, Rel::Neutral, 0, Ailment::Poison, 20, false},
      {true, Rel::Resisted, 0, Ailment::Poison, 9, true},   {true, Rel::Resisted, 0, Ailment::Poison, 10, false},
      {true, Rel::Weak, 0, Ailment::Poison, 32, true},      {true, Rel::Weak, 0, Ailment::Poison, 33, false},
      // A formation of a special kind keeps every ailment but Sleep off.
      {false, Rel::Weak, 1, Ailment::Poison, 0, false},     {true, Rel::Weak, 2, Ailment::Poison, 0, false},
      {false, Rel::Neutral, 1, Ailment::Sleep, 39, true},   {false, Rel::Neutral, 1, Ailment::Sleep, 40, false},
      {true, Rel::Neutral, 1, Ailment::Sleep, 19, true},    {true, Rel::Weak, 2, Ailment::Sleep, 32, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "all=" << r.all << " rel=" << int(r.rel) << " kind=" << r.kind
                                    << " ailment=" << r.ailment << " draw=" << r.draw);
    SetUp();
    // An ailment's index is also its offset from bit 16 in the sets, so one number selects both
    // the mask and the Ailments slot checked below.
    const std::int32_t bit = 1 << (16 + r.ailment);
    Prepare(r.all, bit, r.kind);
    // The relation is set on the ailment's own bit, not on an element, because that is what
    // selects the ailment's rate.
    if (r.rel == Rel::Resisted) bs->EnemyAttributes[0][BattleAttributes::ResistedSet] = bit;
    if (r.rel == Rel::Weak) bs->EnemyAttributes[0][BattleAttributes::WeaknessSet] = bit;
    ScriptedDraws d({r.draw});
    BattleRng rng;
    r21.ApplyActionEffects();
    EXPECT_EQ(E(0)[EnemyBattler::Ailments + r.ailment], r.lands ? 1 : 0);
    // The draw is consumed even where a special formation keeps the ailment off: Poison fails
    // there on a draw of 0, yet the roll still takes place.
    EXPECT_EQ(d.Remaining(), 0u);
    TearDown();
  }
}

TEST_F(DamageAilmentTest, TheTierDecidesWhichAilmentsAreRolledAndTheElementsAreApart) {
  // Poison and Sleep on a target resisting Poison only: Poison rolls at 20,
  // Sleep is not rolled.
  Prepare(false, kPoisonBit | kSleepBit | kFire, 0);
  bs->EnemyAttributes[0][BattleAttributes::ResistedSet] = kPoisonBit;
  bs->EnemyAttributes[0][BattleAttributes::ImmuneSet] = kFire;  // the element makes it 1, not the ailments
  ScriptedDraws d({19});
  r21.ApplyActionEffects();
  EXPECT_EQ(d.Used(), 1u);
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Poison], 1);
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Sleep], 0);
  // Only 1 of the pending 10 damage lands because of the immune element, while Poison still takes
  // hold from the same spell.
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 499);

  // Immune to any ailment of the attack: nothing is rolled.
  SetUp();
  Prepare(false, kPoisonBit | kSleepBit, 0);
  // Immunity to Sleep alone stops Poison as well, even though the target is weak to Poison: the
  // immune tier is settled first, for the whole attack.
  bs->EnemyAttributes[0][BattleAttributes::ImmuneSet] = kSleepBit;
  bs->EnemyAttributes[0][BattleAttributes::WeaknessSet] = kPoisonBit;
  ScriptedDraws none({});
  r21.ApplyActionEffects();
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Poison], 0);

  // Neutral: both rolled, in ailment order; Silence tells the pop-ups.
  SetUp();
  Prepare(false, kPoisonBit | (1 << 21), 0);
  // The unequal draws show the order: 50 fails Poison at its rate of 40 and 0 lands Silence.
  // Rolled the other way round, the two results would swap.
  ScriptedDraws both({50, 0});
  r21.ApplyActionEffects();
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Poison], 0);
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Silence], 1);
  EXPECT_EQ(C()[BattleControl::SilenceLanded], 1);
}

TEST_F(DamageAilmentTest, DownEmptiesHpAndADownProofEnemyKeepsItsFlag) {
  Prepare(false, kDownBit, 0);
  // The proof blocks only the ailment flag. The roll still lands and empties Hp, although the 10
  // damage alone would have left 490.
  E(0)[EnemyBattler::DownProof] = 1;
  {
    // The braces end this script's lifetime before the next battle is set up and the next script
    // is made.
    ScriptedDraws d({0});
    r21.ApplyActionEffects();
  }
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 0);
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Down], 0);

  SetUp();
  Prepare(false, kDownBit, 0);
  {
    ScriptedDraws d({39});
    r21.ApplyActionEffects();
  }
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 0);
  EXPECT_EQ(E(0)[EnemyBattler::Ailments + Ailment::Down], 1);

  // An enemy's all-target spell downs a neutral member below 20.
  SetUp();
  Enemy(0);
  Spell(86, 13, 1, 20);
  EnemyDoes(0, EnemyBattler::ActMagic, 0, 0, false, true);
  E(0)[EnemyBattler::MagicId] = 86;
  E(0)[EnemyBattler::Success] = 1;
  bs->EnemyAttributes[0][BattleAttributes::AttackSet] = kDownBit;
  for (int i = 0; i < 5; ++i) {
    P(i)[PartyBattler::Affected] = 1;
    P(i)[PartyBattler::PopUp] = 5;
  }
  At(0, 1);
  {
    // One draw per member, in slot order, against the all-target rate of 20: 19 and 0 land, while
    // 20, 99 and 50 do not.
    ScriptedDraws d({19, 20, 0, 99, 50});
    r21.ApplyActionEffects();
  }
  const int downed[5] = {1, 0, 1, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(P(i)[PartyBattler::Ailments + Ailment::Down], downed[i]) << i;
    // A downed member loses all Hp in place of the spell's damage; the others lose 5 / 2 = 2 and
    // keep 98.
    EXPECT_EQ(P(i)[PartyBattler::Hp], downed[i] ? 0 : 100 - 2) << i;  // 5 halved once
  }
}

}  // namespace
