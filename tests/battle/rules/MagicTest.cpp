// Spells and items through resolution and landing in one frame, as the
// battle runs them: costs, barrier and reflect, stock, revivals and restores,
// and the final HP and flags of single- and all-target actions.
#include <gtest/gtest.h>

#include "tests/battle/rules/RulesBench.h"

namespace {

using rulesbench::RulesBench;
using rulesbench::kGuard;
using rulesbench::kItem;
using rulesbench::kMagic;

// Each test loads a record with Spell, places the battlers, chooses the action, then scripts the
// random draws in the order the battle takes them and runs one CastFrame. A script that is one
// draw short or in another order gives different numbers. The bench's members start with 100 HP,
// 50 MP and 10 magic power, its enemies with 500 HP. The expected values below are worked out from
// these figures.
class MagicTest : public RulesBench {
 protected:
  // Member c casts spell id on its enemy target e (or member target).
  void MemberCasts(int c, int id, int enemyTarget, int memberTarget, bool own, bool all) {
    MemberDoes(c, kMagic, enemyTarget, memberTarget, own, all);
    P(c)[PartyBattler::MagicId] = id;
  }
};

TEST_F(MagicTest, AMemberPaysExactlyWhatItHasAndWithLessCastsNothing) {
  // The arguments after the id are type, power, element, MP cost and EN cost, so this spell asks
  // for 12 MP and 4 EN.
  Spell(11, 13, 1, 2, 12, 4);
  Enemy(0);
  MemberCasts(1, 11, 0, 0, false, false);
  P(1)[PartyBattler::Mp] = 12;
  P(1)[PartyBattler::En] = 4;
  {
    // Success, then the resistance roll. With 1 x 10 - 10 = 0 the damage is the fixed minimum of
    // 1, so no variance draw is scripted.
    ScriptedDraws d({0, 50});
    CastFrame();
  }
  EXPECT_EQ(P(1)[PartyBattler::Mp], 0);
  EXPECT_EQ(P(1)[PartyBattler::En], 0);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - 1);  // 10 - MgcDef 10: the least damage
  EXPECT_EQ(C()[BattleControl::MgcNoPow], 0);

  // SetUp puts the bench back to its starting state in the middle of the test, so the spell, the
  // enemies and the action have to be entered again.
  SetUp();
  Spell(11, 13, 1, 2, 12, 4);
  Enemy(0);
  Enemy(4);
  MemberCasts(1, 11, 0, 0, false, false);
  // One MP short while EN is exactly enough: one pool falling short is enough to stop the cast,
  // and then nothing is deducted.
  P(1)[PartyBattler::Mp] = 11;
  P(1)[PartyBattler::En] = 4;
  {
    ScriptedDraws d({1});  // the target is drawn again among the enemies in action
    CastFrame();
  }
  EXPECT_EQ(C()[BattleControl::MgcNoPow], 1);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 11);
  // The draw is an index into the enemies in action, not a slot number: with slots 0 and 4 filled,
  // draw 1 gives slot 4.
  EXPECT_EQ(P(1)[PartyBattler::EnemyTarget], 4);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500);
}

TEST_F(MagicTest, ABarrierStopsSpellsBelow88ForFreeAndLetsReleaseThrough) {
  // The two spells differ in nothing but their id, so the different outcomes below come from the
  // id alone, on either side of the limit of 88.
  Spell(87, 13, 3, 2, 5);
  Spell(88, 13, 3, 2, 5);
  Enemy(0)[EnemyBattler::Barrier] = 1;
  MemberCasts(1, 87, 0, 0, false, false);
  {
    ScriptedDraws d({0});
    CastFrame();
  }
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500);
  // A spell stopped by the barrier costs nothing, although its success draw has already been
  // taken.
  EXPECT_EQ(P(1)[PartyBattler::Mp], 50);

  // There is no SetUp before this cast, so it meets the state the first one left: MP is still 50,
  // and 50 - 5 gives the 45 expected below.
  MemberCasts(1, 88, 0, 0, false, false);
  {
    ScriptedDraws d({0, 50, 0});
    CastFrame();
  }
  // 3 x 10 - 10 = 20, with a variance draw of 0 taking nothing off.
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - 20);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 45);
  EXPECT_EQ(C()[BattleControl::EffectStyle], 1);

  SetUp();
  // Id 36 is below 88, so it is the release type 20 that gets this spell past the barrier. It also
  // removes the barrier and brings Pow back from 90 to its starting 40.
  Spell(36, 20, 1, 0, 12);
  Enemy(0)[EnemyBattler::Barrier] = 1;
  E(0)[EnemyBattler::Pow] = 90;
  MemberCasts(1, 36, 0, 0, false, false);
  {
    ScriptedDraws d({0});
    CastFrame();
  }
  EXPECT_EQ(E(0)[EnemyBattler::Barrier], 0);
  EXPECT_EQ(E(0)[EnemyBattler::Pow], 40);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 38);
}

TEST_F(MagicTest, AnAllTargetReleaseResetsBothSides) {
  Spell(36, 20, 1, 0, 12);
  Enemy(0)[EnemyBattler::UpFlags + 0] = 1;
  E(0)[EnemyBattler::Pow] = 90;
  // Member 3 stands on the caster's side and is not aimed at, yet its raised Def, its flag and its
  // Reflect must go as well: with all targets, the release covers both parties.
  P(3)[PartyBattler::Def] = 99;
  P(3)[PartyBattler::UpFlags + 1] = 1;
  P(3)[PartyBattler::Reflect] = 1;
  MemberCasts(1, 36, 0, 0, false, true);
  // One success draw serves the whole release; neither side's battlers take a resistance or
  // variance draw.
  ScriptedDraws d({0});
  CastFrame();
  EXPECT_EQ(E(0)[EnemyBattler::Pow], 40);
  EXPECT_EQ(E(0)[EnemyBattler::UpFlags + 0], 0);
  EXPECT_EQ(P(3)[PartyBattler::Def], 10);
  EXPECT_EQ(P(3)[PartyBattler::UpFlags + 1], 0);
  EXPECT_EQ(P(3)[PartyBattler::Reflect], 0);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 38);
}

TEST_F(MagicTest, AnAttackSpellOnAReflectingEnemyLandsOnNeitherSide) {
  Spell(24, 13, 2, 4, 7);
  Enemy(0)[EnemyBattler::Reflect] = 1;
  MemberCasts(1, 24, 0, 0, false, false);
  // Success; the applier on the enemy: its resistance roll and V(2 x 10 -
  // 10). Then the action turns on the caster, whose affected flag stays 0.
  ScriptedDraws d({0, 50, 0});
  CastFrame();
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 100);
  EXPECT_EQ(P(1)[PartyBattler::Affected], 0);
  EXPECT_EQ(P(1)[PartyBattler::OwnSide], 1);
  EXPECT_EQ(P(1)[PartyBattler::MemberTarget], 1);
  EXPECT_EQ(C()[BattleControl::ReflectMarks], 1);
  EXPECT_EQ(C()[BattleControl::ReflectTarget], 0);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 43) << "still paid for";
  EXPECT_EQ(P(1)[PartyBattler::Hit], 0);
}

TEST_F(MagicTest, AnEnemysSpellReflectedByAMemberLandsOnNeitherSide) {
  Spell(83, 13, 4, 3);
  Enemy(2);
  P(3)[PartyBattler::Reflect] = 1;
  EnemyDoes(2, EnemyBattler::ActMagic, 3, 0, false, false);
  E(2)[EnemyBattler::MagicId] = 83;
  ScriptedDraws d({0, 50, 0});
  CastFrame();
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 100);
  EXPECT_EQ(E(2)[EnemyBattler::Hp], 500);
  EXPECT_EQ(E(2)[EnemyBattler::OwnSide], 1);
  EXPECT_EQ(E(2)[EnemyBattler::EnemyTarget], 2);
}

// On its own side a reflected spell makes the caster roll its own
// resistance: a member when its target was in action, an enemy when its
// target had to be re-picked. The number the applier gave the target then
// lands on the caster.
TEST_F(MagicTest, AReflectedSpellOnTheCastersOwnSideRollsTheCastersResistance) {
  struct Case {
    const char* what;
    bool enemy_caster;
    bool target_out;  // the chosen target is in Stone: re-picked
    std::vector<std::int32_t> draws;
    int caster_hp;  // after the landing
  } cases[] = {
      // Success; the re-pick, if any; the applier on the reflecting target
      // (resistance, variance); the caster's own roll against its
      // resistance of 10.
      {"a member, its target in action, the roll passes", false, false, {0, 50, 0, 10}, 100 - 10},
      {"a member, its target in action, the roll fails", false, false, {0, 50, 0, 9}, 100},
      {"a member, its target re-picked: no roll", false, true, {0, 1, 50, 0}, 100},
      {"an enemy, its target in action: no roll", true, false, {0, 50, 0}, 500},
      {"an enemy, its target re-picked, the roll passes", true, true, {0, 0, 50, 0, 10}, 500 - 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Spell(24, 13, 2, 4, 7);
    if (!c.enemy_caster) {
      // Members 1 and 3 in action, 3 reflecting: V(2 x 10 - 10) = 10.
      P(3)[PartyBattler::Reflect] = 1;
      for (int i : {0, 2, 4}) P(i)[PartyBattler::Ailments + Ailment::Stone] = 1;
      MemberCasts(1, 24, 0, c.target_out ? 0 : 3, true, false);
    } else {
      // Enemies 1 and 2 in action, 1 reflecting: V(2 x 8 - 10) = 6.
      Enemy(1)[EnemyBattler::Reflect] = 1;
      Enemy(2);
      if (c.target_out) Enemy(0)[EnemyBattler::Ailments + Ailment::Stone] = 1;
      EnemyDoes(2, EnemyBattler::ActMagic, 0, c.target_out ? 0 : 1, true, false);
      E(2)[EnemyBattler::MagicId] = 24;
    }
    ScriptedDraws d(c.draws);
    CastFrame();
    EXPECT_EQ(d.Remaining(), 0u);
    const int hp = c.enemy_caster ? E(2)[EnemyBattler::Hp] : P(1)[PartyBattler::Hp];
    EXPECT_EQ(hp, c.caster_hp);
    TearDown();
  }
}

TEST_F(MagicTest, ASpellOnAllEnemiesHalvesForEveryTargetAndAgainForAGuard) {
  Spell(12, 13, 3, 2, 6);
  Enemy(0);
  Enemy(1)[EnemyBattler::ActGuard] = 1;
  Enemy(3)[EnemyBattler::Ailments + Ailment::Stone] = 1;  // out of action: skipped
  Enemy(4);
  MemberCasts(2, 12, 0, 0, false, true);
  // Success; per enemy in action the resistance roll and the variance of
  // 3 x 10 - 10.
  ScriptedDraws d({0, 50, 0, 50, 0, 3});
  CastFrame();
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 490);
  // 20 is halved to 10 because the spell has all targets, then to 5 because enemy 1 guards.
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 495);
  EXPECT_EQ(E(3)[EnemyBattler::Hp], 500);
  // The last draw, 3, is enemy 4's resistance roll. A low roll means resisted, and a resisted
  // target takes no variance draw, which is why the script ends there.
  EXPECT_EQ(E(4)[EnemyBattler::Hp], 500);  // resisted
  EXPECT_EQ(E(0)[EnemyBattler::Affected], 1);
  EXPECT_EQ(E(4)[EnemyBattler::Affected], 0);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 10);
  EXPECT_EQ(E(1)[EnemyBattler::PopUp], 5);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], 10);  // the earliest affected target's number
  EXPECT_EQ(P(2)[PartyBattler::Mp], 44);
}

TEST_F(MagicTest, AHealOnThePartyRaisesEveryLivingMember) {
  Spell(4, 1, 2, 8, 10);
  P(0)[PartyBattler::DownFlag] = 1;
  P(0)[PartyBattler::Hp] = 0;
  MemberCasts(2, 4, 0, 0, true, true);
  ScriptedDraws d({0, 0, 0, 0, 19});
  CastFrame();
  EXPECT_EQ(P(0)[PartyBattler::Hp], 0);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], -20);  // member 1's number, the earliest living one
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(P(i)[PartyBattler::Hp], 120) << i;
  EXPECT_EQ(P(4)[PartyBattler::Hp], 120);  // V(20) with the top draw is still 20
  EXPECT_EQ(P(1)[PartyBattler::Affected], 1);
  EXPECT_EQ(P(2)[PartyBattler::Mp], 40);
}

TEST_F(MagicTest, AnAllTargetSpellOnTheOwnSideGivesAMissedSlotZeroTheNumberButNoDamage) {
  // A member's attack on its own party: member 0 resists, member 1 does not.
  Spell(12, 13, 3, 2, 6);
  MemberCasts(2, 12, 0, 0, true, true);
  for (int i = 0; i < 5; ++i) P(i)[PartyBattler::MagicResistance] = i == 0 ? 100 : 0;
  ScriptedDraws d({0, 99, 50, 0, 50, 0, 50, 0, 50, 0});
  CastFrame();
  EXPECT_EQ(P(0)[PartyBattler::Affected], 0);
  EXPECT_EQ(P(0)[PartyBattler::PopUp], 10);  // member 1's number, the earliest affected
  EXPECT_EQ(P(0)[PartyBattler::Hp], 100);
  EXPECT_EQ(P(1)[PartyBattler::PopUp], 10);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 90);
}

TEST_F(MagicTest, AnEnemysHealOnItsSideGivesADeadSlotZeroTheEarliestNumber) {
  Spell(4, 1, 2, 8, 10);
  Enemy(0, 0)[EnemyBattler::Dead] = 1;
  Enemy(1);
  Enemy(2);
  EnemyDoes(1, EnemyBattler::ActMagic, 0, 0, true, true);
  E(1)[EnemyBattler::MagicId] = 4;
  ScriptedDraws d({0, 0, 0});  // success; V(2 x 8) for enemies 1 and 2
  CastFrame();
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 0);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], -16);
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 516);
  EXPECT_EQ(E(2)[EnemyBattler::Hp], 516);
  EXPECT_EQ(E(1)[EnemyBattler::Mp], 30);
}

// Member 0 is the caster and slot 0 of its side: it gains the whole total,
// and its pop-up value takes the earliest target's number like any slot 0.
TEST_F(MagicTest, AnAllTargetDrainByMemberZeroGainsItsTotalOnce) {
  Spell(39, 23, 1, 10, 8);
  Enemy(0);
  Enemy(1);
  MemberCasts(0, 39, 0, 0, false, true);
  P(0)[PartyBattler::MgcPow] = 20;
  ScriptedDraws d({0, 50, 4, 50, 6});
  CastFrame();
  EXPECT_EQ(P(0)[PartyBattler::PopUp], 5);  // enemy 0's number
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 5);
  EXPECT_EQ(E(1)[EnemyBattler::PopUp], 7);
  EXPECT_EQ(P(0)[PartyBattler::Hp], 112);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 495);  // drained once, not landed again
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 493);
}

TEST_F(MagicTest, AnHpDrainTakesItsAmountOnce) {
  Spell(39, 23, 1, 10, 8);
  Enemy(0);
  MemberCasts(1, 39, 0, 0, false, false);
  P(1)[PartyBattler::MgcPow] = 20;
  ScriptedDraws d({0, 50, 11});
  CastFrame();
  // The amount is 11 + 1 = 12. It leaves the enemy during resolution, and landing must not
  // subtract the popup number again, which would give 476.
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 488);
  EXPECT_EQ(P(1)[PartyBattler::Hp], 112);
  EXPECT_EQ(E(0)[EnemyBattler::PopUp], 12);
  EXPECT_EQ(P(1)[PartyBattler::PopUp], -12);
}

TEST_F(MagicTest, AnAllTargetSpellReflectedByEnemiesCostsTheCasterTheEarliestNumber) {
  Spell(12, 13, 3, 2, 6);
  Enemy(0)[EnemyBattler::MgcDef] = 0;
  Enemy(1)[EnemyBattler::Reflect] = 1;
  Enemy(2)[EnemyBattler::Reflect] = 1;
  MemberCasts(2, 12, 0, 0, false, true);
  // Success; the applier on every enemy, reflectors too: roll, V(30) for
  // enemy 0, roll, V(3 x 10 - 10) for the other two.
  ScriptedDraws d({0, 50, 0, 50, 0, 50, 0});
  CastFrame();
  EXPECT_EQ(d.Remaining(), 0u);
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500 - 15);  // halved for all targets
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 500);
  EXPECT_EQ(E(2)[EnemyBattler::Hp], 500);
  EXPECT_EQ(P(2)[PartyBattler::Hp], 100 - 15) << "enemy 0's number, the earliest affected";
  EXPECT_EQ(C()[BattleControl::ReflectAllFlags + 0], 1);
  EXPECT_EQ(C()[BattleControl::ReflectMarks + 1], 1);
  EXPECT_EQ(C()[BattleControl::ReflectMarks + 2], 1);
  EXPECT_EQ(P(2)[PartyBattler::Mp], 44);

  // The earliest affected enemy is the reflecting one: it takes nothing,
  // the caster loses its number all the same.
  SetUp();
  Spell(12, 13, 3, 2, 6);
  Enemy(0)[EnemyBattler::Reflect] = 1;
  Enemy(1)[EnemyBattler::MgcDef] = 0;
  MemberCasts(2, 12, 0, 0, false, true);
  ScriptedDraws again({0, 50, 0, 50, 0});
  CastFrame();
  EXPECT_EQ(E(0)[EnemyBattler::Hp], 500);
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 500 - 15);
  EXPECT_EQ(P(2)[PartyBattler::Hp], 100 - 10);
}

TEST_F(MagicTest, ReviveAndRestoreFindATargetThatFits) {
  Spell(17, 11, 1, 8, 10);
  P(4)[PartyBattler::DownFlag] = 1;
  P(4)[PartyBattler::Hp] = 0;
  P(4)[PartyBattler::Ailments + Ailment::Poison] = 1;
  MemberCasts(1, 17, 0, 3, true, false);  // member 3 is alive
  {
    // Success, the pick among the fallen members, then the HP, which is one more than the draw: 6
    // gives 7.
    ScriptedDraws d({0, 0, 6});
    CastFrame();
  }
  EXPECT_EQ(P(1)[PartyBattler::MemberTarget], 4);
  EXPECT_EQ(P(4)[PartyBattler::DownFlag], 0);
  EXPECT_EQ(P(4)[PartyBattler::Ailments + Ailment::Poison], 0);
  EXPECT_EQ(P(4)[PartyBattler::Hp], 7);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 40);

  // Nobody to revive: still paid for.
  SetUp();
  Spell(17, 11, 1, 8, 10);
  MemberCasts(1, 17, 0, 3, true, false);
  {
    // With nobody down there is no target to pick and no HP to draw, so the success draw stands
    // alone.
    ScriptedDraws d({0});
    CastFrame();
  }
  EXPECT_EQ(P(3)[PartyBattler::Hp], 100);
  EXPECT_EQ(P(1)[PartyBattler::Mp], 40);

  // A full restore.
  SetUp();
  Spell(18, 12, 1, 8, 30);
  P(3)[PartyBattler::Ailments + Ailment::Sleep] = 1;
  MemberCasts(1, 18, 0, 3, true, false);
  {
    ScriptedDraws d({0});
    CastFrame();
  }
  EXPECT_EQ(P(3)[PartyBattler::Hp], 300);  // the upper bound is the screen's
  EXPECT_EQ(P(3)[PartyBattler::Ailments + Ailment::Sleep], 0);
}

// Items run through the same frame as spells, but the action also names an inventory entry, and
// that entry's quantity decides whether a member's item works.
class MagicItemTest : public RulesBench {
 protected:
  void Stock(int entry, int itemId, int quantity) {
    Inventory& inv = ms->Data.Inventory;
    inv.Entries[entry] = {entry, itemId};
    inv.Quantities[entry] = quantity;
    // Count only grows, so entries may be filled in any order. An entry with quantity 0 still
    // counts as present, which the out-of-stock case relies on.
    if (inv.Count <= entry) inv.Count = entry + 1;
  }
  void MemberUses(int m, int entry, int itemId, int enemyTarget, int memberTarget, bool own, bool all) {
    MemberDoes(m, kItem, enemyTarget, memberTarget, own, all);
    P(m)[PartyBattler::ItemId] = itemId;
    P(m)[PartyBattler::InventoryEntry] = entry;
  }
};

TEST_F(MagicItemTest, AnItemFromTheInventoryIsTakenFromStockAndWorks) {
  Item(1, 2, 30);
  // A different item fills entry 0, so taking the item from the first entry instead of the named
  // one would leave entry 1 at 2.
  Stock(0, 20, 5);
  Stock(1, 1, 2);
  MemberUses(1, 1, 1, 0, 3, true, false);
  CastFrame();
  EXPECT_EQ(ms->Data.Inventory.Quantities[1], 1);
  // An item heals its power as it stands, 100 + 30, without the user's magic power entering into
  // it.
  EXPECT_EQ(P(3)[PartyBattler::Hp], 130);
  EXPECT_EQ(P(1)[PartyBattler::Success], 1);
  EXPECT_EQ(P(3)[PartyBattler::Affected], 1);

  SetUp();
  Item(1, 2, 30);
  Stock(0, 1, 1);  // the last one
  MemberUses(1, 0, 1, 0, 3, true, false);
  CastFrame();
  EXPECT_EQ(ms->Data.Inventory.Quantities[0], 0);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 130);

  SetUp();
  Item(1, 2, 30);
  Stock(0, 1, 0);  // already used up
  MemberUses(1, 0, 1, 0, 3, true, false);
  CastFrame();
  // An empty entry raises the flag, and the quantity stays at 0 instead of going to -1.
  EXPECT_EQ(C()[BattleControl::ItemOutOfStock], 1);
  EXPECT_EQ(ms->Data.Inventory.Quantities[0], 0);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 100);
}

// A member asleep while the commands were entered keeps its Item command
// and its entry from an earlier round; woken, it acts on it. Used-up entries
// have left the list since, so another item stands at that place: its own
// item is taken where it now is, and when none is left the member misses,
// spending nothing of what stands there.
TEST_F(MagicItemTest, AKeptItemCommandTakesItsOwnItemNotWhatMovedIntoItsPlace) {
  struct Case {
    const char* what;
    int at_entry_0;  // herbs moved up there, or an antidote with the herbs used up
    int entry_0_after, hp_after, out_of_stock;
  } cases[] = {
      {"the herbs moved up one place", 1, 1, 130, 0},
      {"the herbs are used up", 7, 2, 100, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    Item(1, 2, 30);  // herb: heals 30
    Item(4, 4, 20);  // magic water
    Item(7, 5, 0);   // antidote
    Stock(0, k.at_entry_0, 2);
    Stock(1, 4, 3);  // magic water stands at the kept place
    MemberUses(1, 1, 1, 0, 3, true, false);
    CastFrame();
    const Inventory& inv = ms->Data.Inventory;
    EXPECT_EQ(inv.Quantities[0], k.entry_0_after);
    EXPECT_EQ(inv.Quantities[1], 3) << "the water is not spent";
    EXPECT_EQ(P(3)[PartyBattler::Hp], k.hp_after);
    EXPECT_EQ(P(3)[PartyBattler::Mp], 50);
    EXPECT_EQ(C()[BattleControl::ItemOutOfStock], k.out_of_stock);
    TearDown();
  }
}

TEST_F(MagicItemTest, AnMpItemLeavesHpAndAFullRestoreFillsEveryPool) {
  Item(4, 4, 20);
  Stock(0, 4, 3);
  P(3)[PartyBattler::Mp] = 10;
  MemberUses(1, 0, 4, 0, 3, true, false);
  CastFrame();
  EXPECT_EQ(P(3)[PartyBattler::Mp], 30);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 100);

  SetUp();
  Item(13, 13, 0);
  Stock(0, 13, 1);
  P(3)[PartyBattler::Mp] = 1;
  P(3)[PartyBattler::En] = 2;
  P(3)[PartyBattler::Ailments + Ailment::Silence] = 1;
  MemberUses(1, 0, 13, 0, 3, true, false);
  CastFrame();
  EXPECT_EQ(P(3)[PartyBattler::Mp], 50);
  EXPECT_EQ(P(3)[PartyBattler::En], 30);
  EXPECT_EQ(P(3)[PartyBattler::Ailments + Ailment::Silence], 0);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 300);
}

TEST_F(MagicItemTest, AStoneCureOnAMemberNotInStoneCuresAStonedOne) {
  Item(8, 8, 0);
  Stock(0, 8, 1);
  P(4)[PartyBattler::Ailments + Ailment::Stone] = 1;
  MemberUses(1, 0, 8, 0, 2, true, false);
  // Member 2 has no stone to cure, so a draw picks among the stoned members. Member 4 is the sole
  // candidate, and 0 selects it.
  ScriptedDraws d({0});
  CastFrame();
  EXPECT_EQ(P(4)[PartyBattler::Ailments + Ailment::Stone], 0);
  EXPECT_EQ(P(1)[PartyBattler::MemberTarget], 4);
}

TEST_F(MagicItemTest, AllTargetItemsWorkOnEveryMember) {
  Item(14, 20, 60);
  Stock(0, 14, 2);
  P(2)[PartyBattler::Ailments + Ailment::Stone] = 1;
  MemberUses(1, 0, 14, 0, 0, true, true);
  CastFrame();
  // One piece is taken for the whole party, not one per member.
  EXPECT_EQ(ms->Data.Inventory.Quantities[0], 1);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(P(i)[PartyBattler::Hp], 160) << i;
  // A stoned member is passed over by the all-target heal.
  EXPECT_EQ(P(2)[PartyBattler::Hp], 100);

  SetUp();
  // With power 0 the item must change nothing and leave no number in any slot.
  Item(14, 20, 0);
  Stock(0, 14, 2);
  MemberUses(1, 0, 14, 0, 0, true, true);
  CastFrame();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(P(i)[PartyBattler::PopUp], 0) << i;
    EXPECT_EQ(P(i)[PartyBattler::Hp], 100) << i;
  }

  // Revive on all: the dead rise with 1 to 9 HP.
  SetUp();
  Item(12, 12, 0);
  Stock(0, 12, 1);
  P(3)[PartyBattler::DownFlag] = 1;
  P(3)[PartyBattler::Hp] = 0;
  MemberUses(1, 0, 12, 0, 0, true, true);
  {
    // Only the fallen member takes a draw: 8 gives 9 HP, the top of the range.
    ScriptedDraws d({8});
    CastFrame();
  }
  EXPECT_EQ(P(3)[PartyBattler::DownFlag], 0);
  EXPECT_EQ(P(3)[PartyBattler::Hp], 9);
}

TEST_F(MagicItemTest, AnEnemysItemNeedsNoStock) {
  Item(2, 2, 80);
  Enemy(1, 100);
  Enemy(3);
  // Own side means the enemies' side here, so the fourth argument, enemy 1, receives the item. The
  // inventory is left unfilled on purpose of the case: 100 + 80 = 180 must come out without any
  // stock.
  EnemyDoes(3, EnemyBattler::ActItem, 0, 1, true, false);
  E(3)[EnemyBattler::ItemId] = 2;
  CastFrame();
  EXPECT_EQ(E(1)[EnemyBattler::Hp], 180);
}

}  // namespace
