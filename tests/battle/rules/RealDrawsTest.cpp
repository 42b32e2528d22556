// The battle's rolls through the real random source: every routine call
// builds one generator and draws from it in sequence, so over many seconds
// (one seed standing for one second) each roll comes out at its own rate,
// and the draws of one call are independent of one another.
#include <gtest/gtest.h>

#include <array>

#include "battle/rules/BattleTypes.h"
#include "tests/battle/rules/RulesBench.h"
#include "tests/battle/rules/TurnEngineFixture.h"

namespace {

// The share of n in total.
double Share(int n, int total) { return static_cast<double>(n) / total; }

class RealDrawsTest : public TurnEngineTest {
 protected:
  // How often each entry (7: the fallback) of this table is the one that
  // enemy 0's round start chooses, over one call per second.
  std::array<int, 8> Choices(const std::int32_t* table, int seconds);
};

TEST_F(RealDrawsTest, RandomEncountersOnMap906SplitOverTheMapsThreeFormations) {
  constexpr int kSeconds = 6000;
  std::array<int, 3> count{};
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    state().CurrentMap = 906;
    state().RandomBattleFlag = 1;
    state().BattleSetupDone = 0;
    SeededDraws draws(seed);
    CObjectIcDXBtl().SetupBattle();
    ASSERT_GE(state().FormationIndex, 0);
    ASSERT_LE(state().FormationIndex, 2);
    ++count[state().FormationIndex];
  }
  // 33.5, 33.5 and 33 in 100; every tolerance in this file is about four
  // standard deviations of its share.
  EXPECT_NEAR(Share(count[0], kSeconds), 0.335, 0.025);
  EXPECT_NEAR(Share(count[1], kSeconds), 0.335, 0.025);
  EXPECT_NEAR(Share(count[2], kSeconds), 0.33, 0.025);
}

std::array<int, 8> RealDrawsTest::Choices(const std::int32_t* table, int seconds) {
  std::array<int, 8> count{};
  for (std::uint32_t seed = 1; seed <= static_cast<std::uint32_t>(seconds); ++seed) {
    // Each entry gets its own magic id, so the slot tells which was chosen.
    for (int i = 0; i < 32; ++i) at(BattleControl::EnemyActionTables + i) = table[i];
    for (int k = 0; k < 7; ++k) {
      at(BattleControl::EnemyActionTables + 4 * k) = EnemyActionKind::MagicOne;
      at(BattleControl::EnemyActionTables + 4 * k + 1) = 100 + k;
    }
    at(BattleControl::EnemyActionTables + 28) = EnemyActionKind::Guard;
    state().CommandsEntered = 1;
    at(BattleControl::RoundStarted) = 0;
    SeededDraws draws(seed);
    BattleRng rng;
    CObjectIcDXBtl().StartRound(rng);
    const EnemyBattler& e = enemy(0);
    ++count[e[EnemyBattler::ActGuard] == 1 ? 7 : e[EnemyBattler::MagicId] - 100];
  }
  return count;
}

TEST_F(RealDrawsTest, AnActionTablesEntriesComeAtTheirWeights) {
  constexpr int kSeconds = 6000;
  std::int32_t table[32] = {};
  table[3] = 30;
  table[7] = 30;
  table[11] = 40;
  const std::array<int, 8> c = Choices(table, kSeconds);
  EXPECT_NEAR(Share(c[0], kSeconds), 0.30, 0.025);
  EXPECT_NEAR(Share(c[1], kSeconds), 0.30, 0.025);
  EXPECT_NEAR(Share(c[2], kSeconds), 0.40, 0.025);
  EXPECT_EQ(c[7], 0) << "30/30/40 never reaches the fallback";

  // The demo's monsters: 51 for the first entry, 7 for each of the other
  // six and what is left, 7, for the fallback.
  const std::int32_t* demo = state().EnemyAiTable[0];
  ASSERT_EQ(demo[3], 51);
  for (int k = 1; k < 7; ++k) ASSERT_EQ(demo[4 * k + 3], 7) << k;
  const std::array<int, 8> d = Choices(demo, kSeconds);
  EXPECT_NEAR(Share(d[0], kSeconds), 0.51, 0.025);
  for (int k = 1; k < 8; ++k) EXPECT_NEAR(Share(d[k], kSeconds), 0.07, 0.014) << "entry " << k;
}

TEST_F(RealDrawsTest, AConfusedMembersCommandsComeAtTheirRates) {
  // Member 1 has learned one spell that it may cast, aimed at one target.
  const int c = state().PartyOrder.PartyIds[1];
  world().Data.LearnedSkills.Counts[c] = 1;
  world().Data.LearnedSkills.Lists[c][0].SpellId = 5;
  world().Data.MagicRecords[5][MagicRecord::TargetScope] = 1;
  party(1)[PartyBattler::Ailments + Ailment::Confusion] = 1;
  at(BattleControl::CurrentActor) = 1;
  constexpr int kSeconds = 20000;
  std::array<int, 7> command{};
  int own_side = 0;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    state().PartyCommandKind[1] = BattleCommand::Attack;
    party(1)[PartyBattler::OwnSide] = 0;
    SeededDraws draws(seed);
    BattleRng rng;
    CObjectIcDXBtl().InitialiseAction(rng);
    ++command[state().PartyCommandKind[1]];
    own_side += party(1)[PartyBattler::OwnSide];
  }
  // Attack 20, Magic 76, NoAction, Guard and Escape 4/3 each in 100; on its
  // own side 67 in 100. Tolerances about four standard deviations.
  EXPECT_NEAR(Share(command[BattleCommand::Attack], kSeconds), 0.20, 0.012);
  EXPECT_NEAR(Share(command[BattleCommand::Magic], kSeconds), 0.76, 0.012);
  for (int k : {BattleCommand::NoAction, BattleCommand::Guard, BattleCommand::Escape})
    EXPECT_NEAR(Share(command[k], kSeconds), 0.0133, 0.0035) << "command " << k;
  EXPECT_NEAR(Share(own_side, kSeconds), 0.67, 0.014);
}

TEST_F(RealDrawsTest, AnEscapeSucceeds40TimesIn100) {
  constexpr int kSeconds = 6000;
  int escaped = 0;
  state().PartyCommandKind[0] = BattleCommand::Escape;
  at(BattleControl::CurrentActor) = 0;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    at(BattleControl::EscapeRolled) = 0;
    SeededDraws draws(seed);
    BattleRng rng;
    CObjectIcDXBtl().RollEscape(rng);
    escaped += party(0)[PartyBattler::Escaped];
  }
  EXPECT_NEAR(Share(escaped, kSeconds), 0.40, 0.025);
}

class RealBlowTest : public rulesbench::RulesBench {};

TEST_F(RealBlowTest, ABlowOfAccuracy50OnEvasion50Lands25TimesIn100) {
  P(0)[PartyBattler::Critical] = 0;
  P(0)[PartyBattler::Accuracy] = 50;
  Enemy(0)[EnemyBattler::Evasion] = 50;
  MemberDoes(0, rulesbench::kAttack, 0, 0, false, false);
  constexpr int kSeconds = 6000;
  int succeeded = 0, hit = 0, landed = 0;
  for (std::uint32_t seed = 1; seed <= kSeconds; ++seed) {
    C()[BattleControl::PartyBlowCounter] = 3;  // a blow frame
    C()[BattleControl::BlowDone] = 0;
    P(0)[PartyBattler::Success] = 0;
    E(0)[EnemyBattler::Affected] = 0;
    SeededDraws draws(seed);
    At(4, 3);
    r20.ResolveActions();
    succeeded += P(0)[PartyBattler::Success];
    hit += E(0)[EnemyBattler::Affected];
    landed += P(0)[PartyBattler::Success] == 1 && E(0)[EnemyBattler::Affected] == 1;
  }
  EXPECT_NEAR(Share(succeeded, kSeconds), 0.50, 0.025);
  EXPECT_NEAR(Share(hit, kSeconds), 0.50, 0.025);
  EXPECT_NEAR(Share(landed, kSeconds), 0.25, 0.025);
}

}  // namespace
