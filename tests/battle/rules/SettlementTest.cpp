// The end of the battle's rounds and of the battle: poison and paralysis,
// knock-outs and fading enemies, the decision that it is over, experience,
// gold, drops, level-ups with learning, the way out, and the status lines.
#include <gtest/gtest.h>

#include <string>

#include "battle/rules/BattleClasses.h"
#include "battle/rules/BattleLists.h"
#include "engine/CDx_Gr.h"
#include "engine/System.h"
#include "tests/battle/rules/TurnEngineFixture.h"
#include "tests/menus/QueuedQuads.h"

namespace {

// Fixture for the settlement tests: formation 7 with monsters of the test's choosing, five members
// at level 1 without experience, and a level table with round figures. A test sets up battle
// state, calls Results() once per frame wanted, and reads the world, the control block or the
// queued sprites.
class SettlementTest : public TurnEngineTest {
 protected:
  void SetUp() override {
    TurnEngineTest::SetUp();
    // The latches are static, so they outlive the object that Results() builds per call; without
    // the reset, values from an earlier test would leak into this one.
    CObjectIcDXBtl40::ResetLatches();
    // Level L needs 100 (L - 1)^2 experience.
    for (int L = 0; L < 100; ++L) world().Data.LevelTable.B[L] = L <= 1 ? 0 : 100 * (L - 1) * (L - 1);
    for (int s = 0; s < 5; ++s) {
      CharacterRecord& r = character(s);
      r[CharacterRecord::Level] = 1;
      r[CharacterRecord::Experience] = 0;
      // Four growth figures, 4, 5, 6 and 7, all different, so that a stat computed from the wrong
      // one shows up in the level tests.
      for (int g = 0; g < 4; ++g) r[CharacterRecord::PowerGrowth + g] = 4 + g;
    }
    state().FormationIndex = 7;
  }

  // Goes from party slot to character record through the id list. Learned skills, absence flags
  // and level-up notices are indexed by that id instead: slot 0 is character 40 in the tests
  // below, slot 3 is 43.
  CharacterRecord& character(int s) { return world().Characters[state().PartyOrder.PartyIds[s]]; }
  // Puts monster id into a slot of formation 7 and fills its reward figures. The record sits at id
  // - 1 because ids start at 1. Two slots with the same id would share one record, so the tests
  // give each slot its own.
  void Monster(int slot, int id, int exp, int gold, int drop_item = 0, int drop_percent = 0) {
    state().FormationTable.EnemyIds[7][slot] = id;
    MonsterRecord& m = world().Monsters[id - 1];
    m[MonsterRecord::ExperienceGiven] = exp;
    m[MonsterRecord::GoldGiven] = gold;
    m[MonsterRecord::DropItem] = drop_item;
    m[MonsterRecord::DropPercent] = drop_percent;
  }
  // Every enemy slot beaten or empty, at the end of an action.
  void EnemiesBeaten(std::initializer_list<int> dead) {
    // Absent is set on the whole row first and then lifted for the listed slots, which leaves the
    // others neither standing nor paying a reward.
    for (int e = 0; e < 6; ++e) enemy(e)[EnemyBattler::Absent] = 1;
    for (int e : dead) {
      enemy(e)[EnemyBattler::Absent] = 0;
      enemy(e)[EnemyBattler::Dead] = 1;
    }
    // Beaten enemies alone do not end the battle; the last action must have reached phase 11. At
    // phase 7 the same enemies would leave BattleOverCounter at 0.
    at(BattleControl::ActionPhase) = 11;
  }
  // A new object per call, so whatever must last from one frame to the next lives in the control
  // block, the world or the static latches.
  void Results() { CObjectIcDXBtl40().UpdateResults(); }
};

// ---------------------------------------------------------------------------
// Rewards and level-ups

TEST_F(SettlementTest, EveryStandingMemberGetsTheWholeExperienceAndThePartyTheGold) {
  Monster(0, 3, 30, 7);
  Monster(1, 4, 20, 5);
  Monster(2, 5, 1000, 1000);  // fled: pays nothing
  // Marks slot 2 absent along with the other unlisted slots, so the fled enemy has to be brought
  // back after this call.
  EnemiesBeaten({0, 1});
  enemy(2)[EnemyBattler::Absent] = 0;
  enemy(2)[EnemyBattler::Fled] = 1;
  party(1)[PartyBattler::Escaped] = 1;
  party(2)[PartyBattler::DownFlag] = 1;
  party(3)[PartyBattler::Absent] = 1;
  // Absence is kept twice, on the battler by slot and in the party order by character id; 43 is
  // the member of slot 3.
  state().PartyOrder.Absent[43] = 1;
  state().Money = 100;
  // One roll for each of the two beaten enemies and none for the one that fled. The rolls are made
  // even though both drop rates are 0.
  ScriptedDraws draws({99, 99});  // the two drop rolls

  Results();

  EXPECT_EQ(at(BattleControl::BattleOverCounter), 1);
  EXPECT_EQ(world().MenuStateBlock.TargetWindowState, 1);
  // 30 + 20 = 50 goes undivided to slots 0 and 4. The escaped, fallen and absent members get
  // nothing.
  const int expected[5] = {50, 0, 0, 0, 50};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(character(s)[CharacterRecord::Experience], expected[s]) << "slot " << s;
  // 100 + 7 + 5: gold is paid once to the party, not once per member.
  EXPECT_EQ(state().Money, 112);
  EXPECT_EQ(draws.Remaining(), 0u);
}

TEST_F(SettlementTest, AStonedEnemyPaysAndDropsAreRolledPerBeatenEnemy) {
  Monster(0, 3, 10, 1, 55, 30);
  Monster(1, 4, 10, 1, 56, 30);
  EnemiesBeaten({0, 1});
  // Not dead but turned to stone, which has to count as beaten for the end of the battle, the
  // experience and the drop roll alike.
  enemy(1)[EnemyBattler::Dead] = 0;
  enemy(1)[EnemyBattler::Ailments + Ailment::Stone] = 1;
  world().Data.Inventory.Count = 1;
  // The party already owns two of item 56, the one whose roll fails, so a wrong drop would raise
  // this quantity to 3.
  world().Data.Inventory.Entries[0] = {0, 56};
  world().Data.Inventory.Quantities[0] = 2;
  ScriptedDraws draws({29, 30});  // below the rate drops, at it does not

  Results();

  EXPECT_EQ(character(0)[CharacterRecord::Experience], 20);
  // Flag 5 belongs to the drop of enemy slot 0 and flag 6 to that of slot 1.
  EXPECT_EQ(state().ResultBoxFlags[5], 1);
  EXPECT_EQ(state().ResultBoxFlags[6], 0);
  const Inventory& inv = world().Data.Inventory;
  // Sorted by id before each enemy's turn: the new entry moved to the front.
  ASSERT_EQ(inv.Count, 2);
  EXPECT_EQ(inv.Entries[0].ItemId, 55);
  EXPECT_EQ(inv.Quantities[0], 1);
  EXPECT_EQ(inv.Entries[1].ItemId, 56);
  EXPECT_EQ(inv.Quantities[1], 2);
}

TEST_F(SettlementTest, ExperienceAndMoneyStopAtTheirLargestValues) {
  // The two rewards add up to 4000000000, more than a 32-bit signed int can hold, so the sums need
  // wider arithmetic or a check before adding. A wrapped sum would come out negative and take
  // experience away.
  Monster(0, 3, 2000000000, 2000000000);
  Monster(1, 4, 2000000000, 2000000000);
  EnemiesBeaten({0, 1});
  state().Money = 5;
  // Ten short of the limit of 999999999, while slot 4 starts from 0: both a small step and a huge
  // one must stop at the same value. Money has a limit of its own, 2147483647.
  character(0)[CharacterRecord::Experience] = 999999990;
  ScriptedDraws draws({99, 99});

  Results();

  EXPECT_EQ(character(0)[CharacterRecord::Experience], 999999999);
  EXPECT_EQ(character(4)[CharacterRecord::Experience], 999999999);
  EXPECT_EQ(state().Money, 2147483647);
  EXPECT_EQ(character(0)[CharacterRecord::Level], 99);
}

// One row of the level table: where the member starts, what the single monster gives, and the
// level, the experience still missing and the level-up flag expected afterwards.
struct LevelCase {
  const char* name;
  int level, experience, gain;
  int level_after, to_next, levelled;
};

class SettlementLevelTest : public SettlementTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SettlementLevelTest, LevelRisesToWhatTheExperienceReaches) {
  const LevelCase& k = GetParam();
  // No gold and one monster, so the gain reaches the member whole and the script needs a single
  // drop roll.
  Monster(0, 3, k.gain, 0);
  EnemiesBeaten({0});
  CharacterRecord& r = character(0);
  r[CharacterRecord::Level] = k.level;
  r[CharacterRecord::Experience] = k.experience;
  // A value that no growth formula here would give, to show that a level-up leaves the attack
  // figure alone.
  r[CharacterRecord::Attack] = 1234;
  ScriptedDraws draws({99});

  Results();

  EXPECT_EQ(r[CharacterRecord::Level], k.level_after);
  EXPECT_EQ(r[CharacterRecord::ExpToNext], k.to_next);
  EXPECT_EQ(state().ResultBoxFlags[0], k.levelled);
  // The figures follow the level; attack is left to the equipment page.
  EXPECT_EQ(r[CharacterRecord::Vitality], 6 * k.level_after);
  // Four times the vitality. The divisions for EN and MP drop the remainder: at level 1 they give
  // 6 / 4 = 1 and 7 / 4 = 1.
  EXPECT_EQ(r[CharacterRecord::MaxHp], 24 * k.level_after);
  EXPECT_EQ(r[CharacterRecord::MaxEn], 6 * k.level_after / 4);
  EXPECT_EQ(r[CharacterRecord::MaxMp], 7 * k.level_after / 4);
  EXPECT_EQ(r[CharacterRecord::Attack], 1234);
}

// The thresholds come from 100 (L - 1)^2. Reaching a threshold exactly is enough: 100 gives level
// 2, with 400 - 100 = 300 to go. 100 + 800 = 900 jumps from level 2 to 4, and 940000 + 20400 =
// 960400 reaches level 99, from where the experience to the next level is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SettlementLevelTest,
    ::testing::Values(LevelCase{"short_of_the_next", 1, 0, 99, 1, 1, 0},
                      LevelCase{"exactly_the_next", 1, 0, 100, 2, 300, 1},
                      LevelCase{"over_two_levels", 2, 100, 800, 4, 1600 - 900, 1},
                      LevelCase{"to_the_last", 98, 940000, 20400, 99, 0, 1},
                      LevelCase{"at_the_last", 99, 960400, 5000, 99, 0, 0},
                      // A level above what the experience gives is kept.
                      LevelCase{"never_down", 10, 0, 1, 10, 10000 - 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettlementTest, ALevelUpTeachesTheSpellsOfTheLevelsReached) {
  // 400 experience is exactly the threshold of level 3, so the spell of level 3 is learned and
  // that of level 4 is not.
  Monster(0, 3, 400, 0);
  EnemiesBeaten({0});
  CharacterRecord& r = character(0);
  r[CharacterRecord::LearnLevel + 0] = 1;
  r[CharacterRecord::LearnSpell + 0] = 5;
  r[CharacterRecord::LearnLevel + 1] = 3;
  r[CharacterRecord::LearnSpell + 1] = 9;
  r[CharacterRecord::LearnLevel + 2] = 4;
  r[CharacterRecord::LearnSpell + 2] = 12;
  // The index points at the next entry of the learn list to look at. Starting at 1 it skips spell
  // 5, which would otherwise be added a second time, and it stops at 2, on the entry for level 4.
  r[CharacterRecord::NextLearnIndex] = 1;  // spell 5 known already
  world().Data.LearnedSkills.Counts[40] = 1;
  world().Data.LearnedSkills.Lists[40][0].SpellId = 5;
  ScriptedDraws draws({99});

  Results();

  EXPECT_EQ(r[CharacterRecord::Level], 3);
  EXPECT_EQ(world().Data.LearnedSkills.Counts[40], 2);
  EXPECT_EQ(world().Data.LearnedSkills.Lists[40][1].SpellId, 9);
  EXPECT_EQ(r[CharacterRecord::NextLearnIndex], 2);
  // The notices list just the spells gained now, so spell 5 is not among them; the result box can
  // announce spell 9 alone.
  EXPECT_EQ(state().LevelUpNotices.NewSpellCount[40], 1);
  EXPECT_EQ(state().LevelUpNotices.NewSpellIds[40][0], 9);
}

TEST_F(SettlementTest, TheSettlementRunsOnceWhileTheCounterRises) {
  Monster(0, 3, 10, 10);
  EnemiesBeaten({0});
  // A single scripted roll for 600 calls: a second settlement would need another.
  ScriptedDraws draws({99});
  for (int n = 0; n < 600; ++n) Results();
  // The counter stops at 501 instead of rising with the calls. The rewards belong to its step from
  // 0 to 1, so it must not fall back to 0 while the results are shown.
  EXPECT_EQ(at(BattleControl::BattleOverCounter), 501);
  EXPECT_EQ(character(0)[CharacterRecord::Experience], 10);
  EXPECT_EQ(state().Money, 10);
}

// ---------------------------------------------------------------------------
// The decision

struct OverCase {
  const char* name;
  bool party_out, enemies_out;
  // The three clocks that can let the decision through: the action's phase, the step of the end of
  // round, and the steps run in a flight.
  int phase, round_step, run_steps;
  bool over;
};

class SettlementDecisionTest : public SettlementTest, public ::testing::WithParamInterface<OverCase> {};

TEST_P(SettlementDecisionTest, TheBattleIsOverOnlyOnceTheLastActionHasPlayedOut) {
  const OverCase& k = GetParam();
  // Each side is put out of action in mixed ways, members fallen or escaped and enemies dead or
  // fled, so the decision has to accept a side whose battlers left for different reasons. Slot 2
  // and enemy 3 are left out of the loops for that.
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::DownFlag] = k.party_out && s != 2;
  if (k.party_out) party(2)[PartyBattler::Escaped] = 1;
  for (int e = 0; e < 6; ++e) enemy(e)[EnemyBattler::Dead] = k.enemies_out && e != 3;
  if (k.enemies_out) enemy(3)[EnemyBattler::Fled] = 1;
  at(BattleControl::ActionPhase) = k.phase;
  at(BattleControl::EndOfRoundStep) = k.round_step;
  at(BattleControl::RunStepCounter) = k.run_steps;
  // Seeded and not scripted, because the number of drop rolls differs between the rows.
  SeededDraws draws(1);  // the drop rolls of a settlement

  Results();

  EXPECT_EQ(at(BattleControl::BattleOverCounter), k.over ? 1 : 0);
  if (k.over) {
    // Also when poison or a flight ended the battle at phase 0: the decision itself moves the
    // phase to 11.
    EXPECT_EQ(at(BattleControl::ActionPhase), 11);
  }
}

// The limits are phase 11, end-of-round step 11 and run step 44, with rows just below them: phase
// 8 with step 10, and run step 43. The last row has all three reached but both sides standing, so
// no clock can end the battle by itself.
INSTANTIATE_TEST_SUITE_P(
    Table, SettlementDecisionTest,
    ::testing::Values(OverCase{"won_after_the_blow", false, true, 11, 0, 0, true},
                      OverCase{"won_mid_blow", false, true, 7, 0, 0, false},
                      OverCase{"won_by_poison", false, true, 0, 11, 0, true},
                      OverCase{"lost_after_the_blow", true, false, 11, 0, 0, true},
                      OverCase{"lost_mid_blow", true, false, 8, 10, 0, false},
                      OverCase{"ran_away_at_the_edge", true, false, 0, 0, 44, true},
                      OverCase{"still_running", true, false, 0, 0, 43, false},
                      // The run counter ends a flight, never a win.
                      OverCase{"enemies_out_run_counter", false, true, 0, 0, 44, false},
                      OverCase{"both_standing", false, false, 11, 11, 44, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// End of round

TEST_F(SettlementTest, PoisonTakesASixteenthOfMaximumHpOnceAndAKnockOutFollowsAtStepEleven) {
  at(BattleControl::EndOfRound) = 1;
  state().CommandsEntered = 1;
  // A sixteenth in whole numbers: 200 / 16 = 12 leaves 150 - 12 = 138, 15 / 16 = 0 takes nothing,
  // and 160 / 16 = 10 brings member 2 to exactly 0.
  party(0)[PartyBattler::MaxHp] = 200;
  party(0)[PartyBattler::Hp] = 150;
  party(1)[PartyBattler::MaxHp] = 15;
  party(1)[PartyBattler::Hp] = 15;
  party(2)[PartyBattler::MaxHp] = 160;
  party(2)[PartyBattler::Hp] = 10;
  for (int s : {0, 1, 2}) party(s)[PartyBattler::Ailments + Ailment::Poison] = 1;
  party(2)[PartyBattler::Ailments + Ailment::Silence] = 1;
  enemy(4)[EnemyBattler::MaxHp] = 320;
  enemy(4)[EnemyBattler::Ailments + Ailment::Poison] = 1;
  // An empty script: with no battler paralysed, the end of round makes no roll.
  ScriptedDraws draws({});

  int frames = 0;
  // The bound on frames keeps a round that does not end from hanging the test; the exact length is
  // checked afterwards.
  while (at(BattleControl::EndOfRound) == 1 && frames < 500) {
    Results();
    ++frames;
    // Member 2 is at 0 HP well before this, yet must not be marked as fallen until step 11.
    if (at(BattleControl::EndOfRoundStep) < 11) {
      EXPECT_EQ(party(2)[PartyBattler::DownFlag], 0) << frames;
    }
  }
  EXPECT_EQ(frames, 96);  // twelve steps of eight frames
  EXPECT_EQ(party(0)[PartyBattler::Hp], 138);
  EXPECT_EQ(party(1)[PartyBattler::Hp], 15);
  // 320 / 16 = 20 is taken a single time in 96 frames, which leaves 80.
  EXPECT_EQ(enemy(4)[EnemyBattler::Hp], 80);
  EXPECT_EQ(party(2)[PartyBattler::Hp], 0);
  EXPECT_EQ(party(2)[PartyBattler::DownFlag], 1);
  EXPECT_EQ(party(2)[PartyBattler::Ailments + Ailment::Poison], 0);
  EXPECT_EQ(party(2)[PartyBattler::Ailments + Ailment::Silence], 0);
  // Both flags go back to 0 so that commands can be entered and a new round can start.
  EXPECT_EQ(state().CommandsEntered, 0);
  EXPECT_EQ(at(BattleControl::RoundStarted), 0);
  // The party's record follows: the knock-out and the ailments.
  EXPECT_EQ(character(2)[CharacterRecord::Ailments + Ailment::Down], 1);
  EXPECT_EQ(character(0)[CharacterRecord::Hp], 138);
}

// Paralysis is rolled on every frame of the end of round while it holds,
// for members and enemies alike; a poisoned battler keeps it 96 frames.
TEST_F(SettlementTest, ParalysisIsRolledOnEveryFrameOfTheEndOfRound) {
  struct Case {
    const char* what;
    int frames_before_cure;  // rolls of 15 before the roll of 14; -1: never
  } cases[] = {{"cured on the first frame", 0}, {"cured on the 41st frame", 40}, {"never cured", -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    at(BattleControl::EndOfRound) = 1;
    party(3)[PartyBattler::Ailments + Ailment::Paralysis] = 1;
    enemy(1)[EnemyBattler::Ailments + Ailment::Paralysis] = 1;
    enemy(1)[EnemyBattler::Ailments + Ailment::Poison] = 1;  // the end of round lasts 96 frames
    // Each frame: the member's roll, then the enemy's (kept at 99).
    std::vector<std::int32_t> script;
    // Rolls the member needs: 96 if it is never cured, otherwise the failed ones and the curing
    // one, so 40 failures make 41.
    const int rolls = k.frames_before_cure < 0 ? 96 : k.frames_before_cure + 1;
    // A roll below 15 cures: 14 does, 15 does not. Once the member is cured a frame takes one
    // value, the enemy's, so the second case uses 41 * 2 + 55 = 137 draws. A roll too many or in
    // the other order would shift the rest of the script.
    for (int n = 0; n < rolls; ++n) script.insert(script.end(), {n == k.frames_before_cure ? 14 : 15, 99});
    for (int n = rolls; n < 96; ++n) script.push_back(99);
    ScriptedDraws draws(script);
    for (int n = 0; n < 96 && at(BattleControl::EndOfRound) == 1; ++n) Results();
    EXPECT_EQ(at(BattleControl::EndOfRound), 0);
    EXPECT_EQ(party(3)[PartyBattler::Ailments + Ailment::Paralysis], k.frames_before_cure < 0 ? 1 : 0);
    EXPECT_EQ(enemy(1)[EnemyBattler::Ailments + Ailment::Paralysis], 1);
    // With nothing left over and no faults, the number of rolls per frame is proved as well as the
    // cure.
    EXPECT_EQ(draws.Remaining(), 0u);
    EXPECT_EQ(draws.Faults(), 0u);
    TearDown();
  }
}

// Through the real source: every call of one second seeds the same, so the
// frames of one end of round repeat one roll, and paralysis wears off about
// 15 times in 100 rounds.
TEST_F(SettlementTest, ThroughTheRealSourceParalysisWearsOff15TimesIn100) {
  constexpr int kSeeds = 2000;
  int cured = 0;
  // Poison on an enemy stretches the end of round to 96 frames. With 16 maximum HP it costs 1 HP,
  // so the enemy survives and does not fade.
  enemy(0)[EnemyBattler::Ailments + Ailment::Poison] = 1;
  enemy(0)[EnemyBattler::MaxHp] = 16;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    SeededDraws draws(static_cast<std::uint32_t>(seed));
    at(BattleControl::EndOfRound) = 1;
    at(BattleControl::EndOfRoundStep) = 0;
    at(BattleControl::EndOfRoundTick) = 0;
    enemy(0)[EnemyBattler::Hp] = 1000;
    // Poison is taken once per round under this flag, so it is cleared with the step and the tick
    // to make each pass a new round.
    enemy(0)[EnemyBattler::PoisonApplied] = 0;
    party(0)[PartyBattler::Ailments + Ailment::Paralysis] = 1;
    int frames = 0;
    for (; frames < 100 && at(BattleControl::EndOfRound) == 1; ++frames) Results();
    ASSERT_EQ(frames, 96);
    cured += party(0)[PartyBattler::Ailments + Ailment::Paralysis] == 0;
  }
  // 15 % of 2000 is 300, one standard deviation 16.
  EXPECT_NEAR(cured, 300, 64);
}

TEST_F(SettlementTest, ABeatenEnemyFadesOutAndIsDeadEvenWithoutPoison) {
  at(BattleControl::EndOfRound) = 1;
  state().CommandsEntered = 1;
  enemy(2)[EnemyBattler::Hp] = 0;
  enemy(2)[EnemyBattler::Colour] = static_cast<std::int32_t>(0xFF80FF80u);  // tinted
  ScriptedDraws draws({});
  int frames = 0;
  while (at(BattleControl::EndOfRound) == 1 && frames < 100) {
    Results();
    ++frames;
  }
  EXPECT_EQ(enemy(2)[EnemyBattler::Dead], 1);
  // The top byte is the opacity. It alone is checked, since the tint in the lower bytes may stay;
  // the shift is done unsigned so that the sign bit is not copied down.
  EXPECT_EQ(static_cast<std::uint32_t>(enemy(2)[EnemyBattler::Colour]) >> 24, 0u);
  // 15 * 0x11 = 0xFF. Without poison the round ends as soon as the fade does instead of running
  // the twelve steps.
  EXPECT_EQ(frames, 15);  // 0xFF in steps of 0x11
}

TEST_F(SettlementTest, WithPoisonABeatenEnemyFadesFromStepTen) {
  at(BattleControl::EndOfRound) = 1;
  enemy(0)[EnemyBattler::Ailments + Ailment::Poison] = 1;
  enemy(0)[EnemyBattler::Hp] = 5;
  // 160 / 16 = 10 is more than the 5 HP left, so the HP has to stop at 0 and not go to -5.
  enemy(0)[EnemyBattler::MaxHp] = 160;
  ScriptedDraws draws({});
  // One frame short of the 80 that ten steps take, so the enemy is at 0 HP but still fully opaque.
  for (int n = 0; n < 79; ++n) Results();  // steps 0-9
  EXPECT_EQ(enemy(0)[EnemyBattler::Hp], 0);
  EXPECT_EQ(static_cast<std::uint32_t>(enemy(0)[EnemyBattler::Colour]), 0xFFFFFFFFu);
  // Brings the total to 96. Steps 10 and 11 have 16 frames, just enough for the 15 frames of the
  // fade.
  for (int n = 0; n < 17; ++n) Results();
  EXPECT_EQ(enemy(0)[EnemyBattler::Dead], 1);
  EXPECT_EQ(at(BattleControl::EndOfRound), 0);
}

TEST_F(SettlementTest, ItemsUsedUpLeaveTheInventoryWithNothingLeftBehind) {
  Inventory& inv = world().Data.Inventory;
  const int ids[6] = {3, 4, 5, 6, 7, 8};
  // Two empty entries in a row, 4 and 5: a removal that moves the list up and then steps on would
  // miss the second one. The entries that remain keep their order.
  const int qty[6] = {1, 0, 0, 2, 0, 5};
  inv.Count = 6;
  for (int i = 0; i < 6; ++i) {
    inv.Entries[i] = {i, ids[i]};
    inv.Quantities[i] = qty[i];
  }
  at(BattleControl::EndOfRound) = 1;
  ScriptedDraws draws({});
  Results();
  ASSERT_EQ(inv.Count, 3);
  EXPECT_EQ(inv.Entries[0].ItemId, 3);
  EXPECT_EQ(inv.Entries[1].ItemId, 6);
  EXPECT_EQ(inv.Entries[2].ItemId, 8);
  EXPECT_EQ(inv.Quantities[2], 5);
  // The places freed at the end must be cleared too, or items past the count would linger there.
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(inv.Entries[i].ItemId, 0);
    EXPECT_EQ(inv.Quantities[i], 0);
  }
}

// ---------------------------------------------------------------------------
// Leaving

TEST_F(SettlementTest, AfterAVictoryTheResultBoxLeadsBackToTheFieldOnceTheScreenIsBlack) {
  System& sys = *game->system;
  sys.BgmTrackBeforeBattle = 7;
  sys.BgmTrack = 12;
  sys.BgmRestartRequest = 0;
  state().SceneId = kSceneBattle;
  state().BattleSetupDone = 1;
  state().FledFlag = 1;
  state().ResultBoxFlags[3] = 1;
  state().LevelUpNotices.NewSpellCount[41] = 2;
  state().LevelUpNotices.DisplayCursor = 41;
  world().MenuStateBlock.TargetWindowState = 8;
  // Partly dark: the first call may ask for the fade-out but must not change the scene yet,
  // because the switch would be seen.
  state().FieldMapState.FadeLevel = 100;

  Results();
  EXPECT_EQ(state().SceneId, kSceneBattle);
  EXPECT_EQ(state().FieldMapState.FadeOutRequest, 1);

  // 255 is full black, and with it the second call makes the change and turns the fade around.
  state().FieldMapState.FadeLevel = 255;
  Results();
  EXPECT_EQ(state().SceneId, kSceneField);
  EXPECT_EQ(state().BattleSetupDone, 0);
  EXPECT_EQ(state().FledFlag, 0);
  EXPECT_EQ(state().ResultBoxFlags[3], 0);
  EXPECT_EQ(state().LevelUpNotices.NewSpellCount[41], 0);
  // Only the counts of new spells are cleared here; the cursor keeps its place.
  EXPECT_EQ(state().LevelUpNotices.DisplayCursor, 41);
  EXPECT_EQ(state().ResultBoxState, 1);
  EXPECT_EQ(state().EventBattleLatch, 1);
  EXPECT_EQ(world().MenuStateBlock.TargetWindowState, 0);
  // The track saved before the battle comes back, and the previous-track field is set to it as
  // well.
  EXPECT_EQ(sys.BgmTrack, 7);
  EXPECT_EQ(sys.BgmPreviousTrack, 7);
  EXPECT_EQ(sys.BgmFadeInRequest, 1);
  EXPECT_EQ(state().FieldMapState.FadeInRequest, 1);
  EXPECT_EQ(state().FieldMapState.FadeOutRequest, 0);
}

TEST_F(SettlementTest, ADefeatInAScriptedBossFightReturnsToTheFieldWithBothOutcomeFlags) {
  // Formations 80 and 81 are the scripted fights; 5 stands for an ordinary one, where the same
  // defeat ends the game.
  for (int formation : {80, 81, 5}) {
    SetUp();
    state().FormationIndex = formation;
    state().SceneId = kSceneBattle;
    state().CurrentMap = 905;
    state().Money = 300;
    state().EventFlags[19] = 1;
    at(BattleControl::PartyDefeated) = 1;
    world().MenuStateBlock.TargetWindowState = 8;
    state().FieldMapState.FadeLevel = 255;
    Results();
    if (formation != 5) {
      EXPECT_EQ(state().SceneId, kSceneField) << formation;
      EXPECT_EQ(state().DefeatFlag, 1);
      // Set together with the defeat flag, although nobody fled.
      EXPECT_EQ(state().FledFlag, 1);
      EXPECT_EQ(state().Money, 300);
      EXPECT_EQ(state().CurrentMap, 905);
    } else {
      // Anywhere else the game is over: the title, with a blank world.
      EXPECT_EQ(state().SceneId, kSceneTitle);
      EXPECT_EQ(state().DefeatFlag, 0);
      EXPECT_EQ(state().FledFlag, 0);
      EXPECT_EQ(state().Money, 0);
      EXPECT_EQ(state().CurrentMap, 0);
      EXPECT_EQ(state().EventFlags[19], 0);
      EXPECT_EQ(game->system->BgmTrack, 0);
    }
    // The screen is still black when the new scene begins and brightens through the fade-in
    // request.
    EXPECT_EQ(state().FieldMapState.FadeLevel, 255);
    EXPECT_EQ(state().FieldMapState.FadeInRequest, 1);
  }
}

// ---------------------------------------------------------------------------
// Status lines and pop-ups

std::u16string Line(const WorldState& st, int n) { return std::u16string(st.PartyHudLines[n]); }

TEST_F(SettlementTest, StatusLinesRightAlignTheFiguresAndAreBlankForAnAbsentMember) {
  party(0)[PartyBattler::Hp] = 120;
  party(0)[PartyBattler::MaxHp] = 150;
  party(0)[PartyBattler::En] = 7;
  party(0)[PartyBattler::MaxEn] = 12345;
  party(0)[PartyBattler::Mp] = 0;
  party(0)[PartyBattler::MaxMp] = 3;
  // Character 42 is slot 2, whose lines are 7 to 9. They are filled with spaces, not left with the
  // old figures.
  state().PartyOrder.Absent[42] = 1;
  Results();
  EXPECT_EQ(Line(state(), 1), u"HP   120/  150");
  EXPECT_EQ(Line(state(), 2), u"EN     7/12345");
  EXPECT_EQ(Line(state(), 3), u"MP     0/    3");
  for (int k = 7; k <= 9; ++k) EXPECT_EQ(Line(state(), k), u"              ");
}

// The text of nine outlined ASCII cells queued from index first.
std::string PopupAt(const CDx_Gr& gr, int x, int y) {
  std::string out;
  // Reads the text back from the glyph picture: cells 16 wide and 32 high, sixteen to a row, so sx
  // 144 and sy 96 give 9 + 16 * 3 = 57, the digit 9. The size check takes one quad per place and
  // keeps the characters in order; with no match the text stays empty.
  for (const auto& q : menutest::QueuedQuads(gr))
    for (int k = 0; k < 9; ++k)
      if (q.x == x + 20 * k && q.y == y && q.w == 32 && q.h == 64) {
        if (static_cast<int>(out.size()) == k) out += static_cast<char>(q.sx / 16 + 16 * (q.sy / 32));
      }
  return out;
}

std::uint32_t ColourAt(const CDx_Gr& gr, int x, int y) {
  for (const auto& q : menutest::QueuedQuads(gr))
    if (q.x == x && q.y == y && q.w == 32) return q.colour;
  // No quad at that place. 0 is fully transparent black and matches none of the colours the tests
  // expect.
  return 0;
}

TEST_F(SettlementTest, AHealPopsUpAsANineWideNumberInTheGainColour) {
  for (int item_type : {2, 4}) {
    SetUp();
    world().Data.ItemRecords[9][ItemRecord::Type] = item_type;
    state().CommandsEntered = 1;
    state().PartyCommandKind[1] = BattleCommand::Item;
    at(BattleControl::CurrentActor) = 1;
    party(1)[PartyBattler::ItemId] = 9;
    party(1)[PartyBattler::OwnSide] = 1;
    party(1)[PartyBattler::MemberTarget] = 3;
    party(1)[PartyBattler::Success] = 1;
    party(3)[PartyBattler::Affected] = 1;
    party(3)[PartyBattler::ScreenX] = 900;
    party(3)[PartyBattler::ScreenY] = 200;
    // Gains are held as negative numbers until phase 5, tick 1, where the sign is turned and the
    // colour is chosen.
    party(0)[PartyBattler::PopUp] = -40;  // the single target's number on slot 0
    at(BattleControl::ActionPhase) = 5;
    at(BattleControl::PhaseTick) = 1;
    Results();
    EXPECT_EQ(party(0)[PartyBattler::PopUp], 40);
    at(BattleControl::ActionPhase) = 6;
    at(BattleControl::PopUpRise) = 0;
    // Drops the quads of the call before, so that just this frame's number is read.
    game->dx_gr->ClearSprites();
    Results();
    // Risen by 2 this frame.
    EXPECT_EQ(PopupAt(*game->dx_gr, 852, 398), "       40");
    EXPECT_EQ(ColourAt(*game->dx_gr, 852, 398), item_type == 4 ? 0xFF00FFFFu : 0xFF00FF9Fu);
  }
}

// A member's drain shows the loss over the target and the gain over the
// caster, both as plain numbers: the sign rule turns the caster's value.
// Member 0 draining member 3 is both the side's register and the caster, so
// that one value holds the gain until the rule turns it.
TEST_F(SettlementTest, ADrainShowsTheDamageOverTheTargetAndTheGainOverTheCaster) {
  // Target positions follow the side: an enemy's number is at x + 16, here 200 + 16 = 216, and a
  // member's at x - 48, here 900 - 48 = 852; both are 200 further down.
  struct Case {
    const char* what;
    int type, flag, caster;
    bool on_party;
    int target;
    int target_x, target_y;  // where the target's number is drawn
    std::uint32_t drain_colour;
  } cases[] = {
      {"member 2 drains the MP of enemy 1", 25, BattleControl::MpDrain, 2, false, 1, 216, 260, 0xFF00FFFFu},
      {"member 0 drains the HP of member 3", 23, BattleControl::HpDrain, 0, true, 3, 852, 400, 0xFF00FF9Fu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    world().Data.MagicRecords[30][MagicRecord::Type] = k.type;
    state().CommandsEntered = 1;
    state().PartyCommandKind[k.caster] = BattleCommand::Magic;
    at(BattleControl::CurrentActor) = k.caster;
    at(k.flag) = 1;
    PartyBattler& caster = party(k.caster);
    caster[PartyBattler::MagicId] = 30;
    caster[PartyBattler::OwnSide] = k.on_party ? 1 : 0;
    caster[k.on_party ? PartyBattler::MemberTarget : PartyBattler::EnemyTarget] = k.target;
    caster[PartyBattler::Success] = 1;
    caster[PartyBattler::ScreenX] = 1000;
    caster[PartyBattler::ScreenY] = 100;
    caster[PartyBattler::PopUp] = -9;  // the caster's gain
    if (k.on_party) {
      party(k.target)[PartyBattler::Affected] = 1;
      party(k.target)[PartyBattler::ScreenX] = 900;
      party(k.target)[PartyBattler::ScreenY] = 200;
      // Slot 0 is the caster: the register holds the gain above.
    } else {
      enemy(k.target)[EnemyBattler::Affected] = 1;
      enemy(k.target)[EnemyBattler::ScreenX] = 200;
      enemy(k.target)[EnemyBattler::ScreenY] = 60;
      // A single target's loss is read from slot 0 even though the target is slot 1, while its
      // place on the screen comes from the target.
      enemy(0)[EnemyBattler::PopUp] = 9;  // the target's loss, on slot 0
    }
    at(BattleControl::ActionPhase) = 5;
    at(BattleControl::PhaseTick) = 1;
    Results();
    EXPECT_EQ(caster[PartyBattler::PopUp], 9);
    at(BattleControl::ActionPhase) = 11;
    game->dx_gr->ClearSprites();
    Results();
    EXPECT_EQ(PopupAt(*game->dx_gr, k.target_x, k.target_y), "        9");
    EXPECT_EQ(ColourAt(*game->dx_gr, k.target_x, k.target_y), 0xFFFFFFFFu);
    EXPECT_EQ(PopupAt(*game->dx_gr, 952, 300), "        9");
    // The loss is white and the gain has the colour of the drained kind. The caster's number is at
    // 1000 - 48 = 952 and 100 + 200 = 300.
    EXPECT_EQ(ColourAt(*game->dx_gr, 952, 300), k.drain_colour);
    TearDown();
  }
}

// An all-target action shows each target's own number over it: a member's
// spell on four enemies, one of which resisted it, and an enemy's spell on
// the whole party. Slots that are empty or fallen show nothing.
TEST_F(SettlementTest, AnAllTargetActionShowsEveryTargetsOwnNumber) {
  MagicRecord& spell = world().Data.MagicRecords[12];
  spell[MagicRecord::Type] = 13;  // attack
  spell[MagicRecord::ElementCode] = 2;
  state().CommandsEntered = 1;
  state().PartyOrder.PartySize = 5;
  state().PartyCommandKind[0] = BattleCommand::Magic;
  at(BattleControl::CurrentActor) = 0;
  party(0)[PartyBattler::MagicId] = 12;
  party(0)[PartyBattler::AllTargets] = 1;
  party(0)[PartyBattler::Success] = 1;
  for (int e = 0; e < 6; ++e) {
    enemy(e)[EnemyBattler::ScreenX] = 100 * e;
    enemy(e)[EnemyBattler::ScreenY] = 10 * e;
    enemy(e)[EnemyBattler::Absent] = e >= 4;
    // The empty slots 4 and 5 are marked as affected too, so their silence must come from their
    // absence. Enemy 2 is present but not affected and shows a miss.
    enemy(e)[EnemyBattler::Affected] = e != 2;
    enemy(e)[EnemyBattler::PopUp] = e < 4 ? 11 + e : 0;
  }
  at(BattleControl::ActionPhase) = 10;
  Results();
  const char* want[4] = {"       11", "       12", "   miss!!", "       14"};
  for (int e = 0; e < 4; ++e) EXPECT_EQ(PopupAt(*game->dx_gr, 100 * e + 16, 10 * e + 200), want[e]) << e;
  for (int e = 4; e < 6; ++e) EXPECT_EQ(PopupAt(*game->dx_gr, 100 * e + 16, 10 * e + 200), "") << e;

  game->dx_gr->ClearSprites();
  // The acting battler is given as battler number 6 and as enemy slot 1; the two have to agree.
  at(BattleControl::CurrentActor) = 5 + 1;
  at(BattleControl::ActingEnemySlot) = 1;
  enemy(1)[EnemyBattler::ActMagic] = 1;
  enemy(1)[EnemyBattler::MagicId] = 12;
  enemy(1)[EnemyBattler::AllTargets] = 1;
  enemy(1)[EnemyBattler::Success] = 1;
  for (int s = 0; s < 5; ++s) {
    party(s)[PartyBattler::ScreenX] = 800 + 10 * s;
    party(s)[PartyBattler::ScreenY] = 80 * s;
    party(s)[PartyBattler::Affected] = s != 4;
    party(s)[PartyBattler::PopUp] = 20 + s;
  }
  // Member 4 is both fallen and not affected; being fallen must win, or a miss would appear over
  // it.
  party(4)[PartyBattler::DownFlag] = 1;
  Results();
  for (int s = 0; s < 4; ++s)
    EXPECT_EQ(PopupAt(*game->dx_gr, 800 + 10 * s - 48, 80 * s + 200), "       " + std::to_string(20 + s)) << s;
  EXPECT_EQ(PopupAt(*game->dx_gr, 840 - 48, 520), "") << "a fallen member it did not reach";
}

// An enemy's drain: the sign rules turn the enemy's own gain into a plain
// number (rule 3) and never touch a member's record as a caster's (rules 1
// and 2 are for a party caster); the colours follow the drain's kind.
TEST_F(SettlementTest, TheDrainSignRulesOfAnEnemyCaster) {
  struct Case {
    const char* what;
    int drain_flag;
    std::int32_t p0, b;    // the member's and the acting enemy's values before
    std::int32_t p0_after, b_after;
    std::uint32_t value_colour, drain_colour;
  };
  // In the first three rows the member's loss is positive already and stays as it is. In the last
  // one the member's value is a gain: -6 turns to 6 and the value colour changes from white to the
  // gain colour, with the enemy's own value at 0.
  const Case cases[] = {
      {"HP drain from a member", BattleControl::HpDrain, 9, -9, 9, 9, 0xFFFFFFFFu, 0xFF00FF9Fu},
      {"MP drain", BattleControl::MpDrain, 4, -4, 4, 4, 0xFFFFFFFFu, 0xFF00FFFFu},
      {"EN drain", BattleControl::EnDrain, 3, -3, 3, 3, 0xFFFFFFFFu, 0xFFFFFF00u},
      {"a gain on the party side is no caster's", BattleControl::HpDrain, -6, 0, 6, 0, 0xFF00FF9Fu, 0xFF00FF9Fu},
  };
  for (const Case& k : cases) {
    SetUp();
    state().CommandsEntered = 1;
    at(BattleControl::CurrentActor) = 5 + 2;
    at(BattleControl::ActingEnemySlot) = 2;
    at(k.drain_flag) = 1;
    party(0)[PartyBattler::PopUp] = k.p0;
    enemy(2)[EnemyBattler::PopUp] = k.b;
    at(BattleControl::ActionPhase) = 5;
    at(BattleControl::PhaseTick) = 1;
    Results();
    EXPECT_EQ(party(0)[PartyBattler::PopUp], k.p0_after) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::PopUp], k.b_after) << k.what;
    // The colours are chosen in this frame and kept in the static latch for the frames that draw
    // the number, so they can be read without drawing.
    EXPECT_EQ(CObjectIcDXBtl40::Latch().PopupValueColour, k.value_colour) << k.what;
    EXPECT_EQ(CObjectIcDXBtl40::Latch().DrainPopupColour, k.drain_colour) << k.what;
  }
}

TEST_F(SettlementTest, AMissedAttackShowsMissOverTheEnemyAndAGuardingEnemyItsLabel) {
  state().CommandsEntered = 1;
  state().PartyCommandKind[0] = BattleCommand::Attack;
  at(BattleControl::CurrentActor) = 0;
  party(0)[PartyBattler::EnemyTarget] = 2;
  party(0)[PartyBattler::Success] = 0;
  enemy(2)[EnemyBattler::ScreenX] = 300;
  enemy(2)[EnemyBattler::ScreenY] = 100;
  // The size type moves the label: with type 3 it stands at 300 + 112 and 100 + 440, where the
  // enemy in slot 4 below gets + 16 and + 200.
  state().FormationTable.SizeTypes[7][2] = 3;
  at(BattleControl::ActionPhase) = 10;
  Results();
  EXPECT_EQ(PopupAt(*game->dx_gr, 412, 540), "   miss!!");

  game->dx_gr->ClearSprites();
  state().PartyOrder.PartySize = 5;
  // The member's command and its miss are still in the state; changing the actor must be enough to
  // show the guard label instead.
  at(BattleControl::CurrentActor) = 5 + 4;
  at(BattleControl::ActingEnemySlot) = 4;
  enemy(4)[EnemyBattler::ActGuard] = 1;
  enemy(4)[EnemyBattler::ScreenX] = 100;
  enemy(4)[EnemyBattler::ScreenY] = 50;
  Results();
  EXPECT_EQ(PopupAt(*game->dx_gr, 116, 250), "  guard!!");
}

TEST_F(SettlementTest, AilmentIconsStandBesideTheNamesOfTheMembersWithThem) {
  party(1)[PartyBattler::Ailments + Ailment::Poison] = 1;
  party(1)[PartyBattler::Ailments + Ailment::Silence] = 1;
  party(2)[PartyBattler::Ailments + Ailment::Down] = 1;  // Down has no icon
  CObjectIcDXBtl40().DrawAilmentIcons();
  const auto quads = menutest::QueuedQuads(*game->dx_gr);
  ASSERT_EQ(quads.size(), 2u);
  // Both icons belong to member 1, at one height and 140 apart, taken from 16-wide cells and drawn
  // at 32.
  EXPECT_EQ(quads[0], (menutest::QueuedQuad{1104, 720 - 136 + 25, 32, 32, 96, 0, 16, 16, 0xFFFFFFFF}));
  EXPECT_EQ(quads[1], (menutest::QueuedQuad{1104 + 140, 720 - 136 + 25, 32, 32, 176, 0, 16, 16, 0xFFFFFFFF}));

  game->dx_gr->ClearSprites();
  // An open spell list hides the icons although the ailments are still set.
  state().MagicListOpen = 1;
  CObjectIcDXBtl40().DrawAilmentIcons();
  EXPECT_EQ(game->dx_gr->QuadCount(), 0u);
}

}  // namespace
