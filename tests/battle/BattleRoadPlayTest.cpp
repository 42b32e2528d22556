// The battle on the main road, played on the real game by keys: a random
// encounter on the field outside the town, the battle fought through the
// command window to a victory that is paid and left for the field, a defeat
// that ends at the title, and a flight that pays nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/BattleTypes.h"
#include "engine/System.h"
#include "field/FieldState.h"
#include "field/MapChange.h"
#include "menus/Menu.h"
#include "tests/support/PlayScript.h"
#include "tests/support/TestSupport.h"
#include "world/BattleRng.h"
#include "world/BattleSceneEntity.h"
#include "world/MapSceneEntity.h"

namespace {

using testsupport::PlayOptions;
using testsupport::PlayScript;

// The presented frame as a PNG, when TAMSI_PLAY_SHOTS names a folder.
void Shot(PlayScript& play, const char* name) {
  const char* dir = std::getenv("TAMSI_PLAY_SHOTS");
  if (!dir) return;
  const std::vector<std::uint32_t>& px = play.Screen();
  const std::string path = std::string(dir) + "/" + name + ".png";
  EXPECT_TRUE(testsupport::WritePng(path, px, 1280, static_cast<int>(px.size()) / 1280)) << path;
}

class BattleRoadPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    CMenuIcDXBtl::ResetInputLatches();
    PlayOptions o;
    o.present = false;  // drawn only where a screenshot is taken
    play_ = std::make_unique<PlayScript>(std::move(o));
    ASSERT_TRUE(play_->started()) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 200));
    Run("press Z");  // New game
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 300)) << play_->why();
    ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0 && state().MapSetupPending == 0; }, 120));
    Run("wait 4");
  }
  void TearDown() override { play_.reset(); }
  void Run(const std::string& script) { ASSERT_TRUE(play_->Run(script)) << play_->why(); }
  MapSceneEntity& world() { return play_->world(); }
  WorldState& state() { return world().State; }
  MenuStateBlock& menu() { return world().MenuStateBlock; }
  BattleControl& control() { return play_->battle().Control; }
  FieldObject& player() { return world().FieldObjects[0]; }

  // Out of the town's gate as its exit leads, then up and down the field
  // until the encounter countdown (drawn as 40 steps) runs out and the
  // battle scene has set itself up. `setup` answers the set-up's draws.
  void Encounter(std::initializer_list<std::int32_t> setup) {
    ScriptedDraws draws({0}, [&](const std::string& what) { ADD_FAILURE() << what; });
    ASSERT_TRUE(field::ChangeMap(world(), {900, 1056, 96, -1, 900}, 42));
    state().MapSetupPending = 1;
    ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0 && state().MapSetupPending == 0; }, 120));
    ASSERT_EQ(state().CurrentMap, 900);
    ASSERT_EQ(play_->sys().BgmTrack, 5);
    ASSERT_EQ(state().EncountersEnabled, 1);
    int steps = 0;
    while (state().BattleRequest == 0 && steps < 60) {
      const char* key = steps % 2 ? "Up" : "Down";
      ASSERT_TRUE(play_->Key(key, true));
      int frames = 0;
      do {
        ASSERT_TRUE(play_->Frame());
      } while (!field::AtRest(player()) && ++frames < 100);
      play_->Key(key, false);
      ++steps;
    }
    EXPECT_EQ(steps, 41);
    draws.Add({3});  // the next countdown, armed while the screen fades
    draws.Add(setup);
    // Then each party slot's idle pose starts at a drawn offset.
    for (int s = 0; s < PartySize(); ++s) draws.Add({11});
    ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneBattle; }, 200));
    // Handed over on a black screen; the battle picks the field's group.
    EXPECT_EQ(state().CurrentMap, 900);
    EXPECT_EQ(state().RandomBattleFlag, 1);
    EXPECT_EQ(state().FormationIndex, 0);
    EXPECT_EQ(state().BattleSetupDone, 0);
    EXPECT_EQ(state().FieldMapState.FadeInRequest, 1);
    EXPECT_EQ(play_->sys().BgmTrack, 4);
    EXPECT_EQ(play_->sys().BgmTrackBeforeBattle, 5);
    Run("wait 1");
    EXPECT_EQ(state().BattleSetupDone, 1);
    EXPECT_EQ(draws.Remaining(), 0u);
    EXPECT_EQ(draws.Faults(), 0u);
  }
  // The members' commands by keys: for each member able to act, the
  // command window's cursor moved by `moves` ("press Up" ...) and Z, then
  // Z on the target (after `target` on the first member); false when the
  // round's commands never came in.
  bool Command(const std::string& moves, const std::string& target = "") {
    bool first = true;
    for (int n = 0; n < 800 && state().CommandsEntered == 0; ++n) {
      const std::int32_t c = menu().MainMenuState;
      if (c == 5) {
        if (!moves.empty() && !play_->Run(moves)) return false;
        if (!play_->Run("press Z")) return false;
      } else if (c == 4) {
        if (first && !target.empty() && !play_->Run(target)) return false;
        first = false;
        if (!play_->Run("press Z")) return false;
      } else if (!play_->Run("wait 1")) {
        return false;
      }
    }
    return state().CommandsEntered == 1;
  }
  // Z pressed afresh until the result box has finished.
  void TurnResultPages() {
    for (int n = 0; n < 200 && menu().TargetWindowState != 8; ++n) Run("press Z; wait 1");
    ASSERT_EQ(menu().TargetWindowState, 8);
  }
  int PartySize() { return state().PartyOrder.PartySize; }
  std::int32_t Exp(int slot) {
    return world().Characters[state().PartyOrder.PartyIds[slot]][CharacterRecord::Experience];
  }
  // What the formation's monsters are worth.
  void Worth(std::int64_t* exp, std::int64_t* gold) {
    *exp = *gold = 0;
    for (int e = 0; e < 6; ++e) {
      const int id = state().FormationTable.EnemyIds[state().FormationIndex][e];
      if (id <= 0) continue;
      *exp += world().Monsters[id - 1][MonsterRecord::ExperienceGiven];
      *gold += world().Monsters[id - 1][MonsterRecord::GoldGiven];
    }
  }
  // A source whose every draw falls three tenths into its range, so every
  // percent roll is 30: blows land (the demo's evasion is below that) and
  // flights succeed, in whatever order the rolls come.
  class LowDraws : public BattleRng::Source {
   public:
    LowDraws() { BattleRng::SetSourceForTests(this); }
    ~LowDraws() override { BattleRng::SetSourceForTests(nullptr); }
    std::int32_t Answer(std::mt19937&, std::int32_t lo, std::int32_t hi) override {
      return hi < lo ? lo : lo + static_cast<std::int32_t>((std::int64_t{hi} - lo + 1) * 3 / 10);
    }
  };

  std::unique_ptr<PlayScript> play_;
};

TEST_F(BattleRoadPlay, AnEncounterFoughtByKeysIsWonPaidAndLeftForTheField) {
  // The set-up's rolls: 60 is not below 33, 20 is below 50: the field's
  // second group.
  Encounter({60, 20});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(state().FormationIndex, 1);
  int enemies = 0;
  for (int e = 0; e < 6; ++e) {
    const int id = state().FormationTable.EnemyIds[1][e];
    const EnemyBattler& x = play_->battle().Enemies[e];
    EXPECT_EQ(x[EnemyBattler::Absent] == 0, id > 0) << e;
    if (id > 0) ++enemies;
  }
  ASSERT_GT(enemies, 1);
  std::int64_t worth = 0, gold = 0;
  Worth(&worth, &gold);
  ASSERT_GT(worth, 0);
  const std::int32_t money = state().Money;
  std::vector<std::int32_t> exp;
  for (int s = 0; s < PartySize(); ++s) exp.push_back(Exp(s));

  LowDraws fight;
  // One blow fells each enemy.
  for (auto& e : play_->battle().Enemies)
    if (e[EnemyBattler::Absent] == 0) e[EnemyBattler::Hp] = 1;
  play_->SetPresenting(true);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().MainMenuState == 5 && state().FieldMapState.FadeLevel == 0; }, 120));
  Run("wait 1");
  Shot(*play_, "battle-command-window");
  play_->SetPresenting(false);
  // The first member moves the target cursor down to the next enemy.
  int rounds = 0;
  while (control()[BattleControl::BattleOverCounter] == 0 && rounds < 10) {
    ASSERT_TRUE(Command("", rounds == 0 ? "press Down; wait 1" : "")) << play_->why();
    if (rounds == 0) {
      EXPECT_EQ(state().PartyCommandKind[0], BattleCommand::Attack);
      EXPECT_EQ(play_->battle().Party[0][PartyBattler::EnemyTarget], 1);
      play_->SetPresenting(true);
      Run("wait 30");
      Shot(*play_, "battle-in-progress");
      play_->SetPresenting(false);
    }
    ASSERT_TRUE(play_->WaitUntil(
        [&] { return state().CommandsEntered == 0 || control()[BattleControl::BattleOverCounter] > 0; }, 3000));
    ++rounds;
  }
  ASSERT_GT(control()[BattleControl::BattleOverCounter], 0) << "no victory in " << rounds << " rounds";
  EXPECT_EQ(control()[BattleControl::PartyDefeated], 0);
  EXPECT_EQ(state().Money, money + gold);
  for (int s = 0; s < PartySize(); ++s) {
    const PartyBattler& m = play_->battle().Party[s];
    if (m[PartyBattler::Absent] == 1) continue;
    EXPECT_EQ(Exp(s), exp[s] + (m[PartyBattler::DownFlag] == 1 ? 0 : worth)) << s;
  }
  play_->SetPresenting(true);
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().TargetWindowState == 1; }, 100));
  Run("wait 20");
  Shot(*play_, "battle-result-page");
  play_->SetPresenting(false);

  TurnResultPages();
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
  EXPECT_EQ(state().CurrentMap, 900);
  EXPECT_EQ(state().BattleSetupDone, 0);
  EXPECT_EQ(state().FledFlag, 0);
  EXPECT_EQ(state().Money, money + gold);
  EXPECT_EQ(play_->sys().BgmTrack, 5) << "the field's music again";
  ASSERT_TRUE(play_->WaitUntil([&] { return state().FieldMapState.FadeLevel == 0; }, 120));
  EXPECT_EQ(state().PlayerInputEnabled, 1);
}

TEST_F(BattleRoadPlay, ADefeatEndsAtTheTitleWithTheWorldReset) {
  // 10 is below 33: the field's third group.
  Encounter({10});
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(state().FormationIndex, 2);
  SeededDraws fight(7);
  ASSERT_TRUE(Command("")) << play_->why();
  for (int s = 0; s < PartySize(); ++s) play_->battle().Party[s][PartyBattler::Hp] = 0;
  ASSERT_TRUE(play_->WaitUntil([&] { return control()[BattleControl::BattleOverCounter] > 0; }, 3000));
  Run("wait 1");
  EXPECT_EQ(control()[BattleControl::PartyDefeated], 1);
  TurnResultPages();
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneTitle; }, 200));
  EXPECT_EQ(state().Money, 0);
  EXPECT_EQ(state().CurrentMap, 0);
  EXPECT_EQ(state().FieldMapState.LayerBuffer, nullptr);
  EXPECT_EQ(state().BattleSetupDone, 0);
  // The title's menu comes back and starts a new game in the town.
  ASSERT_TRUE(play_->WaitUntil([&] { return menu().PartyColumnState == kWindowActive; }, 300));
  Run("press Z");
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 300));
  EXPECT_EQ(state().CurrentMap, 901);
}

TEST_F(BattleRoadPlay, EscapeChosenByKeysLeavesForTheFieldWithoutRewards) {
  Encounter({60, 70});  // 70 is not below 50: the field's first group
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(state().FormationIndex, 0);
  const std::int32_t money = state().Money;
  std::vector<std::int32_t> exp;
  for (int s = 0; s < PartySize(); ++s) exp.push_back(Exp(s));
  LowDraws fight;
  // Up from Attack wraps round to Escape, the last command.
  ASSERT_TRUE(Command("press Up; wait 1")) << play_->why();
  for (int s = 0; s < PartySize(); ++s) {
    if (play_->battle().Party[s][PartyBattler::Absent] == 0) {
      EXPECT_EQ(state().PartyCommandKind[s], BattleCommand::Escape) << s;
    }
  }
  ASSERT_TRUE(play_->WaitUntil([&] { return control()[BattleControl::BattleOverCounter] > 0; }, 3000));
  for (int s = 0; s < PartySize(); ++s) {
    if (play_->battle().Party[s][PartyBattler::Absent] == 0) {
      EXPECT_EQ(play_->battle().Party[s][PartyBattler::Escaped], 1) << s;
    }
  }
  TurnResultPages();
  EXPECT_EQ(state().FledFlag, 1) << "the flight's page was shown";
  ASSERT_TRUE(play_->WaitUntil([&] { return state().SceneId == kSceneField; }, 200));
  EXPECT_EQ(state().CurrentMap, 900);
  EXPECT_EQ(state().FledFlag, 0) << "cleared on the way out";
  EXPECT_EQ(state().Money, money);
  for (int s = 0; s < PartySize(); ++s) EXPECT_EQ(Exp(s), exp[s]) << s;
  EXPECT_EQ(play_->sys().BgmTrack, 5);
}

}  // namespace
