// Whole rounds on the demo data through the battle frame, with the turn
// engine, resolution, landing and the renderer running together: every HP
// change is caught frame by frame and set against the pop-up value shown
// for it, the frame it landed in and the battler who was acting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "battle/screen/CObjectIcDXBtl30.h"
#include "tests/battle/BattleBench.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

// Draws of one seeded generator in sequence (each draw a new value), so a
// round's rolls are varied but repeat from run to run.
class SequenceDraws {
 public:
  explicit SequenceDraws(std::uint32_t seed) : gen_(seed) {
    BattleRng::SetHookForTests([this](std::int32_t lo, std::int32_t hi) {
      if (hi < lo) return lo;
      return std::uniform_int_distribution<std::int32_t>(lo, hi)(gen_);
    });
  }
  ~SequenceDraws() { BattleRng::SetHookForTests(nullptr); }

 private:
  std::mt19937 gen_;
};

// One HP change seen after a battle frame.
struct Change {
  int frame;
  int actor;  // battler number acting in that frame
  int phase, tick;
  int battler;  // the battler whose HP changed
  int lost;     // HP before - HP after
  int own_popup;
  int register_popup;  // slot 0 of the battler's side
};

constexpr int kFormation = 9;  // four monsters of the demo in slots 0-3

class BattleRoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench.reset();  // one bench at a time
    caster = 0;
    paid_frames.clear();
    observe = nullptr;
    bench = std::make_unique<BattleBench>();
    ASSERT_TRUE(bench->ok()) << bench->why();
    bench->SetParty({40, 41, 42, 43, 44});
    bench->Begin(kFormation);
    bench->Frame();  // the set-up frame
    ASSERT_EQ(bench->world().State.BattleSetupDone, 1);
    for (int e = 0; e < 6; ++e)
      if (Present(e)) {
        enemy(e)[EnemyBattler::Hp] = enemy(e)[EnemyBattler::MaxHp] = 20000;
        enemy(e)[EnemyBattler::Evasion] = 0;
        enemy(e)[EnemyBattler::Critical] = 0;
        enemy(e)[EnemyBattler::Accuracy] = 100;
        enemy(e)[EnemyBattler::MagicResistance] = 0;
      }
    for (int s = 0; s < 5; ++s) {
      party(s)[PartyBattler::Hp] = party(s)[PartyBattler::MaxHp] = 9000;
      party(s)[PartyBattler::Evasion] = 0;
      party(s)[PartyBattler::Critical] = 0;
      party(s)[PartyBattler::Accuracy] = 100;
      party(s)[PartyBattler::MagicSuccess] = 100;
      party(s)[PartyBattler::MagicResistance] = 0;
    }
    EnemiesAlways(EnemyActionKind::NoAction);
  }
  void TearDown() override { bench.reset(); }

  BattleControl& control() { return bench->battle().Control; }
  PartyBattler& party(int s) { return bench->battle().Party[s]; }
  EnemyBattler& enemy(int s) { return bench->battle().Enemies[s]; }
  bool Present(int e) { return bench->world().State.FormationTable.EnemyIds[kFormation][e] != 0; }
  int Hp(int b) { return b < 5 ? party(b)[PartyBattler::Hp] : enemy(b - 5)[EnemyBattler::Hp]; }
  int PopUp(int b) { return b < 5 ? party(b)[PartyBattler::PopUp] : enemy(b - 5)[EnemyBattler::PopUp]; }

  // Every enemy's action table answers with one kind every time.
  void EnemiesAlways(int kind) {
    for (int e = 0; e < 6; ++e) {
      std::int32_t* t = &control()[BattleControl::EnemyActionTables + BattleControl::kEnemyActionInts * e];
      for (int k = 0; k < 7; ++k) t[4 * k + 3] = 0;
      t[28] = kind;
      t[29] = 0;
      t[30] = 0;
    }
  }

  // Runs the round to its end and returns every HP change.
  std::vector<Change> RunRound(int max_frames = 3000) {
    std::vector<Change> changes;
    for (int n = 0; n < max_frames && !bench->RoundOver(); ++n) {
      int before[11];
      for (int b = 0; b < 11; ++b) before[b] = Hp(b);
      const int mp_before = party(caster)[PartyBattler::Mp];
      bench->Frame();
      if (party(caster)[PartyBattler::Mp] != mp_before) paid_frames.push_back(n);
      for (int b = 0; b < 11; ++b)
        if (Hp(b) != before[b])
          changes.push_back({n, control()[BattleControl::CurrentActor], control()[BattleControl::ActionPhase],
                             control()[BattleControl::PhaseTick], b, before[b] - Hp(b), PopUp(b),
                             PopUp(b < 5 ? 0 : 5)});
      if (observe) observe(n);
    }
    return changes;
  }

  std::unique_ptr<BattleBench> bench;
  int caster = 0;                  // whose MP RunRound watches
  std::vector<int> paid_frames;    // frames in which that MP changed
  std::function<void(int)> observe;
};

// Every member strikes one enemy: each blow takes HP from its target once,
// at tick 1 of phase 5 of the member's own turn, by the number its pop-up
// shows; the enemies, doing nothing, take no turn's worth of HP.
TEST_F(BattleRoundTest, RoundOfBlowsTakesFromEachTargetOnceWhatThePopUpShows) {
  for (std::uint32_t seed : {11u, 12u, 13u}) {
    SetUp();
    SequenceDraws draws(seed);
    for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Attack, s % 4});
    bench->EnterCommands();
    int shakes[4] = {};
    observe = [&](int) {
      for (int e = 0; e < 4; ++e)
        if (enemy(e)[EnemyBattler::ShakeX] != 0) ++shakes[e];
    };
    const std::vector<Change> changes = RunRound();
    ASSERT_TRUE(bench->RoundOver()) << seed;
    ASSERT_EQ(changes.size(), 5u) << "one HP change per blow, seed " << seed;
    for (const Change& c : changes) {
      ASSERT_LT(c.actor, 5) << seed;
      EXPECT_EQ(c.battler, 5 + c.actor % 4) << "the member's own target, seed " << seed;
      EXPECT_EQ(c.phase, 5);
      EXPECT_EQ(c.tick, 1);
      EXPECT_GT(c.lost, 0);
      EXPECT_EQ(c.lost, c.register_popup) << "the pop-up shows what was taken, seed " << seed;
    }
    // Six blow frames of a member's swing shake its target: enemy 0 is
    // struck by members 0 and 4.
    EXPECT_EQ(shakes[0], 12) << seed;
    for (int e = 1; e < 4; ++e) EXPECT_EQ(shakes[e], 6) << seed;
  }
}

// The enemies' turns: each enemy's blow takes HP from one member once, at
// tick 1 of phase 5, by the pop-up value, and the member shows the struck
// pose from the blow to the end of the blow phases.
TEST_F(BattleRoundTest, EnemyBlowHitsAMemberOnceAndTheMemberShowsTheStruckPose) {
  SequenceDraws draws(21);
  EnemiesAlways(EnemyActionKind::Attack);
  for (int e = 0; e < 6; ++e)
    if (Present(e)) enemy(e)[EnemyBattler::Pow] = 400;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::NoAction});
  bench->EnterCommands();
  // The pose step runs before resolution: a frame shows the hit flag that
  // the frame before left.
  int struck_frames = 0, struck_posed = 0;
  int was_hit[5] = {};
  observe = [&](int) {
    for (int s = 0; s < 5; ++s) {
      if (was_hit[s] == 1 && party(s)[PartyBattler::Hit] == 1) {
        ++struck_frames;
        if (control()[BattleControl::PoseCellX + s] == 128 && control()[BattleControl::PoseCellY + s] == 80)
          ++struck_posed;
      }
      was_hit[s] = party(s)[PartyBattler::Hit];
    }
  };
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  int enemies = 0;
  for (int e = 0; e < 6; ++e) enemies += Present(e) ? 1 : 0;
  ASSERT_EQ(static_cast<int>(changes.size()), enemies);
  for (const Change& c : changes) {
    ASSERT_GE(c.actor, 5);
    EXPECT_LT(c.battler, 5);
    EXPECT_EQ(c.battler, enemy(c.actor - 5)[EnemyBattler::MemberTarget]);
    EXPECT_EQ(c.phase, 5);
    EXPECT_EQ(c.tick, 1);
    EXPECT_EQ(c.lost, c.register_popup);
    EXPECT_GT(c.lost, 0);
  }
  EXPECT_GT(struck_frames, 0);
  EXPECT_EQ(struck_posed, struck_frames);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(party(s)[PartyBattler::Hit], 0) << "the struck pose ended";
}

// A fire swirl on every enemy: each enemy in action loses HP once, in the
// very frame the spell is paid for, by its own pop-up value.
TEST_F(BattleRoundTest, SpellOnAllEnemiesLandsOnEachInTheFrameItIsCast) {
  SequenceDraws draws(31);
  caster = 1;
  party(1)[PartyBattler::MgcPow] = 60;
  const int mp = party(1)[PartyBattler::Mp];
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(1, {BattleCommand::Magic, 0, 0, 0, 1, 12});
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(paid_frames.size(), 1u);
  EXPECT_EQ(party(1)[PartyBattler::Mp], mp - 6);
  std::vector<int> hit;
  for (const Change& c : changes) {
    EXPECT_EQ(c.actor, 1);
    EXPECT_EQ(c.frame, paid_frames[0]) << "landed in the frame of the cast";
    EXPECT_EQ(c.phase, 0);
    EXPECT_EQ(c.tick, 1);
    EXPECT_GE(c.battler, 5);
    EXPECT_GT(c.lost, 0);
    EXPECT_EQ(c.lost, c.own_popup);
    hit.push_back(c.battler);
  }
  std::vector<int> expected;
  for (int e = 0; e < 6; ++e)
    if (Present(e)) expected.push_back(5 + e);
  EXPECT_EQ(hit, expected) << "every enemy, once";
}

// A healing ring on the whole party: every member gains once, in the frame
// of the cast, what its own pop-up shows.
TEST_F(BattleRoundTest, HealOnThePartyRaisesEveryMemberOnce) {
  SequenceDraws draws(41);
  caster = 0;
  for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Hp] = 100;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(0, {BattleCommand::Magic, 0, 0, 1, 1, 4});
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(paid_frames.size(), 1u);
  ASSERT_EQ(changes.size(), 5u);
  for (int s = 0; s < 5; ++s) {
    const Change& c = changes[s];
    EXPECT_EQ(c.battler, s);
    EXPECT_EQ(c.frame, paid_frames[0]);
    EXPECT_LT(c.lost, 0) << "a gain";
    EXPECT_EQ(c.lost, c.own_popup);
  }
}

// A herb from the inventory on another member: one taken from the stock
// over the whole round, and the member heals once by the value shown.
TEST_F(BattleRoundTest, ItemFromTheInventoryIsTakenOnceAndHealsOnce) {
  SequenceDraws draws(51);
  Inventory& inv = bench->world().Data.Inventory;
  inv.Entries[3] = {3, 1};  // the herb
  inv.Quantities[3] = 4;
  if (inv.Count < 4) inv.Count = 4;
  // The battle windows keep the inventory sorted, so the herbs are counted
  // wherever they stand.
  auto herbs = [&inv] {
    int n = 0;
    for (int k = 0; k < inv.Count; ++k)
      if (inv.Entries[k].ItemId == 1) n += inv.Quantities[k];
    return n;
  };
  const int herbs_before = herbs();
  party(2)[PartyBattler::Hp] = 100;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(0, {BattleCommand::Item, 0, 2, 1, 0, 0, 1});
  party(0)[PartyBattler::InventoryEntry] = 3;
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  EXPECT_EQ(herbs(), herbs_before - 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].battler, 2);
  EXPECT_EQ(changes[0].lost, -30);
  EXPECT_EQ(changes[0].register_popup, -30);
  EXPECT_EQ(changes[0].phase, 0);
  EXPECT_EQ(changes[0].tick, 1);
}

// A single fire spell on an enemy that reflects: the action turns on the
// caster, whose affected flag stays 0, so neither side loses anything; the
// spell is paid for.
TEST_F(BattleRoundTest, ReflectedSpellLandsOnNeitherSide) {
  SequenceDraws draws(61);
  caster = 3;
  enemy(2)[EnemyBattler::Reflect] = 1;
  party(3)[PartyBattler::MgcPow] = 80;
  party(3)[PartyBattler::MgcDef] = 0;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(3, {BattleCommand::Magic, 2, 0, 0, 0, 11});
  bench->EnterCommands();
  int marked = 0;
  observe = [&](int) {
    if (control()[BattleControl::CurrentActor] == 3 && control()[BattleControl::ReflectMarks + 0] == 1 &&
        control()[BattleControl::ReflectTarget] == 2)
      ++marked;
  };
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(paid_frames.size(), 1u);
  EXPECT_TRUE(changes.empty()) << "battler " << changes.front().battler << " lost " << changes.front().lost;
  EXPECT_GT(marked, 0) << "the reflecting enemy is marked for the sparkle";
  EXPECT_EQ(party(3)[PartyBattler::OwnSide], 1) << "the spell turned on the caster's side";
  EXPECT_EQ(party(3)[PartyBattler::Affected], 0);
}

// A fire swirl on every enemy while one of them reflects: the others burn,
// the reflecting one is spared and the caster loses the number of the
// earliest affected enemy (slot 0, which the copy puts in party slot 0).
TEST_F(BattleRoundTest, AllTargetSpellReflectedByOneEnemyCostsTheCasterTheEarliestNumber) {
  SequenceDraws draws(71);
  caster = 4;
  enemy(1)[EnemyBattler::Reflect] = 1;
  party(4)[PartyBattler::MgcPow] = 80;
  party(4)[PartyBattler::MgcDef] = 0;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(4, {BattleCommand::Magic, 0, 0, 0, 1, 12});
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(paid_frames.size(), 1u);
  ASSERT_TRUE(Present(0));
  std::vector<int> hit;
  int enemy0_lost = -1, caster_lost = -1;
  for (const Change& c : changes) {
    EXPECT_EQ(c.frame, paid_frames[0]);
    EXPECT_GT(c.lost, 0);
    if (c.battler == 4) {
      caster_lost = c.lost;
      EXPECT_EQ(c.lost, c.register_popup);
    } else {
      EXPECT_EQ(c.lost, c.own_popup) << c.battler;
    }
    if (c.battler == 5) enemy0_lost = c.lost;
    hit.push_back(c.battler);
  }
  EXPECT_EQ(caster_lost, enemy0_lost);
  std::vector<int> expected = {4};
  for (int e = 0; e < 6; ++e)
    if (Present(e) && e != 1) expected.push_back(5 + e);
  std::sort(hit.begin(), hit.end());
  EXPECT_EQ(hit, expected);
}

// A member's blow on an enemy an earlier blow of the round has felled goes
// to another enemy: the new target loses once what its pop-up shows.
TEST_F(BattleRoundTest, BlowOnAFelledEnemyStrikesAnotherOnce) {
  SequenceDraws draws(81);
  enemy(0)[EnemyBattler::Hp] = 1;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(0, {BattleCommand::Attack, 0});
  bench->Command(4, {BattleCommand::Attack, 0});
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].battler, 5);
  EXPECT_EQ(changes[0].lost, 1);
  EXPECT_EQ(enemy(0)[EnemyBattler::Dead], 1);
  EXPECT_NE(changes[1].battler, 5) << "a felled enemy is not struck again";
  EXPECT_GE(changes[1].battler, 5);
  EXPECT_EQ(changes[1].lost, changes[1].register_popup);
  EXPECT_EQ(changes[1].phase, 5);
  EXPECT_EQ(changes[1].tick, 1);
  const int second = changes[1].actor;
  EXPECT_EQ(party(second)[PartyBattler::EnemyTarget], changes[1].battler - 5) << "the new target stays the target";
}

// A blow whose landing turns its target to Stone: the number shown is the
// one taken from it, and no other enemy is struck by the rest of the swing.
TEST_F(BattleRoundTest, BlowThatTurnsItsTargetToStoneStrikesNobodyElse) {
  int stoned_rounds = 0;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SetUp();
    SequenceDraws draws(seed);
    const int weapon = party(0)[PartyBattler::Weapon];
    bench->world().Data.ItemRecords[weapon][ItemRecord::AttackCode] = 18;  // Stone
    for (int s = 1; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
    bench->Command(0, {BattleCommand::Attack, 0});
    bench->EnterCommands();
    int shaken_others = 0, shown_wrong = 0;
    const int hp0 = enemy(0)[EnemyBattler::Hp];
    observe = [&](int) {
      if (control()[BattleControl::CurrentActor] != 0) return;
      for (int e = 1; e < 6; ++e)
        if (enemy(e)[EnemyBattler::ShakeX] != 0) ++shaken_others;
      const int ph = control()[BattleControl::ActionPhase];
      if (ph >= 6 && ph <= 11 && enemy(0)[EnemyBattler::PopUp] != hp0 - enemy(0)[EnemyBattler::Hp]) ++shown_wrong;
    };
    const std::vector<Change> changes = RunRound();
    ASSERT_TRUE(bench->RoundOver());
    if (enemy(0)[EnemyBattler::Ailments + Ailment::Stone] != 1) continue;
    ++stoned_rounds;
    ASSERT_EQ(changes.size(), 1u) << seed;
    EXPECT_EQ(changes[0].battler, 5);
    EXPECT_EQ(shaken_others, 0) << "seed " << seed;
    EXPECT_EQ(shown_wrong, 0) << "the pop-up shows the number taken, seed " << seed;
    EXPECT_EQ(party(0)[PartyBattler::EnemyTarget], 0) << "the blow's target stays the stoned enemy";
  }
  EXPECT_GT(stoned_rounds, 0);
}

// What the scene draws over a round of critical blows follows the turn
// engine's fields: the acting member in the pose cell the pose step left,
// its hit mark over the target its blow struck, and the white flash on the
// one frame (phase 6, tick 0) of each landed critical blow.
TEST_F(BattleRoundTest, SceneOfARoundOfCriticalBlowsFollowsTheTurn) {
  SequenceDraws draws(111);
  std::vector<SpriteParams> log;
  CObjectIcDXBtl30::sprite_log = &log;
  for (int s = 0; s < 5; ++s) {
    party(s)[PartyBattler::Critical] = 100;
    bench->Command(s, {BattleCommand::Attack, s % 4});
  }
  bench->EnterCommands();
  int flashes = 0, flash_frames_right = 0, acting_frames = 0, marks_right = 0, bodies_right = 0;
  observe = [&](int) {
    const int actor = control()[BattleControl::CurrentActor];
    const int phase = control()[BattleControl::ActionPhase], tick = control()[BattleControl::PhaseTick];
    for (const SpriteParams& p : log)
      if (p.texture_slot == 120 && p.w == 1280 && p.h == 720 && p.colour == 0xFFFFFFFFu) {
        ++flashes;
        if (phase == 6 && tick == 0 && actor < 5) ++flash_frames_right;
      }
    if (actor < 5 && bench->battle().Control[BattleControl::EndOfRound] == 0) {
      ++acting_frames;
      const int t = party(actor)[PartyBattler::EnemyTarget];
      int marks = 0;
      for (const SpriteParams& p : log)
        if (p.texture_slot == 125) {
          ++marks;
          if (p.x == enemy(t)[EnemyBattler::ScreenX] + 39 + 3 * (bench->world().State.FormationTable.SizeTypes[kFormation][t] == 1 ||
                                                                       bench->world().State.FormationTable.SizeTypes[kFormation][t] == 3
                                                                   ? 32
                                                                   : 0))
            ++marks_right;
        }
      EXPECT_EQ(marks, 1);
      const int sheet = 72 + bench->world().State.PartyOrder.PartyIds[actor];
      for (const SpriteParams& p : log)
        if (p.texture_slot == sheet && p.source_x == control()[BattleControl::PoseCellX + actor] &&
            p.source_y == control()[BattleControl::PoseCellY + actor] && p.h == 240)
          ++bodies_right;
    }
    log.clear();
  };
  const std::vector<Change> changes = RunRound();
  CObjectIcDXBtl30::sprite_log = nullptr;
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(changes.size(), 5u);
  for (const Change& c : changes) EXPECT_EQ(c.lost, c.register_popup);
  EXPECT_EQ(flashes, 5);
  EXPECT_EQ(flash_frames_right, 5);
  EXPECT_EQ(marks_right, acting_frames);
  EXPECT_GE(bodies_right, acting_frames);
}

// The shadow man of the first scripted battle acts twice in his turn: each
// of his two blows takes HP from its own target once.
TEST_F(BattleRoundTest, EnemyWithAnExtraActionStrikesTwiceInItsTurn) {
  SequenceDraws draws(91);
  bench->Begin(80);
  bench->world().State.BattleSetupDone = 0;
  bench->Frame();
  ASSERT_EQ(enemy(0)[EnemyBattler::ExtraActions], 1);
  enemy(0)[EnemyBattler::Hp] = enemy(0)[EnemyBattler::MaxHp] = 20000;
  enemy(0)[EnemyBattler::Accuracy] = 100;
  enemy(0)[EnemyBattler::Critical] = 0;
  enemy(0)[EnemyBattler::Pow] = 300;
  // The fastest, so that his turn is not the round's last (which would
  // leave him one action).
  enemy(0)[EnemyBattler::Spd] = 500;
  for (int s = 0; s < 5; ++s) {
    party(s)[PartyBattler::Evasion] = 0;
    party(s)[PartyBattler::Hp] = party(s)[PartyBattler::MaxHp] = 9000;
  }
  EnemiesAlways(EnemyActionKind::Attack);
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->EnterCommands();
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(changes.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(changes[k].actor, 5);
    EXPECT_EQ(changes[k].battler, enemy(0)[EnemyBattler::MemberTarget + k]) << k;
    EXPECT_EQ(changes[k].lost, changes[k].register_popup) << k;
    EXPECT_EQ(changes[k].phase, 5);
    EXPECT_EQ(changes[k].tick, 1);
  }
  EXPECT_EQ(changes[1].frame - changes[0].frame, 96);
}

// An enemy's fire swirl on the whole party: each member loses once in the
// frame of the cast, by its own pop-up, and shows the struck pose.
TEST_F(BattleRoundTest, EnemySpellOnThePartyHitsEveryMemberOnce) {
  SequenceDraws draws(101);
  EnemiesAlways(EnemyActionKind::NoAction);
  std::int32_t* t = &control()[BattleControl::EnemyActionTables];
  t[28] = EnemyActionKind::MagicAll;
  t[29] = 12;
  enemy(0)[EnemyBattler::Mp] = enemy(0)[EnemyBattler::MaxMp] = 99;
  enemy(0)[EnemyBattler::MgcPow] = 80;
  enemy(0)[EnemyBattler::MagicSuccess] = 100;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->EnterCommands();
  int posed = 0, struck = 0;
  int was_hit[5] = {};
  observe = [&](int) {
    for (int s = 0; s < 5; ++s) {
      if (was_hit[s] == 1 && party(s)[PartyBattler::Hit] == 1) {
        ++struck;
        if (control()[BattleControl::PoseCellX + s] == 128 && control()[BattleControl::PoseCellY + s] == 80) ++posed;
      }
      was_hit[s] = party(s)[PartyBattler::Hit];
    }
  };
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(changes.size(), 5u);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(changes[s].battler, s);
    EXPECT_EQ(changes[s].actor, 5);
    EXPECT_EQ(changes[s].frame, changes[0].frame);
    EXPECT_EQ(changes[s].phase, 0);
    EXPECT_EQ(changes[s].tick, 1);
    EXPECT_GT(changes[s].lost, 0);
    EXPECT_EQ(changes[s].lost, changes[s].own_popup) << s;
    EXPECT_EQ(party(s)[PartyBattler::Hit], 0) << "the struck pose ended";
  }
  EXPECT_EQ(enemy(0)[EnemyBattler::Mp], 93);
  EXPECT_GT(struck, 0);
  EXPECT_EQ(posed, struck);
}

// Blows on the striker's own side run through the same blow frames: a
// member striking a member and an enemy striking an enemy each take HP once,
// at tick 1 of phase 5, by the number of slot 0 of the struck side, and the
// struck battler shakes.
TEST_F(BattleRoundTest, BlowsOnTheStrikersOwnSideLandOnceThroughTheBlowFrames) {
  SequenceDraws draws(71);
  EnemiesAlways(EnemyActionKind::NoAction);
  std::int32_t* t = &control()[BattleControl::EnemyActionTables];
  t[28] = EnemyActionKind::Attack;
  t[30] = 1;  // on its own side
  enemy(0)[EnemyBattler::Pow] = 400;
  party(0)[PartyBattler::Pow] = 400;
  for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
  bench->Command(0, {BattleCommand::Attack, 0, 2, 1});
  bench->EnterCommands();
  int member_shakes = 0;
  observe = [&](int) { member_shakes += party(2)[PartyBattler::ShakeX] != 0; };
  const std::vector<Change> changes = RunRound();
  ASSERT_TRUE(bench->RoundOver());
  ASSERT_EQ(changes.size(), 2u);
  for (const Change& c : changes) {
    EXPECT_EQ(c.phase, 5);
    EXPECT_EQ(c.tick, 1);
    EXPECT_GT(c.lost, 0);
    EXPECT_EQ(c.lost, c.register_popup);
    if (c.actor == 0) {
      EXPECT_EQ(c.battler, 2) << "the member it chose";
    } else {
      EXPECT_EQ(c.actor, 5);
      EXPECT_EQ(c.battler, 5 + enemy(0)[EnemyBattler::EnemyTarget]) << "an enemy";
    }
  }
  EXPECT_GT(member_shakes, 0);
}

// An all-target item reaches every target once, by its own pop-up: a
// member's healing incense on the enemies, and an enemy's on the party.
TEST_F(BattleRoundTest, AllTargetItemsReachEveryTargetOnceByAMemberAndByAnEnemy) {
  for (const bool by_enemy : {false, true}) {
    SCOPED_TRACE(by_enemy ? "an enemy's item on the party" : "a member's item on the enemies");
    SetUp();
    SequenceDraws draws(81);
    for (int e = 0; e < 6; ++e)
      if (Present(e)) enemy(e)[EnemyBattler::Hp] = 100;
    for (int s = 0; s < 5; ++s) party(s)[PartyBattler::Hp] = 100;
    for (int s = 0; s < 5; ++s) bench->Command(s, {BattleCommand::Guard});
    if (by_enemy) {
      std::int32_t* t = &control()[BattleControl::EnemyActionTables];
      t[28] = EnemyActionKind::ItemAll;
      t[29] = 14;
    } else {
      Inventory& inv = bench->world().Data.Inventory;
      inv.Entries[0] = {0, 14};
      inv.Quantities[0] = 2;
      if (inv.Count < 1) inv.Count = 1;
      bench->Command(0, {BattleCommand::Item, 0, 0, 0, 1, 0, 14});
      party(0)[PartyBattler::InventoryEntry] = 0;
    }
    bench->EnterCommands();
    const std::vector<Change> changes = RunRound();
    ASSERT_TRUE(bench->RoundOver());
    std::vector<int> reached, expected;
    for (const Change& c : changes) {
      EXPECT_EQ(c.actor, by_enemy ? 5 : 0);
      EXPECT_EQ(c.lost, -60) << c.battler;
      EXPECT_EQ(c.lost, c.own_popup) << c.battler;
      reached.push_back(c.battler);
    }
    if (by_enemy)
      expected = {0, 1, 2, 3, 4};
    else
      for (int e = 0; e < 6; ++e)
        if (Present(e)) expected.push_back(5 + e);
    EXPECT_EQ(reached, expected);
  }
}

}  // namespace
