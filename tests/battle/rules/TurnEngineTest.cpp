// The turn engine: the enemies' action choice, the turn order, confusion,
// the timeline of each kind of action, the hand-over and the attribute sets.
#include <utility>

#include "battle/rules/BattleTypes.h"
#include "tests/battle/rules/TurnEngineFixture.h"

namespace {

// One run of the weighted choice over an enemy's action table. `draws` holds the scripted rolls in
// the order they are consumed, and `ranges` holds the inclusive bounds each roll must have been
// requested with, so a case pins the bounds as well as the entry picked.
struct ChoiceCase {
  const char* what;
  std::vector<std::int32_t> weights;  // w0..w6, the rest 0
  std::vector<std::int32_t> draws;
  // Index of the entry expected: 0 to 6 are the weighted ones, 7 is the fallback stored at ints 28
  // to 31 of the table.
  int entry;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
};

// The chance left shrinks as entries are passed over. With weights 30/30/40 a first roll of 30 in
// 0..99 misses entry 0, since 30 is not below 30, so the next roll is made in 0..69 and 29 takes
// entry 1. An entry of weight 0 still costs a roll and leaves the range as it was, which is why
// the all-zero table consumes seven draws before it falls back.
TEST(EnemyActionChoice, EachWeightIsItsEntrysChanceAndTheFallbackTakesTheRest) {
  const ChoiceCase cases[] = {
      {"first entry", {30, 30, 40}, {29}, 0, {{0, 99}}},
      {"second entry from what the first left", {30, 30, 40}, {30, 29}, 1, {{0, 99}, {0, 69}}},
      {"30/30/40 never reaches the fallback", {30, 30, 40}, {99, 69, 39}, 2, {{0, 99}, {0, 69}, {0, 39}}},
      {"all weights 0: the fallback", {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, 7,
       {{0, 99}, {0, 99}, {0, 99}, {0, 99}, {0, 99}, {0, 99}, {0, 99}}},
      {"last entry", {10, 0, 0, 0, 0, 0, 5}, {10, 0, 0, 0, 0, 0, 4}, 6,
       {{0, 99}, {0, 89}, {0, 89}, {0, 89}, {0, 89}, {0, 89}, {0, 89}}},
      {"what the seven leave goes to the fallback", {10, 0, 0, 0, 0, 0, 5}, {10, 0, 0, 0, 0, 0, 5}, 7,
       {{0, 99}, {0, 89}, {0, 89}, {0, 89}, {0, 89}, {0, 89}, {0, 89}}},
      {"weights past 100: the next entry takes all that is left", {70, 40, 20}, {70, 0}, 1, {{0, 99}, {0, 29}}},
  };
  for (const auto& c : cases) {
    std::int32_t table[32] = {};
    // Each entry is four ints with its weight in the last, so entry 6 has its weight at index 27.
    // The rest stays 0 from the initialiser.
    for (std::size_t k = 0; k < c.weights.size(); ++k) table[4 * k + 3] = c.weights[k];
    // The script is not handed to the BattleRng: it supplies the rolls while it is in scope, so it
    // has to exist before the rule is called and be a new one for each case.
    ScriptedDraws draws(c.draws);
    BattleRng rng;
    EXPECT_EQ(CObjectIcDXBtl::ChooseEnemyAction(rng, table), c.entry) << c.what;
    EXPECT_EQ(draws.Requests(), c.ranges) << c.what;
    // Together with the ranges this shows that the choice stops rolling as soon as an entry is
    // taken.
    EXPECT_EQ(draws.Remaining(), 0u) << c.what;
  }
}

// The expected keys fit spd - spd/64 + draw, with the draw taken in 0..spd/32 and whole-number
// division. For speed 128 that is 126 plus 0..4, so the key runs from 126 to 130. Below 32 the
// range is 0..0, yet a draw is still requested, and scripts for a round have to provide it.
TEST(TurnOrder, KeyIsSpeedWithItsSpread) {
  struct Case {
    std::int32_t spd, draw, key;
    std::pair<std::int32_t, std::int32_t> range;
  };
  const Case cases[] = {{31, 0, 31, {0, 0}},  {64, 0, 63, {0, 2}},  {64, 2, 65, {0, 2}},
                        {128, 0, 126, {0, 4}}, {128, 4, 130, {0, 4}}, {0, 0, 0, {0, 0}}};
  for (const auto& c : cases) {
    ScriptedDraws draws({c.draw});
    BattleRng rng;
    EXPECT_EQ(CObjectIcDXBtl::TurnOrderKey(rng, c.spd), c.key) << c.spd;
    ASSERT_EQ(draws.Requests().size(), 1u);
    EXPECT_EQ(draws.Requests()[0], c.range) << c.spd;
  }
}

// The expected orders are those of a pass over battlers four places apart followed by a pass over
// neighbours. In the first case the coarse pass gives 8, 1, 10, 3, 4, 5, 2, 7, 0, 9, 6, and the
// fine pass then moves only smaller keys back. Ties therefore do not simply come out in battler
// order: 10 stands before 4 and 5 before 0, and replacing this with a plain stable sort would
// change who acts first.
TEST(TurnOrder, SortPutsTheLargestKeyFirstAndTheFinePassNeverSwapsEqualKeys) {
  struct Case {
    std::vector<std::int32_t> keys;
    std::vector<std::int32_t> order;
  };
  const Case cases[] = {
      {{10, 20, 10, 30, 20, 10, 5, 5, 40, 10, 20}, {8, 3, 1, 10, 4, 5, 2, 0, 9, 7, 6}},
      // The coarse pass moves battler 4 ahead and battler 0 behind 1-3.
      {{7, 7, 7, 7, 9, 7, 7, 7, 7, 7, 7}, {4, 1, 2, 3, 0, 5, 6, 7, 8, 9, 10}},
      {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    // Same layout as the turn order in the battle control: battler number at the even index, its
    // key right after it, eleven pairs in all.
    std::int32_t pairs[22];
    for (int i = 0; i < 11; ++i) {
      pairs[2 * i] = i;
      pairs[2 * i + 1] = c.keys[i];
    }
    CObjectIcDXBtl::SortTurnOrder(pairs);
    std::vector<std::int32_t> order;
    for (int i = 0; i < 11; ++i) {
      order.push_back(pairs[2 * i]);
      EXPECT_EQ(pairs[2 * i + 1], c.keys[pairs[2 * i]]) << "the key moves with its battler";
    }
    EXPECT_EQ(order, c.order);
  }
}

// The arguments are enemy slot, action slot, kind, id and side. Action slot 1 is used throughout,
// so each field is read at offset + 1. Writing three kinds in turn over the same slot shows that
// flags and ids of the previous kind do not survive, which matters because the flags are separate
// fields and two could otherwise be set at once.
TEST_F(TurnEngineTest, SetEnemyActionWritesOneKindAndClearsTheRest) {
  CObjectIcDXBtl rules;
  rules.SetEnemyAction(2, 1, EnemyActionKind::MagicAll, 33, 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::ActMagic + 1], 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::AllTargets + 1], 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::MagicId + 1], 33);
  EXPECT_EQ(enemy(2)[EnemyBattler::OwnSide + 1], 1);
  rules.SetEnemyAction(2, 1, EnemyActionKind::ItemOne, 7, 0);
  EXPECT_EQ(enemy(2)[EnemyBattler::ActMagic + 1], 0);
  EXPECT_EQ(enemy(2)[EnemyBattler::ActItem + 1], 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::AllTargets + 1], 0);
  EXPECT_EQ(enemy(2)[EnemyBattler::MagicId + 1], 0);
  EXPECT_EQ(enemy(2)[EnemyBattler::ItemId + 1], 7);
  // The id 9 and side 1 passed here must both be dropped: ItemId goes from 7 back to 0 and OwnSide
  // stays 0.
  rules.SetEnemyAction(2, 1, EnemyActionKind::NoAction, 9, 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::ActNone + 1], 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::ItemId + 1], 0);
  EXPECT_EQ(enemy(2)[EnemyBattler::OwnSide + 1], 0) << "NoAction stores no side";
  // Kind 8 must be turned away before the clearing step, or ActNone from the call above would be
  // lost and the slot would be left with no action at all.
  rules.SetEnemyAction(2, 1, 8, 9, 1);
  EXPECT_EQ(enemy(2)[EnemyBattler::ActNone + 1], 1) << "an unknown kind changes nothing";
}

// Follows one whole round start through a single script, so the order of the steps is fixed as
// well as their results: a step that rolls earlier, later or once more shifts every later value in
// the script.
TEST_F(TurnEngineTest, RoundStartRegeneratesChoosesSortsAndTargets) {
  party(0)[PartyBattler::En] = 5;
  party(0)[PartyBattler::MaxEn] = 20;
  party(1)[PartyBattler::En] = party(1)[PartyBattler::MaxEn] = 20;
  party(2)[PartyBattler::En] = 5;
  party(2)[PartyBattler::MaxEn] = 20;
  party(2)[PartyBattler::Ailments + Ailment::Stone] = 1;
  // One point below the maximum, to show the cap: member 0 gains 3 from the same maximum, while
  // this one stops at 20 instead of reaching 22.
  party(3)[PartyBattler::En] = 19;
  party(3)[PartyBattler::MaxEn] = 20;
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Spd] = 10 * (s + 1);
  // Absent enemies make no action choice, so the script has one choice roll only, but they still
  // get a key and two targets. That gives 1 + 11 + 12 = 24 draws.
  for (int s = 1; s < 6; ++s) enemy(s)[EnemyBattler::Absent] = 1;
  enemy(0)[EnemyBattler::Spd] = 35;
  // Enemy 0: entry 0 Attack (weight 50), fallback Guard.
  at(BattleControl::EnemyActionTables + 3) = 50;
  at(BattleControl::EnemyActionTables + 28) = EnemyActionKind::Guard;
  state().CommandsEntered = 1;
  // The choice (one draw), eleven keys (speeds below 32 draw from 0..0, 35
  // to 63 from 0..1), then a member target and an enemy target for each of
  // the six enemy slots.
  ScriptedDraws draws({10, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  BattleRng rng;
  CObjectIcDXBtl().StartRound(rng);
  EXPECT_EQ(draws.Remaining(), 0u);
  EXPECT_EQ(party(0)[PartyBattler::En], 8);
  EXPECT_EQ(party(1)[PartyBattler::En], 20);
  EXPECT_EQ(party(2)[PartyBattler::En], 5) << "a stoned member gains nothing";
  EXPECT_EQ(party(3)[PartyBattler::En], 20);
  EXPECT_EQ(enemy(0)[EnemyBattler::ActAttack], 1);
  EXPECT_EQ(at(BattleControl::RoundStarted), 1);
  // Keys 36, 50, 40, 30, 20, 10 then the absent enemies at speed 10.
  EXPECT_EQ(at(BattleControl::TurnOrder + 0), 4);
  EXPECT_EQ(at(BattleControl::TurnOrder + 2), 3);
  EXPECT_EQ(at(BattleControl::TurnOrder + 4), 5);
  // Index 5 is the key of the third pair. Enemy 0 has speed 35, so its key is 35 - 0 + 1 = 36,
  // which puts it (battler 5) behind members 4 and 3 with 50 and 40.
  EXPECT_EQ(at(BattleControl::TurnOrder + 5), 36);
  // Member candidates 0, 1, 3, 4; the draw 2 gives member 3.
  EXPECT_EQ(enemy(0)[EnemyBattler::MemberTarget], 3);
  EXPECT_EQ(enemy(0)[EnemyBattler::EnemyTarget], 0);
}

// The preparation that follows a round's last action stands for the next
// round's first actor: its confusion is not rolled, and its all-target
// action on a side with one battler in action stays all-target.
TEST_F(TurnEngineTest, TheFirstActorOfARoundIsNotPreparedAgain) {
  for (int s = 1; s < 6; ++s) enemy(s)[EnemyBattler::Absent] = 1;
  party(2)[PartyBattler::Ailments + Ailment::Confusion] = 1;
  party(2)[PartyBattler::AllTargets] = 1;  // on the enemies, one of them in action
  // Member 2 needs the largest key to be the first actor. All speeds are below 32, so the keys
  // have no spread and 20 beats 10 whatever is drawn.
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Spd] = s == 2 ? 20 : 10;
  state().PartyCommandKind[2] = BattleCommand::Magic;
  state().CommandsEntered = 1;
  at(BattleControl::ActionInitialised) = 1;  // left by the last action of the round before
  // The round's own draws (keys, enemy 0's action, default targets); none
  // for confusion, which draws in 0 to 9999.
  ScriptedDraws draws(std::vector<std::int32_t>(40, 0));
  // One call both starts the round and takes up the first actor. ActionInitialised is still 1 from
  // before, so the preparation that would roll confusion and narrow the targets is passed over.
  CObjectIcDXBtl().UpdateTurn();
  EXPECT_EQ(at(BattleControl::CurrentActor), 2);
  EXPECT_EQ(state().PartyCommandKind[2], BattleCommand::Magic);
  EXPECT_EQ(party(2)[PartyBattler::AllTargets], 1);
  EXPECT_EQ(draws.Faults(), 0u);
  for (const auto& [lo, hi] : draws.Requests()) EXPECT_NE(hi, 9999) << "a confusion roll";
}

// `draws` lists the rolls of one confused member: first the ones that pick the command, then one
// for the side and one for the target. A `member_target` of -1 means the field must keep the value
// the test put there.
struct ConfusionCase {
  const char* what;
  std::vector<std::int32_t> draws;
  int command;
  int own_side;
  int member_target;
};

// The cases sit on both sides of each threshold. A first roll below 2000 gives Attack; otherwise a
// second below 9500 picks from the learned spells by index; otherwise a third below 3333 gives
// NoAction, and a fourth splits Guard from Escape at 5000. The side swaps from a roll of 33
// upwards, as 0 and 10 keep it and 33 does not.
TEST_F(TurnEngineTest, ConfusionReplacesTheCommandAndMaySwapTheSide) {
  // Member 1 has learned spells 5 (one target) and 8 (refused).
  const int c = state().PartyOrder.PartyIds[1];
  world().Data.LearnedSkills.Counts[c] = 2;
  world().Data.LearnedSkills.Lists[c][0].SpellId = 5;
  world().Data.LearnedSkills.Lists[c][1].SpellId = 8;
  const ConfusionCase cases[] = {
      {"attack on the enemies", {1999, 0, 3}, BattleCommand::Attack, 0, -1},
      {"attack on its own side", {1999, 33, 2}, BattleCommand::Attack, 1, 2},
      {"a learned spell", {2000, 9499, 0, 10, 0}, BattleCommand::Magic, 0, -1},
      {"a refused spell", {2000, 9499, 1, 10, 0}, BattleCommand::NoAction, 0, -1},
      {"no action", {2000, 9500, 3332, 10, 0}, BattleCommand::NoAction, 0, -1},
      {"guard", {2000, 9500, 3333, 4999, 10, 0}, BattleCommand::Guard, 0, -1},
      {"escape", {2000, 9500, 3333, 5000, 10, 0}, BattleCommand::Escape, 0, -1},
  };
  for (const auto& k : cases) {
    // Starts each case with a new Game, which drops everything written to the old one. Spells,
    // ailment and current actor therefore have to be written after this call.
    SetUp();
    world().Data.LearnedSkills.Counts[c] = 2;
    world().Data.LearnedSkills.Lists[c][0].SpellId = 5;
    world().Data.LearnedSkills.Lists[c][1].SpellId = 8;
    world().Data.MagicRecords[5][MagicRecord::TargetScope] = 1;
    party(1)[PartyBattler::Ailments + Ailment::Confusion] = 1;
    party(1)[PartyBattler::MemberTarget] = -1;
    state().PartyCommandKind[1] = BattleCommand::Guard;
    at(BattleControl::CurrentActor) = 1;
    ScriptedDraws draws(k.draws);
    BattleRng rng;
    CObjectIcDXBtl().InitialiseAction(rng);
    EXPECT_EQ(state().PartyCommandKind[1], k.command) << k.what;
    EXPECT_EQ(party(1)[PartyBattler::OwnSide], k.own_side) << k.what;
    EXPECT_EQ(party(1)[PartyBattler::MemberTarget], k.member_target) << k.what;
    // Even NoAction, Guard and Escape use up their side and target rolls, so those two draws do
    // not depend on the command chosen.
    EXPECT_EQ(draws.Remaining(), 0u) << k.what;
  }
}

// The script is the one that yields Escape in the test above. With Escaped already set the same
// rolls must end in NoAction, so a member who has left does not run a second time.
TEST_F(TurnEngineTest, ConfusedMemberWhoHasEscapedDoesNothing) {
  party(1)[PartyBattler::Ailments + Ailment::Confusion] = 1;
  party(1)[PartyBattler::Escaped] = 1;
  at(BattleControl::CurrentActor) = 1;
  ScriptedDraws draws({2000, 9500, 3333, 5000, 10, 0});
  BattleRng rng;
  CObjectIcDXBtl().InitialiseAction(rng);
  EXPECT_EQ(state().PartyCommandKind[1], BattleCommand::NoAction);
}

// A confused enemy draws the action it is about to carry out again from its
// own table, then turns on its own side (U >= 33, a new enemy target) or
// keeps to the party (a new member target).
TEST_F(TurnEngineTest, ConfusedEnemyChoosesAgainFromItsTableAndMaySwapTheSide) {
  // The first rolls belong to the table choice, the next to the side, the last to the target. In
  // the second case 60 misses the Attack weight of 50, 10 in the remaining 0..49 takes the spell,
  // 33 turns it on its own side and 3 names the enemy slot.
  struct Case {
    const char* what;
    std::vector<std::int32_t> draws;
    bool attack;
    int own_side, enemy_target, member_target;
  };
  const Case cases[] = {
      {"a blow on the party", {10, 32, 4}, true, 0, -1, 4},
      {"a spell on its own side", {60, 10, 33, 3}, false, 1, 3, -1},
  };
  for (const Case& k : cases) {
    SetUp();
    // Taken after SetUp on purpose: the table lives inside the Game, and a pointer from the case
    // before would point into a deleted one.
    std::int32_t* table = &at(BattleControl::EnemyActionTables + 2 * BattleControl::kEnemyActionInts);
    table[0] = EnemyActionKind::Attack;
    table[3] = 50;
    table[4] = EnemyActionKind::MagicOne;
    table[5] = 11;
    table[7] = 50;
    // The action chosen at the start of the round. It must be gone afterwards, which the ActGuard
    // check below confirms.
    CObjectIcDXBtl().SetEnemyAction(2, 0, EnemyActionKind::Guard, 0, 0);
    enemy(2)[EnemyBattler::Ailments + Ailment::Confusion] = 1;
    enemy(2)[EnemyBattler::EnemyTarget] = -1;
    enemy(2)[EnemyBattler::MemberTarget] = -1;
    // Battler numbers run 0 to 4 for the party and 5 to 10 for the enemies, so enemy slot 2 is
    // battler 7.
    at(BattleControl::CurrentActor) = 5 + 2;
    ScriptedDraws draws(k.draws);
    BattleRng rng;
    CObjectIcDXBtl().InitialiseAction(rng);
    EXPECT_EQ(enemy(2)[EnemyBattler::ActAttack], k.attack ? 1 : 0) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::ActMagic], k.attack ? 0 : 1) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::ActGuard], 0) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::MagicId], k.attack ? 0 : 11) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::OwnSide], k.own_side) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::EnemyTarget], k.enemy_target) << k.what;
    EXPECT_EQ(enemy(2)[EnemyBattler::MemberTarget], k.member_target) << k.what;
    EXPECT_EQ(draws.Remaining(), 0u) << k.what;
  }
}

// With members 1 to 4 down, the party side has one target left and the all-target flag is cleared.
// The preparation also refreshes the counts in the world state, where the six enemies still count
// because none is down or absent.
TEST_F(TurnEngineTest, AllTargetActionOnASideWithOneBattlerLeftBecomesSingle) {
  for (int s = 1; s < 5; ++s) party(s)[PartyBattler::DownFlag] = 1;
  at(BattleControl::CurrentActor) = 5;
  CObjectIcDXBtl().SetEnemyAction(0, 0, EnemyActionKind::MagicAll, 12, 0);
  BattleRng rng;
  CObjectIcDXBtl().InitialiseAction(rng);
  EXPECT_EQ(enemy(0)[EnemyBattler::AllTargets], 0);
  EXPECT_EQ(state().ActivePartyCount, 1);
  EXPECT_EQ(state().StandingPartyCount, 1);
  EXPECT_EQ(state().ActiveEnemyCount, 6);
}

// `command` and `magic_id` matter only when the actor is a party member; the enemy rows always
// carry out the Attack set in the loop. `calls` includes the call that hands the turn on.
struct TimelineCase {
  const char* what;
  int actor;
  int command;
  int magic_id;
  int ailment;  // -1 none
  std::vector<std::int32_t> draws;
  int calls;
};

// Calls of the turn step from the start of an action to the hand-over; an
// action that takes no frames is handed on in its first call.
TEST_F(TurnEngineTest, TimelineLastsItsFramesPerKindOfAction) {
  // An Attack lasts 88 calls and the other full actions 96; spell 90 follows the Attack timeline.
  // The Escape rows stand on both sides of the roll, where 39 gets away and 40 fails at once. An
  // ailment that stops the actor cuts any action to the single call of an empty turn.
  const TimelineCase cases[] = {
      {"party Attack", 0, BattleCommand::Attack, 0, -1, {}, 88},
      {"party spell swung like a weapon", 0, BattleCommand::Magic, 90, -1, {}, 88},
      {"party spell", 0, BattleCommand::Magic, 5, -1, {}, 96},
      {"party Item", 0, BattleCommand::Item, 0, -1, {}, 96},
      {"party Guard", 0, BattleCommand::Guard, 0, -1, {}, 1},
      {"party NoAction", 0, BattleCommand::NoAction, 0, -1, {}, 1},
      {"party Row", 0, BattleCommand::Row, 0, -1, {}, 96},
      {"party Escape that succeeds", 0, BattleCommand::Escape, 0, -1, {39}, 96},
      {"party Escape that fails", 0, BattleCommand::Escape, 0, -1, {40}, 1},
      {"party Attack while asleep", 0, BattleCommand::Attack, 0, Ailment::Sleep, {}, 1},
      {"party Row while paralysed", 0, BattleCommand::Row, 0, Ailment::Paralysis, {}, 1},
      {"enemy action", 5, BattleCommand::Attack, 0, -1, {}, 96},
      {"enemy asleep", 5, BattleCommand::Attack, 0, Ailment::Sleep, {}, 1},
  };
  for (const auto& k : cases) {
    SetUp();
    // Only position 0 matters here, because the count stops when the turn is handed on. The
    // remaining positions are filled with their own index.
    RoundInProgress({k.actor});
    state().PartyCommandKind[0] = k.command;
    party(0)[PartyBattler::MagicId] = k.magic_id;
    CObjectIcDXBtl().SetEnemyAction(0, 0, EnemyActionKind::Attack, 0, 0);
    if (k.ailment >= 0) {
      party(0)[PartyBattler::Ailments + k.ailment] = 1;
      // Set on both sides so the same column serves member and enemy rows, whichever of them is
      // the actor.
      enemy(0)[EnemyBattler::Ailments + k.ailment] = 1;
    }
    // With an empty script any roll is recorded as a fault, so these rows also show that only
    // Escape draws within the turn step.
    CountedScript script(k.draws);
    EXPECT_EQ(CallsUntilHandedOn(), k.calls) << k.what;
    EXPECT_TRUE(script.faults.empty()) << k.what << ": " << ::testing::PrintToString(script.faults);
    EXPECT_EQ(script.draws.Remaining(), 0u) << k.what;
    // Phase and initialised flag must be back at 0 at the hand-over, or the next actor would enter
    // in the middle of a timeline or go unprepared.
    EXPECT_EQ(at(BattleControl::ActionPhase), 0) << k.what;
    EXPECT_EQ(at(BattleControl::ActionInitialised), 0) << k.what;
  }
}

TEST_F(TurnEngineTest, RowAndEscapeChangeTheMemberWhenTheirWalkEnds) {
  RoundInProgress({0, 1});
  state().PartyCommandKind[0] = BattleCommand::Row;
  state().PartyCommandKind[1] = BattleCommand::Escape;
  state().BattleStance[0] = 1;
  // Each call measures from the current turn position, so the first covers member 0's Row and the
  // second, below, member 1's Escape.
  ASSERT_EQ(CallsUntilHandedOn(), 96);
  EXPECT_EQ(party(0)[PartyBattler::BackRow], 1);
  EXPECT_EQ(state().BattleStance[0], 0);
  EXPECT_EQ(at(BattleControl::RowStepCounter), 0);
  // Installed only for the second turn, whose single Escape roll of 0 succeeds.
  ScriptedDraws draws({0});
  ASSERT_EQ(CallsUntilHandedOn(), 96);
  EXPECT_EQ(party(1)[PartyBattler::Escaped], 1);
  EXPECT_EQ(at(BattleControl::RunStepCounter), 0);
}

// An action after one that took no frames starts from its first tick, so its
// phase 0 lasts a whole 8 frames and its tick 1 comes.
TEST_F(TurnEngineTest, ActionAfterAnEmptyTurnStartsFromItsFirstTick) {
  RoundInProgress({0, 1});
  state().PartyCommandKind[0] = BattleCommand::Guard;
  state().PartyCommandKind[1] = BattleCommand::Attack;
  ASSERT_EQ(CallsUntilHandedOn(), 1);
  CObjectIcDXBtl rules;
  rules.UpdateTurn();
  EXPECT_EQ(at(BattleControl::CurrentActor), 1);
  EXPECT_EQ(at(BattleControl::PhaseTick), 1);
  // One call of the Attack was already made above, so 88 - 1 = 87 remain. A tick carried over from
  // the empty turn would make this number smaller.
  EXPECT_EQ(CallsUntilHandedOn(), 87);
}

// A member that cannot move rolls no stale Escape round after round and is
// not counted as escaped; every other command it chose stays, so a sleeping
// member that chose Guard still guards.
TEST_F(TurnEngineTest, MemberThatCannotMoveKeepsItsCommandButRollsNoEscape) {
  // Three ailments by four commands, each from a new game. The empty script matters most for
  // Escape, whose roll must not be made at all, not merely ignored.
  for (int ailment : {Ailment::Sleep, Ailment::Paralysis, Ailment::Stone})
    for (int command : {BattleCommand::Escape, BattleCommand::Guard, BattleCommand::Row, BattleCommand::Attack}) {
      SetUp();
      RoundInProgress({0});
      state().PartyCommandKind[0] = command;
      party(0)[PartyBattler::Ailments + ailment] = 1;
      CountedScript script({});
      EXPECT_EQ(CallsUntilHandedOn(), 1) << ailment << " " << command;
      EXPECT_TRUE(script.faults.empty()) << ailment << " " << command << ": a draw was made";
      EXPECT_EQ(party(0)[PartyBattler::Escaped], 0) << ailment << " " << command;
      EXPECT_EQ(state().PartyCommandKind[0], command) << ailment;
      EXPECT_EQ(party(0)[PartyBattler::BackRow], 0) << ailment << " " << command << ": no row change";
    }
}

TEST_F(TurnEngineTest, LastTurnEndsTheRound) {
  std::vector<int> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  RoundInProgress(order);
  for (int s = 0; s < 5; ++s) state().PartyCommandKind[s] = BattleCommand::Guard;
  for (int s = 0; s < 6; ++s) enemy(s)[EnemyBattler::Absent] = 1;
  CObjectIcDXBtl rules;
  std::vector<int> actors;
  // Guarding members and absent enemies each use one call, so eleven calls walk the whole order
  // and the last of them ends the round.
  for (int n = 0; n < 11; ++n) {
    rules.UpdateTurn();
    actors.push_back(at(BattleControl::CurrentActor));
  }
  EXPECT_EQ(actors, order);
  EXPECT_EQ(at(BattleControl::EndOfRound), 1);
  EXPECT_EQ(at(BattleControl::TurnPosition), 10) << "left on the last actor for the end of the round";
  EXPECT_EQ(at(BattleControl::ActionPhase), 12) << "with the enemies out the battle is decided at once";
  // With the end of the round pending, a further call must not move the position past 10, the last
  // of the eleven pairs.
  rules.UpdateTurn();
  EXPECT_EQ(at(BattleControl::TurnPosition), 10) << "the acting section stands still";
}

// In the two boss formations an enemy with an extra action acts twice in
// its turn, unless its turn is the round's last.
TEST_F(TurnEngineTest, BossActsAgainWithItsNextActionSlot) {
  // First in the order, enemy 0 runs two timelines, 2 * 96 = 192 calls, before the position moves.
  // Last in the order, it gets 96 and its second action is left out. In both cases the action slot
  // must return to 0, or the next enemy would act from its slot 1.
  for (int last : {0, 1}) {
    SetUp();
    state().FormationIndex = 80;
    enemy(0)[EnemyBattler::ExtraActions] = 1;
    if (last)
      RoundInProgress({0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 5});
    else
      RoundInProgress({5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10});
    // The position and its twin are written together, as the fixture does when it sets up a round.
    if (last) at(BattleControl::TurnPosition) = at(BattleControl::TurnPositionTwin) = 10;
    CObjectIcDXBtl().SetEnemyAction(0, 0, EnemyActionKind::Attack, 0, 0);
    CObjectIcDXBtl().SetEnemyAction(0, 1, EnemyActionKind::MagicOne, 3, 0);
    EXPECT_EQ(CallsUntilHandedOn(), last ? 96 : 192) << last;
    EXPECT_EQ(at(BattleControl::EnemyActionSlot), 0);
  }
}

// The attribute sets follow what each battler does now: the acting enemy's
// extra action strikes with its own element, and a piece of armour taken
// off leaves no weakness behind.
TEST_F(TurnEngineTest, AttributeSetsAreRebuiltFromTheCurrentAction) {
  // Codes are not bit numbers: 2, 3, 4 and 10 map to bits 0, 1, 3 and 2. The sources are given
  // different codes so that each set shows which one it came from.
  world().Data.MagicRecords[3][MagicRecord::ElementCode] = 3;  // bit 1
  world().Data.ItemRecords[200][ItemRecord::WeaknessCode] = 4;  // bit 3
  world().Data.ItemRecords[150][ItemRecord::AttackCode] = 10;  // bit 2
  enemy(0)[EnemyBattler::Attributes + 0] = 2;                   // bit 0
  CObjectIcDXBtl rules;
  rules.SetEnemyAction(0, 0, EnemyActionKind::Attack, 0, 0);
  rules.SetEnemyAction(0, 1, EnemyActionKind::MagicOne, 3, 0);
  party(2)[PartyBattler::Armour + 1] = 200;
  party(2)[PartyBattler::Weapon] = 150;
  state().PartyCommandKind[2] = BattleCommand::Attack;
  at(BattleControl::CurrentActor) = 5;
  rules.UpdateAttributes();
  EXPECT_EQ(battle().EnemyAttributes[0][BattleAttributes::AttackSet], 1 << 0);
  EXPECT_EQ(battle().PartyAttributes[2][BattleAttributes::AttackSet], 1 << 2);
  EXPECT_EQ(battle().PartyAttributes[2][BattleAttributes::WeaknessSet], 1 << 3);
  EXPECT_EQ(party(2)[PartyBattler::Attributes + 4], 4) << "armour 1's weak code";
  // Moves the enemy to its spell without touching its own attribute code, so the attack set must
  // change from bit 0 to bit 1 through the action slot alone.
  at(BattleControl::EnemyActionSlot) = 1;
  party(2)[PartyBattler::Armour + 1] = 0;
  state().PartyCommandKind[2] = BattleCommand::Guard;
  rules.UpdateAttributes();
  EXPECT_EQ(battle().EnemyAttributes[0][BattleAttributes::AttackSet], 1 << 1);
  EXPECT_EQ(enemy(0)[EnemyBattler::AttackCode], 3);
  // The weapon is still equipped; the set is empty because the command is now Guard. Sets
  // therefore have to be rebuilt after a command changes, not only after equipment does.
  EXPECT_EQ(battle().PartyAttributes[2][BattleAttributes::AttackSet], 0);
  EXPECT_EQ(battle().PartyAttributes[2][BattleAttributes::WeaknessSet], 0);
}

// The flag selects an attacking set (true) or a defending one (false). Codes 0, 1 and 26 give an
// empty set. Code 13 covers the low eight bits except bit 2, hence 0xFB, and code 25 covers bits
// 16 to 21 together with bit 23.
TEST(AttributeCodes, SetsOfTheCodes) {
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(0, true), 0);
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(1, true), 0);
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(13, true), 0xFB);
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(20, true), 1 << 23);
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(21, true), 0) << "ailment pairs are for the defending sets";
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(21, false), (1 << 16) | (1 << 17));
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(25, false), 0x3F0000 | (1 << 23));
  EXPECT_EQ(CObjectIcDXBtl::AttributeBits(26, false), 0);
}

TEST_F(TurnEngineTest, MemberEnteringCommandsPulsesOnceTheWindowIsOpen) {
  state().FieldMapState.HighlightAlpha = 0x30;
  at(BattleControl::EntrySlot) = 2;
  // EntrySlot and this flag both name member 2, and no commands have been entered yet, so the
  // calls below exercise the entry phase and not a turn.
  party(2)[PartyBattler::EnteringCommands] = 1;
  world().MenuStateBlock.MainMenuCounter = 7;
  CObjectIcDXBtl rules;
  rules.UpdateTurn();
  // A counter of 7 is one short: the member keeps the plain colour, all bits set, while the marker
  // already has its own. At 8 the member's colour changes too.
  EXPECT_EQ(party(2)[PartyBattler::Colour], -1);
  EXPECT_EQ(static_cast<std::uint32_t>(at(BattleControl::MarkerColour)), 0x70FFFFFFu);
  world().MenuStateBlock.MainMenuCounter = 8;
  rules.UpdateTurn();
  EXPECT_EQ(static_cast<std::uint32_t>(party(2)[PartyBattler::Colour]), 0xFFFF90FFu);
}

}  // namespace
